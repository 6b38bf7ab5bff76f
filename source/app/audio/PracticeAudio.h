#pragma once

#include "app/audio/Drone.h"
#include "app/audio/TakePlayer.h"
#include "app/audio/TakeRecorder.h"
#include "processor/AppAudioHook.h"
#include "theory/Yardstick.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace corvane::app
{
/** The practice app's own sound: it records the input as it arrives into a take, plays a take
    back and sounds a drone to sing against, the last two to the output only. The standalone
    holder owns one and installs it into its processor as the processor's AppAudioHook.

    Threads: the message thread calls everything but the hook; the audio thread calls the hook;
    a background thread ("Corvane takes") writes the take being recorded and reads the take
    being played. The audio thread hands samples over through preallocated lock-free FIFOs and
    never allocates, locks or waits: what does not fit is dropped and counted.

    The callbacks are called on the message thread, from its message loop, never from inside a
    call to this class. */
class PracticeAudio final : public corvane::AppAudioHook
{
public:
    PracticeAudio();
    /** Finishes a take being recorded (its file stays valid). Remove the hook from the
        processor before this, with no block running. */
    ~PracticeAudio() override;

    //==============================================================================
    // Recording [message thread]

    /** Starts recording the input into a new take in the folder (created when needed), as
        32-bit float WAV at the device's rate with the input bus's channels (at most two).
        Returns a message for the user when it cannot start (no audio device running, the
        folder or the file cannot be made); nothing when it started. Recording already: does
        nothing and returns nothing. */
    std::optional<juce::String> startRecording (const juce::File& folder);

    /** Stops recording; the take's file is finished in the background, then onTakeRecorded. */
    void stopRecording();

    bool isRecording() const noexcept { return recorder.isRecording(); }

    /** The length of the take being recorded (or of the last one) in seconds, as recorded so
        far. [any thread] */
    double recordedSeconds() const noexcept { return recorder.recordedSeconds(); }

    /** The file of the take being recorded, or of the last one; none before the first. */
    juce::File currentTake() const { return recorder.currentTake(); }

    /** Samples of the current take that did not fit into the FIFO to the writer and were lost
        (per channel). [any thread] */
    std::int64_t droppedRecordingSamples() const noexcept { return recorder.droppedSamples(); }

    /** Called once a take's file is finished and closed. */
    std::function<void (const juce::File& take)> onTakeRecorded;

    /** Called when writing stopped a take (a full disk, a folder gone, the device's rate
        changed): the recording has stopped, and the file holds a valid WAV with what was
        written up to then. The message says what happened, for the user. */
    std::function<void (const juce::File& take, const juce::String& message)> onRecordingFailed;

    //==============================================================================
    // Playback [message thread]

    /** Plays a take (any format the app reads: WAV, AIFF, FLAC, Ogg...; a mono file on both
        channels) from a time in seconds, resampled to the device's rate when the file's rate
        differs, with a short fade in. Stops what was playing first. False when the file cannot
        be read, the time lies at or past its end, or no audio device is running. */
    bool startPlayback (const juce::File& take, double fromSeconds);

    /** Stops playing, with a short fade out. onPlaybackEnded is not called. */
    void stopPlayback();

    bool isPlaying() const noexcept { return player.isPlaying(); }

    /** Where the playhead is in the take being played, in seconds of the file; after the end
        or a stop, where it stopped. [any thread] */
    double playbackSeconds() const noexcept { return player.playheadSeconds(); }

    /** Called when playback reaches the end of the take. */
    std::function<void()> onPlaybackEnded;

    //==============================================================================
    // The drone [message thread; lock-free]

    void setDrone (bool on) noexcept { drone.setOn (on); }
    void setDroneFifth (bool withFifth) noexcept { drone.setFifth (withFifth); }
    /** Each tone's level in dB full scale, kept within Drone::lowestLevelDb..highestLevelDb. */
    void setDroneLevel (float decibels) noexcept { drone.setLevel (decibels); }
    /** The pitches in Hz; a change glides to them without breaking the waves. */
    void setDronePitches (float rootHz, float fifthHz) noexcept { drone.setPitches (rootHz, fifthHz); }
    bool isDroneOn() const noexcept { return drone.isOn(); }
    float droneLevel() const noexcept { return drone.level(); }
    bool isDroneFifthOn() const noexcept { return drone.hasFifth(); }

    //==============================================================================
    /** The device's sample rate as last prepared, 0 before. [any thread] */
    double sampleRate() const noexcept { return deviceRate.load(); }

    // AppAudioHook
    void prepareToPlay (double sampleRate, int maximumBlockSize) noexcept override;
    void inputArrived (const juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept override;
    void addToOutput (juce::AudioBuffer<float>& buffer, int numOutputChannels) noexcept override;

private:
    std::atomic<double> deviceRate { 0.0 };
    // The input bus's channels (at most two) in the latest block. [audio thread writes]
    std::atomic<int> inputChannels { TakeRecorder::maximumChannels };
    juce::TimeSliceThread background { "Corvane takes" };
    TakeRecorder recorder { background };
    TakePlayer player { background };
    Drone drone;

    static_assert (std::atomic<double>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticeAudio)
};

/** The drone's two pitches in Hz for a root note under a yardstick and tuning system: the root
    and the fifth above it (seven semitones), as the analysis measures them. */
struct DronePitches
{
    float rootHz = 0.0f;
    float fifthHz = 0.0f;
};
DronePitches dronePitches (const Yardstick& yardstick, TuningSystem tuningSystem, int rootNote) noexcept;
} // namespace corvane::app
