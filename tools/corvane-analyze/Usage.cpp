#include "Usage.h"

#include "AnalyzeOptions.h"
#include "OptionTexts.h"

#include "analysis/FrameMeasurements.h"
#include "analysis/PitchDetector.h"
#include "presentation/Layout.h"
#include "review/CsvOutput.h"
#include "review/NoteEvents.h"
#include "review/TrackGeometry.h"

#include <cmath>

namespace corvane::analyze
{
std::string usage()
{
    using review::fixedPoint;
    // The review track's sizes where they are usually met, at 48 kHz.
    const auto reviewGeometry = review::TrackGeometry::at (48000.0, defaultHighestNote);
    const auto reviewHop = reviewGeometry.hop;
    const auto reviewFrame = reviewGeometry.frameLength;
    const auto noteAt = [] (double hz) { return 69.0 + 12.0 * std::log2 (hz / 440.0); };
    // The notes whose pitch lies within the detector's range.
    const auto lowestHeard = static_cast<int> (std::ceil (noteAt (PitchDetector::lowestAcceptedHz)));
    const auto highestHeard = static_cast<int> (std::floor (noteAt (PitchDetector::highestAcceptedHz)));

    std::string text =
        "usage: corvane-analyze [options] FILE...\n"
        "\n"
        "Analyses the pitch of audio files the way the Corvane plug-in does and writes CSV to\n"
        "standard output: one row per " +
        std::to_string (frameLength) +
        "-sample frame, with --summary one row per note of the scale\n"
        "sung, or with --notes one row per note as played.\n"
        "Reads " +
        std::string (readableFormats) +
        "; FILE '-' reads WAV, FLAC or Ogg Vorbis data\n"
        "from standard input. Several files are analysed in parallel; with more than one, the\n"
        "frame rows start with a file column. Every option may also be written --option=value.\n"
        "\n"
        "options:\n"
        "  --root NOTE        root note: MIDI number or name such as C4 or F#3 (default " +
        std::to_string (defaultRootNote) + " = " + noteName (defaultRootNote) +
        "),\n"
        "                     kept within " +
        rootRange() +
        " as in the plug-in\n"
        "  --scale NAME       scale, any of the plug-in's scale names, case-insensitive (default Major)\n"
        "  --tuning NAME      equal or just: the tuning system (default equal); or a tuning that\n"
        "                     replaces it: a built-in temperament, tuned from C (" +
        temperamentList() +
        "),\n"
        "                     or a Scala file NAME.scl of 12 notes with the period 2/1, tuned\n"
        "                     from the root\n"
        "  --tuning-from NOTE\n"
        "                     where that tuning's first degree lies: a pitch class (C, F#, Bb), with\n"
        "                     A4 at the reference pitch, or root, with the root at its equal-tempered\n"
        "                     pitch\n"
        "  --a4 HZ            reference pitch A4, " +
        formatReferencePitch (lowestReferencePitchHz) + " to " + formatReferencePitch (highestReferencePitchHz) +
        " Hz in steps of 0.1 (default " + formatReferencePitch (defaultReferencePitchHz) +
        ")\n"
        "  --spelling flats|sharps  how note names are written (default flats)\n"
        "  --transpose N      name notes as a transposing instrument reads them: written = sounding\n"
        "                     + N, " +
        std::to_string (lowestTransposition) + " to +" + std::to_string (highestTransposition) +
        " (default 0; Bb clarinet or trumpet +2, A clarinet +3,\n"
        "                     F horn +7, Eb alto sax +9, Bb tenor sax +14); midi_note stays sounding\n"
        "  --key-spelling     spell a seven-note scale's notes with consecutive letters from the\n"
        "                     root's (D major: F#, C#; D minor: Bb); --spelling spells the root\n"
        "  --highest NOTE|HZ  the highest note heard, " +
        highestNoteRange() + " (default " + noteName (defaultHighestNote) + "), for a violin, flute,\n" +
        "                     piccolo or soprano above " + noteName (defaultHighestNote) +
        ": a name such as C7, or a frequency in Hz\n"
        "                     such as 2093 that stands for its nearest note; lowered, with a note\n"
        "                     on standard error, where the sample rate cannot carry it (" +
        noteName (highestNoteChoices.last) + " needs\n                     " +
        fixedPoint (2.0 * PitchDetector::highestSearchedHz * highestNoteFactor (highestNoteChoices.last), 0) +
        " Hz)\n"
        "  --raw              frame rows give the detector's unsmoothed frequency, which shows\n"
        "                     vibrato and note changes as they are\n"
        "  --smoothed         figures and picture from the plug-in's smoothed line instead of the\n"
        "                     review's track; it lags each note change and hides vibrato\n"
        "  --summary          per file, one row per note of the scale and an 'all' row: frames,\n"
        "                     seconds, median, mean and spread (interquartile range) of the cents,\n"
        "                     and the share of frames within the plug-in's in-tune window of +-" +
        fixedPoint (inTuneWindowCents, 0) +
        " cents\n"
        "  --notes            per file, one row per note as played, in order of time:\n"
        "                     start_s,end_s,note,midi_note,degree and the --summary's figures\n"
        "                     (not with --summary; see 'Notes as played' below)\n"
        "  --track            per file, one row per step of the review's pitch track:\n"
        "                     file,time_s,frequency_hz,confidence, time_s the centre of the step's\n"
        "                     frame, confidence 0..1 (not with --summary or --notes)\n"
        "  --melody MIDI      judge each take against the written melody of a Standard MIDI File\n"
        "                     (type 0 or 1, sounding pitches, at most 4 MB and 10000 notes): one row\n"
        "                     per written note (not with --summary, --notes or --track; see 'Singing\n"
        "                     against a melody' below)\n"
        "  --melody-track N   the file's track that holds the melody, from 1 (default the first with\n"
        "                     notes outside channel 10, the drums'); in a file of one track, a channel\n"
        "  --melody-offset S  the melody starts S seconds into the take, instead of where the take's\n"
        "                     notes say\n"
        "  --plot PNG         draw a picture of the whole take (one input file; the folder must\n"
        "                     exist and PNG must not be an input); with --melody, the written notes\n"
        "                     as boxes behind the pitch, each in the colour of its verdict\n"
        "  --plot-dir DIR     draw a picture of each input as DIR/<name>.png (DIR must exist);\n"
        "                     inputs of the same name get NAME-2.png, NAME-3.png..., each reported\n"
        "  --quiet            no progress line on a terminal\n"
        "  --version          show the version\n"
        "  --help             show this text\n"
        "\n"
        "What it hears: pitches from about " +
        fixedPoint (PitchDetector::lowestAcceptedHz, 1) + " Hz to " + fixedPoint (PitchDetector::highestAcceptedHz, 0) +
        " Hz (" + noteName (lowestHeard) + " to " + noteName (highestHeard) + "), with --highest " +
        noteName (highestNoteChoices.last) + " up to\n" +
        fixedPoint (PitchDetector::highestAcceptedHzFor (highestNoteChoices.last), 0) +
        " Hz; a tone above the range is reported an octave or more lower, or not at all\n"
        "(the seconds of loud audio without a pitch are counted in a note on standard error). A\n"
        "note outside the scale is reported as the nearest scale step with a large deviation\n"
        "(C#4 in C major reads as D4 -100). Level, peak, RMS and clipping look at each frame's\n"
        "last " +
        std::to_string (levelSpanLength) +
        " samples, as the plug-in's meter does. Samples that are not numbers (NaN,\n"
        "infinite) are read as silence and counted in a warning. A WAV or AIFF file whose size\n"
        "fields hold a placeholder (0, 0x7FFFF000, 0x7FFFFFFF, 0xFFFFFFFF, as left by streaming\n"
        "recorders), and standard input whatever its sizes say, is read to its end; a file that\n"
        "holds less than its real sizes promise is reported as truncated.\n"
        "\n"
        "Figures, notes and pictures come from the review's own pitch track: a step every " +
        std::to_string (reviewHop) +
        " samples\n"
        "(about " +
        millisecondsText (reviewHop / 48000.0) + " at 48 kHz), each over a frame of " + std::to_string (reviewFrame) +
        " samples and timed at its centre; the path\n"
        "through each step's candidate periods with the fewest unlikely jumps, so that neither a\n"
        "weak fundamental nor a lone glitch moves it an octave. A note that begins while those\n"
        "before it still ring (a room's tail, a release), louder or legato, is heard through what\n"
        "it adds to them, so the ring does not pull it an octave or a twelfth down. --summary\n"
        "counts its steps as frames. The frame rows (default, --raw) are the plug-in's own\n"
        "analysis; their time_s is where the frame's first sample lies.\n"
        "\n"
        "Notes as played (--notes, and the labels of the picture): only steps with a pitch loud\n"
        "enough to analyse count. A pitch of " +
        millisecondsText (review::noteRules::longestGlitch) + " or less, more than " +
        fixedPoint (review::noteRules::glitchCents, 0) +
        " cents from the pitch on both\n"
        "sides, is a glitch: it neither ends, splits nor renames the note around it. A break in the\n"
        "pitch shorter than " +
        millisecondsText (review::noteRules::shortestRest) +
        " is a dropout within a note; a longer one is a rest, which ends it.\n"
        "The same pitch again is a new note where the level between dips " +
        fixedPoint (review::noteRules::repeatDipDecibels, 0) + " dB below both for\n" +
        millisecondsText (review::noteRules::repeatDipSeconds) + " or more, or where a fresh onset (a rise of " +
        fixedPoint (review::noteRules::onsetRiseDecibels, 0) + " dB within " +
        millisecondsText (review::noteRules::onsetRiseSeconds) +
        ") starts it;\n"
        "what follows a note on its pitch without such a dip (its release, a room's tail, a soft\n"
        "start that swells) stays part of it.\n"
        "Each step's pitch is the median over " +
        millisecondsText (review::noteRules::medianReach) +
        " either side and names its nearest scale step;\n"
        "stretches on two steps whose medians lie less than " +
        fixedPoint (review::noteRules::sameNoteWithinCents, 0) +
        " cents apart are one note wavering\n"
        "between them (vibrato up to +-50 cents at 4 to 8 Hz; its median is its centre), unless\n"
        "each holds its pitch within " +
        fixedPoint (review::noteRules::heldWithinCents, 0) + " cents and they lie more than " +
        fixedPoint (review::noteRules::steadyCents, 0) +
        " cents apart: a step\n"
        "played, however small. A stretch shorter than " +
        millisecondsText (review::noteRules::shortestNote) + " or sliding faster than " +
        fixedPoint (review::noteRules::slideCentsPerSecond, 0) +
        " cents a\n"
        "second is not a note (an onset, a glide); notes on one step with only such stretches\n"
        "between them are one note. A note begins where its pitch comes within " +
        fixedPoint (review::noteRules::arrivalCents, 0) +
        " cents of its\n"
        "median, though its level may still be rising, or earlier where its sound rises out of\n"
        "silence. So notes of 60 ms and longer are found and a step of a semitone or more is two\n"
        "notes. Limits: a repeat with neither a dip nor an onset between is one note; shorter\n"
        "notes (trills, grace notes) may be missed; a glide slower than " +
        fixedPoint (review::noteRules::slideCentsPerSecond, 0) +
        " cents a second reads\n"
        "as the notes it passes; one pitch at a time.\n"
        "\n"
        "Singing against a melody (--melody): the take's notes as played are matched, in order, to\n"
        "the melody's: the shift of the take's start and its tempo (up to a fifth slower or faster\n"
        "than written) are found where the most notes land on written notes of their pitch, then\n"
        "each written note is matched to a note sung near its place and pitch, or to none, by\n"
        "dynamic programming, following the take's drift. A chord keeps its top note. The rows:\n"
        "file,index,written_note,midi_note,sung_note,written_start_s,sung_start_s,timing_ms,\n"
        "written_length_s,sung_length_s,median_cents,in_tune_percent,verdict. index counts the\n"
        "written notes from 0; written_note is named as written (--transpose, --spelling), midi_note\n"
        "is sounding; written_start_s and written_length_s are where the shift and tempo found put\n"
        "the note in the take; timing_ms is how late the sung onset is (early is negative);\n"
        "median_cents is from the written pitch in the yardstick given (--a4, --tuning), and\n"
        "verdict is in_tune (strictly within +-" +
        fixedPoint (inTuneWindowCents, 0) +
        " cents), sharp or flat (up to 50 cents), wrong_note\n"
        "(another note sung: sung_note and median_cents are that note's), missed (nothing sung;\n"
        "the sung fields empty) or extra (a note sung where none was written: a row with an empty\n"
        "index after the written note before it). Last comes the row 'all': the written notes\n"
        "missed and wrong in written_note and sung_note, the shift in sung_start_s, the median\n"
        "timing_ms and median_cents, and the share of written notes in tune. A take with no notes,\n"
        "or none that match the melody, is a failure (status 1).\n"
        "\n"
        "Exit status: 0 when every file was analysed, 1 when a file failed, 2 for a usage error.\n"
        "\n"
        "scales:";
    for (const auto* name : scaleNames)
        text += std::string (" \"") + name + "\"";
    return text + "\n";
}

} // namespace corvane::analyze
