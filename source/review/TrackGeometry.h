#pragma once

namespace corvane::review
{
/** How a take's review track cuts a stream into steps. Each step analyses a frame of
    frameLength samples; steps lie hop samples apart and each is timed at the centre of its
    frame, so a frame's pitch is reported at the instant it describes. At 44.1 and 48 kHz a frame
    is 2048 samples and the hop 512 (about 10 ms); the sizes double with the rate, so that a frame
    always spans more than two periods of the lowest note heard. */
struct TrackGeometry
{
    double sampleRate = 0.0;
    int frameLength = 0; // samples analysed per step, a power of two
    int hop = 0;         // samples between consecutive steps
    int shortestLag = 0; // the periods searched, in samples, both ends included
    int longestLag = 0;
    double lowestHz = 0.0; // the pitches reported, both ends included
    double highestHz = 0.0;

    /** The geometry at a sample rate, for a highest note (capped where the rate cannot carry
        it). Empty (frameLength 0) for a rate that is not one. */
    static TrackGeometry at (double sampleRate, int highestNote) noexcept;

    bool isEmpty() const noexcept { return frameLength <= 0; }

    /** The sample at the centre of step `step`'s frame. */
    long long centreSample (long long step) const noexcept { return step * hop + frameLength / 2; }
};
} // namespace corvane::review
