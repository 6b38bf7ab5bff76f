#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::review
{
/** What the first bytes of a file tell about its audio, for what the decoders do not say: the
    form of a WAV file they cannot read, and where the samples of a WAV or AIFF file start and
    how many bytes of them the header promises (to tell a truncated file). */
struct AudioFileHeader
{
    /** A description of a form the decoders cannot read, e.g. "a WAV file in mu-law encoding";
        empty when the header names none. */
    std::string unreadableForm;

    /** Uncompressed WAV or AIFF: the byte offset of the first sample, the bytes of samples the
        header promises and the bytes of one frame (all channels). */
    std::optional<std::int64_t> sampleDataStart;
    std::int64_t promisedDataBytes = 0;
    int bytesPerFrame = 0;
};

/** Reads the header from the first bytes of a file (a few kilobytes are plenty). */
AudioFileHeader inspectAudioFileHeader (const std::uint8_t* bytes, std::size_t size);

/** Frames the file really holds when its header promises more than fileSize bytes allow; empty
    when the file is whole or its form is not one whose length the header fixes. */
std::optional<std::int64_t> framesPresentIfTruncated (const AudioFileHeader& header, std::int64_t fileSize);
} // namespace corvane::review
