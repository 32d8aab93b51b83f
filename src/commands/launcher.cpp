#include "commands/launcher.h"

#include "app/main_window.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/sjis.h"
#include "labels/ulabel.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"

namespace scankeys {
namespace {

constexpr std::uint32_t kInputIdleTimeoutMs = 2000;

// Closes the new process's thread handle, then its process handle.
class ProcessHandles {
public:
    ProcessHandles(Services& services, const ProcessStart& started) : services_(services), started_(started) {}
    ~ProcessHandles() {
        services_.CloseHandle(started_.thread);
        services_.CloseHandle(started_.process);
    }
    ProcessHandles(const ProcessHandles&) = delete;
    ProcessHandles& operator=(const ProcessHandles&) = delete;

private:
    Services& services_;
    ProcessStart started_;
};

void ProcessMessages() {
    if (auto* app = ui::Application::Instance()) app->ProcessMessages();
}

}  // namespace

WindowHandle LaunchProgram(Services& services, const std::string& commandLine) {
    ProcessStart started;
    if (!services.CreateProcess(commandLine, started)) throw Exception(messages::CannotLaunch());
    const ProcessHandles handles(services, started);
    const std::uint32_t idle = services.WaitForInputIdle(started.process, kInputIdleTimeoutMs);
    if (idle == kWaitTimeout) throw Exception(messages::LaunchTimeout());
    if (idle != 0) throw Exception(messages::SomeError());
    WindowHandle found = 0;
    services.EnumWindows([&](WindowHandle window) {
        if (services.GetWindowProcessId(window) != started.processId || !services.IsWindowVisible(window)) return true;
        found = window;
        return false;
    });
    return found;
}

void BringWindowForward(Services& services, WindowHandle window) {
    if (!window) return;
    services.SendMessage(window, kWmSysCommand, kScMinimize, 0);
    ProcessMessages();
    services.SendMessage(window, kWmSysCommand, kScRestore, 0);
    ProcessMessages();
}

void ShowLaunchedWindow(UTabSheet& sheet, Services& services) {
    // Read once: the sheet may be gone once messages have run.
    BringWindowForward(services, sheet.LaunchedWindow);
}

void StartLabelProgram(ULabel& label) {
    try {
        auto* sheet = dynamic_cast<UTabSheet*>(label.Parent());
        const WindowHandle window = LaunchProgram(Form1->services, label.CommandLine);
        if (!sheet) return;
        sheet->LaunchedWindow = window;
        ShowLaunchedWindow(*sheet, Form1->services);  // neither sheet nor label is touched after this
    } catch (const Exception&) {
        ui::Application::Instance()->ShowException(std::current_exception());
    }
}

std::string ShellDirectory(const std::string& path) {
    std::size_t end = 0;  // one past the last separator
    std::size_t beforeEnd = std::string::npos;  // where the character before it starts
    std::size_t previous = std::string::npos;
    for (std::size_t i = 0; i < path.size();) {
        const char c = path[i];
        const std::size_t width = (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) ? 2 : 1;
        if (width == 1 && (c == '\\' || c == ':')) {
            end = i + 1;
            beforeEnd = previous;
        }
        previous = i;
        i += width;
    }
    std::string directory = path.substr(0, end);
    if (end > 0 && directory.back() == '\\' && beforeEnd != std::string::npos) {
        // A double-byte character before it counts as neither "\" nor ":".
        const bool singleByte = beforeEnd == end - 2;
        const char before = path[beforeEnd];
        if (!(singleByte && (before == '\\' || before == ':'))) directory.pop_back();
    }
    return directory;
}

void OpenFileWithShell() {
    TForm1& form = *Form1;
    BringWindowForward(form.services, ui::Application::Instance()->Handle());
    // The dialog runs its own message loop: the program may have been
    // closed meanwhile, and then nothing is opened.
    if (!form.OpenDialog2->Execute() || ui::Application::Instance()->Terminated()) return;
    const std::string path = form.OpenDialog2->fileName;
    form.services.ShellOpen(path, ShellDirectory(path));
}

}  // namespace scankeys
