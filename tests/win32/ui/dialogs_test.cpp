// The error display and the open-file dialog, answered from another thread
// the way a user would: by reading the box and pressing its buttons.

#include <cstdio>
#include <fstream>

#include "case_name.h"
#include "ui/forms.h"
#include "ui/nonvisual.h"
#include "ui/win32/open_dialog.h"
#include "ui_test_support.h"

namespace scankeys::ui::testing {
namespace {

using scankeys::testing::CaseName;

using ErrorDisplay = UiTest;

// With no main form set, the error box has no window to belong to, which is why the owner is
// expected to be null.
TEST_F(ErrorDisplay, ShowsTitleAndTextUntilOk) {
    // The watcher has to be in place before ShowError is called: the call blocks while the box is
    // open, so nothing after it on this thread could press OK.
    DialogWatcher watcher(DialogWatcher::PressOk);
    backend.ShowError(Sjis(L"スキャンキー"), Sjis(L"ファイルが見つかりません。"));
    const DialogSeen seen = watcher.Seen();
    // The other fields mean something only once a box was found, so the test stops here if there
    // was none.
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, L"スキャンキー");
    EXPECT_EQ(seen.texts, (std::vector<std::wstring>{L"ファイルが見つかりません。"}));
    EXPECT_EQ(seen.owner, nullptr) << "no main form: no owner";
}

TEST_F(ErrorDisplay, OwnedByTheVisibleMainForm) {
    Form form(nullptr);
    // Being the main form and being visible both come before the exception is shown, since the
    // owner is looked up when the box opens.
    app.SetMainForm(&form);
    form.Show();
    DialogWatcher watcher(DialogWatcher::PressOk);
    app.ShowException(std::make_exception_ptr(std::runtime_error("boom")));
    const DialogSeen seen = watcher.Seen();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.owner, WindowOf(form));
    EXPECT_EQ(seen.title, L"scankeys");
}

// The filter is kept wide so that Japanese text can be written plainly; the test turns it into
// Shift-JIS bytes, while expected stays UTF-16 with NULs inside it.
struct FilterCase {
    const char* name;
    std::wstring filter;
    std::wstring expected;
};

class OpenFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(OpenFilter, BarsBecomeNulsAndTwoNulsEndIt) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(win32::OpenDialogFilter(Sjis(c.filter)), c.expected);
}

using namespace std::string_literals;

// The s suffix matters: without it a string built from the literal would end at its first NUL. In
// the third case 掛 is the bytes 8A 7C in Shift-JIS and 7C is also the bar, so splitting byte by
// byte would cut the character in two.
INSTANTIATE_TEST_SUITE_P(
    Win32, OpenFilter,
    ::testing::Values(FilterCase{"one pair", L"ﾗﾍﾞﾙﾃﾞｰﾀ(*.ini)|*.ini", L"ﾗﾍﾞﾙﾃﾞｰﾀ(*.ini)\0*.ini\0\0"s},
                      FilterCase{"two pairs", L"ini|*.ini|all|*.*", L"ini\0*.ini\0all\0*.*\0\0"s},
                      FilterCase{"a trail byte that is the bar byte stays", L"掛|*.txt", L"掛\0*.txt\0\0"s},
                      FilterCase{"empty means no filter", L"", L""}),
    CaseName<FilterCase>);

// The open-file dialog's controls (the system's dialog template ids).
constexpr int kFileTypeList = 0x470;   // cmb1
constexpr int kFileNameCombo = 0x47C;  // cmb13
constexpr int kFileNameEdit = 0x480;   // edt1

// Puts a real file in the temporary folder for each test, with a space and a 掛 in its name, so the
// path exercises the same trail byte as the filter.
class OpenFileDialog : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        path = std::wstring(folder) + L"scankeys 掛け.ini";
        // The unnamed stream closes at the end of this statement, so the file is complete and no
        // longer held open when the dialog looks for it.
        std::ofstream(path.c_str()) << "[x]\n";
    }
    void TearDown() override {
        DeleteFileW(path.c_str());
        UiTest::TearDown();
    }

    std::wstring path;
};

TEST_F(OpenFileDialog, ChosenFileComesBackAsShiftJis) {
    OpenDialog dialog(nullptr);
    dialog.filter = Sjis(L"ﾗﾍﾞﾙﾃﾞｰﾀ(*.ini)|*.ini|すべて(*.*)|*.*");
    std::vector<std::wstring> types;
    // Runs while Execute is blocked in the dialog. It fills types by reference, so the vector is
    // read only after Execute has returned.
    DialogWatcher watcher([&](HWND box) {
        HWND list = GetDlgItem(box, kFileTypeList);
        const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            types.push_back(text);
        }
        // The name field may be a combo box or a plain edit, depending on the dialog's template;
        // GetDlgItem gives null when the combo is absent, and then the edit's id is used.
        const int nameId = GetDlgItem(box, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
        SetDlgItemTextW(box, nameId, path.c_str());
        // Posted rather than sent, so this callback can return before the dialog acts on OK and
        // closes.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    const bool chosen = dialog.Execute();
    ASSERT_TRUE(watcher.Seen().found);
    // Two pairs in the filter give two entries, each showing the description without its pattern.
    EXPECT_EQ(types, (std::vector<std::wstring>{L"ﾗﾍﾞﾙﾃﾞｰﾀ(*.ini)", L"すべて(*.*)"}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(dialog.fileName, Sjis(path));
}

TEST_F(OpenFileDialog, CancelLeavesTheFileNameAlone) {
    OpenDialog dialog(nullptr);
    dialog.filter = "ini|*.ini";
    // A value set beforehand shows that cancelling neither clears nor replaces it.
    dialog.fileName = "before";
    DialogWatcher watcher([](HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(watcher.Seen().found);
    EXPECT_EQ(dialog.fileName, "before");
}

}  // namespace
}  // namespace scankeys::ui::testing
