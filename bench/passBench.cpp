// The world passes on populations of a chosen size, one pass per benchmark,
// in the player's world of the running game (its stars and planets stay, the
// ships, shots and walls are swapped out for the population and back). Each
// iteration starts from the same population, so a pass that kills ships or
// fires shots is measured on the same world every time. The timed part is the
// pass with its drawing, finished by glFinish.
#include "passBench.h"

#include "benchWorld.h"
#include "frameBench.h"
#include "glRecorder.h"
#include "profiling.h"

#include "GravityWall.h"
#include "gameMain.h"
#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "timerClasses.h"
#include "worldState.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <map>
#include <string>

namespace {

const int PASSDT = 16;
const int BACKDROPSHIPS = 10;
const int BACKDROPSHOTS = 100;
const int WELLSPERWALL = 50;

using Clock = std::chrono::steady_clock;
using namespace benchworld;

enum Pass { SHIPS, PROJECTILES, WALLS, STARS };

// The population of a pass benchmark of size n, built once and kept.
const Population& populationFor(Stage& stage, Pass pass, size_t n)
{
    static std::map<std::pair<int, size_t>, Population> built;
    auto key = std::make_pair(static_cast<int>(pass), n);
    auto found = built.find(key);
    if (found != built.end())
        return found->second;
    Population& p = built[key];
    Universe& universe = stage.universe;
    switch (pass) {
    case SHIPS:
        // Ships that have flown a while, with their trails laid: half a second
        // of the ships pass, then fresh ones in place of any that died.
        addShips(universe, p.ships, n);
        stage.restore(p);
        for (int i = 0; i < 30; ++i)
            processShips(universe, &stage.player, PASSDT, static_cast<int>(stage.game.now) + PASSDT * i);
        glFinish();
        p.ships = stage.world.ships;
        addShips(universe, p.ships, n);
        break;
    case PROJECTILES:
        addShips(universe, p.ships, BACKDROPSHIPS);
        addProjectiles(universe, stage.world, p.projectiles, n);
        break;
    case WALLS:
        addShips(universe, p.ships, BACKDROPSHIPS);
        addProjectiles(universe, stage.world, p.projectiles, BACKDROPSHOTS);
        addWalls(stage.player, p.walls, n, WELLSPERWALL);
        break;
    case STARS:
        addShips(universe, p.ships, n);
        addProjectiles(universe, stage.world, p.projectiles, n);
        break;
    }
    stage.restore(p);
    return p;
}

// What of a pass's drawing reaches the driver.
enum Drawing { SHOWN, DISCARDED, DROPPED };

void runPass(benchmark::State& state, Pass pass, Drawing drawing)
{
    const size_t n = static_cast<size_t>(state.range(0));
    Stage stage(framebench::game());
    const Population& population = populationFor(stage, pass, n);
    Universe& universe = stage.universe;
    const int now = static_cast<int>(stage.game.now) + PASSDT;
    double total = 0.0;
    for (auto _ : state) {
        stage.restore(population);
        glFinish();
        Clock::time_point begin = Clock::now();
        CALLGRIND_TOGGLE_COLLECT;
        glrec::mute(drawing == DROPPED);
        if (drawing == DISCARDED)
            glEnable(GL_RASTERIZER_DISCARD);
        switch (pass) {
        case SHIPS: processShips(universe, &stage.player, PASSDT, now); break;
        case PROJECTILES: processProjectiles(stage.world, universe, PASSDT, now); break;
        case WALLS: universe.updateGravityWalls(PASSDT); break;
        case STARS: processStars(stage.world, &stage.player, PASSDT); break;
        }
        glrec::mute(false);
        if (drawing != DROPPED)
            glFinish();
        if (drawing == DISCARDED)
            glDisable(GL_RASTERIZER_DISCARD);
        CALLGRIND_TOGGLE_COLLECT;
        std::chrono::duration<double> seconds = Clock::now() - begin;
        state.SetIterationTime(seconds.count());
        total += seconds.count();
    }
    state.SetComplexityN(static_cast<int64_t>(n));
    double perFrame = state.iterations() ? total / static_cast<double>(state.iterations()) : 0.0;
    state.counters["us_per_frame"] = perFrame * 1e6;
    state.counters["ns_per_object"] = n ? perFrame * 1e9 / static_cast<double>(n) : 0.0;
}

struct Entry {
    const char* name;
    const char* what;
    Pass pass;
    int64_t sizes[4];
};

const Entry ENTRIES[] = {
    {"4_Pass_ships", "ships pass, N ships", SHIPS, {10, 100, 300, 1000}},
    {"4_Pass_projectiles_with10ships", "projectiles pass, N shots, 10 ships", PROJECTILES, {100, 1000, 3000, 10000}},
    {"4_Pass_walls50wells_with10ships100shots", "walls pass, N walls of 50 wells, 10 ships, 100 shots", WALLS,
     {1, 10, 30, 100}},
    {"4_Pass_starsPlanets_onNshipsNshots", "stars pass (2 stars, 6 planets), N ships and N shots", STARS,
     {10, 100, 300, 1000}},
};

// The twins of each benchmark: every OpenGL call dropped, and the drawing
// submitted with GL_RASTERIZER_DISCARD (no pixel filled).
const char* const WITHOUTDRAWING = "_withoutDrawing";
const char* const DISCARDING = "_rasterizerDiscard";

// The growth term of the shape the library fitted.
const char* growthName(benchmark::BigO shape)
{
    switch (shape) {
    case benchmark::o1: return "1";
    case benchmark::oN: return "N";
    case benchmark::oNSquared: return "N^2";
    case benchmark::oNCubed: return "N^3";
    case benchmark::oLogN: return "log N";
    case benchmark::oNLogN: return "N log N";
    default: return "?";
    }
}

double grow(benchmark::BigO shape, double n)
{
    switch (shape) {
    case benchmark::o1: return 1.0;
    case benchmark::oN: return n;
    case benchmark::oNSquared: return n * n;
    case benchmark::oNCubed: return n * n * n;
    case benchmark::oLogN: return std::log2(n);
    case benchmark::oNLogN: return n * std::log2(n);
    default: return n;
    }
}

} // namespace

namespace passbench {

// One benchmark family: every size, then the fitted shape with its coefficient.
void printFamily(std::ostream& out, const std::vector<benchmark::BenchmarkReporter::Run>& runs,
                 const std::string& name, const char* what)
{
    std::vector<std::pair<double, double>> points;  // N, microseconds per frame
    const benchmark::BenchmarkReporter::Run* fit = nullptr;
    const benchmark::BenchmarkReporter::Run* rms = nullptr;
    for (const benchmark::BenchmarkReporter::Run& run : runs) {
        if (run.run_name.function_name != name)
            continue;
        if (run.report_big_o)
            fit = &run;
        else if (run.report_rms)
            rms = &run;
        else if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration && run.iterations > 0)
            points.push_back({static_cast<double>(run.complexity_n),
                              run.real_accumulated_time / static_cast<double>(run.iterations) * 1e6});
    }
    if (points.empty())
        return;
    std::sort(points.begin(), points.end());
    out << "  " << what << "\n";
    for (auto& [n, us] : points)
        out << "    N = " << std::setw(6) << std::setprecision(0) << n << "  " << std::setw(10) << std::setprecision(1)
            << us << " us per frame  " << std::setw(9) << std::setprecision(2) << us / n << " us per object\n";
    if (!fit)
        return;
    // The coefficient of the fitted shape, by least squares on the points.
    double num = 0.0, den = 0.0;
    for (auto& [n, us] : points) {
        num += us * grow(fit->complexity, n);
        den += grow(fit->complexity, n) * grow(fit->complexity, n);
    }
    const char* term = growthName(fit->complexity);
    out << "    fit O(" << term << "): " << std::defaultfloat << std::setprecision(3) << (den > 0 ? num / den : 0.0)
        << " us x " << term;
    if (rms)
        out << ", RMS " << std::fixed << std::setprecision(0) << rms->GetAdjustedRealTime() * 100.0 << " %";
    out << std::fixed << "\n";
}


void printSummary(std::ostream& out, const std::vector<benchmark::BenchmarkReporter::Run>& runs)
{
    bool any = std::any_of(runs.begin(), runs.end(), [](const benchmark::BenchmarkReporter::Run& run) {
        return run.run_name.function_name.rfind("4_Pass", 0) == 0;
    });
    if (!any)
        return;
    out << std::fixed;
    out << "\nWorld passes, one 16 ms frame on the same starting world each time (pass with its drawing, then "
           "glFinish):\n";
    for (const Entry& e : ENTRIES)
        printFamily(out, runs, e.name, e.what);
    out << "The same passes with GL_RASTERIZER_DISCARD (the game's work and the submission of its drawing):\n";
    for (const Entry& e : ENTRIES)
        printFamily(out, runs, std::string(e.name) + DISCARDING, e.what);
    out << "The same passes with every OpenGL call dropped (the game's own work):\n";
    for (const Entry& e : ENTRIES)
        printFamily(out, runs, std::string(e.name) + WITHOUTDRAWING, e.what);
    out.flush();
}

void registerBenchmarks()
{
    for (const Entry& e : ENTRIES) {
        for (Drawing drawing : {SHOWN, DISCARDED, DROPPED}) {
            std::string name =
                std::string(e.name) + (drawing == SHOWN ? "" : drawing == DISCARDED ? DISCARDING : WITHOUTDRAWING);
            benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), runPass, e.pass, drawing);
            for (int64_t size : e.sizes)
                b->Arg(size);
            b->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Complexity();
        }
    }
}

} // namespace passbench
