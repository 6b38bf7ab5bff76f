/*
 * Feeds a sine to another JACK client and measures what that client sends back. The constructor
 * joins the server and activates the client, connectTo wires the ports, and from activation on
 * JACK calls process each period on its own thread. That callback advances the tone and the
 * measurements and publishes the results through atomics, which the test's thread reads.
 * restartMeasuring raises a flag and waits until a period has taken it, so it needs an open client
 * on a running server.
 */
#include "e2e/JackProbe.h"

#include <jack/jack.h>

#include <cerrno>
#include <cmath>

namespace testing_support
{
JackProbe::JackProbe (const char* serverName, float toneHz, float toneAmplitude)
{
    jack_status_t status {};
    client = jack_client_open ("corvane-probe", static_cast<jack_options_t> (JackServerName | JackNoStartServer),
                               &status, serverName);
    if (client == nullptr)
        return;

    sampleRate = jack_get_sample_rate (client);
    // Set, like the ports, before jack_activate: the callback may run from then on, and these
    // members are not atomic.
    sine = ProbeTone (toneHz, toneAmplitude, sampleRate);
    tone = jack_port_register (client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    heard[0] = jack_port_register (client, "heard_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    heard[1] = jack_port_register (client, "heard_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, process, this);
    jack_set_xrun_callback (client, xrun, this);
    if (jack_activate (client) != 0)
    {
        // Leaves the probe as if it had never joined: isOpen() is false and the destructor closes
        // nothing twice.
        jack_client_close (client);
        client = nullptr;
    }
}

JackProbe::~JackProbe()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

int JackProbe::process (unsigned int numFrames, void* probe)
{
    static_cast<JackProbe*> (probe)->processBlock (numFrames);
    return 0;
}

int JackProbe::xrun (void* probe)
{
    // Not reset by restartMeasuring, so a test compares the counts before and after.
    ++static_cast<JackProbe*> (probe)->xruns;
    return 0;
}

void JackProbe::processBlock (unsigned int numFrames)
{
    auto* out = static_cast<float*> (jack_port_get_buffer (tone, numFrames));
    for (unsigned int i = 0; i < numFrames; ++i)
    {
        out[i] = sine.next();
    }

    const auto restarting = restartRequested.load();
    auto loudest = restarting ? 0.0f : peak.load();
    const auto counted = restarting ? 0 : samplesHeard.load();

    // Upward zero crossings of the first output, each at the time (in samples since the
    // measuring started) where the line between two samples crosses zero.
    auto crossed = restarting ? 0 : crossings.load();
    // Old times may stay after a restart: with the count at 0, the next crossing overwrites both.
    auto first = firstCrossing.load(), last = lastCrossing.load();
    const auto* firstOutput = static_cast<const float*> (jack_port_get_buffer (heard[0], numFrames));
    for (unsigned int i = 0; i < numFrames; ++i)
    {
        const auto sample = firstOutput[i];
        // previousHeard outlives the block, so a crossing between two periods counts too.
        if (previousHeard < 0.0f && sample >= 0.0f)
        {
            // With counted 512, i 0, previous -0.1 and sample 0.3, the crossing is at 512 - 1 +
            // 0.25 = 511.25. The divisor is above zero, as the signs differ.
            const auto at = static_cast<double> (counted + i) - 1.0 +
                            static_cast<double> (-previousHeard) / static_cast<double> (sample - previousHeard);
            if (crossed == 0)
                first = at;
            last = at;
            ++crossed;
        }
        previousHeard = sample;
    }
    firstCrossing = first;
    lastCrossing = last;
    crossings = crossed;
    for (auto* port : heard)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (port, numFrames));
        for (unsigned int i = 0; i < numFrames; ++i)
            loudest = std::max (loudest, std::abs (in[i]));
    }
    peak = loudest;
    samplesHeard = counted + numFrames;
    // Cleared last, so that restartMeasuring returns only once the fresh values are stored.
    if (restarting)
        restartRequested = false;
}

void JackProbe::restartMeasuring() noexcept
{
    restartRequested = true;
    // The next period takes the request; nothing measured before it counts.
    while (restartRequested.load())
        juce::Thread::sleep (1);
}

double JackProbe::frequencyHeard() const noexcept
{
    // The count is stored after the times: read it on either side of them, until no block
    // came between.
    long long crossed = 0;
    double span = 0.0;
    for (auto before = crossings.load();; before = crossed)
    {
        span = lastCrossing.load() - firstCrossing.load();
        crossed = crossings.load();
        if (crossed == before)
            break;
    }
    // N crossings enclose N - 1 cycles: 441 of them spanning 48000 samples at 48 kHz give 440 Hz.
    return crossed >= 2 && span > 0.0 ? static_cast<double> (crossed - 1) * sampleRate / span : 0.0;
}

double JackProbe::secondsHeard() const noexcept
{
    // Counts processed audio, not clock time: it stands still while no period runs.
    return static_cast<double> (samplesHeard.load()) / sampleRate;
}

bool JackProbe::connectTo (const juce::String& clientName, int timeoutMs)
{
    if (client == nullptr)
        return false;

    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto pattern = (clientName + ":.*").toStdString();
        const auto** inputs = jack_get_ports (client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        const auto** outputs = jack_get_ports (client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        bool connected = false;
        if (inputs != nullptr && outputs != nullptr)
        {
            // EEXIST: connected already, on an earlier try.
            const auto made = [] (int result) { return result == 0 || result == EEXIST; };
            connected = true;
            // The call comes before "&& connected", so one failure does not keep the remaining
            // ports from being tried.
            for (int i = 0; inputs[i] != nullptr; ++i)
                connected = made (jack_connect (client, jack_port_name (tone), inputs[i])) && connected;
            // The probe has two inputs; a client with one output leaves the second unconnected and
            // still succeeds.
            for (int i = 0; outputs[i] != nullptr && i < 2; ++i)
                connected = made (jack_connect (client, outputs[i], jack_port_name (heard[i]))) && connected;
        }
        jack_free (inputs);
        jack_free (outputs);
        if (connected)
            return true;
        juce::Thread::sleep (100);
    }
    return false;
}
} // namespace testing_support
