// corvane-analyze: the plug-in's pitch analysis over audio files, as CSV on standard output:
// a row per frame, a summary per note of the scale or a row per note as played, and on
// request a picture of each take.
#include "AnalyzeOptions.h"
#include "Diagnostics.h"
#include "PicturePlan.h"
#include "ProgressLine.h"
#include "Usage.h"

#include "analysis/FrameMeasurements.h"
#include "analysis/HighestNote.h"
#include "analysis/PitchDetector.h"
#include "melody/MelodyCsv.h"
#include "melody/MelodyFile.h"
#include "melody/MelodyVerdicts.h"
#include "plot/PngFile.h"
#include "plot/TakePlot.h"
#include "review/CsvOutput.h"
#include "review/ReviewThreads.h"
#include "review/TakeFile.h"
#include "review/TakeSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <variant>

namespace
{
using namespace corvane::analyze;
using namespace corvane::review;

/** Everything one input gave: its CSV text and its lines for standard error. */
struct TakeResult
{
    std::string csv;
    std::vector<Diagnostic> diagnostics;

    bool failed() const
    {
        // Only diagnostics marked as failures count, so a take with mere notes or warnings does
        // not change the exit status.
        return std::any_of (diagnostics.begin(), diagnostics.end(), [] (const auto& d) { return d.failure; });
    }
};

/** The file an input's path names, relative to the working folder. */
juce::File fileOf (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

/** The inputs that are streams, by their paths, with all they held. */
using StreamBytes = std::map<std::string, juce::MemoryBlock>;

/** The bytes read beforehand for an input, or none for a file read in its turn. */
const juce::MemoryBlock* bytesOf (const StreamBytes& streams, const std::string& path)
{
    const auto found = streams.find (path);
    return found == streams.end() ? nullptr : &found->second;
}

/** Opens a file or the bytes read from a stream; an error text when it is not audio that can
    be read. */
std::variant<TakeAudio, std::string> openInput (const std::string& path, const juce::MemoryBlock* streamBytes,
                                                juce::AudioFormatManager& formats)
{
    if (streamBytes != nullptr)
        return openTakeStream (std::make_unique<juce::MemoryInputStream> (*streamBytes, false), true, quote (path),
                               formats);
    return openTakeFile (fileOf (path), quote (path), formats);
}

std::string formattedSeconds (double seconds)
{
    return fixedPoint (seconds, 2) + " s";
}

/** How long a take was loud without a pitch, when it was: what a note above the detector's
    range sounds like to it, so the line points at --highest while that can go higher. */
std::optional<std::string> loudWithoutPitchNote (const std::string& path, double seconds, double sampleRate,
                                                 int highestNote)
{
    if (seconds <= 0.0)
        return std::nullopt;

    const auto inForce = corvane::highestNoteCarried (highestNote, sampleRate);
    const auto highestPossible = corvane::highestNoteCarried (corvane::highestNoteChoices.last, sampleRate);
    auto text = quote (path) + " has " + formattedSeconds (seconds) +
                " of loud audio without a pitch (noise, several notes at once, or notes above " + noteName (inForce);
    if (inForce < highestPossible)
        text += ", which --highest can raise up to " + noteName (highestPossible);
    return text + ")";
}

/** The name a picture's title gives the take: the file's, without its folders. */
std::string takeName (const std::string& path)
{
    return path == "-" ? std::string ("standard input") : std::filesystem::path (path).filename().string();
}

/** The take's rows: its summary, its notes, its track or the plug-in's frames with the
    frequency the frame rows' settings chose. */
void writeCsv (std::ostream& csv, const std::string& path, const ReviewedTake& take, const AnalysisSettings& settings,
               const Options& options, bool withFileColumn)
{
    if (options.summary)
        writeSummaryRows (csv, path, take.summary, take.track.clock, settings.naming, settings.scale);
    else if (options.notes)
        writeNoteRows (csv, path, take.notes, take.track.clock, settings.naming, settings.scale);
    else if (options.track)
        writeTrackRows (csv, path, take.track);
    else
        writeFrameRows (csv, take.frames.rows (settings.frequency), take.sampleRate, settings.naming, settings.scale,
                        withFileColumn ? std::optional<std::string> (path) : std::nullopt);
}

/** The settings a take recorded by the app keeps beside it, which its review uses unless an
    option replaces one of them; a note says where they came from. */
std::optional<TakeSettings> storedSettingsOf (const std::string& path, std::vector<Diagnostic>& diagnostics)
{
    if (path == "-")
        return std::nullopt;
    const juce::File stored (juce::File::getCurrentWorkingDirectory().getChildFile (
        juce::String::fromUTF8 (takeSettingsPathOf (path).c_str())));
    if (! stored.existsAsFile())
        return std::nullopt;
    diagnostics.push_back (Diagnostic::note (quote (path) + " is analysed with the settings kept beside it in " +
                                             quote (stored.getFileName().toStdString()) +
                                             "; options given replace them one by one"));
    return readTakeSettings (stored.loadFileAsString().toStdString());
}

/** The take against the melody, or the line that says why it cannot be judged. */
std::variant<corvane::melody::Judgement, std::string> judgedAgainst (const corvane::melody::WrittenMelody& melody,
                                                                     const std::string& path, const PitchTrack& track,
                                                                     const AnalysisSettings& settings,
                                                                     const Options& options)
{
    const auto sung = corvane::melody::sungNotesOf (track, settings);
    if (sung.empty())
        return quote (path) + " has no notes to judge against the melody";
    auto judgement = corvane::melody::judgeTake (melody, sung, settings, options.melodyOffsetSeconds);
    if (judgement.matchedNothing())
        return quote (path) + " matches none of the melody's notes";
    return judgement;
}

std::string matchedNote (const std::string& path, const corvane::melody::TimeMap& map)
{
    return quote (path) + " is matched to the melody " + (map.shiftSeconds < 0.0 ? "" : "+") +
           fixedPoint (map.shiftSeconds, 2) + " s into it, sung at " + fixedPoint (100.0 / map.tempo, 0) +
           " % of the written tempo";
}

/** The lines that tell what the review found in the take's audio, in the order they are
    reported: a truncated file, the settings it was reviewed with, a highest note lowered, a
    failed reading, clipping, samples that are not numbers, loud audio without a pitch. */
std::vector<Diagnostic> findingsOf (const std::string& path, const ReviewedTake& take, const AnalysisSettings& settings,
                                    const std::vector<Diagnostic>& settingsNotes)
{
    std::vector<Diagnostic> lines;
    const auto& findings = take.findings;
    const auto sampleRate = take.sampleRate;
    const auto secondsOf = [sampleRate] (juce::int64 frames)
    { return formattedSeconds (static_cast<double> (frames) / sampleRate); };
    if (const auto& truncation = findings.truncation)
        lines.push_back (Diagnostic::error (quote (path) + " is truncated: its header promises " +
                                            secondsOf (truncation->framesPromised) + " of audio, the file holds " +
                                            secondsOf (truncation->framesPresent) + "; analysed what is there"));
    lines.insert (lines.end(), settingsNotes.begin(), settingsNotes.end());
    if (const auto carried = corvane::highestNoteCarried (settings.highestNote, sampleRate);
        carried < settings.highestNote)
        lines.push_back (Diagnostic::note (quote (path) + " is sampled at " + fixedPoint (sampleRate, 0) +
                                           " Hz, which carries notes up to " + noteName (carried) + "; --highest " +
                                           noteName (settings.highestNote) + " lowered to " + noteName (carried)));
    if (findings.readingFailed)
        lines.push_back (Diagnostic::error ("reading " + quote (path) + " failed"));
    if (findings.firstFullScale.has_value())
        lines.push_back (Diagnostic::warning (quote (path) + " reaches full scale (clipping) from " +
                                              secondsOf (*findings.firstFullScale) +
                                              "; the clipping column looks only at each frame's last " +
                                              std::to_string (corvane::levelSpanLength) + " samples"));
    if (const auto nonFinite = findings.nonFiniteSamples; nonFinite > 0)
        lines.push_back (Diagnostic::warning (quote (path) + " holds " + std::to_string (nonFinite) +
                                              (nonFinite == 1 ? " sample that is" : " samples that are") +
                                              " not a number (NaN or infinite); analysed as silence"));
    if (const auto unpitched =
            loudWithoutPitchNote (path, findings.loudWithoutPitchSeconds, sampleRate, settings.highestNote))
        lines.push_back (Diagnostic::note (*unpitched));
    return lines;
}

TakeResult analyseInput (const std::string& path, const juce::MemoryBlock* streamBytes, const Options& options,
                         const corvane::melody::WrittenMelody* melody, const std::string& picture, bool withFileColumn,
                         ProgressLine& progress)
{
    TakeResult result;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto opened = openInput (path, streamBytes, formats);
    if (auto* error = std::get_if<std::string> (&opened))
    {
        result.diagnostics.push_back (Diagnostic::error (*error));
        return result;
    }
    auto& input = std::get<TakeAudio> (opened);

    // The frame rows' settings (their frequency the smoothed line or, with --raw, the
    // detector's) and the figures' (their frequency the review track or the smoothed line).
    std::vector<Diagnostic> settingsNotes;
    const auto settings = options.analysisSettings (storedSettingsOf (path, settingsNotes));
    auto figureSettings = settings;
    figureSettings.frequency = options.track ? FrequencySource::reviewTrack : options.figureSource();

    ReviewRequest request;
    request.figures = options.summary || options.notes || options.track || melody != nullptr || ! picture.empty();
    const auto sampleRate = input.reader->sampleRate;
    const auto framesInAll =
        static_cast<double> (input.framesPresentIfTruncated().value_or (input.reader->lengthInSamples));
    long long framesCounted = 0;
    const auto reviewed = reviewTakeAudio (
        input, figureSettings,
        [&] (double share)
        {
            const auto frames = std::llround (share * framesInAll);
            progress.addSamples (frames - framesCounted, sampleRate);
            framesCounted = frames;
            return true;
        },
        request);
    const auto& take = *reviewed.take;
    result.diagnostics = findingsOf (path, take, settings, settingsNotes);

    std::ostringstream csv;
    std::vector<WrittenBox> written;
    if (melody != nullptr)
    {
        auto judged = judgedAgainst (*melody, path, take.track, figureSettings, options);
        if (auto* why = std::get_if<std::string> (&judged))
        {
            result.diagnostics.push_back (Diagnostic::error (*why));
            return result;
        }
        const auto& judgement = std::get<corvane::melody::Judgement> (judged);
        result.diagnostics.push_back (Diagnostic::note (matchedNote (path, judgement.map)));
        corvane::melody::writeMelodyRows (csv, path, judgement, settings);
        written = corvane::melody::writtenBoxesOf (judgement, figureSettings);
    }
    else
        writeCsv (csv, path, take, settings, options, withFileColumn);
    result.csv = csv.str();

    if (! picture.empty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (picture));
        if (! corvane::writePng (drawTakePicture (take.track, static_cast<double> (take.framesPresent) / sampleRate,
                                                  figureSettings, { takeName (path), take.notes, written }),
                                 file))
            result.diagnostics.push_back (
                Diagnostic::error ("could not write the picture " + quote (file.getFullPathName().toStdString())));
    }
    return result;
}

/** The whole of standard input, for the input named "-". */
juce::MemoryBlock readStandardInput()
{
    juce::MemoryBlock data;
    char chunk[65536];
    // fread returns 0 at the end of the input or on an error, and either ends the loop. The bytes
    // are kept because the stream can be consumed only once, while the input may be opened twice:
    // for its length and for its analysis.
    for (std::size_t got; (got = std::fread (chunk, 1, sizeof (chunk), stdin)) > 0;)
        data.append (chunk, got);
    return data;
}

/** The streams among the inputs, read whole before any is analysed: standard input ("-") and
    every stream named (a named pipe, /dev/stdin, a process substitution), each once however
    often it is named, since a stream can be read only once. A stream that cannot be read is
    left out, and its error comes with its turn. */
StreamBytes readStreams (const std::vector<std::string>& paths)
{
    StreamBytes streams;
    for (const auto& path : paths)
    {
        if (streams.count (path) > 0)
            continue;
        if (path == "-")
            streams.emplace (path, readStandardInput());
        else if (isStream (fileOf (path)))
            if (auto bytes = readWholeStream (fileOf (path)))
                streams.emplace (path, std::move (*bytes));
    }
    return streams;
}

/** The length of all the inputs' audio, for the progress line; inputs that cannot be opened
    count nothing (their error comes with their turn). */
double audioSeconds (const std::vector<std::string>& paths, const StreamBytes& streams)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    double seconds = 0.0;
    for (const auto& path : paths)
    {
        auto opened = openInput (path, bytesOf (streams, path), formats);
        if (auto* input = std::get_if<TakeAudio> (&opened))
            seconds += static_cast<double> (input->reader->lengthInSamples) / input->reader->sampleRate;
    }
    return seconds;
}

std::string csvHeader (const Options& options, bool withFileColumn)
{
    if (! options.melodyPath.empty())
        return corvane::melody::melodyCsvHeader;
    if (options.summary)
        return summaryCsvHeader;
    if (options.notes)
        return notesCsvHeader;
    if (options.track)
        return trackCsvHeader;
    return frameCsvHeader (withFileColumn);
}

int analyseInputs (const Options& options, const corvane::melody::WrittenMelody* melody)
{
    const auto plan = planPictures (options);
    if (! plan.error.empty())
    {
        report (Diagnostic::error (plan.error));
        return 2;
    }
    for (const auto& note : plan.notes)
        report (Diagnostic::note (note));

    const auto& paths = options.inputPaths;
    const auto withFileColumn = paths.size() > 1;
    const auto streams = readStreams (paths);

    const auto showProgress = ! options.quiet && isatty (STDERR_FILENO) != 0;
    ProgressLine progress (static_cast<int> (paths.size()), showProgress ? audioSeconds (paths, streams) : 0.0,
                           showProgress);

    // Each input's analysis is independent: a pool as large as the machine works through them,
    // and the results are written strictly in the order the inputs were given.
    std::vector<std::promise<TakeResult>> promises (paths.size());
    std::vector<std::future<TakeResult>> futures;
    for (auto& promise : promises)
        futures.push_back (promise.get_future());

    std::atomic<std::size_t> next { 0 };
    // The inputs read side by side share the review's threads, which spread each take over the
    // cores: one thread per core reads, so that even many short files keep every core busy.
    const auto workers = std::clamp<std::size_t> (static_cast<std::size_t> (availableCores()), 1, paths.size());
    std::vector<std::thread> pool;
    for (std::size_t w = 0; w < workers; ++w)
        pool.emplace_back (
            [&]
            {
                for (std::size_t i; (i = next++) < paths.size();)
                {
                    promises[i].set_value (analyseInput (paths[i], bytesOf (streams, paths[i]), options, melody,
                                                         plan.pictures[i], withFileColumn, progress));
                    progress.fileDone();
                }
            });

    std::ios::sync_with_stdio (false);
    bool headerWritten = false;
    bool anyFailed = false;
    for (auto& future : futures)
    {
        const auto result = future.get();
        if (! result.csv.empty() || ! result.failed())
        {
            if (! headerWritten)
                std::cout << csvHeader (options, withFileColumn) << '\n';
            headerWritten = true;
            std::cout << result.csv;
        }
        std::cout.flush();
        progress.whileClear (
            [&]
            {
                for (const auto& diagnostic : result.diagnostics)
                    report (diagnostic);
            });
        anyFailed = anyFailed || result.failed();
    }
    for (auto& worker : pool)
        worker.join();
    progress.finish();

    if (! std::cout.good())
    {
        report (Diagnostic::error ("could not write the output"));
        return 1;
    }
    return anyFailed ? 1 : 0;
}
} // namespace

int main (int argc, char** argv)
{
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    const auto parsed = parseArguments (arguments);
    if (! parsed.options.has_value())
    {
        report (Diagnostic::error (parsed.error));
        return 2;
    }

    if (parsed.options->help)
    {
        std::cout << usage();
        return 0;
    }
    if (parsed.options->version)
    {
        std::cout << "corvane-analyze " << CORVANE_VERSION << '\n';
        return 0;
    }
    for (const auto& warning : parsed.warnings)
        report (Diagnostic::note (warning));

    auto options = *parsed.options;
    if (const auto error = options.readTuningFile())
    {
        report (Diagnostic::error (*error));
        return 2;
    }
    std::optional<corvane::melody::WrittenMelody> melody;
    if (! options.melodyPath.empty())
    {
        auto read = corvane::melody::readMelodyFile (options.melodyPath, options.melodyTrack);
        if (auto* why = std::get_if<std::string> (&read))
        {
            report (Diagnostic::error ("melody file " + quote (options.melodyPath) + ": " + *why));
            return 2;
        }
        melody = std::get<corvane::melody::WrittenMelody> (std::move (read));
        if (melody->chordsReducedToTopLine)
            report (Diagnostic::note ("melody file " + quote (options.melodyPath) + ": " + melody->part +
                                      " holds chords; the top note of each is the melody"));
    }
    return analyseInputs (options, melody ? &*melody : nullptr);
}
