// The tool's messages: one quoting rule, one line each.
#include "Diagnostics.h"

#include <gtest/gtest.h>

using namespace corvane::analyze;

TEST (Diagnostics, QuotingKeepsEveryMessageOnOneLine)
{
    struct Case
    {
        // A std::string rather than a C string, so that the text with an embedded NUL keeps all
        // nine of its characters.
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        { "take.wav", "'take.wav'" },
        { "", "''" },
        { "dir/my take.wav", "'dir/my take.wav'" },
        { "two\nlines", "'two\\nlines'" },
        { "cr\rtab\t", "'cr\\rtab\\t'" },
        { std::string ("nul\0bell\a", 9), "'nul\\x00bell\\x07'" },
        { "del\x7f", "'del\\x7f'" },
        { "\x1b[31mred", "'\\x1b[31mred'" },
        { "caf\xc3\xa9.wav", "'caf\xc3\xa9.wav'" }, // UTF-8 is text, not control characters
    };
    // The expected text is streamed into the failure message to tell which row went wrong.
    for (const auto& c : cases)
        EXPECT_EQ (quote (c.text), c.expected) << c.expected;
}

// The failure flag, not the wording, separates errors from notes and warnings.
TEST (Diagnostics, OnlyErrorsFailTheRun)
{
    EXPECT_TRUE (Diagnostic::error ("no such file 'a.wav'").failure);
    EXPECT_FALSE (Diagnostic::note ("root 'C1' is outside C2..F#5").failure);

    const auto warning = Diagnostic::warning ("'a.wav' reaches full scale");
    EXPECT_FALSE (warning.failure);
    // The factory adds the "warning: " prefix itself; callers pass the bare text.
    EXPECT_EQ (warning.text, "warning: 'a.wav' reaches full scale");
}
