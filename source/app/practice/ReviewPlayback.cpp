#include "app/practice/ReviewPlayback.h"

#include "melody/MelodyTone.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace corvane::app
{
ReviewPlayback::ReviewPlayback (TakePlayback& outputToUse)
    : output (outputToUse)
{
}

bool ReviewPlayback::playTake (const juce::File& take, double from, std::optional<double> until)
{
    melodyStarted = false;
    takeStarted = output.play (take, from);
    stopAt = takeStarted ? until : std::nullopt;
    return takeStarted;
}

void ReviewPlayback::pauseTake()
{
    output.stop();
    resumeAt = output.position();
    takeStarted = false;
    stopAt.reset();
}

bool ReviewPlayback::isPlayingTake() const
{
    return takeStarted && output.isPlaying();
}

bool ReviewPlayback::renderMelody (const melody::WrittenMelody& melody, const review::AnalysisSettings& settings)
{
    // Rendered once per melody, at a rate that carries its tone, and played as the take is: to
    // the output only.
    constexpr double toneRate = 22050.0;
    const auto tone = melody::melodyTone (melody, settings, toneRate);
    auto sound = std::make_unique<juce::TemporaryFile> (".wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (sound->getFile().createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream != nullptr ? wav.createWriterFor (stream.get(), toneRate, 1, 16, {}, 0) : nullptr);
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    const float* channels[] = { tone.data() };
    writer->writeFromFloatArrays (channels, 1, static_cast<int> (tone.size()));
    writer.reset();
    melodySound = std::move (sound);
    return true;
}

bool ReviewPlayback::playMelody()
{
    if (takeStarted)
        output.stop();
    takeStarted = false;
    stopAt.reset();
    melodyStarted = output.play (melodySound->getFile(), 0.0);
    return melodyStarted;
}

void ReviewPlayback::stopMelody()
{
    output.stop();
    melodyStarted = false;
}

bool ReviewPlayback::isPlayingMelody() const
{
    return melodyStarted && output.isPlaying();
}

void ReviewPlayback::stop()
{
    if (takeStarted || melodyStarted)
        output.stop();
    takeStarted = false;
    melodyStarted = false;
    stopAt.reset();
}

std::optional<double> ReviewPlayback::follow()
{
    std::optional<double> takeAt;
    if (takeStarted)
    {
        const auto position = output.position();
        takeAt = position;
        if (stopAt.has_value() && position >= *stopAt)
        {
            output.stop();
            stopAt.reset();
        }
        if (! output.isPlaying())
        {
            takeStarted = false;
            resumeAt = position;
        }
    }
    if (melodyStarted && ! output.isPlaying())
        melodyStarted = false;
    return takeAt;
}
} // namespace corvane::app
