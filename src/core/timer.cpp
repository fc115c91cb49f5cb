// The world's list of timed events: ordering, the per-frame pass, and the
// standard explosion.
#include "timer.h"

#include "drawBatch.h"
#include "recorderInput.h"
#include "shipGrid.h"
#include "timerClasses.h"
#include "walkAhead.h"
#include "worldState.h"

#include <optional>

void addTimer(TimerBase* timer, WorldState& world)
{
    std::list<TimerBase*>& timers = world.timers;
    if (timer->getStartTime() == 0) {
        timers.push_front(timer);
        return;
    }
    auto it = timers.begin();
    while (it != timers.end() && (*it)->getStartTime() < timer->getStartTime())
        ++it;
    timers.insert(it, timer);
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
    std::list<TimerBase*>& timers = world.timers;
    auto it = timers.begin();
    // A big battle keeps tens of thousands of events, scattered over the heap.
    WalkAhead<std::list<TimerBase*>> ahead(timers);
    while (it != timers.end()) {
        ahead.step(true);
        TimerBase* timer = *it;
        // Ordered by start: nothing further down can be due yet.
        if (timer->getStartTime() > now)
            break;
        if (timer->getEndTime() != 0 && timer->getEndTime() < now) {
            delete timer;
            it = timers.erase(it);
            continue;
        }
        if (timer->getStartTime() < now)
            timer->run(now, world, ships);
        ++it;
    }
}

void standardExplosion(point position, WorldState& world, int time)
{
    world.timers.push_back(new TExplosion(0, time + 1000, time, 1000, position, 50.0f));
}

void standardExplosion(point position, WorldState& world)
{
    standardExplosion(position, world, static_cast<int>(frameInput().ticks()));
}
