// The ship grid against the list walk it replaces: on randomized battles
// (ships of every behaviour and faction, plain, homing, fragmenting and
// shockwave shots, gravity walls, ties in distance, shared IDs, ships far out
// and at positions that are not numbers) every hit, every homing target and
// every gunnery target is the same, and so is the whole world after every
// frame, bit for bit.
#include "shipGrid.h"

#include "GravityWall.h"
#include "drawBatch.h"
#include "gameMain.h"
#include "player.h"
#include "planet.h"
#include "projectile.h"
#include "recorderInput.h"
#include "ship.h"
#include "star.h"
#include "testSupport.h"
#include "timer.h"
#include "timerClasses.h"
#include "workers.h"
#include "worldState.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

const int DT = 16;
const int FRAMES = 30;
const int SEEDS = 24;


// A small deterministic generator of the test's own, apart from the game's.
struct Draw {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 100000) / 100000.0f; }
    bool chance(int percent) { return static_cast<int>(next() % 100) < percent; }
};

// The live input with the test's own clock, so that whatever the passes time
// by the frame's tick is the same in every run.
struct FrameClock : FrameInput {
    uint32_t now = 0;
    uint32_t ticks() override { return now; }
    bool pollEvent(SDL_Event& event) override { return liveInput().pollEvent(event); }
    const Uint8* keyState() override { return liveInput().keyState(); }
    uint8_t mouseState(int* x, int* y) override { return liveInput().mouseState(x, y); }
    uint8_t relativeMouseState(int* dx, int* dy) override { return liveInput().relativeMouseState(dx, dy); }
};

// Everything a battle starts from, kept so that both searches start alike.
struct Battle {
    ShipList ships;
    ShotList projectiles;
    std::list<GravityWall> walls;
};

// Bits of a float, so that a difference in the last place shows.
std::string bits(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%a ", static_cast<double>(v));
    return text;
}

class BroadPhase : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFrameInput(&clock);
        testsupport::ScopedWorkDir here(testsupport::DataFiles().write("quonzel-broadphase"));
        testsupport::captureStdout([&] {
            universe = std::make_unique<Universe>();
            // The ships' trails are drawn by the shipped shader.
            testsupport::ScopedWorkDir shaders(testsupport::runDir());
            universe->emitters.insertEmitter("glowTrail");
        });
        universe->worlds.emplace_back("Arena", 200000);
        // Factions 1 and 2 are at war, 3 hates everyone, 0 is neutral to all.
        universe->factionRelations = {
            {0, 0, 0, 0}, {0, 100, -100, 0}, {0, -100, 100, -100}, {-100, -100, -100, 100}};

        WEAPONDATA.clear();
        projectileData gun;
        gun.speed = 1.5f;
        gun.lifetime = 900;
        gun.cooldown = 200;
        gun.damage = 9;
        gun.size = 8;
        WEAPONDATA.push_back(gun);                          // 0
        projectileData shard = gun;
        shard.speed = 1.0f;
        shard.lifetime = 300;
        shard.numProjectiles = 6;
        shard.spread = 6.0f;
        shard.uniformSpread = true;
        WEAPONDATA.push_back(shard);                        // 1: fragments in a ring
        projectileData wave = gun;
        wave.damage = 0.05f;
        wave.size = 20;
        wave.onHitEffect = 1;
        wave.onDeathEffect = 1;
        WEAPONDATA.push_back(wave);                         // 2: shockwaves (their damage per ms)
        projectileData seeker = gun;
        seeker.homingRange = 900;
        seeker.turnSpeed = 0.004f;
        seeker.lifetime = 2500;
        WEAPONDATA.push_back(seeker);                       // 3: homing
        projectileData flak = gun;
        flak.onHitFragment = 1;
        flak.onDeathFragment = 1;
        flak.lifetime = 500;
        WEAPONDATA.push_back(flak);                         // 4: fragments on a hit and at the end
        projectileData needles = gun;
        needles.numProjectiles = 3;
        needles.spread = 0.3f;
        needles.uniformSpread = false;
        needles.onHitFragment = 1;
        WEAPONDATA.push_back(needles);                      // 5: a random spread
        projectileData blind = seeker;
        blind.homingRange = 1e20f;
        blind.damage = 0;
        WEAPONDATA.push_back(blind);                        // 6: homes on anything, hits for nothing
        projectileData huge = gun;
        huge.size = 400;
        huge.speed = 40;
        WEAPONDATA.push_back(huge);                         // 7: big and fast
        projectileData shortSeeker = seeker;
        shortSeeker.homingRange = 150;
        WEAPONDATA.push_back(shortSeeker);                  // 8: homing at short range

        const struct {
            int16_t ai;
            float size;
            std::vector<uint32_t> weapons;
        } types[] = {
            {4, 40, {0, 3}}, {4, 24, {4, 5}}, {4, 60, {2}}, {4, 0, {3, 8}},
            {1, 30, {}},     {2, 36, {}},     {3, 44, {}},  {0, 500, {}},
        };
        for (size_t i = 0; i < sizeof types / sizeof types[0]; ++i) {
            shipDataStruct type;
            type.name = "type" + std::to_string(i);
            type.aiType = types[i].ai;
            type.size = types[i].size;
            type.hitpoints = 60;
            type.thrust = 0.002f;
            type.weapons = types[i].weapons;
            if (i % 3 != 2) {
                // Glow trails of a few lengths, and ships without one among them.
                type.trailName = "glowTrail";
                type.length = 200 + 150 * static_cast<int32_t>(i);
                type.green = 0.1f * static_cast<float>(i);
            }
            universe->shipTypes.push_back(type);
        }
        gravTool tool;
        testsupport::captureStdout([&] {
            universe->player = new Player({0, 0}, 0.001f, 0.001f, 0.001f, 500.0f, 40.0f, universe->emitters, {},
                                          tool, "engine", "hull");
        });
    }
    void TearDown() override
    {
        setFrameInput(nullptr);
        clearTimers();
        WEAPONDATA.clear();
    }

    WorldState& world() { return universe->worlds[0]; }

    void clearTimers()
    {
        for (TimerBase* timer : world().timers)
            delete timer;
        world().timers.clear();
    }

    // A battle of the seed's size and shape: clustered or spread, with exact
    // ties in distance, far ships, shared IDs and broken positions now and then.
    Battle makeBattle(uint32_t seed)
    {
        Draw draw{seed * 7919u + 1u};
        Battle battle;
        size_t ships = GRIDLEASTSHIPS + draw.next() % 140;  // the passes use the grid from this many
        size_t shots = draw.next() % 900;
        float spread = draw.chance(50) ? 1500.0f : 6000.0f;
        testsupport::captureStdout([&] {
            for (size_t i = 0; i < ships; ++i) {
                point at = {draw.uniform(-spread, spread), draw.uniform(-spread, spread)};
                if (draw.chance(15) && !battle.ships.empty())
                    at = battle.ships.back().position;  // the same spot: a tie
                else if (draw.chance(20))
                    at = {std::round(at.x / 50) * 50, std::round(at.y / 50) * 50};  // equal distances
                size_t type = draw.next() % universe->shipTypes.size();
                battle.ships.emplace_back(at, universe->shipTypes[type].name, 1 + draw.next() % 3, *universe);
                Ship& ship = battle.ships.back();
                // Some cross several cells in one frame.
                float speed = draw.chance(20) ? 60.0f : 0.3f;
                ship.xSpd = draw.uniform(-speed, speed);
                ship.ySpd = draw.uniform(-speed, speed);
            }
        });
        if (draw.chance(30))
            battle.ships.front().ID = battle.ships.back().ID;
        if (draw.chance(30))
            battle.ships.back().position = {99990.0f, -99990.0f};
        if (seed % 5 == 4)
            battle.ships.back().position = {NAN, 0.0f};
        if (seed % 7 == 6)
            battle.ships.front().position = {INFINITY, 10.0f};

        std::vector<const Ship*> targets;
        for (const Ship& ship : battle.ships)
            targets.push_back(&ship);
        for (size_t i = 0; i < shots; ++i) {
            int type = static_cast<int>(draw.next() % WEAPONDATA.size());
            point at = {draw.uniform(-spread, spread), draw.uniform(-spread, spread)};
            if (draw.chance(5))
                at = {draw.uniform(-30000, 30000), 50000.0f};  // far from every ship
            float angle = draw.uniform(0.0f, 6.28f);
            battle.projectiles.emplace_back(at, angle, world(), type, 0.0f, 0.0f,
                                            static_cast<short>(draw.next() % 4), std::vector<short>());
            Projectile& shot = battle.projectiles.back();
            shot.lifetimeRemaining -= static_cast<int32_t>(draw.next() % 400);  // most are armed
            if (draw.chance(10)) {
                // A charge about to burst among the ships: its shockwave grows over them.
                const Ship& near = *targets[draw.next() % targets.size()];
                shot = Projectile({near.position.x + draw.uniform(-60, 60), near.position.y + draw.uniform(-60, 60)},
                                  angle, world(), 2, 0.0f, 0.0f, 1, std::vector<short>());
                shot.lifetimeRemaining = static_cast<int32_t>(draw.next() % 100);
            }
            if (WEAPONDATA[static_cast<size_t>(type)].homingRange != 0 && draw.chance(50))
                shot.targetedShipID = static_cast<uint32_t>(targets[draw.next() % targets.size()]->ID +
                                                            (draw.chance(10) ? 100000 : 0));
        }
        int walls = static_cast<int>(draw.next() % 3);
        testsupport::captureStdout([&] {
        for (int k = 0; k < walls; ++k) {
            gravToolPart part;
            part.mass = 30;
            part.lifetime = 100000;
            point at = {draw.uniform(-spread, spread), draw.uniform(-spread, spread)};
            GravityWall wall(k, at, part, 8);
            for (int i = 1; i < 8; ++i)
                wall.addWell({at.x + 40.0f * i, at.y});
            battle.walls.push_back(wall);
        }
        });
        return battle;
    }

    void stage(const Battle& battle, uint32_t seed)
    {
        clearTimers();
        world().ships = battle.ships;
        world().projectiles = battle.projectiles;
        world().gravityWalls = battle.walls;
        Player& player = *universe->player;
        player.position = {0, 0};
        player.setVelocity({0, 0});
        player.hitpoints = 500;
        seedRandom(seed);
    }

    // One frame of the world passes in the frame's order. Object by object,
    // the shots and the timed events are not passes at all: each shot's update
    // and each event's execute in list order, drawing (or gathering) its own.
    void frame(int f, ShipSearch search, bool objectByObject = false)
    {
        int now = 1000 + DT * f;
        // What reads the frame's clock (the explosions of the swallowed) reads this frame's.
        clock.now = static_cast<uint32_t>(now);
        universe->updateGravityWalls(DT);
        if (objectByObject) {
            drawbatch::SpritePass pass;
            ShotList& shots = world().projectiles;
            // Shots fired meanwhile go to the front and wait for the next frame.
            for (auto shot = shots.begin(); shot != shots.end();)
                shot = shot->update(DT, world(), *universe, now) ? std::next(shot) : shots.erase(shot);
        } else {
            processProjectiles(world(), *universe, DT, now, search);
        }
        if (objectByObject) {
            drawbatch::SpritePass pass;
            std::deque<TimerBase*>& timers = world().timers;
            for (auto event = timers.begin(); event != timers.end() && (*event)->getStartTime() <= now;) {
                TimerBase* timer = *event;
                if (timer->getEndTime() != 0 && timer->getEndTime() < now) {
                    delete timer;
                    event = timers.erase(event);
                    continue;
                }
                if (timer->getStartTime() < now)
                    timer->execute(now, world());
                ++event;
            }
        } else {
            runTimer(now, world(), search);
        }
        processStars(world(), universe->player, DT);
        processShips(*universe, universe->player, DT, now, search);
    }

    // The whole world, every float to the bit.
    std::string snapshot()
    {
        std::string s = "player " + bits(universe->player->hitpoints) + "\n";
        for (const Ship& ship : world().ships) {
            s += "ship " + std::to_string(ship.ID) + " " + bits(ship.position.x) + bits(ship.position.y) +
                 bits(ship.xSpd) + bits(ship.ySpd) + bits(ship.theta) + bits(ship.hitpoints);
            s += " trail " + std::to_string(ship.trail.getHead()) + " " + std::to_string(ship.trail.getElapsed()) + " ";
            for (size_t i = 0; i < ship.trail.getPoints().size(); ++i)
                s += bits(ship.trail.getPoints()[i].x) + bits(ship.trail.getPoints()[i].y) +
                     (ship.trail.getPointVisible()[i] ? "v" : "h");
            for (int16_t r : ship.personalRelations)
                s += std::to_string(r) + ",";
            for (uint32_t c : ship.gunCooling)
                s += std::to_string(c) + ";";
            s += "\n";
        }
        for (const Projectile& shot : world().projectiles)
            s += "shot " + std::to_string(shot.shotType) + " " + bits(shot.position.x) + bits(shot.position.y) +
                 bits(shot.xSpd) + bits(shot.ySpd) + bits(shot.theta) + std::to_string(shot.lifetimeRemaining) +
                 " " + std::to_string(shot.targetedShipID) + " " + std::to_string(shot.faction) + "\n";
        for (const TimerBase* timer : world().timers)
            s += std::string("timer ") + typeid(*timer).name() + " " + std::to_string(timer->getStartTime()) + "\n";
        return s;
    }

    std::unique_ptr<Universe> universe;
    FrameClock clock;
};

// What each search answers on the world as it stands, walked and through the grid.
struct Answers {
    size_t compared = 0;
    size_t found = 0;
};

void compareSearches(WorldState& world, Universe& universe, Answers& answers)
{
    ShipGrid grid(world.ships, 100.0f);
    for (const Projectile& shot : world.projectiles) {
        point ahead = {shot.position.x + shot.xSpd * DT, shot.position.y + shot.ySpd * DT};
        Projectile moved = shot;
        moved.position = ahead;
        Ship* walked = moved.shipOnPath(shot.position, world, nullptr);
        ASSERT_EQ(walked, moved.shipOnPath(shot.position, world, &grid));
        Ship* lock = shot.nearestInHomingRange(world, nullptr);
        ASSERT_EQ(lock, shot.nearestInHomingRange(world, &grid));
        answers.compared += 2;
        answers.found += (walked != nullptr) + (lock != nullptr);
    }
    for (const Ship& ship : world.ships) {
        uint32_t walkedBest = 0, gridBest = 0;
        const Ship* walked = ship.gunneryTarget(universe, world, *universe.player, nullptr, walkedBest);
        ASSERT_EQ(walked, ship.gunneryTarget(universe, world, *universe.player, &grid, gridBest));
        ASSERT_EQ(walkedBest, gridBest);
        answers.compared += 1;
        answers.found += walked != nullptr;
    }
}

TEST_F(BroadPhase, everySearchAndEveryFrameMatchTheListWalk)
{
    Answers answers;
    size_t hits = 0;
    for (uint32_t seed = 0; seed < SEEDS; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Battle battle = makeBattle(seed);
        std::vector<std::string> walked;
        testsupport::captureStdout([&] {
            stage(battle, seed);
            for (int f = 0; f < FRAMES; ++f) {
                compareSearches(world(), *universe, answers);
                frame(f, ShipSearch::WALK);
                walked.push_back(snapshot());
            }
        });
        hits += world().timers.size();
        testsupport::captureStdout([&] {
            stage(battle, seed);
            for (int f = 0; f < FRAMES; ++f) {
                frame(f, ShipSearch::GRID);
                ASSERT_EQ(walked[static_cast<size_t>(f)], snapshot()) << "frame " << f;
            }
        });
        if (HasFatalFailure())
            return;
    }
    // The battles must have fought: hits landed, targets were found.
    EXPECT_GT(hits, 100u);
    EXPECT_GT(answers.found, answers.compared / 20);
}

// The passes share their parts that touch one object each out to worker
// threads and then apply the results alone, in order. On one thread and on
// several, every frame of battles large enough to be shared out is the same,
// bit for bit, and so is the picture of what the passes gathered to draw. The
// one thread walks the lists, each ship updated whole before the next and
// each shot and timed event run by itself, as the reference; the several go
// through the grids and the passes, which gather the squares the workers made
// ready in runs.
TEST_F(BroadPhase, everyFrameIsTheSameOnOneThreadAndOnSeveral)
{
    // One white picture for every shot and event, so that whatever is gathered shows.
    GLuint white = 0;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const unsigned char texels[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    textures.assign(TEXBLAST + 1, white);
    projTextures.assign(1, white);
    const size_t threads = workers::count();
    // Two systems among the ships, reaching most of the battle: their pull and
    // swallowing of every shot and ship are shared out too.
    std::vector<Star> systems;
    testsupport::captureStdout([&] {
        Star sun({300.0f, -200.0f}, 250.0f, 8e-7f, 0, "Sun");
        sun.addPlanet(Planet(1, 60.0f, 2e-6f, 700.0f, 30.0f, 0.0f, 5.0f, 0.0f, 0, "Rock"));
        systems = {sun, Star({-2500.0f, 1800.0f}, 400.0f, 4e-7f, 0, "Giant")};
    });

    // The frame's passes drawn over a cleared window in the state in which they gather.
    std::vector<unsigned char> rgb(1280 * 1024 * 3);
    auto drawnFrame = [&](int f, size_t sharing) {
        testsupport::gameCamera(0, 0, 7000);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        if (sharing == 1)
            frame(f, ShipSearch::WALK, true);
        else
            frame(f, ShipSearch::GRID);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1280, 1024, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        size_t lit = static_cast<size_t>(std::count_if(rgb.begin(), rgb.end(), [](unsigned char c) { return c != 0; }));
        return std::make_pair(snapshot(), std::make_pair(lit, std::hash<std::string>()(
                                                                   std::string(rgb.begin(), rgb.end()))));
    };

    size_t shared = 0, lit = 0;
    for (uint32_t seed = 0; seed < SEEDS / 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Battle battle = makeBattle(seed);
        // Copies of the shots a little apart, so that the passes have chunks to share out.
        ShotList copies;
        for (int k = 1; k <= 5; ++k)
            for (Projectile shot : battle.projectiles) {
                shot.position = {shot.position.x + 37.0f * k, shot.position.y - 23.0f * k};
                copies.push_back(shot);
            }
        battle.projectiles.splice(battle.projectiles.end(), copies);
        shared += battle.projectiles.size();

        std::vector<std::pair<std::string, std::pair<size_t, size_t>>> alone, together;
        for (size_t count : {1, 5}) {
            workers::setCount(count);
            testsupport::captureStdout([&] {
                stage(battle, seed);
                world().stars = systems;
                // Explosions of every age, some ending within the frames, and rings among
                // them: enough events for their pass to be shared out.
                for (int i = 0; i < 1500; ++i) {
                    const Ship& near = *std::next(world().ships.begin(), i % static_cast<int>(world().ships.size()));
                    point at = {near.position.x + static_cast<float>(i % 7) * 40.0f, near.position.y - 30.0f};
                    int born = 1000 - (i * 37) % 990;
                    standardExplosion(at, world(), born);
                    if (i % 50 == 25)
                        world().timers.push_back(new TShockwave(0, born + 2000, 200, born - 300, 2000, at));
                }
                // Most ships with a sprite, some drawn untextured.
                for (Ship& ship : world().ships)
                    ship.texture = ship.ID % 5 != 0 ? white : 0;
                for (int f = 0; f < FRAMES; ++f)
                    (count == 1 ? alone : together).push_back(drawnFrame(f, count));
            });
        }
        for (size_t f = 0; f < alone.size(); ++f) {
            ASSERT_EQ(alone[f].first, together[f].first) << "frame " << f;
            ASSERT_EQ(alone[f].second, together[f].second) << "picture of frame " << f;
            lit += together[f].second.first;
        }
        if (HasFatalFailure())
            break;
    }
    workers::setCount(threads);
    world().stars.clear();
    glDisable(GL_BLEND);
    glDeleteTextures(1, &white);
    textures.clear();
    projTextures.clear();
    // Enough to share out, and the passes drew.
    EXPECT_GT(shared, 6u * 1500u);
    EXPECT_GT(lit, 0u);
}

// The grid keeps a moved ship findable and forgets a removed one.
TEST_F(BroadPhase, followsShipsThatMoveAndLeave)
{
    testsupport::captureStdout([&] {
        for (int i = 0; i < 50; ++i)
            world().ships.emplace_back(point{i * 100.0f, 0.0f}, "type0", 1u, *universe);
    });
    ShipGrid grid(world().ships, 100.0f);
    Ship& far = world().ships.back();
    far.position = {-250000.0f, 3000.0f};  // beyond the area the grid was built over
    grid.moved(49);
    std::vector<uint32_t> seen;
    grid.visitBox({-250001.0f, 2999.0f}, {-249999.0f, 3001.0f}, 1.0f,
                  [&](Ship&, uint32_t order) { seen.push_back(order); });
    EXPECT_NE(std::find(seen.begin(), seen.end(), 49u), seen.end());

    uint32_t order = 0;
    Ship& first = world().ships.front();
    EXPECT_EQ(grid.withID(static_cast<uint32_t>(first.ID), &order), &first);
    EXPECT_EQ(order, 0u);
    grid.removed(0);
    EXPECT_EQ(grid.withID(static_cast<uint32_t>(first.ID), nullptr), nullptr);
    seen.clear();
    grid.visitNearest({0, 0}, [&](Ship&, uint32_t o) { seen.push_back(o); }, [] { return 1e12f; });
    EXPECT_EQ(seen.size(), 49u);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), 0u), seen.end());
}

// The nearest-first search against a plain minimum over every ship, from
// points inside the fleet, beside it and far away, with some ships moved far
// out of the area the grid was built over.
TEST_F(BroadPhase, nearestFirstFindsTheNearestFromAnywhere)
{
    Draw draw{12345};
    testsupport::captureStdout([&] {
        for (int i = 0; i < 300; ++i)
            world().ships.emplace_back(point{draw.uniform(-2000, 2000), draw.uniform(-1000, 1000)}, "type0", 1u,
                                       *universe);
    });
    ShipGrid grid(world().ships, 100.0f);
    uint32_t order = 0;
    for (Ship& ship : world().ships) {
        if (draw.chance(5)) {
            ship.position = {draw.uniform(-30000, 30000), draw.uniform(-30000, 30000)};
            grid.moved(order);
        }
        ++order;
    }
    for (int q = 0; q < 2000; ++q) {
        float spread = q % 3 == 0 ? 2500.0f : q % 3 == 1 ? 8000.0f : 40000.0f;
        point at = {draw.uniform(-spread, spread), draw.uniform(-spread, spread)};
        float range = draw.chance(50) ? INFINITY : draw.uniform(100, 5000) * draw.uniform(100, 5000);
        const Ship* walked = nullptr;
        float walkedBest = 0;
        for (const Ship& ship : world().ships) {
            float d = sqPointDistance(at, ship.position);
            if (d < range && (walked == nullptr || d < walkedBest)) {
                walked = &ship;
                walkedBest = d;
            }
        }
        const Ship* found = nullptr;
        float best = 0;
        uint32_t bestOrder = 0;
        grid.visitNearest(
            at,
            [&](Ship& ship, uint32_t o) {
                float d = sqPointDistance(at, ship.position);
                if (d < range && (found == nullptr || d < best || (d == best && o < bestOrder))) {
                    found = &ship;
                    best = d;
                    bestOrder = o;
                }
            },
            [&] { return found != nullptr ? best : range; });
        ASSERT_EQ(walked, found) << "from " << at.x << ", " << at.y;
    }
}

} // namespace
