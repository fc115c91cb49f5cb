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
// is all it does.
enum Step : uint8_t { NOTDUE, REMOVE, SKIP, RUN, SQUARES };
struct Look {
    Step step;
    uint8_t squares;
    uint32_t texture;
    uint32_t foundAt;  // the ships the event acts on: where they begin in its chunk's list, and how many
    uint32_t foundCount;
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
            look.squares = static_cast<uint8_t>(n);
            look.step = n > 0 ? SQUARES : RUN;
            if (n == 0) {
                timer->findShips(now, world, ships, chunkFound);
                look.foundCount = static_cast<uint32_t>(chunkFound.size() - look.foundAt);
            }
        }
    }
}

// Gathers the ready squares of the looks [first, last), all SQUARES, in runs of one texture.
void gatherLooks(size_t first, size_t last)
{
    while (first < last) {
        size_t end = first + 1;
        while (end < last && looks[end].texture == looks[first].texture && looks[end - 1].squares == 2)
            ++end;
        // Squares of one run lie together: every look but perhaps the last has both its slots filled.
        size_t count = 2 * (end - 1 - first) + looks[end - 1].squares;
        drawbatch::gatherReady(looks[first].texture, &ready[2 * first], count);
        first = end;
    }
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
    if (search == ShipSearch::GRID && world.ships.size() >= GRIDLEASTSHIPS && !world.timers.empty())
        grid.emplace(world.ships, 100.0f);
    const ShipGrid* ships = grid ? &*grid : nullptr;
    std::deque<TimerBase*>& timers = world.timers;

    // First what each event of the list as it stands will do, on the workers;
    // then the pass proper, alone and in order, using what they found while no
    // event has been put in before the end of the list.
    const size_t looked = timers.size();
    looks.resize(looked);
    ready.resize(2 * looked);
    if (found.size() < (looked + GRAIN - 1) / GRAIN)
        found.resize((looked + GRAIN - 1) / GRAIN);
    workers::forChunks(looked, GRAIN, [&](size_t first, size_t last) { lookAt(world, ships, now, first, last); });

    const OpenPass outer = openPass;
    openPass = OpenPass{&world, 0, false};
    bool removed = false;
    size_t& at = openPass.at;
    size_t squaresFrom = 0;  // the first of the run of SQUARES looks not yet gathered
    auto gatherPending = [&](size_t upTo) {
        if (squaresFrom < upTo)
            gatherLooks(squaresFrom, upTo);
        squaresFrom = upTo;
    };
    for (; at < timers.size(); ++at) {
        if (!openPass.reordered && at < looked) {
            const Look& look = looks[at];
            if (look.step == SQUARES)
                continue;
            gatherPending(at);
            squaresFrom = at + 1;
            if (look.step == NOTDUE)
                break;
            if (look.step == REMOVE) {
                delete timers[at];
                timers[at] = nullptr;
                removed = true;
            } else if (look.step == RUN) {
                timers[at]->runOn(now, world, ships, found[at / GRAIN].data() + look.foundAt, look.foundCount);
            }
            continue;
        }
        // Past the events looked at, or once one was put in before the end: each
        // event by itself from here on. Before the first such step the looks
        // are still in place, and their squares not yet gathered go first (after
        // a reordering none are waiting: every run gathers those before it).
        if (!openPass.reordered)
            gatherPending(looked);
        squaresFrom = looked;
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
    gatherPending(std::min(at, looked));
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
