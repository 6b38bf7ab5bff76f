#pragma once

#include "theory/NoteNaming.h"
#include "theory/Temperament.h"
#include "theory/Tuning.h"
#include "theory/Yardstick.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace corvane
{
/** A tuning chosen to replace the tuning system, as the musician chose it: a built-in
    temperament, or the whole text of a Scala file (kept, so that a saved project never
    depends on the file staying where it was), and where its first degree lies. */
struct TuningChoice
{
    std::optional<Temperament> temperament; // a built-in temperament, or
    std::string scalaText;                  // a Scala file's text when there is none
    std::string scalaName;                  // the file's name, shown for it
    std::optional<int> anchorPitchClass;    // 0..11; empty: on the root

    bool operator== (const TuningChoice& other) const noexcept = default;

    /** A built-in temperament, anchored on C, where it is tuned from. */
    static TuningChoice builtIn (Temperament temperament);

    /** A Scala file's text, anchored on the root; or the reader's message when it is refused. */
    static std::variant<TuningChoice, std::string> fromScalaFile (std::string_view text, std::string_view fileName);

    /** The Scala file at a path, read once and named by its file name; or the reader's message
        when it cannot be read or is refused, the same words wherever the file was chosen. */
    static std::variant<TuningChoice, std::string> fromScalaFileAt (const std::filesystem::path& path);

    /** The pitch classes of the tuning, empty when its text no longer reads. */
    std::optional<AnchoredTuning> anchored() const;

    /** How the tuning is shown: "Werckmeister III from C", "meantone.scl from the root". */
    std::string describe() const;
};

/** The reference pitch and tuning in force, as chosen. */
struct YardstickChoice
{
    float a4Hz = defaultReferencePitchHz;
    std::optional<TuningChoice> tuning;

    bool operator== (const YardstickChoice& other) const noexcept = default;

    /** What the analysis measures against. */
    Yardstick yardstick() const;
};

/** The reference pitch as it is written and read: one decimal, "442.0". */
std::string formatReferencePitch (float hz);

/** A reference pitch typed or stored: a number from lowestReferencePitchHz to
    highestReferencePitchHz, taken to the nearest 0.1 Hz; nothing for anything else. */
std::optional<float> parseReferencePitch (std::string_view text);

/** The reference pitch as a musician says it: "442", "415.3". */
std::string spokenReferencePitch (float hz);

/** An anchor as it is written and read: "root", or a pitch class's name ("C", "F#", "Bb"). */
std::string formatAnchor (std::optional<int> anchorPitchClass);
std::optional<std::optional<int>> parseAnchor (std::string_view text);

/** The name of an instrument's key for a transposition: "in Bb (+2)"; "concert pitch" at 0. */
std::string describeTransposition (int semitones);

/** The keys a yardstick is kept under, in the plug-in's saved state and in a take's settings
    file alike, each value in the form the functions above write and read. */
namespace storedYardstickKeys
{
    inline constexpr const char* referencePitch = "referencePitch";
    inline constexpr const char* temperament = "temperament";
    inline constexpr const char* scalaFile = "scalaFile";
    inline constexpr const char* scalaFileName = "scalaFileName";
    inline constexpr const char* tuningAnchor = "tuningAnchor";
    inline constexpr const char* transposition = "transposition";
    inline constexpr const char* spellForKey = "spellForKey";
} // namespace storedYardstickKeys

/** The value kept under a key, or nothing where none is. */
using StoredValueOf = std::function<std::optional<std::string> (const char* key)>;

/** The tuning kept under storedYardstickKeys, when a well-formed one is: a temperament by its
    name, else a Scala file's text with its name; an anchor that does not read keeps the
    tuning's own. The one reader for the saved state and the take settings file. */
std::optional<TuningChoice> storedTuning (const StoredValueOf& valueOf);

/** The yardstick in one line: "A4 442 · Werckmeister III from C · in Bb (+2)". */
std::string summariseYardstick (const YardstickChoice& choice, TuningSystem tuningSystem, int transposition);
} // namespace corvane
