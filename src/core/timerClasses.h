// Timed events: short-lived effects that a world runs and draws every frame
// for a while (explosions, shockwaves).
#pragma once

#include "basics.h"

#include <cstdint>
#include <vector>

class Ship;
class ShipGrid;
class WorldState;
namespace drawbatch { struct ReadySquare; }

// An event that does nothing before startTime and is removed in the first
// pass after endTime (0: never). A world's list owns its events.
class TimerBase {
public:
    /// An event active from startTime (ms of the frame clock) until endTime.
    TimerBase(int32_t startTime, int32_t endTime);
    /// Draws and applies the event for one frame.
    virtual void execute(int now, WorldState& world) = 0;
    /// The same, finding the ships it reaches through a grid over the world's ships when one is given.
    virtual void run(int now, WorldState& world, const ShipGrid* ships);
    /// When all the event does at now is gather at most two squares of one texture, makes them
    /// ready in their order (on any thread, while a pass gathers) and gives their number; else 0,
    /// and the pass runs the event itself.
    virtual size_t readySquares(int now, drawbatch::ReadySquare* squares, uint32_t& texture) const;
    /// Adds the ships the event would act on at now to found, changing nothing (so on any thread); none by default.
    virtual void findShips(int now, WorldState& world, const ShipGrid* ships, std::vector<Ship*>& found) const;
    /// When the event's run at now gathers at most two squares of one texture besides what else
    /// it does, makes them ready as readySquares does (on any thread) and gives their number,
    /// for runOn to gather; else 0 (the default), and runOn makes its own.
    virtual size_t readyOwnSquares(int now, drawbatch::ReadySquare* squares, uint32_t& texture) const;
    /// Runs the event at now on the ships findShips found for it, gathering the squares
    /// readyOwnSquares made ready, if any; by default run, which finds its own.
    virtual void runOn(int now, WorldState& world, const ShipGrid* ships, Ship* const* found, size_t count,
                       const drawbatch::ReadySquare* squares, size_t squareCount);
    /// Events are destroyed through the base pointer the world's list holds.
    virtual ~TimerBase();

    /// The frame-clock time from which the event runs.
    int32_t getStartTime() const { return startTime; }
    /// The frame-clock time after which the event is removed; 0 means never.
    int32_t getEndTime() const { return endTime; }

protected:
    int32_t startTime;
    int32_t endTime;
};

// A shrinking, spinning burst, purely visual.
class TExplosion : public TimerBase {
public:
    /// A burst born at birthTime, lasting duration ms, centred on position, of half-width size at birth.
    TExplosion(int32_t startTime, int32_t endTime, int32_t birthTime, int32_t duration, point position, float size);
    /// Draws two counter-turning copies of the explosion picture, shrunk by the age.
    void execute(int now, WorldState& world) override;
    /// Its two copies, as execute gathers them.
    size_t readySquares(int now, drawbatch::ReadySquare* squares, uint32_t& texture) const override;
    /// The centre of the burst.
    point getPosition() const { return position; }

private:
    // The half-width at now and the turns of the two copies in degrees.
    void shape(int now, float& s, float& forward, float& back) const;

    int32_t birthTime;
    int32_t duration;
    point position;
    float size;
};

// A growing ring that damages every computer ship inside it, in proportion to
// the time since its previous pass.
class TShockwave : public TimerBase {
public:
    /// A ring born at birthTime, of nominal radius, lasting duration ms, at position, turned at random.
    TShockwave(int32_t startTime, int32_t endTime, int32_t radius, int32_t birthTime, int32_t duration,
               point position);
    /// Draws the ring at its current size and damages the ships of world it reaches.
    void execute(int now, WorldState& world) override;
    /// The same, through a grid over the world's ships when one is given.
    void run(int now, WorldState& world, const ShipGrid* ships) override;
    /// The ships inside the ring at now.
    void findShips(int now, WorldState& world, const ShipGrid* ships, std::vector<Ship*>& found) const override;
    /// The ring's square, where the open pass gathers it.
    size_t readyOwnSquares(int now, drawbatch::ReadySquare* squares, uint32_t& texture) const override;
    /// Draws the ring (gathering the square made ready for it, if any) and damages the ships found inside it.
    void runOn(int now, WorldState& world, const ShipGrid* ships, Ship* const* found, size_t count,
               const drawbatch::ReadySquare* squares, size_t squareCount) override;

private:
    int32_t radius;
    int32_t birthTime;
    int32_t duration;
    point position;
    int32_t angle;
    int32_t lastDamageTime;

    // The ring's radius in pixels at now.
    float ringRadius(int now) const;
};
