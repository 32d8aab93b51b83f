// Paints a sheet with the program's own painting code (GdiCanvas and the
// labels' Paint) into a 32-bit bitmap, in the sheet's 96-DPI coordinates, and
// saves it through the Windows imaging component.
#include "render_win32.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>

#include "app/main_window.h"
#include "app/main_window_sheets.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "base/messages.h"
#include "base/text.h"
#include "cost_command.h"
#include "headless_program.h"
#include "text/keyboard_jp109.h"
#include "labels/ulabel.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/com_ref.h"
#include "platform/win32/wide_text.h"
#include "scan_model.h"
#include "sheets/label_record.h"
#include "sheets/utabsheet.h"
#include "typing_cost.h"
#include "ui/win32/gdi_canvas.h"

namespace scankeys::tool {
namespace {

constexpr ui::Color kHot = 0x0000FF;  // red, 0x00BBGGRR
// Room for the scale under the sheet: an 8 pixel gap, the 12 pixel bar, 2 more and a 16 pixel
// caption make 38.
constexpr int kLegendHeight = 40;

// Top-down 32-bit pixels in a memory context.
class Picture {
public:
    // Success is left for Ok() to tell, since a constructor returns nothing: old_ is set only when
    // the context, the bitmap and its selection all worked.
    Picture(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from the top down, the order in which Save hands
        // them to WritePixels.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
        if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
    }
    ~Picture() {
        // GDI does not delete a bitmap while it is selected into a context, so the old one goes
        // back in first.
        if (old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Ok() const { return old_ != nullptr; }
    HDC Dc() const { return dc_; }

    // PNG through the imaging component; false on any failure.
    bool Save(const std::wstring& path) const {
        // GDI may still hold drawing calls in its batch. They must reach the bitmap before its
        // memory is read directly below.
        GdiFlush();
        // COM for the imaging component, as long as the picture is being saved.
        const ComApartment com;
        ComRef<IWICImagingFactory> factory;
        ComRef<IWICStream> stream;
        ComRef<IWICBitmapEncoder> encoder;
        ComRef<IWICBitmapFrameEncode> frame;
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
        // The chain stops at the first failure. SetPixelFormat may change `format` to one the
        // encoder prefers; that counts as a failure, because the rows are handed over as they lie
        // in memory, four bytes a pixel. The frame must be committed before the encoder.
        return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IWICImagingFactory, factory.PutVoid())) &&
               SUCCEEDED(factory->CreateStream(stream.Put())) &&
               SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
               SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) &&
               SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
               SUCCEEDED(encoder->CreateNewFrame(frame.Put(), nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
               SUCCEEDED(frame->SetSize(static_cast<UINT>(width_), static_cast<UINT>(height_))) &&
               SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat32bppBGR) &&
               SUCCEEDED(frame->WritePixels(static_cast<UINT>(height_), static_cast<UINT>(width_) * 4,
                                            static_cast<UINT>(width_) * static_cast<UINT>(height_) * 4,
                                            reinterpret_cast<BYTE*>(pixels_))) &&
               SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
};

// Blends two colours channel by channel, t running from 0 (`from`) to 1 (`to`); the 0.5 rounds to
// the nearest value. White 0xFFFFFF halfway to 0x0000FF gives 0x8080FF: the low byte stays 255,
// the others become 128.
ui::Color Mix(ui::Color from, ui::Color to, double t) {
    ui::Color mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        mixed |= static_cast<ui::Color>(a + (b - a) * t + 0.5) << shift;
    }
    return mixed;
}

// Takes a fraction, not a percentage: 0.125 gives "12.5 %".
std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100 * share);
    return text;
}

// The sheet's labels by record, in the order they were made.
std::vector<ULabel*> LabelsOf(UTabSheet& sheet) {
    std::vector<ULabel*> labels;
    for (ui::Control* control : sheet.Controls())
        if (auto* label = dynamic_cast<ULabel*>(control)) labels.push_back(label);
    return labels;
}

}  // namespace

// Without heatText the sheet is painted in its own colours. With it, the typing cost is first
// worked out on the folder's scan model and then shown as label colours on a separately loaded
// copy of the sheet. The two meet only through record numbers. Status 1 still means a finished
// picture, for a text with some untypable characters.
int RunRender(const std::string& appDir, const std::string& sheetFile, const std::string& outFile,
              const std::string& heatText, std::ostream& out, std::ostream& err) {
    // The share of the cost of each record of the sheet, for a heat picture.
    std::map<int, double> shareOfRecord;
    double hottest = 0;
    int status = 0;
    if (!heatText.empty()) {
        const auto bytes = ReadFileBytes(heatText);
        auto text = bytes ? DecodeTypingText(*bytes) : std::nullopt;
        if (!text) {
            err << Cp932ToUtf8(heatText) << (bytes ? " is not UTF-8 text\n" : ": cannot read it\n");
            return 2;
        }
        ScanModel model = BuildScanModel(appDir);
        ToImeReading(*text);
        const IniDocument ini = IniDocument::Load(sheetFile);
        const std::string name = SheetName(ini);
        // Costs exist only for the folder's start-up sheets, so a heat picture needs the sheet to
        // be one of them, matched by name. A plain picture skips this test.
        int page = -1;
        for (int p = 0; p < model.startPages; ++p)
            if (model.sheets[static_cast<std::size_t>(p)].name == name) page = p;
        if (page < 0) {
            err << Cp932ToUtf8(sheetFile) << " is not a start-up sheet of " << Cp932ToUtf8(appDir) << "\n";
            return 2;
        }
        std::map<char32_t, std::size_t> untypable;
        const auto cost = FindTypingCost(model, TypableText(model, *text, untypable));
        if (!cost) {
            err << "no way to type the text was found on these sheets\n";
            return 3;
        }
        for (const auto& [label, ticks] : cost->labelTicks) {
            // Skips ticks that belong to no label or to a label of another sheet; a total of zero
            // would leave nothing to divide by.
            if (label < 0 || model.labelSheet[static_cast<std::size_t>(label)] != page || cost->ticks == 0) continue;
            const double share = ticks / static_cast<double>(cost->ticks);
            // Shares are of the whole text's ticks, other sheets included, so those of this sheet
            // need not add up to 1. With 1000 ticks in all, a label with 250 gets 0.25.
            shareOfRecord[model.labelRecord[static_cast<std::size_t>(label)]] = share;
            hottest = std::max(hottest, share);
        }
        status = untypable.empty() ? 0 : 1;
    }

    // Start() is not called: the form is needed only for its layout, font and user folder, and the
    // one sheet is loaded by hand below.
    HeadlessProgram program(appDir);
    TForm1& form = program.form;
    auto* sheet = new UTabSheet(&form, form.PageControl1);
    try {
        // A sheet can fail in two ways, a return value of 0 or an exception; both end with status
        // 2 before any bitmap is made.
        if (LoadSheet(*sheet, sheetFile, form, form.UserDir) == 0) {
            err << Cp932ToUtf8(sheetFile) << ": the sheet is refused (label_num is 0 or less)\n";
            return 2;
        }
    } catch (const Exception& e) {
        err << Cp932ToUtf8(sheetFile) << ": " << Cp932ToUtf8(messages::ForErrorDisplay(e.Message())) << "\n";
        return 2;
    }
    const std::vector<ULabel*> labels = LabelsOf(*sheet);
    for (std::size_t record = 0; record < labels.size(); ++record) {
        const auto share = shareOfRecord.find(static_cast<int>(record));
        // Colours are scaled to the hottest label, not to 100 %: with shares of 0.25 and 0.1 the
        // first turns fully red and the second is mixed at 0.4. A label with no share gets the
        // normal colour.
        if (!heatText.empty())
            labels[record]->SetColor(Mix(sheet->NormalColor, kHot,
                                         share == shareOfRecord.end() || hottest == 0 ? 0.0 : share->second / hottest));
    }

    // Large enough for every label, from the sheet's own origin.
    int width = 1, height = 1;
    for (const ULabel* label : labels) {
        width = std::max(width, label->Bounds().Right());
        height = std::max(height, label->Bounds().Bottom());
    }
    // Kept from before the legend is added, because the scale is placed below this height.
    const int sheetHeight = height;
    if (!heatText.empty()) height += kLegendHeight;
    Picture picture(width, height);
    if (!picture.Ok()) {
        err << "no bitmap of " << width << " x " << height << " pixels\n";
        return 2;
    }
    // Declared outside the block so that it outlives the canvas using it. The canvas is gone
    // before the picture is saved.
    ui::win32::FontCache fonts;
    {
        ui::win32::GdiCanvas canvas(picture.Dc(), fonts);
        // The background goes first, over the legend strip as well, since a new bitmap holds no
        // sheet colour and the labels cover only their own areas.
        canvas.FillRect({0, 0, width, height}, sheet->GetColor());
        sheet->PaintGraphicChildren(canvas, {0, 0, width, height});
        if (!heatText.empty()) {
            // The scale: from the sheet's normal colour to red, 0 to the hottest share.
            const ui::Rect bar{8, sheetHeight + 8, std::max(1, width - 16), 12};
            // One column per pixel, from t = 0 at the left edge to exactly 1 at the right. The
            // inner max keeps a bar one pixel wide from dividing by zero.
            for (int x = 0; x < bar.width; ++x)
                canvas.FillRect({bar.left + x, bar.top, 1, bar.height},
                                Mix(sheet->NormalColor, kHot, static_cast<double>(x) / std::max(1, bar.width - 1)));
            // Drawn after the columns, which would otherwise paint over the frame.
            canvas.FrameRect(bar, ui::kBlack);
            ui::Font font = form.GetFont();
            ui::TextFormat left;
            ui::TextFormat right;
            right.alignment = ui::Alignment::kRight;
            const ui::Rect caption{bar.left, bar.Bottom() + 2, bar.width, 16};
            // Both captions share one rectangle and are kept apart by their alignment alone, 0 at
            // the left end of the bar and the hottest share at the right.
            canvas.TextRect(caption, "0 %", font, left);
            canvas.TextRect(caption, Percent(hottest) + " of the ticks", font, right);
        }
    }
    if (!picture.Save(Cp932ToWide(outFile))) {
        err << "cannot write " << Cp932ToUtf8(outFile) << "\n";
        return 2;
    }
    out << Cp932ToUtf8(outFile) << ": " << width << " x " << height << " pixels\n";
    return status;
}

}  // namespace scankeys::tool
