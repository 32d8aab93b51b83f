/*
 * Lets a test run the program on real windows without a modal box blocking it. A test writes its
 * sheets and settings first, then Start builds the window from them and Fire runs a label on the
 * test's own thread. If that shows a dialog box, the desk's thread finds and answers it. The two
 * threads share the queued answers and the results under one mutex. TearDown destroys the window
 * and then reports the unexpected boxes that the test has not taken itself.
 */
#include "app_test_support.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"
#include "platform/win32/executable_path.h"

namespace scankeys::app_testing {
namespace {

// Goes by way of code page 932, so a character outside it does not come through.
std::string Utf8(const std::wstring& text) { return Cp932ToUtf8(Sjis(text)); }

std::wstring Describe(const DialogSeen& seen) {
    std::wstring text = L"\"" + seen.title + L"\":";
    for (const std::wstring& line : seen.texts) text += L" [" + line + L"]";
    return text;
}

}  // namespace

std::wstring TestProgramFolder() {
    const std::wstring path = ExecutablePath();
    // Keeps the backslash: C:\t\a.exe gives C:\t\. Without a backslash npos + 1 wraps to 0 and the
    // result is empty.
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// The thread starts at once and uses the other members, so thread_ must stay the last one
// declared.
DialogDesk::DialogDesk(DWORD threadId) : thread_(&DialogDesk::Run, this, threadId) {}

DialogDesk::~DialogDesk() {
    {
        // Released before the join: Run needs the mutex to see stop_, and joining while holding it
        // would deadlock.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    thread_.join();
}

void DialogDesk::Expect(std::function<void(HWND)> answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

std::vector<Answered> DialogDesk::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(answered_, {});
}

void DialogDesk::Run(DWORD threadId) {
    // A box stays on screen for a moment after its answer: it is answered once.
    std::vector<HWND> handled;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
        }
        // Forgets boxes that are gone or hidden. Windows may give an old handle value to a new
        // box, which must then be answered as well.
        std::erase_if(handled, [](HWND box) { return !IsWindow(box) || !IsWindowVisible(box); });
        HWND box = scankeys::testing::FindDialogOfThread(threadId, [&](HWND window) {
            return std::find(handled.begin(), handled.end(), window) != handled.end();
        });
        if (!box) {
            Sleep(20);
            continue;
        }
        handled.push_back(box);
        Answered answered;
        // Described before the answer, which may close the box.
        answered.seen = scankeys::testing::DescribeDialog(box);
        std::function<void(HWND)> answer;
        {
            std::lock_guard lock(mutex_);
            if (!answers_.empty()) {
                answer = std::move(answers_.front());
                answers_.pop_front();
            }
        }
        answered.expected = static_cast<bool>(answer);
        if (answer) {
            // Called without the mutex, so Expect and Take do not have to wait while the answer
            // works on the box.
            answer(box);
        } else {
            // Posted, so this thread does not wait for the one that runs the box.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        std::lock_guard lock(mutex_);
        answered_.push_back(std::move(answered));
    }
}

std::vector<HWND> ProcessReaper::Windows() const {
    struct Search {
        const Match* match;
        std::vector<HWND> found;
    } search{&match_, {}};
    // The callback is a plain function pointer and cannot capture, so the match and the list
    // travel through the LPARAM.
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            if (IsWindowVisible(window) && (*s.match)(window)) s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool ProcessReaper::ReapAll() {
    bool allEnded = true;
    for (HWND window : Windows()) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        // Never ends the test program itself, even if one of its own windows matches.
        if (processId == 0 || processId == GetCurrentProcessId()) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
        if (!process) continue;  // gone already
        TerminateProcess(process, 1);
        // The wait stands left of &&, so each process gets its wait of up to 5 seconds even after
        // an earlier one has failed to end.
        allEnded = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0 && allEnded;
        CloseHandle(process);
    }
    return allEnded;
}

int WindowsOfThisProcess() {
    int count = 0;
    EnumWindows(
        [](HWND window, LPARAM n) -> BOOL {
            DWORD processId = 0;
            GetWindowThreadProcessId(window, &processId);
            if (processId != GetCurrentProcessId()) return TRUE;
            auto& total = *reinterpret_cast<int*>(n);
            ++total;
            // Reaches grandchildren too, so no recursion is needed. A top-level window with a
            // child that has its own child adds 3.
            EnumChildWindows(
                window, [](HWND, LPARAM m) -> BOOL { return ++*reinterpret_cast<int*>(m), TRUE; }, n);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

std::unique_ptr<Bitmap> PrintClient(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    // An empty client area still gives a bitmap of 1x1.
    auto bitmap = std::make_unique<Bitmap>(std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap->Dc()), PRF_CLIENT);
    return bitmap;
}

std::vector<WORD> GlyphsOf(HFONT font, const std::wstring& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    const DWORD result = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                          GGI_MARK_NONEXISTING_GLYPHS);
    // The font belongs to the caller and must not stay selected in a DC when the caller deletes
    // it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // A failed call gives an empty list, which differs from a list of 0xFFFF marks for missing
    // glyphs.
    if (result == GDI_ERROR) glyphs.clear();
    return glyphs;
}

void ProgramTest::TearDown() {
    // Goes before the desk is asked, so that a box answered during the window's destruction is
    // reported too.
    form.reset();
    // A test that ended the application leaves WM_QUIT behind: not for the next one.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    for (const Answered& answered : desk.Take())
        if (!answered.expected) ADD_FAILURE() << "unexpected dialog box " << Utf8(Describe(answered.seen));
}

void ProgramTest::WriteSheet(const std::wstring& file, const std::string& id, const std::vector<std::string>& records,
                             const std::string& extraDef) const {
    // extraDef lands inside [def], so it must bring its own line ends. Two records give
    // label_num=2 with label0 and label1.
    std::string text = "[def]\r\nID=" + id + "\r\nCaption=" + id + "\r\nlabel_num=" + std::to_string(records.size()) +
                       "\r\n" + extraDef + "[labels]\r\n";
    for (std::size_t i = 0; i < records.size(); ++i)
        text += "label" + std::to_string(i) + "=" + records[i] + "\r\n";
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(folder.Write(file, Utf8ToCp932(text))) << Utf8(folder.File(file));
}

void ProgramTest::WriteSettings(const std::vector<std::string>& sheets, const std::string& global) const {
    // Wine has no joystick: a start without a key or mouse switch would ask
    // for one, which these tests do not answer.
    const bool named = global.find("SwitchKey=") != std::string::npos || global.find("SwitchMouse=") != std::string::npos ||
                       global.find("LearnSwitch=") != std::string::npos;
    // With one sheet and "Top=500" as global, [global] holds Sheets=1, LearnSwitch=0 and Top=500.
    std::string text = "[global]\r\nSheets=" + std::to_string(sheets.size()) + "\r\n" +
                       (named ? "" : "LearnSwitch=0\r\n") + global + "[Sheet]\r\n";
    for (std::size_t i = 0; i < sheets.size(); ++i)
        text += "DefFile" + std::to_string(i) + "=" + sheets[i] + "\r\n";
    ASSERT_TRUE(folder.WriteSettings(Utf8ToCp932(text)));
}

// The files must be written before this. The reference returned is good until TearDown resets
// form.
TForm1& ProgramTest::Start() {
    form = std::make_unique<TForm1>(nullptr, services, Sjis(folder.Exe()));
    app.SetMainForm(form.get());
    form->Show();
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(WindowOf(*form)) != FALSE; }));
    return *form;
}

UTabSheet* ProgramTest::Page(int index) const {
    return dynamic_cast<UTabSheet*>(form->PageControl1->Page(index));
}

ULabel* ProgramTest::LabelCaptioned(const UTabSheet& sheet, const std::wstring& caption) {
    // Captions are held as Shift_JIS bytes, so the wanted text is converted once and compared
    // bytewise. Of several equal captions the first in the map's order wins.
    const std::string wanted = Sjis(caption);
    for (const auto& [group, labels] : sheet.GroupMap)
        for (ULabel* label : labels)
            if (label->Caption() == wanted) return label;
    return nullptr;
}

void ProgramTest::Fire(const std::wstring& caption) {
    UTabSheet* sheet = form->ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    ULabel* label = LabelCaptioned(*sheet, caption);
    ASSERT_NE(label, nullptr) << Utf8(caption);
    // The last use of sheet and label, because a command that closes the program takes its pages
    // away during this call.
    label->FireLabel(services, sheet->LockFlags, *form);
}

}  // namespace scankeys::app_testing
