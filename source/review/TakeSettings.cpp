#include "review/TakeSettings.h"

#include "common/LeadingInteger.h"
#include "processor/PluginSettings.h"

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
            if (text[i] != '\\' || i + 1 == text.size())
            {
                out += text[i];
                continue;
            }
            const auto next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        return out;
    }

    template <typename Choice, size_t n>
    std::optional<Choice> choiceNamed (const std::array<const char*, n>& names, const std::string& text)
    {
        for (size_t i = 0; i < n; ++i)
            if (text == names[i])
                return static_cast<Choice> (i);
        return std::nullopt;
    }

    // The plug-in's own keys and names, but for the root, which a take's file calls "root" where
    // the plug-in's state calls it "latchedRootNote".
    constexpr const char* rootKey = "root";
    constexpr const char* melodyKey = "melody";
    namespace plugin = corvane::settings;
    namespace keys = storedYardstickKeys;
    constexpr auto& spellingNames = plugin::noteSpellingNames;

    std::optional<int> wholeNumberIn (const std::string& text, int lowest, int highest)
    {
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

AnalysisSettings TakeSettings::analysisSettings (FrequencySource frequency) const
{
    AnalysisSettings settings;
    settings.rootNote = rootNote;
    settings.scale = scale;
    settings.tuning = tuningSystem;
    settings.yardstick = yardstick.yardstick();
    settings.tuningName = yardstick.tuning.has_value() ? yardstick.tuning->describe() : std::string();
    settings.naming = { spelling, transposition, spellForKey };
    settings.frequency = frequency;
    settings.highestNote = highestNote;
    return settings;
}

std::string takeSettingsPathOf (const std::string& takePath)
{
    return std::filesystem::path (takePath).replace_extension (takeSettingsExtension).string();
}

std::string writeTakeSettings (const TakeSettings& settings)
{
    std::string text = "# The settings in force when this take was recorded, read by its review.\n";
    const auto line = [&text] (std::string_view key, std::string_view value)
    { text += std::string (key) + "=" + escaped (value) + "\n"; };

    line (rootKey, std::to_string (settings.rootNote));
    line (plugin::scale.id, scaleNames[static_cast<size_t> (settings.scale)]);
    line (plugin::tuningSystem.id, tuningSystemNames[static_cast<size_t> (settings.tuningSystem)]);
    line (plugin::noteSpelling.id, spellingNames[static_cast<size_t> (settings.spelling)]);
    line (keys::referencePitch, formatReferencePitch (settings.yardstick.a4Hz));
    if (const auto& tuning = settings.yardstick.tuning)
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
    line (keys::transposition, std::to_string (settings.transposition));
    line (keys::spellForKey, settings.spellForKey ? "1" : "0");
    line (plugin::highestNote.key, std::to_string (settings.highestNote));
    // Only a take judged against a melody names one: every other take's file stays as it was.
    if (! settings.melodyFile.empty())
        line (melodyKey, settings.melodyFile);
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

    TakeSettings settings;
    settings.rootNote = wholeNumberIn (value (rootKey), lowestRootNote, highestRootNote).value_or (defaultRootNote);
    settings.scale = choiceNamed<Scale> (scaleNames, value (plugin::scale.id)).value_or (Scale::major);
    settings.tuningSystem = choiceNamed<TuningSystem> (tuningSystemNames, value (plugin::tuningSystem.id))
                                .value_or (TuningSystem::equalTemperament);
    settings.spelling =
        choiceNamed<NoteSpelling> (spellingNames, value (plugin::noteSpelling.id)).value_or (NoteSpelling::flats);
    settings.yardstick.a4Hz = parseReferencePitch (value (keys::referencePitch)).value_or (defaultReferencePitchHz);
    settings.yardstick.tuning = tuningOf (values);
    settings.transposition = parseTransposition (value (keys::transposition)).value_or (0);
    settings.spellForKey = value (keys::spellForKey) == "1";
    settings.highestNote =
        wholeNumberIn (value (plugin::highestNote.key), highestNoteChoices.first, highestNoteChoices.last)
            .value_or (defaultHighestNote);
    settings.melodyFile = value (melodyKey);
    return settings;
}
} // namespace corvane::review
