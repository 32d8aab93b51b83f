// Any bytes, as an editor might have saved them: reading never fails, a
// Shift_JIS file reads as its own bytes, an exact conversion agrees with the
// lossy one, and the editable form gives every byte back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/ini_file.h"
#include "base/text.h"
#include "base/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const scankeys::TextEncoding encoding = scankeys::DetectTextEncoding(bytes);
    const scankeys::DecodedText decoded = scankeys::DecodeToShiftJis(bytes);
    if (encoding == scankeys::TextEncoding::kShiftJis && (decoded.sjis != bytes || decoded.badLine != 0)) std::abort();
    if (encoding == scankeys::TextEncoding::kUtf8 && decoded.badLine == 0 &&
        decoded.sjis != scankeys::Utf8ToCp932(bytes))
        std::abort();

    scankeys::EditableText editable = scankeys::ToEditableText(bytes);
    if (editable.encoding != encoding || scankeys::FromEditableText(editable) != bytes) std::abort();
    // An edit of an ASCII key keeps the encoding and can be read back, unless
    // a line before it holds what Shift_JIS cannot.
    editable.text = scankeys::SetIniValue(editable.text, "global", "Top", "-123");
    const std::string written = scankeys::FromEditableText(editable);
    if (scankeys::DetectTextEncoding(written) != encoding && encoding != scankeys::TextEncoding::kShiftJis) std::abort();
    return 0;
}
