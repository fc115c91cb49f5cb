// Computer-controlled ships: building from a type, chase, flee, hover and
// patrol, gunnery and its choice of target, grudges, ramming, death and the
// world's edge.
#include "ship.h"

#include "player.h"
#include "projectile.h"
#include "testSupport.h"
#include "timerClasses.h"
#include "worldState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A universe with empty data files, one world and a player in it; ship types
// and relations are set by each test.
class Ships : public ::testing::Test {
protected:
    void SetUp() override
    {
        universe = testsupport::emptyUniverse();
        // Factions 1 and 2 are at war; 0 is neutral to all.
        universe->factionRelations = {{0, 0, 0}, {0, 0, -100}, {0, -100, 0}};
        gravTool tool;
        testsupport::captureStdout([&] {
            universe->player = new Player({0, 0}, 0.001f, 0.001f, 0.001f, 500.0f, 40.0f, universe->emitters,
                                          std::vector<uint32_t>(), tool, "engine", "hull");
        });
        WEAPONDATA.clear();
    }
    void TearDown() override { WEAPONDATA.clear(); }

    WorldState& world() { return universe->worlds[0]; }
    Player& player() { return *universe->player; }

    // A ship type named after its behaviour, with no trail.
    void addType(const std::string& name, int aiType, float thrust, std::vector<uint32_t> weapons = {})
    {
        shipDataStruct type;
        type.name = name;
        type.aiType = static_cast<int16_t>(aiType);
        type.thrust = thrust;
        type.hitpoints = 100;
        type.size = 30;
        type.weapons = weapons;
        universe->shipTypes.push_back(type);
    }

    Ship& addShip(const std::string& type, point at, unsigned faction = 1)
    {
        testsupport::captureStdout([&] { world().ships.push_back(Ship(at, type, faction, *universe)); });
        return world().ships.back();
    }

    // One ship update; returns what it printed through the result.
    bool step(Ship& ship, int dt, std::string* printed = nullptr)
    {
        bool alive = true;
        std::string out =
            testsupport::captureStdout([&] { alive = ship.update(dt, 1000, *universe, universe->player); });
        if (printed)
            *printed = out;
        return alive;
    }

    template <class T> int countTimers()
    {
        return static_cast<int>(std::count_if(world().timers.begin(), world().timers.end(),
                                              [](TimerBase* t) { return dynamic_cast<T*>(t) != nullptr; }));
    }

    std::unique_ptr<Universe> universe;
};

TEST_F(Ships, BuiltFromTheirTypeWithFreshIDsAndAPrintedLine)
{
    addType("gunship", 3, 0.5f, {2, 0});
    universe->shipTypes.back().texture = 17;
    universe->shipTypes.back().trailName = "glowTrail";
    universe->shipTypes.back().length = 210;
    std::string printed;
    printed = testsupport::captureStdout([&] { world().ships.push_back(Ship({12.5f, -3}, "gunship", 2, *universe)); });
    Ship& ship = world().ships.back();
    EXPECT_EQ(testsupport::lines(printed),
              (std::vector<std::string>{"Error, can't access glow trail shader", "12.5 -3 100 0.5 30 17 1"}));
    EXPECT_EQ(ship.getID(), 1);
    EXPECT_EQ(ship.aiType, 3);
    EXPECT_EQ(ship.getFaction(), 2);
    EXPECT_EQ(ship.weapons, (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(ship.shiptype, "gunship");
    EXPECT_FLOAT_EQ(ship.theta, 0);
    EXPECT_TRUE(ship.gunCooling.empty());
    EXPECT_EQ(ship.trail.getPoints().size(), 11u) << "210 / 20 samples plus the newest";
    EXPECT_EQ(addShip("gunship", {0, 0}).getID(), 2);
}

TEST_F(Ships, BadFactionAndUnknownTypeFallBackToDefaults)
{
    addType("drone", 1, 0.5f, {0});
    struct Case {
        const char* type;
        unsigned faction;
        bool emptyTable;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"drone", 3, false, {"Bad faction 0", "0 0 100 0.5 30 0 1"}},
        {"drone", 4000000000u, false, {"Bad faction 0", "0 0 100 0.5 30 0 2"}},
        {"drone", 0, true, {"Bad faction 0", "0 0 100 0.5 30 0 3"}},
        {"nothing", 2, false,
         {"Error, bad ship name passed to ship constructor: nothing", "0 0 100 20 40 0 4"}},
    };
    for (const Case& c : cases) {
        if (c.emptyTable)
            universe->factionRelations.clear();
        else
            universe->factionRelations = {{0, 0, 0}, {0, 0, -100}, {0, -100, 0}};
        std::string printed =
            testsupport::captureStdout([&] { world().ships.push_back(Ship({0, 0}, c.type, c.faction, *universe)); });
        Ship& ship = world().ships.back();
        EXPECT_EQ(testsupport::lines(printed), c.printed) << c.type << " " << c.faction;
        if (std::string(c.type) == "nothing") {
            EXPECT_EQ(ship.aiType, 4);
            EXPECT_TRUE(ship.weapons.empty());
            EXPECT_EQ(ship.trail.getPoints().size(), 0u);
            EXPECT_EQ(ship.getFaction(), 2);
        } else {
            EXPECT_EQ(ship.getFaction(), 0);
        }
    }
    // A ship of an empty table still takes hits without reading past it.
    Ship& lonely = world().ships.front();
    universe->factionRelations.clear();
    EXPECT_TRUE(lonely.takeDamage(10, 1, *universe));
    EXPECT_TRUE(lonely.personalRelations.empty());
}

TEST_F(Ships, ChaseAndFleeGainThrustPerFrameUpToTheSpeedCap)
{
    addType("chaser", 1, 2);
    addType("coward", 2, 2);
    struct Case {
        const char* type;
        float sign;
    };
    for (const Case& c : {Case{"chaser", 1}, Case{"coward", -1}}) {
        Ship& ship = addShip(c.type, {-30000, 40000});
        const float expected[] = {2, 4, 6, 8, 10, 10, 10};
        for (float speed : expected) {
            ASSERT_TRUE(step(ship, 1));
            point v = ship.getVelocity();
            EXPECT_NEAR(magnitude(v), speed, 1e-4) << c.type;
            EXPECT_NEAR(v.x / speed, c.sign * 0.6f, 1e-3) << c.type;
            EXPECT_NEAR(v.y / speed, c.sign * -0.8f, 1e-3) << c.type;
            EXPECT_NEAR(ship.theta, std::atan2(v.y, v.x) - 1.57f, 1e-6);
        }
    }
}

TEST_F(Ships, HoverPushesOutInsideTheBandAndPullsInFromOutside)
{
    addType("hoverer", 3, 0.01f);
    Ship& inside = addShip("hoverer", {0, 0});
    player().position = {450, 0};
    ASSERT_TRUE(step(inside, 10));
    float k = -0.01f / 450 * 0.5f;
    float expected = 450 * k * 10 * std::pow(0.98f, 10.0f);
    EXPECT_NEAR(inside.xSpd, expected, 1e-6);
    EXPECT_FLOAT_EQ(inside.ySpd, 0);
    EXPECT_NEAR(inside.theta, -1.57f, 1e-6) << "faces the player";
    EXPECT_NEAR(inside.position.x, expected * 10, 1e-5);

    Ship& outside = addShip("hoverer", {0, 0});
    outside.ySpd = 1;
    player().position = {700, 0};
    ASSERT_TRUE(step(outside, 10));
    EXPECT_NEAR(outside.xSpd, 0.01f, 1e-6) << "pulled in by thrust once per frame";
    EXPECT_NEAR(outside.ySpd, 1, 1e-6);
    EXPECT_NEAR(outside.theta, std::atan2(1.0f, 0.0f) - 1.57f, 1e-6) << "faces where it was going";
}

TEST_F(Ships, PatrolWithNoBodyNearSteersToTheRing)
{
    addType("patrol", 4, 0.001f);
    struct Case {
        float distance;
        float sign;
    };
    for (const Case& c : {Case{1000, -1}, Case{1300, 1}}) {
        Ship& ship = addShip("patrol", {0, -c.distance});
        ship.xSpd = 0.2f;
        ASSERT_TRUE(step(ship, 20));
        float drag = 1 - 20 * 0.0005f;
        EXPECT_NEAR(ship.xSpd, 0.2f * drag, 1e-6);
        EXPECT_NEAR(ship.ySpd, c.sign * 0.001f * 20, 1e-6) << c.distance;
        EXPECT_NEAR(ship.theta, std::atan2(c.sign, 0.0f) - 1.57f, 1e-6) << "the nose follows the steering";
    }
}

TEST_F(Ships, PatrolSteersAwayFromANearBodyAndStaysFiniteWithoutThrust)
{
    addType("patrol", 4, 0.001f);
    addType("dead engine", 4, 0);
    // A body 300 units above, pulling up; the player far below.
    player().position = {0, -5000};
    Ship& ship = addShip("patrol", {0, 0});
    ship.registerCollidable(200, {0, 1});
    ship.addGrav({0, 0.0001f});
    ASSERT_TRUE(step(ship, 10));
    EXPECT_LT(ship.ySpd, 0.0001f) << "steers against the pull";
    EXPECT_TRUE(ship.collidables.empty());
    EXPECT_FLOAT_EQ(ship.gravity.y, 0);

    Ship& stuck = addShip("dead engine", {0, 0});
    stuck.addGrav({0, 0.5f});
    ASSERT_TRUE(step(stuck, 10));
    EXPECT_TRUE(std::isfinite(stuck.xSpd) && std::isfinite(stuck.ySpd));
    EXPECT_FLOAT_EQ(stuck.ySpd, 0.5f) << "with no thrust it only falls";
}

TEST_F(Ships, PatrolFallingTowardsABodyOrCloseToItPutsEscapeFirst)
{
    // Thrust 0.001, a pull of 0.0001 upward (which the ship's speed then
    // takes on), the player far to the left: a calm ship would mostly head
    // for the player.
    struct Case {
        const char* what;
        float ySpd;            // the ship's speed upward, along the pull
        float surface;         // distance to the body's surface, 0 for none registered
        float xSpd, ySpdAfter; // after 10 ms
    } cases[] = {
        // At rest and far from the surface: a trace of escape, the rest towards the player.
        {"calm", 0.0f, 0.0f, -0.0096875f, -0.0003125f + 0.0001f},
        // Falling up at 0.5: the pull counts 2.5 times over, escape takes all the thrust.
        {"falling", 0.5f, 0.0f, 0.0f, 0.5f * (1 - 10 * 0.0005f) - 0.01f + 0.0001f},
        // 500 from the surface: half the thrust away from the body, the rest shared.
        {"close", 0.0f, 500.0f, -0.0046875f, -0.0053125f + 0.0001f},
    };
    addType("patrol", 4, 0.001f);
    player().position = {-5000, 0};
    for (const Case& c : cases) {
        world().ships.clear();
        Ship& ship = addShip("patrol", {0, 0});
        ship.ySpd = c.ySpd;
        if (c.surface > 0)
            ship.registerCollidable(c.surface, {0, 1});
        ship.addGrav({0, 0.0001f});
        ASSERT_TRUE(step(ship, 10));
        EXPECT_NEAR(ship.xSpd, c.xSpd, 1e-6) << c.what;
        EXPECT_NEAR(ship.ySpd, c.ySpdAfter, 1e-6) << c.what;
    }
}

TEST_F(Ships, DeathAtZeroHitPointsAndRammingThePlayer)
{
    addType("drifter", 0, 0);
    Ship& dying = addShip("drifter", {5000, 0});
    EXPECT_FALSE(dying.takeDamage(105));
    EXPECT_EQ(countTimers<TExplosion>(), 0) << "damage alone removes nothing";
    EXPECT_FALSE(step(dying, 16));
    EXPECT_EQ(countTimers<TExplosion>(), 1);

    Ship& rammer = addShip("drifter", {30, 39});
    rammer.hitpoints = 40;
    EXPECT_FALSE(step(rammer, 16));
    EXPECT_FLOAT_EQ(player().getHealth(), 480);
    EXPECT_EQ(countTimers<TExplosion>(), 1) << "ramming leaves no explosion";

    Ship& grazing = addShip("drifter", {30, 40});
    EXPECT_TRUE(step(grazing, 16)) << "exactly 50 units away is no contact";
}

TEST_F(Ships, TheWorldsEdgeStopsOnlyOutwardSpeed)
{
    addType("drifter", 0, 0);
    struct Case {
        point at;
        point velocity;
        point position;
        point kept;
    };
    const Case cases[] = {
        {{100000, 0}, {-1, 0.5f}, {99990, 5}, {-1, 0.5f}},
        {{99995, 0}, {1, 0.5f}, {100000, 5}, {0, 0.5f}},
        {{-99995, 0}, {-1, 0}, {-100000, 0}, {0, 0}},
        {{0, 99995}, {0.5f, 1}, {5, 100000}, {0.5f, 0}},
        {{0, -99995}, {0, -1}, {0, -100000}, {0, 0}},
        {{0, -100000}, {0, 1}, {0, -99990}, {0, 1}},
        // Still outside after an inward step (pushed out by a pull): held at the edge, speed kept.
        {{100050, 0}, {-1, 0.5f}, {100000, 5}, {-1, 0.5f}},
        {{-100050, 0}, {1, 0}, {-100000, 0}, {1, 0}},
        {{0, 100050}, {0, -1}, {0, 100000}, {0, -1}},
        {{0, -100050}, {0, 1}, {0, -100000}, {0, 1}},
    };
    for (const Case& c : cases) {
        Ship& ship = addShip("drifter", c.at);
        ship.xSpd = c.velocity.x;
        ship.ySpd = c.velocity.y;
        ASSERT_TRUE(step(ship, 10));
        EXPECT_FLOAT_EQ(ship.position.x, c.position.x);
        EXPECT_FLOAT_EQ(ship.position.y, c.position.y);
        EXPECT_FLOAT_EQ(ship.xSpd, c.kept.x);
        EXPECT_FLOAT_EQ(ship.ySpd, c.kept.y);
    }
}

// Patrol gunnery, with an engine of no thrust so the shooter stands still.
class Gunnery : public Ships {
protected:
    void SetUp() override
    {
        Ships::SetUp();
        projectileData gun;
        gun.speed = 1;
        gun.lifetime = 3000;
        gun.cooldown = 400;
        WEAPONDATA.push_back(gun);
        addType("gunner", 4, 0, {0});
        addType("drifter", 0, 0);
    }
};

TEST_F(Gunnery, FiresAtAHostileShipOnlyWhenItIsNearerThanThePlayer)
{
    struct Case {
        float player;
        unsigned otherFaction;
        point expected;  // direction of the shot
    };
    // The shooter (faction 1) is at the origin, the other ship 1500 units up.
    const Case cases[] = {
        {1800, 2, {0, 1}},
        {1000, 2, {1, 0}},
        {1800, 0, {1, 0}},
        {1800, 1, {1, 0}},
    };
    for (const Case& c : cases) {
        world().ships.clear();
        world().projectiles.clear();
        player().position = {c.player, 0};
        Ship& gunner = addShip("gunner", {0, 0});
        addShip("drifter", {0, 1500}, c.otherFaction);
        ASSERT_TRUE(step(gunner, 16));
        ASSERT_EQ(world().projectiles.size(), 1u) << "a gun is ready at once";
        const Projectile& shot = world().projectiles.front();
        point d = normalize({shot.xSpd, shot.ySpd});
        // Aimed shots turn by the game's 1.57, a little short of a right angle.
        EXPECT_NEAR(d.x, c.expected.x, 2e-3) << c.player << " " << c.otherFaction;
        EXPECT_NEAR(d.y, c.expected.y, 2e-3) << c.player << " " << c.otherFaction;
        EXPECT_EQ(shot.faction, 1);
    }
}

TEST_F(Gunnery, LeadsAMovingTargetAndWaitsForCoolingAndRange)
{
    player().position = {1000, 0};
    player().setVelocity({0, 0.3f});
    Ship& gunner = addShip("gunner", {0, 0});
    ASSERT_TRUE(step(gunner, 16));
    ASSERT_EQ(world().projectiles.size(), 1u);
    const Projectile& shot = world().projectiles.front();
    // The shot and the player flying on in straight lines pass close.
    float closest = 1e9f;
    for (int t = 0; t < 3000; ++t) {
        point s = {shot.position.x + shot.xSpd * t, shot.position.y + shot.ySpd * t};
        point p = {1000.0f, 0.3f * t};
        closest = std::min(closest, pointDistance(s, p));
    }
    EXPECT_LT(closest, 10.0f);

    ASSERT_TRUE(step(gunner, 200));
    EXPECT_EQ(world().projectiles.size(), 1u) << "200 ms of a 400 ms cooldown";
    ASSERT_TRUE(step(gunner, 200));
    EXPECT_EQ(world().projectiles.size(), 2u);

    player().position = {3100, 0};
    ASSERT_TRUE(step(gunner, 1000));
    EXPECT_EQ(world().projectiles.size(), 2u) << "beyond speed x lifetime the gun holds its fire";

    // A gun of a type that does not exist is skipped.
    gunner.weapons = {5, 0};
    player().position = {1000, 0};
    ASSERT_TRUE(step(gunner, 16));
    EXPECT_EQ(world().projectiles.size(), 3u);
    EXPECT_EQ(gunner.gunCooling.size(), 2u);
}

TEST_F(Ships, FirstHitLowersTheGrudgeAndTheSecondMakesItHostile)
{
    addType("drifter", 0, 0);
    Ship& ship = addShip("drifter", {0, 0}, 1);
    universe->factionRelations[1][2] = 0;
    EXPECT_TRUE(ship.takeDamage(25, 2, *universe));
    EXPECT_EQ(ship.personalRelations, (std::vector<int16_t>{0, 0, -2}));
    EXPECT_TRUE(ship.takeDamage(25, 2, *universe));
    EXPECT_EQ(ship.personalRelations, (std::vector<int16_t>{0, 0, -100}));
    EXPECT_TRUE(ship.takeDamage(25, 0, *universe));
    EXPECT_EQ(ship.personalRelations, (std::vector<int16_t>{-100, 0, -100}));
    EXPECT_FLOAT_EQ(ship.hitpoints, 25);

    // A faction that is already hostile is not copied into a grudge.
    Ship& enemy = addShip("drifter", {0, 0}, 2);
    universe->factionRelations[2][1] = -100;
    enemy.takeDamage(10, 1, *universe);
    EXPECT_TRUE(enemy.personalRelations.empty());

    // An attacker outside the table counts as neutral and changes no entry.
    Ship& third = addShip("drifter", {0, 0}, 1);
    third.takeDamage(10, 9, *universe);
    EXPECT_EQ(third.personalRelations, (std::vector<int16_t>{0, 0, 0}));
    third.takeDamage(10, -4, *universe);
    EXPECT_EQ(third.personalRelations, (std::vector<int16_t>{0, 0, 0}));

    // Blameless damage never touches the grudges.
    Ship& fourth = addShip("drifter", {0, 0}, 1);
    EXPECT_FALSE(fourth.takeDamage(100));
    EXPECT_TRUE(fourth.personalRelations.empty());
}

TEST_F(Gunnery, ShipOfAFactionOutsideTheTableIsNeutral)
{
    Ship& gunner = addShip("gunner", {0, 0});
    Ship& stray = addShip("drifter", {0, 1000});
    stray.faction = 9;
    player().position = {1800, 0};
    ASSERT_TRUE(step(gunner, 16));
    ASSERT_EQ(world().projectiles.size(), 1u);
    EXPECT_GT(world().projectiles.front().xSpd, 0.99f) << "the player is the target";
    gunner.faction = 12;
    ASSERT_TRUE(step(gunner, 1000));
    EXPECT_EQ(world().projectiles.size(), 2u);
}

} // namespace
