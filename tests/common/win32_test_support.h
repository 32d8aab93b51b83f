#pragma once
// What the Windows test programs share (the services, the widget layer, the
// program in-process and end to end): window texts, a message pump with a
// deadline, folders of a test's own, whole-file reads and writes, and what a
// dialog box shows. Plain Win32: no code of the program.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scankeys::testing {

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);

// Dispatches this thread's messages until done holds or the time is up;
// true when it holds. A WM_QUIT is left for the loop that owns it.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// Removes a folder (with or without its trailing backslash) and everything
// in it, read-only files included.
void RemoveTree(const std::wstring& folder);

// A new, empty folder of the test's own under the temporary folder, removed
// with everything in it. prefix names the suite, for whoever finds one left
// behind by a killed run.
class TempFolder {
public:
    explicit TempFolder(const std::wstring& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ready() const { return !path_.empty(); }
    // The full path of a file in the folder; "" gives the folder itself, with
    // its trailing backslash.
    std::wstring Path(const std::wstring& name = L"") const { return path_ + name; }

private:
    std::wstring path_;
};

// The whole file, or nothing when it cannot be opened or read. Others may
// write or delete it meanwhile.
std::optional<std::string> ReadWholeFile(const std::wstring& path);
// Creates or truncates the file with these bytes; false on any failure.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);

// A folder of the test's own that stands for the program's: its settings
// file and label data files, and, when a program is given, a copy of it as
// scankeys.exe; all in the subfolders given (each ending with a backslash)
// of a new TempFolder.
class AppFolder : public TempFolder {
public:
    explicit AppFolder(const std::wstring& program = L"", const std::wstring& subfolders = L"");

    bool Ready() const { return ready_; }
    // A file in the program's folder; "" gives the folder itself.
    std::wstring File(const std::wstring& name = L"") const { return Path(subfolders_ + name); }
    std::wstring Exe() const { return File(L"scankeys.exe"); }
    std::wstring Settings() const { return File(L"scankeys.ini"); }

    bool Write(const std::wstring& name, const std::string& bytes) const { return WriteWholeFile(File(name), bytes); }
    std::optional<std::string> Read(const std::wstring& name) const { return ReadWholeFile(File(name)); }
    bool WriteSettings(const std::string& bytes) const { return WriteWholeFile(Settings(), bytes); }
    std::optional<std::string> ReadSettings() const { return ReadWholeFile(Settings()); }
    // Copies the files of a folder (the bundled samples) that match the
    // pattern into the program's folder; false when one could not be, or
    // none matched.
    bool CopySamples(const std::wstring& samples, const std::wstring& pattern = L"*.ini") const;

private:
    std::wstring subfolders_;
    bool ready_ = false;
};

// What a dialog box ("#32770") shows.
struct DialogSeen {
    bool found = false;
    std::wstring title;
    std::vector<std::wstring> texts;  // its static texts, in child order
    HWND owner = nullptr;
};

// The first visible dialog box of the thread for which skip is false, or null.
HWND FindDialogOfThread(DWORD threadId, const std::function<bool(HWND)>& skip = nullptr);
DialogSeen DescribeDialog(HWND dialog);

}  // namespace scankeys::testing
