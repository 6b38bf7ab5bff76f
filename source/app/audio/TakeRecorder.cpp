#include "app/audio/TakeRecorder.h"

#include <algorithm>

namespace corvane::app
{
namespace
{
    /** 32-bit samples in a WAV file are IEEE floats: the samples exactly as they arrived. */
    constexpr int bitsPerSample = 32;

    /** The writer writes at most this many frames at a time. */
    constexpr int writeFrames = 8192;

    /** How long start waits for the previous take's file to be finished. */
    constexpr int finishTimeoutMs = 5000;

    juce::String noDeviceMessage()
    {
        return "Recording needs a running audio device: choose one in the audio settings.";
    }

    juce::String stillSavingMessage()
    {
        return "The last take is still being saved; try again in a moment.";
    }

    juce::String cannotWriteMessage (const juce::File& file, const juce::Result& status)
    {
        return "Cannot write a take as " + file.getFullPathName() +
               (status.failed() ? " (" + status.getErrorMessage() + ")." : juce::String ("."));
    }
} // namespace

TakeRecorder::TakeRecorder (juce::TimeSliceThread& writerThread)
    : thread (writerThread)
{
    fifoBuffer.clear();
    thread.addTimeSliceClient (this);
}

TakeRecorder::~TakeRecorder()
{
    // After this no slice runs, so the file is this thread's to finish.
    thread.removeTimeSliceClient (this);
    cancelPendingUpdate();

    const std::lock_guard lock (writerLock);
    if (writer != nullptr)
    {
        state.store (State::finishing);
        presence.waitUntilOutside();
        writePending();
        writer = nullptr;
        fileStream = nullptr;
    }
    state.store (State::idle);
}

std::optional<juce::String> TakeRecorder::start (const juce::File& file, double sampleRate, int numChannels)
{
    if (sampleRate <= 0.0)
        return noDeviceMessage();
    // A take never goes over a file that is there already, whatever made it meanwhile.
    if (file.exists())
        return "Cannot write a take as " + file.getFullPathName() + ": a file of that name is there already.";

    // Unbuffered: every block the writer hands over goes to the file at once, so the header,
    // which counts what the writer handed over, never counts more than the file holds.
    auto stream = std::make_unique<juce::FileOutputStream> (file, 0);
    if (stream->failedToOpen())
        return cannotWriteMessage (file, stream->getStatus());

    auto failure = start (std::move (stream), file, sampleRate, numChannels);
    if (failure.has_value())
        file.deleteFile();
    return failure;
}

std::optional<juce::String> TakeRecorder::start (std::unique_ptr<juce::OutputStream> stream, const juce::File& file,
                                                 double sampleRate, int numChannels)
{
    if (sampleRate <= 0.0)
        return noDeviceMessage();
    if (isBusy() && ! waitUntilIdle (finishTimeoutMs))
        return stillSavingMessage();

    // A file's stream knows what the system said when a write failed.
    auto* newFileStream = dynamic_cast<juce::FileOutputStream*> (stream.get());
    const auto channels = std::clamp (numChannels, 1, maximumChannels);
    std::unique_ptr<juce::AudioFormatWriter> newWriter (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (channels), bitsPerSample, {}, 0));
    if (newWriter == nullptr)
        return cannotWriteMessage (file, juce::Result::ok());
    stream.release(); // the writer owns it now

    // The header is written already: a disk that is full from the start is said so now.
    if (newFileStream != nullptr && newFileStream->getStatus().failed())
        return cannotWriteMessage (file, newFileStream->getStatus());

    const std::lock_guard lock (writerLock);
    writer = std::move (newWriter);
    fileStream = newFileStream;
    take = file;
    lastHeaderMs = juce::Time::getMillisecondCounterHiRes();

    // Idle, so the audio thread leaves the FIFO alone; after this wait not even a block that
    // began before can be in it.
    presence.waitUntilOutside();
    fifo.reset();
    takeChannels.store (channels);
    takeRate.store (sampleRate);
    deviceRate.store (sampleRate);
    accepted.store (0);
    dropped.store (0);
    state.store (State::recording);
    return std::nullopt;
}

void TakeRecorder::stop()
{
    auto expected = State::recording;
    state.compare_exchange_strong (expected, State::finishing);
}

double TakeRecorder::recordedSeconds() const noexcept
{
    const auto rate = takeRate.load();
    return rate > 0.0 ? static_cast<double> (accepted.load()) / rate : 0.0;
}

juce::File TakeRecorder::currentTake() const
{
    const std::lock_guard lock (writerLock);
    return take;
}

bool TakeRecorder::waitUntilIdle (int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (isBusy())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

//==============================================================================
void TakeRecorder::push (const juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    const AudioThreadPresence::Scope inside (presence);
    if (state.load() != State::recording)
        return;

    const auto numSamples = buffer.getNumSamples();
    const auto available = std::min (numInputChannels, buffer.getNumChannels());
    const auto channels = takeChannels.load (std::memory_order_relaxed);
    const auto toWrite = std::min (numSamples, fifo.getFreeSpace());

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (toWrite, start1, size1, start2, size2);
    for (int channel = 0; channel < channels; ++channel)
    {
        if (channel < available)
        {
            fifoBuffer.copyFrom (channel, start1, buffer, channel, 0, size1);
            fifoBuffer.copyFrom (channel, start2, buffer, channel, size1, size2);
        }
        else
        {
            fifoBuffer.clear (channel, start1, size1);
            fifoBuffer.clear (channel, start2, size2);
        }
    }
    fifo.finishedWrite (size1 + size2);

    // The audio thread is the only writer of these two while recording.
    accepted.store (accepted.load (std::memory_order_relaxed) + size1 + size2, std::memory_order_relaxed);
    if (toWrite < numSamples)
        dropped.store (dropped.load (std::memory_order_relaxed) + numSamples - toWrite, std::memory_order_relaxed);
}

//==============================================================================
int TakeRecorder::useTimeSlice()
{
    const auto current = state.load();
    if (current == State::idle)
        return 50;

    const std::lock_guard lock (writerLock);
    if (writer == nullptr)
        return 50;

    if (current == State::finishing)
    {
        // Everything the audio thread took is in the FIFO once it is outside.
        presence.waitUntilOutside();
        finishTake (writePending() ? std::nullopt : std::optional<juce::String> (failureMessage()));
        return writerPauseMs;
    }

    if (deviceRate.load() != takeRate.load())
    {
        writePending();
        finishTake (
            "Recording stopped: the audio device changed its sample rate. What was recorded up to then is kept in " +
            take.getFileName() + ".");
        return writerPauseMs;
    }

    const auto readyBefore = fifo.getNumReady();
    if (! writePending())
    {
        finishTake (failureMessage());
        return writerPauseMs;
    }

    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastHeaderMs >= headerRefreshSeconds * 1000.0)
    {
        // Rewrites the header for what has been written, so the file is valid as it stands.
        writer->flush();
        lastHeaderMs = now;
    }
    return readyBefore > writeFrames ? 0 : writerPauseMs;
}

bool TakeRecorder::writePending()
{
    const auto channels = static_cast<int> (writer->getNumChannels());
    for (auto ready = fifo.getNumReady(); ready > 0; ready = fifo.getNumReady())
    {
        const auto frames = std::min (ready, writeFrames);
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (frames, start1, size1, start2, size2);

        for (const auto& [start, size] : { std::pair { start1, size1 }, std::pair { start2, size2 } })
        {
            if (size == 0)
                continue;
            const float* rows[maximumChannels] = { fifoBuffer.getReadPointer (0, start),
                                                   fifoBuffer.getReadPointer (1, start) };
            if (! writer->writeFromFloatArrays (rows, channels, size))
            {
                fifo.finishedRead (size1 + size2);
                return false;
            }
        }
        fifo.finishedRead (size1 + size2);
    }
    return true;
}

void TakeRecorder::finishTake (std::optional<juce::String> failure)
{
    // Stops the audio thread first, then leaves the FIFO empty for the next take.
    state.store (State::finishing);
    presence.waitUntilOutside();
    discardPending();

    // The writer's last act is to write the header for what reached the file.
    writer = nullptr;
    fileStream = nullptr;

    {
        const std::lock_guard lock (reportLock);
        reports.push_back ({ take, std::move (failure) });
    }
    state.store (State::idle);
    triggerAsyncUpdate();
}

void TakeRecorder::discardPending() noexcept
{
    fifo.finishedRead (fifo.getNumReady());
}

juce::String TakeRecorder::failureMessage() const
{
    juce::String reason = "the disk may be full";
    if (fileStream != nullptr && fileStream->getStatus().failed())
        reason = fileStream->getStatus().getErrorMessage();
    return "Recording stopped: " + take.getFileName() + " could not be written (" + reason +
           "). What was recorded up to then is kept.";
}

void TakeRecorder::handleAsyncUpdate()
{
    std::vector<Report> delivered;
    {
        const std::lock_guard lock (reportLock);
        delivered.swap (reports);
    }
    for (const auto& report : delivered)
    {
        if (! report.failure.has_value())
        {
            if (onFinished)
                onFinished (report.take);
        }
        else if (onFailed)
        {
            onFailed (report.take, *report.failure);
        }
    }
}
} // namespace corvane::app
