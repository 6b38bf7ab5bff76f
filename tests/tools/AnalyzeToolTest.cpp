// Runs the built corvane-analyze program on audio files made here, as a user would.
#include "melody/MelodyCsv.h"
#include "melody/MelodyFixtures.h"
#include "painting/LabelInk.h"
#include "plot/TakePlot.h"
#include "presentation/Layout.h"
#include "review/CsvOutput.h"
#include "review/TakeFile.h"
#include "review/TakeLayout.h"
#include "theory/NoteNames.h"
#include "theory/Scales.h"
#include "theory/YardstickChoice.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include <sys/stat.h>

namespace
{
// What one run of the program left behind. Each test checks the exit code first and passes err
// along as the failure text, so a failed run explains itself.
struct ToolRun
{
    // An exit status lies in 0..255, so -1 stands for a run that did not end by exiting, such as
    // one killed by a signal.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Used for the captured output, and also to compare an input file with its earlier contents after
// a run.
std::string readWhole (const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}

// Makes one word of the text for a POSIX shell. Nothing is special inside single quotes except the
// quote itself, so each one closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. Some tests also use it to build the form in which the program prints a path.
std::string quoted (const juce::String& text)
{
    std::string result ("'");
    result += text.replace ("'", "'\\''").toStdString();
    result += '\'';
    return result;
}

// googletest makes a new fixture object for each test, so each has its own folder and output
// files, and tests can reuse file names without meeting each other's files.
class AnalyzeTool : public ::testing::Test
{
protected:
    // Shared by all runs of one test. The shell empties both at each run, which is why run copies
    // their text into its result before it returns.
    juce::TemporaryFile outFile, errFile;
    // createTempFile only picks an unused name. Nothing exists there until SetUp makes the folder.
    juce::File directory = juce::File::createTempFile ("corvane-analyze-test");

    // A fatal failure here keeps the test body from running, so no test works without its folder.
    void SetUp() override { ASSERT_TRUE (directory.createDirectory()); }
    void TearDown() override { directory.deleteRecursively(); }

    // Builds one shell command line and waits for it. The prefix goes in unquoted, so it can be
    // shell syntax ending in a space: "env -u DISPLAY " changes the environment, and a command
    // ending in "| " feeds the program through a pipe. standardInput is the path of a file to read
    // from, not the text itself.
    ToolRun run (const std::vector<juce::String>& arguments, const std::string& prefix = {},
                 const std::string& standardInput = {})
    {
        // With a pipe as the prefix, the redirections added below belong to the last command
        // alone, and the shell reports that command's status, so the result describes the program
        // under test and not the one feeding it.
        std::string command = prefix + quoted (CORVANE_ANALYZE_BINARY);
        for (const auto& argument : arguments)
        {
            command += ' ';
            command += quoted (argument);
        }
        command += " >";
        command += quoted (outFile.getFile().getFullPathName());
        command += " 2>";
        command += quoted (errFile.getFile().getFullPathName());
        // Without a path the program inherits the standard input of the test process.
        if (! standardInput.empty())
            command += " <" + quoted (juce::String (standardInput));

        ToolRun result;
        const auto status = std::system (command.c_str());
        // std::system returns a wait status, not the exit code, so the code has to be taken out of
        // it. The tests tell 1 from 2, which a plain check for non-zero would not do.
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        result.out = readWhole (outFile.getFile());
        result.err = readWhole (errFile.getFile());
        return result;
    }

    /** Writes a file in the format its extension names, from a generator of (channel, sample) values. */
    juce::File writeAudio (const juce::String& name, int numChannels, double sampleRate, int numSamples,
                           const std::function<float (int, int)>& sample)
    {
        // The name should be new within the test: a JUCE file stream opened on an existing file
        // starts at its end, so a second call would append to the first file. Names may repeat
        // across tests.
        const auto file = directory.getChildFile (name);
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());
        // The ASSERT macros return from the function without a value, so a helper that returns a
        // file has to use EXPECT.
        EXPECT_NE (format, nullptr) << name;

        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // The generator is called once per channel and sample, the whole of channel 0 before
        // channel 1, with rising sample numbers. Generators that keep a running phase depend on
        // that order.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, sample (ch, i));

        // Ogg Vorbis is encoded from 32-bit samples and takes an index into its list of qualities.
        // The other formats written here get 24 bits, fine enough that a sample of 1.0 reads back
        // within 1.0e-5 of full scale.
        const auto bits = file.hasFileExtension ("ogg") ? 32 : 24;
        const auto quality = file.hasFileExtension ("ogg") ? 8 : 0;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bits, {}, quality));
        EXPECT_NE (writer, nullptr) << name;
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
        // The writer is destroyed on the way out, which completes the header and closes the
        // stream, so the caller gets a file that is ready to be read.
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
    // getline reports no field after a final comma. "a,b," yields two fields from the loop and the
    // third, empty one here. Without this, a row whose last column is empty would come out one
    // field short.
    if (! line.empty() && line.back() == ',')
        result.emplace_back();
    return result;
}

// Parses the frame rows of a single input, checking the header and the width of each row on the
// way. Runs with several files put a "file" column first and would fail the header check, so those
// tests split the output with lines instead.
std::vector<std::vector<std::string>> rows (const std::string& csv)
{
    std::vector<std::vector<std::string>> result;
    std::stringstream stream (csv);
    std::string line;
    // Takes the header off before the loop. If the program printed nothing, line stays empty and
    // the check below reports it.
    std::getline (stream, line);
    EXPECT_EQ (line, "frame,time_s,frequency_hz,midi_note,note,cents,semitones_above_root,level,peak,rms,clipping");
    while (std::getline (stream, line))
    {
        result.push_back (fields (line));
        // The columns are then read by index without further checks, so this is where a row of the
        // wrong width shows up.
        EXPECT_EQ (result.back().size(), 11u) << line;
    }
    return result;
}

// Indices into a row from rows, 0 to 10, in the order of the header it checks. A new column in the
// output has to be added to the header text, to the width check and here at the same position.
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

// Computed in double and narrowed at the end, so the phase stays exact late in a long file. It
// starts at zero and suits a constant frequency only; changing pitches need voice below, since a
// jump in frequency here would also jump the phase.
float sine (double frequency, double sampleRate, int i, float amplitude = 0.5f)
{
    return amplitude *
           static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
}
} // namespace

// 44100 / 2048 is 21.53, so the last half frame gives no row.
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
        // A row's time is the start of its frame: frame 20 begins at 20 * 2048 / 44100 = 0.928798
        // s. The tolerance is one unit of the sixth decimal.
        EXPECT_NEAR (std::stod (table[k][timeColumn]), static_cast<double> (k) * 2048.0 / 44100.0, 1.0e-6);
        // A frame without a pitch leaves its pitch columns empty, so a reader of the table cannot
        // take a zero for a measurement. The level columns are still filled.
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
    // 192000 samples, which is 93 whole frames of 2048 and a remainder that is dropped.
    const auto numSamples = static_cast<int> (rate * seconds);
    // The growth rate that takes the frequency from low to high in the given time: ln(8) / 4 =
    // 0.52 per second, so the sweep climbs three octaves at an even pace in pitch.
    const auto k = std::log (high / low) / seconds;
    const auto file = writeAudio ("sweep.flac", 1, rate, numSamples,
                                  [&] (int, int i)
                                  {
                                      const auto t = i / rate;
                                      // The phase is the integral of the frequency over time.
                                      // Multiplying the momentary frequency by t instead would
                                      // give a tone that rises faster than the expected values
                                      // below.
                                      const auto phase =
                                          2.0 * juce::MathConstants<double>::pi * low * (std::exp (k * t) - 1.0) / k;
                                      return 0.5f * static_cast<float> (std::sin (phase));
                                  });

    // Smoothing would make the line lag behind a moving pitch, so the sweep is compared with the
    // detector's own readings.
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
        // The 1024-sample offset matters: in those 21 ms the sweep rises by about 1.1 percent,
        // more than half of the 2 percent allowed below.
        const auto expected = low * std::exp (k * windowCentre);
        EXPECT_NEAR (std::stod (row[frequencyColumn]) / expected, 1.0, 0.02) << "frame " << row[frameColumn];
        EXPECT_EQ (row[levelColumn], "loud_enough");
        ++checked;
    }
    // The table has 93 rows, and this confirms that the loop compared them.
    EXPECT_GT (checked, 90);
}

TEST_F (AnalyzeTool, ChordOfAFifthIsHeardAtItsCommonFundamental)
{
    // A3 and E4 together repeat every 1/110 s: the detector finds A2.
    const auto file =
        writeAudio ("chord.aiff", 1, 48000.0, 48000,
                    [] (int, int i) { return sine (220.0, 48000.0, i, 0.3f) + sine (330.0, 48000.0, i, 0.3f); });
    // The two tones add up to a peak of at most 0.6, so the chord does not clip.
    const auto result = run ({ "--raw", "--scale", "chromatic", file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    for (const auto& row : rows (result.out))
    {
        EXPECT_NEAR (std::stod (row[frequencyColumn]), 110.0, 0.1);
        EXPECT_EQ (row[noteColumn], "A2");
        // Steps count from the default root C4, MIDI 60, and go negative below it: A2 is 45, and
        // 45 - 60 = -15.
        EXPECT_EQ (row[stepColumn], "-15");
    }
}

// The frequencies tell the possible readings apart. The quieter first channel would read 440 Hz, a
// mix of both would repeat at 220 Hz, and only the louder second channel gives 660 Hz.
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
    // One run: a file whose extension picks the format, the options, the tone played, and the note
    // name and step expected in each row.
    struct Case
    {
        const char* fileName;
        std::vector<juce::String> options;
        double frequency;
        const char* note;
        const char* step;
    };
    // Roots are given as a name and as a MIDI number, and scale names in differing case. The step
    // is the distance from the root: A4 is 9 above the default C4 but 12 above A3. 466.16 Hz is
    // one pitch with two names, A#4 when sharps are asked for and Bb4 in the minor scale. 660 Hz
    // is 3/2 of 440, a just fifth.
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
        // 48000 / 2048 is 23.4. The Ogg case has to give the same count, so decoding may not
        // shorten the sound by more than the part frame left over.
        ASSERT_EQ (table.size(), 23u);
        for (const auto& row : table)
        {
            EXPECT_NEAR (std::stod (row[frequencyColumn]), c.frequency, 0.5);
            EXPECT_EQ (row[noteColumn], c.note);
            EXPECT_EQ (row[stepColumn], c.step);
            // The tones sit on their notes, so the offset is near zero. Two cents leave room for
            // the detector and for lossy coding.
            EXPECT_NEAR (std::stod (row[centsColumn]), 0.0, 2.0);
        }
    }
}

TEST_F (AnalyzeTool, ClippingIsReported)
{
    // A square wave at full scale, 100 samples up and 100 down. The 4096 samples make exactly two
    // frames, and both hold full-scale samples.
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
    // The name promises a WAV and the content is text, so the refusal has to come from reading the
    // file and not from its extension.
    const auto text = directory.getChildFile ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("these are not audio samples"));
    // A good file for the cases with a bad option, so that the option is the one thing that can
    // fail.
    const auto audio = writeAudio ("ok.wav", 1, 48000.0, 4096, [] (int, int) { return 0.0f; });

    struct Case
    {
        std::vector<juce::String> arguments;
        const char* expectedInError;
    };
    // The scale name with a space also checks that an argument arrives as one word and is refused
    // as a whole.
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
        // Results go to standard output and complaints to standard error. A script reading the
        // table should find nothing there after a failure, not even a header.
        EXPECT_TRUE (result.out.empty()) << c.expectedInError;
        EXPECT_NE (result.err.find (c.expectedInError), std::string::npos) << result.err;
        // Exactly one line break, so neither a usage text nor a second message follows the first.
        EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // rfind with position 0 can match at the start alone, which makes this a test of how the
        // text begins.
        EXPECT_EQ (result.err.rfind ("corvane-analyze: ", 0), 0u) << result.err;
    }
}

// Help that was asked for is a result: it exits with 0 and can be piped to a pager, unlike the
// messages for wrong arguments.
TEST_F (AnalyzeTool, HelpGoesToStandardOutput)
{
    const auto result = run ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.err.empty());
    EXPECT_NE (result.out.find ("usage: corvane-analyze"), std::string::npos);
    EXPECT_NE (result.out.find ("Bebop Dominant"), std::string::npos);
}

namespace
{
/** A tone whose frequency follows a function of time, phase-continuous, for takes made here. */
std::function<float (int, int)> voice (std::function<double (double)> hzAt, double sampleRate,
                                       std::function<float (double)> amplitudeAt)
{
    // The state is held by shared pointers because the lambda is const and std::function copies
    // it. Copies share one phase, so each file needs a generator of its own.
    auto phase = std::make_shared<double> (0.0);
    // Starts at -1 so that sample 0 counts as new.
    auto lastIndex = std::make_shared<int> (-1);
    return [=] (int channel, int i)
    {
        // The phase moves once for each new sample number, so asking twice for a sample gives the
        // same value. Samples must come in rising order, and since channel 0 alone moves the
        // phase, this is meant for mono files. Adding each step to the phase means that a change
        // of frequency bends the wave without a click: at 440 Hz and 48 kHz a step is 0.058
        // radians.
        if (channel == 0 && i != *lastIndex)
        {
            *phase += 2.0 * juce::MathConstants<double>::pi * hzAt (i / sampleRate) / sampleRate;
            *lastIndex = i;
        }
        // The phase runs on while the amplitude is zero, so a rest silences the tone without
        // restarting it.
        return amplitudeAt (i / sampleRate) * static_cast<float> (std::sin (*phase));
    };
}

/** A WAV file written byte by byte: a 44-byte header naming the format tag, the sample size
    and the data bytes it promises, then dataBytes bytes of a 220 Hz tone. */
juce::File handMadeWav (const juce::File& file, int formatTag, int bits, std::uint32_t promisedBytes,
                        std::uint32_t dataBytes)
{
    juce::MemoryOutputStream out;
    // Mono, so the bytes of one sample are also the bytes of one sample frame: 2 for 16 bits, 1
    // for 8.
    const auto blockAlign = bits / 8;
    out.write ("RIFF", 4);
    // The RIFF size counts all that follows its own field: 4 bytes of "WAVE", 24 of the format
    // chunk, 8 of the data chunk's header, then the data. That gives 36 plus the data, here as
    // promised and not as written. JUCE's writeInt and writeShort are little-endian, as WAV
    // requires.
    out.writeInt (static_cast<int> (36 + promisedBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (static_cast<short> (formatTag));
    out.writeShort (1);
    out.writeInt (48000);
    out.writeInt (48000 * blockAlign);
    out.writeShort (static_cast<short> (blockAlign));
    out.writeShort (static_cast<short> (bits));
    out.write ("data", 4);
    out.writeInt (static_cast<int> (promisedBytes));
    // Counts whole samples. 4956 bytes at 16 bits make 2478 samples; an odd byte left over would
    // not be written.
    for (std::uint32_t i = 0; i < dataBytes / static_cast<std::uint32_t> (blockAlign); ++i)
    {
        const auto value = sine (220.0, 48000.0, static_cast<int> (i));
        // Sizes other than 16 bits get plain scaled bytes, whatever encoding the format tag names.
        // The test using them looks only at how the header is reported, so the sound does not
        // matter.
        if (bits == 16)
            out.writeShort (static_cast<short> (value * 32767.0f));
        else
            out.writeByte (static_cast<char> (value * 100.0f));
    }
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

// An octave is 1200 cents, so 220 Hz raised by 12 cents is 221.53 Hz. Negative cents lower the
// pitch.
double centsAbove (double hz, double cents)
{
    return hz * std::pow (2.0, cents / 1200.0);
}

// A line break at the end of the text adds no empty line, so the size is the header plus the data
// rows.
std::vector<std::string> lines (const std::string& text)
{
    std::vector<std::string> result;
    std::stringstream stream (text);
    for (std::string line; std::getline (stream, line);)
        result.push_back (line);
    return result;
}
} // namespace

TEST_F (AnalyzeTool, SummaryGivesEachNotesOffsetInEitherTuningAndANonMajorScale)
{
    // Root A3, harmonic minor: A3 held 12 cents sharp, a rest, a glide from E4 to G#4, a rest,
    // C4 (the minor third) held 8 cents flat of its step in the tuning at hand, a rest.
    constexpr double rate = 48000.0;
    const auto a3 = 220.0;
    for (const auto just : { false, true })
    {
        SCOPED_TRACE (just ? "just" : "equal");
        const auto c4 = just ? a3 * 6.0 / 5.0 : a3 * std::pow (2.0, 3.0 / 12.0);
        const auto hzAt = [=] (double t)
        {
            if (t < 1.5)
                return centsAbove (a3, 12.0);
            if (t < 2.6)
                return a3 * std::pow (2.0, (7.0 + 4.0 * std::clamp ((t - 2.0) / 0.6, 0.0, 1.0)) / 12.0);
            return centsAbove (c4, -8.0);
        };
        const auto sounding = [] (double t)
        { return (t < 1.5 || (t >= 2.0 && t < 2.6) || (t >= 2.8 && t < 4.3)) ? 0.4f : 0.0f; };
        const auto file = writeAudio (just ? "held-just.wav" : "held-equal.wav", 1, rate, static_cast<int> (4.5 * rate),
                                      voice (hzAt, rate, sounding));
        const auto result = run ({ "--summary", "--raw", "--root", "A3", "--scale", "Harmonic Minor", "--tuning",
                                   just ? "just" : "equal", file.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.err;
        const auto rows = lines (result.out);
        ASSERT_GE (rows.size(), 4u);
        EXPECT_EQ (rows[0],
                   "file,note,midi_note,degree,frames,seconds,median_cents,mean_cents,spread_cents,in_tune_percent");

        std::map<std::string, std::vector<std::string>> byNote;
        int previousMidi = -1;
        for (size_t i = 1; i < rows.size(); ++i)
        {
            const auto f = fields (rows[i]);
            ASSERT_EQ (f.size(), 10u) << rows[i];
            EXPECT_EQ (f[0], file.getFullPathName().toStdString());
            byNote[f[1]] = f;
            if (f[1] != "all")
            {
                EXPECT_GT (std::stoi (f[2]), previousMidi) << "ordered by MIDI note";
                previousMidi = std::stoi (f[2]);
                EXPECT_EQ (f[3], corvane::scaleDegreeLabel (corvane::Scale::harmonicMinor, std::stoi (f[2]) - 57))
                    << "the degree the plot writes at that line";
            }
        }
        EXPECT_EQ (fields (rows.back())[1], "all") << "the whole take comes last";

        ASSERT_EQ (byNote.count ("A3"), 1u);
        ASSERT_EQ (byNote.count ("C4"), 1u);
        EXPECT_NEAR (std::stod (byNote["A3"][6]), 12.0, 0.3);
        EXPECT_NEAR (std::stod (byNote["C4"][6]), -8.0, 0.3);
        EXPECT_LT (std::stod (byNote["A3"][8]), 1.0) << "a held note spreads little";
        EXPECT_EQ (byNote["A3"][9], "100.0");
        EXPECT_EQ (byNote["C4"][3], "b3");
        EXPECT_GE (std::stoi (byNote["A3"][4]), 30);
        // The review's steps lie 512 samples apart at 44.1 and 48 kHz.
        EXPECT_NEAR (std::stod (byNote["A3"][5]), std::stoi (byNote["A3"][4]) * 512.0 / rate, 0.001);
        EXPECT_EQ (byNote["all"][2], "");
        EXPECT_EQ (byNote["all"][3], "");
    }
}

TEST_F (AnalyzeTool, ManyFilesInParallelWriteWhatEachWritesAloneInTheGivenOrder)
{
    // The takes last 1, 2, 3, 1 and 2 seconds, so workers running side by side may finish out of
    // order. Each has its own pitch, from 150 to 390 Hz, which makes swapped rows visible.
    std::vector<juce::File> files;
    for (int n = 0; n < 5; ++n)
        files.push_back (writeAudio ("take" + juce::String (n) + ".wav", 1, 44100.0, 44100 * (1 + n % 3),
                                     [n] (int, int i) { return sine (150.0 + 60.0 * n, 44100.0, i, 0.3f); }));

    // With several inputs the table gains a "file" column in front. The expected text is put
    // together from single runs, which have no such column.
    std::string expected = "file," + lines (run ({ files[0].getFullPathName() }).out)[0] + "\n";
    for (const auto& file : files)
    {
        const auto alone = lines (run ({ file.getFullPathName() }).out);
        // Starts at 1 because each single run repeats the header, while the joint table has it
        // once.
        for (size_t i = 1; i < alone.size(); ++i)
            expected += file.getFullPathName().toStdString() + "," + alone[i] + "\n";
    }

    std::vector<juce::String> all;
    for (const auto& file : files)
        all.push_back (file.getFullPathName());
    const auto together = run (all);
    EXPECT_EQ (together.exitCode, 0);
    EXPECT_EQ (together.out, expected);
    // Repeating the run guards against results that depend on the timing of the threads.
    EXPECT_EQ (run (all).out, together.out) << "the same bytes every time";

    // A file that fails is named on standard error; the others are still analysed.
    all.insert (all.begin() + 2, directory.getChildFile ("missing.wav").getFullPathName());
    const auto withFailure = run (all);
    // 1 means that a file failed while the others were done. Wrong arguments give 2, as other
    // tests here check, and then nothing is analysed.
    EXPECT_EQ (withFailure.exitCode, 1);
    // The missing file is third in the list, so this also shows that a failure in the middle
    // leaves no gap and does not disturb the order.
    EXPECT_EQ (withFailure.out, expected);
    EXPECT_EQ (std::count (withFailure.err.begin(), withFailure.err.end(), '\n'), 1) << withFailure.err;
    EXPECT_NE (withFailure.err.find ("no such file"), std::string::npos);
}

TEST_F (AnalyzeTool, Mp3FromADebianEncoderIsRead)
{
    const auto wav =
        writeAudio ("tone.wav", 1, 44100.0, 44100 * 2, [] (int, int i) { return sine (330.0, 44100.0, i); });
    const auto mp3 = directory.getChildFile ("tone.mp3");
    // The MP3 is made by the external program sox, since writeAudio is not used for that format.
    // -q keeps its progress display quiet.
    const auto encode = "sox -q " + quoted (wav.getFullPathName()) + " " + quoted (mp3.getFullPathName());
    ASSERT_EQ (std::system (encode.c_str()), 0) << "sox with MP3 support (libsox-fmt-mp3) is needed";

    const auto result = run ({ "--raw", "--scale", "chromatic", mp3.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto table = rows (result.out);
    ASSERT_GT (table.size(), 30u);
    // Row 20 starts at 0.93 s, in the middle of the tone and far from the padding that MP3 coding
    // adds at the ends. 330 Hz lies about 2 cents above E4.
    EXPECT_EQ (table[20][noteColumn], "E4");
    EXPECT_NEAR (std::stod (table[20][frequencyColumn]), 330.0, 1.0);
    EXPECT_NE (run ({ "--help" }).out.find ("MP3"), std::string::npos);
}

TEST_F (AnalyzeTool, APictureOfTheTakeWithoutADisplay)
{
    // Root C4, major: E4 sung in tune for 3 s, a second of silence, then F4 40 cents sharp.
    constexpr double rate = 48000.0;
    const auto e4 = 261.6255653 * std::pow (2.0, 4.0 / 12.0);
    const auto f4 = 261.6255653 * std::pow (2.0, 5.0 / 12.0);
    const auto file = writeAudio ("take.wav", 1, rate, static_cast<int> (12.0 * rate),
                                  voice ([=] (double t) { return t < 4.0 ? e4 : centsAbove (f4, 40.0); }, rate,
                                         [] (double t) { return t >= 3.0 && t < 4.0 ? 0.0f : 0.4f; }));
    const auto picture = directory.getChildFile ("pictures/take.png");
    ASSERT_TRUE (directory.getChildFile ("pictures").createDirectory()) << "a picture's folder is not made for it";
    const auto result =
        run ({ "--plot-dir", directory.getChildFile ("pictures").getFullPathName(), "--raw", file.getFullPathName() },
             "env -u DISPLAY ");
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200) << "100 pixels a second";
    EXPECT_EQ (image.getHeight(), corvane::review::takeTitleHeight + 560) << "a title line over the plot";

    // Where things are: the same geometry the tool uses.
    std::vector<corvane::review::FrameRow> sung (2);
    sung[0].frequencyHz = 330.0f;
    sung[0].nearest = corvane::NearestNote { 64, 0.0f, 4 };
    sung[1] = sung[0];
    sung[1].nearest = corvane::NearestNote { 65, 40.0f, 5 };
    const auto steps = corvane::review::takeStepSpan (sung, corvane::Scale::major);
    const corvane::DisplaySpan span { steps.highest / 12.0f, steps.lowest / 12.0f };
    const auto plotHeight = 560.0f - corvane::review::takePictureAxisHeight();
    const auto metrics = corvane::review::takePictureMetrics();
    const auto lines = corvane::buildTuningLines (60, corvane::TuningSystem::equalTemperament, corvane::Scale::major,
                                                  span, 1200.0f, plotHeight, metrics);
    const auto lineOf = [&] (int midi)
    { return *std::find_if (lines.begin(), lines.end(), [=] (auto& l) { return l.midiNote == midi; }); };
    const auto left = corvane::plotLeft (metrics), right = corvane::plotRight (metrics, 1200.0f);
    const auto xAt = [=] (double seconds) { return static_cast<int> (left + seconds / 12.0 * (right - left)); };
    const auto pixel = [&] (int x, float y)
    { return image.getPixelAt (x, corvane::review::takeTitleHeight + static_cast<int> (std::floor (y))).getARGB(); };

    EXPECT_EQ (pixel (xAt (6.0), (lineOf (62).y + lineOf (64).y) / 2.0f), 0xff282d35u) << "background";
    EXPECT_EQ (pixel (xAt (6.0), lineOf (60).y), 0xff95deffu) << "the root line";
    EXPECT_EQ (pixel (xAt (2.0), lineOf (64).y), 0xffffbb24u) << "E4 held in tune";
    EXPECT_NE (pixel (xAt (8.0), corvane::pitchToY (static_cast<float> (centsAbove (f4, 40.0)),
                                                    corvane::rootFrequency (60), span, plotHeight)),
               0xffffbb24u)
        << "F4 40 cents sharp is not in tune";
    EXPECT_EQ (pixel (xAt (3.5), lineOf (64).y - 3.0f), 0xff282d35u) << "a gap in the silence";

    // The note names and the time axis's labels, read off the picture: at least
    // takeLabelPixels tall, each apart from the next.
    const auto title = corvane::review::takeTitleHeight;
    const auto names = testing_support::stackedLabels (
        image, { 0, title, static_cast<int> (left - metrics.labelGap), static_cast<int> (plotHeight) });
    ASSERT_GE (names.labels.size(), 8u) << "an octave and more of the major scale";
    for (const auto height : names.heights)
    {
        EXPECT_GE (height, corvane::review::takeLabelPixels) << "a note name";
        EXPECT_LE (height, metrics.labelFontHeight) << "note names run into each other";
    }
    const auto axisTop = title + static_cast<int> (plotHeight) + 6;
    const auto axis = testing_support::sideBySideLabels (image, { 0, axisTop, 1200, image.getHeight() - axisTop },
                                                         static_cast<int> (metrics.labelFontHeight / 2.0f));
    ASSERT_GE (axis.labels.size(), 5u) << "a label every second or two";
    for (const auto height : axis.heights)
        EXPECT_GE (height, corvane::review::takeLabelPixels) << "a time label";
}

TEST_F (AnalyzeTool, WhatANewUserMetIsMended)
{
    const auto tone = writeAudio ("tone.wav", 2, 48000.0, 48000, [] (int, int i) { return sine (220.0, 48000.0, i); });

    // A truncated WAV: its header promises 6 s of 16-bit mono, 5000 bytes are there. What is
    // there is analysed (one whole frame), then the file is reported, exit 1.
    const auto truncated = handMadeWav (directory.getChildFile ("cut.wav"), 1, 16, 6 * 48000 * 2, 5000 - 44);
    const auto cut = run ({ truncated.getFullPathName() });
    // The exit code tells a script that the file was incomplete, although a row was printed for
    // what could be read.
    EXPECT_EQ (cut.exitCode, 1);
    EXPECT_NE (cut.err.find ("is truncated"), std::string::npos) << cut.err;
    EXPECT_EQ (std::count (cut.err.begin(), cut.err.end(), '\n'), 1) << cut.err;
    EXPECT_EQ (rows (cut.out).size(), 1u);

    // A WAV form the decoders do not read is named.
    const auto ulaw = handMadeWav (directory.getChildFile ("ulaw.wav"), 7, 8, 48000, 48000);
    const auto named = run ({ ulaw.getFullPathName() });
    EXPECT_EQ (named.exitCode, 1);
    EXPECT_NE (named.err.find ("mu-law"), std::string::npos) << named.err;

    // --option=value, a root outside the range with a warning, --version, standard input.
    const auto clamped = run ({ "--root=C1", "--raw", tone.getFullPathName() });
    EXPECT_EQ (clamped.exitCode, 0);
    EXPECT_NE (clamped.err.find ("outside C2..F#5"), std::string::npos) << clamped.err;
    EXPECT_EQ (clamped.out, run ({ "--root", "C2", "--raw", tone.getFullPathName() }).out);

    // The version is joined to the text by the compiler, so the macro has to expand to a string
    // literal.
    EXPECT_EQ (run ({ "--version" }).out, "corvane-analyze " CORVANE_VERSION "\n");
    // "-" stands for standard input. The table must be the same as for the path, since a table for
    // one input does not name its file.
    const auto piped = run ({ "-" }, {}, tone.getFullPathName().toStdString());
    EXPECT_EQ (piped.exitCode, 0) << piped.err;
    EXPECT_EQ (piped.out, run ({ tone.getFullPathName() }).out);

    // A file that reaches full scale outside the frames' metered ends is warned of once.
    const auto loud = writeAudio ("loud.wav", 1, 48000.0, 48000,
                                  [] (int, int i) { return i == 100 ? 1.0f : sine (220.0, 48000.0, i, 0.3f); });
    const auto warned = run ({ loud.getFullPathName() });
    // Reaching full scale is worth a warning but is no failure.
    EXPECT_EQ (warned.exitCode, 0);
    EXPECT_NE (warned.err.find ("reaches full scale"), std::string::npos) << warned.err;
    EXPECT_EQ (std::count (warned.err.begin(), warned.err.end(), '\n'), 1);
    EXPECT_EQ (run ({ tone.getFullPathName() }).err, "") << "a tone at half scale gives no warning";
}

namespace
{
/** A WAV file of 16-bit mono samples at 48 kHz written byte by byte, with the RIFF and data
    sizes given rather than the true ones: what a writer streaming to a pipe or a recorder
    that never closed its file leaves. */
juce::File wavWithSizes (const juce::File& file, std::uint32_t riffSize, std::uint32_t dataSize, int frames)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The cast keeps the bits: 0xffffffff becomes -1 and is written as the same four bytes.
    out.writeInt (static_cast<int> (riffSize));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Format tag 1 is plain PCM, then one channel. The byte rate of 96000 follows from 48000
    // samples of 2 bytes.
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (48000);
    out.writeInt (96000);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (dataSize));
    // The number of samples written depends on frames alone, so the data can be longer or shorter
    // than the header says.
    for (int i = 0; i < frames; ++i)
        out.writeShort (static_cast<short> (sine (220.0, 48000.0, i) * 32767.0f));
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

/** A WAV file of 32-bit float mono samples at 48 kHz, as given, with true sizes. */
juce::File floatWav (const juce::File& file, const std::vector<float>& samples)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = static_cast<int> (samples.size() * 4);
    out.write ("RIFF", 4);
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Format tag 3 is floating point.
    out.writeShort (3);
    out.writeShort (1);
    out.writeInt (48000);
    out.writeInt (48000 * 4);
    out.writeShort (4);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    // The samples are written bit for bit, without scaling or clamping, so NaN and infinities
    // reach the file as they are.
    for (const auto sample : samples)
        out.writeFloat (sample);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

/** A phrase in C major as (MIDI note, cents, seconds), 0 a rest, played by a phase-continuous
    sine at 48 kHz. */
std::function<float (int, int)> phrase (std::vector<std::tuple<int, double, double>> notes)
{
    // Shared because the functions built below outlive this call. It is filled before they are
    // made and not changed afterwards.
    auto starts = std::make_shared<std::vector<double>>();
    double t = 0.0;
    for (const auto& note : notes)
    {
        // The start of each note is the sum of the lengths before it: lengths of 0.8, 0.4 and 0.8
        // s start at 0, 0.8 and 1.2 s.
        starts->push_back (t);
        t += std::get<2> (note);
    }
    const auto noteAt = [=] (double seconds)
    {
        // Searches backwards for the last note that has started. A time after the end stays on the
        // last note, and the list must not be empty, because the unsigned size minus one would
        // wrap round.
        auto n = notes.size() - 1;
        while (n > 0 && (*starts)[n] > seconds)
            --n;
        return notes[n];
    };
    return voice (
        [=] (double seconds)
        {
            const auto [midi, cents, length] = noteAt (seconds);
            // A semitone is 100 cents: MIDI 62 at -30 cents lies 7.3 semitones below A4. A rest
            // still needs a frequency to move the phase, and its 440 Hz is never heard because the
            // amplitude is zero there.
            return midi == 0 ? 440.0 : 440.0 * std::pow (2.0, (midi - 69 + cents / 100.0) / 12.0);
        },
        48000.0, [=] (double seconds) { return std::get<0> (noteAt (seconds)) == 0 ? 0.0f : 0.4f; });
}

// A fraction of a sample is cut off, so 0.8 s is 38400 samples.
int samplesOf (double seconds)
{
    return static_cast<int> (seconds * 48000.0);
}
} // namespace

TEST_F (AnalyzeTool, NotesAsPlayedOneRowEach)
{
    // D4 30 cents flat, a rest, D4 30 cents sharp, then E4 and a leap down to G3, legato: the
    // per-note summary folds the two D4s into one row, the notes keep them apart.
    const auto file = writeAudio (
        "trumpet.wav", 1, 48000.0, samplesOf (4.0),
        phrase ({ { 62, -30.0, 0.8 }, { 0, 0.0, 0.4 }, { 62, 30.0, 0.8 }, { 64, 10.0, 0.8 }, { 55, -5.0, 1.2 } }));
    const auto result = run ({ "--notes", file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto table = lines (result.out);
    // The header and four notes. The rest has no row, and E4 and G3 are split from the notes
    // before them by pitch alone, since no silence separates them.
    ASSERT_EQ (table.size(), 5u) << result.out;
    EXPECT_EQ (table[0],
               "file,start_s,end_s,note,midi_note,degree,median_cents,mean_cents,spread_cents,in_tune_percent");

    struct Expected
    {
        const char* note;
        const char* midi;
        const char* degree;
        double start, end, cents;
    };
    const Expected expected[] = { { "D4", "62", "2", 0.0, 0.8, -30.0 },
                                  { "D4", "62", "2", 1.2, 2.0, 30.0 },
                                  { "E4", "64", "3", 2.0, 2.8, 10.0 },
                                  { "G3", "55", "5", 2.8, 4.0, -5.0 } };
    // About 43 ms. Boundaries are found in whole frames, so starts and ends may differ from the
    // planted times by up to two of them.
    const auto frame = 2048.0 / 48000.0;
    for (std::size_t n = 0; n < 4; ++n)
    {
        const auto f = fields (table[n + 1]);
        ASSERT_EQ (f.size(), 10u) << table[n + 1];
        EXPECT_EQ (f[0], file.getFullPathName().toStdString());
        EXPECT_NEAR (std::stod (f[1]), expected[n].start, 2.0 * frame) << table[n + 1];
        EXPECT_NEAR (std::stod (f[2]), expected[n].end, 2.0 * frame) << table[n + 1];
        // Counts the decimal point with the digits after it: "0.800" gives 5 - 1 = 4.
        EXPECT_EQ (f[1].size() - f[1].find ('.'), 4u) << "milliseconds, as the summary's seconds";
        EXPECT_EQ (f[3], expected[n].note);
        EXPECT_EQ (f[4], expected[n].midi);
        EXPECT_EQ (f[5], expected[n].degree);
        EXPECT_NEAR (std::stod (f[6]), expected[n].cents, 1.0) << table[n + 1];
        // The same count for two decimals: "-30.00" gives 6 - 3 = 3.
        EXPECT_EQ (f[6].size() - f[6].find ('.'), 3u) << "cents with two decimals";
    }

    const auto both = run ({ "--notes", "--summary", file.getFullPathName() });
    // Each option asks for its own table, so the pair is refused as wrong usage before any output.
    EXPECT_EQ (both.exitCode, 2);
    EXPECT_TRUE (both.out.empty());
    EXPECT_NE (both.err.find ("cannot be used together"), std::string::npos) << both.err;
    EXPECT_NE (run ({ "--help" }).out.find ("Notes as played"), std::string::npos) << "the rules are in --help";
}

TEST_F (AnalyzeTool, FiguresComeFromTheDetectorUnlessTheSmoothedLineIsAsked)
{
    // Short notes after wide leaps, where the smoothed line spends much of each note catching up.
    const auto file = writeAudio (
        "choir.wav", 1, 48000.0, samplesOf (2.4),
        phrase ({ { 48, 0.0, 0.6 }, { 60, 0.0, 0.3 }, { 72, 0.0, 0.3 }, { 60, 0.0, 0.3 }, { 48, 0.0, 0.9 } }));
    const auto path = file.getFullPathName();
    // The two tables have different columns in front but both hold the median in column 6, so one
    // loop can check them.
    for (const auto* figures : { "--summary", "--notes" })
    {
        SCOPED_TRACE (figures);
        const auto detector = run ({ figures, path });
        ASSERT_EQ (detector.exitCode, 0) << detector.err;
        EXPECT_EQ (detector.out, run ({ figures, "--raw", path }).out) << "--raw is the default for the figures";
        const auto smoothed = run ({ figures, "--smoothed", path });
        ASSERT_EQ (smoothed.exitCode, 0) << smoothed.err;
        // If smoothing changed nothing here, the comparisons around it would pass even with the
        // option ignored.
        EXPECT_NE (smoothed.out, detector.out);

        // Every note planted in tune reads in tune from the detector.
        const auto rows = lines (detector.out);
        // In the summary this includes the closing row for the whole take, whose median must be
        // near zero as well.
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_NEAR (std::stod (fields (rows[i])[6]), 0.0, 2.0) << rows[i];
    }
    EXPECT_EQ (run ({ "--smoothed", path }).out, run ({ path }).out) << "frame rows stay smoothed by default";
    // The two options contradict each other, so neither is allowed to win silently.
    EXPECT_EQ (run ({ "--raw", "--smoothed", path }).exitCode, 2);
}

TEST_F (AnalyzeTool, APictureToHandOut)
{
    // C major: E4 12 cents sharp for 1 s, then 0.6 s of loud noise without a pitch, then G4.
    auto tone = phrase ({ { 64, 12.0, 1.0 }, { 0, 0.0, 0.6 }, { 67, -20.0, 1.4 } });
    juce::Random noise (7);
    const auto file = writeAudio ("lesson.wav", 1, 48000.0, samplesOf (3.0),
                                  [&] (int ch, int i)
                                  {
                                      const auto t = i / 48000.0;
                                      const auto voiced = tone (ch, i);
                                      return t >= 1.0 && t < 1.6 ? 0.5f * (noise.nextFloat() * 2.0f - 1.0f) : voiced;
                                  });
    const auto picture = directory.getChildFile ("lesson.png");
    const auto result = run ({ "--plot", picture.getFullPathName(), file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());

    const auto title = corvane::review::takeTitleHeight;
    // Pixels of about a colour: text is smoothed at its edges.
    const auto countPixels = [&] (juce::Rectangle<int> area, juce::uint32 argb)
    {
        const juce::Colour wanted (argb);
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                count += std::abs (c.getRed() - wanted.getRed()) + std::abs (c.getGreen() - wanted.getGreen()) +
                                     std::abs (c.getBlue() - wanted.getBlue()) <
                                 90
                             ? 1
                             : 0;
            }
        return count;
    };
    const auto background = 0xff282d35u;
    const auto metrics = corvane::review::takePictureMetrics();
    const auto left = corvane::plotLeft (metrics), right = corvane::plotRight (metrics, 900.0f);
    const auto xAt = [=] (double seconds) { return static_cast<int> (left + seconds / 3.0 * (right - left)); };

    EXPECT_GT (image.getWidth() * title - countPixels ({ 0, 0, image.getWidth(), title }, background), 200)
        << "the title line is written";
    const auto axisTop = title + 560 - static_cast<int> (corvane::review::takePictureAxisHeight());
    EXPECT_GT (countPixels ({ xAt (1.15), axisTop + 1, xAt (1.45) - xAt (1.15), 4 }, 0xffe55960u), 50)
        << "the noise is marked along the time axis";
    EXPECT_EQ (countPixels ({ xAt (0.3), axisTop + 1, xAt (0.7) - xAt (0.3), 4 }, 0xffe55960u), 0) << "the note is not";
    // "+12" is in tune (amber), "-20" is not (light text): each written just after its note starts.
    EXPECT_GT (countPixels ({ xAt (0.0), title, 40, 560 - 28 }, 0xffffbb24u) -
                   countPixels ({ xAt (0.5), title, 40, 560 - 28 }, 0xffffbb24u),
               20)
        << "a label at the first note's start, beside its line";
    EXPECT_GT (countPixels ({ xAt (1.6), title, 40, 560 - 28 }, 0xffe2e8f2u), 20) << "the second note's label";
}

TEST_F (AnalyzeTool, ALongTakeIsDrawnInRowsOfTwoMinutes)
{
    // Five minutes at 8 kHz: A4 for the first ten seconds of each minute, silence between.
    const auto file =
        writeAudio ("long.wav", 1, 8000.0, 8000 * 300,
                    [] (int, int i) { return (i / 8000) % 60 < 10 ? sine (440.0, 8000.0, i, 0.4f) : 0.0f; });
    const auto picture = directory.getChildFile ("long.png");
    const auto result = run ({ "--plot", picture.getFullPathName(), file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 12000) << "two minutes at 100 pixels a second";
    // 300 s in rows of 120 s is 2.5, rounded up to 3. The title is written once, above the first
    // row.
    EXPECT_EQ (image.getHeight(), corvane::review::takeTitleHeight + 3 * 560) << "three rows for five minutes";

    // The tone at 240..250 s is drawn at the start of the third row, at 0..10 s of it.
    const auto amber = [&] (int top, double secondsIntoRow)
    {
        // Each row spans 120 s whether or not the take fills it, so the last, half-filled row has
        // the same scale as the others.
        const auto x = static_cast<int> (42.0 + secondsIntoRow / 120.0 * (12000.0 - 72.0));
        int count = 0;
        for (int y = top; y < top + 560; ++y)
            count += image.getPixelAt (x, y).getARGB() == 0xffffbb24u ? 1 : 0;
        return count;
    };
    const auto row = [] (int n) { return corvane::review::takeTitleHeight + n * 560; };
    // 245 s is 5 s into its minute, where the tone sounds; 270 s is 30 s into it, where it does
    // not.
    EXPECT_GT (amber (row (2), 5.0), 0) << "240 s + 5 s";
    EXPECT_EQ (amber (row (2), 30.0), 0) << "270 s: silence";
    EXPECT_GT (amber (row (1), 5.0), 0) << "120 s + 5 s";
    EXPECT_GT (amber (row (0), 65.0), 0) << "65 s";
}

TEST_F (AnalyzeTool, NoInputIsEverWrittenOver)
{
    const auto tone = writeAudio ("take.wav", 1, 48000.0, 48000, [] (int, int i) { return sine (220.0, 48000.0, i); });
    // Kept to show after each refused run that the recording is unchanged.
    const auto original = readWhole (tone);
    const auto link = directory.getChildFile ("alias.png");
    // The link has another name and extension but leads to the same recording, so comparing path
    // texts would not reveal that writing to it replaces the input.
    ASSERT_TRUE (tone.createSymbolicLink (link, true));

    for (const auto& target : { tone, link })
    {
        const auto result = run ({ "--plot", target.getFullPathName(), tone.getFullPathName() });
        // Refused as wrong usage, before anything is analysed or opened for writing.
        EXPECT_EQ (result.exitCode, 2) << target.getFullPathName();
        EXPECT_TRUE (result.out.empty()) << "nothing runs";
        EXPECT_NE (result.err.find ("would replace the input"), std::string::npos) << result.err;
        EXPECT_EQ (readWhole (tone), original);
    }

    // Two inputs of one name: each its own picture, the renamed one reported.
    const auto a = directory.getChildFile ("a"), b = directory.getChildFile ("b"),
               pictures = directory.getChildFile ("pictures");
    ASSERT_TRUE (a.createDirectory() && b.createDirectory() && pictures.createDirectory());
    ASSERT_TRUE (tone.copyFileTo (a.getChildFile ("take.wav")) && tone.copyFileTo (b.getChildFile ("take.wav")));
    const auto twoNames =
        run ({ "--plot-dir", pictures.getFullPathName(), a.getChildFile ("take.wav").getFullPathName(),
               b.getChildFile ("take.wav").getFullPathName() });
    // Renaming is not an error, but the new name is reported so that the user can find the
    // picture.
    EXPECT_EQ (twoNames.exitCode, 0) << twoNames.err;
    EXPECT_TRUE (pictures.getChildFile ("take.png").existsAsFile());
    EXPECT_TRUE (pictures.getChildFile ("take-2.png").existsAsFile());
    EXPECT_NE (twoNames.err.find ("take-2.png"), std::string::npos) << twoNames.err;

    // A picture in the folder of the inputs, named as one of them: refused too.
    const auto intoInputs = run ({ "--plot-dir", directory.getFullPathName(), link.getFullPathName() });
    EXPECT_EQ (intoInputs.exitCode, 2) << "alias.png's picture would be alias.png";
    EXPECT_EQ (readWhole (tone), original);

    // A folder that does not exist is not made.
    const auto missing = directory.getChildFile ("no-such-folder");
    // Both ways of naming a picture, by folder and by file, are refused in the same manner.
    for (const auto& arguments : std::vector<std::vector<juce::String>> {
             { "--plot-dir", missing.getFullPathName(), tone.getFullPathName() },
             { "--plot", missing.getChildFile ("x.png").getFullPathName(), tone.getFullPathName() } })
    {
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_NE (result.err.find ("does not exist"), std::string::npos) << result.err;
        // The run must leave nothing behind, so a mistyped folder does not appear on the disk.
        EXPECT_FALSE (missing.exists());
    }
}

TEST_F (AnalyzeTool, StreamedSizesAreReadToTheEnd)
{
    // One second of audio whose header's sizes are placeholders: all 23 frames are analysed.
    struct Case
    {
        // The two sizes in the header. The file itself holds 96000 bytes of data in each case.
        std::uint32_t riffSize, dataSize;
    };
    // Sizes left at zero, at the largest unsigned and signed values, and at a large round number.
    // 0x7ffff024 is 0x7ffff000 plus the 36 bytes of header. In the last case the RIFF size is
    // right and only the data size was never filled in.
    const Case cases[] = { { 0, 0 },
                           { 0xffffffffu, 0xffffffffu },
                           { 0x7ffff024u, 0x7ffff000u },
                           { 0x7fffffffu, 0x7fffffffu },
                           { 36 + 96000, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dataSize);
        // One name for each case: the helper replaces the contents, so no case sees the data of
        // the one before.
        const auto file = wavWithSizes (directory.getChildFile ("streamed.wav"), c.riffSize, c.dataSize, 48000);
        const auto result = run ({ file.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.err;
        // These sizes are taken as unknown and not as promises. A plausible size that is too
        // large, such as 6 s in a file of 5000 bytes, is reported as truncated in another test.
        EXPECT_EQ (result.err, "");
        EXPECT_EQ (rows (result.out).size(), 23u);

        const auto piped = run ({ "-" }, {}, file.getFullPathName().toStdString());
        EXPECT_EQ (piped.exitCode, 0) << piped.err;
        EXPECT_EQ (piped.out, result.out);
    }

    // Standard input is read to its end whatever its sizes say, too short or too long.
    for (const auto dataSize : { 2000u * 2, 96000u * 4 })
    {
        const auto file = wavWithSizes (directory.getChildFile ("estimate.wav"), 36 + dataSize, dataSize, 48000);
        const auto piped = run ({ "-" }, {}, file.getFullPathName().toStdString());
        EXPECT_EQ (piped.exitCode, 0) << piped.err;
        EXPECT_EQ (rows (piped.out).size(), 23u) << dataSize;
    }

    // sox writing to a pipe does not know the length of an MP3 it decodes.
    const auto wav =
        writeAudio ("song.wav", 1, 44100.0, 44100 * 2, [] (int, int i) { return sine (330.0, 44100.0, i); });
    const auto mp3 = directory.getChildFile ("song.mp3");
    ASSERT_EQ (
        std::system (("sox -q " + quoted (wav.getFullPathName()) + " " + quoted (mp3.getFullPathName())).c_str()), 0);
    // The prefix makes a pipeline: sox decodes the MP3 and writes a WAV to its standard output,
    // which becomes the input of the program.
    const auto decoded = run ({ "-" }, "sox -q " + quoted (mp3.getFullPathName()) + " -t wav - | ");
    EXPECT_EQ (decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ (decoded.err, "");
    // Two seconds are 43 whole frames. The count is a lower bound because MP3 coding can add
    // samples at the ends.
    EXPECT_GE (rows (decoded.out).size(), 43u);
}

TEST_F (AnalyzeTool, ANamedPipeIsReadOnceToItsEndAsStandardInputIs)
{
    const auto a440 = writeAudio ("a440.wav", 1, 48000.0, 48000, [] (int, int i) { return sine (440.0, 48000.0, i); });
    // What sox writes to a pipe: sizes it cannot fill in, samples to the end of the stream.
    const auto soxToStandardOutput = "timeout 60 sox -q " + quoted (a440.getFullPathName()) + " -t wav - ";
    const auto piped = run ({ "--summary", "-" }, soxToStandardOutput + "| ");
    ASSERT_EQ (piped.exitCode, 0) << piped.err;
    ASSERT_NE (piped.out.find ("\n-,A4,69,"), std::string::npos) << piped.out;

    // The same stream through a named pipe, in a folder of this test's own. A second open
    // would wait for a writer that has gone, so the tool runs under a time limit; the pipe
    // named twice is read once and analysed twice.
    const auto fifo = directory.getChildFile ("fifo.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto expectedFor = [&piped] (const std::string& name, int times)
    {
        std::string expected;
        std::stringstream lines (piped.out);
        std::string line;
        std::getline (lines, line);
        expected += line + "\n";
        std::string rowsOnce;
        while (std::getline (lines, line))
            rowsOnce += name + line.substr (1) + "\n";
        for (int i = 0; i < times; ++i)
            expected += rowsOnce;
        return expected;
    };
    const auto cd = "cd " + quoted (directory.getFullPathName()) + " && ";
    for (const auto& [arguments, times] :
         { std::pair<std::vector<juce::String>, int> { { "--summary", "fifo.wav" }, 1 },
           { { "--summary", "fifo.wav", "fifo.wav" }, 2 } })
    {
        const auto named = run (arguments, cd + soxToStandardOutput + "> fifo.wav & " + cd + "timeout 60 ");
        EXPECT_EQ (named.exitCode, 0) << named.err;
        EXPECT_EQ (named.err, "");
        EXPECT_EQ (named.out, expectedFor ("fifo.wav", times)) << times;
    }
}

TEST_F (AnalyzeTool, SamplesThatAreNotNumbersAreSilence)
{
    // A tone with NaN, +inf and -inf here and there: read as silence, reported once with their
    // count, never written as nan.
    std::vector<float> samples;
    for (int i = 0; i < 48000; ++i)
        samples.push_back (sine (220.0, 48000.0, i));
    // The three kinds of value that are not finite, used in turn so that each occurs three times.
    const float broken[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    // Positions 1000, 6000 and so on up to 41000. They are further apart than a frame, so a frame
    // holds one at most, and the nine match the count in the message.
    for (int k = 0; k < 9; ++k)
        samples[static_cast<std::size_t> (1000 + 5000 * k)] = broken[k % 3];
    const auto file = floatWav (directory.getChildFile ("broken.wav"), samples);

    // Each kind of table is checked, since a value that is not a number could spread into averages
    // as well as into single rows.
    for (const auto& options :
         std::vector<std::vector<juce::String>> { {}, { "--raw" }, { "--summary" }, { "--notes" } })
    {
        auto arguments = options;
        arguments.push_back (file.getFullPathName());
        const auto result = run (arguments);
        SCOPED_TRACE (result.out.substr (0, 120));
        EXPECT_EQ (result.exitCode, 0) << result.err;
        // In lower case, so that any spelling is found. The summary and the notes also contain the
        // file's path, so its name must not hold either word.
        EXPECT_EQ (juce::String (result.out).toLowerCase().contains ("nan"), false);
        EXPECT_EQ (juce::String (result.out).toLowerCase().contains ("inf"), false);
        EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE (result.err.find ("holds 9 samples that are not a number"), std::string::npos) << result.err;
    }
    const auto table = rows (run ({ file.getFullPathName() }).out);
    ASSERT_EQ (table.size(), 23u);
    for (const auto& row : table)
        EXPECT_NEAR (std::stod (row[frequencyColumn]), 220.0, 1.0) << "one sample of silence does not hide the tone";
}

TEST_F (AnalyzeTool, AFileThatIsNoAudioSaysSo)
{
    const auto tone = writeAudio ("tone.wav", 1, 48000.0, 4800, [] (int, int i) { return sine (220.0, 48000.0, i); });
    const auto cut = directory.getChildFile ("cut.wav");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (tone.loadFileAsData (bytes));
    // The start is a real WAV header, so the file looks like audio at first but ends before its
    // format is complete.
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), 30)) << "a WAV header cut off inside its format chunk";
    const auto text = directory.getChildFile ("readme.wav");
    ASSERT_TRUE (text.replaceWithText ("this is a text file, not a recording\n"));
    const auto empty = directory.getChildFile ("empty.wav");
    ASSERT_TRUE (empty.create());

    for (const auto& file : { cut, text, empty })
    {
        const auto result = run ({ file.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_NE (result.err.find ("is not an audio file"), std::string::npos) << result.err;
        // What was read of such a file must not be taken for the number of an unknown encoding,
        // which would send the user looking for a converter.
        EXPECT_EQ (result.err.find ("encoding numbered"), std::string::npos) << result.err;
    }
}

TEST_F (AnalyzeTool, TheYardstickHoldsInRowsSummaryAndNotes)
{
    // A steady 442 Hz tone: A4 in tune for an orchestra at 442, 7.85 cents sharp at 440.
    constexpr double rate = 48000.0;
    const auto file = writeAudio ("a442.wav", 1, rate, static_cast<int> (2.0 * rate),
                                  voice ([] (double) { return 442.0; }, rate, [] (double) { return 0.4f; }));
    // Runs --notes and returns the whole row of the one note, not just its median. Without a row
    // it returns an empty list, so the size checks after each call stop the test before a column
    // is read.
    const auto medianOf = [this, &file] (std::vector<juce::String> arguments)
    {
        // The flag goes in front and the path last, so options that take a value keep it right
        // behind them.
        arguments.insert (arguments.begin(), "--notes");
        arguments.push_back (file.getFullPathName());
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        const auto rows = lines (result.out);
        EXPECT_EQ (rows.size(), 2u) << result.out;
        return rows.size() < 2 ? std::vector<std::string> {} : fields (rows[1]);
    };
    const auto at442 = medianOf ({ "--a4", "442" });
    ASSERT_EQ (at442.size(), 10u);
    EXPECT_EQ (at442[3], "A4");
    EXPECT_NEAR (std::stod (at442[6]), 0.0, 0.05);
    const auto at440 = medianOf ({});
    ASSERT_EQ (at440.size(), 10u);
    // 1200 * log2 (442 / 440) is 7.85.
    EXPECT_NEAR (std::stod (at440[6]), 7.85, 0.05);

    // Names as written for a B-flat instrument in D major spelled for the key: the sounding A4
    // reads B4; midi_note stays the sounding note.
    const auto written = medianOf ({ "--a4", "442", "--transpose", "2", "--root", "D4", "--key-spelling" });
    ASSERT_EQ (written.size(), 10u);
    // The sounding A4 is MIDI 69, and two semitones up is 71, written B4.
    EXPECT_EQ (written[3], "B4");
    EXPECT_EQ (written[4], "69");

    // A Scala file's tuning, from the root: a file that widens the major sixth by 20 cents reads
    // the tone 20 cents flat of its sixth above C4 at A4 = 442.
    const auto scala = directory.getChildFile ("wide-sixth.scl");
    // A Scala file gives a description, the number of notes and then each step above the root,
    // ending with the octave. The ninth step is 920 cents instead of 900, and lines starting with
    // "!" are comments.
    ASSERT_TRUE (scala.replaceWithText ("! wide-sixth.scl\nA wide sixth\n12\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n"
                                        "700.0\n800.0\n920.0\n1000.0\n1100.0\n2/1\n"));
    // A4 is the ninth step above C4. The tone lies 900 cents above the root and the file asks for
    // 920, which makes it 20 flat.
    const auto sixth = medianOf ({ "--a4", "442", "--root", "C4", "--tuning", scala.getFullPathName() });
    ASSERT_EQ (sixth.size(), 10u);
    EXPECT_EQ (sixth[3], "A4");
    EXPECT_NEAR (std::stod (sixth[6]), -20.0, 0.05);

    // A file that is not a 12-note tuning is a usage error naming the line, and nothing runs.
    const auto seven = directory.getChildFile ("seven.scl");
    ASSERT_TRUE (seven.replaceWithText ("Seven\n7\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n2/1\n"));
    const auto refused = run ({ "--tuning", seven.getFullPathName(), file.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 2);
    EXPECT_EQ (refused.out, "");
    EXPECT_NE (refused.err.find ("seven.scl"), std::string::npos) << refused.err;
    EXPECT_NE (refused.err.find ("line 2"), std::string::npos) << refused.err;
}

TEST_F (AnalyzeTool, SaysTheScalaReadersOwnWordsForATuningFileItCannotUse)
{
    // The words the app's panel shows for the same file, after the file's name.
    const auto tone = writeAudio ("tone.wav", 1, 48000.0, 4800, [] (int, int i) { return sine (440.0, 48000.0, i); });
    const auto huge = directory.getChildFile ("huge.scl");
    ASSERT_TRUE (huge.replaceWithText (juce::String::repeatedString ("!", 5 << 20)));
    const auto binary = directory.getChildFile ("picture.scl");
    ASSERT_TRUE (binary.replaceWithData ("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02", 19));
    struct Case
    {
        juce::File file;
        std::string words;
    };
    const Case cases[] = {
        { huge, "the file is too large for a Scala tuning file" },
        { binary, "this is not a text file" },
        { directory.getChildFile ("missing.scl"), "there is no such file" },
    };
    for (const auto& c : cases)
    {
        const auto path = c.file.getFullPathName().toStdString();
        const auto refused = run ({ "--tuning", c.file.getFullPathName(), tone.getFullPathName() });
        EXPECT_EQ (refused.exitCode, 2) << path;
        EXPECT_EQ (refused.out, "");
        EXPECT_EQ (refused.err, "corvane-analyze: tuning file '" + path + "': " + c.words + "\n");
        const auto chosen = corvane::TuningChoice::fromScalaFileAt (path);
        ASSERT_TRUE (std::holds_alternative<std::string> (chosen)) << path;
        EXPECT_EQ (std::get<std::string> (chosen), c.words) << "the reader's words, wherever the file is chosen";
    }
}

namespace
{
/** The seconds of a note about loud audio without a pitch, "... has 1.62 s of loud audio ...". */
double unpitchedSecondsIn (const std::string& err)
{
    // The number ends where this phrase starts and begins after the space before it: in "has 1.62
    // s of loud audio" that leaves "1.62". Without the phrase the result is -1, which no real
    // duration can equal and which fails the lower bounds tested by the callers.
    const auto end = err.find (" s of loud audio without a pitch");
    const auto start = err.rfind (' ', end - 1) + 1;
    return end == std::string::npos ? -1.0 : std::stod (err.substr (start, end - start));
}

/** The seconds of 48 kHz frame rows loud enough to analyse but without a frequency, in runs of
    two frames or more (85 ms; a run of one is shorter than the shortest note, 80 ms). */
double unpitchedSecondsOf (const std::vector<std::vector<std::string>>& table)
{
    int frames = 0;
    int run = 0;
    // Goes one step past the last row so that a run reaching the end of the table is closed and
    // counted too. The bounds check in the condition comes first for that reason.
    for (std::size_t i = 0; i <= table.size(); ++i)
    {
        if (i < table.size() && table[i][levelColumn] == "loud_enough" && table[i][frequencyColumn].empty())
        {
            ++run;
            continue;
        }
        // For rows marked x x . x . the first run counts and the single x does not: 2 frames, or
        // 0.085 s.
        if (run >= 2)
            frames += run;
        run = 0;
    }
    return frames * 2048.0 / 48000.0;
}
} // namespace

TEST_F (AnalyzeTool, NotesAboveC6AreHeardUpToTheHighestNote)
{
    // A flute's phrase from D6 to C7, with rests: by default D6 to F6 have no pitch and G6 and
    // C7 are read an octave low, and the tool says how long it heard loud audio without a pitch
    // and that --highest can help; with --highest C8 every note is there, at its pitch.
    const auto file = writeAudio ("flute.wav", 1, 48000.0, samplesOf (3.5),
                                  phrase ({ { 86, 0.0, 0.5 },
                                            { 0, 0.0, 0.2 },
                                            { 88, -20.0, 0.5 },
                                            { 0, 0.0, 0.2 },
                                            { 89, 10.0, 0.5 },
                                            { 0, 0.0, 0.2 },
                                            { 91, 0.0, 0.5 },
                                            { 0, 0.0, 0.2 },
                                            { 96, 0.0, 0.5 },
                                            { 0, 0.0, 0.2 } }));
    const auto path = file.getFullPathName();

    const auto byDefault = run ({ "--notes", path });
    ASSERT_EQ (byDefault.exitCode, 0) << byDefault.err;
    for (const auto& line : lines (byDefault.out))
    {
        // Passes over the header, which starts with the column name; data rows start with the
        // path.
        if (line.rfind ("file,", 0) != 0)
        {
            // The default limit is C6, MIDI 84, so no note above it may be listed. G6 and C7 then
            // appear an octave low, at 79 and 84.
            EXPECT_LT (std::stoi (fields (line)[4]), 85) << "read an octave low: " << line;
        }
    }
    EXPECT_EQ (std::count (byDefault.err.begin(), byDefault.err.end(), '\n'), 1) << byDefault.err;
    // The path appears in single quotes, the same form that quoted gives for a path without quotes
    // in it.
    EXPECT_NE (byDefault.err.find ("corvane-analyze: " + quoted (path) + " has "), std::string::npos) << byDefault.err;
    EXPECT_NE (byDefault.err.find ("s of loud audio without a pitch (noise, several notes at once, or notes above "
                                   "C6, which --highest can raise up to C8)"),
               std::string::npos)
        << byDefault.err;
    // The seconds are those of the frames loud enough and without a frequency, about the length
    // of the three notes not heard.
    const auto frames = rows (run ({ "--raw", path }).out);
    // The message gives the seconds with two decimals, so rounding explains up to 0.005 of the
    // difference.
    EXPECT_NEAR (unpitchedSecondsIn (byDefault.err), unpitchedSecondsOf (frames), 0.006);
    // Three notes of 0.5 s are not heard, 1.5 s in all, less what is lost in frames at their
    // edges.
    EXPECT_GT (unpitchedSecondsIn (byDefault.err), 1.3);

    const auto raised = run ({ "--notes", "--highest", "C8", path });
    ASSERT_EQ (raised.exitCode, 0) << raised.err;
    const auto table = lines (raised.out);
    // The header and one row for each of the five notes; the rests have none.
    ASSERT_EQ (table.size(), 6u) << raised.out;
    const std::pair<const char*, double> expected[] = {
        { "86", 0.0 }, { "88", -20.0 }, { "89", 10.0 }, { "91", 0.0 }, { "96", 0.0 }
    };
    for (std::size_t n = 0; n < 5; ++n)
    {
        const auto f = fields (table[n + 1]);
        EXPECT_EQ (f[4], expected[n].first) << table[n + 1];
        EXPECT_NEAR (std::stod (f[6]), expected[n].second, 2.0) << table[n + 1];
    }
    // What is left without a pitch is a frame here and there where a note ends, shorter than
    // any note: nothing to say.
    EXPECT_EQ (raised.err, "");

    // A second of noise after the notes is loud without a pitch whatever the highest note: the
    // line no longer points at --highest once that is as high as it goes.
    juce::Random random (7);
    // The flute plays D6 and then rests until 3.5 s, where the noise takes over. The random source
    // is captured by reference and runs on from sample to sample; the flute is a generator made
    // for this file alone.
    const auto noisy = writeAudio ("noisy.wav", 1, 48000.0, samplesOf (4.5),
                                   [&random, flute = phrase ({ { 86, 0.0, 0.5 }, { 0, 0.0, 3.0 } })] (int ch, int i)
                                   { return i < samplesOf (3.5) ? flute (ch, i) : random.nextFloat() - 0.5f; });
    for (const auto* highest : { "C6", "C7", "C8" })
    {
        const auto withNoise = run ({ "--highest", highest, noisy.getFullPathName() });
        EXPECT_EQ (std::count (withNoise.err.begin(), withNoise.err.end(), '\n'), 1) << withNoise.err;
        EXPECT_NE (withNoise.err.find (std::string ("notes above ") + highest), std::string::npos) << withNoise.err;
        // Compares two truths: the advice is missing exactly when the limit is already C8.
        EXPECT_EQ (withNoise.err.find ("--highest can raise") == std::string::npos, highest == std::string ("C8"))
            << withNoise.err;
        EXPECT_NEAR (unpitchedSecondsIn (withNoise.err),
                     unpitchedSecondsOf (rows (run ({ "--raw", "--highest", highest, noisy.getFullPathName() }).out)),
                     0.006);
        // The noise lasts one second. With the limit at C6 the D6 is unheard as well and adds to
        // the time, so this is a lower bound for all three.
        EXPECT_GT (unpitchedSecondsIn (withNoise.err), 0.9);
    }

    // At its default the option changes nothing, to the byte.
    for (const auto& options :
         std::vector<std::vector<juce::String>> { {}, { "--raw" }, { "--summary" }, { "--notes" } })
    {
        auto plain = options, atC6 = options;
        plain.push_back (path);
        atC6.insert (atC6.end(), { "--highest", "C6", path });
        // Both streams are compared, so naming the default must not add or drop a message either.
        const auto a = run (plain), b = run (atC6);
        EXPECT_EQ (a.out, b.out) << ::testing::PrintToString (options);
        EXPECT_EQ (a.err, b.err) << ::testing::PrintToString (options);
    }
}

TEST_F (AnalyzeTool, AHighestNoteTheSampleRateCannotCarryIsLoweredWithOneNote)
{
    // At 8 kHz the search for C8 would reach above half the rate: G7 is as high as it goes. Each
    // file says so once, whatever its length.
    // G6, then noise: loud without a pitch.
    juce::Random random (3);
    // Made at 48 kHz and brought down to 8 kHz by sox below. The same sound then serves for the
    // low rate and for a rate that carries C8.
    const auto original =
        writeAudio ("high.wav", 1, 48000.0, samplesOf (1.8),
                    [&random, tone = phrase ({ { 91, 0.0, 1.0 }, { 0, 0.0, 0.8 } })] (int ch, int i)
                    { return i < samplesOf (1.0) ? tone (ch, i) : 0.6f * (random.nextFloat() - 0.5f); });
    const auto low = directory.getChildFile ("low.wav");
    const auto other = directory.getChildFile ("other.wav");
    // Two copies, to show that the message comes once for each file and names the right one.
    for (const auto& copy : { low, other })
        ASSERT_EQ (std::system (
                       ("sox -q " + quoted (original.getFullPathName()) + " -r 8000 " + quoted (copy.getFullPathName()))
                           .c_str()),
                   0);

    const auto lowered = run ({ "--notes", "--highest", "C8", low.getFullPathName(), other.getFullPathName() });
    ASSERT_EQ (lowered.exitCode, 0) << lowered.err;
    for (const auto& file : { low, other })
    {
        // The whole line is compared, with the file, the rate, the highest note it carries and the
        // option as given. C8 is 4186 Hz, above the 4000 Hz that this rate can hold, while G7 is
        // 3136 Hz.
        const auto line = "corvane-analyze: " + quoted (file.getFullPathName()) +
                          " is sampled at 8000 Hz, which carries notes up to G7; --highest C8 lowered to G7\n";
        const auto at = lowered.err.find (line);
        EXPECT_NE (at, std::string::npos) << lowered.err;
        // Searches again from just after the first match, so a repeated line would be found.
        EXPECT_EQ (lowered.err.find (line, at + 1), std::string::npos) << "once per file";
    }
    // The noise is loud without a pitch, and the line names the note in force: --highest can
    // go no higher at this rate.
    EXPECT_NE (lowered.err.find ("of loud audio without a pitch (noise, several notes at once, or notes above G7)\n"),
               std::string::npos)
        << lowered.err;
    EXPECT_EQ (lowered.err.find ("--highest can raise"), std::string::npos) << lowered.err;
    // With C7 in force there is still room, but only up to G7 at this rate, so the advice must not
    // promise C8.
    EXPECT_NE (run ({ "--highest", "C7", low.getFullPathName() })
                   .err.find ("notes above C7, which --highest can raise up to G7)"),
               std::string::npos);
    // G6 is heard at 8 kHz, where the default reads it an octave low.
    std::vector<std::string> notes;
    // Only the rows of one file are collected, since both files hold the same note and would list
    // it twice.
    for (const auto& line : lines (lowered.out))
        if (line.rfind ("file,", 0) != 0 && line.find ("low.wav") != std::string::npos)
            notes.push_back (fields (line)[4]);
    // MIDI 91 is G6 at its true pitch, and the noise after it has added no note.
    EXPECT_EQ (notes, (std::vector<std::string> { "91" })) << lowered.out;

    // A note the rate carries is not lowered; at 48 kHz nothing is.
    EXPECT_EQ (run ({ "--highest", "G7", low.getFullPathName() }).err.find ("lowered"), std::string::npos);
    EXPECT_EQ (run ({ "--highest", "C8", original.getFullPathName() }).err.find ("lowered"), std::string::npos);
}

TEST_F (AnalyzeTool, ATakeIsReviewedWithTheSettingsKeptBesideItUnlessAnOptionReplacesOne)
{
    constexpr double rate = 48000.0;
    const auto file = writeAudio ("kept.wav", 1, rate, static_cast<int> (2.0 * rate),
                                  voice ([] (double) { return 442.0; }, rate, [] (double) { return 0.4f; }));
    // The settings lie in the same folder under the take's name with another extension. Root 62 is
    // D4, and the pitch and transposition differ from the defaults, so each one that is used shows
    // in the result.
    ASSERT_TRUE (directory.getChildFile ("kept.corvane")
                     .replaceWithText ("root=62\nscale=Major\nreferencePitch=442.0\ntransposition=2\nspellForKey=1\n"));

    // Returns the row of the one note together with standard error, because a successful run also
    // reports where its settings came from. Without a row the list is empty and the size checks
    // that follow stop the test.
    const auto noteRow = [this, &file] (std::vector<juce::String> arguments)
    {
        arguments.insert (arguments.begin(), "--notes");
        arguments.push_back (file.getFullPathName());
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        const auto rows = lines (result.out);
        return std::make_pair (rows.size() < 2 ? std::vector<std::string> {} : fields (rows[1]), result.err);
    };

    // As kept: A4 = 442 reads 0 cents, named B4 as written for a B-flat instrument in D major.
    const auto [kept, note] = noteRow ({});
    ASSERT_EQ (kept.size(), 10u);
    EXPECT_EQ (kept[3], "B4");
    EXPECT_NEAR (std::stod (kept[6]), 0.0, 0.05);
    EXPECT_NE (note.find ("kept.corvane"), std::string::npos) << "a note says where the settings came from: " << note;

    // One option replaces its one setting; the others stay as kept.
    const auto [at440, unused] = noteRow ({ "--a4", "440" });
    ASSERT_EQ (at440.size(), 10u);
    // Still B4, so the kept transposition holds while the pitch of 442 has been replaced: the
    // offset is now that of 442 Hz against 440.
    EXPECT_EQ (at440[3], "B4");
    EXPECT_NEAR (std::stod (at440[6]), 7.85, 0.05);
    const auto [concert, unused2] = noteRow ({ "--transpose", "0" });
    ASSERT_EQ (concert.size(), 10u);
    // The reverse case: the name returns to the sounding A4, and zero cents shows that 442 is
    // still in force. A transposition of 0 given as an option must count as given and not as left
    // out.
    EXPECT_EQ (concert[3], "A4");
    EXPECT_NEAR (std::stod (concert[6]), 0.0, 0.05);
}

TEST_F (AnalyzeTool, TheTrackIsTimedAtEachFramesCentre)
{
    // A3 for a second, then E4: the track reads A3 up to the moment of the change and E4 from
    // it, give or take a step, since each step is timed at the centre of the audio it hears.
    const auto file =
        writeAudio ("step.wav", 1, 48000.0, samplesOf (2.0), phrase ({ { 57, 0.0, 1.0 }, { 64, 0.0, 1.0 } }));
    const auto result = run ({ "--track", file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto table = lines (result.out);
    ASSERT_GT (table.size(), 150u);
    EXPECT_EQ (table[0], "file,time_s,frequency_hz,confidence");

    double lastA3 = -1.0, firstE4 = -1.0;
    for (std::size_t i = 1; i < table.size(); ++i)
    {
        const auto f = fields (table[i]);
        ASSERT_EQ (f.size(), 4u) << table[i];
        const auto time = std::stod (f[1]);
        EXPECT_NEAR (time, (1024.0 + 512.0 * static_cast<double> (i - 1)) / 48000.0, 1e-6) << "steps 512 samples apart";
        if (f[2].empty())
            continue;
        const auto hz = std::stod (f[2]);
        if (std::abs (hz - 220.0) < 0.5)
            lastA3 = time;
        if (firstE4 < 0.0 && std::abs (hz - 329.63) < 0.5)
            firstE4 = time;
        EXPECT_GE (std::stod (f[3]), 0.0);
        EXPECT_LE (std::stod (f[3]), 1.0);
    }
    // The steps between hear both notes and read neither; they lie evenly about the change,
    // which a step timed where its frame starts would put 21 ms early.
    const auto step = 512.0 / 48000.0;
    EXPECT_NEAR (0.5 * (lastA3 + firstE4), 1.0, step);
    EXPECT_GT (firstE4, lastA3);
    EXPECT_LT (firstE4 - lastA3, 2048.0 / 48000.0 + step) << "no longer than a frame without either note";

    EXPECT_EQ (run ({ "--track", "--notes", file.getFullPathName() }).exitCode, 2);
}

TEST_F (AnalyzeTool, TheAppsReviewShowsTheNotesTheToolWrites)
{
    // The app reviews a take through the library; the tool's --notes must list the same notes.
    const auto file = writeAudio (
        "lesson.wav", 1, 48000.0, samplesOf (3.0),
        phrase ({ { 62, -30.0, 0.5 }, { 0, 0.0, 0.2 }, { 62, 20.0, 0.5 }, { 64, 10.0, 0.3 }, { 67, 0.0, 1.0 } }));
    const auto result = run ({ "--notes", file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    corvane::review::AnalysisSettings settings;
    settings.frequency = corvane::review::FrequencySource::reviewTrack;
    const auto outcome = corvane::review::reviewTakeFile (file, settings, [] (double) { return true; });
    ASSERT_TRUE (outcome.take.has_value()) << outcome.error;
    ASSERT_EQ (outcome.take->notes.size(), 4u);
    std::ostringstream app;
    corvane::review::writeNoteRows (app, file.getFullPathName().toStdString(), outcome.take->notes,
                                    outcome.take->track.clock, settings.naming, settings.scale);
    EXPECT_EQ (std::string (corvane::review::notesCsvHeader) + "\n" + app.str(), result.out);
}

namespace
{
/** The rows of the tool's output against a melody, header included, split at commas. */
std::vector<std::vector<std::string>> melodyRows (const std::string& csv)
{
    std::vector<std::vector<std::string>> result;
    for (const auto& line : lines (csv))
        result.push_back (fields (line));
    return result;
}

/** A written note and how it is sung: its detuning, how late, or left out, or a note sung in
    its place. */
struct SungAs
{
    corvane::testing::BeatNote written;
    double cents = 0.0;
    double lateSeconds = 0.0;
    int semitonesOff = 0;
    bool leftOut = false;
};

/** A take of a melody at 100 beats a minute: its start shift seconds into the take and every
    beat tempo times as long as written, each note sung for nine tenths of its length. */
std::function<float (int, int)> singMelody (const std::vector<SungAs>& notes, double shift, double tempo, double rate)
{
    constexpr double secondsPerBeat = 0.6;
    struct Stretch
    {
        double start, end, hz;
    };
    std::vector<Stretch> stretches;
    for (const auto& n : notes)
        if (! n.leftOut)
        {
            const auto start = shift + tempo * n.written.startBeat * secondsPerBeat + n.lateSeconds;
            const auto hz = 440.0 * std::pow (2.0, (n.written.midiNote + n.semitonesOff - 69 + n.cents / 100.0) / 12.0);
            stretches.push_back ({ start, start + 0.9 * tempo * n.written.beats * secondsPerBeat, hz });
        }
    const auto at = [stretches] (double t) -> const Stretch*
    {
        for (const auto& s : stretches)
            if (t >= s.start && t < s.end)
                return &s;
        return nullptr;
    };
    return voice (
        [at] (double t)
        {
            const auto* s = at (t);
            return s != nullptr ? s->hz : 220.0;
        },
        rate, [at] (double t) { return at (t) != nullptr ? 0.4f : 0.0f; });
}
} // namespace

// A melody written here and a take of it sung entered late, 10 % slower, each note detuned its
// own way, one note left out and one sung a semitone low: one row per written note with its
// verdict, and the whole take's row.
TEST_F (AnalyzeTool, JudgesATakeAgainstTheWrittenMelody)
{
    using corvane::testing::BeatNote;
    const std::vector<SungAs> plan {
        { { 62, 0.0, 1.0 }, 30.0 },
        { { 64, 1.0, 1.0 }, -8.0, 0.02 },
        { { 66, 2.0, 2.0 }, -25.0 },
        { { 67, 4.0, 1.0 }, 4.0, -0.02 },
        { { 69, 5.0, 1.0 }, 0.0, 0.0, 0, true },
        { { 71, 6.0, 1.0 }, 12.0 },
        { { 69, 7.0, 1.0 }, 5.0, 0.0, -1 },
        { { 67, 8.0, 2.0 }, -40.0 },
        { { 66, 10.0, 1.0 }, 18.0, 0.03 },
        { { 64, 11.0, 1.0 }, -3.0 },
        { { 62, 12.0, 2.0 }, 9.0 },
    };
    corvane::testing::MidiTrack melody { {}, { { 0.0, 100.0 } } };
    for (const auto& n : plan)
        melody.notes.push_back (n.written);
    const auto midi = directory.getChildFile ("tune.mid");
    corvane::testing::writeMidiFile (midi, { melody });

    constexpr double rate = 48000.0, shift = 0.8, tempo = 1.1;
    const auto take =
        writeAudio ("sung.wav", 1, rate, static_cast<int> (11.0 * rate), singMelody (plan, shift, tempo, rate));
    const auto result = run ({ "--melody", midi.getFullPathName(), take.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto table = melodyRows (result.out);
    ASSERT_EQ (table.size(), plan.size() + 2) << result.out;
    EXPECT_EQ (lines (result.out)[0], corvane::melody::melodyCsvHeader);

    const char* expected[] = { "sharp",      "in_tune", "flat",  "in_tune", "missed", "in_tune",
                               "wrong_note", "flat",    "sharp", "in_tune", "in_tune" };
    for (std::size_t i = 0; i < plan.size(); ++i)
    {
        const auto& f = table[i + 1];
        SCOPED_TRACE ("written note " + std::to_string (i));
        ASSERT_EQ (f.size(), 13u);
        EXPECT_EQ (f[1], std::to_string (i));
        EXPECT_EQ (f[3], std::to_string (plan[i].written.midiNote));
        EXPECT_EQ (f[12], expected[i]);
        if (plan[i].leftOut)
        {
            EXPECT_EQ (f[4], "");
            EXPECT_EQ (f[7], "");
            continue;
        }
        EXPECT_EQ (f[4], corvane::midiNoteToName (plan[i].written.midiNote + plan[i].semitonesOff,
                                                  corvane::NoteSpelling::flats));
        EXPECT_NEAR (std::stod (f[10]), plan[i].cents, 2.0);
        EXPECT_NEAR (std::stod (f[7]), 1000.0 * plan[i].lateSeconds, 30.0);
        const auto lengthAsSung = tempo * plan[i].written.beats * 0.6;
        EXPECT_NEAR (std::stod (f[8]), lengthAsSung, 0.005 * lengthAsSung + 0.0005) << "the written length as sung";
    }
    const auto& all = table.back();
    EXPECT_EQ (all[1], "all");
    EXPECT_EQ (all[2], "1 missed");
    EXPECT_EQ (all[4], "1 wrong");
    EXPECT_NEAR (std::stod (all[6]), shift, 0.03);
    EXPECT_EQ (all[11], "45.5") << "5 of 11 written notes in tune";
    EXPECT_NE (result.err.find ("sung at 91 % of the written tempo"), std::string::npos) << result.err;

    // Told where the melody starts, the tool keeps that shift.
    const auto given = run ({ "--melody", midi.getFullPathName(), "--melody-offset", "0.8", take.getFullPathName() });
    ASSERT_EQ (given.exitCode, 0) << given.err;
    EXPECT_EQ (melodyRows (given.out).back()[6], "0.800");
}

// Melodies that cannot be read and options that do not go together are usage errors, each one
// line; a take with nothing to judge fails.
TEST_F (AnalyzeTool, AMelodyThatCannotBeUsedIsAUsageErrorAndATakeWithoutItsNotesFails)
{
    using corvane::testing::MidiTrack;
    const auto tune = directory.getChildFile ("tune.mid");
    corvane::testing::writeMidiFile (tune, { MidiTrack { {}, { { 0.0, 100.0 } } },
                                             MidiTrack { { { 69, 0.0, 2.0 }, { 71, 2.0, 2.0 } }, {} },
                                             MidiTrack { { { 36, 0.0, 1.0, 10 } }, {} } });
    const auto notMidi = directory.getChildFile ("notes.mid");
    notMidi.replaceWithText ("A4 B4");
    const auto a4 = writeAudio ("a4.wav", 1, 48000.0, 48000 * 3,
                                voice ([] (double) { return 440.0; }, 48000.0, [] (double) { return 0.4f; }));
    const auto silence = writeAudio ("silence.wav", 1, 48000.0, 48000 * 2, [] (int, int) { return 0.0f; });
    const auto far = writeAudio ("far.wav", 1, 48000.0, 48000 * 3,
                                 voice ([] (double) { return 110.0; }, 48000.0, [] (double) { return 0.4f; }));

    struct Case
    {
        const char* name;
        std::vector<juce::String> arguments;
        int exitCode;
        std::string message;
    };
    const auto t = tune.getFullPathName();
    const Case cases[] = {
        { "not MIDI", { "--melody", notMidi.getFullPathName(), a4.getFullPathName() }, 2, "not a Standard MIDI File" },
        { "vanished",
          { "--melody", directory.getChildFile ("gone.mid").getFullPathName(), a4.getFullPathName() },
          2,
          "cannot be read" },
        { "a track without notes",
          { "--melody", t, "--melody-track", "1", a4.getFullPathName() },
          2,
          "track 1 has no notes" },
        { "a drum track",
          { "--melody", t, "--melody-track", "3", a4.getFullPathName() },
          2,
          "track 3 is a drum track" },
        { "no such track number",
          { "--melody", t, "--melody-track", "0", a4.getFullPathName() },
          2,
          "is not a track number" },
        { "with --notes", { "--melody", t, "--notes", a4.getFullPathName() }, 2, "cannot be used with" },
        { "with --summary", { "--summary", "--melody", t, a4.getFullPathName() }, 2, "cannot be used with" },
        { "a track without a melody",
          { "--melody-track", "2", a4.getFullPathName() },
          2,
          "--melody-track needs --melody" },
        { "an offset that is no time",
          { "--melody", t, "--melody-offset", "soon", a4.getFullPathName() },
          2,
          "is not a time in seconds" },
        { "a silent take", { "--melody", t, silence.getFullPathName() }, 1, "has no notes to judge" },
        { "a take of other notes", { "--melody", t, far.getFullPathName() }, 1, "matches none of the melody's notes" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = run (c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
        EXPECT_NE (result.err.find (c.message), std::string::npos) << result.err;
        EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }

    // The melody's own track is found without being named: A4 sung for a written A4 is in tune.
    const auto judged = run ({ "--melody", t, a4.getFullPathName() });
    ASSERT_EQ (judged.exitCode, 0) << judged.err;
    EXPECT_EQ (melodyRows (judged.out)[1][12], "in_tune");
}

TEST_F (AnalyzeTool, AFifthUpLegatoInALargeRoomIsHeardAtItsPitch)
{
    // A bowed A4, then legato the E5 a fifth above, through sox's reverb of a large room: the
    // A4 rings as loud as the E5 for much of its length, and the two together are more periodic
    // at the E5's third subharmonic, an A3, than at the E5 itself.
    const auto dry = directory.getChildFile ("fifth-dry.wav");
    const auto take = directory.getChildFile ("fifth.wav");
    const auto play = "sox -q -n -r 48000 -c 1 -b 16 " + quoted (dry.getFullPathName()) +
                      " synth 1.0 sawtooth 444 gain -6 : synth 1.0 sawtooth 659.26 gain -6";
    const auto inTheRoom =
        "sox -q " + quoted (dry.getFullPathName()) + " " + quoted (take.getFullPathName()) + " reverb 70 50 100";
    ASSERT_EQ (std::system (play.c_str()), 0) << play;
    ASSERT_EQ (std::system (inTheRoom.c_str()), 0) << inTheRoom;

    const auto result = run ({ "--notes", "--scale", "chromatic", take.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto table = lines (result.out);
    ASSERT_EQ (table.size(), 3u) << result.out;
    EXPECT_EQ (fields (table[1])[4], "69") << result.out;
    EXPECT_EQ (fields (table[2])[4], "76") << result.out;
}
