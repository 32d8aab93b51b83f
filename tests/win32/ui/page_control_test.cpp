// A page control's tab control: one tab per sheet with its caption, only the
// active sheet's window shown, tabs and pages in step as the model changes,
// and a click on a tab reported to the model without taking the activation.

#include <vector>

#include "ui/forms.h"
#include "ui/win32/gdi_canvas.h"
#include "ui_test_support.h"

namespace scankeys::ui::testing {
namespace {

// Builds a form with a client-aligned page control and compares the native tab control with the
// model behind it. Tests change the model through sheets, captions, visibility and the active
// page, then read the outcome back from Windows by tab messages and window styles, so a pass means
// both sides agree. SetUp must run before the helpers, since they all ask the window of the page
// control it makes. The last two tests go the other way, from a click on a tab to the model's
// active page.
class Pages : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form.SetBounds(100, 100, 400, 300);
        pages = new PageControl(&form);
        pages->SetAlign(Control::Align::kClient);
        Font font;
        font.name = Sjis(L"ＭＳ Ｐゴシック");
        pages->SetFont(font);
        // Joined to the form last, so the alignment and the font are already in the model when the
        // control gets its place there.
        pages->SetParent(&form);
    }

    // The caption is set before the sheet joins the page control, so the new tab has to take its
    // text from the model at that moment. SheetCaptionRenamesItsTab covers a caption that changes
    // later.
    TabSheet* AddSheet(const std::wstring& caption) {
        auto* sheet = new TabSheet(&form);
        sheet->SetCaption(Sjis(caption));
        sheet->SetParent(pages);
        return sheet;
    }

    HWND Tabs() const { return WindowOf(*pages); }

    std::vector<std::wstring> TabTexts() const {
        std::vector<std::wstring> texts;
        const auto count = static_cast<int>(SendMessageW(Tabs(), TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t buffer[128] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = buffer;
            // Counts characters with the closing zero, so a caption of more than 127 characters
            // would come back cut.
            item.cchTextMax = 128;
            SendMessageW(Tabs(), TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
            texts.push_back(buffer);
        }
        return texts;
    }

    // TCM_GETCURSEL gives -1 when no tab is selected, which no test here expects.
    int SelectedTab() const { return static_cast<int>(SendMessageW(Tabs(), TCM_GETCURSEL, 0, 0)); }

    // The sheets whose windows are visible.
    std::vector<TabSheet*> ShownSheets(const std::vector<TabSheet*>& sheets) const {
        std::vector<TabSheet*> shown;
        // Reads the style bit of the sheet's own window. IsWindowVisible would also ask the
        // parents, and most tests here leave the form hidden, so it would report no sheet at all.
        for (TabSheet* sheet : sheets)
            if (GetWindowLongPtrW(WindowOf(*sheet), GWL_STYLE) & WS_VISIBLE) shown.push_back(sheet);
        return shown;
    }

    // A tab's centre in screen coordinates.
    POINT TabCentre(int index) const {
        RECT item;
        SendMessageW(Tabs(), TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
        POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        // TCM_GETITEMRECT answers in the tab control's client coordinates, while SetCursorPos
        // wants the screen's.
        ClientToScreen(Tabs(), &centre);
        return centre;
    }

    Form form{nullptr};
    PageControl* pages = nullptr;
};

TEST_F(Pages, ThreeSheetsMakeThreeTabsAndOnlyTheFirstShows) {
    TabSheet* a = AddSheet(L"基本");
    TabSheet* b = AddSheet(L"記号");
    TabSheet* c = AddSheet(L"マウス");
    EXPECT_EQ(TabTexts(), (std::vector<std::wstring>{L"基本", L"記号", L"マウス"}));
    EXPECT_EQ(pages->ActivePage(), a);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(ShownSheets({a, b, c}), (std::vector<TabSheet*>{a}));
    // The sheets' windows are children of the tab control itself, not of the form.
    for (TabSheet* sheet : {a, b, c}) EXPECT_EQ(GetParent(WindowOf(*sheet)), Tabs());
}

TEST_F(Pages, ActivePageFromTheModelSelectsItsTabAndShowsItsWindow) {
    TabSheet* a = AddSheet(L"1");
    TabSheet* b = AddSheet(L"2");
    TabSheet* c = AddSheet(L"3");
    pages->SetActivePage(c);
    EXPECT_EQ(SelectedTab(), 2);
    EXPECT_EQ(ShownSheets({a, b, c}), (std::vector<TabSheet*>{c}));
    pages->SetActivePage(b);
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_EQ(ShownSheets({a, b, c}), (std::vector<TabSheet*>{b}));
}

TEST_F(Pages, RemovingTheActivePageShowsTheNext) {
    TabSheet* a = AddSheet(L"1");
    TabSheet* b = AddSheet(L"2");
    TabSheet* c = AddSheet(L"3");
    pages->SetActivePage(b);
    // Taken before the delete, because afterwards there is no sheet left to ask for its window.
    HWND gone = WindowOf(*b);
    delete b;
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(TabTexts(), (std::vector<std::wstring>{L"1", L"3"}));
    EXPECT_EQ(pages->ActivePage(), c);
    // Sheet c had index 2 and moved down to 1 when b's tab went.
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_EQ(ShownSheets({a, c}), (std::vector<TabSheet*>{c}));

    delete c;  // the last page: the next one wraps to the first
    EXPECT_EQ(TabTexts(), (std::vector<std::wstring>{L"1"}));
    EXPECT_EQ(pages->ActivePage(), a);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(ShownSheets({a}), (std::vector<TabSheet*>{a}));
}

TEST_F(Pages, RemovingAnInactivePageKeepsTheActiveOne) {
    TabSheet* a = AddSheet(L"1");
    TabSheet* b = AddSheet(L"2");
    TabSheet* c = AddSheet(L"3");
    pages->SetActivePage(c);
    delete a;
    // The model's rule: whichever page goes, the one after it becomes active.
    EXPECT_EQ(pages->ActivePage(), b);
    EXPECT_EQ(TabTexts(), (std::vector<std::wstring>{L"2", L"3"}));
    // With a gone, b has moved from index 1 to 0, so the selection has to follow the page and not
    // keep its old number.
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(ShownSheets({b, c}), (std::vector<TabSheet*>{b}));
}

TEST_F(Pages, SheetCaptionRenamesItsTab) {
    AddSheet(L"1");
    TabSheet* b = AddSheet(L"2");
    b->SetCaption(Sjis(L"ジョイスティック"));
    EXPECT_EQ(TabTexts(), (std::vector<std::wstring>{L"1", L"ジョイスティック"}));
}

TEST_F(Pages, SheetsMadeBeforeThePageControlHadAWindowGetTabs) {
    // A page control built apart and then put on the form.
    auto* loose = new PageControl(&form);
    std::vector<TabSheet*> sheets;
    for (const wchar_t* caption : {L"x", L"y"}) {
        auto* sheet = new TabSheet(&form);
        sheet->SetCaption(Sjis(caption));
        // The page control has no parent yet, so its tabs can't be made here and must be caught up
        // on when its window appears.
        sheet->SetParent(loose);
        sheets.push_back(sheet);
    }
    loose->SetBounds(0, 0, 200, 150);
    loose->SetParent(&form);
    ASSERT_NE(WindowOf(*loose), nullptr);
    const auto count = SendMessageW(WindowOf(*loose), TCM_GETITEMCOUNT, 0, 0);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(GetWindowLongPtrW(WindowOf(*sheets[0]), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongPtrW(WindowOf(*sheets[1]), GWL_STYLE) & WS_VISIBLE);
    // The page that is not shown has its full size already, so it needs no layout when its turn
    // comes.
    EXPECT_EQ(sheets[1]->Bounds(), loose->ClientRect());
}

TEST_F(Pages, HiddenSheetStaysHiddenWhenActivated) {
    TabSheet* a = AddSheet(L"1");
    TabSheet* b = AddSheet(L"2");
    b->SetVisible(false);
    pages->SetActivePage(b);
    // A sheet shows when it is both active and visible: here b is active but not visible, and a is
    // visible but not active.
    EXPECT_EQ(ShownSheets({a, b}), (std::vector<TabSheet*>{}));
    b->SetVisible(true);
    EXPECT_EQ(ShownSheets({a, b}), (std::vector<TabSheet*>{b}));
    pages->SetActivePage(a);
    a->SetVisible(false);
    EXPECT_EQ(ShownSheets({a, b}), (std::vector<TabSheet*>{}));
}

TEST_F(Pages, TabsUseThePageControlsFont) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Tabs(), WM_GETFONT, 0, 0));
    // Compares handles, not font properties: the backend's font store has to give the same HFONT
    // for an equal Font.
    EXPECT_EQ(font, backend.Fonts().Get(pages->GetFont()));
    Font bigger = pages->GetFont();
    bigger.size = 14;
    pages->SetFont(bigger);
    font = reinterpret_cast<HFONT>(SendMessageW(Tabs(), WM_GETFONT, 0, 0));
    EXPECT_EQ(font, backend.Fonts().Get(bigger));
}

TEST_F(Pages, ClickOnATabActivatesItsPage) {
    TabSheet* a = AddSheet(L"1");
    TabSheet* b = AddSheet(L"2");
    form.Show();
    PumpFor(20);
    RECT item;
    SendMessageW(Tabs(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    // Mouse messages carry client coordinates, so the tab's rectangle is used here without going
    // through the screen.
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(Tabs(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Tabs(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(pages->ActivePage(), b);
    EXPECT_EQ(ShownSheets({a, b}), (std::vector<TabSheet*>{b}));
}

TEST_F(Pages, UsersClickOnATabLeavesTheFocusInTheOtherWindow) {
    TabSheet* a = AddSheet(L"1");
    TabSheet* b = AddSheet(L"2");
    // Keeps the form above other windows once the editor has the foreground, so the real click
    // lands on the tab.
    form.stayOnTop = true;
    form.Show();
    HWND editor = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, 300, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(editor);
    SetFocus(editor);
    // Without the focus in the editor at the start, the checks at the end would say nothing about
    // the click.
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == editor && GetFocus() == editor; }));

    // A real click, through the window system's input.
    const POINT centre = TabCentre(1);
    // The input below has button flags but no position, so the click falls where the cursor
    // stands.
    SetCursorPos(centre.x, centre.y);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
    const bool switched = PumpUntil([&] { return pages->ActivePage() == b; });
    // The page may switch before a late change of activation arrives, so messages run a little
    // longer before focus and foreground are checked.
    PumpFor(50);

    EXPECT_TRUE(switched) << "the click did not reach the tab";
    EXPECT_EQ(ShownSheets({a, b}), (std::vector<TabSheet*>{b}));
    EXPECT_EQ(GetForegroundWindow(), editor);
    EXPECT_EQ(GetFocus(), editor);
    DestroyWindow(editor);
}

}  // namespace
}  // namespace scankeys::ui::testing
