// scankeys-sheet.exe run in a console, as a carer runs it from a command
// prompt: the Japanese of its report reaches the console as characters,
// whatever the console's code page (932 on a Japanese Windows).

#include "e2e_support.h"

#include <gtest/gtest.h>

namespace scankeys::e2e {
namespace {

// Runs the sheet tool's check command on a sample sheet in a fresh console, then looks for the
// Japanese report line on that console's screen. The tool's path is rebuilt as a Windows path on
// drive Z:, the child gets the screen buffer as its output, and the text is read back from the
// same buffer as wide characters. The console has to outlive that reading, so it is freed only
// afterwards.
std::wstring SheetToolExe() {
    std::wstring exe = L"Z:";
    for (const char* c = SCANKEYS_SHEET_EXE; *c; ++c) exe += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return exe;
}

// The text of the console's screen, row after row.
std::wstring ScreenText(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info)) return L"";
    std::wstring text(static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(info.dwSize.Y), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0}, &read);
    // A failed read leaves the count at 0 and the text empty; rows follow each other without line
    // breaks.
    text.resize(read);
    return text;
}

TEST(SheetToolConsoleE2e, TheReportReachesAJapaneseConsoleAsCharacters) {
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.CopySamples(SamplesFolder()));
    // A process can have only one console, so AllocConsole would fail while another is still
    // attached.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    SetConsoleOutputCP(932);
    // The child can write to this handle only if it is inheritable and CreateProcessW is told to
    // inherit, hence TRUE in both places.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);

    std::wstring commandLine = L"\"" + SheetToolExe() + L"\" check \"" + folder.File(L"109.ini") + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                               &started));
    CloseHandle(started.hThread);
    EXPECT_EQ(WaitForSingleObject(started.hProcess, kPatienceMs), WAIT_OBJECT_0);
    // If the exit code can't be read, 99 stays and the check for 0 fails.
    DWORD status = 99;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    EXPECT_EQ(status, 0u);

    const std::wstring shown = ScreenText(screen);
    CloseHandle(screen);
    FreeConsole();
    EXPECT_NE(shown.find(L"loaded \"109キー\" (Sheetkb109), 69 label(s) in 7 group(s)"), std::wstring::npos)
        << "the console shows: " << shown.substr(0, shown.find_last_not_of(L' ') + 1);
}

}  // namespace
}  // namespace scankeys::e2e
