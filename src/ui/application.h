#pragma once
// The application object: the backend in use, the main form, the message
// loop and the error display. One exists while the program (or a test) runs;
// one made while another lives stands in for it until it goes.

#include <exception>
#include <string>

#include "ui/backend.h"

namespace scankeys::ui {

class Form;
class OpenDialog;

class Application {
public:
    Application(Backend& backend, std::string titleSjis);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live application, or null (then controls get no native windows).
    static Application* Instance();

    Backend& GetBackend() const { return backend_; }
    const std::string& Title() const { return title_; }
    Form* MainForm() const { return mainForm_; }
    void SetMainForm(Form* form) { mainForm_ = form; }

    // Shows the main form and handles messages until the application ends.
    void Run();
    void ProcessMessages() { backend_.ProcessMessages(); }
    std::uintptr_t Handle() { return backend_.ApplicationHandle(); }
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The error display for an error caught at a dispatch point. While it
    // is open a further error is not shown: boxes never stack.
    void ShowException(std::exception_ptr error);
    // Whether the error display, or an open-file dialog, waits for an answer.
    bool ErrorShown() const { return errorShown_; }
    bool DialogOpen() const { return dialogOpen_; }
    // Closes the error display as its default button would; false when
    // none is open.
    bool AnswerError();
    // Shows the dialog modally (OpenDialog::Execute); false at once when
    // another dialog is open.
    bool ExecuteOpenDialog(OpenDialog& dialog);
    // Cancels the open dialog; false when none is open.
    bool CancelDialog();

private:
    Backend& backend_;
    std::string title_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool errorShown_ = false;
    bool dialogOpen_ = false;
    Application* previous_;  // the live one before this, back when this goes
};

}  // namespace scankeys::ui
