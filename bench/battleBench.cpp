// The battle benchmarks. The player's world of the running game gets S ships
// of the shipped types (each flown by the faction of its type, so the patrol
// ships find enemies and fire) and 10 S armed shots of every type around the
// player, and the battle then goes on from frame to frame: nothing is put
// back between iterations, only the fallen ships and spent shots are replaced
// before each frame (outside the timed part), so every frame fights with the
// full numbers. The player stays at the centre with its hit points.
#include "battleBench.h"

#include "benchWorld.h"
#include "frameBench.h"
#include "glRecorder.h"
#include "profiling.h"
#include "stats.h"

#include "gameMain.h"
#include "player.h"
#include "timer.h"
#include "workers.h"
#include "worldState.h"

#include <GL/glew.h>

#include <chrono>
#include <iomanip>
#include <map>
#include <string>

namespace {

using namespace benchworld;
using Clock = std::chrono::steady_clock;

const uint32_t BATTLEDT = 16;
const int WARMUPFRAMES = 20;
const int FRAMES = 40;
const int REPETITIONS = 3;
const int64_t SIZES[] = {125, 250, 500, 1000};
const int64_t GOALSIZE = 1000;
const double GOALSUBMISSION = 5.0;  // ms a frame: simulation and submission
const double GOALGAMEWORK = 2.0;    // ms a frame: the game's own work

// What a measured frame runs and what of its drawing reaches the driver.
enum Variant {
    DISCARD,      // the real frame, drawing submitted with GL_RASTERIZER_DISCARD, no swap
    MUTED,        // the real frame with every OpenGL call dropped: the game's own work
    PASSESWALK,   // the world passes alone, no drawing, the ship searches walking the list
    PASSESGRID,   // the same through the ship grid
    VARIANTS
};

struct Family {
    const char* name;
    const char* what;
};
const Family FAMILIES[VARIANTS] = {
    {"7_Battle_frame_rasterizerDiscard", "frame with GL_RASTERIZER_DISCARD, no swap (simulation and submission)"},
    {"7_Battle_frame_withoutDrawing", "frame with every OpenGL call dropped (the game's own work)"},
    {"7_Battle_passes_walk", "world passes alone, no drawing, ship searches walking the ship list"},
    {"7_Battle_passes_grid", "world passes alone, no drawing, ship searches through the grid"},
};

// One frame of the battle at the goal's size as the driver receives it.
glrec::Frame recordedBattle;

// Per-frame milliseconds by variant and size.
std::map<std::pair<int, int64_t>, std::vector<double>> samples;

// The battle's opening world of a size, built once.
const Population& openingFor(Stage& stage, size_t ships)
{
    static std::map<size_t, Population> built;
    auto found = built.find(ships);
    if (found != built.end())
        return found->second;
    Population& p = built[ships];
    addShips(stage.universe, p.ships, ships);
    addProjectiles(stage.universe, stage.world, p.projectiles, ships * 10);
    return p;
}

// Milliseconds each world pass took, summed over the grid variant's frames at the goal's size.
const char* const PASSNAMES[] = {"gravity walls", "projectiles", "timed events", "stars and planets", "ships"};
double passTotals[5] = {0, 0, 0, 0, 0};
size_t passFrames = 0;

void worldPasses(Stage& stage, int now, ShipSearch search, bool tally)
{
    Universe& universe = stage.universe;
    const int dt = static_cast<int>(BATTLEDT);
    Clock::time_point marks[6];
    marks[0] = Clock::now();
    universe.updateGravityWalls(dt);
    marks[1] = Clock::now();
    processProjectiles(stage.world, universe, dt, now, search);
    marks[2] = Clock::now();
    runTimer(now, stage.world, search);
    marks[3] = Clock::now();
    processStars(stage.world, universe.player, dt);
    marks[4] = Clock::now();
    processShips(universe, universe.player, dt, now, search);
    marks[5] = Clock::now();
    if (!tally)
        return;
    for (int i = 0; i < 5; ++i)
        passTotals[i] += std::chrono::duration<double>(marks[i + 1] - marks[i]).count() * 1000.0;
    ++passFrames;
}

void runBattle(benchmark::State& state, Variant variant)
{
    const size_t ships = static_cast<size_t>(state.range(0));
    Stage stage(framebench::game());
    GameState& game = stage.game;
    const uint32_t savedNow = game.now;
    stage.restore(openingFor(stage, ships));
    uint32_t ticks = savedNow;
    PointerInput pointer;

    bool measured = false;
    auto frame = [&] {
        addShips(stage.universe, stage.world.ships, ships);
        addProjectiles(stage.universe, stage.world, stage.world.projectiles, ships * 10);
        stage.resetPlayer();
        glFinish();
        ticks += BATTLEDT;
        Clock::time_point begin = Clock::now();
        CALLGRIND_TOGGLE_COLLECT;
        switch (variant) {
        case DISCARD:
            glEnable(GL_RASTERIZER_DISCARD);
            glrec::skipSwap(true);
            gameFrame(game, ticks, pointer);
            glFinish();
            glrec::skipSwap(false);
            glDisable(GL_RASTERIZER_DISCARD);
            break;
        case MUTED:
            glrec::mute(true);
            gameFrame(game, ticks, pointer);
            glrec::mute(false);
            break;
        default:
            glrec::mute(true);
            game.now = ticks;
            worldPasses(stage, static_cast<int>(ticks), variant == PASSESWALK ? ShipSearch::WALK : ShipSearch::GRID,
                        measured && variant == PASSESGRID && ships == static_cast<size_t>(GOALSIZE));
            glrec::mute(false);
            break;
        }
        CALLGRIND_TOGGLE_COLLECT;
        return std::chrono::duration<double>(Clock::now() - begin).count();
    };

    for (int i = 0; i < WARMUPFRAMES; ++i)
        frame();
    std::vector<double>& mine = samples[{variant, state.range(0)}];
    measured = true;
    for (auto _ : state) {
        double seconds = frame();
        state.SetIterationTime(seconds);
        mine.push_back(seconds * 1000.0);
    }
    if (variant == DISCARD && ships == static_cast<size_t>(GOALSIZE) && recordedBattle.commands.empty()) {
        frame();  // the battle's next frame, untimed, to see what it submits
        glrec::startRecording(recordedBattle);
        ticks += BATTLEDT;
        gameFrame(game, ticks, pointer);
        glrec::stopRecording();
        glFinish();
    }
    state.SetComplexityN(state.range(0));
    state.counters["ships"] = static_cast<double>(stage.world.ships.size());
    state.counters["shots"] = static_cast<double>(stage.world.projectiles.size());
    state.counters["events"] = static_cast<double>(stage.world.timers.size());
    // The game's clock goes back to where the other benchmarks left it.
    game.now = savedNow;
}

// The spread of a variant's frames at a size, or none measured.
const std::vector<double>* framesOf(int variant, int64_t size)
{
    auto found = samples.find({variant, size});
    return found != samples.end() && !found->second.empty() ? &found->second : nullptr;
}

void goalLine(std::ostream& out, const char* name, int variant, double target)
{
    const std::vector<double>* frames = framesOf(variant, GOALSIZE);
    if (frames == nullptr) {
        out << "goal " << name << ": not measured (target < " << target << " ms) missed\n";
        return;
    }
    benchstats::Spread s = benchstats::spreadOf(*frames);
    out << "goal " << name << ": " << std::fixed << std::setprecision(2) << s.p50 << " ms p50, " << s.p99
        << " ms p99 (target < " << target << " ms) " << (s.p50 < target ? "met" : "missed") << "\n";
}

} // namespace

namespace battlebench {

void registerBenchmarks()
{
    const bool profiling = RUNNING_ON_VALGRIND;
    for (int v = 0; v < VARIANTS; ++v) {
        benchmark::internal::Benchmark* b =
            benchmark::RegisterBenchmark(FAMILIES[v].name, runBattle, static_cast<Variant>(v));
        for (int64_t size : SIZES)
            b->Arg(size);
        b->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(profiling ? 5 : FRAMES)
            ->Repetitions(profiling ? 1 : REPETITIONS)
            ->ReportAggregatesOnly(true);
    }
}

void printSummary(std::ostream& out, const std::vector<benchmark::BenchmarkReporter::Run>&)
{
    out << "\nBattle: one world of S ships and 10 S shots fighting, 16 ms frames (every frame of every "
           "repetition; the passes shared out over "
        << workers::count() << " thread(s)):\n";
    for (int v = 0; v < VARIANTS; ++v) {
        bool measured = false;
        for (int64_t size : SIZES)
            measured = measured || framesOf(v, size) != nullptr;
        if (!measured)
            continue;
        out << "  " << FAMILIES[v].what << "\n";
        for (int64_t size : SIZES) {
            if (const std::vector<double>* frames = framesOf(v, size)) {
                out << "    S = " << std::setw(4) << size << ", P = " << std::setw(5) << size * 10 << ": ";
                benchstats::write(out, benchstats::spreadOf(*frames));
                out << "\n";
            }
        }
    }
    for (int v = 0; v < VARIANTS; ++v) {
        std::vector<std::pair<double, double>> points;
        for (int64_t size : SIZES) {
            if (const std::vector<double>* frames = framesOf(v, size))
                points.push_back({static_cast<double>(size), benchstats::spreadOf(*frames).p50});
        }
        if (points.size() < 2)
            continue;
        benchstats::Fit fit = benchstats::fitGrowth(points);
        out << "  fit on the medians (N = S), " << FAMILIES[v].what << ": O(" << fit.shape << "), " << std::defaultfloat << std::setprecision(3)
            << fit.coefficient * 1000.0 << " us x " << fit.shape << std::fixed << ", RMS " << std::setprecision(0)
            << fit.rms * 100.0 << " %\n";
    }
    const std::vector<double>* walk = framesOf(PASSESWALK, GOALSIZE);
    const std::vector<double>* grid = framesOf(PASSESGRID, GOALSIZE);
    if (walk != nullptr && grid != nullptr) {
        double g = benchstats::spreadOf(*grid).p50;
        out << "  the grid's gain at S = " << GOALSIZE << ": " << std::setprecision(1)
            << (g > 0 ? benchstats::spreadOf(*walk).p50 / g : 0.0) << " x faster world passes\n";
    }
    if (passFrames > 0) {
        out << "  where the world passes' time goes at S = " << GOALSIZE << " (grid, no drawing), ms a frame:";
        for (int i = 0; i < 5; ++i)
            out << (i ? ", " : " ") << PASSNAMES[i] << " " << std::setprecision(2) << passTotals[i] / passFrames;
        out << "\n";
    }
    const std::vector<double>* discarded = framesOf(DISCARD, GOALSIZE);
    const std::vector<double>* muted = framesOf(MUTED, GOALSIZE);
    if (!recordedBattle.commands.empty()) {
        glrec::Counts c = glrec::count(recordedBattle);
        uint64_t draws = 0;
        for (auto& [mode, n] : c.primitivesByMode)
            draws += n;
        out << "  one battle frame at S = " << GOALSIZE << " submits " << draws << " draws (" << c.arrayDraws
            << " of them vertex arrays, the others glBegin: ";
        bool first = true;
        for (auto& [mode, n] : c.primitivesByMode) {
            out << (first ? "" : ", ") << n << " " << glrec::modeName(mode);
            first = false;
        }
        out << "), " << c.vertices << " vertices, " << c.textureBinds << " texture binds, " << c.matrixOps
            << " matrix operations, " << c.errorQueries << " error queries, " << c.calls << " GL calls\n";
        if (discarded != nullptr && muted != nullptr && draws > 0) {
            double submission = benchstats::spreadOf(*discarded).p50 - benchstats::spreadOf(*muted).p50;
            out << "  submission (discarded frame minus the game's own work, p50): " << std::setprecision(1)
                << submission << " ms, " << std::setprecision(2) << submission * 1000.0 / static_cast<double>(draws)
                << " us per draw, " << std::setprecision(1)
                << (c.vertices > 0 ? submission * 1e6 / static_cast<double>(c.vertices) : 0.0) << " ns per vertex\n";
        }
    }
    goalLine(out, "1 battle simulation and submission (1000 ships, 10000 shots)", DISCARD, GOALSUBMISSION);
    goalLine(out, "1 battle game work (1000 ships, 10000 shots)", MUTED, GOALGAMEWORK);
    out.flush();
}

} // namespace battlebench
