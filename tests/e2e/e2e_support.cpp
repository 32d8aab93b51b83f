/*
 * Starts the program as a separate process and works its windows from outside, through handles,
 * messages and memory lent in that process. Paths from the build or the environment are first
 * brought into Windows form, then Program launches the exe and keeps the process handle and id.
 * Window searches list the windows afresh by that id, and the waiting variants repeat them through
 * WaitUntil. Failures come back as false, null, empty or partial results, so the tests have to
 * check them.
 */
#include "e2e_support.h"

#include <commctrl.h>


namespace scankeys::e2e {
namespace {

// The length of -1 makes both calls count the terminating null: "ab" gives 3, and the resize cuts
// it back to 2. If the conversion fails, length is 0 and the one-character buffer shrinks to an
// empty string.
std::wstring Widen(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

// The build hands over Unix paths; Wine shows the Unix root as drive Z:.
std::wstring FromUnixPath(const std::wstring& path) {
    // Only a leading slash marks a Unix path: /a/b becomes Z:\a\b, while a path with a drive
    // letter passes unchanged.
    if (path.empty() || path[0] != L'/') return path;
    std::wstring windows = L"Z:" + path;
    for (wchar_t& c : windows) {
        if (c == L'/') c = L'\\';
    }
    return windows;
}


struct Search {
    DWORD process;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.process) search.windows.push_back(window);
    // TRUE keeps the enumeration going, as a process may own several windows.
    return TRUE;
}

}  // namespace

// Top comes before left here, the reverse of Bounds; swapped arguments would still compile.
std::string FiveKeys(int top, int left, int width, int height, bool touchOn) {
    return "[global]\r\nTop=" + std::to_string(top) + "\r\nLeft=" + std::to_string(left) +
           "\r\nWidth=" + std::to_string(width) + "\r\nHeight=" + std::to_string(height) +
           "\r\nTouchOn=" + (touchOn ? "1" : "0") + "\r\n";
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Tested before the clock, so even a timeout of 0 checks once, and a condition met during
        // the last sleep still counts.
        if (done()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
}

// The exe the build made, unless the environment names another copy (a
// user who cannot reach the build tree runs a copy of it).
std::wstring ScankeysExe() {
    wchar_t named[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"SCANKEYS_E2E_EXE", named, MAX_PATH);
    // A length of MAX_PATH or more means the value did not fit and the buffer is unusable, so the
    // built exe is taken, as when the variable is unset.
    if (length == 0 || length >= MAX_PATH) return FromUnixPath(Widen(SCANKEYS_EXE));
    return FromUnixPath(named);
}

std::wstring SamplesFolder() { return FromUnixPath(Widen(SCANKEYS_SAMPLES)); }

Program::Program(const AppFolder& folder) : Program(folder.Exe()) {}

Program::Program(const std::wstring& exe) {
    // Quoted for paths with spaces, and kept in a string of its own because CreateProcessW may
    // write to the command line buffer.
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The current folder stays the test's own: the program must find its
    // settings beside the exe, not in the current folder.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        // process_ stays null, which Started reports and the other methods allow for.
        return;
    }
    CloseHandle(started.hThread);
    // Holding this handle open also keeps the system from giving the id to another process, so
    // searches by id_ stay valid after the program ends.
    process_ = started.hProcess;
    id_ = started.dwProcessId;
}

Program::~Program() {
    Kill();
    if (process_) CloseHandle(process_);
}

bool Program::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Program::WaitForExit(DWORD timeoutMs) {
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) return std::nullopt;
    return code;
}

void Program::Kill() {
    if (!Running()) return;
    // Termination is only begun by this call, hence the wait after it.
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, kPatienceMs);
}

std::vector<HWND> Program::TopLevelWindows() const {
    Search search{id_, {}};
    if (process_) EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

HWND Program::MainWindow() const {
    for (HWND window : TopLevelWindows()) {
        if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER) && ClassOf(window) != L"#32770") return window;
    }
    return nullptr;
}

// Matches by window class alone, so it finds other standard dialogs as well as message boxes.
HWND Program::Box() const {
    for (HWND window : TopLevelWindows()) {
        if (IsWindowVisible(window) && ClassOf(window) == L"#32770") return window;
    }
    return nullptr;
}

HWND Program::WaitForMainWindow(DWORD timeoutMs) const {
    HWND found = nullptr;
    WaitUntil([&] { return (found = MainWindow()) != nullptr; }, timeoutMs);
    return found;
}

HWND Program::WaitForBox(DWORD timeoutMs) const {
    HWND found = nullptr;
    WaitUntil([&] { return (found = Box()) != nullptr; }, timeoutMs);
    return found;
}

std::wstring MessageBoxText(HWND box) {
    // A message box shows its text in a static control of this id.
    constexpr int kTextId = 0xFFFF;
    wchar_t text[1024] = L"";
    GetDlgItemTextW(box, kTextId, text, 1024);
    return text;
}

bool PressOk(HWND box) {
    // True only says the message was queued; the box closes later, so a caller must wait for that.
    return PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

// Stops at the first tab that cannot be read and returns the captions so far, so the result may be
// shorter than the tab count.
std::vector<std::wstring> TabCaptions(const Program& program, HWND tabs) {
    constexpr std::size_t kChars = 256;
    struct Lent {
        TCITEMW item;
        wchar_t text[kChars];
    };
    std::vector<std::wstring> captions;
    void* lent = VirtualAllocEx(program.Handle(), nullptr, sizeof(Lent), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!lent) return captions;
    auto* remote = static_cast<Lent*>(lent);
    const auto count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        Lent local{};
        local.item.mask = TCIF_TEXT;
        // Only an address is computed here; remote lies in the other process and must not be
        // dereferenced in this one. Lent needs the same layout on both sides, so test and program
        // must have the same pointer size.
        local.item.pszText = remote->text;
        local.item.cchTextMax = static_cast<int>(kChars);
        if (!WriteProcessMemory(program.Handle(), remote, &local, sizeof local, nullptr) ||
            !SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote)) ||
            !ReadProcessMemory(program.Handle(), remote, &local, sizeof local, nullptr)) {
            break;
        }
        // The control may point at a text of its own instead of copying.
        if (local.item.pszText != remote->text &&
            !ReadProcessMemory(program.Handle(), local.item.pszText, local.text, sizeof local.text, nullptr)) {
            break;
        }
        local.text[kChars - 1] = L'\0';
        captions.emplace_back(local.text);
    }
    VirtualFreeEx(program.Handle(), lent, 0, MEM_RELEASE);
    return captions;
}

std::string Bounds(int left, int top, int width, int height) {
    return "left " + std::to_string(left) + " top " + std::to_string(top) + " width " + std::to_string(width) +
           " height " + std::to_string(height);
}

std::string Bounds(HWND window) {
    RECT rect{};
    // This text equals no formatted frame, so a comparison with expected bounds fails and names
    // the cause.
    if (!GetWindowRect(window, &rect)) return "no window";
    return Bounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

}  // namespace scankeys::e2e
