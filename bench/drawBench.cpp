// The batched drawing against the object-by-object drawing of the shipped
// frame, frame by frame in turn in the same run; prints its "goal" line at the
// end of the run (start-up and memory are measured by startupBench.cpp).
#include "frameBench.h"
#include "stats.h"

#include "drawBatch.h"
#include "present.h"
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
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using benchstats::median;

using Clock = std::chrono::steady_clock;

const double FRAMETARGET = 0.8;    // batched frame / object-by-object frame
const int FRAMEPAIRS = 60;
const int FRAMEREPETITIONS = 12;

// The program's own standard output, taken before the benchmark program sends
// the game's lines to /dev/null.
const int realOut = dup(1);

std::vector<double> literalFrames;
std::vector<double> batchedFrames;
std::vector<double> literalOverlays, batchedOverlays;
std::vector<double> literalBackgrounds, batchedBackgrounds, swaps;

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

double millisecondsSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// The frame's clear and its background layers alone, each way in turn under
// the frame's camera and blending, then the buffer swap alone: what the frame
// pays to fill the window before anything of the world is drawn, and to show it.
void runBackground(benchmark::State& state)
{
    GameState& game = framebench::game();
    for (auto _ : state) {
        double ms[2];
        for (int batched = 0; batched < 2; ++batched) {
            drawbatch::setEnabled(batched == 1);
            placeCamera(game, game.universe->player->position);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glFinish();
            Clock::time_point begin = Clock::now();
            glClear(GL_COLOR_BUFFER_BIT);
            drawBackground();
            glFinish();
            ms[batched] = millisecondsSince(begin);
        }
        Clock::time_point begin = Clock::now();
        presentFrame();
        glFinish();
        swaps.push_back(millisecondsSince(begin));
        glClear(GL_COLOR_BUFFER_BIT);
        literalBackgrounds.push_back(ms[0]);
        batchedBackgrounds.push_back(ms[1]);
        state.SetIterationTime((ms[0] + ms[1]) / 1000.0);
    }
}

void goal(std::string& out, const char* name, double value, double target, const char* unit)
{
    char line[240];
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
            // Numbered as the summary's goals are, so that the script finds it.
            goal(out, "3 drawing in batches, the shipped frame against the literal drawing",
                 literal > 0.0 ? batched / literal : 0.0, FRAMETARGET, " x");
        }
        if (!literalOverlays.empty()) {
            std::snprintf(line, sizeof line,
                          "Overlay (grid, frame-time graph, statistics lines) alone, %zu times each way: object by "
                          "object %.2f ms, batched %.2f ms (medians)\n",
                          literalOverlays.size(), median(literalOverlays), median(batchedOverlays));
            out += line;
        }
        if (!literalBackgrounds.empty()) {
            std::snprintf(line, sizeof line,
                          "Clear and background layers alone, %zu times each way: object by object %.2f ms, batched "
                          "%.2f ms; the buffer swap alone %.2f ms (medians)\n",
                          literalBackgrounds.size(), median(literalBackgrounds), median(batchedBackgrounds),
                          median(swaps));
            out += line;
        }
        // The swap copies the finished window to the display whatever was drawn:
        // its share of the frame, and the two drawings without it.
        if (!literalFrames.empty() && !swaps.empty()) {
            double literal = median(literalFrames), batched = median(batchedFrames), swap = median(swaps);
            if (literal > swap && batched > swap) {
                std::snprintf(line, sizeof line,
                              "The swap is %.0f %% of the object-by-object frame; without it the batched frame is "
                              "%.2f x the object-by-object one\n",
                              100.0 * swap / literal, (batched - swap) / (literal - swap));
                out += line;
            }
        }
        if (!out.empty() && write(realOut, out.data(), out.size()) < 0)
            return;
    }
};
Summary summary;

// Registered before the benchmark program's own; the probe alone in a program
// started by runStarts.
const bool registered = [] {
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
    benchmark::RegisterBenchmark("DrawBench_background_bothWays", runBackground)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(FRAMEPAIRS)
        ->Repetitions(FRAMEREPETITIONS / 2)
        ->ReportAggregatesOnly(true);
    return true;
}();

} // namespace
