#pragma once

#include <algorithm>
#include <climits>

namespace corvane
{
/** A whole number read the way atoi reads one (leading white space, an optional sign, decimal
    digits, anything after them ignored; 0 without digits), saturating at the ends of int
    instead of overflowing. The one rule for the developer switches and the restored settings. */
inline int leadingInteger (const char* text) noexcept
{
    auto* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (value * 10 + (*p - '0'), static_cast<long long> (INT_MAX) + 1);

    value = negative ? -value : std::min (value, static_cast<long long> (INT_MAX));
    return static_cast<int> (value);
}
} // namespace corvane
