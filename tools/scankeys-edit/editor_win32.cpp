// scankeys-edit: the sheet editor. The sheet is drawn by the panel's own
// widget layer and label painting; the panes around it are plain Windows
// controls. Everything it changes goes through the document
// (sheet_document.h), which keeps undo and writes the file.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "base/text_encoding.h"
#include "base/integer_syntax.h"
#include "headless_program.h"
#include "labels/synthesis.h"
#include "labels/ulabel.h"
#include "names.h"
#include "preview.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/executable_path.h"
#include "platform/win32/wide_paths.h"
#include "platform/win32/wide_text.h"
#include "sheet_document.h"
#include "sheets/command_codes.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_backend.h"

namespace scankeys::edit {
namespace {

using ui::win32::Scale;
using ui::win32::Unscale;
using ui::win32::WindowDpi;

// Builds the editor's window, turns input into changes of the sheet document and shows the result
// again. Button, field, key and mouse messages reach Editor through two window subclasses; its
// handlers change doc_ and then call Edited, which rebuilds the labels, panes, problem list and
// title from the document. Labels are known by their index in the document, so the selection and
// the shown labels have to be brought up to date after a change. Texts are Shift_JIS in the model
// and wide at the Windows calls, and W, S and U convert between them. PreviewWindow reads the same
// document in a modal window.
std::wstring W(const std::string& sjis) { return Cp932ToWide(sjis); }
std::string S(const std::wstring& wide) { return WideToCp932(wide); }
// For the captions written in this source, which are UTF-8, while the model and W expect
// Shift_JIS.
std::string U(const char* utf8) { return Utf8ToCp932(utf8); }

// The buffer has one place more than the text for the closing zero GetWindowTextW writes, and is
// then cut to the count it returns. An empty control gives an empty string.
std::wstring TextOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The area of the panel's sheet pages at the settings' window size (the
// frame, the status strip and the tabs taken off, as with thin window
// frames), in which every label must lie to be seen.
ui::Rect PanelArea(const std::string& appDir) {
    const IniDocument settings = IniDocument::Load(appDir + "scankeys.ini");
    // Used when the file doesn't give the sizes: 517 by 325 becomes an area of 501 by 245. Should
    // Height fail to read after Width was read, the width from the file is kept.
    int width = 517, height = 325;
    try {
        width = settings.ReadInteger("global", "Width", width);
        height = settings.ReadInteger("global", "Height", height);
    } catch (const Exception&) {
    }
    // Held at zero, so a very small window in the settings gives an empty area and not a negative
    // one.
    return {0, 0, std::max(0, width - 16), std::max(0, height - 80)};
}

// A frame where the panel's page ends.
class PanelEdge final : public ui::GraphicControl {
public:
    using GraphicControl::GraphicControl;
    void Paint(ui::Canvas& canvas) override { canvas.FrameRect({0, 0, Width(), Height()}, 0x808080); }
};

// These are the window ids of the controls, and code relies on their order. OnCommand tests the
// button range, FillPanes walks kCaption to kSpeech, and the same range decides which fields
// ApplyPane takes. kGrid stands after kSpeech because it is a setting of the editor and not part
// of a label. The ids start well above IDOK and IDCANCEL, which come in through WM_COMMAND too.
enum Id : int {
    kFirstButton = 100,
    kNew = kFirstButton, kOpen, kStartup, kSave, kSaveAs, kUndo, kRedo, kAdd, kDuplicate, kDelete, kAlignLeft,
    kAlignTop, kSpaceH, kSpaceV, kSnap, kNumbers, kTry, kLastButton = kTry,
    kCaption = 200, kGroup, kFontSize, kKind, kKeysShown, kAddKey, kPressKey, kClearKeys, kMouse, kMoveBy, kCommand, kProgram,
    kSheetFile, kText, kSpeech, kGrid,
    kSheetKeys = 300,  // one per sheet key
    kProblems = 400,
};

struct Button {
    Id id;
    const char* caption;  // UTF-8
};
// The order here is the order on the screen from left to right, and also the tab order, since
// MakeControls creates the buttons in it.
const Button kButtons[] = {{kNew, "新規"},          {kOpen, "開く"},          {kStartup, "起動シート"},
                           {kSave, "保存"},          {kSaveAs, "別名で保存"},  {kUndo, "元に戻す"},
                           {kRedo, "やり直し"},      {kAdd, "ラベル追加"},     {kDuplicate, "複製"},
                           {kDelete, "削除"},        {kAlignLeft, "左を揃える"}, {kAlignTop, "上を揃える"},
                           {kSpaceH, "横に等間隔"},  {kSpaceV, "縦に等間隔"},  {kSnap, "グリッドに"},
                           {kNumbers, "スキャン順"}, {kTry, "利用者の画面で試す"}};

struct SheetKeyRow {
    const char* key;
    const char* caption;  // UTF-8
};
// The place in this table is the link to the control: row i has the id kSheetKeys + i, and
// ApplySheetKey gets i back to find the key.
const SheetKeyRow kSheetKeyRows[] = {{"Caption", "タブの文字"}, {"ID", "ID"},           {"FontName", "書体"},
                                     {"FontSize", "文字の大きさ"}, {"FontBold", "太字 (1)"}, {"FontColor", "文字の色"},
                                     {"HiColor", "強調の色"},     {"NormalColor", "地の色"}, {"RepeatFire", "続けて出す (1)"},
                                     {"Prediction", "予測"}};

// Light tints that tell the groups apart, mixed into the sheet's colour.
const ui::Color kTints[] = {0xFFE0C0, 0xC0FFC0, 0xC0E0FF, 0xFFC0FF, 0xC0FFFF, 0xE0C0FF, 0xFFFFC0, 0xD0D0D0};

// Averages the three colour bytes one by one, so nothing carries from one into the next. White
// 0xFFFFFF with 0xFFE0C0 gives 0xFFEFDF: C0 and FF make DF, E0 and FF make EF.
ui::Color Mix(ui::Color a, ui::Color b) {
    ui::Color out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return out;
}

// One wide unit per byte is room enough, as UTF-8 never needs fewer bytes than UTF-16 has units;
// the string is then cut to what was written. On empty input the call returns 0 and the result is
// empty.
std::wstring FromUtf8(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

// A UTF-16 unit takes at most three bytes in UTF-8. A surrogate pair takes four and has six set
// aside, so the buffer can't be too small.
std::string ToUtf8(const std::wstring& wide) {
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                              utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

// Line ends as an edit control shows them.
std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Adds the carriage return only where it is absent: "a\nb" becomes "a\r\nb", and "a\r\nb"
        // stays as it is.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

// "利用者の画面で試す": a window over the editor, which waits for it, that
// runs the sheet as it is now through the panel's own code: the scan order
// while the switch is left alone, and what typing a text costs.
class PreviewWindow {
public:
    // Kept apart from IDOK and IDCANCEL, which the dialog keys send to the same handler.
    enum { kTextField = 1001, kFromFile, kRun, kResult };

    // Returns when the window is closed. Until then it runs its own message loop, so the editor's
    // loop and its shortcuts stand still.
    static void Show(HWND owner, HFONT font, const SheetDocument& doc, const std::string& appDir) {
        // The class is registered on the first call and the answer is kept, since registering the
        // same name twice would fail.
        static const bool registered = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = Proc;
            c.hInstance = GetModuleHandleW(nullptr);
            c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            c.lpszClassName = L"scankeys.EditPreview";
            return RegisterClassW(&c) != 0;
        }();
        if (!registered) return;
        // Lives in this call's frame and is handed to the window as its creation parameter; Proc
        // finds it again through the window's user data.
        PreviewWindow self{doc, appDir, font};
        const int dpi = WindowDpi(owner);
        RECT r;
        GetWindowRect(owner, &r);
        HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, L"scankeys.EditPreview", W(U("利用者の画面で試す")).c_str(),
                                      WS_CAPTION | WS_SYSMENU | WS_POPUP | WS_VISIBLE, r.left + Scale(40, dpi),
                                      r.top + Scale(40, dpi), Scale(680, dpi), Scale(560, dpi), owner, nullptr,
                                      GetModuleHandleW(nullptr), &self);
        if (!window) return;
        // This is what makes the window modal: the editor takes no mouse or keyboard input, so the
        // document doesn't change under the preview.
        EnableWindow(owner, FALSE);
        MSG msg;
        // IsWindow is asked before the next message is waited for, so closing the window ends the
        // loop at once.
        while (IsWindow(window) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (IsDialogMessageW(window, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        EnableWindow(owner, TRUE);
        // The owner was still disabled when the window went, so Windows may have activated some
        // other window in the meantime.
        SetForegroundWindow(owner);
    }

private:
    PreviewWindow(const SheetDocument& doc, const std::string& appDir, HFONT font) : doc_(doc), appDir_(appDir), font_(font) {}

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // WM_NCCREATE brings the pointer given to CreateWindowExW. Messages that arrive before it
        // find no object and get the default handling.
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self) return DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
            case WM_CREATE: self->Make(window); return 0;
            case WM_COMMAND:
                // IsDialogMessageW turns Enter into IDOK and Escape into IDCANCEL, so Enter works
                // like the run button and Escape closes the window.
                if (LOWORD(wParam) == kRun || LOWORD(wParam) == IDOK) self->Run();
                if (LOWORD(wParam) == kFromFile) self->FromFile();
                if (LOWORD(wParam) == IDCANCEL) DestroyWindow(window);
                return 0;
            default: break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // Positions and sizes are given for 96 dpi and scaled here. It needs window_, both as the
    // parent and for the dpi.
    HWND Add(const wchar_t* cls, const std::wstring& text, DWORD style, int id, int x, int y, int w, int h) {
        const int dpi = WindowDpi(window_);
        HWND control = CreateWindowExW(std::wstring(cls) == L"EDIT" ? WS_EX_CLIENTEDGE : 0, cls, text.c_str(),
                                       WS_CHILD | WS_VISIBLE | style, Scale(x, dpi), Scale(y, dpi), Scale(w, dpi),
                                       Scale(h, dpi), window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
        return control;
    }

    void Make(HWND window) {
        // Set before the first Add, which reads it. CreateWindowExW has not returned yet at this
        // point, so the handle comes from the message.
        window_ = window;
        Add(L"STATIC", W(U("入力してみる文字 (入力の手間を計ります)")), SS_LEFT, 0, 10, 10, 400, 20);
        text_ = Add(L"EDIT", W(U("ありがとう")), WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, kTextField, 10,
                    32, 500, 60);
        Add(L"BUTTON", W(U("試す")), WS_TABSTOP | BS_DEFPUSHBUTTON, kRun, 520, 32, 140, 26);
        Add(L"BUTTON", W(U("ファイルから…")), WS_TABSTOP, kFromFile, 520, 64, 140, 26);
        result_ = Add(L"EDIT", L"", WS_TABSTOP | ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL, kResult, 10,
                      100, 650, 420);
        // Fills the result for the sample text, so the window doesn't open empty.
        Run();
    }

    void FromFile() {
        wchar_t name[MAX_PATH] = L"";
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = window_;
        ofn.lpstrFile = name;
        ofn.nMaxFile = MAX_PATH;
        ofn.Flags = OFN_FILEMUSTEXIST;
        if (!GetOpenFileNameW(&ofn)) return;
        // S puts "?" where Shift_JIS has no character. Registering the real name first lets the
        // file be found again from that text.
        ProgramWidePaths().Register(name);
        const auto bytes = ReadFileBytes(S(name));
        if (!bytes) return;
        // The field wants wide text with full line ends, so the bytes are decoded to Shift_JIS,
        // widened, and bare line feeds completed.
        SetWindowTextW(text_, WithCrLf(W(DecodeToShiftJis(*bytes).sjis)).c_str());
        Run();
    }

    void Run() {
        constexpr int kTicks = 200;
        std::wstring shown;
        try {
            // Reads the field anew on each run and passes it on as UTF-8; the scan is followed for
            // kTicks ticks. A failure replaces the result text and leaves the window open for
            // another try.
            const Preview preview = TryOnUserScreen(doc_, appDir_, ToUtf8(TextOf(text_)), kTicks);
            shown = W(U("入力の手間 (scankeys-sheet cost):")) + L"\r\n" + WithCrLf(FromUtf8(preview.cost)) + L"\r\n" +
                    W(U("スキャンの順 (スイッチを押さないとき、ひと回り):")) + L"\r\n" + W(ScanOrderText(doc_, preview));
        } catch (const Exception& e) {
            // The program's own exceptions carry Shift_JIS, while the text of other exceptions is
            // read as UTF-8 below.
            shown = W(e.Message());
        } catch (const std::exception& e) {
            shown = FromUtf8(e.what());
        }
        SetWindowTextW(result_, shown.c_str());
    }

    // A reference to the editor's document, so unsaved changes are in the preview as well.
    const SheetDocument& doc_;
    const std::string& appDir_;
    HFONT font_;
    HWND window_ = nullptr, text_ = nullptr, result_ = nullptr;
};

void ShowPreview(HWND owner, HFONT font, const SheetDocument& doc, const std::string& appDir) {
    PreviewWindow::Show(owner, font, doc, appDir);
}

class Editor {
public:
    Editor(ui::Backend& backend, std::string appDir) : app_(backend, U("scankeys シートエディタ")), appDir_(std::move(appDir)) {}

    int Run(const std::optional<std::string>& file);

private:
    // The three resize kinds differ in the sides they change, and kBand stretches a selection
    // rectangle and leaves the document alone.
    enum class Drag { kNone, kMove, kResizeRight, kResizeBottom, kResizeCorner, kBand };

    static LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);
    static LRESULT CALLBACK CanvasProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);
    LRESULT OnForm(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnCanvas(HWND, UINT, WPARAM, LPARAM);
    bool HandleShortcut(const MSG& msg);

    void MakeControls();
    void Layout();
    HWND Control(const wchar_t* cls, const std::wstring& text, DWORD style, int id);
    void Place(HWND control, int x, int y, int w, int h);

    void OpenDocument(SheetDocument doc);
    void OpenFile(const std::string& path);
    bool Save(bool askName);
    bool MayDiscard();
    void OnCommand(int id, int code, HWND from);
    void Edited();  // after every change of the document
    void ShowSheet();
    void FillPanes();
    void FillProblems();
    void UpdateCaption();
    void ApplyPane(int id);
    void ApplySheetKey(int row);
    void Select(std::vector<int> labels);
    // The index of the selected label when exactly one is selected, otherwise -1. The label panes
    // and the resize edges work on this one label.
    int Focused() const { return selection_.size() == 1 ? selection_.front() : -1; }

    int HitLabel(int x, int y) const;
    Drag EdgeAt(int x, int y) const;
    int Grid() const;
    POINT ModelPoint(LPARAM lParam) const;
    void DrawBand();
    void ShowStartupMenu();

    ui::Application app_;
    std::string appDir_;
    ui::Form* form_ = nullptr;
    ui::Panel* canvas_ = nullptr;
    PanelEdge* edge_ = nullptr;
    // Entry i draws label i of the document. ShowSheet deletes and remakes them, so a pointer from
    // here must not be kept across a call to it.
    std::vector<ULabel*> shown_;
    HWND formWindow_ = nullptr, canvasWindow_ = nullptr;
    HFONT font_ = nullptr;
    // Holds the controls that have an id; captions are made with id 0 and are found through rows_
    // instead.
    std::map<int, HWND> controls_;
    std::vector<std::pair<HWND, HWND>> rows_;  // caption and control, for the layout
    // One entry for each line of the problem list: the label it speaks of, or -1 when it concerns
    // none.
    std::vector<int> problemLabels_;

    SheetDocument doc_ = SheetDocument::New();
    // Indexes into the document's labels, in the order they were selected. The first one is the
    // measure for a drag when the button is released.
    std::vector<int> selection_;
    std::vector<EditLabel> clipboard_;
    bool numbers_ = false;
    // While set, the next key pressed on the sheet is added to the focused label and doesn't move
    // or delete anything.
    bool waitingKey_ = false;
    // Set while FillPanes writes the controls, so that ApplyPane and ApplySheetKey don't write
    // half-filled fields back to the document.
    bool filling_ = false;
    // Where the next new label goes, in sheet coordinates: the last click on an empty spot, or 8,
    // 8 before there was one.
    POINT addAt_{8, 8};

    Drag drag_ = Drag::kNone;
    POINT dragFrom_{};
    // The bounds at the start of the drag, entry for entry with selection_. Movement is reckoned
    // from these, so rounding doesn't add up from one mouse move to the next.
    std::vector<ui::Rect> dragStart_;
    // Holds where the drag began in left and top and where the mouse is in right and bottom, so it
    // may be inside out.
    RECT band_{};
    // Tells whether the band is on the screen now, as drawing it again is what takes it away.
    bool bandDrawn_ = false;
};

// Size and place are stand-by values until Layout runs. Controls with an id are kept in controls_;
// a second one with the same id would replace the first there.
HWND Editor::Control(const wchar_t* cls, const std::wstring& text, DWORD style, int id) {
    HWND control = CreateWindowExW(std::wstring(cls) == L"EDIT" ? WS_EX_CLIENTEDGE : 0, cls, text.c_str(),
                                   WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, formWindow_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (id) controls_[id] = control;
    return control;
}

// Takes units of 96 dpi, so Layout can be run again unchanged when the window moves to a screen
// with another dpi.
void Editor::Place(HWND control, int x, int y, int w, int h) {
    const int dpi = WindowDpi(formWindow_);
    MoveWindow(control, Scale(x, dpi), Scale(y, dpi), Scale(w, dpi), Scale(h, dpi), TRUE);
}

void Editor::MakeControls() {
    const int dpi = WindowDpi(formWindow_);
    // Nine points in pixels, 12 at 96 dpi. The minus sign asks for the height of the characters
    // without the line's inner spacing.
    font_ = CreateFontW(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, L"Meiryo UI");
    for (const Button& b : kButtons) Control(L"BUTTON", W(U(b.caption)), WS_TABSTOP | BS_PUSHBUTTON, b.id);
    // Makes a caption and its control one after the other, so the order of the calls below is the
    // order down the pane and of the Tab key.
    auto row = [&](const char* caption, const wchar_t* cls, DWORD style, int id) {
        HWND label = Control(L"STATIC", W(U(caption)), SS_LEFT, 0);
        rows_.emplace_back(label, Control(cls, L"", WS_TABSTOP | style, id));
    };
    const DWORD edit = ES_AUTOHSCROLL, list = CBS_DROPDOWNLIST | WS_VSCROLL;
    row("キャプション", L"EDIT", edit, kCaption);
    row("グループ", L"EDIT", edit, kGroup);
    row("文字の大きさ", L"EDIT", edit, kFontSize);
    row("種類", L"COMBOBOX", list, kKind);
    row("キー", L"STATIC", SS_LEFT | SS_SUNKEN, kKeysShown);
    row("キーを足す", L"COMBOBOX", list, kAddKey);
    // The one row with two buttons and no caption. Layout knows it by the id of its left button.
    rows_.emplace_back(Control(L"BUTTON", W(U("押して選ぶ")), WS_TABSTOP, kPressKey),
                       Control(L"BUTTON", W(U("キーを消す")), WS_TABSTOP, kClearKeys));
    row("マウス操作", L"COMBOBOX", list, kMouse);
    row("動かす量 (横, 縦)", L"EDIT", edit, kMoveBy);
    row("コマンド", L"COMBOBOX", list, kCommand);
    row("プログラム", L"EDIT", edit, kProgram);
    row("シートファイル", L"EDIT", edit, kSheetFile);
    row("文字", L"EDIT", edit, kText);
    row("読み上げ", L"EDIT", edit, kSpeech);
    // A heading: with no control beside it, Layout gives it the whole width.
    rows_.emplace_back(Control(L"STATIC", W(U("── シート ──")), SS_LEFT, 0), nullptr);
    for (int i = 0; i < static_cast<int>(std::size(kSheetKeyRows)); ++i)
        row(kSheetKeyRows[i].caption, L"EDIT", edit, kSheetKeys + i);
    row("グリッド (px)", L"EDIT", edit | ES_NUMBER, kGrid);
    SetWindowTextW(controls_[kGrid], L"4");
    Control(L"LISTBOX", L"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, kProblems);

    // The order matters. The position in this list is taken as the label's kind, 0 for mouse, 1
    // for keys and 2 for commands, both when the pane is filled and when it is applied.
    for (const char* kind : {"マウス操作", "キー", "コマンド"})
        SendMessageW(controls_[kKind], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(U(kind)).c_str()));
    auto fill = [&](int id, const std::vector<Named>& list) {
        for (const Named& named : list) {
            // The code is stored with the entry, so the panes go by code and don't depend on the
            // position in the list.
            const LRESULT at = SendMessageW(controls_[id], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(named.name).c_str()));
            SendMessageW(controls_[id], CB_SETITEMDATA, static_cast<WPARAM>(at), named.code);
        }
    };
    fill(kAddKey, KeyNames());
    fill(kMouse, MouseActionNames());
    fill(kCommand, CommandNames());
}

void Editor::Layout() {
    int x = 8;
    for (const Button& b : kButtons) {
        // Sixteen buttons of 62 and the wider last one, with gaps of 2, run from x = 8 to 1162,
        // within the form's width of 1180.
        const int w = b.id == kTry ? 130 : 62;
        Place(controls_[b.id], x, 6, w, 26);
        x += w + 2;
    }
    Place(controls_[kProblems], 8, 410, 600, 265);
    int y = 40;
    for (const auto& [label, control] : rows_) {
        if (!control) {
            Place(label, 620, y + 4, 360, 20);
        } else if (GetDlgCtrlID(label) == kPressKey) {
            Place(label, 620, y, 175, 24);
            Place(control, 800, y, 175, 24);
        } else {
            Place(label, 620, y + 4, 150, 20);
            const bool combo = GetDlgCtrlID(control) == kKind || GetDlgCtrlID(control) == kAddKey ||
                               GetDlgCtrlID(control) == kMouse || GetDlgCtrlID(control) == kCommand;
            // For a combo box the height includes the list that drops down; 23 would leave no room
            // for its entries.
            Place(control, 775, y, 200, combo ? 300 : 23);
        }
        y += 25;
    }
}

void Editor::UpdateCaption() {
    std::string name = doc_.Path().empty() ? U("新しいシート") : doc_.Path();
    if (const auto slash = name.find_last_of("\\/"); slash != std::string::npos) name = name.substr(slash + 1);
    form_->SetCaption((doc_.IsModified() ? "*" : "") + name + U(" - scankeys シートエディタ"));
}

int Editor::Grid() const {
    // An empty or unreadable field reads as 0 and becomes 1, so callers can divide by the grid.
    const int grid = static_cast<int>(GetDlgItemInt(formWindow_, kGrid, nullptr, FALSE));
    return grid > 0 ? grid : 1;
}

// Makes the labels anew from the document, which also drops the bounds a drag had given them for
// show. It uses selection_ as it stands, so stale indexes have to be gone before.
void Editor::ShowSheet() {
    const ui::UpdateScope update(*canvas_);
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) delete *it;
    shown_.clear();
    auto key = [&](const char* name, const std::string& def) { return doc_.SheetKey(name).value_or(def); };
    auto number = [&](const char* name, std::int32_t def) {
        const auto value = doc_.SheetKey(name);
        if (!value) return def;
        std::string text = *value;
        // Rewrites a C-style hex prefix for the integer parser, so "0xFFE0C0" is read as
        // "$FFE0C0". Text that still isn't a number gives the default.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.replace(0, 2, "$");
        return TryParseInteger(text).value_or(def);
    };
    ui::Font font;
    font.name = key("FontName", U("ＭＳ Ｐゴシック"));
    font.size = number("FontSize", 14);
    font.color = static_cast<ui::Color>(number("FontColor", 0));
    font.bold = number("FontBold", 0) != 0;
    const auto hi = static_cast<ui::Color>(number("HiColor", 0xffff));
    const auto normal = static_cast<ui::Color>(number("NormalColor", 0xffffff));
    // Scan order: groups by number, each in record order.
    std::map<std::int32_t, std::vector<int>> groups;
    const auto& labels = doc_.Labels();
    // The map keeps the groups sorted by number, and pushing in record order keeps the labels of a
    // group in theirs.
    for (std::size_t i = 0; i < labels.size(); ++i) groups[labels[i].Group()].push_back(static_cast<int>(i));
    std::map<int, std::string> order;
    std::map<std::int32_t, std::size_t> tint;
    std::size_t g = 0;
    for (const auto& [group, members] : groups) {
        // There are eight tints, so the ninth group has the colour of the first again.
        tint[group] = g % std::size(kTints);
        // Numbers count the groups present and not their own numbers: with groups 2 and 5, the
        // first label of group 5 is marked "2-1".
        for (std::size_t k = 0; k < members.size(); ++k)
            order[members[k]] = std::to_string(g + 1) + "-" + std::to_string(k + 1) + " ";
        ++g;
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const EditLabel& l = labels[i];
        const bool selected = std::find(selection_.begin(), selection_.end(), static_cast<int>(i)) != selection_.end();
        ui::Font own = font;
        // A size of 0 in the label means the sheet's font size.
        if (l.FontSize() > 0) own.size = l.FontSize();
        auto* label = new ULabel(form_, canvas_, own, selected ? hi : Mix(normal, kTints[tint[l.Group()]]));
        const ui::Rect r = l.Bounds();
        label->SetBounds(r.left, r.top, r.width, r.height);
        // The scan number is put before the shown caption alone; the document's caption stays
        // without it.
        label->SetCaption((numbers_ ? order[static_cast<int>(i)] : "") + l.Caption());
        shown_.push_back(label);
    }
}

// Writes the focused label and the sheet's keys into the controls. With no label or several
// selected, the label fields are emptied and disabled, and the sheet's keys are shown all the
// same.
void Editor::FillPanes() {
    filling_ = true;
    const int focused = Focused();
    const bool one = focused >= 0;
    for (int id = kCaption; id <= kSpeech; ++id)
        if (controls_.count(id)) EnableWindow(controls_[id], one);
    auto set = [&](int id, const std::string& sjis) {
        // Left alone when the text is the same already, because setting it would throw the caret
        // back to the start.
        if (TextOf(controls_[id]) != W(sjis)) SetWindowTextW(controls_[id], W(sjis).c_str());
    };
    auto pick = [&](int id, std::int32_t code) {
        const LRESULT count = SendMessageW(controls_[id], CB_GETCOUNT, 0, 0);
        // Searches the stored codes. When none matches, at stays -1, which clears the combo box.
        LRESULT at = -1;
        for (LRESULT i = 0; i < count; ++i)
            if (static_cast<std::int32_t>(SendMessageW(controls_[id], CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == code) at = i;
        SendMessageW(controls_[id], CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    };
    if (one) {
        const EditLabel& l = doc_.Label(static_cast<std::size_t>(focused));
        set(kCaption, l.Caption());
        set(kGroup, std::to_string(l.Group()));
        set(kFontSize, std::to_string(l.FontSize()));
        // A kind outside 0 to 2 has no entry in the list, so none is selected.
        SendMessageW(controls_[kKind], CB_SETCURSEL, static_cast<WPARAM>(l.Kind() >= 0 && l.Kind() <= 2 ? l.Kind() : -1), 0);
        std::string keys;
        const auto data = l.Keys();
        const bool mouse = l.Kind() == kMouseLabel;
        for (std::size_t i = mouse ? 1 : 0; i < data.size(); ++i) keys += (keys.empty() ? "" : " , ") + KeyName(data[i]);
        set(kKeysShown, mouse ? std::string() : keys);
        // Key controls are for labels that type keys: key labels, and commands whose record has a
        // place for key data.
        const bool typesKeys = l.Kind() != kMouseLabel && KeyDataFieldOf(l.Kind(), l.CommandCode());
        for (int id : {kKeysShown, kAddKey, kPressKey, kClearKeys}) EnableWindow(controls_[id], typesKeys);
        EnableWindow(controls_[kMouse], mouse);
        // The action is kept as a byte but may be negative, so 0xFE has to be read as -2. The
        // -1000 lies outside the range of such a byte and therefore can't be taken for an action.
        pick(kMouse, mouse && !data.empty() ? static_cast<std::int8_t>(data[0]) : -1000);
        const bool moves = mouse && !data.empty() && data[0] == MouseMoveBy;
        EnableWindow(controls_[kMoveBy], moves);
        set(kMoveBy, moves ? MoveDistancesText(data) : "");
        EnableWindow(controls_[kCommand], l.Kind() == kCommandLabel);
        pick(kCommand, l.Kind() == kCommandLabel ? l.CommandCode() : -1000);
        // The text box holds a prediction label's slot as well.
        const auto program = l.Extra(CommandExtra::kCommandLine), sheet = l.Extra(CommandExtra::kSheetFile);
        const auto text = l.Extra(CommandExtra::kText) ? l.Extra(CommandExtra::kText) : l.Extra(CommandExtra::kPredictionSlot);
        // Goes by whether the record has the field, not by its text, so an empty field can still
        // be filled in.
        EnableWindow(controls_[kProgram], program.has_value());
        EnableWindow(controls_[kSheetFile], sheet.has_value());
        EnableWindow(controls_[kText], text.has_value());
        set(kProgram, program.value_or(""));
        set(kSheetFile, sheet.value_or(""));
        set(kText, text.value_or(""));
        set(kSpeech, l.speech);
    } else {
        for (int id : {kCaption, kGroup, kFontSize, kKeysShown, kMoveBy, kProgram, kSheetFile, kText, kSpeech}) set(id, "");
        for (int id : {kKind, kMouse, kCommand}) SendMessageW(controls_[id], CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    for (int i = 0; i < static_cast<int>(std::size(kSheetKeyRows)); ++i)
        set(kSheetKeys + i, doc_.SheetKey(kSheetKeyRows[i].key).value_or(""));
    // Comes after the keys were filled in, as it takes their place until a key is pressed.
    if (waitingKey_) SetWindowTextW(controls_[kKeysShown], W(U("キーを押してください")).c_str());
    filling_ = false;
}

void Editor::FillProblems() {
    HWND list = controls_[kProblems];
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    problemLabels_.clear();
    std::vector<Problem> problems;
    try {
        // The checks may throw. The list then says so in one line, and editing goes on.
        problems = doc_.Problems(appDir_, PanelArea(appDir_));
    } catch (const std::exception&) {
        problems.push_back({-1, U("シートを調べられませんでした")});
    }
    // Goes in with label -1, so choosing this line selects nothing.
    if (problems.empty()) problems.push_back({-1, U("問題はありません")});
    for (const Problem& p : problems) {
        // A problem of label 3 starts with "label3: "; one that belongs to no label has no prefix.
        const std::string line = (p.label >= 0 ? "label" + std::to_string(p.label) + ": " : std::string()) + p.text;
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(line).c_str()));
        // Pushed together with the line, so that the line's index in the list finds its label
        // here.
        problemLabels_.push_back(p.label);
    }
}

void Editor::Edited() {
    const int count = static_cast<int>(doc_.Labels().size());
    // An undo may leave fewer labels than before. Indexes past the end are dropped first, because
    // the calls below look labels up by them.
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(), [&](int i) { return i >= count; }),
                     selection_.end());
    ShowSheet();
    FillPanes();
    FillProblems();
    UpdateCaption();
}

// Takes its own copy, so it can be called with selection_ itself. The document is unchanged here,
// so the problem list and the title are left as they are. A key still waited for is given up,
// since it was meant for the label selected before.
void Editor::Select(std::vector<int> labels) {
    selection_ = std::move(labels);
    waitingKey_ = false;
    ShowSheet();
    FillPanes();
}

void Editor::OpenDocument(SheetDocument doc) {
    doc_ = std::move(doc);
    selection_.clear();
    Edited();
}

void Editor::OpenFile(const std::string& path) {
    FileProblem problem = FileProblem::kNone;
    // Reads at most kMaxIniFile bytes. On failure the sheet that was open stays as it was, because
    // the document is replaced only after this succeeds.
    auto bytes = ReadFileBytes(path, kMaxIniFile, problem);
    if (!bytes) {
        MessageBoxW(formWindow_, W(path + U(" を読めません")).c_str(), W(app_.Title()).c_str(), MB_ICONSTOP);
        return;
    }
    OpenDocument(SheetDocument::Open(std::move(*bytes), path));
}

// Asks for a name when told to or when the sheet has none yet. The result is true only when the
// file was written, and MayDiscard depends on that.
bool Editor::Save(bool askName) {
    std::string path = doc_.Path();
    if (askName || path.empty()) {
        wchar_t name[MAX_PATH] = L"";
        // The dialog wants pairs of text and pattern, each closed by a zero, with one more zero at
        // the end, so the zeros are added as characters.
        const std::wstring filter = W(U("シート (*.ini)")) + L'\0' + L"*.ini" + L'\0' + L'\0';
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = formWindow_;
        ofn.lpstrFilter = filter.c_str();
        ofn.lpstrFile = name;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrDefExt = L"ini";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        if (!GetSaveFileNameW(&ofn)) return false;
        // Has to happen before the name becomes Shift_JIS, or a folder that Shift_JIS can't write
        // would be lost at the save below.
        ProgramWidePaths().Register(name);
        path = S(name);
    }
    try {
        doc_.Save(path);
    } catch (const Exception& e) {
        MessageBoxW(formWindow_, W(e.Message()).c_str(), W(U("保存できません")).c_str(), MB_ICONSTOP);
        return false;
    }
    UpdateCaption();
    return true;
}

// True when the present sheet may be replaced or closed. Answering yes is enough only if the save
// then succeeds: cancelling the file dialog or a failed write keeps the sheet open.
bool Editor::MayDiscard() {
    if (!doc_.IsModified()) return true;
    const int answer = MessageBoxW(formWindow_, W(U("変更を保存しますか?")).c_str(), W(app_.Title()).c_str(),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    return answer == IDNO || Save(false);
}

void Editor::ShowStartupMenu() {
    std::vector<std::string> sheets;
    try {
        // Lets the panel's own code read the settings and name its startup sheets, so the menu
        // agrees with what the panel would load.
        tool::HeadlessProgram program(appDir_);
        program.form.ReadSettings();
        program.form.ForEachStartupSheet(IniDocument::Load(program.form.SettingsPath),
                                         [&](const std::string& path) { sheets.push_back(path); });
    } catch (const Exception&) {
    }
    HMENU menu = CreatePopupMenu();
    // Menu ids start at 1, because TrackPopupMenu returns 0 when nothing is chosen. Sheet 0 is
    // therefore id 1, and the index is taken back below.
    for (std::size_t i = 0; i < sheets.size(); ++i)
        AppendMenuW(menu, MF_STRING, i + 1, W(sheets[i]).c_str());
    if (sheets.empty()) AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, W(U("起動シートがありません")).c_str());
    RECT r;
    GetWindowRect(controls_[kStartup], &r);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, r.left, r.bottom, 0, formWindow_, nullptr));
    DestroyMenu(menu);
    // The question about unsaved changes comes after the choice, so closing the menu asks nothing.
    if (chosen > 0 && MayDiscard()) OpenFile(sheets[chosen - 1]);
}

// Takes one control's content into the focused label. It does nothing without a single selected
// label or while the panes are being filled.
void Editor::ApplyPane(int id) {
    const int i = Focused();
    if (i < 0 || filling_) return;
    const EditLabel& l = doc_.Label(static_cast<std::size_t>(i));
    const std::string text = S(TextOf(controls_[id]));
    // Text that is not a number keeps the present value, and the fill that follows puts it back
    // into the field.
    auto number = [&](std::int32_t now) { return TryParseInteger(text).value_or(now); };
    auto selected = [&](int combo) -> std::optional<std::int32_t> {
        const LRESULT at = SendMessageW(controls_[combo], CB_GETCURSEL, 0, 0);
        if (at < 0) return std::nullopt;
        return static_cast<std::int32_t>(SendMessageW(controls_[combo], CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    };
    // What the panes say the command's record holds after the code; keys
    // stay when the command typed keys before.
    auto extras = [&](std::int32_t code) {
        // Built in the order CommandExtrasOf gives for the new code, since the record's fields are
        // told apart by their position.
        std::vector<std::string> fields;
        for (const CommandExtra extra : CommandExtrasOf(code)) {
            switch (extra) {
                case CommandExtra::kKeys:
                    if (const auto from = KeyDataFieldOf(kCommandLabel, l.CommandCode()))
                        fields.insert(fields.end(), l.fields.begin() + std::min(*from, l.fields.size()), l.fields.end());
                    break;
                case CommandExtra::kCommandLine: fields.push_back(S(TextOf(controls_[kProgram]))); break;
                case CommandExtra::kSheetFile: fields.push_back(S(TextOf(controls_[kSheetFile]))); break;
                case CommandExtra::kText:
                case CommandExtra::kPredictionSlot: fields.push_back(S(TextOf(controls_[kText]))); break;
            }
        }
        return fields;
    };
    switch (id) {
        case kCaption: doc_.SetCaption(i, text); break;
        case kGroup: doc_.SetGroup(i, number(l.Group())); break;
        case kFontSize: doc_.SetFontSize(i, number(l.FontSize())); break;
        case kKind: {
            const LRESULT kind = SendMessageW(controls_[kKind], CB_GETCURSEL, 0, 0);
            // The list position is the kind itself; -1 means that nothing is chosen.
            if (kind >= 0) doc_.SetKind(i, static_cast<std::int32_t>(kind));
            break;
        }
        case kAddKey:
            if (const auto key = selected(kAddKey)) {
                auto keys = l.Keys();
                keys.push_back(static_cast<std::uint8_t>(*key));
                doc_.SetKeys(i, keys);
            }
            break;
        case kClearKeys: doc_.SetKeys(i, {}); break;
        case kMouse:
            if (const auto action = selected(kMouse)) {
                auto keys = l.Kind() == kMouseLabel ? l.Keys() : std::vector<std::uint8_t>{};
                // Byte 0 is the action, so there must be at least one byte to put it in.
                if (keys.empty()) keys.push_back(0);
                // Stored as a byte: -2 becomes 0xFE, and FillPanes turns it back by reading it as
                // signed.
                keys[0] = static_cast<std::uint8_t>(*action);
                // A move says how far: both distances are in the record.
                if (*action == MouseMoveBy) keys.resize(std::max<std::size_t>(keys.size(), 3), 0);
                // A label that held just its action goes in as action, 0, 0. One that already had
                // distances keeps them.
                doc_.SetKeys(i, keys);
            }
            break;
        case kMoveBy:
            if (l.Kind() != kMouseLabel) break;
            if (const auto keys = MoveKeysFromText(text)) {
                doc_.SetKeys(i, *keys);
            } else {
                FillPanes();  // what the record says again
                // Nothing was changed, so Edited is not needed.
                return;
            }
            break;
        case kCommand:
            if (const auto code = selected(kCommand)) doc_.SetCommand(i, *code, extras(*code));
            break;
        case kProgram:
        case kSheetFile:
        case kText:
            // The fields after the command's code are written together, so a change in one of them
            // sends them all again under the same code.
            if (l.Kind() == kCommandLabel) doc_.SetCommand(i, l.CommandCode(), extras(l.CommandCode()));
            break;
        case kSpeech: doc_.SetSpeech(i, text); break;
        default: return;
    }
    Edited();
}

void Editor::ApplySheetKey(int row) {
    if (filling_) return;
    const char* key = kSheetKeyRows[row].key;
    const std::string text = S(TextOf(controls_[kSheetKeys + row]));
    // Leaving an empty field must not add a key the sheet doesn't have. A key that exists can
    // still be set to empty.
    if (!doc_.SheetKey(key) && text.empty()) return;
    doc_.SetSheetKey(key, text);
    Edited();
}

void Editor::OnCommand(int id, int code, HWND) {
    // Also sent by Ctrl+S and by closing the window, so that a field still being typed in is taken
    // before the sheet is saved or asked about.
    if (id == IDOK) {
        // Enter in a field: take what it says.
        const int focus = GetDlgCtrlID(GetFocus());
        if (focus >= kSheetKeys && focus < kSheetKeys + static_cast<int>(std::size(kSheetKeyRows))) {
            ApplySheetKey(focus - kSheetKeys);
        } else if (focus >= kCaption && focus <= kSpeech) {
            ApplyPane(focus);
        }
        return;
    }
    // Buttons act on a click; their other notifications end here.
    if (id >= kFirstButton && id <= kLastButton && code != BN_CLICKED) return;
    switch (id) {
        case kNew:
            if (MayDiscard()) OpenDocument(SheetDocument::New());
            return;
        case kOpen: {
            // Asked before the file dialog opens, so cancelling here shows no dialog at all.
            if (!MayDiscard()) return;
            wchar_t name[MAX_PATH] = L"";
            const std::wstring filter = W(U("シート (*.ini)")) + L'\0' + L"*.ini" + L'\0' + L'\0';
            OPENFILENAMEW ofn{};
            ofn.lStructSize = sizeof ofn;
            ofn.hwndOwner = formWindow_;
            ofn.lpstrFilter = filter.c_str();
            ofn.lpstrFile = name;
            ofn.nMaxFile = MAX_PATH;
            ofn.Flags = OFN_FILEMUSTEXIST;
            if (GetOpenFileNameW(&ofn)) {
                ProgramWidePaths().Register(name);
                OpenFile(S(name));
            }
            return;
        }
        case kStartup: ShowStartupMenu(); return;
        case kSave: Save(false); return;
        case kSaveAs: Save(true); return;
        case kUndo: doc_.Undo(); Edited(); return;
        case kRedo: doc_.Redo(); Edited(); return;
        case kAdd: {
            const int grid = Grid();
            // Rounds to the nearest grid point: with a grid of 4, x = 9 becomes 8 and x = 10
            // becomes 12. The new label joins the group of the last one in the record, or group 1
            // on an empty sheet.
            const int added = doc_.AddLabel({(addAt_.x + grid / 2) / grid * grid, (addAt_.y + grid / 2) / grid * grid, 40, 40}, U("新しいラベル"),
                                            doc_.Labels().empty() ? 1 : doc_.Labels().back().Group());
            selection_ = {added};
            Edited();
            return;
        }
        case kDuplicate:
            // Two grid steps aside, so the copies don't hide the originals. The copies become the
            // selection and can be dragged on at once.
            selection_ = doc_.Duplicate(selection_, Grid() * 2, Grid() * 2);
            Edited();
            return;
        case kDelete:
            doc_.Delete(selection_);
            // The labels are gone, and their old indexes would now point at others.
            selection_.clear();
            Edited();
            return;
        case kAlignLeft: doc_.AlignTo(selection_, Align::kLeft); Edited(); return;
        case kAlignTop: doc_.AlignTo(selection_, Align::kTop); Edited(); return;
        case kSpaceH: doc_.Space(selection_, Axis::kHorizontal); Edited(); return;
        case kSpaceV: doc_.Space(selection_, Axis::kVertical); Edited(); return;
        case kSnap: doc_.SnapToGrid(selection_, Grid()); Edited(); return;
        // Changes just how the labels are drawn, so the panes and the problem list need no new
        // filling.
        case kNumbers: numbers_ = !numbers_; ShowSheet(); return;
        case kTry: ShowPreview(formWindow_, font_, doc_, appDir_); return;
        case kPressKey:
            // Set before FillPanes, which then shows the prompt. The focus goes to the sheet
            // because the key is caught in OnCanvas.
            waitingKey_ = true;
            FillPanes();
            SetFocus(canvasWindow_);
            return;
        case kClearKeys: ApplyPane(kClearKeys); return;
        case kProblems:
            if (code == LBN_SELCHANGE) {
                const LRESULT at = SendMessageW(controls_[kProblems], LB_GETCURSEL, 0, 0);
                // Lines without a label hold -1 and are passed over, and the index is checked
                // against the present labels before it is used.
                if (at >= 0 && static_cast<std::size_t>(at) < problemLabels_.size() && problemLabels_[static_cast<std::size_t>(at)] >= 0 &&
                    problemLabels_[static_cast<std::size_t>(at)] < static_cast<int>(doc_.Labels().size()))
                    Select({problemLabels_[static_cast<std::size_t>(at)]});
            }
            return;
        default: break;
    }
    if (id == kKind || id == kAddKey || id == kMouse || id == kCommand) {
        if (code == CBN_SELCHANGE) ApplyPane(id);
        // This combo box adds keys and shows no state, so it is emptied after each pick.
        if (id == kAddKey && code == CBN_SELCHANGE) SendMessageW(controls_[kAddKey], CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    if (code == EN_KILLFOCUS) {
        // A field is taken when the focus leaves it, not at each letter, so a half-typed value
        // doesn't reach the document.
        if (id >= kSheetKeys && id < kSheetKeys + static_cast<int>(std::size(kSheetKeyRows))) ApplySheetKey(id - kSheetKeys);
        else if (id >= kCaption && id <= kSpeech) ApplyPane(id);
    }
}

bool Editor::HandleShortcut(const MSG& msg) {
    // The high bit of GetKeyState, a negative value, means that Ctrl is held. Returning false
    // hands the message on to the dialog keys and the focused control.
    if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0) return false;
    // Copy, paste, duplicate and select all act on labels only when the sheet has the focus. In a
    // text field, Ctrl+C and Ctrl+V keep their usual meaning.
    const bool onSheet = GetFocus() == canvasWindow_;
    switch (msg.wParam) {
        case 'S':
            // A field being typed in counts first.
            SendMessageW(formWindow_, WM_COMMAND, IDOK, 0);
            Save(false);
            return true;
        case 'Z': doc_.Undo(); Edited(); return true;
        case 'Y': doc_.Redo(); Edited(); return true;
        case 'C':
            if (!onSheet) return false;
            clipboard_ = doc_.Copy(selection_);
            return true;
        case 'V':
            if (!onSheet) return false;
            selection_ = doc_.Paste(clipboard_, Grid() * 2, Grid() * 2);
            Edited();
            return true;
        case 'D':
            if (!onSheet) return false;
            OnCommand(kDuplicate, BN_CLICKED, nullptr);
            return true;
        case 'A': {
            if (!onSheet) return false;
            std::vector<int> every;
            for (int i = 0; i < static_cast<int>(doc_.Labels().size()); ++i) every.push_back(i);
            Select(every);
            return true;
        }
        default: return false;
    }
}

POINT Editor::ModelPoint(LPARAM lParam) const {
    const int dpi = WindowDpi(canvasWindow_);
    // The mouse may be left of or above the sheet during a drag. Going through short keeps the
    // sign: 0xFFFB is -5 and not 65531.
    return {Unscale(static_cast<short>(LOWORD(lParam)), dpi), Unscale(static_cast<short>(HIWORD(lParam)), dpi)};
}

int Editor::HitLabel(int x, int y) const {
    const auto& labels = doc_.Labels();
    // Goes from the last label to the first, so where two overlap the later one is hit.
    for (int i = static_cast<int>(labels.size()) - 1; i >= 0; --i) {
        const ui::Rect r = labels[static_cast<std::size_t>(i)].Bounds();
        // The right and bottom edges are outside: a label at 10 that is 40 wide takes x from 10 to
        // 49.
        if (x >= r.left && x < r.Right() && y >= r.top && y < r.Bottom()) return i;
    }
    return -1;
}

// Finds the edge to resize by, for a single selected label only. With its right side at 100, x
// from 96 to 104 counts as that edge.
Editor::Drag Editor::EdgeAt(int x, int y) const {
    constexpr int kNear = 4;
    if (Focused() < 0) return Drag::kNone;
    const ui::Rect r = doc_.Label(static_cast<std::size_t>(Focused())).Bounds();
    // Reaches past the bottom by the same margin, as the bottom edge does past the right, so the
    // corner can be caught from just outside.
    const bool right = std::abs(x - r.Right()) <= kNear && y >= r.top && y <= r.Bottom() + kNear;
    const bool bottom = std::abs(y - r.Bottom()) <= kNear && x >= r.left && x <= r.Right() + kNear;
    if (right && bottom) return Drag::kResizeCorner;
    if (right) return Drag::kResizeRight;
    if (bottom) return Drag::kResizeBottom;
    return Drag::kNone;
}

void Editor::DrawBand() {
    HDC dc = GetDC(canvasWindow_);
    const int dpi = WindowDpi(canvasWindow_);
    // Put in order for drawing, since a drag up or to the left leaves right and bottom as the
    // smaller values.
    RECT r{Scale(std::min(band_.left, band_.right), dpi), Scale(std::min(band_.top, band_.bottom), dpi),
           Scale(std::max(band_.left, band_.right), dpi), Scale(std::max(band_.top, band_.bottom), dpi)};
    // Draws by inverting, so a second call with the same band_ removes it. band_ must not change
    // between the two.
    DrawFocusRect(dc, &r);
    ReleaseDC(canvasWindow_, dc);
    bandDrawn_ = !bandDrawn_;
}

LRESULT Editor::OnCanvas(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Keeps IsDialogMessageW from using the arrows, Enter and Tab to move between controls
        // while the sheet has the focus.
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) return TRUE;  // WM_MOUSEMOVE sets it
            break;
        case WM_LBUTTONDOWN: {
            // Comes first for a reason: the field losing the focus reports EN_KILLFOCUS during
            // this call, so its text goes to the label that is still selected, before the click
            // selects another.
            SetFocus(window);
            const POINT p = ModelPoint(lParam);
            const bool ctrl = (wParam & MK_CONTROL) != 0;
            dragFrom_ = p;
            // Edges are tried before labels, so the selected label can be resized where another
            // one lies over its edge.
            if (const Drag edge = EdgeAt(p.x, p.y); edge != Drag::kNone && !ctrl) {
                drag_ = edge;
            } else if (const int hit = HitLabel(p.x, p.y); hit >= 0) {
                auto at = std::find(selection_.begin(), selection_.end(), hit);
                if (ctrl) {
                    // With Ctrl a click adds the label or takes it out, and no drag begins.
                    if (at != selection_.end()) selection_.erase(at); else selection_.push_back(hit);
                    Select(selection_);
                    return 0;
                }
                // A label that is already selected leaves the selection alone, so several labels
                // can be dragged by one of them.
                if (at == selection_.end()) Select({hit});
                drag_ = Drag::kMove;
            } else {
                // With Ctrl the selection stays, and the band adds to it.
                if (!ctrl) Select({});
                addAt_ = p;
                drag_ = Drag::kBand;
                band_ = {p.x, p.y, p.x, p.y};
                bandDrawn_ = false;
            }
            dragStart_.clear();
            // Taken after the selection has settled, so that both lists have the same order and
            // length.
            for (int i : selection_) dragStart_.push_back(doc_.Label(static_cast<std::size_t>(i)).Bounds());
            // Brings the moves and the release here even when the mouse leaves the sheet. Without
            // it a drag could stay open.
            SetCapture(window);
            return 0;
        }
        case WM_MOUSEMOVE: {
            const POINT p = ModelPoint(lParam);
            if (drag_ == Drag::kNone) {
                const Drag edge = EdgeAt(p.x, p.y);
                const wchar_t* cursor = edge == Drag::kResizeCorner ? IDC_SIZENWSE
                                        : edge == Drag::kResizeRight ? IDC_SIZEWE
                                        : edge == Drag::kResizeBottom ? IDC_SIZENS : IDC_ARROW;
                SetCursor(LoadCursorW(nullptr, cursor));
                return 0;
            }
            if (drag_ == Drag::kBand) {
                // The old band has to be removed with its old corners before they are changed.
                if (bandDrawn_) DrawBand();
                band_.right = p.x;
                band_.bottom = p.y;
                DrawBand();
                return 0;
            }
            // A preview on the labels alone; the document changes on release.
            const int grid = Grid();
            for (std::size_t k = 0; k < selection_.size() && k < dragStart_.size(); ++k) {
                ui::Rect r = dragStart_[k];
                const int dx = p.x - dragFrom_.x, dy = p.y - dragFrom_.y;
                // In steps of the grid: labels that line up with others
                // off the grid stay in line with them.
                auto steps = [grid](int d) { return static_cast<int>(std::lround(static_cast<double>(d) / grid)) * grid; };
                if (drag_ == Drag::kMove) {
                    // The distance is rounded, not the position: with a grid of 4, a label at 3
                    // dragged by 5 goes to 7, and by 6 to 11.
                    r.left += steps(dx);
                    r.top += steps(dy);
                } else {
                    // A side can't shrink below one grid step. Dragging the corner passes both
                    // tests and changes width and height.
                    if (drag_ != Drag::kResizeBottom) r.width = std::max(grid, r.width + steps(dx));
                    if (drag_ != Drag::kResizeRight) r.height = std::max(grid, r.height + steps(dy));
                }
                const auto i = static_cast<std::size_t>(selection_[k]);
                if (i < shown_.size()) shown_[i]->SetBounds(r.left, r.top, r.width, r.height);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            // No drag is open after a Ctrl click on a label, so its release has nothing to do.
            if (drag_ == Drag::kNone) return 0;
            ReleaseCapture();
            const Drag was = drag_;
            // Cleared before the work below, while was keeps the kind for choosing what to do.
            drag_ = Drag::kNone;
            if (was == Drag::kBand) {
                if (bandDrawn_) DrawBand();
                const ui::Rect band{std::min(band_.left, band_.right), std::min(band_.top, band_.bottom),
                                    std::abs(band_.right - band_.left), std::abs(band_.bottom - band_.top)};
                std::vector<int> inside = selection_;
                // A plain click on an empty spot leaves a band without size, which adds no label.
                if (band.width > 0 || band.height > 0)
                    for (int i = 0; i < static_cast<int>(doc_.Labels().size()); ++i)
                        if (band.Intersects(doc_.Label(static_cast<std::size_t>(i)).Bounds()) &&
                            std::find(inside.begin(), inside.end(), i) == inside.end())
                            inside.push_back(i);
                Select(inside);
                return 0;
            }
            if (selection_.empty() || shown_.empty()) return 0;
            if (was == Drag::kMove) {
                const ui::Rect now = shown_[static_cast<std::size_t>(selection_[0])]->Bounds();
                // The distance is read off the first selected label, which the preview has already
                // moved in grid steps, and applies to the whole selection.
                doc_.Move(selection_, now.left - dragStart_[0].left, now.top - dragStart_[0].top);
            } else {
                const ui::Rect now = shown_[static_cast<std::size_t>(selection_[0])]->Bounds();
                // A resize starts only with a single selected label, so the first entry is the one
                // that was dragged.
                doc_.SetBounds(selection_[0], now);
            }
            Edited();
            return 0;
        }
        case WM_KEYDOWN:
        // Keys pressed with Alt, Alt itself and F10 arrive as system keys, and they can be chosen
        // for a label too.
        case WM_SYSKEYDOWN: {
            if (waitingKey_ && Focused() >= 0) {
                // Cleared before Edited, or FillPanes would put the prompt back in place of the
                // new key.
                waitingKey_ = false;
                auto keys = doc_.Label(static_cast<std::size_t>(Focused())).Keys();
                keys.push_back(static_cast<std::uint8_t>(wParam));
                doc_.SetKeys(Focused(), keys);
                Edited();
                return 0;
            }
            // The arrows move by one grid step, and with Shift by a single unit.
            const int step = GetKeyState(VK_SHIFT) < 0 ? 1 : Grid();
            int dx = 0, dy = 0;
            switch (wParam) {
                case VK_LEFT: dx = -step; break;
                case VK_RIGHT: dx = step; break;
                case VK_UP: dy = -step; break;
                case VK_DOWN: dy = step; break;
                case VK_DELETE: OnCommand(kDelete, BN_CLICKED, nullptr); return 0;
                default: break;
            }
            if ((dx || dy) && !selection_.empty()) {
                doc_.Move(selection_, dx, dy);
                Edited();
                return 0;
            }
            break;
        }
        default: break;
    }
    // What isn't handled above goes on to the panel's own window procedure, which also does the
    // painting.
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT Editor::OnForm(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_CLOSE:
            // Asked only when there is something to lose.
            SendMessageW(window, WM_COMMAND, IDOK, 0);
            // The field being typed in was taken just above, so its change counts as unsaved here.
            // Returning 0 keeps the window open.
            if (!MayDiscard()) return 0;
            break;
        case WM_DPICHANGED: {
            // The form's own handling comes first, so the controls are laid out in a window that
            // already has its new dpi.
            const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            DeleteObject(font_);
            font_ = CreateFontW(-MulDiv(9, LOWORD(wParam), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                                L"Meiryo UI");
            // Walks the child windows and not controls_, because the captions aren't kept there
            // and need the new font too.
            for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
            Layout();
            return result;
        }
        default: break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// Windows calls a plain function, so the editor comes along as the subclass's reference data, set
// in Run.
LRESULT CALLBACK Editor::FormProc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    return reinterpret_cast<Editor*>(self)->OnForm(w, m, wp, lp);
}

LRESULT CALLBACK Editor::CanvasProc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    return reinterpret_cast<Editor*>(self)->OnCanvas(w, m, wp, lp);
}

int Editor::Run(const std::optional<std::string>& file) {
    auto* form = new ui::Form(nullptr);
    form_ = form;
    app_.SetMainForm(form);
    form->SetBounds(20, 20, 1180, 730);
    form->SetColor(ui::kColorBtnFace);
    canvas_ = new ui::Panel(form);
    canvas_->SetColor(0xFFFFFF);
    canvas_->SetBounds(8, 40, 600, 360);
    canvas_->SetParent(form);
    edge_ = new PanelEdge(form);
    const ui::Rect area = PanelArea(appDir_);
    // One unit larger than the page, so the frame's right and bottom lines lie just beyond it: for
    // a page 501 wide, the line is at x = 501.
    edge_->SetBounds(area.left, area.top, area.width + 1, area.height + 1);
    edge_->SetParent(canvas_);
    // Everything below needs the real windows, so without them the program ends with code 1.
    if (!form->Peer() || !canvas_->Peer()) return 1;
    formWindow_ = reinterpret_cast<HWND>(form->Peer()->Handle());
    canvasWindow_ = reinterpret_cast<HWND>(canvas_->Peer()->Handle());
    // Needs formWindow_ as the parent. The subclasses come after Layout, so notifications from
    // building the controls don't reach OnCommand yet.
    MakeControls();
    Layout();
    SetWindowSubclass(formWindow_, FormProc, 1, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(canvasWindow_, CanvasProc, 1, reinterpret_cast<DWORD_PTR>(this));
    if (file) {
        OpenFile(*file);
    } else {
        // Shows the empty sheet that doc_ starts with, and fills the panes and the title for it.
        Edited();
    }
    form->Show();
    SetFocus(canvasWindow_);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Shortcuts go first, since the dialog keys would otherwise take the message or pass it to
        // a field. What neither wants is dispatched as usual.
        if (HandleShortcut(msg)) continue;
        if (IsDialogMessageW(formWindow_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Taken off before the windows are destroyed, so closing down sends nothing more to the
    // editor's handlers.
    RemoveWindowSubclass(canvasWindow_, CanvasProc, 1);
    RemoveWindowSubclass(formWindow_, FormProc, 1);
    // The labels go before the form, while the panel they stand on still exists.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) delete *it;
    delete form;
    // Deleted after the form, when the controls that used it are gone.
    if (font_) DeleteObject(font_);
    return 0;
}

}  // namespace
}  // namespace scankeys::edit

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Declared first and so released last, after the editor and the backend.
    const scankeys::ComApartment com;
    scankeys::ui::Win32Backend backend;
    if (!backend.Init()) return 1;
    const std::wstring exe = scankeys::ExecutablePath();
    const std::wstring folder = scankeys::WideFolderOf(exe);
    // Registered before any path is built from the folder, so files beside the program are found
    // even when Shift_JIS can't write its name.
    scankeys::ProgramWidePaths().Register(folder);
    std::string appDir = scankeys::WideToCp932(folder);
    // File names are appended to the folder directly, as in PanelArea, so it has to end in a
    // separator. An empty folder stays empty.
    if (!appDir.empty() && appDir.back() != '\\') appDir += '\\';
    std::optional<std::string> file;
    int argc = 0;
    // Splits the command line, with the program itself at index 0 and the sheet to open at index
    // 1. The strings are one block, so the name is copied before it is freed.
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        if (argc > 1) {
            scankeys::ProgramWidePaths().Register(argv[1]);
            file = scankeys::WideToCp932(argv[1]);
        }
        LocalFree(argv);
    }
    scankeys::edit::Editor editor(backend, appDir);
    return editor.Run(file);
}
