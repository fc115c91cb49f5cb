// Taking off from the shipped planets. A landed ship moves with the ground
// under it, in units per ms like every other velocity, so what the engine
// alone and the charged boost do on take-off is the same at short frames and
// at long ones, and one long frame on the ground neither flings the ship off
// nor brings it down hard.
#include "loadGalaxy.h"
#include "planet.h"
#include "player.h"
#include "star.h"
#include "timerClasses.h"
#include "worldState.h"

#include "testSupport.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using testsupport::captureStdout;
using testsupport::HeldKeys;

namespace {

float speedOf(point v) { return std::hypot(v.x, v.y); }

// The pull of a planet on a ship resting on it, in units per ms squared.
float surfacePull(const Planet& planet, float shipRadius)
{
    point centre = planet.getPosition();
    float rest = planet.getRadius() + shipRadius;
    point on{centre.x + rest, centre.y};
    point pull = gravityPull(centre, on, rest, planet.getRadius(), planet.body().density, planet.body().mass, 1);
    return speedOf(pull);
}

struct TakeOff {
    int dt = 16;      // the length of every frame, ms
    int charge = 0;   // reverse held on the ground before the take-off, ms
    int hitch = 0;    // one frame this long on the ground just before the take-off, ms
    float spot = 0;   // where the ship sits, radians round from the side away from the star
    bool starPulls = true;  // false: the planet keeps its orbit, but its star pulls nothing
    bool leading = false;   // the ship sits on the side the planet moves towards, whatever the spot
};

struct Flight {
    bool tookOff = false;      // the first frame of thrust lifted the ship off the ground
    bool cleared = false;      // it got beyond the planet's reach
    bool landedAgain = false;  // it came down on the planet again first
    float climb = 0;           // its speed away from the planet's centre against the planet, units per ms,
    float leavingSpeed = 0;    // and its whole speed against the planet, after the take-off frame
    float hitpointsLost = 0;
    // The push away from the ground a ship under full thrust feels as it
    // leaves, in units per ms squared: the thrust less the planet's pull, plus
    // what the ground's turn and the planet's orbit give; the star's pull is
    // not in it.
    float lift = 0;

    std::string describe() const
    {
        std::ostringstream text;
        text << (tookOff ? "took off" : "stayed") << ", " << (cleared ? "cleared" : "not clear")
             << (landedAgain ? ", landed again" : "") << ", climbing at " << climb << " of " << leavingSpeed
             << " units/ms, lost " << hitpointsLost << " hit points, lift " << lift;
        return text.str();
    }
};

// The ship touches down gently on planet k of the star (alone with its star,
// or with one that pulls nothing), rides it for a second, holds reverse for the charge, spends one frame of the
// hitch, then holds full thrust until it is beyond the planet's reach, comes
// down on it again, or half a minute has passed.
Flight takeOff(Player& player, const Star& star, size_t k, const TakeOff& how)
{
    Star lone = how.starPulls ? star : Star(star.getPosition(), star.getRadius(), 0.0f, 0, star.getName());
    Planet chosen = star.getPlanets()[k];
    lone.getPlanets().assign(1, chosen);
    const Planet& planet = lone.getPlanets()[0];
    WorldState world("takeOff", 100000);
    const int dt = how.dt;
    auto frame = [&](int length) {
        player.update(length, player.position, 0, world);
        lone.update(world, &player, length);
    };

    lone.skipTime(0);
    lone.update(world, nullptr, dt);
    point away = normalize(point{planet.getPosition().x - star.getPosition().x,
                                 planet.getPosition().y - star.getPosition().y});
    point out = how.leading ? normalize(planet.getVelocity())
                            : point{away.x * std::cos(how.spot) - away.y * std::sin(how.spot),
                                    away.x * std::sin(how.spot) + away.y * std::cos(how.spot)};
    const float rest = planet.getRadius() + player.getRadius();
    player.landed = false;
    player.planetId = -1;
    player.launchCharge = 0;
    // A little inside, so that the touch-down comes in the next frame wherever the planet goes.
    player.position = point{planet.getPosition().x + out.x * (rest - 5.0f),
                            planet.getPosition().y + out.y * (rest - 5.0f)};
    player.setVelocity(planet.getVelocity());
    const float hitpoints = player.getHealth();

    Flight flight;
    lone.update(world, &player, dt);
    EXPECT_TRUE(player.isLanded()) << planet.getName();
    for (int t = 0; t < 1000; t += dt)
        frame(dt);
    if (how.hitch > 0)
        frame(how.hitch);
    EXPECT_NEAR(pointDistance(player.position, planet.getPosition()), rest, 0.01f) << planet.getName();
    {
        point v = planet.getVelocity();
        float ground = speedOf(point{player.xSpd - v.x, player.ySpd - v.y});
        float orbit = speedOf(v) * speedOf(v) / pointDistance(planet.getPosition(), star.getPosition());
        point up = normalize(
            point{player.position.x - planet.getPosition().x, player.position.y - planet.getPosition().y});
        point from = normalize(point{planet.getPosition().x - star.getPosition().x,
                                     planet.getPosition().y - star.getPosition().y});
        flight.lift = player.thrust - surfacePull(planet, player.getRadius()) + ground * ground / rest +
                      orbit * (up.x * from.x + up.y * from.y);
    }
    {
        HeldKeys reverse({SDLK_s});
        for (int t = 0; t < how.charge; t += dt)
            frame(dt);
    }
    HeldKeys forward({SDLK_w});
    frame(dt);
    flight.tookOff = !player.isLanded();
    point against{player.xSpd - planet.getVelocity().x, player.ySpd - planet.getVelocity().y};
    point up = normalize(point{player.position.x - planet.getPosition().x, player.position.y - planet.getPosition().y});
    flight.climb = against.x * up.x + against.y * up.y;
    flight.leavingSpeed = speedOf(against);
    const float reach = gravityReach(planet.getRadius(), planet.body().density);
    for (int t = 0; flight.tookOff && t < 30000; t += dt) {
        if (pointDistance(player.position, planet.getPosition()) > reach) {
            flight.cleared = true;
            break;
        }
        if (player.isLanded()) {
            flight.landedAgain = true;
            break;
        }
        frame(dt);
    }
    flight.hitpointsLost = hitpoints - player.getHealth();
    player.hitpoints = hitpoints;
    for (TimerBase* timer : world.timers)
        delete timer;
    world.timers.clear();
    return flight;
}

class ShippedTakeOff : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        universe = testsupport::shippedUniverse().release();
        // Nothing here looks at pixels: let the renderer skip filling them.
        glEnable(GL_RASTERIZER_DISCARD);
    }
    static void TearDownTestSuite()
    {
        glDisable(GL_RASTERIZER_DISCARD);
        delete universe;
        universe = nullptr;
    }

    // Calls f(star, planet index) for every shipped planet.
    template <typename F> static void eachPlanet(F f)
    {
        size_t planets = 0;
        for (const WorldState& world : universe->worlds) {
            for (const Star& star : world.stars) {
                for (size_t k = 0; k < star.getPlanets().size(); ++k) {
                    ++planets;
                    f(star, k);
                }
            }
        }
        EXPECT_GE(planets, 10u);
    }

    static Universe* universe;
};

Universe* ShippedTakeOff::universe = nullptr;

} // namespace

// With the engine alone the ship leaves a planet where the push away from
// the ground is more than its thrust's twentieth, and comes down again softly
// where the pull wins by as much, wherever on the planet it sits; at 4 ms
// frames as at 16 ms frames. The star's pull is left out here: on some spots
// of some planets it is what tips the balance.
TEST_F(ShippedTakeOff, TheEngineAloneLeavesTheLightPlanetsAtAnyFrameLength)
{
    Player& player = *universe->player;
    int clear = 0, held = 0, close = 0;
    eachPlanet([&](const Star& star, size_t k) {
        for (float spot : {0.0f, 1.6f, 3.1f, 4.7f}) {
            for (int dt : {4, 16}) {
                Flight flight = takeOff(player, star, k, TakeOff{dt, 0, 0, spot, false});
                std::string where = star.getPlanets()[k].getName() + " at " + std::to_string(dt) +
                                    " ms frames, spot " + std::to_string(spot) + ": " + flight.describe();
                EXPECT_TRUE(flight.tookOff) << where;
                // One frame of thrust and the ground's own turn, nothing more.
                EXPECT_LT(flight.climb, 0.02f) << where;
                EXPECT_LT(flight.leavingSpeed, 0.25f) << where;
                EXPECT_EQ(flight.hitpointsLost, 0.0f) << where;
                if (flight.lift > player.thrust / 20) {
                    EXPECT_TRUE(flight.cleared) << where;
                    ++clear;
                } else if (flight.lift < -player.thrust / 20) {
                    EXPECT_TRUE(flight.landedAgain) << where;
                    ++held;
                } else {
                    ++close;
                }
            }
        }
    });
    // The shipped planets give both outcomes; the heavy ones are left with the boost.
    EXPECT_GT(clear, 0);
    EXPECT_GT(held, 0);
    EXPECT_LT(close, clear + held) << "too few cases decide";
}

// A boost charged for a second and a half lifts the ship clear of every
// shipped planet, at 4 ms frames as at 16 ms frames, unhurt.
TEST_F(ShippedTakeOff, AChargedBoostLeavesEveryPlanetAtAnyFrameLength)
{
    Player& player = *universe->player;
    eachPlanet([&](const Star& star, size_t k) {
        for (int dt : {4, 16}) {
            Flight flight = takeOff(player, star, k, TakeOff{dt, 1500, 0, 0.0f});
            std::string where = star.getPlanets()[k].getName() + " at " + std::to_string(dt) + " ms frames: " +
                                flight.describe();
            EXPECT_TRUE(flight.cleared) << where;
            EXPECT_FALSE(flight.landedAgain) << where;
            EXPECT_NEAR(flight.leavingSpeed, player.thrust * (1500 + dt), 0.1f) << where;
            EXPECT_EQ(flight.hitpointsLost, 0.0f) << where;
        }
    });
}

// One long frame on the ground (a hitch of the machine) just before the
// take-off changes nothing: the ship leaves as fast as it would have, where it
// would have, and wherever it comes down again it comes down softly. (The ship
// sits on the side the planet moves towards: a planet that moves more than 10
// units away from its landed ship in one frame no longer carries it.)
TEST_F(ShippedTakeOff, ALongFrameOnTheGroundNeitherFlingsNorHurts)
{
    Player& player = *universe->player;
    eachPlanet([&](const Star& star, size_t k) {
        for (bool starPulls : {true, false}) {
            Flight even = takeOff(player, star, k, TakeOff{16, 0, 0, 0.0f, starPulls, true});
            Flight hitch = takeOff(player, star, k, TakeOff{16, 0, 200, 0.0f, starPulls, true});
            std::string where = star.getPlanets()[k].getName() + (starPulls ? "" : " without its star's pull") +
                                ": " + hitch.describe() + "; without the hitch " + even.describe();
            // The long frame measures the ground's speed over its whole turn in
            // that frame: on a fast-spinning planet a little more of it points up.
            EXPECT_NEAR(hitch.climb, even.climb, 0.05f) << where;
            EXPECT_NEAR(hitch.leavingSpeed, even.leavingSpeed, 0.05f) << where;
            EXPECT_EQ(hitch.hitpointsLost, 0.0f) << where;
            if (!starPulls && std::fabs(even.lift) > player.thrust / 20) {
                EXPECT_EQ(hitch.cleared, even.cleared) << where;
                EXPECT_EQ(hitch.landedAgain, even.landedAgain) << where;
            }
        }
    });
}

// A game saved on the ground keeps the ship's velocity, and a loaded ship
// comes back in flight. The velocity a save holds is only a velocity: one
// written before landed ships moved in units per ms (the ground's
// displacement over a whole frame, here 16 ms) loads exactly as it was
// written, and a ship saved now with the ground's speed loads and settles on
// the ground again unhurt.
TEST_F(ShippedTakeOff, AGameSavedOnTheGroundLoadsWithTheSavedVelocity)
{
    Player& player = *universe->player;
    const Star& star = universe->worlds[0].stars[0];
    Star lone = star;
    WorldState world("saved", 100000);
    lone.skipTime(0);
    lone.update(world, nullptr, 16);
    const Planet& planet = lone.getPlanets()[0];
    const float rest = planet.getRadius() + player.getRadius();
    point out = normalize(planet.getVelocity());
    player.landed = false;
    player.position = point{planet.getPosition().x + out.x * (rest - 5.0f),
                            planet.getPosition().y + out.y * (rest - 5.0f)};
    player.setVelocity(planet.getVelocity());
    for (int frame = 0; frame < 30; ++frame) {
        player.update(16, player.position, 0, world);
        lone.update(world, &player, 16);
    }
    ASSERT_TRUE(player.isLanded());
    const point ground = player.getVelocity();
    const float hitpoints = player.getHealth();

    for (bool old : {true, false}) {
        point saved = old ? point{ground.x * 16, ground.y * 16} : ground;
        player.setVelocity(saved);
        rapidxml::xml_document<> doc;
        rapidxml::xml_node<>* node = doc.allocate_node(rapidxml::node_element, "player");
        doc.append_node(node);
        player.save(doc, node);
        std::unique_ptr<Player> loaded;
        captureStdout([&] { loaded = std::make_unique<Player>(node, *universe); });
        EXPECT_FALSE(loaded->isLanded());
        EXPECT_EQ(loaded->planetId, planet.getID());
        // Saved files carry six significant digits.
        EXPECT_NEAR(loaded->xSpd, saved.x, 1e-5f * std::fabs(saved.x));
        EXPECT_NEAR(loaded->ySpd, saved.y, 1e-5f * std::fabs(saved.y));
        if (old)
            continue;
        Star again = lone;
        for (int frame = 0; frame < 30; ++frame) {
            loaded->update(16, loaded->position, 0, world);
            again.update(world, loaded.get(), 16);
        }
        EXPECT_TRUE(loaded->isLanded());
        EXPECT_EQ(loaded->getHealth(), hitpoints);
        EXPECT_NEAR(pointDistance(loaded->position, again.getPlanets()[0].getPosition()), rest, 0.01f);
    }
    for (TimerBase* timer : world.timers)
        delete timer;
    world.timers.clear();
}
