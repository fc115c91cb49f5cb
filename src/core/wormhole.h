// Wormholes: fixed portals that carry the player to a point of another world.
#pragma once

#include "basics.h"

#include <cstdint>

class emitterList;
class Universe;

// One portal of a world, drawn through the "wormhole" shader. The player may
// only jump again after a whole frame clear of every wormhole, which keeps an
// arrival inside a wormhole from bouncing straight back.
class Wormhole {
public:
    /// Builds the portal in world at (x, y) leading to (targetX, targetY) of targetWorld; looks up its shader.
    Wormhole(int32_t world, float x, float y, float radius, int32_t targetWorld, float targetX,
             float targetY, emitterList emitters);

    /// Draws the wormhole and moves the universe's player through it when it is inside; now is in milliseconds.
    void update(Universe& universe, int now);

    int32_t world;
    point position;
    float radius;
    int32_t targetWorld;
    point targetPosition;
    int32_t shader;
    int32_t timeLocation;
    int32_t radiusLocation;
};
