// Launches bench/bareWindow and bench/startupProbe from the directory of
// this program, each with descriptor 3 on a pipe on which it reports its
// first frame; the launch time is taken just before the spawn, on the same
// monotonic clock the child reads.
#include "startupBench.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <iomanip>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Launch {
    bool ok = false;
    double ms = 0;      // launch to first frame on screen
    double rssMB = 0;   // resident at the first frame
    double peakMB = 0;  // the most resident so far
};

std::vector<Launch> bare, game;

long long monotonicNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::string besideThisProgram(const char* name)
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return name;
    std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + name;
}

Launch launch(const std::string& program)
{
    Launch result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char> name(program.begin(), program.end());
    name.push_back('\0');
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    long long started = monotonicNs();
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    waitpid(pid, &status, 0);
    long long at = 0;
    long rss = 0, peak = 0;
    if (std::sscanf(text.c_str(), "first-frame %lld rss %ld peak %ld", &at, &rss, &peak) == 3) {
        result.ok = true;
        result.ms = static_cast<double>(at - started) / 1e6;
        result.rssMB = static_cast<double>(rss) / 1024.0;
        result.peakMB = static_cast<double>(peak) / 1024.0;
    }
    return result;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The medians of the successful launches of one program.
struct Medians {
    size_t n = 0;
    double ms = 0, rssMB = 0, peakMB = 0;
};

Medians mediansOf(const std::vector<Launch>& launches)
{
    std::vector<double> ms, rss, peak;
    for (const Launch& l : launches) {
        if (!l.ok)
            continue;
        ms.push_back(l.ms);
        rss.push_back(l.rssMB);
        peak.push_back(l.peakMB);
    }
    return {ms.size(), median(ms), median(rss), median(peak)};
}

} // namespace

namespace startupbench {

void measure(int rounds)
{
    std::string bareProgram = besideThisProgram("bareWindow");
    std::string gameProgram = besideThisProgram("startupProbe");
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(launch(bareProgram));
        game.push_back(launch(gameProgram));
    }
}

void printSummary(std::ostream& out)
{
    if (bare.empty() && game.empty())
        return;
    Medians b = mediansOf(bare), g = mediansOf(game);
    out << std::fixed << std::setprecision(1);
    out << "\nStart-up to the first frame on screen and resident memory (median of " << g.n << " launches of the "
        << "game and " << b.n << " of a bare SDL OpenGL window, alternately):\n";
    if (b.n == 0 || g.n == 0) {
        out << "  not measured: a probe did not report its first frame\n";
        return;
    }
    out << "  bare window   " << std::setw(7) << b.ms << " ms, resident " << b.rssMB << " MB (peak " << b.peakMB
        << " MB)\n";
    out << "  the game      " << std::setw(7) << g.ms << " ms, resident " << g.rssMB << " MB (peak " << g.peakMB
        << " MB)\n";
    out << std::setprecision(2) << "  start-up " << g.ms / b.ms << " x the bare window; resident "
        << std::setprecision(1) << g.rssMB - b.rssMB << " MB above it\n";
    out.flush();
}

} // namespace startupbench
