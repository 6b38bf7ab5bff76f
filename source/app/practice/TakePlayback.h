#pragma once

#include <juce_core/juce_core.h>

namespace corvane::app
{
/** What the review needs to hear a take back: play a file from a moment, stop, and where the
    playhead is. The app plays through its audio device; tests stand in for it. [message
    thread] */
class TakePlayback
{
public:
    virtual ~TakePlayback() = default;

    /** Plays the file from the moment (seconds); false when it cannot. */
    virtual bool play (const juce::File& take, double fromSeconds) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    /** Where the playhead is in the file being played, in seconds; after a stop, where it stopped. */
    virtual double position() const = 0;
};
} // namespace corvane::app
