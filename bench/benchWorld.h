// Worlds for the benchmarks: populations of ships, shots and gravity walls
// placed around the player as the ship top-up places ships, and a stage that
// holds the running game's own world contents aside while a benchmark uses
// the player's world.
#pragma once

#include "GravityWall.h"
#include "basics.h"
#include "projectile.h"
#include "ship.h"

#include <deque>
#include <list>

struct GameState;
class Universe;
class Player;
class WorldState;
class TimerBase;

namespace benchworld {

const float SPREAD = 2000.0f;  // objects lie within this of the player, as the ship top-up places ships
const point CENTRE = {0.0f, 0.0f};

// What a benchmark puts into the world.
struct Population {
    ShipList ships;
    ShotList projectiles;
    std::list<GravityWall> walls;
};

/// Adds ships of every type but the first, each flown by the faction of its type number, until there are n.
void addShips(Universe& universe, ShipList& ships, size_t n);
/// Adds armed shots of random types and factions, heading anywhere, until there are n.
void addProjectiles(Universe& universe, WorldState& world, ShotList& shots, size_t n);
/// Adds walls of wellsPerWall wells, laid with the player's tool and never expiring, until there are n.
void addWalls(Player& player, std::list<GravityWall>& walls, size_t n, int wellsPerWall);

// Holds the game's own world contents and player state aside while a
// benchmark runs, and puts them back afterwards.
class Stage {
public:
    explicit Stage(GameState& game);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    /// The same starting world for every iteration: the population, no timed events, the player at the centre.
    void restore(const Population& population);
    /// Puts the player back at the centre, at rest, with its hit points.
    void resetPlayer();

    GameState& game;
    Universe& universe;
    Player& player;
    WorldState& world;

private:
    ShipList ships;
    ShotList projectiles;
    std::list<GravityWall> walls;
    std::deque<TimerBase*> timers;
    point position;
    point velocity;
    float hitpoints;
};

} // namespace benchworld
