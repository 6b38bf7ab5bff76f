#pragma once

#include <string>

namespace corvane::analyze
{
/** The usage text printed by --help: every option with its default and range, the columns of
    each kind of row, and the rules by which notes are found, each figure taken from the code
    that applies it. */
std::string usage();
} // namespace corvane::analyze
