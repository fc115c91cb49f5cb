// The world's list of timed events: ordering, the per-frame pass, and the
// standard explosion.
#include "timer.h"

#include "drawBatch.h"
#include "recorderInput.h"
#include "shipGrid.h"
#include "timerClasses.h"
#include "workers.h"
#include "worldState.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The pass under way: its world and the place of the event it is at, which
// moves on by one whenever an event is put in front of it.
struct OpenPass {
    WorldState* world = nullptr;
    size_t at = 0;
    bool reordered = false;  // an event was put in before the end during the pass
};
OpenPass openPass;

// What the first part of a pass found out about one event of the list, on the
// workers: what the pass does with it, and the squares it gathers when that
// is all it does. Such events come in runs (tens of thousands of explosions
// in a battle), which the pass gathers at once without visiting each. An
// event that runs may have squares made ready too (a shockwave's ring), which
// it gathers as it runs.
enum Step : uint8_t { NOTDUE, REMOVE, SKIP, RUN, SQUARES };
struct Look {
    Step step;
    uint8_t squares;  // made ready in its two slots of ready
    uint32_t texture;
    uint32_t foundAt;  // the ships the event acts on: where they begin in its chunk's list, and how many
    uint32_t foundCount;
    // For SQUARES: the end of the run of SQUARES looks from this one on whose
    // squares lie together, all of one texture and in one chunk.
    uint32_t runEnd;
};

// Kept from pass to pass, so that a frame allocates nothing once they have grown.
std::vector<Look> looks;
std::vector<drawbatch::ReadySquare> ready;  // two a look
std::vector<std::vector<Ship*>> found;      // by chunk of looks

// The events a worker reads ahead of the one it is at: they lie scattered over the heap.
const size_t AHEAD = 8;
// Events a worker takes at a time.
const size_t GRAIN = 512;

void lookAt(WorldState& world, const ShipGrid* ships, int now, size_t first, size_t last)
{
    const std::deque<TimerBase*>& timers = world.timers;
    std::vector<Ship*>& chunkFound = found[first / GRAIN];
    chunkFound.clear();
    for (size_t i = first; i < last; ++i) {
        if (i + AHEAD < last)
            __builtin_prefetch(timers[i + AHEAD]);
        const TimerBase* timer = timers[i];
        Look& look = looks[i];
        look.squares = 0;
        look.texture = 0;
        look.foundAt = static_cast<uint32_t>(chunkFound.size());
        look.foundCount = 0;
        if (timer->getStartTime() > now) {
            look.step = NOTDUE;
        } else if (timer->getEndTime() != 0 && timer->getEndTime() < now) {
            look.step = REMOVE;
        } else if (timer->getStartTime() == now) {
            look.step = SKIP;
        } else {
            size_t n = timer->readySquares(now, &ready[2 * i], look.texture);
            look.step = n > 0 ? SQUARES : RUN;
            if (n == 0) {
                timer->findShips(now, world, ships, chunkFound);
                look.foundCount = static_cast<uint32_t>(chunkFound.size() - look.foundAt);
                // What it gathers as it runs.
                n = timer->readyOwnSquares(now, &ready[2 * i], look.texture);
            }
            look.squares = static_cast<uint8_t>(n);
        }
    }
    // The runs, from the back: a look's squares and the next one's lie together
    // when it filled both its slots and the next gathers the same texture.
    for (size_t i = last; i-- > first;) {
        Look& look = looks[i];
        if (look.step != SQUARES)
            continue;
        look.runEnd = static_cast<uint32_t>(i + 1);
        if (i + 1 < last && look.squares == 2) {
            const Look& next = looks[i + 1];
            if (next.step == SQUARES && next.texture == look.texture)
                look.runEnd = next.runEnd;
        }
    }
}

// Gathers the ready squares of the run of looks from first, in order, and gives the end of the run.
size_t gatherRun(size_t first)
{
    const Look& look = looks[first];
    const size_t end = look.runEnd;
    // Every look of a run but perhaps the last has both its slots filled.
    const size_t count = 2 * (end - 1 - first) + looks[end - 1].squares;
    drawbatch::gatherReady(look.texture, &ready[2 * first], count);
    return end;
}

} // namespace

void addTimer(TimerBase* timer, WorldState& world)
{
    std::deque<TimerBase*>& timers = world.timers;
    const bool during = openPass.world == &world;
    size_t place = 0;
    if (timer->getStartTime() != 0) {
        // Events the open pass has removed wait as gaps until it ends.
        while (place < timers.size() && (timers[place] == nullptr || timers[place]->getStartTime() < timer->getStartTime()))
            ++place;
    }
    if (place == 0)
        timers.push_front(timer);
    else
        timers.insert(timers.begin() + static_cast<std::ptrdiff_t>(place), timer);
    if (during) {
        if (place <= openPass.at)
            ++openPass.at;
        if (place + 1 < timers.size())
            openPass.reordered = true;
    }
}

void runTimer(int now, WorldState& world, ShipSearch search)
{
    // The events' pictures may be gathered by texture and drawn when the pass ends.
    drawbatch::SpritePass sprites;
    // Events neither move ships nor remove them, so one grid serves the whole pass.
    std::optional<ShipGrid> grid;
    // The looks are shared out below: the workers may wake meanwhile.
    if (world.timers.size() > GRAIN)
        workers::rouse();
    if (search == ShipSearch::GRID && world.ships.size() >= GRIDLEASTSHIPS && !world.timers.empty())
        grid.emplace(world.ships, 100.0f);
    const ShipGrid* ships = grid ? &*grid : nullptr;
    std::deque<TimerBase*>& timers = world.timers;

    // First what each event of the list as it stands will do, on the workers;
    // then the pass proper, alone and in order, using what they found while no
    // event has been put in before the end of the list.
    // Grown only: what lies past the events looked at is never read.
    const size_t looked = timers.size();
    if (looks.size() < looked)
        looks.resize(looked);
    if (ready.size() < 2 * looked)
        ready.resize(2 * looked);
    if (found.size() < (looked + GRAIN - 1) / GRAIN)
        found.resize((looked + GRAIN - 1) / GRAIN);
    workers::forChunks(looked, GRAIN, [&](size_t first, size_t last) { lookAt(world, ships, now, first, last); });

    const OpenPass outer = openPass;
    openPass = OpenPass{&world, 0, false};
    bool removed = false;
    size_t& at = openPass.at;
    for (; at < timers.size(); ++at) {
        if (!openPass.reordered && at < looked) {
            const Look& look = looks[at];
            if (look.step == SQUARES) {
                // Nothing in a run of squares runs or puts in events: on past it.
                at = gatherRun(at) - 1;
                continue;
            }
            if (look.step == NOTDUE)
                break;
            if (look.step == REMOVE) {
                delete timers[at];
                timers[at] = nullptr;
                removed = true;
            } else if (look.step == RUN) {
                timers[at]->runOn(now, world, ships, found[at / GRAIN].data() + look.foundAt, look.foundCount,
                                  &ready[2 * at], look.squares);
            }
            continue;
        }
        // Past the events looked at, or once one was put in before the end: each
        // event by itself from here on.
        TimerBase* timer = timers[at];
        if (timer == nullptr)
            continue;
        // Ordered by start: nothing further down can be due yet.
        if (timer->getStartTime() > now)
            break;
        if (timer->getEndTime() != 0 && timer->getEndTime() < now) {
            delete timer;
            timers[at] = nullptr;
            removed = true;
            continue;
        }
        if (timer->getStartTime() < now)
            timer->run(now, world, ships);
    }
    openPass = outer;
    if (removed)
        timers.erase(std::remove(timers.begin(), timers.end(), nullptr), timers.end());
}

int32_t clockAfter(int now, int32_t ms)
{
    return static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(ms));
}

int64_t clockSince(int now, int32_t then)
{
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}

void standardExplosion(point position, WorldState& world, int time)
{
    world.timers.push_back(new TExplosion(0, clockAfter(time, 1000), time, 1000, position, 50.0f));
}

void standardExplosion(point position, WorldState& world)
{
    standardExplosion(position, world, static_cast<int>(frameInput().ticks()));
}
