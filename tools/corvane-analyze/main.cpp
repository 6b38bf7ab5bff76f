// corvane-analyze: the plug-in's pitch analysis over an audio file, as CSV on standard output.
#include "AnalyzeOptions.h"
#include "StreamAnalyser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <iostream>

namespace
{
// The host block size the plug-in most often sees; the channel choice is made per block.
constexpr int blockSize = 512;

int fail (const std::string& message, int exitCode = 1)
{
    std::fprintf (stderr, "corvane-analyze: %s\n", message.c_str());
    return exitCode;
}

int analyseFile (const corvane::analyze::Options& options)
{
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.inputPath)));
    if (file.isDirectory())
        return fail ("'" + options.inputPath + "' is a directory, not an audio file");
    if (! file.existsAsFile())
        return fail ("no such file '" + options.inputPath + "'");

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return fail ("cannot read '" + options.inputPath + "'");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return fail ("'" + options.inputPath + "' is not in a known audio format (WAV, AIFF, FLAC, Ogg Vorbis)");

    const auto numChannels = static_cast<int> (reader->numChannels);
    if (numChannels <= 0 || ! (reader->sampleRate > 0.0))
        return fail ("'" + options.inputPath + "' has no audio");

    std::ios::sync_with_stdio (false);
    corvane::analyze::StreamAnalyser analyser (options, reader->sampleRate, std::cout);
    analyser.writeHeader();

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    for (juce::int64 position = 0; position < reader->lengthInSamples; position += blockSize)
    {
        const auto count = static_cast<int> (std::min<juce::int64> (blockSize, reader->lengthInSamples - position));
        if (! reader->read (&buffer, 0, count, position, true, true))
            return fail ("reading '" + options.inputPath + "' failed");
        analyser.addBlock (buffer.getArrayOfReadPointers(), numChannels, count);
    }

    std::cout.flush();
    return std::cout.good() ? 0 : fail ("could not write the output");
}
} // namespace

int main (int argc, char** argv)
{
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    const auto parsed = corvane::analyze::parseArguments (arguments);
    if (! parsed.options.has_value())
        return fail (parsed.error, 2);

    if (parsed.options->help)
    {
        std::cout << corvane::analyze::usage();
        return 0;
    }
    return analyseFile (*parsed.options);
}
