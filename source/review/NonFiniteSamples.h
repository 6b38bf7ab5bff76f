#pragma once

#include <cstdint>

namespace corvane::review
{
/** Replaces every sample that is not a finite number (NaN, +-infinity: a damaged float file, a
    buggy plug-in's render) by silence and returns how many there were. The analysis reads such
    samples as silence, so that no frame's figures turn into NaN; done where a take's samples
    are read, never on the plug-in's audio thread. */
std::int64_t silenceNonFiniteSamples (float* samples, int count) noexcept;
} // namespace corvane::review
