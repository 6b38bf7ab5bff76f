#pragma once

#include "processor/AppAudioHook.h"
#include "review/TakeSettings.h"
#include "theory/Yardstick.h"

namespace corvane::app
{
/** The processor as the standalone app reads and changes it, and no more: the settings a take
    is recorded with, what the drone is tuned to, monitoring and the app's own sound. The
    processor implements it; the app holds it rather than the processor, so that none of the
    processor's other members is the app's to touch. */
class AppProcessor
{
public:
    virtual ~AppProcessor() = default;

    /** The settings in force now (root, scale, tuning system, naming, the yardstick and the
        highest note), as a take stores them beside it. [message thread] */
    virtual review::TakeSettings settingsInForce() const = 0;

    /** What the drone's pitches are measured against: the reference pitch and any tuning in
        place of the tuning system. [any thread] */
    virtual Yardstick yardstickInForce() const = 0;

    /** Whether the output carries the input (monitoring on) or silence. [message thread] */
    virtual void passInputThrough (bool shouldPass) noexcept = 0;

    /** Installs the app's own sound (nullptr removes it); see AppAudioHook for when it may go
        away. [message thread] */
    virtual void setAppAudioHook (AppAudioHook* hook) noexcept = 0;
};
} // namespace corvane::app
