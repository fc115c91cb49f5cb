// How the world passes scale with what a world holds: ships, projectiles,
// gravity walls, and the pull of stars and planets on ships and shots.
#pragma once

#include <benchmark/benchmark.h>

#include <ostream>
#include <string>
#include <vector>

namespace passbench {

/// Registers the pass benchmarks; they run on the game set up by the frame benchmarks.
void registerBenchmarks();
/// Prints one benchmark family: time per frame and per object at every size, then the fitted shape.
void printFamily(std::ostream& out, const std::vector<benchmark::BenchmarkReporter::Run>& runs,
                 const std::string& name, const char* what);
/// Prints time per frame and per object for every size, and the complexity fit, from the runs reported.
void printSummary(std::ostream& out, const std::vector<benchmark::BenchmarkReporter::Run>& runs);

} // namespace passbench
