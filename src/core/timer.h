// Running a world's timed events, and the standard explosion that stars,
// planets, ships and hits start.
#pragma once

#include "basics.h"
#include "shipGrid.h"

class TimerBase;
class WorldState;

/// Hands a heap event to the world's list, kept in order of start time (start 0 first).
void addTimer(TimerBase* timer, WorldState& world);
/// One pass over the world's events: runs the due ones and destroys those past their end. The
/// shockwaves find the ships they reach by walking the list or through a grid, with the same results.
void runTimer(int now, WorldState& world, ShipSearch search = ShipSearch::GRID);
/// The frame clock ms milliseconds after now, wrapping as the 32-bit tick counter does.
int32_t clockAfter(int now, int32_t ms);
/// The milliseconds from then to now on the frame clock, read across its wrap (widened for products).
int64_t clockSince(int now, int32_t then);
/// Appends a one-second explosion born at time at position to the world's events.
void standardExplosion(point position, WorldState& world, int time);
/// The same, born at the current tick count.
void standardExplosion(point position, WorldState& world);
