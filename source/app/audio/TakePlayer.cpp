#include "app/audio/TakePlayer.h"

#include <algorithm>
#include <cmath>

namespace corvane::app
{
namespace
{
    /** Frames read before playback starts, so that it starts at once whatever the reader thread is
        doing. */
    constexpr int framesReadAhead = 2 * TakePlayer::chunkFrames;

    /** Looks of the reader at a fade out that the audio thread has not moved on: the audio has
        stopped, so the reader ends the playback itself. */
    constexpr int looksAtAStalledFade = 10;
} // namespace

TakePlayer::TakePlayer (juce::TimeSliceThread& readerThread)
    : thread (readerThread)
{
    ringBuffer.clear();
    thread.addTimeSliceClient (this);
}

TakePlayer::~TakePlayer()
{
    thread.removeTimeSliceClient (this);
    cancelPendingUpdate();
    state.store (State::idle);
    presence.waitUntilOutside();
    const std::lock_guard lock (sessionLock);
    endSession();
}

bool TakePlayer::start (const juce::File& take, double fromSeconds, double rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return start (std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (take)), fromSeconds, rate);
}

bool TakePlayer::start (std::unique_ptr<juce::AudioFormatReader> newReader, double fromSeconds, double rate)
{
    stopNow();

    if (newReader == nullptr || ! (rate > 0.0) || ! (newReader->sampleRate > 0.0) || newReader->lengthInSamples <= 0 ||
        newReader->numChannels == 0)
        return false;

    const auto fileRate = newReader->sampleRate;
    const auto firstFrame = static_cast<juce::int64> (std::floor (std::max (0.0, fromSeconds) * fileRate));
    if (! std::isfinite (fromSeconds) || firstFrame >= newReader->lengthInSamples)
        return false;

    const std::lock_guard lock (sessionLock);
    reader = std::move (newReader);
    readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.get(), false);
    readerSource->setNextReadPosition (firstFrame);
    const auto ratio = fileRate / rate;
    if (ratio != 1.0)
    {
        resampler = std::make_unique<juce::ResamplingAudioSource> (readerSource.get(), false, 2);
        resampler->setResamplingRatio (ratio);
        resampler->prepareToPlay (chunkFrames, rate);
    }
    else
    {
        readerSource->prepareToPlay (chunkFrames, rate);
    }
    framesToRead =
        static_cast<std::int64_t> (std::floor (static_cast<double> (reader->lengthInSamples - firstFrame) / ratio));

    // Idle, and the audio thread outside since stopNow: the ring is this thread's.
    ring.reset();
    allRead.store (framesToRead <= 0);
    framesPlayed.store (0);
    startSeconds.store (static_cast<double> (firstFrame) / fileRate);
    playRate.store (rate);
    deviceRate.store (rate);
    fadeFrames.store (std::max (1, static_cast<int> (std::lround (fadeSeconds * rate))));
    session.store (session.load() + 1);
    quietChecks = 0;
    fillRing (framesReadAhead);

    state.store (State::playing);
    return true;
}

void TakePlayer::stop()
{
    auto expected = State::playing;
    state.compare_exchange_strong (expected, State::stopping);
}

void TakePlayer::stopNow()
{
    stop();

    // The fade out takes a few milliseconds of running audio; a device that has stopped would
    // never finish it.
    const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + 1000.0 * (4.0 * fadeSeconds) + 20.0;
    while (state.load() == State::stopping && juce::Time::getMillisecondCounterHiRes() < giveUpAt)
        juce::Thread::sleep (1);

    state.store (State::idle);
    presence.waitUntilOutside();
    const std::lock_guard lock (sessionLock);
    endSession();
}

double TakePlayer::playheadSeconds() const noexcept
{
    const auto rate = playRate.load();
    return rate > 0.0 ? startSeconds.load() + static_cast<double> (framesPlayed.load()) / rate : 0.0;
}

//==============================================================================
void TakePlayer::addTo (juce::AudioBuffer<float>& buffer, int numOutputChannels) noexcept
{
    const AudioThreadPresence::Scope inside (presence);
    const auto current = state.load();
    if (current != State::playing && current != State::stopping)
        return;

    // A new take starts from silence, however the last one ended.
    const auto fadeLength = fadeFrames.load (std::memory_order_relaxed);
    if (const auto latest = session.load (std::memory_order_relaxed); latest != sessionPlayed)
    {
        sessionPlayed = latest;
        fadePosition = 0;
    }

    const auto numSamples = buffer.getNumSamples();
    const auto outputs = std::min (numOutputChannels, buffer.getNumChannels());
    const auto taken = std::min (numSamples, ring.getNumReady());
    const auto fadingOut = current == State::stopping;

    // The gain is a whole number of steps of the fade, so that it is exactly 1 once faded in
    // and the take's samples pass unchanged.
    const auto startPosition = fadePosition;
    const auto positionAfter = [&] (int frames)
    { return fadingOut ? std::max (0, startPosition - frames) : std::min (fadeLength, startPosition + frames); };

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    ring.prepareToRead (taken, start1, size1, start2, size2);
    for (int channel = 0; channel < outputs; ++channel)
    {
        auto* output = buffer.getWritePointer (channel);
        const auto* take = ringBuffer.getReadPointer (std::min (channel, 1));
        int frame = 0;
        for (const auto& [start, size] : { std::pair { start1, size1 }, std::pair { start2, size2 } })
            for (int i = 0; i < size; ++i, ++frame)
                output[frame] +=
                    static_cast<float> (positionAfter (frame + 1)) / static_cast<float> (fadeLength) * take[start + i];
    }
    fadePosition = positionAfter (taken);
    ring.finishedRead (taken);
    framesPlayed.store (framesPlayed.load (std::memory_order_relaxed) + taken, std::memory_order_relaxed);

    auto expected = current;
    if (fadingOut && fadePosition == 0)
        state.compare_exchange_strong (expected, State::idle);
    else if (allRead.load() && ring.getNumReady() == 0)
        state.compare_exchange_strong (expected, fadingOut ? State::idle : State::ended);
    else if (taken < numSamples)
        dryBlocks.store (dryBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

//==============================================================================
int TakePlayer::useTimeSlice()
{
    const std::lock_guard lock (sessionLock);
    if (reader == nullptr)
        return 50;

    switch (state.load())
    {
        case State::ended:
        {
            auto expected = State::ended;
            if (state.compare_exchange_strong (expected, State::idle))
            {
                endedToReport.store (true);
                triggerAsyncUpdate();
            }
            endSession();
            return readerPauseMs;
        }
        case State::idle:
            endSession();
            return 50;
        case State::stopping:
        {
            const auto entries = presence.entryCount();
            quietChecks = entries == entriesAtStopCheck ? quietChecks + 1 : 0;
            entriesAtStopCheck = entries;
            auto expected = State::stopping;
            if (quietChecks >= looksAtAStalledFade && state.compare_exchange_strong (expected, State::idle))
            {
                presence.waitUntilOutside();
                endSession();
            }
            return readerPauseMs;
        }
        case State::playing:
            if (deviceRate.load() != playRate.load())
            {
                stop();
                return readerPauseMs;
            }
            break;
    }

    fillRing (ringFrames);
    return allRead.load() || ring.getFreeSpace() < chunkFrames ? readerPauseMs : 0;
}

void TakePlayer::fillRing (int mostFrames)
{
    auto* source = resampler != nullptr ? static_cast<juce::AudioSource*> (resampler.get()) : readerSource.get();
    for (int filled = 0; ! allRead.load() && filled < mostFrames;)
    {
        const auto frames =
            static_cast<int> (std::min<std::int64_t> ({ static_cast<std::int64_t> (chunkFrames), framesToRead,
                                                        static_cast<std::int64_t> (ring.getFreeSpace()) }));
        if (frames < std::min<std::int64_t> (chunkFrames, framesToRead))
            return; // wait for a whole chunk of room

        const juce::AudioSourceChannelInfo info (&chunk, 0, frames);
        source->getNextAudioBlock (info);

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        ring.prepareToWrite (frames, start1, size1, start2, size2);
        for (int channel = 0; channel < 2; ++channel)
        {
            ringBuffer.copyFrom (channel, start1, chunk, channel, 0, size1);
            ringBuffer.copyFrom (channel, start2, chunk, channel, size1, size2);
        }
        ring.finishedWrite (size1 + size2);

        filled += frames;
        framesToRead -= frames;
        if (framesToRead <= 0)
            allRead.store (true);
    }
}

void TakePlayer::endSession()
{
    resampler = nullptr;
    readerSource = nullptr;
    reader = nullptr;
    allRead.store (true);
}

void TakePlayer::handleAsyncUpdate()
{
    if (endedToReport.exchange (false) && onEnded)
        onEnded();
}
} // namespace corvane::app
