#pragma once

namespace testing_support
{
/** What a host does to Xlib before it loads plug-ins, for the programs that run JUCE code as a
    host would (the test runner and the benchmarks): Xlib made thread-safe, and X errors that do
    not end the process. Call once, first thing in main; the window-manager atoms come from the
    plug-in's own WindowManagerAtoms. */
void prepareXlibAsAHost();
} // namespace testing_support
