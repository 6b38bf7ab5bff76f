#pragma once

#include "review/AudioFileHeader.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace corvane::review
{
/** A stream read through as it is, except for a few bytes of its header read as the patches
    say: how the decoders are told the real sizes of a file whose writer could not fill them in,
    without copying the file. */
class PatchedInputStream final : public juce::InputStream
{
public:
    PatchedInputStream (std::unique_ptr<juce::InputStream> source, std::vector<HeaderPatch> patchesToApply)
        : stream (std::move (source))
        , patches (std::move (patchesToApply))
    {
    }

    juce::int64 getTotalLength() override { return stream->getTotalLength(); }
    bool isExhausted() override { return stream->isExhausted(); }
    juce::int64 getPosition() override { return stream->getPosition(); }
    bool setPosition (juce::int64 position) override { return stream->setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        const auto start = stream->getPosition();
        const auto got = stream->read (destination, maxBytes);
        auto* bytes = static_cast<std::uint8_t*> (destination);
        for (const auto& patch : patches)
            for (std::int64_t i = 0; i < static_cast<std::int64_t> (patch.bytes.size()); ++i)
            {
                const auto at = patch.offset + i - start;
                if (at >= 0 && at < got)
                    bytes[at] = patch.bytes[static_cast<std::size_t> (i)];
            }
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> stream;
    std::vector<HeaderPatch> patches;
};
} // namespace corvane::review
