#include "theory/YardstickChoice.h"

#include "theory/ScalaFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace corvane
{
TuningChoice TuningChoice::builtIn (Temperament temperament)
{
    TuningChoice choice;
    choice.temperament = temperament;
    choice.anchorPitchClass = 0;
    return choice;
}

std::variant<TuningChoice, std::string> TuningChoice::fromScalaFile (std::string_view text, std::string_view fileName)
{
    // Parsed here to refuse a bad text early; the choice keeps the text itself, and anchored
    // parses it again.
    const auto reading = readScalaFile (text);
    if (! reading.tuning.has_value())
        return reading.error;

    TuningChoice choice;
    choice.scalaText = std::string (text);
    choice.scalaName = std::string (fileName);
    return choice;
}

std::variant<TuningChoice, std::string> TuningChoice::fromScalaFileAt (const std::filesystem::path& path)
{
    const auto loaded = loadScalaFile (path);
    if (! loaded.text.has_value())
        return loaded.error;
    return fromScalaFile (*loaded.text, path.filename().string());
}

std::optional<AnchoredTuning> TuningChoice::anchored() const
{
    // A temperament wins over scalaText when both are set.
    if (temperament.has_value())
        return AnchoredTuning { temperamentFromC (*temperament), anchorPitchClass };
    if (const auto reading = readScalaFile (scalaText); reading.tuning.has_value())
        return AnchoredTuning { *reading.tuning, anchorPitchClass };
    return std::nullopt;
}

std::string TuningChoice::describe() const
{
    const std::string name = temperament.has_value() ? temperamentNames[static_cast<size_t> (*temperament)]
                                                     : (scalaName.empty() ? "Scala tuning" : scalaName);
    return name + " from " + (anchorPitchClass.has_value() ? formatAnchor (anchorPitchClass) : "the root");
}

Yardstick YardstickChoice::yardstick() const
{
    return { a4Hz, tuning.has_value() ? tuning->anchored() : std::nullopt };
}

std::string formatReferencePitch (float hz)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", static_cast<double> (hz));
    return text;
}

std::optional<float> parseReferencePitch (std::string_view text)
{
    while (! text.empty() && text.front() == ' ')
        text.remove_prefix (1);
    while (! text.empty() && text.back() == ' ')
        text.remove_suffix (1);

    double value = 0.0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end check refuses "440 Hz"; it
    // also reads "inf" and "nan", which isfinite refuses.
    if (error != std::errc() || end != text.data() + text.size() || ! std::isfinite (value))
        return std::nullopt;

    // Rounding comes before the range check: 379.96 becomes 3800 tenths and passes as 380.0, while
    // 379.94 becomes 3799 and is refused.
    const auto tenths = std::round (value * 10.0);
    if (tenths < static_cast<double> (lowestReferencePitchHz) * 10.0 ||
        tenths > static_cast<double> (highestReferencePitchHz) * 10.0)
        return std::nullopt;
    // The nearest float to the tenth, so that "440" and "440.0" are the default to the bit.
    return static_cast<float> (tenths / 10.0);
}

std::string spokenReferencePitch (float hz)
{
    auto text = formatReferencePitch (hz);
    if (text.size() > 2 && text.compare (text.size() - 2, 2, ".0") == 0)
        text.resize (text.size() - 2);
    return text;
}

std::string formatAnchor (std::optional<int> anchorPitchClass)
{
    if (! anchorPitchClass.has_value())
        return "root";
    return flatNames[static_cast<size_t> (pitchClass (*anchorPitchClass))];
}

// The outer optional says whether the text was read; the inner one is the anchor, empty for the
// root.
std::optional<std::optional<int>> parseAnchor (std::string_view text)
{
    if (text == "root")
        return std::optional<int> {};
    // A pitch class is a note name without its octave: read it as one in octave 4.
    if (text.empty() || text.find_first_of ("0123456789+-") != std::string_view::npos)
        return std::nullopt;
    // With digits refused above, "C1" can't turn into "C14" here.
    const auto note = parseMidiNote (std::string (text) + "4");
    if (! note.has_value())
        return std::nullopt;
    return std::optional<int> { pitchClass (static_cast<int> (*note)) };
}

// For +2, pitchClass (-2) is 10, hence "in Bb (+2)". Only the plus is added by hand, since
// to_string writes a minus itself.
std::string describeTransposition (int semitones)
{
    if (semitones == 0)
        return "concert pitch";
    // The instrument's key: the sounding pitch class of its written C.
    return std::string ("in ") + flatNames[static_cast<size_t> (pitchClass (-semitones))] + " (" +
           (semitones > 0 ? "+" : "") + std::to_string (semitones) + ")";
}

std::string summariseYardstick (const YardstickChoice& choice, TuningSystem tuningSystem, int transposition)
{
    const auto tuning =
        choice.tuning.has_value() ? choice.tuning->describe() : tuningSystemNames[static_cast<size_t> (tuningSystem)];
    return "A4 " + spokenReferencePitch (choice.a4Hz) + " \xc2\xb7 " + tuning + " \xc2\xb7 " +
           describeTransposition (transposition);
}
std::optional<TuningChoice> storedTuning (const StoredValueOf& valueOf)
{
    std::optional<TuningChoice> tuning;
    if (const auto name = valueOf (storedYardstickKeys::temperament))
    {
        if (const auto temperament = temperamentNamed (*name))
            tuning = TuningChoice::builtIn (*temperament);
    }
    else if (const auto text = valueOf (storedYardstickKeys::scalaFile))
    {
        auto read = TuningChoice::fromScalaFile (*text, valueOf (storedYardstickKeys::scalaFileName).value_or (""));
        if (auto* chosen = std::get_if<TuningChoice> (&read))
            tuning = std::move (*chosen);
    }
    if (const auto anchorText = valueOf (storedYardstickKeys::tuningAnchor); tuning && anchorText)
        if (const auto anchor = parseAnchor (*anchorText))
            tuning->anchorPitchClass = *anchor;
    return tuning;
}
} // namespace corvane
