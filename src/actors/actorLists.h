// The lists a world keeps its ships and shots in. Every pass of every frame
// walks them, so their nodes lie together in pools of their own.
#pragma once

#include "nodePool.h"

#include <list>

class Ship;
class Projectile;

using ShipList = std::list<Ship, nodepool::PoolAllocator<Ship>>;
using ShotList = std::list<Projectile, nodepool::PoolAllocator<Projectile>>;
