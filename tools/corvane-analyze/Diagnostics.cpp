/*
 * Escapes text for one-line messages and prints diagnostics; report escapes nothing itself, so
 * quote must run while the message is built.
 */
#include "Diagnostics.h"

#include <cstdio>

namespace corvane::analyze
{
std::string quote (std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string result = "'";
    for (const auto c : text)
    {
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative and count as below
        // 0x20.
        const auto byte = static_cast<unsigned char> (c);
        if (byte == '\n')
            result += "\\n";
        else if (byte == '\r')
            result += "\\r";
        else if (byte == '\t')
            result += "\\t";
        else if (byte < 0x20 || byte == 0x7f)
            result += std::string ("\\x") + hexDigits[byte >> 4] + hexDigits[byte & 0xf];
        else
            result += c;
    }
    return result + "'";
}

void report (const Diagnostic& diagnostic)
{
    // Passing the text through %s keeps a percent sign in it literal.
    std::fprintf (stderr, "corvane-analyze: %s\n", diagnostic.text.c_str());
}
} // namespace corvane::analyze
