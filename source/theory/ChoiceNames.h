#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace corvane
{
/** How a name is matched: exactly, as a stored value is written, or ignoring the letters' case,
    as a person types it on a command line. */
enum class LetterCase
{
    exact,
    ignored
};

/** Where text stands in a table of names, or nothing when it is none of them. The one lookup of
    a choice by its name, for the stored settings and the command line alike. */
std::optional<std::size_t> indexOfName (std::span<const char* const> names, std::string_view text,
                                        LetterCase letterCase) noexcept;

/** The choice whose name is text, from a table of choices and their names in the same order. */
template <typename Choice, std::size_t n>
std::optional<Choice> choiceNamed (const std::array<Choice, n>& choices, const std::array<const char*, n>& names,
                                   std::string_view text, LetterCase letterCase = LetterCase::exact) noexcept
{
    if (const auto index = indexOfName (names, text, letterCase))
        return choices[*index];
    return std::nullopt;
}
} // namespace corvane
