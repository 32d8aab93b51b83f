// Any record either loads or raises one of the two record errors, and the
// label is left in a state that can be fired and destroyed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "labels/ulabel.h"
#include "panel_stub.h"
#include "platform/fake/fake_services.h"
#include "sheets/label_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string record(reinterpret_cast<const char*>(data), size);
    const auto fields = scankeys::SplitCommaText(record);
    for (const auto& field : fields)
        if (field.size() > record.size()) std::abort();
    scankeys::ULabel label(nullptr, nullptr, scankeys::ui::Font{}, 0);
    try {
        scankeys::LoadFromRecord(label, record, "C:\\app\\");
    } catch (const scankeys::EConvertError&) {
    } catch (const scankeys::EStringListError&) {
    }
    if (label.LabelKind != scankeys::kCommandLabel) {
        scankeys::FakeServices services;
        scankeys::testing::PanelStub panel(services);
        label.FireLabel(services, 7, panel);
    }
    return 0;
}
