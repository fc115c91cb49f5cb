// The state digest of a recording: what the player, the world's contents, the
// clocks and the random generator stand at after a frame.
#include "recorderDigest.h"

#include "GravityWall.h"
#include "gameMain.h"
#include "player.h"
#include "projectile.h"
#include "recorderFile.h"
#include "planet.h"
#include "ship.h"
#include "star.h"
#include "timerClasses.h"
#include "worldState.h"

#include <cstdio>
#include <typeinfo>

namespace {

// Hashes values by their bytes, so two runs agree only when every bit does.
class Hasher {
public:
    // Hashes the value's raw memory, so it suits plain numbers and enums. A type holding pointers
    // or padding would hash addresses or stray bytes and differ between equal runs, which is why
    // points and strings have overloads of their own. The width counts too: the same number as 32
    // or 64 bits hashes differently.
    template <typename T>
    Hasher& operator<<(const T& v)
    {
        hash = fnv1a(&v, sizeof v, hash);
        return *this;
    }
    Hasher& operator<<(const point& p) { return *this << p.x << p.y; }
    // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
    // hashes differently from "a" then "bc".
    Hasher& operator<<(const std::string& s)
    {
        *this << s.size();
        hash = fnv1a(s.data(), s.size(), hash);
        return *this;
    }
    // The same start as fnv1a's default; an empty list leaves it untouched, so two empty lists
    // agree.
    uint64_t hash = 14695981039346656037ull;
};

std::string hex(uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::string number(float v)
{
    char text[32];
    // Nine significant digits tell any two different finite floats apart, so comparing the texts
    // is as strict as comparing the values. Two NaNs that print alike count as equal, where ==
    // would call them different.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Appends one entry if the texts differ, such as "player world 2, recorded 1"; the separator goes
// in only when an entry is already there.
void compare(std::string& out, const std::string& what, const std::string& replayed, const std::string& recorded)
{
    if (replayed == recorded)
        return;
    if (!out.empty())
        out += "; ";
    out += what + " " + replayed + ", recorded " + recorded;
}

} // namespace

// Needs a universe with a player in it, as both pointers are followed unchecked. Ships, shots,
// walls, timers and bodies come from the single world that playerWorld returns.
StateDigest digestGame(const GameState& game)
{
    StateDigest d;
    Universe& universe = *game.universe;
    const Player& player = *universe.player;
    d.x = player.position.x;
    d.y = player.position.y;
    d.xSpd = player.xSpd;
    d.ySpd = player.ySpd;
    d.hitpoints = player.hitpoints;
    d.world = player.activeWorld;
    const WorldState& world = playerWorld(universe);

    Hasher ships;
    for (const Ship& ship : world.ships) {
        // The order of the ships and of these fields is part of the hash. Adding, dropping or
        // moving a field makes recordings written before the change report differing ships.
        ships << ship.ID << ship.position << ship.theta << ship.xSpd << ship.ySpd << ship.hitpoints
              << ship.faction << ship.aiType << ship.shiptype;
        for (uint32_t cooling : ship.gunCooling)
            ships << cooling;
    }
    d.ships = static_cast<uint32_t>(world.ships.size());
    d.shipHash = ships.hash;

    Hasher shots;
    for (const Projectile& shot : world.projectiles)
        shots << shot.position << shot.shotType << shot.theta << shot.lifetimeRemaining << shot.xSpd << shot.ySpd
              << shot.targetedShipID << shot.faction;
    d.projectiles = static_cast<uint32_t>(world.projectiles.size());
    d.projectileHash = shots.hash;

    Hasher walls;
    // Each wall's ID and active index go in ahead of its wells, so a change in the index shows
    // even while the wells stay the same.
    for (const GravityWall& wall : world.gravityWalls) {
        walls << wall.getID() << wall.getActiveIndex();
        for (const wellData& well : wall.getWells())
            walls << well.position << well.timeLeft << well.strength;
    }
    d.walls = static_cast<uint32_t>(world.gravityWalls.size());
    d.wallHash = walls.hash;

    Hasher timers;
    // Timers are told apart by type name and times. The name's spelling is up to the compiler, so
    // builds from different compilers may disagree here.
    for (const TimerBase* timer : world.timers)
        timers << std::string(typeid(*timer).name()) << timer->getStartTime() << timer->getEndTime();
    d.timers = static_cast<uint32_t>(world.timers.size());
    d.timerHash = timers.hash;

    Hasher bodies;
    // Stars and planets share one count and one hash: a star with three planets adds 4 to the
    // count.
    for (const Star& star : world.stars) {
        bodies << star.getPosition();
        ++d.bodies;
        for (const Planet& planet : star.getPlanets()) {
            bodies << planet.getPosition();
            ++d.bodies;
        }
    }
    d.bodyHash = bodies.hash;

    // Game time as the frame's clock gives it, without another clock reading.
    d.gameTime = game.now + TIMEOFFSET;
    // Catches runs that drew a different number of random values before the difference shows
    // anywhere else.
    d.random = randomGeneratorState();
    return d;
}

// Writes field by field, so struct padding stays out and the result has a fixed size of 92 bytes.
// decodeDigest must read the same fields in the same order and widths.
std::string encodeDigest(const StateDigest& d)
{
    ByteWriter out;
    out.f32(d.x);
    out.f32(d.y);
    out.f32(d.xSpd);
    out.f32(d.ySpd);
    out.f32(d.hitpoints);
    out.i32(d.world);
    out.u32(d.ships);
    out.u64(d.shipHash);
    out.u32(d.projectiles);
    out.u64(d.projectileHash);
    out.u32(d.walls);
    out.u64(d.wallHash);
    out.u32(d.timers);
    out.u64(d.timerHash);
    out.u32(d.bodies);
    out.u64(d.bodyHash);
    out.u32(d.gameTime);
    out.u32(d.random);
    return std::string(out.bytes.begin(), out.bytes.end());
}

// Fills d even when it returns false, so d is of use only after true.
bool decodeDigest(const std::string& bytes, StateDigest& d)
{
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    ByteReader in(data);
    d.x = in.f32();
    d.y = in.f32();
    d.xSpd = in.f32();
    d.ySpd = in.f32();
    d.hitpoints = in.f32();
    d.world = in.i32();
    d.ships = in.u32();
    d.shipHash = in.u64();
    d.projectiles = in.u32();
    d.projectileHash = in.u64();
    d.walls = in.u32();
    d.wallHash = in.u64();
    d.timers = in.u32();
    d.timerHash = in.u64();
    d.bodies = in.u32();
    d.bodyHash = in.u64();
    d.gameTime = in.u32();
    d.random = in.u32();
    // Both tests are needed: 91 bytes set failed on the last read, while 93 bytes read well but
    // leave one over.
    return !in.failed && in.atEnd();
}

std::string digestDifferences(const StateDigest& a, const StateDigest& b)
{
    std::string out;
    compare(out, "player position", number(a.x) + " " + number(a.y), number(b.x) + " " + number(b.y));
    compare(out, "player velocity", number(a.xSpd) + " " + number(a.ySpd), number(b.xSpd) + " " + number(b.ySpd));
    compare(out, "player hit points", number(a.hitpoints), number(b.hitpoints));
    compare(out, "player world", std::to_string(a.world), std::to_string(b.world));
    // Count and hash are compared as one text, so equal counts with different contents are still
    // reported.
    auto group = [&](const char* what, uint32_t ac, uint64_t ah, uint32_t bc, uint64_t bh) {
        compare(out, what, std::to_string(ac) + " (hash " + hex(ah) + ")", std::to_string(bc) + " (hash " + hex(bh) + ")");
    };
    group("ships", a.ships, a.shipHash, b.ships, b.shipHash);
    group("projectiles", a.projectiles, a.projectileHash, b.projectiles, b.projectileHash);
    group("gravity walls", a.walls, a.wallHash, b.walls, b.wallHash);
    group("timed events", a.timers, a.timerHash, b.timers, b.timerHash);
    group("stars and planets", a.bodies, a.bodyHash, b.bodies, b.bodyHash);
    compare(out, "game time", std::to_string(a.gameTime), std::to_string(b.gameTime));
    compare(out, "random generator", hex(a.random), hex(b.random));
    return out;
}
