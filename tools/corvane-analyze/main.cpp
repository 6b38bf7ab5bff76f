// corvane-analyze: the plug-in's pitch analysis over audio files, as CSV on standard output:
// a row per frame, or a summary per note sung, and on request a picture of each take.
#include "AnalyzeOptions.h"
#include "Diagnostics.h"
#include "ProgressLine.h"

#include "analysis/FrameMeasurements.h"
#include "plot/PngFile.h"
#include "plot/TakePlot.h"
#include "review/AudioFileHeader.h"
#include "review/CsvOutput.h"
#include "review/StreamAnalyser.h"
#include "review/TakeSummary.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <variant>

namespace
{
using namespace corvane::analyze;
using namespace corvane::review;

// The host block size the plug-in most often sees; the channel choice is made per block.
constexpr int blockSize = 512;

// The largest 16-bit sample: a sample this large reached the top of its format's range.
constexpr float fullScale = 32767.0f / 32768.0f;

constexpr std::size_t headerBytes = 65536;

/** Everything one input gave: its CSV text and its lines for standard error. */
struct TakeResult
{
    std::string csv;
    std::vector<Diagnostic> diagnostics;

    bool failed() const
    {
        return std::any_of (diagnostics.begin(), diagnostics.end(), [] (const auto& d) { return d.failure; });
    }
};

/** The audio of one input, opened. */
struct OpenedInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    AudioFileHeader header;
    juce::int64 size = 0;
};

/** Opens a file or the bytes read from standard input; an error text when it is not audio
    that can be read. */
std::variant<OpenedInput, std::string> openInput (const std::string& path, const juce::MemoryBlock* standardInput,
                                                  juce::AudioFormatManager& formats)
{
    std::unique_ptr<juce::InputStream> stream;
    OpenedInput input;
    if (standardInput != nullptr)
    {
        stream = std::make_unique<juce::MemoryInputStream> (*standardInput, false);
    }
    else
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
        if (file.isDirectory())
            return quote (path) + " is a directory, not an audio file";
        if (! file.existsAsFile())
            return "no such file " + quote (path);
        stream = file.createInputStream();
        if (stream == nullptr)
            return "cannot read " + quote (path);
    }

    input.size = stream->getTotalLength();
    juce::MemoryBlock start;
    stream->readIntoMemoryBlock (start, static_cast<::ssize_t> (headerBytes));
    stream->setPosition (0);
    input.header = inspectAudioFileHeader (static_cast<const std::uint8_t*> (start.getData()), start.getSize());

    input.reader.reset (formats.createReaderFor (std::move (stream)));
    if (input.reader == nullptr)
    {
        if (! input.header.unreadableForm.empty())
            return quote (path) + " is " + input.header.unreadableForm + ", which cannot be read (it reads " +
                   readableFormats + ")";
        return quote (path) + " is not in a known audio format (" + readableFormats + ")";
    }
    if (input.reader->numChannels == 0 || ! (input.reader->sampleRate > 0.0))
        return quote (path) + " has no audio";
    return input;
}

std::string formattedSeconds (double seconds)
{
    return fixedPoint (seconds, 2) + " s";
}

juce::File pictureFileFor (const std::string& path, const Options& options)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    if (! options.plotPath.empty())
        return here.getChildFile (juce::String (options.plotPath));
    const auto name = path == "-" ? juce::String ("stdin")
                                  : juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();
    return here.getChildFile (juce::String (options.plotDirectory)).getChildFile (name + ".png");
}

TakeResult analyseInput (const std::string& path, const juce::MemoryBlock* standardInput, const Options& options,
                         bool withFileColumn, ProgressLine& progress)
{
    TakeResult result;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto opened = openInput (path, standardInput, formats);
    if (auto* error = std::get_if<std::string> (&opened))
    {
        result.diagnostics.push_back (Diagnostic::error (*error));
        return result;
    }
    auto& input = std::get<OpenedInput> (opened);
    auto& reader = *input.reader;
    const auto sampleRate = reader.sampleRate;
    const auto numChannels = static_cast<int> (reader.numChannels);

    auto length = reader.lengthInSamples;
    const auto present = framesPresentIfTruncated (input.header, input.size);
    if (present.has_value() && *present < length)
    {
        result.diagnostics.push_back (Diagnostic::error (
            quote (path) + " is truncated: its header promises " +
            formattedSeconds (static_cast<double> (length) / sampleRate) + " of audio, the file holds " +
            formattedSeconds (static_cast<double> (*present) / sampleRate) + "; analysed what is there"));
        length = *present;
    }

    const auto settings = options.analysisSettings();
    StreamAnalyser analyser (settings, sampleRate);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    std::optional<juce::int64> firstFullScale;
    for (juce::int64 position = 0; position < length; position += blockSize)
    {
        const auto count = static_cast<int> (std::min<juce::int64> (blockSize, length - position));
        if (! reader.read (&buffer, 0, count, position, true, true))
        {
            result.diagnostics.push_back (Diagnostic::error ("reading " + quote (path) + " failed"));
            break;
        }
        if (! firstFullScale.has_value())
            for (int ch = 0; ch < numChannels; ++ch)
                if (buffer.getMagnitude (ch, 0, count) >= fullScale)
                    firstFullScale = position;
        analyser.addBlock (buffer.getArrayOfReadPointers(), numChannels, count);
        progress.addSamples (count, sampleRate);
    }

    if (firstFullScale.has_value())
        result.diagnostics.push_back (
            Diagnostic::warning (quote (path) + " reaches full scale (clipping) from " +
                                 formattedSeconds (static_cast<double> (*firstFullScale) / sampleRate) +
                                 "; the clipping column looks only at each frame's last " +
                                 std::to_string (corvane::levelSpanLength) + " samples"));

    std::ostringstream csv;
    if (options.summary)
        writeSummaryRows (csv, path, summarise (analyser.rows()), sampleRate, options.spelling, options.scale);
    else
        writeFrameRows (csv, analyser.rows(), sampleRate, options.spelling,
                        withFileColumn ? std::optional<std::string> (path) : std::nullopt);
    result.csv = csv.str();

    if (! options.plotPath.empty() || ! options.plotDirectory.empty())
    {
        const auto file = pictureFileFor (path, options);
        file.getParentDirectory().createDirectory();
        if (! corvane::writePng (
                drawTakePicture (analyser.rows(), sampleRate, static_cast<double> (length) / sampleRate, settings),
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
    for (std::size_t got; (got = std::fread (chunk, 1, sizeof (chunk), stdin)) > 0;)
        data.append (chunk, got);
    return data;
}

/** The length of all the inputs' audio, for the progress line; inputs that cannot be opened
    count nothing (their error comes with their turn). */
double audioSeconds (const std::vector<std::string>& paths, const std::optional<juce::MemoryBlock>& standardInput)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    double seconds = 0.0;
    for (const auto& path : paths)
    {
        auto opened = openInput (path, path == "-" ? &*standardInput : nullptr, formats);
        if (auto* input = std::get_if<OpenedInput> (&opened))
            seconds += static_cast<double> (input->reader->lengthInSamples) / input->reader->sampleRate;
    }
    return seconds;
}

int analyseInputs (const Options& options)
{
    const auto& paths = options.inputPaths;
    const auto withFileColumn = paths.size() > 1;
    const auto standardInput = std::find (paths.begin(), paths.end(), "-") != paths.end()
                                   ? std::optional<juce::MemoryBlock> (readStandardInput())
                                   : std::nullopt;

    const auto showProgress = ! options.quiet && isatty (STDERR_FILENO) != 0;
    ProgressLine progress (static_cast<int> (paths.size()), showProgress ? audioSeconds (paths, standardInput) : 0.0,
                           showProgress);

    // Each input's analysis is independent: a pool as large as the machine works through them,
    // and the results are written strictly in the order the inputs were given.
    std::vector<std::promise<TakeResult>> promises (paths.size());
    std::vector<std::future<TakeResult>> futures;
    for (auto& promise : promises)
        futures.push_back (promise.get_future());

    std::atomic<std::size_t> next { 0 };
    const auto workers = std::clamp<std::size_t> (std::thread::hardware_concurrency(), 1, paths.size());
    std::vector<std::thread> pool;
    for (std::size_t w = 0; w < workers; ++w)
        pool.emplace_back (
            [&]
            {
                for (std::size_t i; (i = next++) < paths.size();)
                {
                    const auto* bytes = paths[i] == "-" ? &*standardInput : nullptr;
                    promises[i].set_value (analyseInput (paths[i], bytes, options, withFileColumn, progress));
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
                std::cout << (options.summary ? std::string (summaryCsvHeader) : frameCsvHeader (withFileColumn))
                          << '\n';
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
    return analyseInputs (*parsed.options);
}
