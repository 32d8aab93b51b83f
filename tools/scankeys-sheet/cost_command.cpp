/*
 * Works out the cheapest way to type a text on a folder's sheets and reports it as text or JSON.
 * RunCost turns the text into its kana reading, sets aside what the scan model cannot type, and
 * has the model find the switch pattern for the rest. That pattern is then played through the
 * headless program, where TypedByProgram rebuilds the typed text from the recorded actions.
 * Figures are printed only when the replay gives the same text as the model.
 */
#include "cost_command.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "base/files.h"
#include "base/text.h"
#include "json_line.h"
#include "text/ime_romaji.h"
#include "text/keyboard_jp109.h"
#include "scan_model.h"
#include "simulate.h"

namespace scankeys::tool {
namespace {

// Keeps trailing zeros so that columns of figures read alike: 3 with two decimals gives 3.00.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A character as a report shows it: line ends and tabs by name.
std::string Shown(char32_t c) {
    // A raw line end would split the quoted character over two lines of the text report. WriteJson
    // passes the character itself instead.
    if (c == U'\n') return "\\n";
    if (c == U'\t') return "\\t";
    return EncodeUtf8(std::u32string(1, c));
}

struct Figures {
    double ticksPerCharacter, pressesPerCharacter, secondsPerCharacter, charactersPerMinute, wordsPerMinute;
};

// With 100 ticks, 20 presses and 10 characters at a 500 ms timer: 10 ticks, 2 presses and 5
// seconds per character, hence 12 characters and 2.4 words per minute.
Figures FiguresOf(const TypingCost& cost, int timerMs) {
    const double characters = static_cast<double>(cost.characters);
    Figures f{};
    // A text with nothing typable leaves the figures at zero rather than dividing by zero.
    if (characters == 0) return f;
    f.ticksPerCharacter = static_cast<double>(cost.ticks) / characters;
    f.pressesPerCharacter = static_cast<double>(cost.presses) / characters;
    f.secondsPerCharacter = f.ticksPerCharacter * timerMs / 1000.0;
    // Guards the division when the way takes no time, so the reports do not show infinity.
    f.charactersPerMinute = f.secondsPerCharacter > 0 ? 60.0 / f.secondsPerCharacter : 0.0;
    f.wordsPerMinute = f.charactersPerMinute / 5.0;  // a word is five characters
    return f;
}

// Shared by both writers, which take the front of cost.costliest as it comes and do not sort it.
constexpr std::size_t kCostliestShown = 10;

void WriteText(const TypingCost& cost, const Figures& f, int timerMs, bool withPattern, std::ostream& out) {
    out << "ticks: " << cost.ticks << "\n"
        << "presses: " << cost.presses << "\n"
        << "characters: " << cost.characters << "\n"
        << "ticks per character: " << Fixed(f.ticksPerCharacter, 2) << "\n"
        << "presses per character: " << Fixed(f.pressesPerCharacter, 2) << "\n"
        << "seconds per character: " << Fixed(f.secondsPerCharacter, 2) << " (Timer " << timerMs << " ms)\n"
        << "characters per minute: " << Fixed(f.charactersPerMinute, 2) << "\n"
        << "words per minute: " << Fixed(f.wordsPerMinute, 2) << "\n";
    // KeystrokeSavings is a fraction, shown here as a percentage. The line is left out when the
    // model does not predict.
    if (cost.predicts)
        out << "typed by predictions: " << cost.predicted << " characters (" << Fixed(100 * cost.KeystrokeSavings(), 1)
            << " %)\n";
    out << "costliest:\n";
    for (std::size_t i = 0; i < cost.costliest.size() && i < kCostliestShown; ++i) {
        const CharacterCost& c = cost.costliest[i];
        out << "  \"" << Shown(c.character) << "\" " << Fixed(c.ticks, 1) << " ticks, " << Fixed(100 * c.share, 1)
            << " %\n";
    }
    if (!cost.untypable.empty()) {
        out << "untypable:\n";
        for (const auto& [c, count] : cost.untypable) out << "  \"" << Shown(c) << "\" " << count << "\n";
    }
    if (withPattern) out << "pattern: " << cost.pattern << "\n";
}

// Fractions rounded to four decimals: enough for people, and stable.
double Rounded(double value) { return std::round(value * 10000) / 10000; }

// Shares and savings stay fractions here, where WriteText prints percentages: 0.25 against 25.0 %.
void WriteJson(const TypingCost& cost, const Figures& f, bool withPattern, std::ostream& out) {
    Json report;
    report["ticks"] = cost.ticks;
    report["presses"] = cost.presses;
    report["characters"] = cost.characters;
    report["ticks_per_character"] = Rounded(f.ticksPerCharacter);
    report["presses_per_character"] = Rounded(f.pressesPerCharacter);
    report["seconds_per_character"] = Rounded(f.secondsPerCharacter);
    report["characters_per_minute"] = Rounded(f.charactersPerMinute);
    report["words_per_minute"] = Rounded(f.wordsPerMinute);
    if (cost.predicts) report["keystroke_savings"] = Rounded(cost.KeystrokeSavings());
    Json costliest = Json::array();
    for (std::size_t i = 0; i < cost.costliest.size() && i < kCostliestShown; ++i) {
        const CharacterCost& c = cost.costliest[i];
        costliest.push_back({{"character", EncodeUtf8(std::u32string(1, c.character))},
                             {"ticks", Rounded(c.ticks)},
                             {"share", Rounded(c.share)}});
    }
    report["costliest"] = std::move(costliest);
    // Set even when it stays empty, so a reader of the JSON finds the key each time, while
    // WriteText drops the section.
    report["untypable"] = Json::object();
    for (const auto& [c, count] : cost.untypable) report["untypable"][EncodeUtf8(std::u32string(1, c))] = count;
    if (withPattern) report["pattern"] = cost.pattern;
    out << JsonLine(report);
}

}  // namespace

namespace {

// What the program typed, read off the services' record: each key through
// an IME model of the replay's own, turned on or off as the panel's is before
// each label fires and after each tick (a sheet that says how the IME is
// switches it), and
// characters sent as they are with the IME off.
class TypedByProgram final : public SimulationWatch {
public:
    // Follows the actions in order, because the meaning of a key depends on the shift and IME
    // state left by those before it. Actions other than sent text and key presses or releases are
    // passed over.
    void Actions(const std::vector<std::string>& actions) override {
        for (const std::string& action : actions) {
            // Once the text is given up it stays so. The test is inside the loop because an
            // earlier action of the same batch may have reset it, and the code below dereferences
            // it.
            if (!text_) return;
            if (action.rfind("typetext ", 0) == 0) {
                const auto sent = DecodeTypingText(Cp932ToUtf8(action.substr(9)));
                if (ime_.IsOn() || !sent) {
                    text_.reset();  // the IME model does not follow characters sent into it
                } else {
                    *text_ += *sent;
                }
                continue;
            }
            const bool down = action.rfind("keydown 0x", 0) == 0, up = action.rfind("keyup 0x", 0) == 0;
            if (!down && !up) continue;
            // Reads the two hex digits after 0x: "keydown 0x41" gives 65.
            const auto key = static_cast<std::uint8_t>(std::stoul(action.substr(action.find("0x") + 2, 2), nullptr, 16));
            // A shift key changes state at both press and release. Other keys count at the press,
            // with shift as it is then, and their release adds nothing.
            if (IsShiftKey(key)) {
                shift_ = down;
            } else if (down) {
                Add(TypeKey(ime_, key, shift_));
            }
        }
    }
    // Acts only on a change of state. The step that the switch yields goes through Add like that
    // of a key, so text made by switching is kept.
    void ImeIs(bool on) override {
        if (text_ && on != ime_.IsOn()) Add(SwitchIme(ime_, on));
    }
    // Nothing once a key typed no text, or romaji is left unmade.
    std::optional<std::u32string> Text() const {
        // Romaji still pending, such as a lone "k" at the end, means the typing is incomplete, so
        // no text is returned.
        return ime_.Pending().empty() ? text_ : std::nullopt;
    }

private:
    // Needs text_ to hold a value, which both callers check first. Made text is appended, a
    // modifier changes nothing, and any other kind of step gives the whole text up.
    void Add(const KeyStep& step) {
        if (step.kind == KeyStep::kMade) {
            *text_ += step.made;
        } else if (step.kind != KeyStep::kModifier) {
            text_.reset();
        }
    }

    ImeComposition ime_;
    bool shift_ = false;
    // Starts as an empty string, not as nothing, since nothing means that the replay failed.
    std::optional<std::u32string> text_ = std::u32string();
};

}  // namespace

// The watch collects while the simulation runs, so its text is read only afterwards. learn must
// match what the model assumed when it found the pattern, or the two may type differently.
std::optional<std::u32string> ReplayTyping(const std::string& appDir, const std::string& pattern, bool learn) {
    TypedByProgram typed;
    SimulateWatched(appDir, pattern, PredictionStart{learn}, typed);
    return typed.Text();
}

// Returns 0 when the whole text can be typed, 1 when the report is written but some characters
// were left out, 2 when the text cannot be read or is not UTF-8, and 3 when no cost can be given.
int RunCost(const std::string& appDir, const std::string& textFile, bool json, bool withPattern, std::ostream& out,
            std::ostream& err, bool learn) {
    const auto bytes = ReadFileBytes(textFile);
    if (!bytes) {
        err << "cannot read " << Cp932ToUtf8(textFile) << "\n";
        return 2;
    }
    const auto text = DecodeTypingText(*bytes);
    if (!text) {
        err << Cp932ToUtf8(textFile) << " is not UTF-8 text\n";
        return 2;
    }
    // From here on the text is its kana reading, so counts and the replay comparison refer to that
    // and not to the text as written.
    std::u32string kana = *text;
    ToImeReading(kana);
    ScanModel model = BuildScanModel(appDir);
    // Without prediction labels there is nothing to learn with, so --learn is then ignored without
    // a message. Learning also switches predicts on, which brings the savings into the report.
    model.learns = learn && model.predictionLabels;
    if (model.learns) model.predicts = true;
    if (!model.unmodelled.empty()) {
        err << "the cost of typing is not worked out for these settings: " << model.unmodelled << "\n";
        return 3;
    }
    std::map<char32_t, std::size_t> untypable;
    // Characters the model cannot type are counted in untypable and left out of the search, so one
    // of them does not make the whole text fail.
    const std::u32string typable = TypableText(model, kana, untypable);
    auto cost = FindTypingCost(model, typable);
    if (!cost) {
        err << "no way to type the text was found on these sheets";
        if (model.learns)
            err << " while learning (--learn does not follow a way that leaves a word for another sheet and goes on "
                   "with it)";
        err << "\n";
        return 3;
    }
    // The search saw only the typable part, so the counts are handed over here for the writers and
    // the exit status.
    cost->untypable = std::move(untypable);
    // The model's way, through the real program: exactly the text, or nothing.
    const auto replayed = ReplayTyping(appDir, cost->pattern, model.learns);
    // No text at all and a different text both count as failure, and no figures are printed for
    // either. The message carries the pattern so that it can be run again with simulate --switch.
    if (!replayed || *replayed != typable) {
        err << "internal error: the program typed ";
        if (replayed) {
            err << '"' << EncodeUtf8(*replayed) << '"';
        } else {
            err << "keys that are no text";
        }
        err << " where the scanner model typed \"" << EncodeUtf8(typable) << "\" (pattern " << cost->pattern << ")\n";
        return 3;
    }
    const Figures figures = FiguresOf(*cost, model.timerMs);
    if (json) {
        WriteJson(*cost, figures, withPattern, out);
    } else {
        WriteText(*cost, figures, model.timerMs, withPattern, out);
    }
    return cost->untypable.empty() ? 0 : 1;
}

}  // namespace scankeys::tool
