// A big battle: one world of S computer ships and 10 S shots fighting, run by
// the real frame function, at several sizes.
#pragma once

#include <benchmark/benchmark.h>

#include <ostream>
#include <vector>

namespace battlebench {

/// Registers the battle benchmarks; they run on the game set up by the frame benchmarks.
void registerBenchmarks();
/// Prints the battle's frame times with their spread, the fits, and the lines of goal 1.
void printSummary(std::ostream& out, const std::vector<benchmark::BenchmarkReporter::Run>& runs);

} // namespace battlebench
