// The frame figures. A scripted flight runs the real frame function with a
// fixed 16 ms step: thrust held, the left button held so a gravity wall is
// being laid, the ship computer panel open, the HUD drawn, glFinish at the end.
// Every 120 frames (just under the tool's 2 s of charge) the button is let go
// and pressed again, and the ship goes back to its start, heading away from the
// stars and wormholes, so the world stays in the same steady state for as long
// as the benchmark runs. The floor replays frames recorded from that flight.
#include "frameBench.h"

#include "allocCount.h"
#include "glRecorder.h"
#include "profiling.h"
#include "stats.h"

#include "font.h"
#include "gameMain.h"
#include "player.h"
#include "uiDisplay.h"
#include "worldState.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <iomanip>
#include <iostream>
#include <unistd.h>

namespace {

using benchstats::median;

const uint32_t FRAMEDT = 16;
const uint64_t CYCLE = 120;
const int WARMUPFRAMES = 3 * static_cast<int>(CYCLE);
const int RECORDEDFRAMES = 60;
const int SOAKFRAMES = 5 * static_cast<int>(CYCLE);
const int FRAMESPERREPETITION = 60;
const int REPETITIONS = 12;
const int BREAKDOWNREPETITIONS = 6;

using Clock = std::chrono::steady_clock;

// The scripted flight around the real game.
struct Flight {
    GameState game;
    uint32_t ticks = 0;
    uint64_t frames = 0;
    point start = {0.0f, 0.0f};
    PointerInput held;

    // The held keys and the once-a-cycle reset; not part of the timed frame.
    void prepare()
    {
        SDL_GetKeyState(nullptr)[SDLK_w] = 1;
        if (frames % CYCLE != 0)
            return;
        Player& player = *game.universe->player;
        if (frames > 0) {
            SDL_Event event = {};
            event.type = SDL_MOUSEBUTTONUP;
            event.button.type = SDL_MOUSEBUTTONUP;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = SDL_RELEASED;
            SDL_PushEvent(&event);
        }
        player.position = start;
        player.xSpd = 0.0f;
        player.ySpd = 0.0f;
        player.theta = 3.14159f;
        player.gravCharge = player.tool.charge;
    }

    // One frame of the game, finished by the driver.
    void frame()
    {
        ticks += FRAMEDT;
        gameFrame(game, ticks, held);
        glFinish();
        ++frames;
    }
};

Flight flight;
std::vector<glrec::Frame> recorded;
size_t nextRecorded = 0;

// Per-frame milliseconds of every measured frame, per figure.
enum Figure { FRAME, FLOOR, FRAMEDISCARD, FLOORDISCARD, FRAMEMUTED, FIGURES };

// How the drawing of a measured frame goes: as usual, without the rasteriser's
// fill, or not at all (every OpenGL call dropped, the swap included).
enum Drawing { SHOWN, DISCARDED, DROPPED };
std::vector<double> samples[FIGURES];

// Parts of the drawing left out of the floor, to tell what each part costs.
struct Breakdown {
    const char* name;
    const char* part;
    glrec::Omit omit;
    std::vector<double> samples;      // milliseconds of the floor without the part
    std::vector<double> differences;  // the whole floor minus that, frame by frame
};
std::vector<Breakdown> breakdowns;

double outputLinesPerFrame = 0.0;
double outputBytesPerFrame = 0.0;
double allocationsPerFrame = 0.0;
double allocatedBytesPerFrame = 0.0;
double heapGrowthPerFrame[2] = {0.0, 0.0};

// The processors this program may run on (fewer than the machine's under taskset).
int coresToRunOn()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return CPU_COUNT(&set);
}

// Runs frames with the game's standard output going to a file, and counts it.
void countOutput(int frames)
{
    std::fflush(stdout);
    std::cout.flush();
    char name[] = "/tmp/quonzel-bench-XXXXXX";
    int file = mkstemp(name);
    int saved = dup(1);
    dup2(file, 1);
    for (int i = 0; i < frames; ++i) {
        flight.prepare();
        flight.frame();
    }
    std::fflush(stdout);
    std::cout.flush();
    dup2(saved, 1);
    close(saved);
    off_t bytes = lseek(file, 0, SEEK_END);
    lseek(file, 0, SEEK_SET);
    uint64_t lines = 0;
    char buffer[65536];
    ssize_t got;
    while ((got = read(file, buffer, sizeof buffer)) > 0)
        lines += static_cast<uint64_t>(std::count(buffer, buffer + got, '\n'));
    close(file);
    unlink(name);
    outputLinesPerFrame = static_cast<double>(lines) / frames;
    outputBytesPerFrame = static_cast<double>(bytes) / frames;
}

// Allocations per frame and the growth of the heap over whole cycles.
void soak()
{
    size_t heapBefore = alloccount::heapInUse();
    alloccount::Totals before = alloccount::totals();
    for (int i = 0; i < SOAKFRAMES; ++i) {
        flight.prepare();
        flight.frame();
    }
    alloccount::Totals after = alloccount::totals();
    size_t heapMiddle = alloccount::heapInUse();
    for (int i = 0; i < SOAKFRAMES; ++i) {
        flight.prepare();
        flight.frame();
    }
    size_t heapAfter = alloccount::heapInUse();
    allocationsPerFrame = static_cast<double>(after.allocations - before.allocations) / SOAKFRAMES;
    allocatedBytesPerFrame = static_cast<double>(after.bytes - before.bytes) / SOAKFRAMES;
    heapGrowthPerFrame[0] = (static_cast<double>(heapMiddle) - static_cast<double>(heapBefore)) / SOAKFRAMES;
    heapGrowthPerFrame[1] = (static_cast<double>(heapAfter) - static_cast<double>(heapMiddle)) / SOAKFRAMES;
}

void recordFrames()
{
    if (recorded.empty())
        recorded.resize(RECORDEDFRAMES);
    for (glrec::Frame& frame : recorded) {
        frame.commands.reserve(1 << 16);
        flight.prepare();
        glrec::startRecording(frame);
        flight.frame();
        glrec::stopRecording();
    }
}

// The flight into its steady state, its output and heap use measured and its
// drawing recorded; done once, before the first frame benchmark, so that a run
// of the pass benchmarks alone skips it.
void warmUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Under callgrind a frame takes a second or so: a short warm-up, no soak.
    if (RUNNING_ON_VALGRIND) {
        countOutput(static_cast<int>(CYCLE));
        recorded.resize(4);
    } else {
        countOutput(WARMUPFRAMES);
        soak();
    }
    recordFrames();
}

// Figures 1 and 3: the game's frame, with or without the rasteriser; and the
// frame's game work alone.
void runFrames(benchmark::State& state, Drawing drawing)
{
    warmUp();
    const bool discard = drawing == DISCARDED;
    std::vector<double>& all = samples[drawing == SHOWN ? FRAME : discard ? FRAMEDISCARD : FRAMEMUTED];
    std::vector<double> mine;
    mine.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        flight.prepare();
        if (discard)
            glEnable(GL_RASTERIZER_DISCARD);
        Clock::time_point begin = Clock::now();
        CALLGRIND_TOGGLE_COLLECT;
        glrec::mute(drawing == DROPPED);
        flight.frame();
        glrec::mute(false);
        CALLGRIND_TOGGLE_COLLECT;
        Clock::time_point end = Clock::now();
        if (discard)
            glDisable(GL_RASTERIZER_DISCARD);
        std::chrono::duration<double> seconds = end - begin;
        state.SetIterationTime(seconds.count());
        mine.push_back(seconds.count() * 1000.0);
    }
    all.insert(all.end(), mine.begin(), mine.end());
    double m = median(mine);
    state.counters["median_ms"] = m;
    state.counters["fps"] = m > 0.0 ? 1000.0 / m : 0.0;
}

// Figure 2: the recorded drawing replayed, cycling through the recorded frames.
void runFloor(benchmark::State& state, Drawing drawing)
{
    const bool discard = drawing == DISCARDED;
    warmUp();
    std::vector<double>& all = samples[discard ? FLOORDISCARD : FLOOR];
    std::vector<double> mine;
    mine.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const glrec::Frame& frame = recorded[nextRecorded++ % recorded.size()];
        if (discard)
            glEnable(GL_RASTERIZER_DISCARD);
        Clock::time_point begin = Clock::now();
        CALLGRIND_TOGGLE_COLLECT;
        glrec::replay(frame);
        glFinish();
        CALLGRIND_TOGGLE_COLLECT;
        Clock::time_point end = Clock::now();
        if (discard)
            glDisable(GL_RASTERIZER_DISCARD);
        std::chrono::duration<double> seconds = end - begin;
        state.SetIterationTime(seconds.count());
        mine.push_back(seconds.count() * 1000.0);
    }
    all.insert(all.end(), mine.begin(), mine.end());
    state.counters["median_ms"] = median(mine);
}

// Each iteration replays one recorded frame whole and then without the part,
// so that a part's cost is a difference of two neighbouring measurements.
void runBreakdown(benchmark::State& state, size_t which)
{
    warmUp();
    Breakdown& breakdown = breakdowns[which];
    std::vector<double> mine;
    mine.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const glrec::Frame& frame = recorded[nextRecorded++ % recorded.size()];
        Clock::time_point begin = Clock::now();
        glrec::replay(frame);
        glFinish();
        Clock::time_point middle = Clock::now();
        glrec::replay(frame, breakdown.omit);
        glFinish();
        Clock::time_point end = Clock::now();
        std::chrono::duration<double> whole = middle - begin;
        std::chrono::duration<double> without = end - middle;
        state.SetIterationTime(without.count());
        mine.push_back(without.count() * 1000.0);
        breakdown.differences.push_back((whole - without).count() * 1000.0);
    }
    breakdown.samples.insert(breakdown.samples.end(), mine.begin(), mine.end());
    state.counters["median_ms"] = median(mine);
}

void defineBreakdowns()
{
    auto slots = [](std::initializer_list<int> list) {
        std::vector<uint32_t> ids;
        for (int slot : list)
            ids.push_back(textureAt(textures, slot));
        return ids;
    };
    std::vector<uint32_t> glyphs(letterTextures + 1, letterTextures + 128);
    std::vector<uint32_t> panel(uiTextures.begin(), uiTextures.end());
    breakdowns = {
        {"2a_Floor_onlyClearAndSwap", "", {{}, {}, true}, {}, {}},
        {"2b_Floor_withoutBackgroundLayers", "the dust and the far starfield", {slots({TEXDUST, TEXBACKGROUND}), {}, false}, {}, {}},
        {"2c_Floor_withoutSmokeTrail", "the player's exhaust smoke", {slots({TEXCLOUD}), {}, false}, {}, {}},
        {"2d_Floor_withoutGlowTrails", "the ships' glow trails", {{}, {GL_QUAD_STRIP}, false}, {}, {}},
        {"2e_Floor_withoutLineStrips", "line strips (frame-time graph, walls, frame)", {{}, {GL_LINE_STRIP}, false}, {}, {}},
        {"2f_Floor_withoutText", "text glyphs (statistics, panel)", {glyphs, {}, false}, {}, {}},
        {"2g_Floor_withoutPanelPictures", "the panel's button and arrow pictures", {panel, {}, false}, {}, {}},
    };
}

} // namespace

namespace framebench {

bool setUp(int argc, char** argv)
{
    // A fixed seed: every run flies through the same world.
    seedRandom(20240611u);
    if (!openWindow())
        return false;
    if (!startGame(flight.game, argc, argv))
        return false;
    GameState& game = flight.game;
    std::vector<float> values = {1.0f, 6.4f, 9.4f, -94.0f};
    uiEvent(*game.universe, values, game.fonts, game.script);
    if (game.universe->uiDisplays.empty())
        std::cerr << "bench: the ship computer panel did not open" << std::endl;
    flight.ticks = game.now;
    flight.start = game.universe->player->position;
    flight.held.buttons = 1;
    for (std::vector<double>& s : samples)
        s.reserve(FRAMESPERREPETITION * REPETITIONS * 2);
    return true;
}

GameState& game() { return flight.game; }

void registerBenchmarks()
{
    struct Entry {
        const char* name;
        void (*run)(benchmark::State&, Drawing);
        Drawing drawing;
    };
    const Entry entries[] = {
        {"1_Frame", runFrames, SHOWN},
        {"2_Floor", runFloor, SHOWN},
        {"3_Frame_rasterizerDiscard", runFrames, DISCARDED},
        {"3_Floor_rasterizerDiscard", runFloor, DISCARDED},
        {"5_Frame_withoutDrawing", runFrames, DROPPED},
    };
    // Under callgrind one short run of each is plenty.
    const bool profiling = RUNNING_ON_VALGRIND;
    for (const Entry& e : entries) {
        benchmark::RegisterBenchmark(e.name, e.run, e.drawing)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(profiling ? 10 : FRAMESPERREPETITION)
            ->Repetitions(profiling ? 1 : REPETITIONS)
            ->ReportAggregatesOnly(true);
    }
    defineBreakdowns();
    for (size_t i = 0; i < breakdowns.size(); ++i) {
        breakdowns[i].samples.reserve(FRAMESPERREPETITION * BREAKDOWNREPETITIONS);
        breakdowns[i].differences.reserve(FRAMESPERREPETITION * BREAKDOWNREPETITIONS);
        benchmark::RegisterBenchmark(breakdowns[i].name, runBreakdown, i)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(FRAMESPERREPETITION)
            ->Repetitions(BREAKDOWNREPETITIONS)
            ->ReportAggregatesOnly(true);
    }
}

void printSummary(std::ostream& out)
{
    double frame = median(samples[FRAME]);
    double floor = median(samples[FLOOR]);
    double frameDiscard = median(samples[FRAMEDISCARD]);
    double floorDiscard = median(samples[FLOORDISCARD]);
    out << std::fixed << std::setprecision(2);
    out << "\nFrame figures (median of " << samples[FRAME].size() << " frames each, dt 16 ms, glFinish per frame, "
        << coresToRunOn() << " cores)\n";
    out << "  1 frame of the shipped game      " << std::setw(7) << frame << " ms   "
        << (frame > 0 ? 1000.0 / frame : 0.0) << " fps\n";
    out << "  2 floor: its drawing replayed    " << std::setw(7) << floor << " ms   ratio 1/2 = "
        << (floor > 0 ? frame / floor : 0.0) << "\n";
    out << "  3 frame, GL_RASTERIZER_DISCARD   " << std::setw(7) << frameDiscard << " ms\n";
    out << "    floor, GL_RASTERIZER_DISCARD   " << std::setw(7) << floorDiscard << " ms\n";
    out << "    frame, no OpenGL call at all   " << std::setw(7) << median(samples[FRAMEMUTED])
        << " ms   (the game's own work)\n";
    out << "The spread of those frames:\n";
    const char* const names[FIGURES] = {"1 frame", "2 floor", "3 frame, discard", "  floor, discard",
                                        "  frame, no OpenGL"};
    for (int f = 0; f < FIGURES; ++f) {
        if (samples[f].empty())
            continue;
        out << "  " << std::left << std::setw(20) << names[f] << std::right;
        benchstats::write(out, benchstats::spreadOf(samples[f]));
        out << "\n";
    }
    if (!breakdowns.empty() && !breakdowns[0].samples.empty())
        out << "What the floor is made of (median over frames of the floor minus the same frame without that part):\n";
    for (const Breakdown& b : breakdowns) {
        if (b.samples.empty())
            continue;
        if (b.omit.allButClearAndSwap)
            out << "  " << std::setw(7) << median(b.samples) << " ms  the clear and the swap alone\n";
        else
            out << "  " << std::setw(7) << median(b.differences) << " ms  " << b.part << "\n";
    }

    glrec::Counts total;
    for (const glrec::Frame& f : recorded) {
        glrec::Counts c = glrec::count(f);
        for (auto& [mode, n] : c.primitivesByMode)
            total.primitivesByMode[mode] += n;
        for (auto& [mode, n] : c.verticesByMode)
            total.verticesByMode[mode] += n;
        total.vertices += c.vertices;
        total.arrayDraws += c.arrayDraws;
        total.textureBinds += c.textureBinds;
        total.programSwitches += c.programSwitches;
        total.uniforms += c.uniforms;
        total.blendChanges += c.blendChanges;
        total.matrixOps += c.matrixOps;
        total.errorQueries += c.errorQueries;
        total.stateReads += c.stateReads;
        total.swaps += c.swaps;
        total.calls += c.calls;
    }
    double n = recorded.empty() ? 1.0 : static_cast<double>(recorded.size());
    out << std::setprecision(1);
    out << "What one frame submits (mean of " << recorded.size() << " recorded frames):\n";
    for (auto& [mode, begins] : total.primitivesByMode) {
        double vertices = static_cast<double>(total.verticesByMode[mode]) / n;
        out << "  " << std::setw(12) << glrec::modeName(mode) << ": " << static_cast<double>(begins) / n
            << " draws, " << vertices << " vertices";
        if (mode == GL_QUADS)
            out << " (" << vertices / 4.0 << " quads)";
        out << "\n";
    }
    out << "  vertices " << total.vertices / n << ", of the draws " << total.arrayDraws / n
        << " vertex arrays (glDrawArrays) and the others glBegin, texture binds " << total.textureBinds / n
        << ", program switches " << total.programSwitches / n << ", uniforms " << total.uniforms / n
        << ", blend changes " << total.blendChanges / n << ", matrix operations " << total.matrixOps / n
        << ", error queries " << total.errorQueries / n << ", state reads " << total.stateReads / n << ", GL calls " << total.calls / n << "\n";
    out << "  unrecorded calls inside recorded frames: " << glrec::unexpectedCalls() << "\n";
    out << "Per frame: " << outputLinesPerFrame << " lines (" << outputBytesPerFrame
        << " bytes) on standard output, " << allocationsPerFrame << " C++ allocations ("
        << allocatedBytesPerFrame << " bytes)\n";
    out << "Heap in use, growth per frame over two runs of " << SOAKFRAMES << " frames: " << heapGrowthPerFrame[0]
        << " and " << heapGrowthPerFrame[1] << " bytes\n";
    WorldState& world = playerWorld(*flight.game.universe);
    out << "World at the end: " << world.ships.size() << " ships, " << world.projectiles.size() << " projectiles, "
        << world.gravityWalls.size() << " gravity walls, " << world.timers.size() << " timed events, "
        << flight.game.universe->uiDisplays.size() << " displays\n";
    out.flush();
}

} // namespace framebench
