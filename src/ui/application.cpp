/*
 * Keeps the pointer to the live application and hands the message loop, the error box and the
 * open-file dialog to the backend. Each modal call holds a flag for as long as the backend call
 * lasts. That flag turns a second box away, and it tells AnswerError and CancelDialog, called
 * while the first one waits, that there is one to close.
 */
#include "ui/application.h"

#include "base/errors.h"
#include "base/messages.h"
#include "ui/forms.h"

namespace scankeys::ui {
namespace {
Application* instance = nullptr;
}

Application::Application(Backend& backend, std::string titleSjis)
    : backend_(backend), title_(std::move(titleSjis)), previous_(instance) {
    instance = this;
}

Application::~Application() {
    // Applications must go in the reverse order of their making: an older one that goes first is
    // not taken out of a newer one's previous_.
    if (instance == this) instance = previous_;
}

Application* Application::Instance() { return instance; }

void Application::Run() {
    // After an early Terminate the main form is not even shown.
    if (terminated_) return;
    if (mainForm_) mainForm_->Show();
    backend_.Run();
}

void Application::Terminate() {
    terminated_ = true;
    backend_.Terminate();
}

void Application::ShowException(std::exception_ptr error) {
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = messages::SomeError();
    }
    if (errorShown_) return;
    errorShown_ = true;
    // A destructor clears the flag, so an exception out of ShowError cannot keep later errors from
    // being shown.
    struct Shown {
        bool& flag;
        ~Shown() { flag = false; }
    } shown{errorShown_};
    backend_.ShowError(title_, messages::ForErrorDisplay(message));
}

bool Application::AnswerError() {
    if (!errorShown_) return false;
    backend_.AnswerError();
    return true;
}

bool Application::ExecuteOpenDialog(OpenDialog& dialog) {
    if (dialogOpen_) return false;
    dialogOpen_ = true;
    struct Open {
        bool& flag;
        ~Open() { flag = false; }
    } open{dialogOpen_};
    return backend_.ExecuteOpenDialog(dialog);
}

bool Application::CancelDialog() {
    if (!dialogOpen_) return false;
    backend_.CancelOpenDialog();
    return true;
}

}  // namespace scankeys::ui
