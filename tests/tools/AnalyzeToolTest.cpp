// Runs the built corvane-analyze program on audio files made here, as a user would.
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace
{
struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readWhole (const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}

std::string quoted (const juce::String& text)
{
    std::string result ("'");
    result += text.replace ("'", "'\\''").toStdString();
    result += '\'';
    return result;
}

class AnalyzeTool : public ::testing::Test
{
protected:
    juce::TemporaryFile outFile, errFile;
    juce::File directory = juce::File::createTempFile ("corvane-analyze-test");

    void SetUp() override { ASSERT_TRUE (directory.createDirectory()); }
    void TearDown() override { directory.deleteRecursively(); }

    ToolRun run (const std::vector<juce::String>& arguments)
    {
        std::string command = quoted (CORVANE_ANALYZE_BINARY);
        for (const auto& argument : arguments)
        {
            command += ' ';
            command += quoted (argument);
        }
        command += " >";
        command += quoted (outFile.getFile().getFullPathName());
        command += " 2>";
        command += quoted (errFile.getFile().getFullPathName());

        ToolRun result;
        const auto status = std::system (command.c_str());
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        result.out = readWhole (outFile.getFile());
        result.err = readWhole (errFile.getFile());
        return result;
    }

    /** Writes a file in the format its extension names, from a generator of (channel, sample) values. */
    juce::File writeAudio (const juce::String& name, int numChannels, double sampleRate, int numSamples,
                           const std::function<float (int, int)>& sample)
    {
        const auto file = directory.getChildFile (name);
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());
        EXPECT_NE (format, nullptr) << name;

        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, sample (ch, i));

        const auto bits = file.hasFileExtension ("ogg") ? 32 : 24;
        const auto quality = file.hasFileExtension ("ogg") ? 8 : 0;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bits, {}, quality));
        EXPECT_NE (writer, nullptr) << name;
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
        return file;
    }
};

/** A CSV row split at commas; the output never quotes a field. */
std::vector<std::string> fields (const std::string& line)
{
    std::vector<std::string> result;
    std::stringstream stream (line);
    std::string field;
    while (std::getline (stream, field, ','))
        result.push_back (field);
    if (! line.empty() && line.back() == ',')
        result.emplace_back();
    return result;
}

std::vector<std::vector<std::string>> rows (const std::string& csv)
{
    std::vector<std::vector<std::string>> result;
    std::stringstream stream (csv);
    std::string line;
    std::getline (stream, line);
    EXPECT_EQ (line, "frame,time_s,frequency_hz,midi_note,note,cents,semitones_above_root,level,peak,rms,clipping");
    while (std::getline (stream, line))
    {
        result.push_back (fields (line));
        EXPECT_EQ (result.back().size(), 11u) << line;
    }
    return result;
}

enum Column
{
    frameColumn,
    timeColumn,
    frequencyColumn,
    midiColumn,
    noteColumn,
    centsColumn,
    stepColumn,
    levelColumn,
    peakColumn,
    rmsColumn,
    clippingColumn
};

float sine (double frequency, double sampleRate, int i, float amplitude = 0.5f)
{
    return amplitude *
           static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
}
} // namespace

TEST_F (AnalyzeTool, SilenceGivesSilentRowsWithoutPitch)
{
    const auto file = writeAudio ("silence.wav", 1, 44100.0, 44100, [] (int, int) { return 0.0f; });
    const auto result = run ({ file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.err.empty());

    const auto table = rows (result.out);
    ASSERT_EQ (table.size(), 21u) << "44100 samples hold 21 whole frames; the rest is not analysed";
    for (size_t k = 0; k < table.size(); ++k)
    {
        EXPECT_EQ (table[k][frameColumn], std::to_string (k));
        EXPECT_NEAR (std::stod (table[k][timeColumn]), static_cast<double> (k) * 2048.0 / 44100.0, 1.0e-6);
        EXPECT_EQ (table[k][frequencyColumn], "");
        EXPECT_EQ (table[k][midiColumn], "");
        EXPECT_EQ (table[k][noteColumn], "");
        EXPECT_EQ (table[k][levelColumn], "silent");
        EXPECT_EQ (table[k][peakColumn], "0.000000");
        EXPECT_EQ (table[k][clippingColumn], "0");
    }
}

TEST_F (AnalyzeTool, SweepIsFollowedFrameByFrame)
{
    // An exponential sweep from 110 Hz to 880 Hz over four seconds.
    const double rate = 48000.0, seconds = 4.0, low = 110.0, high = 880.0;
    const auto numSamples = static_cast<int> (rate * seconds);
    const auto k = std::log (high / low) / seconds;
    const auto file = writeAudio ("sweep.flac", 1, rate, numSamples,
                                  [&] (int, int i)
                                  {
                                      const auto t = i / rate;
                                      const auto phase =
                                          2.0 * juce::MathConstants<double>::pi * low * (std::exp (k * t) - 1.0) / k;
                                      return 0.5f * static_cast<float> (std::sin (phase));
                                  });

    const auto result = run ({ "--raw", file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto table = rows (result.out);
    ASSERT_EQ (table.size(), static_cast<size_t> (numSamples / 2048));

    int checked = 0;
    for (const auto& row : table)
    {
        ASSERT_FALSE (row[frequencyColumn].empty()) << "frame " << row[frameColumn];
        // The detector sees the pitch of the first half of its frame, where its window lies.
        const auto windowCentre = std::stod (row[timeColumn]) + 1024.0 / rate;
        const auto expected = low * std::exp (k * windowCentre);
        EXPECT_NEAR (std::stod (row[frequencyColumn]) / expected, 1.0, 0.02) << "frame " << row[frameColumn];
        EXPECT_EQ (row[levelColumn], "loud_enough");
        ++checked;
    }
    EXPECT_GT (checked, 90);
}

TEST_F (AnalyzeTool, ChordOfAFifthIsHeardAtItsCommonFundamental)
{
    // A3 and E4 together repeat every 1/110 s: the detector finds A2.
    const auto file =
        writeAudio ("chord.aiff", 1, 48000.0, 48000,
                    [] (int, int i) { return sine (220.0, 48000.0, i, 0.3f) + sine (330.0, 48000.0, i, 0.3f); });
    const auto result = run ({ "--raw", "--scale", "chromatic", file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    for (const auto& row : rows (result.out))
    {
        EXPECT_NEAR (std::stod (row[frequencyColumn]), 110.0, 0.1);
        EXPECT_EQ (row[noteColumn], "A2");
        EXPECT_EQ (row[stepColumn], "-15");
    }
}

TEST_F (AnalyzeTool, TheLouderChannelOfAStereoFileIsAnalysed)
{
    const auto file = writeAudio (
        "stereo.wav", 2, 48000.0, 24000,
        [] (int ch, int i) { return ch == 0 ? sine (440.0, 48000.0, i, 0.2f) : sine (660.0, 48000.0, i, 0.5f); });
    const auto result = run ({ file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    for (const auto& row : rows (result.out))
        EXPECT_NEAR (std::stod (row[frequencyColumn]), 660.0, 0.5);
}

TEST_F (AnalyzeTool, EveryFormatAndTheNamingOptions)
{
    struct Case
    {
        const char* fileName;
        std::vector<juce::String> options;
        double frequency;
        const char* note;
        const char* step;
    };
    const Case cases[] = {
        { "a.wav", {}, 440.0, "A4", "9" },
        { "a.aiff", { "--root", "A3" }, 440.0, "A4", "12" },
        { "a.flac", { "--spelling", "sharps", "--scale", "Chromatic" }, 466.16, "A#4", "10" },
        { "a.ogg", { "--scale", "minor" }, 466.16, "Bb4", "10" },
        { "b.wav", { "--root", "69", "--tuning", "just", "--scale", "CHROMATIC" }, 660.0, "E5", "7" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file =
            writeAudio (c.fileName, 1, 48000.0, 48000, [&] (int, int i) { return sine (c.frequency, 48000.0, i); });
        auto arguments = c.options;
        arguments.push_back (file.getFullPathName());
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.err;
        const auto table = rows (result.out);
        ASSERT_EQ (table.size(), 23u);
        for (const auto& row : table)
        {
            EXPECT_NEAR (std::stod (row[frequencyColumn]), c.frequency, 0.5);
            EXPECT_EQ (row[noteColumn], c.note);
            EXPECT_EQ (row[stepColumn], c.step);
            EXPECT_NEAR (std::stod (row[centsColumn]), 0.0, 2.0);
        }
    }
}

TEST_F (AnalyzeTool, ClippingIsReported)
{
    const auto file =
        writeAudio ("loud.wav", 1, 48000.0, 4096, [] (int, int i) { return i % 200 < 100 ? 1.0f : -1.0f; });
    const auto result = run ({ file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    for (const auto& row : rows (result.out))
    {
        EXPECT_EQ (row[clippingColumn], "1");
        EXPECT_NEAR (std::stod (row[peakColumn]), 1.0, 1.0e-5);
    }
}

TEST_F (AnalyzeTool, BadInputGivesOneLineOnStandardErrorAndFails)
{
    const auto text = directory.getChildFile ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("these are not audio samples"));
    const auto audio = writeAudio ("ok.wav", 1, 48000.0, 4096, [] (int, int) { return 0.0f; });

    struct Case
    {
        std::vector<juce::String> arguments;
        const char* expectedInError;
    };
    const Case cases[] = {
        { { directory.getChildFile ("missing.wav").getFullPathName() }, "no such file" },
        { { directory.getFullPathName() }, "is a directory" },
        { { text.getFullPathName() }, "not in a known audio format" },
        { { "--frobnicate", audio.getFullPathName() }, "unknown option '--frobnicate'" },
        { { "--scale", "lydian dominant", audio.getFullPathName() }, "unknown scale" },
        { { "--root", "Q7", audio.getFullPathName() }, "is not a note" },
        { { "--tuning", "mean", audio.getFullPathName() }, "unknown tuning" },
        { {}, "no input file" },
    };
    for (const auto& c : cases)
    {
        const auto result = run (c.arguments);
        EXPECT_NE (result.exitCode, 0) << c.expectedInError;
        EXPECT_TRUE (result.out.empty()) << c.expectedInError;
        EXPECT_NE (result.err.find (c.expectedInError), std::string::npos) << result.err;
        EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ (result.err.rfind ("corvane-analyze: ", 0), 0u) << result.err;
    }
}

TEST_F (AnalyzeTool, HelpGoesToStandardOutput)
{
    const auto result = run ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.err.empty());
    EXPECT_NE (result.out.find ("usage: corvane-analyze"), std::string::npos);
    EXPECT_NE (result.out.find ("Bebop Dominant"), std::string::npos);
}
