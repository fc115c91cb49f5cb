// Benchmark worlds: the populations and the stage that swaps them into the
// running game's player world and back.
#include "benchWorld.h"

#include "gameMain.h"
#include "player.h"
#include "timerClasses.h"
#include "worldState.h"


#include <cmath>
#include <utility>

namespace benchworld {

namespace {

// Draws again until the point lies at least 100 units from CENTRE, where resetPlayer() puts the
// player.
point spot()
{
    point p;
    do {
        p = {CENTRE.x + closeRandLoc(static_cast<int>(SPREAD)), CENTRE.y + closeRandLoc(static_cast<int>(SPREAD))};
    } while (pointDistance(p, CENTRE) < 100.0f);
    return p;
}

// The world's queue holds raw pointers, so clearing it without the deletes would leak the events.
void deleteTimers(WorldState& world)
{
    for (TimerBase* timer : world.timers)
        delete timer;
    world.timers.clear();
}

} // namespace

void addShips(Universe& universe, ShipList& ships, size_t n)
{
    size_t types = universe.shipTypes.size();
    for (size_t i = ships.size(); i < n && types > 0; ++i) {
        // Type 0 is used only when it is the sole type. With 4 types, i = 0, 1, 2, 3 gives types
        // 1, 2, 3, 1.
        size_t type = types > 1 ? 1 + i % (types - 1) : 0;
        ships.emplace_back(spot(), universe.shipTypes[type].name, static_cast<unsigned>(type), universe);
    }
}

void addProjectiles(Universe& universe, WorldState& world, ShotList& shots, size_t n)
{
    size_t factions = universe.factionRelations.size();
    for (size_t i = shots.size(); i < n && !WEAPONDATA.empty(); ++i) {
        int type = gameRand() % static_cast<int>(WEAPONDATA.size());
        // Scales the random number to a turn in radians: 16384 gives 3.14.
        float angle = static_cast<float>(gameRand()) / 32768.0f * 6.28f;
        short faction = factions > 1 ? static_cast<short>(1 + gameRand() % static_cast<int>(factions - 1)) : 0;
        std::vector<short> relations;
        // With no factions the index 0 is out of range, and the shot gets an empty relations list.
        if (static_cast<size_t>(faction) < factions)
            relations = universe.factionRelations[static_cast<size_t>(faction)];
        shots.emplace_back(spot(), angle, world, type, 0.0f, 0.0f, faction, relations);
        // Armed: past the first 100 ms in which a shot cannot hit.
        Projectile& shot = shots.back();
        // A shot with 1000 left drops to 850; one with 400 or less keeps its time, so short-lived
        // shots are not used up here.
        if (shot.lifetimeRemaining > 400)
            shot.lifetimeRemaining -= 150;
    }
}

void addWalls(Player& player, std::list<GravityWall>& walls, size_t n, int wellsPerWall)
{
    for (size_t k = walls.size(); k < n; ++k) {
        // A copy, so the long lifetime set below does not reach the player's own tool. Even k
        // takes the left part, odd k the right.
        gravToolPart part = k % 2 ? player.tool.right : player.tool.left;
        part.lifetime = 1000000;  // none expires while measured
        point at = spot();
        float angle = static_cast<float>(gameRand()) / 32768.0f * 6.28f;
        point step = {40.0f * std::cos(angle), 40.0f * std::sin(angle)};
        GravityWall wall(static_cast<int>(k), at, part, wellsPerWall);
        // Starts at 1 because the constructor already received the first position; three wells lie
        // at 0, 40 and 80 units along the angle.
        for (int i = 1; i < wellsPerWall; ++i)
            wall.addWell({at.x + step.x * i, at.y + step.y * i});
        walls.push_back(wall);
    }
}

// The stage's own containers start empty, so each swap empties the world and keeps the game's
// contents here. The hit points must be saved before resetPlayer(), which writes them back.
Stage::Stage(GameState& game_)
    : game(game_), universe(*game_.universe), player(*universe.player), world(playerWorld(universe))
{
    std::swap(world.ships, ships);
    std::swap(world.projectiles, projectiles);
    std::swap(world.gravityWalls, walls);
    std::swap(world.timers, timers);
    position = player.position;
    velocity = player.getVelocity();
    hitpoints = player.hitpoints;
    resetPlayer();
    placeCamera(game, CENTRE);
}

Stage::~Stage()
{
    // Must come before the swaps: afterwards world.timers holds the game's own events again. The
    // benchmark's ships, shots and walls end up in the stage and are destroyed with it.
    deleteTimers(world);
    std::swap(world.ships, ships);
    std::swap(world.projectiles, projectiles);
    std::swap(world.gravityWalls, walls);
    std::swap(world.timers, timers);
    player.position = position;
    player.setVelocity(velocity);
    player.hitpoints = hitpoints;
}

// Copies the population, so one can be restored many times.
void Stage::restore(const Population& population)
{
    deleteTimers(world);
    world.ships.clear();
    world.ships.insert(world.ships.end(), population.ships.begin(), population.ships.end());
    world.projectiles.clear();
    world.projectiles.insert(world.projectiles.end(), population.projectiles.begin(), population.projectiles.end());
    world.gravityWalls.clear();
    world.gravityWalls.insert(world.gravityWalls.end(), population.walls.begin(), population.walls.end());
    resetPlayer();
}

void Stage::resetPlayer()
{
    player.position = CENTRE;
    player.setVelocity({0.0f, 0.0f});
    // The value saved at construction, so damage taken since then is undone.
    player.hitpoints = hitpoints;
}

} // namespace benchworld
