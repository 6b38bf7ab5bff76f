#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

/** Flushes denormal numbers to zero while in scope and puts the previous floating-point mode
    back on leaving it, like juce::ScopedNoDenormals, but writes the control register only when
    the mode must change. Writing it stalls the pipeline, and most hosts already run their audio
    threads with denormals flushed, so in the usual case this costs one register read. */
class ScopedDenormalFlush final
{
public:
    ScopedDenormalFlush() noexcept
    {
        if (needsChange())
            writeControlRegister (previous | flushBits);
    }

    ~ScopedDenormalFlush()
    {
        if (needsChange())
            writeControlRegister (previous);
    }

    ScopedDenormalFlush (const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator= (const ScopedDenormalFlush&) = delete;

#if defined(__SSE__) || defined(__x86_64__)
    /** Flush-to-zero and denormals-are-zero in MXCSR. */
    static constexpr std::uint64_t flushBits = 0x8040;

    static std::uint64_t readControlRegister() noexcept
    {
        return _mm_getcsr();
    }
    static void writeControlRegister (std::uint64_t value) noexcept
    {
        _mm_setcsr (static_cast<unsigned> (value));
    }
#elif defined(__aarch64__)
    /** Flush-to-zero in FPCR. */
    static constexpr std::uint64_t flushBits = 1u << 24;

    static std::uint64_t readControlRegister() noexcept
    {
        std::uint64_t value = 0;
        asm volatile("mrs %0, fpcr" : "=r"(value));
        return value;
    }
    static void writeControlRegister (std::uint64_t value) noexcept
    {
        asm volatile("msr fpcr, %0" : : "r"(value));
    }
#else
    // No denormal control on this architecture: nothing to flush or restore.
    static constexpr std::uint64_t flushBits = 0;

    static std::uint64_t readControlRegister() noexcept
    {
        return 0;
    }
    static void writeControlRegister (std::uint64_t) noexcept {}
#endif

private:
    const std::uint64_t previous = readControlRegister();

    bool needsChange() const noexcept
    {
        return (previous & flushBits) != flushBits;
    }
};
