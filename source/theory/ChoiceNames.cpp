#include "theory/ChoiceNames.h"

#include <cctype>

namespace corvane
{
namespace
{
    bool sameLetters (std::string_view a, std::string_view b) noexcept
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower (static_cast<unsigned char> (a[i])) != std::tolower (static_cast<unsigned char> (b[i])))
                return false;
        return true;
    }
} // namespace

std::optional<std::size_t> indexOfName (std::span<const char* const> names, std::string_view text,
                                        LetterCase letterCase) noexcept
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (letterCase == LetterCase::exact ? text == names[i] : sameLetters (text, names[i]))
            return i;
    return std::nullopt;
}
} // namespace corvane
