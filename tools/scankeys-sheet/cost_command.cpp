#include "cost_command.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <streambuf>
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

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A character as a report shows it: line ends and tabs by name.
std::string Shown(char32_t c) {
    if (c == U'\n') return "\\n";
    if (c == U'\t') return "\\t";
    return EncodeUtf8(std::u32string(1, c));
}

struct Figures {
    double ticksPerCharacter, pressesPerCharacter, secondsPerCharacter, charactersPerMinute, wordsPerMinute;
};

Figures FiguresOf(const TypingCost& cost, int timerMs) {
    const double characters = static_cast<double>(cost.characters);
    Figures f{};
    if (characters == 0) return f;
    f.ticksPerCharacter = static_cast<double>(cost.ticks) / characters;
    f.pressesPerCharacter = static_cast<double>(cost.presses) / characters;
    f.secondsPerCharacter = f.ticksPerCharacter * timerMs / 1000.0;
    f.charactersPerMinute = f.secondsPerCharacter > 0 ? 60.0 / f.secondsPerCharacter : 0.0;
    f.wordsPerMinute = f.charactersPerMinute / 5.0;  // a word is five characters
    return f;
}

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
    report["untypable"] = Json::object();
    for (const auto& [c, count] : cost.untypable) report["untypable"][EncodeUtf8(std::u32string(1, c))] = count;
    if (withPattern) report["pattern"] = cost.pattern;
    out << JsonLine(report);
}

}  // namespace

namespace {

// Hands every line written to it to a function as it comes, so that a replay
// of a long text never holds the simulation's whole report.
class LineSink : public std::streambuf {
public:
    explicit LineSink(std::function<void(std::string_view)> take) : take_(std::move(take)) {}

protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char one = traits_type::to_char_type(c);
        xsputn(&one, 1);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        std::string_view rest(text, static_cast<std::size_t>(count));
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
            if (line_.empty()) {
                take_(rest.substr(0, end));
            } else {
                line_.append(rest.substr(0, end));
                take_(line_);
                line_.clear();
            }
        }
        line_.append(rest);
        return count;
    }

private:
    std::function<void(std::string_view)> take_;
    std::string line_;
};

}  // namespace

std::optional<std::u32string> ReplayTyping(const std::string& appDir, const std::string& pattern, bool ime, bool learn) {
    TypedText plain;
    ImeTypedText throughIme;
    bool sentThroughIme = false;  // characters sent as they are, which the IME model does not follow
    const auto key = [&](std::uint8_t virtualKey, bool down) {
        if (ime) {
            throughIme.Key(virtualKey, down);
        } else {
            plain.Key(virtualKey, down);
        }
    };
    // Every key event of a tick, in order: "keydown 0x41", "keyup 0x41", and
    // characters sent as they are: "type <text>". A tick without events, as
    // most are, needs no parsing.
    LineSink sink([&](std::string_view line) {
        if (line.ends_with("\"events\":[]}")) return;
        const Json tick = Json::parse(line);
        for (const Json& event : tick.at("events")) {
            const std::string text = event.get<std::string>();
            if (text.rfind("type ", 0) == 0) {
                const auto sent = DecodeTypingText(text.substr(5));
                if (ime || !sent) {
                    sentThroughIme = true;
                } else {
                    plain.Append(*sent);
                }
                continue;
            }
            const bool down = text.rfind("keydown 0x", 0) == 0, up = text.rfind("keyup 0x", 0) == 0;
            if (down || up) key(static_cast<std::uint8_t>(std::stoul(text.substr(text.find("0x") + 2, 2), nullptr, 16)), down);
        }
    });
    std::ostream report(&sink);
    Simulate(appDir, pattern, report, PredictionStart{learn, ime});
    if (sentThroughIme) return std::nullopt;
    if (!ime) return plain.Text();
    return throughIme.Composition().Pending().empty() ? throughIme.Text() : std::nullopt;
}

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
    std::u32string kana = *text;
    ScanModel model = BuildScanModel(appDir);
    TypeKanaThroughIme(model, kana);
    model.learns = learn && model.predictionLabels;
    if (model.learns) model.predicts = true;
    if (!model.unmodelled.empty()) {
        err << "the cost of typing is not worked out for these settings: " << model.unmodelled << "\n";
        return 3;
    }
    std::map<char32_t, std::size_t> untypable;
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
    cost->untypable = std::move(untypable);
    // The model's way, through the real program: exactly the text, or nothing.
    const auto replayed = ReplayTyping(appDir, cost->pattern, model.ime, model.learns);
    if (!replayed || *replayed != typable) {
        err << "internal error: the program typed ";
        if (replayed) {
            err << '"' << EncodeUtf8(*replayed) << '"';
        } else {
            err << "keys that are no text";
        }
        err << " where the scanner model typed \"" << EncodeUtf8(typable) << "\"\n";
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
