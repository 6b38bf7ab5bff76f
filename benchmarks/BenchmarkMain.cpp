// Starts JUCE (and a host-like Xlib set-up) once for all benchmarks.
#include <juce_events/juce_events.h>

#include "HostLikeXlib.h"
#include "platform/WindowManagerAtoms.h"

#include <benchmark/benchmark.h>

int main (int argc, char** argv)
{
    testing_support::prepareXlibAsAHost();
    WindowManagerAtoms::intern();
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
