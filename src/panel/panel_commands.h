#pragma once
// What the command handlers and the launcher may do to the panel: they are
// given it as this, and reach nothing else of the window.

#include <optional>
#include <string>

#include "platform/services.h"

namespace scankeys {

class ULabel;

class PanelCommands {
public:
    enum class FileChoice { kSheet, kAnyFile };  // the open-file dialogs of 205 and 206
    enum class PaceChange { kFaster, kSlower };  // by the setting TimerStep

    virtual ~PanelCommands() = default;
    // The operating system, as the panel has it.
    virtual Services& Desktop() = 0;
    // What the firing core does for the label (keys, texts, predictions,
    // pages, locks, pause and bell), as a firing by the scanner does it.
    virtual void Fire(ULabel& label) = 0;
    // Loads a label data file as a new active sheet, as 198 does (196 and 205).
    virtual void LoadSheetFile(const std::string& path) = 0;
    // One of the panel's open-file dialogs, in front of the window being
    // typed into, which gets the foreground back once it has closed; while it
    // is open a switch held long enough cancels it. The chosen path, or
    // nothing when cancelled or when a dialog is open already.
    virtual std::optional<std::string> ChooseFile(FileChoice choice) = 0;
    // 193: closes the panel, at once or, as the settings ask, at the next press.
    virtual void Quit() = 0;
    // 200: asks the window in front to close; the panel itself closes as 193 does.
    virtual void CloseForeground() = 0;
    // Timer faster or slower by TimerStep (208, 209): the new pace at once,
    // shown for a moment on the status panel and said with a voice.
    virtual void ChangePace(PaceChange change) = 0;
    // The key-touch beep on or off (207), with its indicator.
    virtual void ToggleKeyTouch() = 0;
    // A say label's text (213): said at once, cutting off any speech.
    virtual void SayText(const std::string& text) = 0;
    virtual void SayMessage() = 0;
    virtual void ClearMessage() = 0;
};

}  // namespace scankeys
