// The shipped universe as a player meets it: who opens fire on a ship left idle at
// the start and whether it stays still, straight passes through every star, planets
// slow enough to carry a landed ship, and worlds laid out so that planets and
// wormholes can be found.
#include "gameMain.h"
#include "loadGalaxy.h"
#include "planet.h"
#include "player.h"
#include "projectile.h"
#include "star.h"
#include "wormhole.h"
#include "worldState.h"

#include "playedGame.h"
#include "testSupport.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

using testsupport::captureStdout;

namespace {

float speedOf(point v) { return std::hypot(v.x, v.y); }

// The shipped game started and then left alone: no key, no button, no motion, frames
// given by the test's own clock. The run is shared by the tests of the suite: two
// minutes of 16 ms frames, then eight more minutes of 50 ms frames (20 a second).
class IdleAtStart : public ::testing::Test {
protected:
    struct Record {
        float maxSpeed = 0.0f;
        uint32_t maxSpeedAt = 0;
        point maxSpeedWhere = {0, 0};
        std::set<int> firingFactions;  // factions of every shot seen in the world
        int hostileShots = 0;          // shots of hostile factions seen, frame by frame
    };

    static void SetUpTestSuite()
    {
        played = new testsupport::PlayedGame(1);
        ASSERT_TRUE(played->started) << played->startOutput;
        // Nothing here looks at pixels: let the renderer skip filling them.
        glEnable(GL_RASTERIZER_DISCARD);
        uint32_t gameTime = 0;
        captureStdout([&] {
            idle(gameTime, 16, 2 * 60000, firstTwoMinutes);
            tenMinutes = firstTwoMinutes;
            idle(gameTime, 50, 8 * 60000, tenMinutes);
        });
        glDisable(GL_RASTERIZER_DISCARD);
    }

    static void TearDownTestSuite() { played->stop(); }

    void SetUp() override { ASSERT_TRUE(played->started); }

    static void idle(uint32_t& gameTime, uint32_t dt, uint32_t duration, Record& record)
    {
        Universe& universe = *played->game.universe;
        for (uint32_t t = 0; t < duration; t += dt) {
            gameTime += dt;
            played->frame(dt);
            float speed = speedOf(universe.player->getVelocity());
            if (speed > record.maxSpeed) {
                record.maxSpeed = speed;
                record.maxSpeedAt = gameTime;
                record.maxSpeedWhere = universe.player->position;
            }
            for (const Projectile& shot : playerWorld(universe).projectiles) {
                if (shot.faction == 0)
                    continue;
                record.firingFactions.insert(shot.faction);
                if (attitudeToPlayer(shot.faction) == -100)
                    ++record.hostileShots;
            }
        }
    }

    // The attitude of a faction towards the player's own, faction 0.
    static int attitudeToPlayer(int faction)
    {
        const auto& relations = played->game.universe->factionRelations;
        if (faction < 0 || static_cast<size_t>(faction) >= relations.size() || relations[faction].empty())
            return 0;
        return relations[faction][0];
    }

    static testsupport::PlayedGame* played;
    static Record firstTwoMinutes;
    static Record tenMinutes;
};

testsupport::PlayedGame* IdleAtStart::played = nullptr;
IdleAtStart::Record IdleAtStart::firstTwoMinutes;
IdleAtStart::Record IdleAtStart::tenMinutes;

} // namespace

TEST_F(IdleAtStart, OnlyHostileFactionsOpenFire)
{
    // The idle player is fired on, and only by factions hostile to it.
    EXPECT_GT(firstTwoMinutes.hostileShots, 0);
    for (int faction : tenMinutes.firingFactions)
        EXPECT_EQ(attitudeToPlayer(faction), -100)
            << "a ship of faction " << faction << " (" << played->game.universe->factionNames[faction]
            << ") fired, which is not hostile to the player";
}

TEST_F(IdleAtStart, TheShipStaysWhereItStartedForTenMinutes)
{
    EXPECT_LE(firstTwoMinutes.maxSpeed, 2.0f);
    EXPECT_LE(tenMinutes.maxSpeed, 2.0f) << "after " << tenMinutes.maxSpeedAt << " ms at ("
                                         << tenMinutes.maxSpeedWhere.x << ", " << tenMinutes.maxSpeedWhere.y << ")";
    EXPECT_EQ(played->game.universe->player->activeWorld, 0);
}

// A ship flying at 0.5 units per ms straight through the centre of each shipped star, from
// outside its reach to outside its reach on the far side, alone with the star (the planets,
// which move, are left out), leaves as fast as it came.
TEST(ShippedStars, AStraightPassThroughEveryStarLeavesAtTheSpeedItCame)
{
    std::unique_ptr<Universe> universe = testsupport::shippedUniverse();
    Player& player = *universe->player;
    size_t stars = 0;
    for (const WorldState& world : universe->worlds) {
        for (const Star& star : world.stars) {
            ++stars;
            for (int dt : {16, 40}) {
                WorldState pass("pass", 100000);
                Star lone = star;
                lone.getPlanets().clear();
                // The reach is 10 x radius x the file's density: go beyond the farthest a star of
                // this radius could pull from, then measure once it is left behind.
                const point centre = lone.getPosition();
                const float beyond = gravityReach(lone.getRadius(), 4.0f * GRAVITYMULTIPLIER) + 1000.0f;
                player.position = point{centre.x - beyond, centre.y + 0.0f};
                player.setVelocity(point{0.5f, 0.0f});
                bool crossed = false;
                float peak = 0.0f;
                for (int frame = 0; frame < 200000 && !crossed; ++frame) {
                    player.update(dt, centre, 0, pass);
                    lone.update(pass, &player, dt);
                    peak = std::max(peak, speedOf(player.getVelocity()));
                    crossed = player.position.x > centre.x + beyond;
                }
                ASSERT_TRUE(crossed) << star.getName() << " at " << dt << " ms frames held the ship";
                EXPECT_NEAR(speedOf(player.getVelocity()), 0.5f, 0.05f)
                    << star.getName() << " at " << dt << " ms frames (fastest " << peak << ")";
                EXPECT_NEAR(player.position.y, centre.y, 1.0f) << star.getName();
            }
        }
    }
    EXPECT_GE(stars, 3u);
}

// A landed ship is carried only while its planet moves less than 10 units in a frame: every
// shipped planet moves under 0.2 units per ms, and carries a ship landed on it at 20 frames a
// second, 50 ms each.
TEST(ShippedPlanets, EveryPlanetIsSlowEnoughToCarryALandedShipAt20FramesASecond)
{
    std::unique_ptr<Universe> universe = testsupport::shippedUniverse();
    Player& player = *universe->player;
    size_t planets = 0;
    for (WorldState& world : universe->worlds) {
        for (Star& star : world.stars) {
            for (Planet planet : star.getPlanets()) {
                ++planets;
                WorldState empty("landing", 100000);
                planet.skipTime(0, star.getPosition());
                planet.update(empty, nullptr, 16, star.getPosition());
                EXPECT_LT(speedOf(planet.getVelocity()), 0.2f) << planet.getName();

                // Touch down gently on the side facing away from the star, then ride for a minute.
                player.landed = false;
                player.planetId = -1;
                point out = normalize(point{planet.getPosition().x - star.getPosition().x,
                                            planet.getPosition().y - star.getPosition().y});
                float rest = planet.getRadius() + player.getRadius();
                player.position = point{planet.getPosition().x + out.x * (rest - 5.0f),
                                        planet.getPosition().y + out.y * (rest - 5.0f)};
                player.setVelocity(planet.getVelocity());
                planet.update(empty, &player, 16, star.getPosition());
                ASSERT_TRUE(player.isLanded()) << planet.getName();
                for (int frame = 0; frame < 1200; ++frame)
                    planet.update(empty, &player, 50, star.getPosition());
                EXPECT_TRUE(player.isLanded()) << planet.getName();
                EXPECT_EQ(player.planetId, planet.getID()) << planet.getName();
                EXPECT_NEAR(pointDistance(player.position, planet.getPosition()), rest, 1.0f)
                    << planet.getName() << " left its landed ship behind";
            }
        }
    }
    EXPECT_GE(planets, 10u);
}

// Every planet and every star is drawn with a picture of its own.
TEST(ShippedBodies, EveryStarAndPlanetHasAPictureOfItsOwn)
{
    std::unique_ptr<Universe> universe = testsupport::shippedUniverse();
    std::set<uint32_t> pictures;
    size_t bodies = 0;
    for (const WorldState& world : universe->worlds) {
        for (const Star& star : world.stars) {
            ++bodies;
            EXPECT_NE(star.getPicture(), 0u) << star.getName();
            pictures.insert(star.getPicture());
            for (const Planet& planet : star.getPlanets()) {
                ++bodies;
                EXPECT_NE(planet.getPicture(), 0u) << planet.getName();
                pictures.insert(planet.getPicture());
            }
        }
    }
    EXPECT_EQ(pictures.size(), bodies);
}

namespace {

// Within 3000 units of a star's centre or of a planet's orbit (a planet passes there once an
// orbit), and clear of every body: outside each star's radius and each planet's path, with
// room to spare for the wormhole or for a ship arriving. The name of what is near is returned,
// empty when nothing is.
std::string besideABody(const WorldState& world, point p, float clearance, std::string& inside)
{
    std::string near;
    for (const Star& star : world.stars) {
        float d = pointDistance(p, star.getPosition());
        if (d < 3000.0f)
            near = star.getName();
        if (d < star.getRadius() + clearance)
            inside = star.getName();
        for (const Planet& planet : star.getPlanets()) {
            float orbit = pointDistance(planet.getPosition(), star.getPosition());
            if (std::fabs(d - orbit) < 3000.0f && near.empty())
                near = planet.getName();
            if (std::fabs(d - orbit) < planet.getRadius() + clearance)
                inside = planet.getName();
        }
    }
    return near;
}

} // namespace

TEST(ShippedLayout, APlanetNearTheStartAndEveryWormholeBesideABody)
{
    std::unique_ptr<Universe> universe = testsupport::shippedUniverse();
    for (WorldState& world : universe->worlds)
        for (Star& star : world.stars)
            star.skipTime(0);  // every planet where it stands at the start of a game

    // The nearest planet to the start, as the game begins, is less than two screens away.
    point start = universe->player->position;
    float nearest = std::numeric_limits<float>::max();
    for (const Star& star : universe->worlds[0].stars)
        for (const Planet& planet : star.getPlanets())
            nearest = std::min(nearest, pointDistance(start, planet.getPosition()));
    EXPECT_LT(nearest, 4000.0f);

    size_t holes = 0;
    for (size_t from = 0; from < universe->worlds.size(); ++from) {
        for (const Wormhole& hole : universe->worlds[from].wormholes) {
            ++holes;
            std::string inside;
            EXPECT_NE(besideABody(universe->worlds[from], hole.position, hole.radius + 100.0f, inside), "")
                << "the wormhole at (" << hole.position.x << ", " << hole.position.y << ") of world " << from
                << " is far from every star and planet";
            EXPECT_EQ(inside, "") << "a wormhole of world " << from << " lies in " << inside;

            // It leads into a world of the universe, to a place beside a body there, clear of
            // the bodies and of the wormholes of that world.
            ASSERT_GE(hole.targetWorld, 0);
            ASSERT_LT(static_cast<size_t>(hole.targetWorld), universe->worlds.size());
            const WorldState& target = universe->worlds[hole.targetWorld];
            point to = hole.targetPosition;
            EXPECT_LE(std::fabs(to.x), XBOUND);
            EXPECT_LE(std::fabs(to.y), YBOUND);
            inside.clear();
            EXPECT_NE(besideABody(target, to, 200.0f, inside), "")
                << "a wormhole of world " << from << " leads to (" << to.x << ", " << to.y << "), far from everything";
            EXPECT_EQ(inside, "") << "a wormhole of world " << from << " leads into " << inside;
            for (const Wormhole& there : target.wormholes)
                EXPECT_GT(pointDistance(to, there.position), there.radius + 200.0f)
                    << "a wormhole of world " << from << " leads onto a wormhole of world " << hole.targetWorld;
        }
    }
    EXPECT_GE(holes, 6u);
}
