// The batched drawing against the object-by-object drawing of the shipped
// frame, frame by frame in turn in the same run; and the start-up to the first
// frame and the resident memory there, against a bare SDL OpenGL window
// (bareWindow), each program started afresh several times in turn. Prints one
// "goal" line for each figure at the end of the run.
#include "frameBench.h"

#include "drawBatch.h"
#include "gameMain.h"
#include "loadGalaxy.h"
#include "player.h"
#include "worldState.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const double FRAMETARGET = 0.8;    // batched frame / object-by-object frame
const double STARTUPTARGET = 1.5;  // game's start-up / bare window's
const double MEMORYTARGET = 40.0;  // MB of the game above the bare window
const int FRAMEPAIRS = 60;
const int FRAMEREPETITIONS = 12;
const int STARTS = 5;
const char* const PROBEVARIABLE = "QUONZEL_DRAWBENCH_PROBE";

// The program's own standard output, taken before the benchmark program sends
// the game's lines to /dev/null.
const int realOut = dup(1);

std::vector<double> literalFrames;
std::vector<double> batchedFrames;
std::vector<double> literalOverlays, batchedOverlays;
std::vector<double> gameStarts, bareStarts;
std::vector<double> gameResident, bareResident;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Resident memory of this process in MB.
double residentMB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0.0;
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atof(line + 6);
    std::fclose(status);
    return kb / 1024.0;
}

// Where the game puts the player, read from the game's own files once.
point playerStart()
{
    static const point start = [] {
        Player* fresh = initializePlayer(*framebench::game().universe);
        point at = fresh->position;
        delete fresh;
        return at;
    }();
    return start;
}

// The frame benchmark's flight, frame after frame: thrust held, the wall
// tool's button held and let go once at the start so that a new wall is laid,
// the player set back to its start heading away from the bodies.
void startFlight()
{
    Player& player = *framebench::game().universe->player;
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.type = SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
    player.position = playerStart();
    player.xSpd = 0.0f;
    player.ySpd = 0.0f;
    player.theta = 3.14159f;
    player.gravCharge = player.tool.charge;
}

double shippedFrame(bool batched)
{
    GameState& game = framebench::game();
    PointerInput held;
    held.buttons = 1;
    SDL_GetKeyState(nullptr)[SDLK_w] = 1;
    drawbatch::setEnabled(batched);
    Clock::time_point begin = Clock::now();
    gameFrame(game, game.now + 16, held);
    glFinish();
    Clock::time_point end = Clock::now();
    drawbatch::setEnabled(true);
    return std::chrono::duration<double, std::milli>(end - begin).count();
}

// One flight of 2 x FRAMEPAIRS frames (a cycle of the frame benchmark's
// flight), each pair one frame each way in alternating order. The player and
// the clock are put back afterwards, so that the frame benchmark's own flight
// goes on as if these frames had not been.
void runShippedFrames(benchmark::State& state)
{
    GameState& game = framebench::game();
    Player& player = *game.universe->player;
    const point position = player.position;
    const float xSpd = player.xSpd, ySpd = player.ySpd, theta = player.theta, charge = player.gravCharge;
    const uint32_t now = game.now;
    startFlight();
    bool literalFirst = true;
    for (auto _ : state) {
        double literal, batched;
        if (literalFirst) {
            literal = shippedFrame(false);
            batched = shippedFrame(true);
        } else {
            batched = shippedFrame(true);
            literal = shippedFrame(false);
        }
        literalFirst = !literalFirst;
        literalFrames.push_back(literal);
        batchedFrames.push_back(batched);
        state.SetIterationTime((literal + batched) / 1000.0);
    }
    player.position = position;
    player.xSpd = xSpd;
    player.ySpd = ySpd;
    player.theta = theta;
    player.gravCharge = charge;
    game.now = now;
}

// The overlay alone (grid, frame-time graph, statistics lines), drawn each way
// in turn over the frame's last state and cleared again: the part of the
// frame that batching changes most.
void runOverlay(benchmark::State& state)
{
    GameState& game = framebench::game();
    for (auto _ : state) {
        double ms[2];
        for (int batched = 0; batched < 2; ++batched) {
            drawbatch::setEnabled(batched == 1);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluOrtho2D(0.0, w, 0.0, h);
            glMatrixMode(GL_MODELVIEW);
            Clock::time_point begin = Clock::now();
            drawDiagnostics(game);
            glFinish();
            ms[batched] = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        }
        drawbatch::setEnabled(true);
        glClear(GL_COLOR_BUFFER_BIT);
        literalOverlays.push_back(ms[0]);
        batchedOverlays.push_back(ms[1]);
        state.SetIterationTime((ms[0] + ms[1]) / 1000.0);
    }
}

// Starts a program, waits for its first frame (it writes its resident memory
// in MB on the pipe it is given then) and its end; the milliseconds from the
// start to the first frame, or a negative number when it failed.
double startAndTime(std::vector<std::string> args, bool probe, double& resident)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1.0;
    std::string fd = std::to_string(pipeEnds[1]);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, PROBEVARIABLE, std::strlen(PROBEVARIABLE)) != 0)
            environment.push_back(*e);
    if (probe)
        environment.push_back(std::string(PROBEVARIABLE) + "=" + fd);
    else
        args.push_back(fd);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Clock::time_point begin = Clock::now();
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data());
    close(pipeEnds[1]);
    char answer[64] = {};
    ssize_t got = spawned == 0 ? read(pipeEnds[0], answer, sizeof answer - 1) : -1;
    Clock::time_point firstFrame = Clock::now();
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    if (got <= 0)
        return -1.0;
    resident = std::atof(answer);
    return std::chrono::duration<double, std::milli>(firstFrame - begin).count();
}

std::string ownDirectory()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = 0;
    std::string self(path);
    return self.substr(0, self.rfind('/'));
}

// Starts the game (this program, asked to stop at its first frame) and the
// bare window in turn.
void runStarts(benchmark::State& state)
{
    const std::string directory = ownDirectory();
    // The programs started here could not take the input while this one holds it.
    SDL_WM_GrabInput(SDL_GRAB_OFF);
    for (auto _ : state) {
        for (int i = 0; i < STARTS; ++i) {
            double resident = 0.0;
            double bare = startAndTime({directory + "/bareWindow"}, false, resident);
            if (bare >= 0.0) {
                bareStarts.push_back(bare);
                bareResident.push_back(resident);
            }
            double started = startAndTime({directory + "/quonzelBench", "--benchmark_filter=^DrawBench_firstFrame",
                                           "--benchmark_enable_random_interleaving=false"},
                                          true, resident);
            if (started >= 0.0) {
                gameStarts.push_back(started);
                gameResident.push_back(resident);
            }
        }
        state.SetIterationTime(0.001);
    }
    SDL_WM_GrabInput(SDL_GRAB_ON);
}

// In a program started by runStarts: the game has started; its first frame,
// then the answer, and the program ends at once.
void runFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        GameState& game = framebench::game();
        PointerInput none;
        gameFrame(game, game.now + 16, none);
        glFinish();
        char answer[64];
        int length = std::snprintf(answer, sizeof answer, "%.1f\n", residentMB());
        const char* fd = std::getenv(PROBEVARIABLE);
        if (fd && write(std::atoi(fd), answer, static_cast<size_t>(length)) != length)
            _exit(1);
        _exit(0);
    }
}

void goal(std::string& out, const char* name, double value, double target, const char* unit)
{
    char line[160];
    std::snprintf(line, sizeof line, "goal %s: %.2f%s (target %.2f%s) %s\n", name, value, unit, target, unit,
                  value <= target ? "met" : "missed");
    out += line;
}

// The figures, printed as the program ends, after the other summaries.
struct Summary {
    ~Summary()
    {
        std::string out;
        char line[200];
        if (!literalFrames.empty()) {
            double literal = median(literalFrames), batched = median(batchedFrames);
            std::snprintf(line, sizeof line,
                          "\nShipped frame, %zu frames each way in turn: object by object %.2f ms, batched %.2f ms "
                          "(medians)\n",
                          literalFrames.size(), literal, batched);
            out += line;
            goal(out, "shipped-frame", literal > 0.0 ? batched / literal : 0.0, FRAMETARGET, "");
        }
        if (!literalOverlays.empty()) {
            std::snprintf(line, sizeof line,
                          "Overlay (grid, frame-time graph, statistics lines) alone, %zu times each way: object by "
                          "object %.2f ms, batched %.2f ms (medians)\n",
                          literalOverlays.size(), median(literalOverlays), median(batchedOverlays));
            out += line;
        }
        if (!gameStarts.empty() && !bareStarts.empty()) {
            double game = median(gameStarts), bare = median(bareStarts);
            double gameMB = median(gameResident), bareMB = median(bareResident);
            std::snprintf(line, sizeof line,
                          "Start-up to the first frame (median of %zu starts each): game %.0f ms, bare window %.0f ms; "
                          "resident memory there: game %.1f MB, bare window %.1f MB\n",
                          gameStarts.size(), game, bare, gameMB, bareMB);
            out += line;
            out += "  starts, game:";
            for (double t : gameStarts)
                out += " " + std::to_string(static_cast<int>(t));
            out += " ms; bare window:";
            for (double t : bareStarts)
                out += " " + std::to_string(static_cast<int>(t));
            out += " ms\n";
            goal(out, "startup", bare > 0.0 ? game / bare : 0.0, STARTUPTARGET, "");
            goal(out, "memory", gameMB - bareMB, MEMORYTARGET, " MB");
        }
        if (!out.empty() && write(realOut, out.data(), out.size()) < 0)
            return;
    }
};
Summary summary;

// Registered before the benchmark program's own; the probe alone in a program
// started by runStarts.
const bool registered = [] {
    if (std::getenv(PROBEVARIABLE)) {
        benchmark::RegisterBenchmark("DrawBench_firstFrame", runFirstFrame)->Iterations(1);
        return true;
    }
    benchmark::RegisterBenchmark("DrawBench_shippedFrame_bothWays", runShippedFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(FRAMEPAIRS)
        ->Repetitions(FRAMEREPETITIONS)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("DrawBench_overlay_bothWays", runOverlay)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(FRAMEPAIRS)
        ->Repetitions(FRAMEREPETITIONS / 2)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("DrawBench_startupAndMemory", runStarts)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(1);
    return true;
}();

} // namespace
