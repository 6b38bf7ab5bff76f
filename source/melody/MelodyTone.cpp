#include "melody/MelodyTone.h"

#include "theory/Yardstick.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::melody
{
namespace
{
    /** Each note's fade in and out: long enough not to click, short enough for fast notes. */
    constexpr double fadeSeconds = 0.012;
    constexpr double octaveShare = 0.25;

    void addNote (std::vector<float>& out, const WrittenNote& note, double hz, double sampleRate)
    {
        const auto first = static_cast<std::size_t> (std::max (0.0, note.startSeconds * sampleRate));
        const auto length = static_cast<std::size_t> (std::max (0.0, note.lengthSeconds * sampleRate));
        const auto last = std::min (out.size(), first + length);
        const auto fade = std::max (1.0, fadeSeconds * sampleRate);
        const auto step = 2.0 * std::numbers::pi * hz / sampleRate;
        for (auto i = first; i < last; ++i)
        {
            const auto k = static_cast<double> (i - first);
            const auto envelope = std::min ({ 1.0, k / fade, static_cast<double> (last - i) / fade });
            const auto phase = step * k;
            const auto wave = (std::sin (phase) + octaveShare * std::sin (2.0 * phase)) / (1.0 + octaveShare);
            out[i] += static_cast<float> (static_cast<double> (melodyToneLevel) * envelope * wave);
        }
    }
} // namespace

std::vector<float> melodyTone (const WrittenMelody& melody, const review::AnalysisSettings& settings, double sampleRate)
{
    if (melody.notes.empty() || ! (sampleRate > 0.0))
        return {};
    const auto& end = *std::max_element (melody.notes.begin(), melody.notes.end(),
                                         [] (const auto& a, const auto& b) {
                                             return a.startSeconds + a.lengthSeconds < b.startSeconds + b.lengthSeconds;
                                         });
    const auto seconds = std::min (longestMelodyToneSeconds, end.startSeconds + end.lengthSeconds);
    std::vector<float> out (static_cast<std::size_t> (std::max (0.0, seconds) * sampleRate), 0.0f);
    for (const auto& note : melody.notes)
        addNote (out, note,
                 yardstickStepFrequency (settings.yardstick, settings.tuningSystem, settings.rootNote,
                                         note.midiNote - settings.rootNote),
                 sampleRate);
    return out;
}
} // namespace corvane::melody
