// The benchmark program: starts the shipped game in its run-time directory,
// runs the frame, floor and pass benchmarks with their repetitions interleaved
// at random (so that a ratio of two figures holds on a noisy machine), and
// prints the summary. The game's own console lines go to /dev/null, as they
// would to a closed terminal; the figures go to the real standard output.
#include "battleBench.h"
#include "frameBench.h"
#include "passBench.h"
#include "startupBench.h"

#include "gameMain.h"

#include <benchmark/benchmark.h>
#include <ext/stdio_filebuf.h>

#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The console report as the library prints it, keeping every run for the
// summary tables.
class CapturingReporter : public benchmark::ConsoleReporter {
public:
    explicit CapturingReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        captured.insert(captured.end(), runs.begin(), runs.end());
    }
    std::vector<Run> captured;
};

} // namespace

int main(int argc, char** argv)
{
    // Defaults first, so that flags given on the command line win.
    std::vector<char*> args;
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(argv[0]);
    args.push_back(interleave.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    if (access("test.xml", R_OK) != 0 && chdir(QUONZEL_RUNDIR) != 0) {
        std::cerr << "bench: cannot enter the run-time directory " << QUONZEL_RUNDIR << std::endl;
        return 1;
    }

    std::cout.flush();
    int realOut = dup(1);
    int devNull = open("/dev/null", O_WRONLY);
    if (realOut < 0 || devNull < 0) {
        std::cerr << "bench: cannot redirect standard output" << std::endl;
        return 1;
    }
    dup2(devNull, 1);
    close(devNull);
    __gnu_cxx::stdio_filebuf<char> outBuffer(realOut, std::ios::out);
    std::ostream out(&outBuffer);

    // Before this program opens its own window, so the launches compete with nothing of it.
    if (std::getenv("QUONZEL_BENCH_NO_STARTUP") == nullptr)
        startupbench::measure(5);

    if (!framebench::setUp(1, argv)) {
        std::cerr << "bench: the game could not start" << std::endl;
        return 1;
    }
    framebench::registerBenchmarks();
    passbench::registerBenchmarks();
    battlebench::registerBenchmarks();

    CapturingReporter reporter(isatty(realOut) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&out);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    framebench::printSummary(out);
    passbench::printSummary(out, reporter.captured);
    battlebench::printSummary(out, reporter.captured);
    startupbench::printSummary(out);

    shutdownGame(framebench::game());
    benchmark::Shutdown();
    out.flush();
    return 0;
}
