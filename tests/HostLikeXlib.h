#pragma once

namespace testing_support
{
/** What a host does before it loads plug-ins, for the programs that run JUCE code as a host
    would (the test runner and the benchmarks): Xlib made thread-safe, X errors that do not end
    the process, and the window-manager atoms a desktop has. Call once, first thing in main. */
void prepareXlibAsAHostWould();
} // namespace testing_support
