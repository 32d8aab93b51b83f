#include "platform/win32/hook_thread.h"

#include <array>
#include <atomic>

namespace scankeys {

struct HookThread::Shared {
    HWND target = nullptr;         // the window events are posted to
    std::array<bool, 256> watched{};  // written before the thread starts
    HANDLE ready = nullptr;        // set once the hook is in or was refused
    std::atomic<bool> installed{false};
    // Set when this hook was replaced or given up: it then lets everything
    // pass and posts nothing, until its thread gets round to ending.
    std::atomic<bool> abandoned{false};
    std::atomic<bool> undelivered{false};  // a post failed: an event was lost
    // Per key: the system saw it go down because the hook let the down pass
    // (the program's own key, or a key held since before the hook), so its
    // repeats and its up pass as well.
    std::array<std::atomic<bool>, 256> systemDown{};
    // Per key: downs the hook let pass, so far.
    std::array<std::atomic<unsigned>, 256> passedDowns{};

    ~Shared() {
        if (ready) CloseHandle(ready);
    }
};

namespace {

constexpr DWORD kStartPatienceMs = 5000;
constexpr DWORD kStopPatienceMs = 1000;
constexpr wchar_t kEventClass[] = L"scankeys.HookEvents";

// Unique to this program: a message that reaches another window by a reused
// handle means nothing there.
UINT KeyEventMessage() {
    static const UINT message = RegisterWindowMessageW(L"scankeys.HookKeyEvent");
    return message;
}

// The hook procedure gets no pointer of its own; each hook thread has one hook.
thread_local HookThread::Shared* threadHook = nullptr;

LRESULT CALLBACK KeyboardProcedure(int code, WPARAM message, LPARAM lParam) {
    HookThread::Shared* hook = threadHook;
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (code != HC_ACTION || !hook || hook->abandoned || key.vkCode > 255 || !hook->watched[key.vkCode])
        return CallNextHookEx(nullptr, code, message, lParam);
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool own = (key.flags & LLKHF_INJECTED) && key.dwExtraInfo == kOwnInputTag;
    if (own || hook->systemDown[key.vkCode]) {
        // Noted before the system acts on it, so that whoever sees the key
        // down for the system also sees that the hook let it pass.
        if (down) ++hook->passedDowns[key.vkCode];
        hook->systemDown[key.vkCode] = down;
        return CallNextHookEx(nullptr, code, message, lParam);
    }
    if (!PostMessageW(hook->target, KeyEventMessage(), MAKEWPARAM(key.vkCode, down ? 1 : 0),
                      static_cast<LPARAM>(key.time)))
        hook->undelivered = true;
    return 1;  // no window sees the switch
}

DWORD WINAPI RunHooks(void* parameter) {
    auto* handedOver = static_cast<std::shared_ptr<HookThread::Shared>*>(parameter);
    const std::shared_ptr<HookThread::Shared> hook = std::move(*handedOver);
    delete handedOver;
    threadHook = hook.get();
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue that WM_QUIT comes to
    // A hook that answers late is skipped, and in the end removed.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    HHOOK keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardProcedure, GetModuleHandleW(nullptr), 0);
    if (keyboard) {
        // A key held since before the hook belongs to the system until its
        // up. The hook is called only from GetMessage below: no race.
        for (int key = 0; key < 256; ++key)
            if (hook->watched[key] && (GetAsyncKeyState(key) & 0x8000)) hook->systemDown[key] = true;
    }
    hook->installed = keyboard != nullptr;
    SetEvent(hook->ready);
    if (!keyboard) return 1;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    }
    UnhookWindowsHookEx(keyboard);
    return 0;
}

}  // namespace

HookThread::HookThread(OnKey onKey) : onKey_(std::move(onKey)) {
    static const ATOM eventClass = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = EventProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kEventClass;
        return RegisterClassW(&windowClass);
    }();
    if (!eventClass) return;
    events_ = CreateWindowExW(0, kEventClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    if (events_) SetWindowLongPtrW(events_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HookThread::~HookThread() {
    Stop();
    if (events_) DestroyWindow(events_);
}

bool HookThread::Watch(const std::vector<std::uint8_t>& keys) {
    // The new hook goes in before the old one comes out: the newest hook is
    // called first, so the keys are taken all the time.
    const std::shared_ptr<Shared> old = shared_;
    const HANDLE oldThread = thread_;
    const DWORD oldThreadId = threadId_;
    shared_.reset();
    thread_ = nullptr;
    threadId_ = 0;
    keys_ = keys;
    looks_.assign(keys.size(), {0, 0});

    bool started = keys.empty();
    if (!keys.empty() && events_ && KeyEventMessage() != 0) {
        auto hook = std::make_shared<Shared>();
        hook->target = events_;
        for (std::uint8_t key : keys) hook->watched[key] = true;
        hook->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        auto* handedOver = new std::shared_ptr<Shared>(hook);
        HANDLE thread = hook->ready ? CreateThread(nullptr, 0, RunHooks, handedOver, 0, &threadId_) : nullptr;
        if (!thread) {
            delete handedOver;
            threadId_ = 0;
        } else {
            shared_ = hook;
            thread_ = thread;
            started = WaitForSingleObject(hook->ready, kStartPatienceMs) == WAIT_OBJECT_0 && hook->installed;
        }
    }
    End(old, oldThread, oldThreadId);
    if (!started) {
        Stop();
        return false;
    }
    // What was pressed before this hook is none of its business: the
    // pressed-since bit is read once, and so cleared, for each key.
    for (std::uint8_t key : keys) GetAsyncKeyState(key);
    return true;
}

void HookThread::Stop() {
    End(shared_, thread_, threadId_);
    shared_.reset();
    thread_ = nullptr;
    threadId_ = 0;
}

void HookThread::End(const std::shared_ptr<Shared>& hook, HANDLE thread, DWORD threadId) {
    if (!thread) return;
    hook->abandoned = true;
    PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    // A thread that cannot end now (the system holds it) ends when it next
    // runs; its hook lets everything pass meanwhile.
    WaitForSingleObject(thread, kStopPatienceMs);
    CloseHandle(thread);
}

bool HookThread::Working() {
    if (!thread_ || WaitForSingleObject(thread_, 0) != WAIT_TIMEOUT || shared_->undelivered) return false;
    bool working = true;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const std::uint8_t key = keys_[i];
        const SHORT state = GetAsyncKeyState(key);
        const unsigned passed = shared_->passedDowns[key];
        Look& look = looks_[i];
        // A down the hook let pass in the last two looks may be the one the
        // system shows; anything else got past the hook.
        const bool explained = shared_->systemDown[key] || passed != look.beforeLast;
        if ((state & 0x8000 || state & 1) && !explained) working = false;
        look.beforeLast = look.last;
        look.last = passed;
    }
    return working;
}

LRESULT CALLBACK HookThread::EventProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT keyEvent = KeyEventMessage();
    if (keyEvent == 0 || message != keyEvent) return DefWindowProcW(window, message, wParam, lParam);
    auto* self = reinterpret_cast<HookThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || !self->onKey_) return 0;
    // Both times come from the system's millisecond count, which wraps.
    const DWORD age = GetTickCount() - static_cast<DWORD>(lParam);
    const KeyEvent event{static_cast<std::uint8_t>(LOWORD(wParam)), HIWORD(wParam) != 0,
                         age > 0x7FFFFFFF ? 0 : age};  // a time a little ahead of the count
    const OnKey onKey = self->onKey_;
    try {
        onKey(event);
    } catch (...) {
        // Nothing may cross the system's call.
    }
    return 0;
}

}  // namespace scankeys
