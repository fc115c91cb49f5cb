// The world's list of timed events: ordering, the per-frame pass, and the
// standard explosion.
#include "timer.h"

#include "recorderInput.h"
#include "timerClasses.h"
#include "worldState.h"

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

void runTimer(int now, WorldState& world)
{
    std::list<TimerBase*>& timers = world.timers;
    auto it = timers.begin();
    while (it != timers.end()) {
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
            timer->execute(now, world);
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
