#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::review
{
/** The audio formats a take is read from, as messages name them. */
inline constexpr const char* readableAudioFormats = "WAV, AIFF, FLAC, Ogg Vorbis, MP3";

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

    /** Whether the size of the samples is a placeholder (0, 0x7FFFF000, 0x7FFFFFFF or
        0xFFFFFFFF) that a writer leaves when it streams, to a pipe or while recording, and
        cannot go back to fill in: the samples then run to the end of the file. */
    bool sizeIsPlaceholder = false;

    /** Where the header keeps the sizes that fix the audio's length (-1: not there): the
        container's size (RIFF, FORM), the size of the chunk of samples (data, SSND) and the
        count of frames (AIFF's COMM); big-endian in AIFF. */
    std::int64_t containerSizeAt = -1, dataSizeAt = -1, frameCountAt = -1;
    bool bigEndian = false;
};

/** Four bytes of a header to be read in place of the ones the stream holds. */
struct HeaderPatch
{
    std::int64_t offset = 0;
    std::array<std::uint8_t, 4> bytes {};
};

/** Reads the header from the first bytes of a file (a few kilobytes are plenty). */
AudioFileHeader inspectAudioFileHeader (const std::uint8_t* bytes, std::size_t size);

/** Frames the file really holds when its header promises more than fileSize bytes allow; empty
    when the file is whole or its form is not one whose length the header fixes. */
std::optional<std::int64_t> framesPresentIfTruncated (const AudioFileHeader& header, std::int64_t fileSize);

/** The whole frames from the first sample to the end of a stream of streamSize bytes; empty
    when the header does not say where the samples start. */
std::optional<std::int64_t> framesToEndOfStream (const AudioFileHeader& header, std::int64_t streamSize);

/** The bytes that make every size in the header tell framesToEndOfStream, so that a decoder
    reads the samples to the end of the stream whatever the sizes said: for standard input,
    whose writer could not know the length, and for a size that is a placeholder. Empty when
    the header does not say where the samples start. */
std::vector<HeaderPatch> sizesForWholeStream (const AudioFileHeader& header, std::int64_t streamSize);
} // namespace corvane::review
