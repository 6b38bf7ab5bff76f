// The reading rule of each kind of developer switch, once for every switch of that kind.
#include "devtools/DeveloperSwitches.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace
{
constexpr auto variable = "CORVANE_TEST_SWITCH";

/** Sets the test's variable (unset for null) for the life of the object. */
struct SwitchValue
{
    explicit SwitchValue (const char* value)
    {
        // The last argument tells setenv to replace a value that is already there.
        if (value != nullptr)
            setenv (variable, value, 1);
        else
            unsetenv (variable);
    }
    // Also runs when a failed assertion leaves the scope, so no value reaches the next row or
    // test. The variable ends unset, not put back to what it was before.
    ~SwitchValue() { unsetenv (variable); }
};

const char* shown (const char* value)
{
    // Failure messages need a text that tells an unset variable from one set to the empty string.
    return value != nullptr ? value : "(unset)";
}
} // namespace

TEST (DeveloperSwitches, WholeNumbersAndFlagsReadAsAtoiWithoutOverflow)
{
    struct Case
    {
        const char* value;
        int integer;
        bool flag;
    };
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is not a digit, so "4x" is 4 and "x4" is 0. Numbers out of range stop at the nearest limit
    // of int. The flag is on only for results above zero, which makes "-2" off.
    const Case cases[] = {
        { "4", 4, true },
        { "4x", 4, true },
        { "x4", 0, false },
        { "  8", 8, true },
        { "\t+7", 7, true },
        { "-2", -2, false },
        { "0", 0, false },
        { "1", 1, true },
        { "word", 0, false },
        { "", 0, false },
        { nullptr, 0, false },
        { "99999999999999999999", INT_MAX, true },
        { "-99999999999999999999", INT_MIN, false },
        { "2147483647", INT_MAX, true },
        { "-2147483648", INT_MIN, false },
    };
    for (const auto& c : cases)
    {
        // A named object, since a temporary would unset the variable again at the end of its own
        // statement, before the two reads.
        const SwitchValue value (c.value);
        EXPECT_EQ (DeveloperSwitches::integer (variable), c.integer) << shown (c.value);
        EXPECT_EQ (DeveloperSwitches::flag (variable), c.flag) << shown (c.value);
    }
}

TEST (DeveloperSwitches, PositiveNumbersReadAsTheFrameworkReadsADouble)
{
    struct Case
    {
        const char* value;
        std::optional<double> expected;
    };
    // Exponents count, so "1e1" is 10. Zero, negative numbers and text without a number give no
    // value at all, so a caller cannot take them for a setting; 1e999 is beyond the range of a
    // double and is refused as well.
    const Case cases[] = {
        { "2.5", 2.5 },
        { "  40", 40.0 },
        { "1e1", 10.0 },
        { "0.001", 0.001 },
        { "0", std::nullopt },
        { "-3", std::nullopt },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { nullptr, std::nullopt },
        { "1e999", std::nullopt },
    };
    for (const auto& c : cases)
    {
        const SwitchValue value (c.value);
        EXPECT_EQ (DeveloperSwitches::positiveNumber (variable), c.expected) << shown (c.value);
    }
}

TEST (DeveloperSwitches, ChoicesAreTrimmedAndIgnoreCase)
{
    struct Case
    {
        const char* value;
        std::optional<int> expected;
    };
    // The result is the index in the list of labels. After trimming, the whole text must match one
    // label, so neither a longer word nor two labels together count. Blank text reads as unset,
    // which differs from a text that matches nothing.
    const Case cases[] = {
        { "Normal", 0 },
        { "big", 1 },
        { "  BIG \n", 1 },
        { "Bigger", DeveloperSwitches::unrecognisedChoice },
        { "Normal Big", DeveloperSwitches::unrecognisedChoice },
        { "   ", std::nullopt },
        { "", std::nullopt },
        { nullptr, std::nullopt },
    };
    for (const auto& c : cases)
    {
        const SwitchValue value (c.value);
        EXPECT_EQ (DeveloperSwitches::choice (variable, { "Normal", "Big" }), c.expected) << shown (c.value);
    }
}

TEST (DeveloperSwitches, TextIsTakenAsGivenAndPathsResolveFromTheWorkingDirectory)
{
    {
        // The spaces at both ends must survive: unlike a choice, text is not trimmed.
        const SwitchValue value (" /tmp/b.png ");
        EXPECT_EQ (DeveloperSwitches::text (variable), " /tmp/b.png ");
    }
    {
        const SwitchValue value (nullptr);
        EXPECT_TRUE (DeveloperSwitches::text (variable).isEmpty());
    }

    // Taken at run time, because the expected result depends on where the tests are started.
    const auto here = juce::File::getCurrentWorkingDirectory();
    EXPECT_EQ (DeveloperSwitches::fileAt ("/tmp/a.png"), juce::File ("/tmp/a.png"));
    EXPECT_EQ (DeveloperSwitches::fileAt ("shots/a.png"), here.getChildFile ("shots/a.png"));
    // A leading tilde stands for the home directory, not for a folder of that name in the working
    // directory.
    EXPECT_EQ (DeveloperSwitches::fileAt ("~/a.png"),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("a.png"));
    // Empty text gives the empty File and not the working directory, which a plain lookup of a
    // relative path would lead to.
    EXPECT_EQ (DeveloperSwitches::fileAt (""), juce::File());
}
