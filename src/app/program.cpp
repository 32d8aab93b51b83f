/*
 * Claims the named mutex, then builds the main window and runs the loop, all in one try block
 * whose handler shows any failure.
 */
#include "app/program.h"

#include <memory>

#include "app/main_window.h"
#include "base/errors.h"
#include "base/messages.h"
#include "ui/application.h"

namespace scankeys {

int RunProgram(Services& services, ui::Backend& backend, const std::string& exePath) {
    // Outside the try, so it outlives the form and the handler can still use it.
    ui::Application app(backend, "scankeys");
    KernelHandle mutex = 0;
    try {
        bool alreadyExisted = false;
        // A zero handle stops the start just as an existing mutex does.
        mutex = services.CreateNamedMutex("scankeys", alreadyExisted);
        // The open handle keeps a second copy out until this process ends.
        if (!mutex || alreadyExisted) throw Exception(messages::AlreadyRunning());
        auto form = std::make_unique<TForm1>(nullptr, services, exePath);
        app.SetMainForm(form.get());
        app.Run();
        services.ReleaseMutex(mutex);
    } catch (...) {
        app.ShowException(std::current_exception());
    }
    return 0;
}

}  // namespace scankeys
