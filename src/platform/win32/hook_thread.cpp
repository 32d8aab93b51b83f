#include "platform/win32/hook_thread.h"

#include <mmsystem.h>

#include <array>
#include <atomic>

namespace scankeys {

using JoystickReader = HookThread::JoystickReader;

struct HookThread::Shared {
    // One watched key or button, as the hook procedures see it.
    struct Tracked {
        // The system saw it go down because a hook let the down pass (the
        // program's own, or one held since before the hook), so whoever
        // sees it down for the system may know the hook is not at fault.
        std::atomic<bool> systemDown{false};
        std::atomic<bool> ownDown{false};  // that down was the program's own
        std::atomic<unsigned> passedDowns{0};  // downs let pass, so far
        // The hook took a down and not yet its up: the switch is held
        // through the hook. The system may show it down meanwhile all the
        // same: when the focus moves, Wine takes the keys' state from the
        // display, where the key is down.
        std::atomic<bool> takenDown{false};
        // The hook took an up while the system showed the key down (so
        // taken from the display while it was held): the system keeps that
        // stale down until an event of the key reaches it.
        std::atomic<bool> staleDown{false};
    };

    explicit Shared(std::size_t sources) : tracked(sources) {
        keySource.fill(-1);
        buttonSource.fill(-1);
    }
    ~Shared() {
        if (ready) CloseHandle(ready);
    }

    // Written before the thread starts.
    HWND target = nullptr;  // the window events are posted to
    WPARAM generation = 0;  // tells this hook's posts from an earlier one's
    std::array<int, 256> keySource;  // per virtual key, its source, or -1
    std::array<int, 6> buttonSource;  // per mouse button 1 to 5, its source, or -1
    std::vector<Tracked> tracked;     // per source
    std::vector<std::uint8_t> stateKeys;  // per source, StateKey
    std::vector<bool> isKey;              // per source: a key, not a mouse button
    HANDLE ready = nullptr;  // set once the hooks are in or were refused
    int joystick = -1;       // sampled every kJoystickSampleMs, or -1
    bool allButtons = false;
    bool learning = false;   // every key and button is reported, none taken
    JoystickReader readJoystick = nullptr;

    std::atomic<bool> anyIn{false};     // at least one hook went in
    std::atomic<bool> complete{false};  // every hook the sources need went in
    // Set when this hook was replaced or given up: it then lets everything
    // pass and posts nothing, until its thread gets round to ending.
    std::atomic<bool> abandoned{false};
    std::atomic<bool> undelivered{false};  // a post failed: an event was lost
};

namespace {

constexpr DWORD kStartPatienceMs = 5000;
constexpr DWORD kStopPatienceMs = 1000;
constexpr wchar_t kEventClass[] = L"scankeys.HookEvents";
static_assert(sizeof(WPARAM) >= 8, "a post carries the hook's generation in the upper half");

// The virtual key whose state the system keeps for mouse buttons 1 to 5.
constexpr std::array<std::uint8_t, 6> kButtonKey = {0, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};

// The key whose state GetAsyncKeyState shows for a source; 0 for none to
// look at. That state is of the physical buttons: with the left and right
// buttons swapped, which of them a hook's left button is cannot be told, and
// a wrong guess would find the hook failing whenever the other one is used.
std::uint8_t StateKey(const SwitchSource& source) {
    if (source.kind == SwitchSource::kKey) return source.code;
    if (source.code >= kButtonKey.size()) return 0;
    if (source.code <= 2 && GetSystemMetrics(SM_SWAPBUTTON)) return 0;
    return kButtonKey[source.code];
}

// Unique to this program: a message that reaches another window by a reused
// handle means nothing there.
UINT SwitchEventMessage() {
    static const UINT message = RegisterWindowMessageW(L"scankeys.HookSwitchEvent");
    return message;
}
UINT JoystickMessage() {
    static const UINT message = RegisterWindowMessageW(L"scankeys.HookJoystick");
    return message;
}
UINT LearnMessage() {
    static const UINT message = RegisterWindowMessageW(L"scankeys.HookLearnEvent");
    return message;
}

// 10 ms: at least 50 reads a second even where the system rounds a timer
// up to its 15.6 ms tick. An absent joystick is asked once a second.
constexpr UINT kJoystickSampleMs = 10;
constexpr DWORD kAbsentJoystickMs = 1000;

// While learning: a key's or button's move for the user-interface thread.
void PostLearned(HookThread::Shared& hook, SwitchSource::Kind kind, unsigned code, bool down, DWORD time) {
    const WPARAM event = hook.generation << 32 | static_cast<WPARAM>(kind == SwitchSource::kKey ? 0 : 1) << 9 |
                         static_cast<WPARAM>(code & 0xFF) << 1 | (down ? 1 : 0);
    if (!PostMessageW(hook.target, LearnMessage(), event, static_cast<LPARAM>(time))) hook.undelivered = true;
}

// The hook procedures get no pointer of their own; each hook thread has one
// set of hooks.
thread_local HookThread::Shared* threadHook = nullptr;

// Whether a hook takes an event of a watched source (it then reaches no
// window) or lets it pass: the program's own input passes, and so does
// everything of a key or button held since before the hook, up to its up,
// so that the system sees the up of every down it saw. A switch pressed
// while the program itself holds the same key or button down (a drag) is
// still the switch.
bool Take(HookThread::Shared& hook, int source, bool down, bool own, DWORD time) {
    HookThread::Shared::Tracked& tracked = hook.tracked[static_cast<std::size_t>(source)];
    if (own || (tracked.systemDown && !tracked.ownDown)) {
        // Noted before the system acts on it, so that whoever sees it down
        // for the system also sees that the hook let it pass.
        if (down) ++tracked.passedDowns;
        tracked.systemDown = down;
        tracked.ownDown = own && down;
        tracked.staleDown = false;
        return false;
    }
    const std::uint8_t stateKey = hook.stateKeys[static_cast<std::size_t>(source)];
    tracked.takenDown = down;
    if (!down) tracked.staleDown = stateKey && (GetAsyncKeyState(stateKey) & 0x8000);
    const WPARAM event = hook.generation << 32 | static_cast<WPARAM>(source) << 1 | (down ? 1 : 0);
    if (!PostMessageW(hook.target, SwitchEventMessage(), event, static_cast<LPARAM>(time))) hook.undelivered = true;
    return true;
}

LRESULT CALLBACK KeyboardProcedure(int code, WPARAM message, LPARAM lParam) {
    HookThread::Shared* hook = threadHook;
    if (code != HC_ACTION || !hook || hook->abandoned) return CallNextHookEx(nullptr, code, message, lParam);
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool own = (key.flags & LLKHF_INJECTED) && key.dwExtraInfo == kOwnInputTag;
    if (key.vkCode <= 255 && hook->learning && !own && hook->keySource[key.vkCode] < 0)
        PostLearned(*hook, SwitchSource::kKey, key.vkCode, down, key.time);
    if (key.vkCode > 255 || hook->keySource[key.vkCode] < 0) return CallNextHookEx(nullptr, code, message, lParam);
    if (Take(*hook, hook->keySource[key.vkCode], down, own, key.time)) return 1;  // no window sees the switch
    return CallNextHookEx(nullptr, code, message, lParam);
}

// The button, 1 to 5, of a button message; 0 for any other message.
int ButtonOf(WPARAM message, const MSLLHOOKSTRUCT& mouse, bool& down) {
    down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_XBUTTONDOWN;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: return 1;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: return 2;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: return 3;
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP: {
            const WORD which = HIWORD(mouse.mouseData);
            return which == XBUTTON1 ? 4 : which == XBUTTON2 ? 5 : 0;
        }
        default: return 0;
    }
}

LRESULT CALLBACK MouseProcedure(int code, WPARAM message, LPARAM lParam) {
    HookThread::Shared* hook = threadHook;
    if (code != HC_ACTION || !hook || hook->abandoned) return CallNextHookEx(nullptr, code, message, lParam);
    const auto& mouse = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    bool down = false;
    const int button = ButtonOf(message, mouse, down);
    const bool own = (mouse.flags & LLMHF_INJECTED) && mouse.dwExtraInfo == kOwnInputTag;
    if (button != 0 && hook->learning && !own && hook->buttonSource[button] < 0)
        PostLearned(*hook, SwitchSource::kMouseButton, static_cast<unsigned>(button), down, mouse.time);
    if (button == 0 || hook->buttonSource[button] < 0) return CallNextHookEx(nullptr, code, message, lParam);
    if (Take(*hook, hook->buttonSource[button], down, own, mouse.time)) return 1;  // no window sees the switch
    return CallNextHookEx(nullptr, code, message, lParam);
}

// One look at the joystick on the hook thread: a change of its buttons is
// posted with the time it was read. `last`: the buttons last posted, or
// above 32 bits before the first.
void SampleJoystick(HookThread::Shared& hook, std::uint64_t& last, DWORD& absentSince) {
    const DWORD now = GetTickCount();
    if (absentSince != 0 && now - absentSince < kAbsentJoystickMs) return;
    std::uint32_t buttons = 0;
    const bool answers = hook.readJoystick(static_cast<unsigned>(hook.joystick), hook.allButtons, buttons) == 0;
    absentSince = answers ? 0 : (now ? now : 1);
    if (!answers) buttons = 0;
    if (buttons == last) return;
    last = buttons;
    const WPARAM event = hook.generation << 32 | buttons;
    if (!PostMessageW(hook.target, JoystickMessage(), event, static_cast<LPARAM>(now))) hook.undelivered = true;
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
    auto wanted = [](const auto& sources) {
        for (int source : sources)
            if (source >= 0) return true;
        return false;
    };
    const bool wantKeyboard = wanted(hook->keySource) || hook->learning;
    const bool wantMouse = wanted(hook->buttonSource) || hook->learning;
    HHOOK keyboard = wantKeyboard ? SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardProcedure, GetModuleHandleW(nullptr), 0)
                                  : nullptr;
    HHOOK mouse = wantMouse ? SetWindowsHookExW(WH_MOUSE_LL, MouseProcedure, GetModuleHandleW(nullptr), 0) : nullptr;
    // A key or button held since before the hook belongs to the system
    // until its up. The hooks are called only from GetMessage below: no race.
    // One that the hooks before held, or whose down the system kept from a
    // focus change, is the switch's, not the system's.
    for (std::size_t i = 0; i < hook->stateKeys.size(); ++i) {
        const std::uint8_t key = hook->stateKeys[i];
        HookThread::Shared::Tracked& tracked = hook->tracked[i];
        if (key && (hook->isKey[i] ? keyboard : mouse) && (GetAsyncKeyState(key) & 0x8000) && !tracked.takenDown &&
            !tracked.staleDown)
            tracked.systemDown = true;
    }
    // Only the joystick: no hook is needed.
    hook->anyIn = keyboard || mouse || (!wantKeyboard && !wantMouse);
    hook->complete = (keyboard || !wantKeyboard) && (mouse || !wantMouse);
    SetEvent(hook->ready);
    if (!hook->anyIn) return 1;
    std::uint64_t lastButtons = std::uint64_t{1} << 32;
    DWORD absentSince = 0;
    const UINT_PTR sampling = hook->joystick >= 0 ? SetTimer(nullptr, 0, kJoystickSampleMs, nullptr) : 0;
    if (sampling) SampleJoystick(*hook, lastButtons, absentSince);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (sampling && message.message == WM_TIMER && !message.hwnd && !hook->abandoned)
            SampleJoystick(*hook, lastButtons, absentSince);
    }
    if (sampling) KillTimer(nullptr, sampling);
    if (keyboard) UnhookWindowsHookEx(keyboard);
    if (mouse) UnhookWindowsHookEx(mouse);
    return 0;
}

}  // namespace

HookThread::HookThread(OnEvent onEvent) : onEvent_(std::move(onEvent)) {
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

unsigned HookThread::ReadJoystick(unsigned joystick, bool allButtons, std::uint32_t& buttons) {
    if (allButtons) {
        JOYINFOEX state{};
        state.dwSize = sizeof state;
        state.dwFlags = JOY_RETURNBUTTONS;
        const MMRESULT result = joyGetPosEx(joystick, &state);
        buttons = state.dwButtons;
        return result;
    }
    JOYINFO state{};
    const MMRESULT result = joyGetPos(joystick, &state);
    buttons = state.wButtons;
    return result;
}

bool HookThread::Watch(const Watching& watching) {
    const std::vector<SwitchSource>& sources = watching.sources;
    const bool anything = !sources.empty() || watching.joystick >= 0 || watching.learning;
    // The new hooks go in before the old ones come out: the newest hook is
    // called first, so the sources are taken all the time.
    const std::shared_ptr<Shared> old = shared_;
    const HANDLE oldThread = thread_;
    const DWORD oldThreadId = threadId_;
    shared_.reset();
    thread_ = nullptr;
    threadId_ = 0;
    states_.clear();
    for (const SwitchSource& source : sources) states_.push_back(StateKey(source));
    looks_.assign(sources.size(), {0, 0});
    ++generation_;

    bool started = !anything;
    bool complete = !anything;
    if (anything && events_ && SwitchEventMessage() != 0 && JoystickMessage() != 0 && LearnMessage() != 0) {
        auto hook = std::make_shared<Shared>(sources.size());
        hook->target = events_;
        hook->generation = generation_;
        hook->stateKeys = states_;
        hook->joystick = watching.joystick;
        hook->allButtons = watching.allButtons;
        hook->learning = watching.learning;
        hook->readJoystick = readJoystick;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const SwitchSource& source = sources[i];
            hook->isKey.push_back(source.kind == SwitchSource::kKey);
            if (source.kind == SwitchSource::kKey) {
                hook->keySource[source.code] = static_cast<int>(i);
            } else if (source.code >= 1 && source.code <= 5) {
                hook->buttonSource[source.code] = static_cast<int>(i);
            }
        }
        // What the hooks before knew of a key the system may show down.
        if (old)
            for (std::size_t i = 0; i < sources.size(); ++i)
                for (std::size_t j = 0; j < old->stateKeys.size(); ++j)
                    if (states_[i] && old->stateKeys[j] == states_[i]) {
                        hook->tracked[i].takenDown = old->tracked[j].takenDown.load();
                        hook->tracked[i].staleDown = old->tracked[j].staleDown.load();
                    }
        hook->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        auto* handedOver = new std::shared_ptr<Shared>(hook);
        HANDLE thread = hook->ready ? CreateThread(nullptr, 0, RunHooks, handedOver, 0, &threadId_) : nullptr;
        if (!thread) {
            delete handedOver;
            threadId_ = 0;
        } else {
            shared_ = hook;
            thread_ = thread;
            started = WaitForSingleObject(hook->ready, kStartPatienceMs) == WAIT_OBJECT_0 && hook->anyIn;
            complete = started && hook->complete;
        }
    }
    End(old, oldThread, oldThreadId);
    if (!started) {
        Stop();
        return false;
    }
    // What was pressed before these hooks is none of their business: the
    // pressed-since bit is read once, and so cleared, for each source.
    for (std::uint8_t key : states_)
        if (key) GetAsyncKeyState(key);
    return complete;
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
    // runs; its hooks let everything pass meanwhile.
    WaitForSingleObject(thread, kStopPatienceMs);
    CloseHandle(thread);
}

bool HookThread::Working() {
    if (!thread_ || WaitForSingleObject(thread_, 0) != WAIT_TIMEOUT || shared_->undelivered || !shared_->complete)
        return false;
    bool working = true;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        const SHORT state = states_[i] ? GetAsyncKeyState(states_[i]) : 0;
        Shared::Tracked& tracked = shared_->tracked[i];
        const unsigned passed = tracked.passedDowns;
        Look& look = looks_[i];
        if (!(state & 0x8000)) tracked.staleDown = false;
        // A down the hook let pass in the last two looks may be the one the
        // system shows, and so may a hold through the hook or a down the
        // system kept from one; anything else got past the hook.
        const bool explained =
            tracked.systemDown || passed != look.beforeLast || tracked.takenDown || tracked.staleDown;
        if ((state & 0x8000 || state & 1) && !explained) working = false;
        look.beforeLast = look.last;
        look.last = passed;
    }
    return working;
}

LRESULT CALLBACK HookThread::EventProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT switchEvent = SwitchEventMessage(), joystickEvent = JoystickMessage(), learnEvent = LearnMessage();
    if (message == 0 || (message != switchEvent && message != joystickEvent && message != learnEvent))
        return DefWindowProcW(window, message, wParam, lParam);
    auto* self = reinterpret_cast<HookThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A post of hooks since replaced may name a source of another list.
    if (!self || wParam >> 32 != self->generation_) return 0;
    // Both times come from the system's millisecond count, which wraps.
    const DWORD age = GetTickCount() - static_cast<DWORD>(lParam);
    const std::uint32_t ageMs = age > 0x7FFFFFFF ? 0 : age;  // a time a little ahead of the count
    const std::uint32_t low = static_cast<std::uint32_t>(wParam & 0xFFFFFFFF);
    try {
        if (message == switchEvent) {
            if (const OnEvent onEvent = self->onEvent_) onEvent({low >> 1, (low & 1) != 0, ageMs});
        } else if (message == joystickEvent) {
            if (const auto onJoystick = self->onJoystick) onJoystick(low, ageMs);
        } else if (const auto onLearn = self->onLearn) {
            const SwitchSource source{(low >> 9) & 1 ? SwitchSource::kMouseButton : SwitchSource::kKey,
                                      static_cast<std::uint8_t>(low >> 1)};
            onLearn(source, (low & 1) != 0, ageMs);
        }
    } catch (...) {
        // Nothing may cross the system's call.
    }
    return 0;
}

}  // namespace scankeys
