#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>

struct _jack_client;
struct _jack_port;

namespace testing_support
{
/** The probe's sine, sample after sample from its first: the one recipe the probe plays and a
    test rebuilds to compare a recording with, bit for bit. */
class ProbeTone
{
public:
    ProbeTone (double toneHz, float toneAmplitude, double sampleRate) noexcept
        : step (2.0 * juce::MathConstants<double>::pi * toneHz / sampleRate)
        , amplitude (toneAmplitude)
    {
    }

    float next() noexcept
    {
        const auto sample = amplitude * static_cast<float> (std::sin (phase));
        phase = std::fmod (phase + step, 2.0 * juce::MathConstants<double>::pi);
        return sample;
    }

private:
    double phase = 0.0, step = 0.0;
    float amplitude = 0.0f;
};

/** A JACK client that stands in for a microphone and a pair of speakers: it plays a sine
    into every input of another client and measures the largest sample arriving from that
    client's outputs. */
class JackProbe
{
public:
    /** Joins the named server as "corvane-probe" and starts the tone at once. */
    JackProbe (const char* serverName, float toneHz, float amplitude);
    ~JackProbe();

    bool isOpen() const noexcept { return client != nullptr; }

    /** Connects the tone to every audio input of the client and every audio output of the
        client to the probe, once they exist; whether that happened in time. */
    bool connectTo (const juce::String& clientName, int timeoutMs);

    /** Measures afresh from now on: the largest |sample| heard since, for how long, and the
        frequency of what the first output carries. */
    void restartMeasuring() noexcept;
    float peakHeard() const noexcept { return peak.load(); }
    double secondsHeard() const noexcept;

    /** The frequency heard on the first output since the measuring started, in Hz, from the
        times (interpolated between samples) of its first and last upward zero crossings; 0
        before two crossings. */
    double frequencyHeard() const noexcept;

    /** How many times the server has reported a client missing its period since the probe
        joined; a client that misses one loses that period's input. */
    int xrunsSeen() const noexcept { return xruns.load(); }

private:
    _jack_client* client = nullptr;
    _jack_port* tone = nullptr;
    _jack_port* heard[2] {};
    double sampleRate = 48000.0;
    ProbeTone sine { 0.0, 0.0f, sampleRate }; // [audio thread] once the client is open

    std::atomic<bool> restartRequested { false };
    std::atomic<float> peak { 0.0f };
    std::atomic<long long> samplesHeard { 0 };
    // [audio thread] the previous sample of the first output
    float previousHeard = 0.0f;
    std::atomic<double> firstCrossing { 0.0 }, lastCrossing { 0.0 };
    std::atomic<long long> crossings { 0 };
    std::atomic<int> xruns { 0 };

    static int process (unsigned int numFrames, void* probe);
    static int xrun (void* probe);
    void processBlock (unsigned int numFrames);
};
} // namespace testing_support
