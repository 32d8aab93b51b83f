// A sheet of 20,000 labels on real windows: labels have no windows of their
// own, so the process keeps as many windows as with ten labels, and the
// sheet still paints every label it shows.

#include <chrono>
#include <cstdio>

#include "app_test_support.h"
#include "ui/win32/gdi_canvas.h"

namespace scankeys::app_testing {
namespace {

using ui::win32::ToColorRef;

// 25 columns and 15 rows of 20-pixel cells; later labels lie on earlier ones.
constexpr int kColumns = 25, kRows = 15, kCell = 20;

class LargeSheet : public ProgramTest {
protected:
    // Starts the program with one sheet of n labels; returns the seconds it took.
    double StartWith(int n) {
        std::string text = "[def]\r\nID=big\r\nCaption=big\r\nlabel_num=" + std::to_string(n) + "\r\n[labels]\r\n";
        for (int i = 0; i < n; ++i) {
            const int x = (i % kColumns) * kCell, y = ((i / kColumns) % kRows) * kCell;
            text += "label" + std::to_string(i) + "=L" + std::to_string(i) + "," + std::to_string(i / 100) + "," +
                    std::to_string(x) + "," + std::to_string(y) + ",20,20,0,1,65\r\n";
        }
        EXPECT_TRUE(folder.Write(L"big.ini", text));
        // Room for the whole grid on the sheet.
        WriteSettings({"big.ini"}, "Left=10\r\nTop=10\r\nWidth=560\r\nHeight=420\r\n");
        const auto started = std::chrono::steady_clock::now();
        Start();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    std::size_t LabelCount() const {
        std::size_t count = 0;
        for (const auto& [group, labels] : Page(0)->GroupMap) count += labels.size();
        return count;
    }
};

TEST_F(LargeSheet, TwentyThousandLabelsNeedNoWindowsOfTheirOwnAndAllPaint) {
    StartWith(10);
    ASSERT_EQ(form->PageControl1->PageCount(), 1);
    ASSERT_EQ(LabelCount(), 10u);
    const int windowsWithTen = WindowsOfThisProcess();
    // Wine counts no user objects (GetGuiResources answers 0), so windows
    // are counted one by one. The count sees the program's own: the form,
    // panel, progress bar, tab control and sheet at least.
    ASSERT_GE(windowsWithTen, 5);
    form.reset();

    const double seconds = StartWith(20000);
    std::printf("20000 labels: started in %.2f s\n", seconds);
    ASSERT_EQ(form->PageControl1->PageCount(), 1);
    ASSERT_EQ(LabelCount(), 20000u);
    EXPECT_EQ(Page(0)->GroupMap.size(), 200u);
    EXPECT_EQ(WindowsOfThisProcess(), windowsWithTen);

    const UTabSheet& sheet = *Page(0);
    const auto started = std::chrono::steady_clock::now();
    const auto painted = PrintClient(WindowOf(sheet));
    std::printf("20000 labels: painted in %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    ASSERT_GE(painted->Width(), kColumns * kCell + 2);
    ASSERT_GE(painted->Height(), kRows * kCell + 2);
    const COLORREF labelColour = ToColorRef(sheet.NormalColor);
    ASSERT_NE(labelColour, ToColorRef(sheet.GetColor()));
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            SCOPED_TRACE("cell " + std::to_string(column) + "," + std::to_string(row));
            const int left = column * kCell, top = row * kCell, right = left + kCell - 1, bottom = top + kCell - 1;
            int framed = 0, coloured = 0;
            for (int i = 0; i < kCell; ++i) {
                framed += painted->At(left + i, top) == RGB(0, 0, 0);
                framed += painted->At(left + i, bottom) == RGB(0, 0, 0);
                framed += painted->At(left, top + i) == RGB(0, 0, 0);
                framed += painted->At(right, top + i) == RGB(0, 0, 0);
            }
            for (int y = top + 1; y < bottom; ++y)
                for (int x = left + 1; x < right; ++x) coloured += painted->At(x, y) == labelColour;
            EXPECT_EQ(framed, 4 * kCell);
            EXPECT_GT(coloured, 0) << "the label's colour shows inside its frame";
        }
    // Beyond the grid lies the bare sheet.
    EXPECT_EQ(painted->At(kColumns * kCell + 1, 5), ToColorRef(sheet.GetColor()));
    EXPECT_EQ(painted->At(5, kRows * kCell + 1), ToColorRef(sheet.GetColor()));
}

}  // namespace
}  // namespace scankeys::app_testing
