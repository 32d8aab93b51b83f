#include "commands/launcher.h"

#include "base/errors.h"
#include "base/messages.h"
#include "base/sjis.h"
#include "labels/ulabel.h"
#include "panel/panel_commands.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"
#include "ui/nonvisual.h"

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
    if (!services.StartProcess(commandLine, started)) throw Exception(messages::CannotLaunch());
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
    services.SendWindowMessage(window, kWmSysCommand, kScMinimize, 0);
    ProcessMessages();
    services.SendWindowMessage(window, kWmSysCommand, kScRestore, 0);
    ProcessMessages();
}

bool ExecuteInFront(Services& services, ui::OpenDialog& dialog,
                    const std::function<bool(ui::OpenDialog&)>& execute) {
    // One dialog at a time, from the bring-forward on: a label fired again
    // meanwhile (ticks go on) opens none.
    static bool showing = false;
    ui::Application* app = ui::Application::Instance();
    if (showing || !app || app->DialogOpen()) return false;
    showing = true;
    struct Shown {
        ~Shown() { showing = false; }
    } shown;
    const WindowHandle typingInto = services.GetForegroundWindow();
    BringWindowForward(services, app->Handle());
    const bool chosen = execute(dialog);
    if (typingInto) services.SetForegroundWindow(typingInto);
    return chosen;
}

void ShowLaunchedWindow(UTabSheet& sheet, Services& services) {
    // Read once: the sheet may be gone once messages have run.
    BringWindowForward(services, sheet.LaunchedWindow);
}

void StartLabelProgram(ULabel& label, PanelCommands& panel) {
    try {
        auto* sheet = dynamic_cast<UTabSheet*>(label.Parent());
        const WindowHandle window = LaunchProgram(panel.Desktop(), label.CommandLine);
        if (!sheet) return;
        sheet->LaunchedWindow = window;
        ShowLaunchedWindow(*sheet, panel.Desktop());  // neither sheet nor label is touched after this
    } catch (const Exception&) {
        ui::Application::Instance()->ShowException(std::current_exception());
    }
}

void OpenFileWithShell(PanelCommands& panel) {
    const std::optional<std::string> chosen = panel.ChooseFile(PanelCommands::FileChoice::kAnyFile);
    // The dialog runs its own message loop: the program may have been
    // closed meanwhile, and then nothing is opened.
    if (!chosen || ui::Application::Instance()->Terminated()) return;
    panel.Desktop().ShellOpen(*chosen, ShellDirectory(*chosen));
}

}  // namespace scankeys
