#include "review/TakeSettings.h"

#include "common/LeadingInteger.h"
#include "processor/PluginSettings.h"
#include "theory/ChoiceNames.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <variant>

namespace corvane::review
{
namespace
{
    // A value is one line: a Scala file's line breaks and backslashes are escaped.
    std::string escaped (std::string_view text)
    {
        // The backslash is escaped as well, or a literal backslash followed by n would come back
        // as a line break. Carriage returns need it because the reader drops a bare one at the end
        // of a line.
        std::string out;
        for (const auto c : text)
        {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        }
        return out;
    }

    std::string unescaped (std::string_view text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
        {
            // A backslash with nothing after it is kept as it stands, which also keeps the
            // lookahead below inside the text.
            if (text[i] != '\\' || i + 1 == text.size())
            {
                out += text[i];
                continue;
            }
            // Pairs are consumed from left to right, so two backslashes and an n give one
            // backslash and an n, not a line break. An unknown escape yields its second character.
            const auto next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        return out;
    }

    // The plug-in's own keys and names, but for the root, which a take's file calls "root" where
    // the plug-in's state calls it "latchedRootNote".
    constexpr const char* rootKey = "root";
    constexpr const char* melodyKey = "melody";
    namespace plugin = corvane::settings;
    namespace keys = storedYardstickKeys;

    std::optional<int> wholeNumberIn (const std::string& text, int lowest, int highest)
    {
        // Text with any other character is refused whole, so "60x" gives nothing rather than 60.
        // Both bounds are inclusive.
        if (text.empty() || text.find_first_not_of ("-+0123456789") != std::string::npos)
            return std::nullopt;
        const auto value = leadingInteger (text.c_str());
        return value >= lowest && value <= highest ? std::optional<int> (value) : std::nullopt;
    }

    std::optional<TuningChoice> tuningOf (const std::map<std::string, std::string>& values)
    {
        return storedTuning (
            [&values] (const char* key)
            {
                const auto found = values.find (key);
                return found == values.end() ? std::nullopt : std::optional<std::string> (found->second);
            });
    }
} // namespace

TakeSettings TakeSettings::of (const MusicalSettings& musical, const YardstickChoice& yardstick)
{
    TakeSettings settings { musical };
    settings.chooseYardstick (yardstick);
    return settings;
}

void TakeSettings::chooseYardstick (const YardstickChoice& choice)
{
    yardstick = choice.yardstick();
    chosenTuning = choice.tuning;
}

AnalysisSettings TakeSettings::analysisSettings (FrequencySource frequency) const
{
    return { musical(), chosenTuning.has_value() ? chosenTuning->describe() : std::string(), frequency };
}

std::string takeSettingsPathOf (const std::string& takePath)
{
    return std::filesystem::path (takePath).replace_extension (takeSettingsExtension).string();
}

namespace
{
    /** Appends a key=value line, its value escaped onto one line. */
    void appendLine (std::string& text, std::string_view key, std::string_view value)
    {
        text += std::string (key) + "=" + escaped (value) + "\n";
    }
} // namespace

std::string musicalSettingsText (const TakeSettings& settings)
{
    std::string text;
    const auto line = [&text] (std::string_view key, std::string_view value) { appendLine (text, key, value); };

    line (rootKey, std::to_string (settings.rootNote));
    line (plugin::scale.id, scaleNames[static_cast<size_t> (settings.scale)]);
    line (plugin::tuningSystem.id, tuningSystemNames[static_cast<size_t> (settings.tuningSystem)]);
    line (plugin::noteSpelling.id, noteSpellingNames[static_cast<size_t> (settings.naming.spelling)]);
    line (keys::referencePitch, formatReferencePitch (settings.yardstick.a4Hz));
    if (const auto& tuning = settings.chosenTuning)
    {
        if (tuning->temperament.has_value())
            line (keys::temperament, temperamentNames[static_cast<size_t> (*tuning->temperament)]);
        else
        {
            line (keys::scalaFileName, tuning->scalaName);
            line (keys::scalaFile, tuning->scalaText);
        }
        line (keys::tuningAnchor, formatAnchor (tuning->anchorPitchClass));
    }
    line (keys::transposition, std::to_string (settings.naming.transposition));
    line (keys::spellForKey, settings.naming.spellForKey ? "1" : "0");
    line (plugin::highestNote.key, std::to_string (settings.highestNote));
    return text;
}

std::string writeTakeSettings (const TakeSettings& settings)
{
    auto text =
        "# The settings in force when this take was recorded, read by its review.\n" + musicalSettingsText (settings);
    // Only a take judged against a melody names one: every other take's file stays as it was.
    if (! settings.melodyFile.empty())
        appendLine (text, melodyKey, settings.melodyFile);
    return text;
}

TakeSettings readTakeSettings (std::string_view text)
{
    std::map<std::string, std::string> values;
    while (! text.empty())
    {
        const auto end = std::min (text.find ('\n'), text.size());
        auto line = text.substr (0, end);
        text.remove_prefix (std::min (end + 1, text.size()));
        // Line ends of either kind: a file written by the framework's text writer ends its lines
        // with CR LF.
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        const auto equals = line.find ('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos)
            continue;
        values[std::string (line.substr (0, equals))] = unescaped (line.substr (equals + 1));
    }
    const auto value = [&values] (std::string_view key)
    {
        const auto found = values.find (std::string (key));
        return found == values.end() ? std::string() : found->second;
    };

    const TakeSettings defaults;
    TakeSettings settings;
    settings.rootNote = wholeNumberIn (value (rootKey), lowestRootNote, highestRootNote).value_or (defaults.rootNote);
    settings.scale = choiceNamed (allScales, scaleNames, value (plugin::scale.id)).value_or (defaults.scale);
    settings.tuningSystem = choiceNamed (allTuningSystems, tuningSystemNames, value (plugin::tuningSystem.id))
                                .value_or (defaults.tuningSystem);
    settings.naming.spelling = choiceNamed (allNoteSpellings, noteSpellingNames, value (plugin::noteSpelling.id))
                                   .value_or (defaults.naming.spelling);
    settings.chooseYardstick (
        { parseReferencePitch (value (keys::referencePitch)).value_or (defaults.yardstick.a4Hz), tuningOf (values) });
    settings.naming.transposition =
        parseTransposition (value (keys::transposition)).value_or (defaults.naming.transposition);
    settings.naming.spellForKey = value (keys::spellForKey) == "1";
    settings.highestNote =
        wholeNumberIn (value (plugin::highestNote.key), highestNoteChoices.first, highestNoteChoices.last)
            .value_or (defaults.highestNote);
    settings.melodyFile = value (melodyKey);
    return settings;
}
} // namespace corvane::review
