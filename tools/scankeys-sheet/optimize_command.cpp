/*
 * Rearranges the labels of one start-up sheet so that a given text takes fewer ticks to type, and
 * writes the result as a new sheet file. RunOptimize measures the folder as it is, lets
 * OptimiseArrangement search for a better order, rewrites the label records to match and measures
 * again in a temporary copy of the folder. The search works on the scan model, while both measures
 * also replay the typing through the simulated program. The new sheet is kept only if that second
 * measure is lower; otherwise the old bytes are written.
 */
#include "optimize_command.h"

#include <chrono>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "base/files.h"
#include "base/ini_file.h"
#include "base/integer_syntax.h"
#include "base/text.h"
#include "cost_command.h"
#include "text/keyboard_jp109.h"
#include "native_path.h"
#include "sheet_optimizer.h"
#include "sheets/label_record.h"

namespace scankeys::tool {
namespace {

namespace fs = std::filesystem;

// A record's fields, as the file has them, and its place.
struct Record {
    std::string key;  // "label7"
    std::vector<std::string> fields;
    std::int32_t group = 0, left = 0, top = 0;
    LabelSize size{};
};

// What typing the text costs with the folder as it is; prints nothing.
std::optional<TypingCost> Measure(const std::string& appDir, std::u32string text) {
    ToImeReading(text);
    ScanModel model = BuildScanModel(appDir);
    std::map<char32_t, std::size_t> untypable;
    const std::u32string typable = TypableText(model, text, untypable);
    auto cost = FindTypingCost(model, typable);
    // The cost counts only if the simulated program, driven by the pattern found, types exactly
    // the typable text. A failed replay is reported like a pattern that was not found: no value.
    if (!cost || ReplayTyping(appDir, cost->pattern) != typable) return std::nullopt;
    cost->untypable = std::move(untypable);
    return cost;
}

// A copy of the application folder in which the sheet file has new bytes.
class TrialFolder {
public:
    TrialFolder(const fs::path& appDir, const fs::path& sheet, const std::string& bytes) {
        std::error_code error;
        // The name comes from a hash of the folder's path, so a later run on the same folder can
        // meet the remains of an earlier one. They are removed before copying.
        path_ = fs::temp_directory_path(error) / ("scankeys-optimize-" + std::to_string(fs::hash_value(appDir)));
        fs::remove_all(path_, error);
        fs::copy(appDir, path_, fs::copy_options::recursive, error);
        // The error code is tested twice: first for the copy, then for fs::relative, which sets it
        // while the arguments are being worked out.
        ok_ = !error && ReplaceFileBytes(FromNativePath(path_ / fs::relative(sheet, appDir, error)), bytes) && !error;
    }
    ~TrialFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    bool Ok() const { return ok_; }
    std::string AppDir() const { return FromNativePath(path_) + "/"; }

private:
    fs::path path_;
    bool ok_ = false;
};

std::string PerCharacter(const TypingCost& cost) {
    // An empty text has no characters and shows 0.00 instead of dividing by zero. 1200 ticks for
    // 400 characters give "1200 ticks, 3.00 ticks per character".
    const double each = cost.characters ? static_cast<double>(cost.ticks) / static_cast<double>(cost.characters) : 0.0;
    char text[96];
    std::snprintf(text, sizeof text, "%lld ticks, %.2f ticks per character", static_cast<long long>(cost.ticks), each);
    return text;
}

// Why the new sheet may not go to outFile, or "": it must not replace a
// file the program reads, nor any file nobody asked to replace.
std::string RefusedOut(const ScanModel& model, const std::string& outFile, bool force) {
    const auto same = [&outFile](const std::string& other) {
        std::error_code error;
        const fs::path a = NativePath(outFile), b = NativePath(other);
        // For two existing files the file system decides, so different spellings or links to one
        // file count as the same. Otherwise only the normalised paths can be compared.
        if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
        return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
    };
    if (same(model.settingsFile)) return ": it is the settings file";
    for (const std::string& sheet : model.sheetFiles)
        if (same(sheet)) return ": the settings load it as a sheet";
    std::error_code error;
    if (!force && fs::exists(NativePath(outFile), error)) return " exists already: --force replaces it";
    return "";
}

}  // namespace

int RunOptimize(const std::string& appDir, const std::string& textFile, const std::string& sheetFile,
                const std::string& outFile, std::ostream& out, std::ostream& err, bool force,
                std::optional<double> seconds) {
    SearchBudget budget;
    budget.progress = [&err](const std::string& line) { err << "optimize: " << line << std::endl; };
    if (seconds) {
        // The time runs from here, so reading the files and the first measure use up part of it.
        budget.deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(*seconds));
    }
    const auto bytes = ReadFileBytes(textFile);
    const auto text = bytes ? DecodeTypingText(*bytes) : std::nullopt;
    if (!text) {
        err << Cp932ToUtf8(textFile) << (bytes ? " is not UTF-8 text\n" : ": cannot read it\n");
        return 2;
    }
    const auto sheetBytes = ReadFileBytes(sheetFile);
    if (!sheetBytes) {
        err << "cannot read " << Cp932ToUtf8(sheetFile) << "\n";
        return 2;
    }
    std::error_code error;
    const fs::path appPath = fs::weakly_canonical(NativePath(appDir), error);
    const fs::path sheetPath = fs::weakly_canonical(NativePath(sheetFile), error);

    ScanModel model = BuildScanModel(appDir);
    // Tested before the measures and the search, so that a refused output file costs no long wait.
    if (const std::string why = RefusedOut(model, outFile, force); !why.empty()) {
        err << "refusing to write " << Cp932ToUtf8(outFile) << why << "\n";
        return 2;
    }
    std::u32string kana = *text;
    ToImeReading(kana);
    const IniDocument ini = IniDocument::Parse(*sheetBytes);
    const std::string name = SheetName(ini);
    int sheet = -1;
    // The sheet is recognised by the name inside its file, not by its path, and only among the
    // start-up pages, which come first in model.sheets.
    for (int p = 0; p < model.startPages; ++p)
        if (model.sheets[static_cast<std::size_t>(p)].name == name) sheet = p;
    if (sheet < 0) {
        err << Cp932ToUtf8(sheetFile) << " is not a start-up sheet of " << Cp932ToUtf8(appDir) << "\n";
        return 2;
    }
    budget.progress("the text's cost on the sheet as it is");
    const auto before = Measure(appDir, *text);
    if (!before) {
        err << "no way to type the text was found on these sheets\n";
        return 3;
    }

    // The sheet's records: where each label stands, and its size.
    std::map<int, Record> records;  // by label number
    std::vector<LabelSize> sizes(model.actions.size());
    // Labels start as fixed, and only those of this sheet whose record has all five numbers are
    // released below. The rest get no entry in `records`, so their lines in the file stay as they
    // are.
    std::vector<bool> fixed(model.actions.size(), true);
    for (std::size_t label = 0; label < model.actions.size(); ++label) {
        if (model.labelSheet[label] != sheet) continue;
        Record r;
        r.key = "label" + std::to_string(model.labelRecord[label]);
        const auto text = ini.Find("labels", r.key);
        if (!text) continue;  // the failure label: it stays
        r.fields = SplitCommaText(*text);
        const auto number = [&](std::size_t i) { return i < r.fields.size() ? TryParseInteger(r.fields[i]) : std::nullopt; };
        const auto group = number(kGroupField), left = number(kLeftField), top = number(kTopField),
                   width = number(kWidthField), height = number(kHeightField);
        if (!group || !left || !top || !width || !height) continue;
        r.group = *group;
        r.left = *left;
        r.top = *top;
        r.size = sizes[label] = {*width, *height};
        fixed[label] = false;
        records.emplace(static_cast<int>(label), std::move(r));
    }
    const Arrangement arranged = OptimiseArrangement(model, sheet, kana, sizes, fixed, budget);

    // Each group keeps its keys and its places; its labels take them in their
    // new order, each the next place of its own size.
    std::string result = *sheetBytes;
    const Arrangement& groups = model.sheets[static_cast<std::size_t>(sheet)].groups;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<const Record*> places;  // the group's records, in file order
        for (int label : groups[g])
            if (const auto it = records.find(label); it != records.end()) places.push_back(&it->second);
        std::vector<bool> taken(places.size(), false);
        std::size_t key = 0;
        for (int label : arranged[g]) {
            const auto moved = records.find(label);
            if (moved == records.end()) continue;
            // There is no end test: arranged[g] must hold, size for size, as many movable labels
            // as groups[g] has places.
            std::size_t place = 0;
            while (taken[place] || !(places[place]->size == moved->second.size)) ++place;
            taken[place] = true;
            std::vector<std::string> fields = moved->second.fields;
            fields[kGroupField] = std::to_string(places[place]->group);
            fields[kLeftField] = std::to_string(places[place]->left);
            fields[kTopField] = std::to_string(places[place]->top);
            // Keys go out in file order, places by size. Say label3 and label5 are small, label4
            // is large, and the new order is 4, 5, 3. Old label4 is written under key label3 at
            // its own large place, old label5 under label4 at label3's place, and old label3 under
            // label5 at label5's place. The fields were copied out beforehand, so overwriting a
            // key loses no record.
            result = SetIniValue(result, "labels", places[key++]->key, JoinCommaText(fields));
        }
    }

    // The new sheet in place of the old, through the whole program: kept only
    // when it costs less.
    std::optional<TypingCost> after;
    {
        const TrialFolder trial(appPath, sheetPath, result);
        budget.progress("the text's cost on the new sheet");
        if (trial.Ok()) after = Measure(trial.AppDir(), *text);
    }
    // A trial folder that could not be made, a failed replay and an equal cost all end here: the
    // output file is still written, with the old bytes, and both lines show the same cost.
    if (!after || after->ticks >= before->ticks) {
        result = *sheetBytes;
        after = before;
    }
    if (!ReplaceFileBytes(outFile, result)) {
        err << "cannot write " << Cp932ToUtf8(outFile) << "\n";
        return 2;
    }
    out << "before: " << PerCharacter(*before) << "\n"
        << "after:  " << PerCharacter(*after) << "\n";
    return before->untypable.empty() ? 0 : 1;
}

}  // namespace scankeys::tool
