// Launches bench/bareWindow and bench/startupProbe from the directory of
// this program, each with descriptor 3 on a pipe on which it reports its
// first frame; the launch time is taken just before the spawn, on the same
// monotonic clock the child reads. Mesa keeps the shaders it builds in an
// on-disk cache (on by default), and the game its linked programs: each
// launch is given a directory of its own for both, either one filled
// beforehand by a launch of the same program (warm, as at every start but
// the first) or an empty one (cold, as at the very first).
#include "startupBench.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
    double heapMB = 0;  // the heap in use at the first frame
};

// The launches of both programs with one kind of shader cache.
struct Series {
    std::vector<Launch> bare, game;
};
Series warm, cold;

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

// This program's environment with the shader cache and the game's kept
// programs in the directory given (and anything that would turn the cache
// off or move it left out), and the extra entry.
std::vector<std::string> environmentWith(const std::string& cacheDir, const char* extra)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool cacheSetting = false;
        for (const char* name : {"MESA_SHADER_CACHE_DIR=", "MESA_SHADER_CACHE_DISABLE=", "MESA_GLSL_CACHE_DISABLE=",
                                 "MESA_GLSL_CACHE_DIR=", "XDG_CACHE_HOME="})
            cacheSetting = cacheSetting || text.compare(0, std::strlen(name), name) == 0;
        if (!cacheSetting)
            entries.push_back(text);
    }
    entries.push_back("MESA_SHADER_CACHE_DIR=" + cacheDir);
    entries.push_back("XDG_CACHE_HOME=" + cacheDir);
    if (extra != nullptr)
        entries.push_back(extra);
    return entries;
}

Launch launch(const std::string& program, const std::string& cacheDir, const char* extra = nullptr)
{
    std::vector<std::string> environment = environmentWith(cacheDir, extra);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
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
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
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
    long rss = 0, peak = 0, heap = 0;
    if (std::sscanf(text.c_str(), "first-frame %lld rss %ld peak %ld heap %ld", &at, &rss, &peak, &heap) >= 3) {
        result.ok = true;
        result.ms = static_cast<double>(at - started) / 1e6;
        result.rssMB = static_cast<double>(rss) / 1024.0;
        result.peakMB = static_cast<double>(peak) / 1024.0;
        result.heapMB = static_cast<double>(heap) / 1024.0;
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
    double ms = 0, rssMB = 0, peakMB = 0, heapMB = 0;
};

Medians mediansOf(const std::vector<Launch>& launches)
{
    std::vector<double> ms, rss, peak, heap;
    for (const Launch& l : launches) {
        if (!l.ok)
            continue;
        ms.push_back(l.ms);
        rss.push_back(l.rssMB);
        peak.push_back(l.peakMB);
        heap.push_back(l.heapMB);
    }
    return {ms.size(), median(ms), median(rss), median(peak), median(heap)};
}

// Prints the medians of one series and returns them, bare window first.
std::pair<Medians, Medians> printSeries(std::ostream& out, const Series& series, const char* kind)
{
    Medians b = mediansOf(series.bare), g = mediansOf(series.game);
    if (b.n == 0 || g.n == 0) {
        out << "    not measured: a probe did not report its first frame\n";
        return {b, g};
    }
    out << std::fixed << std::setprecision(1);
    out << "    bare window   " << std::setw(7) << b.ms << " ms, resident " << b.rssMB << " MB (peak " << b.peakMB
        << " MB), heap in use " << b.heapMB << " MB\n";
    out << "    the game      " << std::setw(7) << g.ms << " ms, resident " << g.rssMB << " MB (peak " << g.peakMB
        << " MB), heap in use " << g.heapMB << " MB\n";
    out << std::setprecision(2) << "    start-up " << g.ms / b.ms << " x the bare window" << kind << "; resident "
        << std::setprecision(1) << g.rssMB - b.rssMB << " MB above it\n";
    return {b, g};
}

const char* verdict(bool met) { return met ? "met" : "missed"; }

} // namespace

namespace startupbench {

void measure(int rounds)
{
    const std::string bareProgram = besideThisProgram("bareWindow");
    const std::string gameProgram = besideThisProgram("startupProbe");
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "quonzelStartupXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return;
    const std::filesystem::path root = pattern;
    // Warm: one cache for each program, filled by launches not counted that
    // quit as the game does (the driver finishes writing its cache as the
    // window closes). The game's first frame is not quite the same from one
    // start to the next: a launch or two more still find a shader new.
    const std::string bareWarm = (root / "bare").string(), gameWarm = (root / "game").string();
    launch(bareProgram, bareWarm);
    for (int i = 0; i < 3; ++i)
        launch(gameProgram, gameWarm, "QUONZEL_PROBE_QUIT=1");
    for (int i = 0; i < rounds; ++i) {
        warm.bare.push_back(launch(bareProgram, bareWarm));
        warm.game.push_back(launch(gameProgram, gameWarm));
    }
    // Cold: an empty cache for every launch.
    for (int i = 0; i < rounds; ++i) {
        const std::string round = std::to_string(i);
        cold.bare.push_back(launch(bareProgram, (root / ("bareCold" + round)).string()));
        cold.game.push_back(launch(gameProgram, (root / ("gameCold" + round)).string()));
    }
    std::filesystem::remove_all(root, error);
}

void printSummary(std::ostream& out)
{
    if (warm.game.empty() && cold.game.empty())
        return;
    out << "\nStart-up to the first frame on screen and resident memory at it (medians of " << warm.game.size()
        << " launches of the game and as many of a bare SDL OpenGL window, alternately), by the state of Mesa's "
           "on-disk shader cache:\n";
    out << "  warm (filled by one launch of the same program beforehand, as at every start but the first):\n";
    auto [bare, game] = printSeries(out, warm, "");
    out << "  cold (an empty cache at every launch, as at the very first start):\n";
    printSeries(out, cold, ", cold");
    if (bare.n > 0 && game.n > 0) {
        const double ratio = game.ms / bare.ms, above = game.rssMB - bare.rssMB;
        out << std::setprecision(2) << "goal 4 start-up to the first frame, warm shader cache: " << ratio
            << " x a bare SDL OpenGL window (target <= 1.5 x) " << verdict(ratio <= 1.5) << "\n";
        out << std::setprecision(1) << "goal 4 resident memory at the first frame, warm shader cache: " << above
            << " MB above a bare SDL OpenGL window (target <= 40 MB) " << verdict(above <= 40) << "\n";
    }
    out.flush();
}

} // namespace startupbench
