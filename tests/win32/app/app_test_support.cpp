#include "app_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "platform/win32/executable_path.h"

namespace scankeys::app_testing {
namespace {

std::string Utf8(const std::wstring& text) { return Cp932ToUtf8(Sjis(text)); }

std::wstring Describe(const DialogSeen& seen) {
    std::wstring text = L"\"" + seen.title + L"\":";
    for (const std::wstring& line : seen.texts) text += L" [" + line + L"]";
    return text;
}

}  // namespace

std::wstring TestProgramFolder() {
    const std::wstring path = ExecutablePath();
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring ClassOf(HWND window) {
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
    return buffer;
}

std::wstring TextOf(HWND window) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, static_cast<int>(std::size(buffer)));
    return buffer;
}

AppFolder::AppFolder() {
    static int made = 0;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    for (;;) {
        path_ = std::wstring(temp) + L"scankeys-app-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++made) + L"\\";
        if (CreateDirectoryW(path_.c_str(), nullptr)) return;
        if (GetLastError() != ERROR_ALREADY_EXISTS) std::abort();
    }
}

AppFolder::~AppFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path_), ignored);
}

void AppFolder::Write(const std::wstring& name, const std::string& bytes) const {
    HANDLE file =
        CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(Path(name));
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(ok && written == bytes.size()) << Utf8(Path(name));
}

std::string AppFolder::Read(const std::wstring& name) const {
    HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void AppFolder::CopySample(const std::wstring& name) const {
    const std::wstring from = TestProgramFolder() + L"samples\\" + name;
    ASSERT_TRUE(CopyFileW(from.c_str(), Path(name).c_str(), FALSE)) << Utf8(from);
}

DialogDesk::DialogDesk(DWORD threadId) : thread_(&DialogDesk::Run, this, threadId) {}

DialogDesk::~DialogDesk() {
    {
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
        std::erase_if(handled, [](HWND box) { return !IsWindow(box) || !IsWindowVisible(box); });
        struct Search {
            const std::vector<HWND>* handled;
            HWND found = nullptr;
        } search{&handled};
        EnumThreadWindows(
            threadId,
            [](HWND window, LPARAM context) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(context);
                if (!IsWindowVisible(window) || ClassOf(window) != L"#32770") return TRUE;
                if (std::find(s.handled->begin(), s.handled->end(), window) != s.handled->end()) return TRUE;
                s.found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found) {
            Sleep(20);
            continue;
        }
        HWND box = search.found;
        handled.push_back(box);
        Answered answered;
        answered.seen.found = true;
        answered.seen.title = TextOf(box);
        answered.seen.owner = GetWindow(box, GW_OWNER);
        EnumChildWindows(
            box,
            [](HWND child, LPARAM seen) -> BOOL {
                if (ClassOf(child) == L"Static" && !TextOf(child).empty())
                    reinterpret_cast<DialogSeen*>(seen)->texts.push_back(TextOf(child));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&answered.seen));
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
            answer(box);
        } else {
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
        if (processId == 0 || processId == GetCurrentProcessId()) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
        if (!process) continue;  // gone already
        TerminateProcess(process, 1);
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
    SelectObject(dc, old);
    DeleteDC(dc);
    if (result == GDI_ERROR) glyphs.clear();
    return glyphs;
}

void ProgramTest::TearDown() {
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
    std::string text = "[def]\r\nID=" + id + "\r\nCaption=" + id + "\r\nlabel_num=" + std::to_string(records.size()) +
                       "\r\n" + extraDef + "[labels]\r\n";
    for (std::size_t i = 0; i < records.size(); ++i)
        text += "label" + std::to_string(i) + "=" + records[i] + "\r\n";
    folder.Write(file, Utf8ToCp932(text));
}

void ProgramTest::WriteSettings(const std::vector<std::string>& sheets, const std::string& global) const {
    std::string text = "[global]\r\nSheets=" + std::to_string(sheets.size()) + "\r\n" + global + "[Sheet]\r\n";
    for (std::size_t i = 0; i < sheets.size(); ++i)
        text += "DefFile" + std::to_string(i) + "=" + sheets[i] + "\r\n";
    folder.Write(L"scankeys.ini", Utf8ToCp932(text));
}

TForm1& ProgramTest::Start() {
    form = std::make_unique<TForm1>(nullptr, services, folder.SjisPath(L"scankeys.exe"));
    app.SetMainForm(form.get());
    form->Show();
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(WindowOf(*form)) != FALSE; }));
    return *form;
}

UTabSheet* ProgramTest::Page(int index) const {
    return dynamic_cast<UTabSheet*>(form->PageControl1->Page(index));
}

ULabel* ProgramTest::LabelCaptioned(const UTabSheet& sheet, const std::wstring& caption) {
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
    label->FireLabel(services, sheet->LockFlags);
}

}  // namespace scankeys::app_testing
