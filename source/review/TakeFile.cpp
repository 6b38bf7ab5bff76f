#include "review/TakeFile.h"

#include "review/NonFiniteSamples.h"
#include "review/PatchedInputStream.h"
#include "review/UnpitchedAudio.h"

#include <algorithm>
#include <filesystem>

namespace corvane::review
{
namespace
{
    // The largest 16-bit sample: a sample this large reached the top of its format's range.
    constexpr float fullScale = 32767.0f / 32768.0f;

    // Enough of a file's start to hold any header the inspection reads.
    constexpr std::size_t headerBytes = 65536;

    /** How the review's messages name a file: its name, without its folders, between quotes. */
    std::string quotedFileName (const juce::File& file)
    {
        std::string quoted (1, '\'');
        quoted += file.getFileName().toStdString();
        quoted += '\'';
        return quoted;
    }

    /** What reading a take's samples met on the way. */
    struct TakeReading
    {
        juce::int64 framesRead = 0;
        bool failed = false;                       // the reader could not read a block: the rest was not analysed
        bool cancelled = false;                    // the caller asked to stop
        std::optional<juce::int64> firstFullScale; // the first block where a sample reached full scale
        std::int64_t nonFiniteSamples = 0;         // NaN or infinite samples, analysed as silence
    };

    /** Reads the first `length` frames of a take block by block into the analyser, every
        sample that is not a finite number silenced. After each block, carryOn is told how many
        frames it held; returning false stops the reading there. */
    TakeReading readTakeInto (juce::AudioFormatReader& reader, juce::int64 length, ChunkedAnalyser& analyser,
                              const std::function<bool (int framesInBlock)>& carryOn)
    {
        TakeReading reading;
        const auto numChannels = static_cast<int> (reader.numChannels);
        juce::AudioBuffer<float> buffer (numChannels, takeBlockSize);
        for (juce::int64 position = 0; position < length; position += takeBlockSize)
        {
            const auto count = static_cast<int> (std::min<juce::int64> (takeBlockSize, length - position));
            if (! reader.read (&buffer, 0, count, position, true, true))
            {
                reading.failed = true;
                break;
            }
            for (int ch = 0; ch < numChannels; ++ch)
                reading.nonFiniteSamples += silenceNonFiniteSamples (buffer.getWritePointer (ch), count);
            if (! reading.firstFullScale.has_value())
                for (int ch = 0; ch < numChannels; ++ch)
                    if (buffer.getMagnitude (ch, 0, count) >= fullScale)
                        reading.firstFullScale = position;
            analyser.addBlock (buffer.getArrayOfReadPointers(), numChannels, count);
            reading.framesRead = position + count;
            if (! carryOn (count))
            {
                reading.cancelled = true;
                break;
            }
        }
        return reading;
    }
} // namespace

std::optional<juce::int64> TakeAudio::framesPresentIfTruncated() const
{
    if (readToEnd || reader == nullptr)
        return std::nullopt;
    // The qualifier is needed: inside this member the bare name would find the member itself and
    // hide the free function.
    const auto present = review::framesPresentIfTruncated (header, size);
    // A count is reported just when it is below what the reader promises: 40000 present of 48000
    // gives 40000, while 48000 of 48000 gives nothing.
    if (present.has_value() && *present < reader->lengthInSamples)
        return present;
    return std::nullopt;
}

std::variant<TakeAudio, std::string> openTakeStream (std::unique_ptr<juce::InputStream> stream, bool wholeStream,
                                                     const std::string& quotedName, juce::AudioFormatManager& formats)
{
    TakeAudio take;
    // The length is taken here because the stream is moved away further down.
    take.size = stream->getTotalLength();
    juce::MemoryBlock start;
    stream->readIntoMemoryBlock (start, static_cast<::ssize_t> (headerBytes));
    // Inspecting the header advanced the stream; decoders expect to start at its first byte.
    stream->setPosition (0);
    take.header = inspectAudioFileHeader (static_cast<const std::uint8_t*> (start.getData()), start.getSize());

    // A writer to a pipe cannot go back to fill in the sizes, nor can one that streams to a
    // file: its samples run to the end of the stream, whatever the header says.
    take.readToEnd = (wholeStream || take.header.sizeIsPlaceholder) && take.header.sampleDataStart.has_value();
    // The patched stream takes ownership of the original and stands in for it, so the decoder
    // meets the corrected sizes as it parses the header.
    if (take.readToEnd)
        stream =
            std::make_unique<PatchedInputStream> (std::move (stream), sizesForWholeStream (take.header, take.size));

    take.reader.reset (formats.createReaderFor (std::move (stream)));
    if (take.reader == nullptr)
    {
        // The header inspection outlives the failed decoding, which lets the message name a
        // recognised but unreadable form instead of calling the file unknown.
        if (! take.header.unreadableForm.empty())
            return quotedName + " is " + take.header.unreadableForm + ", which cannot be read (it reads " +
                   readableAudioFormats + ")";
        return quotedName + " is not an audio file (not in a known audio format: " + readableAudioFormats + ")";
    }
    // Written as a negated comparison so that a NaN rate is turned down too; later code divides by
    // this rate.
    if (take.reader->numChannels == 0 || ! (take.reader->sampleRate > 0.0))
        return quotedName + " has no audio";
    return take;
}

std::variant<TakeAudio, std::string> openTakeFile (const juce::File& file, const std::string& quotedName,
                                                   juce::AudioFormatManager& formats)
{
    if (file.isDirectory())
        return quotedName + " is a directory, not an audio file";
    if (! file.existsAsFile())
        return "no such file " + quotedName;
    if (isStream (file))
    {
        auto bytes = readWholeStream (file);
        if (! bytes.has_value())
            return "cannot read " + quotedName;
        return openTakeStream (std::make_unique<juce::MemoryInputStream> (std::move (*bytes)), true, quotedName,
                               formats);
    }
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return "cannot read " + quotedName;
    return openTakeStream (std::move (stream), false, quotedName, formats);
}

bool isStream (const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), error);
    return ! error && std::filesystem::exists (status) && ! std::filesystem::is_regular_file (status) &&
           ! std::filesystem::is_directory (status);
}

std::optional<juce::MemoryBlock> readWholeStream (const juce::File& file)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return std::nullopt;
    juce::MemoryBlock bytes;
    // The stream's length is unknown (a pipe says 0): read until it ends.
    stream.readIntoMemoryBlock (bytes, -1);
    if (stream.getStatus().failed())
        return std::nullopt;
    return bytes;
}

TakeReviewOutcome reviewTakeFile (const juce::File& file, const AnalysisSettings& settings,
                                  const std::function<bool (double shareDone)>& carryOn)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto opened = openTakeFile (file, quotedFileName (file), formats);
    if (auto* error = std::get_if<std::string> (&opened))
    {
        TakeReviewOutcome outcome;
        outcome.error = *error;
        return outcome;
    }
    return reviewTakeAudio (std::get<TakeAudio> (opened), settings, carryOn);
}

TakeReviewOutcome reviewTakeAudio (TakeAudio& audio, const AnalysisSettings& settings,
                                   const std::function<bool (double shareDone)>& carryOn, const ReviewRequest& request)
{
    TakeReviewOutcome outcome;
    const auto sampleRate = audio.reader->sampleRate;
    const auto present = audio.framesPresentIfTruncated();
    const auto length = present.value_or (audio.reader->lengthInSamples);

    ChunkedAnalyser analyser (settings, sampleRate,
                              request.figures && settings.frequency == FrequencySource::reviewTrack, request.split);
    juce::int64 done = 0;
    const auto reading =
        readTakeInto (*audio.reader, length, analyser,
                      [&] (int count)
                      {
                          done += count;
                          return carryOn (length > 0 ? static_cast<double> (done) / static_cast<double> (length) : 1.0);
                      });
    if (reading.cancelled)
    {
        outcome.cancelled = true;
        return outcome;
    }
    analyser.finish();

    // A reading that failed part way keeps what was read before it.
    ReviewedTake take;
    take.settings = settings;
    take.sampleRate = sampleRate;
    take.seconds = static_cast<double> (reading.failed ? reading.framesRead : length) / sampleRate;
    take.framesPresent = length;
    if (request.figures)
    {
        take.track = analyser.track (settings.frequency);
        take.notes = findNoteEvents (take.track, settings);
        take.summary = summarise (take.track.rows);
    }
    take.frames = analyser.frames();

    auto& findings = take.findings;
    findings.readingFailed = reading.failed;
    findings.framesRead = reading.framesRead;
    if (present.has_value())
        findings.truncation = TakeFindings::Truncation { audio.reader->lengthInSamples, *present };
    findings.firstFullScale = reading.firstFullScale;
    findings.nonFiniteSamples = reading.nonFiniteSamples;
    findings.loudWithoutPitchSeconds = loudWithoutPitchSeconds (take.frames.detector, sampleRate);
    outcome.take = std::move (take);
    return outcome;
}
} // namespace corvane::review
