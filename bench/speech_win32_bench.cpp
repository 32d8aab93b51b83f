// Spoken scanning on the system's own speech API (SAPI 5): how long the
// panel's speech calls take, and a tick of the whole program on real windows
// with Speech=0 and Speech=1. Self-timed (Google Benchmark is not built for
// Windows here); run by scripts/bench.sh --wine inside a private Wine session,
// or as it is on Windows.
//   scankeys_speech_bench.exe [TICKS]
#include <windows.h>
#include <sapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "base/text.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_services.h"
#include "tick_sheet.h"
#include "ui/application.h"
#include "ui/win32/win32_backend.h"

namespace scankeys {
namespace {

double NowMs() {
    static const double perMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / perMs;
}

// Handles the messages there are (painting, the hooks' posts), untimed.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Median, 99th percentile and highest of some times in milliseconds.
void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double share) { return ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))]; };
    std::printf("%-58s n=%-5zu median %9.4f ms  p99 %9.4f ms  max %9.4f ms\n", what, ms.size(), at(0.5), at(0.99),
                ms.back());
}

const char* ResultName(SpeechStart::Result result) {
    switch (result) {
        case SpeechStart::kVoiceMade: return "voice made";
        case SpeechStart::kNoSpeechApi: return "no speech API";
        case SpeechStart::kNoVoice: return "no voice installed";
        case SpeechStart::kVoiceMissing: return "voice missing";
        case SpeechStart::kVoiceRefused: return "voice refused";
    }
    return "?";
}

// Texts as the panel says them: captions, spoken texts, group names.
const char* const kTexts[] = {"A", "バックスペース", "k0 k1 k2", "左クリック", "Enter", "数字"};

// The panel's voice as the panel makes and uses it; without one, the call
// the panel would make, on the speech API's own voice object as it answers.
void Voice(int calls) {
    Win32Services services;
    double started = NowMs();
    const SpeechStart start = services.StartSpeech(0, 100, "");
    std::printf("StartSpeech (default voice): %s%s%s%s%s, %.2f ms\n", ResultName(start.result),
                start.voice.empty() ? "" : ", ", Cp932ToUtf8(start.voice).c_str(), start.detail.empty() ? "" : ", ",
                Cp932ToUtf8(start.detail).c_str(), NowMs() - started);
    if (start.result == SpeechStart::kVoiceMade) {
        std::vector<double> ms;
        for (int i = 0; i < calls; ++i) {
            const std::string text = Utf8ToCp932(kTexts[i % std::size(kTexts)]);
            started = NowMs();
            services.Speak(text);  // cuts off the one before
            ms.push_back(NowMs() - started);
            Sleep(20);  // the next move comes later: let the voice start
            Pump();
        }
        std::printf("first Speak: %.4f ms\n", ms.front());
        Report("Win32Services::Speak, asynchronous with purge", ms);
        return;
    }
    ISpVoice* voice = nullptr;
    HRESULT result = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, reinterpret_cast<void**>(&voice));
    if (FAILED(result)) {
        std::printf("no voice object to call: CoCreateInstance(SpVoice): 0x%08lX\n", static_cast<unsigned long>(result));
        return;
    }
    std::vector<double> ms;
    for (int i = 0; i < calls; ++i) {
        const std::wstring text = Cp932ToWide(Utf8ToCp932(kTexts[i % std::size(kTexts)]));
        started = NowMs();
        result = voice->Speak(text.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr);
        ms.push_back(NowMs() - started);
    }
    voice->Release();
    std::printf("ISpVoice::Speak answers 0x%08lX here; the panel makes no such call without a voice\n",
                static_cast<unsigned long>(result));
    Report("ISpVoice::Speak, asynchronous with purge (no voice)", ms);
}

// The whole program on real windows, from a folder of its own: a sheet of
// 100 labels in groups of 10 and a key switch (so that a missing joystick
// does not hold the highlight), ticked by hand.
void Ticks(int ticks) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "scankeys-speech-bench";
    std::filesystem::create_directories(dir);
    bench::WriteTickSheet(dir / "s.ini");
    Win32Services services;
    ui::Win32Backend backend;
    if (!backend.Init()) {
        std::printf("no window classes\n");
        return;
    }
    ui::Application app(backend, "scankeys");
    for (const bool speech : {false, true}) {
        // Timer: no tick of its own while measuring.
        std::ofstream(dir / "scankeys.ini", std::ios::binary)
            << "[global]\r\nTimer=600000\r\nSwitchKey=32\r\n" << (speech ? "Speech=1\r\n" : "")
            << "[Sheet]\r\nDefFile0=s.ini\r\n";
        TForm1 form(nullptr, services, WideToCp932((dir / "scankeys.exe").wstring()));
        form.Show();
        Pump();
        std::printf("Speech=%d: caption \"%s\"\n", speech ? 1 : 0, Cp932ToUtf8(form.Caption()).c_str());
        for (const bool itemStep : {false, true}) {
            if (itemStep) form.EnterItemScan();
            std::vector<double> ms;
            for (int i = 0; i < ticks; ++i) {
                const double started = NowMs();
                form.ScanTick();
                ms.push_back(NowMs() - started);
                Pump();
            }
            if (form.scan.scanner.ScanMode != (itemStep ? ScanItems : ScanGroups)) std::printf("left the scanning measured\n");
            const std::string what = std::string("tick, ") + (itemStep ? "a label step" : "a group step") +
                                     (speech ? ", Speech=1" : ", Speech=0");
            Report(what.c_str(), ms);
        }
        form.SetVisible(false);
        Pump();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace scankeys

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    // As on the panel's user-interface thread.
    const scankeys::ComApartment com;
    scankeys::Voice(200);
    scankeys::Ticks(ticks);
    return 0;
}
