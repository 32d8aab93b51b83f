// scankeys-sheet render on Windows: the PNG it saves, read back through the
// imaging component, has the sheet's colours where its labels are.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <sstream>
#include <vector>

#include "base/text.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/com_ref.h"
#include "platform/win32/wide_text.h"
#include "render_win32.h"
#include "win32_test_support.h"

namespace scankeys {
namespace {

// A PNG's pixels as 0x00BBGGRR, or nothing.
struct Pixels {
    UINT width = 0, height = 0;
    std::vector<std::uint32_t> bgra;  // as stored: 0x00RRGGBB
    // RGB puts red in the low byte while the stored pixel has it in bits 16 to 23, so red and blue
    // change places: stored 0x00FF0000 comes back as 0x000000FF, which compares equal to RGB(0xFF,
    // 0, 0). Nothing checks the range: x must be below width and y below height.
    COLORREF At(UINT x, UINT y) const {
        const std::uint32_t p = bgra[y * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

std::optional<Pixels> ReadPng(const std::wstring& path) {
    // Declared before the COM references, so it is destroyed after them, on the early returns too:
    // the interfaces are released while the apartment object still exists.
    const ComApartment com;
    if (!com.Entered()) return std::nullopt;
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    ComRef<IWICFormatConverter> converter;
    Pixels pixels;
    // Each step uses the pointer an earlier one filled in, so the order matters; the || chain
    // stops at the first failure, before a pointer that was not obtained is used.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.PutVoid())) ||
        FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.Put())) ||
        FAILED(decoder->GetFrame(0, frame.Put())) || FAILED(frame->GetSize(&pixels.width, &pixels.height)) ||
        FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return std::nullopt;
    // Widened to size_t before multiplying, so the product is not computed in 32-bit UINT where
    // size_t is larger.
    pixels.bgra.resize(std::size_t{pixels.width} * pixels.height);
    // A null rectangle asks for the whole picture. At 4 bytes a pixel the rows need no padding, so
    // the stride is width * 4 and At can index by y * width + x.
    if (FAILED(converter->CopyPixels(nullptr, pixels.width * 4, static_cast<UINT>(pixels.bgra.size() * 4),
                                     reinterpret_cast<BYTE*>(pixels.bgra.data()))))
        return std::nullopt;
    return pixels;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Ready()); }
    // The folder's settings and one sheet: A at 10,10 and B at 60,10, both
    // 40 by 30, in a green of the sheet's own; A types "a".
    void WriteSheet() {
        // The green has equal red and blue parts, both zero, so it reads the same in either byte
        // order.
        const std::string sheet =
            "[def]\r\nID=r\r\nNormalColor=0x00C000\r\nlabel_num=2\r\n[labels]\r\n"
            "label0=A,1,10,10,40,30,0,1,0x41\r\nlabel1=B,2,60,10,40,30,0,1,0x42\r\n";
        ASSERT_TRUE(testing::WriteWholeFile(folder.Path(L"r.ini"), sheet));
        ASSERT_TRUE(testing::WriteWholeFile(folder.Path(L"scankeys.ini"),
                                            "[global]\r\nSheets=1\r\n[Sheet]\r\nDefFile0=r.ini\r\n"));
    }
    std::string Sjis(const std::wstring& name) const { return WideToCp932(folder.Path(name)); }

    testing::TempFolder folder{L"scankeys-render"};
};

TEST_F(Render, LabelsInTheSheetsColoursAtTheirOwnPlaces) {
    WriteSheet();
    std::ostringstream out, err;
    ASSERT_EQ(tool::RunRender(Sjis(L""), Sjis(L"r.ini"), Sjis(L"r.png"), "", out, err), 0) << err.str();
    const auto png = ReadPng(folder.Path(L"r.png"));
    ASSERT_TRUE(png.has_value());
    // B starts at 60 and is 40 wide: 60 + 40 = 100. The height is likewise 10 + 30 = 40.
    EXPECT_EQ(png->width, 100u) << "as far as the rightmost label reaches";
    EXPECT_EQ(png->height, 40u);
    const COLORREF green = RGB(0, 0xC0, 0);
    EXPECT_EQ(png->At(10, 10), RGB(0, 0, 0)) << "the frame, from the label's own left and top";
    EXPECT_EQ(png->At(12, 12), green);
    // A covers x 10 to 49 and y 10 to 39, so this is near its far corner, inside the frame.
    EXPECT_EQ(png->At(47, 37), green);
    EXPECT_EQ(png->At(62, 12), green);
    EXPECT_EQ(png->At(5, 5), GetSysColor(COLOR_BTNFACE)) << "the page between labels";
    // Between A's last column, 49, and B's first, 60.
    EXPECT_EQ(png->At(55, 20), GetSysColor(COLOR_BTNFACE));
}

TEST_F(Render, AHeatPictureReddensTheLabelsTheTextUses) {
    WriteSheet();
    // Only A's letter, so B has no share in the cost.
    ASSERT_TRUE(testing::WriteWholeFile(folder.Path(L"text.txt"), "aaa"));
    std::ostringstream out, err;
    ASSERT_EQ(tool::RunRender(Sjis(L""), Sjis(L"r.ini"), Sjis(L"heat.png"), Sjis(L"text.txt"), out, err), 0)
        << err.str();
    const auto png = ReadPng(folder.Path(L"heat.png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_GT(png->height, 40u) << "a legend below the sheet";
    EXPECT_EQ(png->At(12, 12), RGB(0xFF, 0, 0)) << "A: all the cost";
    EXPECT_EQ(png->At(62, 12), RGB(0, 0xC0, 0)) << "B: none of it";
}

}  // namespace
}  // namespace scankeys
