#pragma once

#include "OptionTexts.h"

#include "review/AnalysisSettings.h"
#include "review/AudioFileHeader.h"
#include "review/TakeSettings.h"
#include "theory/YardstickChoice.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::analyze
{
/** What the command line asks for. */
struct Options
{
    std::vector<std::string> inputPaths; // in the order given; "-" is standard input
    /** The settings the options give, each at its default unless given: --root, --scale,
        --tuning (a file's tuning is read later), --a4, --spelling, --transpose, --key-spelling
        and --highest. */
    review::TakeSettings settings;
    std::string tuningFile;                       // --tuning FILE.scl, read before the analysis
    std::optional<std::optional<int>> tuningFrom; // --tuning-from: a pitch class, or the root
    bool raw = false;                             // --raw: the detector's frequency, in the frame rows as well
    bool smoothed = false;                        // --smoothed: the plug-in's smoothed line, in the figures as well
    bool summary = false;
    bool notes = false;
    bool track = false;                        // --track: the review's pitch track, a row per step
    std::string plotPath;                      // --plot: one picture of the one input
    std::string plotDirectory;                 // --plot-dir: a picture per input, named after it
    std::string melodyPath;                    // --melody: a Standard MIDI File each take is judged against
    std::optional<int> melodyTrack;            // --melody-track: its track (or channel), from 1
    std::optional<double> melodyOffsetSeconds; // --melody-offset: where its start lies in the take
    bool quiet = false;
    bool help = false;
    bool version = false;

    /** The setting options given on the command line, by name ("--root"). */
    std::set<std::string> given;

    /** The settings these options ask for: all of them, or, for a take whose settings were
        stored beside it, those stored with the ones given on the command line in their place. */
    review::TakeSettings takeSettings (const std::optional<review::TakeSettings>& stored = std::nullopt) const;

    /** The analysis of takeSettings, with the frequency the frame rows report: the smoothed
        one unless --raw. */
    review::AnalysisSettings analysisSettings (const std::optional<review::TakeSettings>& stored = std::nullopt) const;

    /** Reads the --tuning file into the yardstick, anchored as --tuning-from says; the
        reader's message, naming the line, when the file cannot be used. */
    std::optional<std::string> readTuningFile();

    /** The track the figures (--summary, --notes) and the picture are made from: the review's
        own unless --smoothed, since the plug-in's smoothing lags each note change. */
    review::FrequencySource figureSource() const noexcept;
};

/** The outcome of reading the arguments: options, or a one-line error; and one-line notes on
    what was adjusted on the way (a root outside the plug-in's range, say). */
struct ParseResult
{
    std::optional<Options> options;
    std::string error;
    std::vector<std::string> warnings;
};

/** Reads the arguments after the program name, from left to right: the first problem met is
    the one reported, and --help or --version ends the reading where it stands. */
ParseResult parseArguments (const std::vector<std::string>& arguments);

/** A root note as parseMidiNote reads it, clamped to the range the plug-in allows. */
std::optional<int> parseRootNote (const std::string& text);

/** The scale whose choice label matches, ignoring case. */
std::optional<Scale> parseScale (const std::string& text);

/** The audio formats the tool reads, for --help and errors. */
inline constexpr const char* readableFormats = review::readableAudioFormats;
} // namespace corvane::analyze
