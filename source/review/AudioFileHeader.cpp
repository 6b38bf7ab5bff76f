/*
 * Finds, from a file's leading bytes, where its uncompressed samples start and which header fields
 * fix their length, then does the length arithmetic on that. inspectAudioFileHeader picks a chunk
 * walker by the tags at offsets 0 and 8; the walker fills an AudioFileHeader, and the later
 * functions work from that header and a byte count without touching the bytes again. An unset
 * sampleDataStart is their shared sign that nothing can be computed. The numeric readers of Bytes
 * rely on their caller having checked the range first.
 */
#include "review/AudioFileHeader.h"

#include <algorithm>
#include <cstring>

namespace corvane::review
{
namespace
{
    // A view that does not own the bytes, so the buffer must outlive it.
    class Bytes
    {
    public:
        Bytes (const std::uint8_t* bytes, std::size_t count)
            : data (bytes)
            , size (count)
        {
        }

        // Compares by subtraction because offset + count could wrap around; the first test keeps
        // size - offset from wrapping in turn. Of 20 bytes, offset 16 with count 4 passes and
        // count 5 fails.
        bool has (std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
        bool tagAt (std::size_t offset, const char* tag) const
        {
            return has (offset, 4) && std::memcmp (data + offset, tag, 4) == 0;
        }
        // Does no range check, so has() must hold for the range first. Going from the last byte
        // down leaves the first byte lowest: 90 01 reads as 0x0190, which is 400.
        std::uint32_t littleEndian (std::size_t offset, int count) const
        {
            std::uint32_t value = 0;
            for (int i = count - 1; i >= 0; --i)
                value = (value << 8) | data[offset + static_cast<std::size_t> (i)];
            return value;
        }
        std::uint32_t bigEndian (std::size_t offset, int count) const
        {
            std::uint32_t value = 0;
            for (int i = 0; i < count; ++i)
                value = (value << 8) | data[offset + static_cast<std::size_t> (i)];
            return value;
        }

    private:
        const std::uint8_t* data;
        std::size_t size;
    };

    bool isPlaceholderSize (std::uint32_t size)
    {
        return size == 0 || size == 0x7ffff000u || size == 0x7fffffffu || size == 0xffffffffu;
    }

    // An empty result means either that no message is needed or that no format chunk was found;
    // inspectWav tells these apart by blockAlign, which stays 0 without that chunk.
    std::string wavFormName (std::optional<std::uint32_t> formatTag, std::uint32_t bitsPerSample)
    {
        // Without a format chunk nothing says this is audio at all (a header cut short, say).
        if (! formatTag.has_value())
            return {};
        switch (*formatTag)
        {
            case 1:
                return {};
            case 3:
                return bitsPerSample == 64 ? "a WAV file of 64-bit floating-point samples" : "";
            case 2:
                return "a WAV file in Microsoft ADPCM encoding";
            case 6:
                return "a WAV file in A-law encoding";
            case 7:
                return "a WAV file in mu-law encoding";
            case 0x11:
                return "a WAV file in IMA ADPCM encoding";
            case 0x50:
            case 0x55:
                return "a WAV file holding MPEG audio";
            default:
                return "a WAV file in an encoding numbered " + std::to_string (*formatTag);
        }
    }

    AudioFileHeader inspectWav (const Bytes& bytes)
    {
        AudioFileHeader header;
        header.containerSizeAt = 4;
        std::optional<std::uint32_t> formatTag;
        std::uint32_t bits = 0, blockAlign = 0;
        // Chunks begin after the 12 bytes of RIFF tag, size and WAVE tag. The condition covers a
        // chunk's own tag and size, and ends the walk where the supplied bytes run out.
        for (std::size_t chunk = 12; bytes.has (chunk, 8);)
        {
            const auto chunkSize = bytes.littleEndian (chunk + 4, 4);
            if (bytes.tagAt (chunk, "fmt ") && bytes.has (chunk + 8, 16))
            {
                formatTag = bytes.littleEndian (chunk + 8, 2);
                blockAlign = bytes.littleEndian (chunk + 20, 2);
                bits = bytes.littleEndian (chunk + 22, 2);
                // WAVE_FORMAT_EXTENSIBLE names the real encoding in its sub-format.
                if (*formatTag == 0xfffe && chunkSize >= 26 && bytes.has (chunk + 32, 2))
                    formatTag = bytes.littleEndian (chunk + 32, 2);
            }
            else if (bytes.tagAt (chunk, "data"))
            {
                header.unreadableForm = wavFormName (formatTag, bits);
                // A zero blockAlign is refused because it would become the divisor when bytes are
                // turned into frames.
                if (header.unreadableForm.empty() && blockAlign > 0)
                {
                    header.sampleDataStart = static_cast<std::int64_t> (chunk + 8);
                    header.promisedDataBytes = chunkSize;
                    header.bytesPerFrame = static_cast<int> (blockAlign);
                    header.sizeIsPlaceholder = isPlaceholderSize (chunkSize);
                    header.dataSizeAt = static_cast<std::int64_t> (chunk + 4);
                }
                return header;
            }
            // An odd-sized chunk is followed by a padding byte that its size leaves out: 25 bytes
            // of content put the next chunk 34 bytes on.
            chunk += 8 + chunkSize + (chunkSize & 1);
        }
        header.unreadableForm = wavFormName (formatTag, bits);
        return header;
    }

    AudioFileHeader inspectAiff (const Bytes& bytes)
    {
        AudioFileHeader header;
        header.bigEndian = true;
        header.containerSizeAt = 4;
        std::uint32_t channels = 0, bits = 0;
        // Plain AIFF has no compression field; AIFC has to prove itself uncompressed in its COMM
        // chunk before the samples are located.
        bool uncompressed = bytes.tagAt (8, "AIFF");
        for (std::size_t chunk = 12; bytes.has (chunk, 8);)
        {
            const auto chunkSize = bytes.bigEndian (chunk + 4, 4);
            if (bytes.tagAt (chunk, "COMM") && bytes.has (chunk + 8, 8))
            {
                channels = bytes.bigEndian (chunk + 8, 2);
                header.frameCountAt = static_cast<std::int64_t> (chunk + 10);
                bits = bytes.bigEndian (chunk + 14, 2);
                // The compression tag follows the 10-byte sample rate. NONE and sowt differ only
                // in byte order, so the frame size is computed alike for both.
                if (! uncompressed && bytes.has (chunk + 26, 4))
                    uncompressed = bytes.tagAt (chunk + 26, "NONE") || bytes.tagAt (chunk + 26, "sowt");
            }
            else if (bytes.tagAt (chunk, "SSND") && bytes.has (chunk + 8, 8))
            {
                if (uncompressed && channels > 0 && bits > 0 && chunkSize >= 8)
                {
                    // Two four-byte fields, offset and block size, precede the samples, and the
                    // offset skips further bytes. A chunk at 38 with offset 0 has its first sample
                    // at 54.
                    header.sampleDataStart = static_cast<std::int64_t> (chunk + 16 + bytes.bigEndian (chunk + 8, 4));
                    header.promisedDataBytes = static_cast<std::int64_t> (chunkSize) - 8;
                    // Each sample fills whole bytes: 12-bit stereo gives 2 * ((12 + 7) / 8) = 4
                    // bytes a frame.
                    header.bytesPerFrame = static_cast<int> (channels * ((bits + 7) / 8));
                    header.sizeIsPlaceholder = isPlaceholderSize (chunkSize);
                    header.dataSizeAt = static_cast<std::int64_t> (chunk + 4);
                }
                return header;
            }
            chunk += 8 + chunkSize + (chunkSize & 1);
        }
        return header;
    }
} // namespace

AudioFileHeader inspectAudioFileHeader (const std::uint8_t* data, std::size_t size)
{
    const Bytes bytes (data, size);
    if (bytes.tagAt (0, "RIFF") && bytes.tagAt (8, "WAVE"))
        return inspectWav (bytes);
    if (bytes.tagAt (0, "FORM") && (bytes.tagAt (8, "AIFF") || bytes.tagAt (8, "AIFC")))
        return inspectAiff (bytes);

    AudioFileHeader header;
    // Wave64 uses 16-byte identifiers and an 8-byte size, which puts its wave identifier at 24.
    // Its lower-case tag cannot match the RIFF test above.
    if (bytes.tagAt (0, "riff") && bytes.has (16, 8) && bytes.tagAt (24, "wave"))
        header.unreadableForm = "a Sony Wave64 (W64) file";
    return header;
}

std::optional<std::int64_t> framesPresentIfTruncated (const AudioFileHeader& header, std::int64_t fileSize)
{
    if (! header.sampleDataStart.has_value() || header.bytesPerFrame <= 0)
        return std::nullopt;
    const auto available = fileSize - *header.sampleDataStart;
    // sizeIsPlaceholder is not consulted here, so a placeholder counts as a literal promise. With
    // samples at 44, 1000 bytes promised, 4 bytes a frame and a 446-byte file, 402 bytes remain
    // and 100 whole frames are reported.
    if (available >= header.promisedDataBytes)
        return std::nullopt;
    return std::max<std::int64_t> (available, 0) / header.bytesPerFrame;
}

std::optional<std::int64_t> framesToEndOfStream (const AudioFileHeader& header, std::int64_t streamSize)
{
    if (! header.sampleDataStart.has_value() || header.bytesPerFrame <= 0)
        return std::nullopt;
    return std::max<std::int64_t> (streamSize - *header.sampleDataStart, 0) / header.bytesPerFrame;
}

std::vector<HeaderPatch> sizesForWholeStream (const AudioFileHeader& header, std::int64_t streamSize)
{
    const auto frames = framesToEndOfStream (header, streamSize);
    if (! frames.has_value())
        return {};

    std::vector<HeaderPatch> patches;
    // Skips fields marked -1, such as the frame count of a WAV file, and holds values to what 32
    // bits can store. The value 400 becomes 90 01 00 00, or 00 00 01 90 when big-endian.
    const auto patch = [&] (std::int64_t offset, std::int64_t value)
    {
        if (offset < 0)
            return;
        const auto field = static_cast<std::uint32_t> (std::clamp<std::int64_t> (value, 0, 0xffffffff));
        HeaderPatch p { offset, {} };
        for (int i = 0; i < 4; ++i)
            p.bytes[static_cast<std::size_t> (header.bigEndian ? 3 - i : i)] =
                static_cast<std::uint8_t> (field >> (8 * i));
        patches.push_back (p);
    };
    // Every size counts from just after its own field; the chunk of samples may hold a few
    // bytes before the first sample (AIFF's offset and block size).
    patch (header.containerSizeAt, streamSize - (header.containerSizeAt + 4));
    // Counts whole frames only, leaving out a partial one at the end. For a WAV with its size
    // field at 40, samples at 44 and 100 frames of 4 bytes, this is 0 + 400.
    patch (header.dataSizeAt, *header.sampleDataStart - (header.dataSizeAt + 4) + *frames * header.bytesPerFrame);
    patch (header.frameCountAt, *frames);
    return patches;
}
} // namespace corvane::review
