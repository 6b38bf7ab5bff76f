#pragma once

#include <atomic>

namespace corvane::app
{
/** A steady tone to sing against: a sine on the root and, when asked, a softer one on the fifth.
    Every change is smooth, so nothing clicks: the tones fade in and out over a few tens of
    milliseconds, a change of level does the same, and a change of pitch glides there with the
    waves unbroken. When off and faded, it adds nothing at all.

    Threads: the settings from any thread (lock-free); prepare from the thread that prepares the
    audio; addTo on the audio thread. */
class Drone final
{
public:
    /** Each tone's level in dB full scale: the range a user may set, and where it starts. The
        loudest leaves room for the fifth on top of the root without clipping. */
    static constexpr float lowestLevelDb = -40.0f;
    static constexpr float highestLevelDb = -6.0f;
    static constexpr float defaultLevelDb = -18.0f;
    /** The fifth's amplitude relative to the root's, so the root stays the tone heard. */
    static constexpr float fifthRelativeGain = 0.7f;
    /** Time constants of the fades and of the glides. */
    static constexpr double fadeSeconds = 0.015;
    static constexpr double glideSeconds = 0.02;
    /** Until told otherwise: C4 and the G above it at A4 = 440 Hz, in equal temperament. */
    static constexpr float defaultRootHz = 261.6256f;
    static constexpr float defaultFifthHz = 391.9954f;

    // [any thread]
    void setOn (bool shouldSound) noexcept { on.store (shouldSound); }
    void setFifth (bool withFifth) noexcept { fifth.store (withFifth); }
    /** Kept within lowestLevelDb..highestLevelDb. */
    void setLevel (float decibels) noexcept;
    /** Frequencies in Hz; a value that is not a positive frequency below the Nyquist limit
        leaves that tone's pitch as it was. */
    void setPitches (float rootHz, float fifthHz) noexcept;
    bool isOn() const noexcept { return on.load(); }
    bool hasFifth() const noexcept { return fifth.load(); }
    float level() const noexcept { return levelDb.load(); }

    /** The sample rate of the blocks to come. */
    void prepare (double sampleRate) noexcept { rate.store (sampleRate); }

    /** Adds the drone to the first numChannels channels, the same on each. [audio thread] */
    void addTo (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    struct Tone
    {
        double phase = 0.0;     // in cycles, 0..1
        double increment = 0.0; // cycles per sample
        double gain = 0.0;
    };

    std::atomic<bool> on { false };
    std::atomic<bool> fifth { false };
    std::atomic<float> levelDb { defaultLevelDb };
    std::atomic<float> rootHz { defaultRootHz };
    std::atomic<float> fifthHz { defaultFifthHz };
    std::atomic<double> rate { 0.0 };

    // [audio thread]
    Tone root;
    Tone upper;

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<double>::is_always_lock_free);
};

/** The drone's levels offered, in dB full scale for each tone. */
inline constexpr float droneLevelsDb[] = { -36.0f, -30.0f, -24.0f, -18.0f, -12.0f, -6.0f };
} // namespace corvane::app
