#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace testing_support
{
/** An audio file's samples as the tests compare them: one row per channel. */
struct Samples
{
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool isFloat = false;
    std::vector<std::vector<float>> channels;

    std::size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

/** Samples no sound card would round to: both signs, below and above full scale, tiny ones,
    negative zero; each channel different. */
inline Samples awkwardSamples (int numChannels, int numFrames, double sampleRate, int seed = 1)
{
    Samples samples;
    samples.sampleRate = sampleRate;
    juce::Random random (seed);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& row = samples.channels.emplace_back();
        for (int i = 0; i < numFrames; ++i)
        {
            switch ((i + channel) % 7)
            {
                case 0:
                    row.push_back (-0.0f);
                    break;
                case 1:
                    row.push_back (1.5f * (random.nextFloat() - 0.5f) * 2.0f);
                    break;
                case 2:
                    row.push_back (1.0e-30f * random.nextFloat());
                    break;
                default:
                    row.push_back ((random.nextFloat() - 0.5f) * (channel == 0 ? 1.0f : -0.7f));
                    break;
            }
        }
    }
    return samples;
}

/** A sine of a frequency, the same on every channel. */
inline Samples sine (int numChannels, int numFrames, double sampleRate, double hz, float amplitude = 0.5f)
{
    Samples samples;
    samples.sampleRate = sampleRate;
    samples.channels.assign (static_cast<std::size_t> (numChannels), {});
    for (auto& row : samples.channels)
        for (int i = 0; i < numFrames; ++i)
            row.push_back (amplitude *
                           static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate)));
    return samples;
}

/** Writes samples to a 32-bit float WAV file. */
inline bool writeWav (const juce::File& file, const Samples& samples)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (stream->failedToOpen())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), samples.sampleRate, static_cast<unsigned int> (samples.channels.size()), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    std::vector<const float*> rows;
    for (const auto& row : samples.channels)
        rows.push_back (row.data());
    return writer->writeFromFloatArrays (rows.data(), static_cast<int> (rows.size()),
                                         static_cast<int> (samples.frames()));
}

/** Reads every sample of an audio file through a reader; empty when it is not one. */
inline std::optional<Samples> readSamples (std::unique_ptr<juce::AudioFormatReader> reader)
{
    if (reader == nullptr)
        return std::nullopt;
    Samples samples;
    samples.sampleRate = reader->sampleRate;
    samples.bitsPerSample = reader->bitsPerSample;
    samples.isFloat = reader->usesFloatingPointData;
    const auto frames = static_cast<int> (reader->lengthInSamples);
    samples.channels.assign (reader->numChannels, std::vector<float> (static_cast<std::size_t> (frames)));
    std::vector<float*> rows;
    for (auto& row : samples.channels)
        rows.push_back (row.data());
    if (frames > 0 && ! reader->read (rows.data(), static_cast<int> (rows.size()), 0, frames))
        return std::nullopt;
    return samples;
}

inline std::optional<Samples> readWav (const juce::File& file)
{
    return readSamples (std::unique_ptr<juce::AudioFormatReader> (
        juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true)));
}

inline std::optional<Samples> readWav (const juce::MemoryBlock& bytes)
{
    return readSamples (std::unique_ptr<juce::AudioFormatReader> (
        juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (bytes, false), true)));
}

/** Whether two rows hold the same bits (so -0.0 differs from 0.0), over the first count. */
inline bool sameBits (const std::vector<float>& a, const std::vector<float>& b, std::size_t count)
{
    return a.size() >= count && b.size() >= count && std::memcmp (a.data(), b.data(), count * sizeof (float)) == 0;
}

/** Where the first two rows first differ in their bits, or count. */
inline std::size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (i >= a.size() || i >= b.size() || std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return i;
    return count;
}

/** The pieces of a RIFF file as stored: where the "data" chunk starts and how long it says
    it is; empty when the header is not a RIFF WAVE. */
struct DataChunk
{
    std::size_t start = 0;
    std::size_t size = 0;
};

inline std::optional<DataChunk> findDataChunk (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto total = bytes.getSize();
    if (total < 12 || std::memcmp (data, "RIFF", 4) != 0 || std::memcmp (data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    for (std::size_t at = 12; at + 8 <= total;)
    {
        const auto size = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (data + at + 4));
        if (std::memcmp (data + at, "data", 4) == 0)
            return DataChunk { at + 8, size };
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}
} // namespace testing_support
