/*
 * Tries a sheet out by running the simulation and the cost count on files in a temporary folder
 * and collecting what they print. TryOnUserScreen writes the adapted settings, the sheet and the
 * text there, parses the simulation's JSON lines into ticks and keeps the cost output as text. The
 * folder goes away when that function returns, so the results are copied into the Preview.
 * ScanOrderText later matches the tick indexes with the document's labels, so it needs the sheet
 * the preview was made from.
 */
#include "preview.h"

#include <atomic>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "base/text_encoding.h"
#include "cost_command.h"
#include "simulate.h"

namespace scankeys::edit {
namespace {

// A folder of its own for one run, removed with everything in it.
class RunFolder {
public:
    RunFolder() {
        static std::atomic<unsigned> runs{0};
        const auto base = std::filesystem::temp_directory_path();
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            const auto name = "scankeys-edit-" + std::to_string(std::hash<std::string>{}(base.string()) % 100000) + "-" +
                              std::to_string(runs++) + "-" + std::to_string(attempt);
            std::error_code error;
            // create_directory returns false for a folder that already exists, so another run's
            // folder is not taken over and later removed; the next attempt tries a new name.
            if (std::filesystem::create_directory(base / name, error)) {
                path_ = base / name;
                break;
            }
        }
        if (path_.empty()) throw Exception(Utf8ToCp932("一時フォルダを作れません"));
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still used it.
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Shift_JIS, with its separator, as the program's paths are.
    std::string Dir() const {
        const auto utf8 = path_.u8string();
        return Utf8ToCp932(std::string(utf8.begin(), utf8.end())) + static_cast<char>(std::filesystem::path::preferred_separator);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        if (!ReplaceFileBytes(Dir() + name, bytes)) throw Exception(Utf8ToCp932("一時フォルダに書き込めません"));
    }

private:
    std::filesystem::path path_;
};

}  // namespace

Preview TryOnUserScreen(const SheetDocument& doc, const std::string& appDir, const std::string& textUtf8, int ticks) {
    const RunFolder folder;
    // The panel's settings with this sheet alone at start-up.
    EditableText settings = ToEditableText(ReadFileBytes(appDir + "scankeys.ini").value_or(""));
    settings.text = SetIniValue(settings.text, "global", "Sheets", "1");
    settings.text = SetIniValue(settings.text, "Sheet", "DefFile0", "sheet.ini");
    folder.Write("scankeys.ini", FromEditableText(settings));
    folder.Write("sheet.ini", doc.FileBytes());
    folder.Write("text.txt", textUtf8);

    Preview preview;
    std::ostringstream simulated;
    // The input is one '0' for each tick, so 3 ticks give "000". ticks must not be negative,
    // because the cast would make it a huge length.
    tool::Simulate(folder.Dir(), std::string(static_cast<std::size_t>(ticks), '0'), simulated);
    std::istringstream lines(simulated.str());
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, a line that is not JSON comes back as discarded and is
        // skipped, as are lines without highlights.
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded() || !json.contains("highlighted")) continue;
        preview.ticks.push_back(json["highlighted"].get<std::vector<int>>());
    }
    std::ostringstream out, err;
    preview.costStatus = tool::RunCost(folder.Dir(), folder.Dir() + "text.txt", false, false, out, err);
    preview.cost = out.str() + err.str();
    return preview;
}

std::string ScanOrderText(const SheetDocument& doc, const Preview& preview) {
    std::string text;
    // Ticks {0}, {1}, {2}, {0} give three lines. If the first tick highlights nothing, no later
    // one can match it and the whole list is written.
    for (std::size_t t = 0; t < preview.ticks.size(); ++t) {
        // One round: up to where the first highlight comes again.
        if (t > 0 && !preview.ticks[t].empty() && preview.ticks[t] == preview.ticks[0]) break;
        text += std::to_string(t + 1) + Utf8ToCp932(" 拍目: ");
        for (std::size_t k = 0; k < preview.ticks[t].size(); ++k) {
            const int i = preview.ticks[t][k];
            text += (k ? " " : "") + (i >= 0 && static_cast<std::size_t>(i) < doc.Labels().size()
                                           ? doc.Label(static_cast<std::size_t>(i)).Caption()
                                           : "label" + std::to_string(i));
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace scankeys::edit
