// Stars and planets: their reach and pull, swallowing with explosions while
// the pass goes on, the player's touch-down and landing, orbits, spin, time
// skipping, and what their drawing leaves behind.
#include "planet.h"
#include "star.h"

#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "testSupport.h"
#include "timerClasses.h"
#include "worldState.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using testsupport::captureStdout;
using testsupport::litAt;
using testsupport::lookAtOrigin;

namespace {

// A universe with empty data files, one world, and the player (radius 40)
// far from everything.
class Bodies : public ::testing::Test {
protected:
    void SetUp() override
    {
        universe = testsupport::emptyUniverse();
        captureStdout([&] {
            universe->player = new Player({90000, 90000}, 0.001f, 0.001f, 0.001f, 500.0f, 40.0f,
                                          universe->emitters, std::vector<uint32_t>(), gravTool(), "engine", "hull");
        });
        WEAPONDATA.clear();
    }

    WorldState& world() { return universe->worlds[0]; }
    Player& player() { return *universe->player; }
    Ship& addShip(point at)
    {
        captureStdout([&] { world().ships.emplace_back(at, "none", 0, *universe); });
        return world().ships.back();
    }
    Projectile& addShot(point at)
    {
        world().projectiles.emplace_back(at, 0.0f, world(), 0, 0.0f, 0.0f, 0, std::vector<short>());
        return world().projectiles.back();
    }
    static Planet makePlanet(float radius, float rotationalSpeed, float orbitRadius = 0.0f, float orbitSpeed = 0.0f,
                             float initLoc = 0.0f, int texture = 0)
    {
        Planet* made = nullptr;
        captureStdout([&] {
            made = new Planet(7, radius, 1e-6f, orbitRadius, orbitSpeed, initLoc, rotationalSpeed, 0.0f, texture,
                              "Testworld");
        });
        Planet planet = *made;
        delete made;
        return planet;
    }

    std::unique_ptr<Universe> universe;
};

} // namespace

TEST_F(Bodies, StarReachIsTenRadiiTimesTheDensity)
{
    // Radius 1000 and "density" 2 (scaled as the loader scales it): 20000 units.
    Star star(point{0, 0}, 1000.0f, 2.0f * GRAVITYMULTIPLIER, 1, "Sun");
    Ship& inside = addShip(point{19999, 0});
    Ship& outside = addShip(point{0, 20001});
    Projectile& shot = addShot(point{-19999, 0});
    Projectile& farShot = addShot(point{-20001, 0});
    float shotX = shot.xSpd, farShotY = farShot.ySpd, farShotX = farShot.xSpd;
    player().position = point{0, -19999};

    lookAtOrigin();
    star.update(world(), &player(), 16);

    // (M / d^2) x dt x density, towards the star.
    float expected = static_cast<float>(4.1866666666666665e9 / (19999.0 * 19999.0) * 16 * 2e-6);
    EXPECT_NEAR(inside.gravity.x, -expected, expected * 1e-3);
    EXPECT_FLOAT_EQ(inside.gravity.y, 0.0f);
    ASSERT_EQ(inside.collidables.size(), 1u);
    EXPECT_NEAR(inside.collidables[0].distance, 18999.0f, 0.01f);
    EXPECT_FLOAT_EQ(inside.collidables[0].direction.x, -1.0f);
    EXPECT_NEAR(shot.xSpd - shotX, expected, expected * 1e-3);
    EXPECT_NEAR(player().getVelocity().y, expected, expected * 1e-3);

    EXPECT_FLOAT_EQ(outside.gravity.y, 0.0f);
    EXPECT_TRUE(outside.collidables.empty());
    EXPECT_FLOAT_EQ(farShot.xSpd, farShotX);
    EXPECT_FLOAT_EQ(farShot.ySpd, farShotY);
    EXPECT_TRUE(world().timers.empty());
}

TEST_F(Bodies, ObjectsAtTheEdgeOfReachAndRadiusAlongAnAxis)
{
    // Objects exactly at the reach or the radius along one axis, and one float
    // step beyond, for a body whose reach is beyond its radius and for one
    // whose reach is inside it: at the edge they are pulled or swallowed,
    // beyond it left alone.
    enum Outcome { PULLED, SWALLOWED, UNTOUCHED };
    struct Case {
        const char* name;
        float radius;
        float densityAttribute;
        bool atReach;  // else at the radius
        bool alongY;
        bool stepBeyond;
        Outcome expected;
    };
    const Case cases[] = {
        {"at the reach along x", 100.0f, 1.0f, true, false, false, PULLED},
        {"beyond the reach along x", 100.0f, 1.0f, true, false, true, UNTOUCHED},
        {"at the reach along y", 100.0f, 1.0f, true, true, false, PULLED},
        {"beyond the reach along y", 100.0f, 1.0f, true, true, true, UNTOUCHED},
        {"at the radius of a body that reaches less far", 100.0f, 0.05f, false, false, false, SWALLOWED},
        {"beyond the radius of a body that reaches less far", 100.0f, 0.05f, false, true, true, UNTOUCHED},
        {"at the radius of a body without pull", 300.0f, 0.0f, false, true, false, SWALLOWED},
    };
    lookAtOrigin();
    for (const Case& c : cases) {
        world().projectiles.clear();
        world().ships.clear();
        for (TimerBase* timer : world().timers)
            delete timer;
        world().timers.clear();
        const float density = c.densityAttribute * GRAVITYMULTIPLIER;
        float edge = c.atReach ? gravityReach(c.radius, density) : c.radius;
        if (c.stepBeyond)
            edge = std::nextafter(edge, INFINITY);
        const point at = c.alongY ? point{0.0f, -edge} : point{edge, 0.0f};
        Ship& ship = addShip(at);
        Projectile& shot = addShot(at);
        const point shotSpeed = {shot.xSpd, shot.ySpd};
        Star star(point{0, 0}, c.radius, density, 1, "Sun");
        star.update(world(), &player(), 16);
        if (c.expected == SWALLOWED) {
            EXPECT_TRUE(world().ships.empty()) << c.name;
            EXPECT_TRUE(world().projectiles.empty()) << c.name;
            EXPECT_EQ(world().timers.size(), 2u) << c.name;
            continue;
        }
        ASSERT_EQ(world().ships.size(), 1u) << c.name;
        ASSERT_EQ(world().projectiles.size(), 1u) << c.name;
        const bool pulled = c.expected == PULLED;
        EXPECT_EQ(ship.collidables.size(), pulled ? 1u : 0u) << c.name;
        EXPECT_EQ(ship.gravity.x != 0.0f || ship.gravity.y != 0.0f, pulled) << c.name;
        EXPECT_EQ(shot.xSpd != shotSpeed.x || shot.ySpd != shotSpeed.y, pulled) << c.name;
        EXPECT_TRUE(world().timers.empty()) << c.name;
    }
}

TEST_F(Bodies, OneWalkForAllBodiesGivesWhatAWalkForEachGives)
{
    // Randomized worlds of shots and ships among bodies that overlap, some of
    // which reach less far than their radius, with objects exactly on radii:
    // the one walk that meets every body against a walk for each body in turn,
    // compared in every survivor, velocity, pull and collidable, and in every
    // explosion and its place in the list.
    std::mt19937 random(16);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto clearTimers = [](WorldState& where) {
        for (TimerBase* timer : where.timers)
            delete timer;
        where.timers.clear();
    };
    WorldState reference("Reference", 200000);
    for (int round = 0; round < 12; ++round) {
        std::vector<Body> bodies;
        for (int k = 0; k < 1 + round % 5; ++k) {
            float r = uniform(50.0f, 900.0f);
            float density = (k % 3 == 2 ? uniform(0.0f, 0.08f) : uniform(0.1f, 2.0f)) * GRAVITYMULTIPLIER;
            bodies.push_back({{uniform(-2500.0f, 2500.0f), uniform(-2500.0f, 2500.0f)}, r, density,
                              static_cast<float>(4.1866666666666665 * r * r * r)});
        }
        world().projectiles.clear();
        world().ships.clear();
        for (int i = 0; i < 400; ++i) {
            point at = {uniform(-6000.0f, 6000.0f), uniform(-6000.0f, 6000.0f)};
            if (i % 50 == 0)
                at = {bodies[0].centre.x + bodies[0].radius, bodies[0].centre.y};
            Projectile& shot = addShot(at);
            shot.addVelocity({uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)});
            if (i % 4 == 0)
                addShip(at);
        }
        reference.projectiles = world().projectiles;
        reference.ships = world().ships;

        std::vector<size_t> explosionsAfter;
        pullAndSwallowAll(world(), bodies, 16, [&](size_t) { explosionsAfter.push_back(world().timers.size()); });
        std::vector<size_t> referenceAfter;
        for (const Body& b : bodies) {
            pullAndSwallow(reference, b.centre, b.radius, b.density, b.mass, 16);
            referenceAfter.push_back(reference.timers.size());
        }

        EXPECT_EQ(explosionsAfter, referenceAfter) << "round " << round;
        ASSERT_EQ(world().timers.size(), reference.timers.size()) << "round " << round;
        EXPECT_GT(world().timers.size(), 0u) << "round " << round;
        for (auto a = world().timers.begin(), b = reference.timers.begin(); a != world().timers.end(); ++a, ++b) {
            point pa = dynamic_cast<TExplosion&>(**a).getPosition(), pb = dynamic_cast<TExplosion&>(**b).getPosition();
            EXPECT_EQ(pa.x, pb.x) << "round " << round;
            EXPECT_EQ(pa.y, pb.y) << "round " << round;
        }
        ASSERT_EQ(world().projectiles.size(), reference.projectiles.size()) << "round " << round;
        for (auto a = world().projectiles.begin(), b = reference.projectiles.begin(); a != world().projectiles.end();
             ++a, ++b) {
            EXPECT_EQ(a->position.x, b->position.x) << "round " << round;
            EXPECT_EQ(a->xSpd, b->xSpd) << "round " << round;
            EXPECT_EQ(a->ySpd, b->ySpd) << "round " << round;
        }
        ASSERT_EQ(world().ships.size(), reference.ships.size()) << "round " << round;
        for (auto a = world().ships.begin(), b = reference.ships.begin(); a != world().ships.end(); ++a, ++b) {
            EXPECT_EQ(a->getID(), b->getID()) << "round " << round;
            EXPECT_EQ(a->gravity.x, b->gravity.x) << "round " << round;
            EXPECT_EQ(a->gravity.y, b->gravity.y) << "round " << round;
            ASSERT_EQ(a->collidables.size(), b->collidables.size()) << "round " << round;
            for (size_t i = 0; i < a->collidables.size(); ++i) {
                EXPECT_EQ(a->collidables[i].distance, b->collidables[i].distance) << "round " << round;
                EXPECT_EQ(a->collidables[i].direction.x, b->collidables[i].direction.x) << "round " << round;
                EXPECT_EQ(a->collidables[i].direction.y, b->collidables[i].direction.y) << "round " << round;
            }
        }
        clearTimers(world());
        clearTimers(reference);
    }
}

TEST_F(Bodies, EveryStarOfAWorldInOneWalkGivesWhatEachStarInTurnGives)
{
    // Systems whose reaches overlap, with shots and ships among them, some
    // inside a planet or a star, and the player inside the first star and in
    // reach of the others, in moving and still frames: every system of the
    // world at once against each star's own update in turn, compared in every
    // survivor, pull and collidable, every explosion in its place, the player's
    // motion and the picture drawn.
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto bitsOf = [](float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%a ", static_cast<double>(v));
        return std::string(text);
    };
    // Everything the pass may change, to the bit, and a hash of the frame it drew.
    auto outcome = [&](WorldState& where) {
        std::string s = "player " + bitsOf(player().position.x) + bitsOf(player().position.y) +
                        bitsOf(player().getVelocity().x) + bitsOf(player().getVelocity().y) + "\n";
        for (const TimerBase* timer : where.timers) {
            point at = dynamic_cast<const TExplosion&>(*timer).getPosition();
            s += "explosion " + bitsOf(at.x) + bitsOf(at.y) + "\n";
        }
        for (const Projectile& shot : where.projectiles)
            s += "shot " + bitsOf(shot.position.x) + bitsOf(shot.xSpd) + bitsOf(shot.ySpd) + "\n";
        for (const Ship& ship : where.ships) {
            s += "ship " + bitsOf(ship.position.x) + bitsOf(ship.gravity.x) + bitsOf(ship.gravity.y);
            for (const collidableData& body : ship.collidables)
                s += bitsOf(body.distance) + bitsOf(body.direction.x) + bitsOf(body.direction.y);
            s += "\n";
        }
        std::vector<unsigned char> rgb(1280 * 1024 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1280, 1024, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return s + "picture " + std::to_string(std::hash<std::string>()(std::string(rgb.begin(), rgb.end())));
    };
    auto clearTimers = [](WorldState& where) {
        for (TimerBase* timer : where.timers)
            delete timer;
        where.timers.clear();
    };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int dt = round % 4 == 3 ? 0 : 16;
        world().stars.clear();
        for (int k = 0; k < 2 + round % 3; ++k) {
            Star star(point{k * 1500.0f - 1500.0f, uniform(-400.0f, 400.0f)}, uniform(150.0f, 400.0f),
                      uniform(0.02f, 0.5f) * GRAVITYMULTIPLIER, 1, "Sun");
            for (int p = 0; p < k % 3; ++p)
                star.addPlanet(makePlanet(uniform(40.0f, 120.0f), 0.02f, 500.0f + 300.0f * p, 0.01f, uniform(0, 360)));
            star.skipTime(0);
            world().stars.push_back(star);
        }
        world().projectiles.clear();
        world().ships.clear();
        for (int i = 0; i < 300; ++i) {
            point at = {uniform(-3500.0f, 3500.0f), uniform(-1500.0f, 1500.0f)};
            Projectile& shot = addShot(at);
            shot.addVelocity({uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)});
            if (i % 3 == 0)
                addShip(at);
        }
        const point playerAt = world().stars[static_cast<size_t>(round) % world().stars.size()].getPosition();
        const point playerVelocity = {uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)};
        std::vector<Star> stars = world().stars;
        WorldState reference("Reference", 200000);
        reference.projectiles = world().projectiles;
        reference.ships = world().ships;

        std::string together, each;
        for (WorldState* where : {&world(), &reference}) {
            player().position = playerAt;
            player().setVelocity(playerVelocity);
            // Over grey, so that every blending shows.
            lookAtOrigin();
            glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glColor4f(0.6f, 0.3f, 0.9f, 0.5f);
            if (where == &world()) {
                Star::updateAll(world().stars, world(), &player(), dt);
                together = outcome(world());
            } else {
                for (Star& star : stars)
                    star.update(reference, &player(), dt);
                each = outcome(reference);
            }
        }
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(together, each);
        EXPECT_GT(world().timers.size(), 1u);
        clearTimers(world());
        clearTimers(reference);
    }
}

TEST_F(Bodies, SwallowedObjectsExplodeAndThePassGoesOn)
{
    Star star(point{0, 0}, 100.0f, 1e-6f, 1, "Sun");
    // The second of three, exactly on the surface, is swallowed: the last one is still pulled.
    Projectile& first = addShot(point{500, 0});
    addShot(point{0, 100});
    Projectile& last = addShot(point{-500, 0});
    float firstX = first.xSpd, lastX = last.xSpd;
    Ship& ship1 = addShip(point{0, 500});
    addShip(point{-100, 0});
    Ship& ship3 = addShip(point{0, -500});

    lookAtOrigin();
    star.update(world(), &player(), 16);
    ASSERT_EQ(world().projectiles.size(), 2u);
    EXPECT_LT(first.xSpd, firstX);
    EXPECT_GT(last.xSpd, lastX);
    ASSERT_EQ(world().ships.size(), 2u);
    EXPECT_LT(ship1.gravity.y, 0.0f);
    EXPECT_GT(ship3.gravity.y, 0.0f);
    // One explosion for each object swallowed.
    EXPECT_EQ(world().timers.size(), 2u);

    // A planet swallows the same way.
    Planet planet = makePlanet(50.0f, 0.0f, 300.0f);
    addShot(point{300, 0});
    addShip(point{310, 0});
    planet.update(world(), &player(), 16, point{0, 0});
    EXPECT_EQ(world().projectiles.size(), 2u);
    EXPECT_EQ(world().ships.size(), 2u);
    EXPECT_EQ(world().timers.size(), 4u);
}

TEST_F(Bodies, PlayerInsideAStarIsOnlyShownExplosions)
{
    Star star(point{0, 0}, 500.0f, 1e-6f, 1, "Sun");
    player().position = point{100, 0};
    lookAtOrigin();
    for (int frame = 1; frame <= 3; ++frame) {
        star.update(world(), &player(), 16);
        EXPECT_EQ(world().timers.size(), static_cast<size_t>(frame));
    }
    EXPECT_FLOAT_EQ(player().getHealth(), 500.0f);
    EXPECT_LT(player().getVelocity().x, 0.0f);

    // Inside, the pull is a uniform ball's: in proportion to the distance from the centre,
    // meeting the outside pull (M / d^2) x dt x density at the surface.
    const float surfacePull = static_cast<float>(4.1866666666666665 * 500 * 500 * 500 / (500.0 * 500.0) * 16 * 1e-6);
    for (float d : {500.0f, 250.0f, 100.0f, 5.0f}) {
        player().setVelocity(point{0, 0});
        player().position = point{0, -d};
        star.update(world(), &player(), 16);
        EXPECT_NEAR(player().getVelocity().y, surfacePull * d / 500.0f, surfacePull * 1e-4f) << d;
        EXPECT_FLOAT_EQ(player().getVelocity().x, 0.0f) << d;
    }

    // At the very centre there is no direction to pull in: no NaN.
    player().setVelocity(point{0, 0});
    player().position = point{0, 0};
    star.update(world(), &player(), 16);
    EXPECT_FLOAT_EQ(player().getVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(player().getVelocity().y, 0.0f);
}

TEST_F(Bodies, AStillFramePullsAndMovesNothingButTheStarStillSwallows)
{
    Star star(point{0, 0}, 100.0f, 1e-6f, 1, "Sun");
    star.addPlanet(makePlanet(50.0f, 0.1f, 1000.0f, 0.01f, 90.0f));
    star.skipTime(0);
    point before = star.getPlanets()[0].getPosition();
    addShot(point{0, 1000});  // inside the planet
    addShot(point{10, 0});    // inside the star
    Projectile& free = addShot(point{0, 3000});
    float freeY = free.ySpd;

    lookAtOrigin();
    star.update(world(), &player(), 0);
    EXPECT_FLOAT_EQ(star.getPlanets()[0].getPosition().x, before.x);
    EXPECT_FLOAT_EQ(star.getPlanets()[0].getPosition().y, before.y);
    ASSERT_EQ(world().projectiles.size(), 2u);
    EXPECT_FLOAT_EQ(world().projectiles.front().position.y, 1000.0f);
    EXPECT_FLOAT_EQ(free.ySpd, freeY);
}

TEST_F(Bodies, TouchDownAlwaysLandsAndHardOnesHurt)
{
    struct Case {
        float speed;
        bool explodes;
        float damage;
        bool firstUpdate;  // the planet is placed on its orbit by this very update
    } cases[] = {{0.99f, false, 0.0f, false}, {1.5f, true, 50.0f, false}, {0.5f, false, 0.0f, true}};
    for (const Case& c : cases) {
        world().timers.clear();
        Planet planet = makePlanet(100.0f, 0.0f, 1000.0f, 0.0f, 0.0f);
        if (!c.firstUpdate)
            planet.skipTime(0, point{0, 0});  // at (1000, 0), standing still
        player().landed = false;
        player().hitpoints = 500.0f;
        // Touching: the centres are the two radii apart, moving in at speed.
        player().position = point{1000, 140};
        player().setVelocity(point{0, -c.speed});
        planet.update(world(), &player(), 16, point{0, 0});
        EXPECT_TRUE(player().isLanded()) << c.speed;
        EXPECT_EQ(player().planetId, 7);
        EXPECT_EQ(world().timers.size(), c.explodes ? 1u : 0u) << c.speed;
        EXPECT_NEAR(player().getHealth(), 500.0f - c.damage, 1e-3f) << c.speed;
        for (TimerBase* t : world().timers)
            delete t;
    }
    world().timers.clear();
}

// The planet carries a landed ship round its surface as it spins and orbits,
// and the ship's velocity is the ground's, in units per ms: the same at 4 ms
// frames as at 100 ms frames.
TEST_F(Bodies, LandedPlayerMovesWithTheGroundAtAnyFrameLength)
{
    // Orbiting at 0.005 degrees per ms 1000 units out, spinning at 0.01 degrees per ms.
    const float orbit = 0.005f * 3.14f / 180.0f;
    const float spin = 0.01f * 0.0174444f;
    for (int dt : {4, 16, 100}) {
        Planet planet = makePlanet(100.0f, 0.01f, 1000.0f, 0.005f, 0.0f);
        planet.skipTime(0, point{0, 0});
        // Touch down on the side away from the star, then ride one frame onto the ground.
        player().landed = false;
        player().position = point{1135, 0};
        player().setVelocity(point{0, 0});
        planet.update(world(), &player(), dt, point{0, 0});
        ASSERT_TRUE(player().isLanded()) << dt;
        planet.update(world(), &player(), dt, point{0, 0});

        float angle = player().theta;
        for (int frame = 0; frame < 5; ++frame) {
            point old = player().position;
            planet.update(world(), &player(), dt, point{0, 0});
            angle += spin * dt;
            point centre = planet.getPosition();
            EXPECT_NEAR(player().position.x, centre.x + std::cos(angle) * 140.0f, 1e-2f) << dt;
            EXPECT_NEAR(player().position.y, centre.y + std::sin(angle) * 140.0f, 1e-2f) << dt;
            EXPECT_NEAR(player().theta, angle, 1e-5f) << dt;
            point v = player().getVelocity();
            EXPECT_NEAR(v.x, (player().position.x - old.x) / dt, 1e-5f) << dt;
            EXPECT_NEAR(v.y, (player().position.y - old.y) / dt, 1e-5f) << dt;
            // The orbit's speed and the spin's at the ship's height, along the ground.
            float along = std::atan2(centre.y, centre.x);
            point ground{-std::sin(along) * orbit * 1000.0f - std::sin(angle) * spin * 140.0f,
                         std::cos(along) * orbit * 1000.0f + std::cos(angle) * spin * 140.0f};
            EXPECT_NEAR(v.x, ground.x, 1e-3f) << dt;
            EXPECT_NEAR(v.y, ground.y, 1e-3f) << dt;
        }

        // A frame with no time moves nothing: the ship keeps the ground's speed.
        point here = player().position;
        point moving = player().getVelocity();
        planet.update(world(), &player(), 0, point{0, 0});
        EXPECT_EQ(player().position.x, here.x);
        EXPECT_EQ(player().getVelocity().x, moving.x);
        EXPECT_EQ(player().getVelocity().y, moving.y);
        planet.meetPlayer(world(), &player(), 0);
        EXPECT_EQ(player().getVelocity().x, moving.x);
        EXPECT_EQ(player().getVelocity().y, moving.y);
    }

    // Another planet far away leaves the landed player alone.
    Planet other = makePlanet(100.0f, 0.5f, 5000.0f);
    point here = player().position;
    other.update(world(), &player(), 100, point{0, 0});
    EXPECT_FLOAT_EQ(player().position.x, here.x);
}

TEST_F(Bodies, OrbitSpinAndSkippedTime)
{
    // 90 degrees a millisecond is pi/2 in the game's own 3.14 / 180.
    Planet planet = makePlanet(10.0f, 2.0f, 1000.0f, 0.09f, 90.0f);
    EXPECT_FLOAT_EQ(planet.getPosition().x, 0.0f);
    std::string out = captureStdout([] { Planet named(0, 1, 1, 1, 1, 1, 1, 1, 1, "Vulcan"); });
    EXPECT_EQ(out, "Vulcan\n");

    planet.update(world(), &player(), 10, point{500, 0});
    float angle = 90.0f * 3.14f / 180.0f + 0.09f * 3.14f / 180.0f * 10;
    EXPECT_NEAR(planet.getPosition().x, 500 + std::cos(angle) * 1000, 1e-2f);
    EXPECT_NEAR(planet.getPosition().y, std::sin(angle) * 1000, 1e-2f);
    EXPECT_GT(std::hypot(planet.getVelocity().x, planet.getVelocity().y), 0.1f);

    planet.skipTime(1000, point{500, 0});
    angle += 0.09f * 3.14f / 180.0f * 1000;
    EXPECT_NEAR(planet.getPosition().x, 500 + std::cos(angle) * 1000, 0.1f);
    EXPECT_NEAR(planet.getPosition().y, std::sin(angle) * 1000, 0.1f);
    EXPECT_FLOAT_EQ(planet.getVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(planet.getVelocity().y, 0.0f);
}

// A body with a picture of its own draws that picture, not its texture slot.
TEST_F(Bodies, APictureOfItsOwnReplacesTheTextureSlot)
{
    const unsigned char green[4] = {0, 255, 0, 255};
    GLuint picture = 0;
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Slot 50 is no slot: without the picture both bodies would be plain white squares.
    Star star(point{-200, 0}, 100.0f, 1e-6f, 50, "Sun");
    star.setPicture(picture);
    Planet planet = makePlanet(60.0f, 0.0f, 400.0f, 0.0f, 0.0f, 50);
    planet.setPicture(picture);
    star.addPlanet(planet);
    lookAtOrigin();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    star.update(world(), &player(), 16);
    for (int x : {-200, 200}) {
        testsupport::Rgb p = testsupport::readPixel(640 + x, 512);
        EXPECT_LT(p.r, 30) << x;
        EXPECT_GT(p.g, 200) << x;
    }
    glDeleteTextures(1, &picture);
}

TEST_F(Bodies, DrawingAndWhatItLeavesBehind)
{
    // Slot 50 is no slot of the texture list: drawn with texture 0, a plain square.
    Star star(point{-200, 0}, 100.0f, 1e-6f, 50, "Sun");
    star.addPlanet(makePlanet(60.0f, 0.0f, 400.0f, 0.0f, 0.0f, -3));
    lookAtOrigin();
    glEnable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    star.update(world(), &player(), 16);

    EXPECT_TRUE(litAt(-200, 0));
    EXPECT_TRUE(litAt(-200 + 95, 95));
    EXPECT_FALSE(litAt(-200 + 105, 0));
    EXPECT_TRUE(litAt(200, 0));
    EXPECT_FALSE(litAt(200 + 65, 0));

    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_REPLACE);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
