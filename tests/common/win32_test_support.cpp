/*
 * Gives tests window and dialog inspection, a message pump with a deadline, and files and folders
 * that clean up after themselves. A TempFolder makes a uniquely named folder and removes its whole
 * tree on destruction; AppFolder builds subfolders and an optional program copy inside one.
 * Constructors report failure through Ready, which a test must check before using the paths. The
 * dialog helpers work in two steps: one finds a thread's box, the other reads its title, owner and
 * texts.
 */
#include "win32_test_support.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace scankeys::testing {

std::wstring ClassOf(HWND window) {
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
    return buffer;
}

std::wstring TextOf(HWND window) {
    // Longer text is cut to 1023 characters and the terminator.
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, static_cast<int>(std::size(buffer)));
    return buffer;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Taking the message off the queue would lose the quit, so it is posted again. The
                // break leaves only the inner loop: done and the deadline are still checked.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Checked before the deadline, so even a timeout of 0 pumps once and tests once.
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // Wakes on new input or after 20 ms at most, so that a condition no message announces is
        // still polled; with 7 ms left it waits 7.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20)),
                                  QS_ALLINPUT);
    }
}

void RemoveTree(const std::wstring& folder) {
    const std::wstring base = (!folder.empty() && folder.back() == L'\\') ? folder : folder + L"\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((base + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following these two entries would recurse into the same folder or climb out of it.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = base + name;
            // A case may leave a file read-only on purpose.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        // An open search keeps the folder in use, so it is closed before the folder is removed.
        FindClose(search);
    }
    RemoveDirectoryW(base.c_str());
}

TempFolder::TempFolder(const std::wstring& prefix) {
    static std::atomic<unsigned> made{0};
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return;
    // A name no other run uses: a folder left by a killed run is skipped.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id separates concurrent runs and the shared counter separates folders within
        // one: prefix "x" in process 1234 first gives "x-1234-1\", then "x-1234-2\".
        const std::wstring path = std::wstring(temp) + prefix + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++made) + L"\\";
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            path_ = path;
            return;
        }
        // Only a taken name is worth another try; after any other error path_ stays empty and
        // Ready is false.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

TempFolder::~TempFolder() {
    // The check matters: RemoveTree would turn an empty path into "\", the root of the current
    // drive.
    if (!path_.empty()) RemoveTree(path_);
}

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    // The loop ends on a successful read of 0 bytes, the end of the file, or on an error, where
    // the bytes read so far are dropped.
    if (!ok) return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    // Closing comes first in the condition so that the handle is released even when the write
    // failed.
    return CloseHandle(file) && ok;
}

AppFolder::AppFolder(const std::wstring& program, const std::wstring& subfolders)
    : TempFolder(L"scankeys-app"), subfolders_(subfolders) {
    // Qualified because AppFolder's own Ready hides it and reports ready_, which is still false
    // here.
    ready_ = TempFolder::Ready();
    // Makes one level per backslash, parents first: "a\b\" creates "a", then "a\b". The first
    // failure stops it.
    for (std::size_t end = subfolders.find(L'\\'); ready_ && end != std::wstring::npos;
         end = subfolders.find(L'\\', end + 1)) {
        ready_ = CreateDirectoryW(Path(subfolders.substr(0, end)).c_str(), nullptr) != 0;
    }
    if (!program.empty()) ready_ = ready_ && CopyFileW(program.c_str(), Exe().c_str(), TRUE) != 0;
}

bool AppFolder::CopySamples(const std::wstring& samples, const std::wstring& pattern) const {
    const std::wstring from = samples.empty() || samples.back() == L'\\' ? samples : samples + L"\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        // The copy stands before ok, so one failure does not keep the remaining files from being
        // tried.
        ok = CopyFileW((from + found.cFileName).c_str(), File(found.cFileName).c_str(), FALSE) && ok;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

HWND FindDialogOfThread(DWORD threadId, const std::function<bool(HWND)>& skip) {
    struct Search {
        const std::function<bool(HWND)>* skip;
        HWND found = nullptr;
    } search{&skip};
    EnumThreadWindows(
        threadId,
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            if (!IsWindowVisible(window) || ClassOf(window) != L"#32770") return TRUE;
            // skip may be empty, and calling an empty function would throw, so it is tested first.
            if (*s.skip && (*s.skip)(window)) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

DialogSeen DescribeDialog(HWND dialog) {
    DialogSeen seen;
    seen.found = true;
    seen.title = TextOf(dialog);
    seen.owner = GetWindow(dialog, GW_OWNER);
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM context) -> BOOL {
            // Statics without text, such as one holding only an icon, are left out.
            if (ClassOf(child) == L"Static" && !TextOf(child).empty())
                reinterpret_cast<DialogSeen*>(context)->texts.push_back(TextOf(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    return seen;
}

}  // namespace scankeys::testing
