// Any bytes as a Scala tuning file: the reader refuses them with a message and reads nothing,
// or reads a tuning that its own writer writes back to exactly the same tuning, every pitch
// from the first up to below the octave.
#include "theory/ScalaFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto reading = corvane::readScalaFile (std::string_view (reinterpret_cast<const char*> (data), size));
    require (reading.tuning.has_value() != ! reading.error.empty());
    if (! reading.tuning)
        return 0;

    const auto& cents = reading.tuning->cents;
    require (cents[0] == 0.0);
    for (size_t degree = 1; degree < cents.size(); ++degree)
        require (cents[degree] >= 0.0 && cents[degree] < 1200.0);

    const auto again = corvane::readScalaFile (corvane::writeScalaFile (*reading.tuning, reading.description));
    require (again.tuning.has_value() && *again.tuning == *reading.tuning);
    return 0;
}
