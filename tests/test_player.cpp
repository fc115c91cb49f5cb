// The player's ship: flight keys, heading wrap, landing and take-off, the
// gravity tool, the exhaust, the flame and hull drawing.
#include "player.h"

#include "GravityWall.h"
#include "emitterList.h"
#include "testSupport.h"
#include "worldState.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Steps a Player through simulated frames and checks the state each one leaves: motion, landing,
// gravity walls, smoke samples and, through a GL context, drawn pixels. The gameplay tests build a
// ship with makePlayer, hold keys with testsupport::HeldKeys and advance it with fly, which also
// hands back the printed text. Their fixture keeps an empty emitter registry, while the flame
// tests fill their own from tiny shader files written to a temporary directory. Expected values
// come from the constants below, with steps in milliseconds and headings in radians.
const float THRUST = 0.002f;
const float REVTHRUST = 0.001f;
const float TURNSPEED = 0.003f;
const float RADIUS = 40.0f;

// At a cost of 1 and a recharge speed of 1 per millisecond, a 16 ms frame drains or restores 16
// units of charge. The strengths 5 and -3 differ, so a well or a printed line shows which button
// produced it.
gravTool testTool()
{
    gravTool tool;
    tool.name = "test tool";
    tool.left = {"pull", 50, 5.0f, 1.0f, 1000};
    tool.right = {"push", 50, -3.0f, 1.0f, 1000};
    tool.rechargeDelay = 1;
    tool.rechargeSpeed = 1.0f;
    tool.charge = 400.0f;
    return tool;
}

// A ship at the origin, built quietly (an empty registry makes every effect
// report its missing shader).
std::unique_ptr<Player> makePlayer(emitterList& emitters, gravTool tool = testTool(), point start = {0, 0})
{
    std::unique_ptr<Player> player;
    // The lambda assigns to the outer pointer, so the ship outlives the capture while the
    // constructor's printing is swallowed. Output compared later in a test therefore comes from
    // later calls only.
    testsupport::captureStdout([&] {
        player = std::make_unique<Player>(start, THRUST, REVTHRUST, TURNSPEED, 1000.0f, RADIUS, emitters,
                                          std::vector<uint32_t>{0, 1}, tool, "engine", "hull");
    });
    return player;
}

// Runs frames of the player's update; returns what they printed.
std::string fly(Player& player, WorldState& world, int frames, int dt, uint8_t buttons = 0,
                point aim = {0, 0})
{
    return testsupport::captureStdout([&] {
        // Aim, buttons and step are the same in each frame; a test that needs a moving aim calls
        // update itself. Keys are read once per step, so the split into frames matters as well as
        // the total time.
        for (int i = 0; i < frames; ++i)
            player.update(dt, aim, buttons, world);
    });
}

// Reading pixels back can leave an error of its own pending in this context;
// clear it so that only the drawing under test is reported.
void drainGLErrors()
{
    // glGetError clears one recorded error per call, so a single call could leave others behind.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Compares whole lines, so "ML5" is not found in a line such as "ML50".
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

// GoogleTest builds a new fixture for each test, so walls laid in one test cannot change the
// counts in another. Ships made in a loop inside one test do share both members.
class PlayerTest : public ::testing::Test {
protected:
    emitterList emitters;
    WorldState world{"home", 1000};
};

// With a 10 ms frame a turn is 0.03 rad, and forward thrust adds 0.02 to the velocity, which moves
// the ship 0.2 units in that same frame. The last case fixes the order inside update: d lowers the
// heading from 0.5 to 0.47 first, and w then thrusts along 0.47.
TEST_F(PlayerTest, FlightKeysThrustReverseAndTurn)
{
    const float dt = 10.0f;
    struct Case {
        const char* name;
        std::initializer_list<SDLKey> keys;
        float theta;       // heading after the frame
        float speedFactor; // velocity along the new heading, in units of thrust x dt
        // 1 while w is held, else 0: reverse moves the ship but expects no flame.
        float thrusting;
    };
    const Case cases[] = {
        {"no key", {}, 0.5f, 0.0f, 0.0f},
        {"w", {SDLK_w}, 0.5f, THRUST, 1.0f},
        {"s", {SDLK_s}, 0.5f, -REVTHRUST, 0.0f},
        {"w and s: w wins", {SDLK_w, SDLK_s}, 0.5f, THRUST, 1.0f},
        {"a", {SDLK_a}, 0.5f + TURNSPEED * dt, 0.0f, 0.0f},
        {"d", {SDLK_d}, 0.5f - TURNSPEED * dt, 0.0f, 0.0f},
        {"a and d cancel", {SDLK_a, SDLK_d}, 0.5f, 0.0f, 0.0f},
        {"d then w thrusts along the new heading", {SDLK_d, SDLK_w}, 0.5f - TURNSPEED * dt, THRUST, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ship per case, since velocity and heading would otherwise add up from one case to
        // the next.
        auto player = makePlayer(emitters);
        player->setAngle(0.5f);
        testsupport::HeldKeys held(c.keys);
        fly(*player, world, 1, static_cast<int>(dt));
        EXPECT_NEAR(player->theta, c.theta, 1e-6f);
        point v = player->getVelocity();
        EXPECT_NEAR(v.x, std::cos(c.theta) * c.speedFactor * dt, 1e-7f);
        EXPECT_NEAR(v.y, std::sin(c.theta) * c.speedFactor * dt, 1e-7f);
        // The new velocity moves the ship in the same frame.
        EXPECT_NEAR(player->position.x, v.x * dt, 1e-6f);
        EXPECT_NEAR(player->position.y, v.y * dt, 1e-6f);
        EXPECT_EQ(player->thrusting, c.thrusting);
    }
}

TEST_F(PlayerTest, HeadingWrapsWithItsUpperThresholdAboveAFullTurn)
{
    struct Case {
        float before;
        std::initializer_list<SDLKey> keys;
        float after;
    };
    const Case cases[] = {
        {6.29f, {}, 6.29f},
        {6.28318f, {}, 6.28318f},
        {6.294f, {}, 6.294f - 6.28318f},
        {-0.01f, {}, -0.01f + 6.28318f},
        {0.01f, {SDLK_d}, 0.01f - TURNSPEED * 10 + 6.28318f},
        {6.28f, {SDLK_a}, 6.28f + TURNSPEED * 10 - 6.28318f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        auto player = makePlayer(emitters);
        player->setAngle(c.before);
        testsupport::HeldKeys held(c.keys);
        fly(*player, world, 1, 10);
        EXPECT_NEAR(player->theta, c.after, 1e-5f);
    }
}

TEST_F(PlayerTest, ClearedInputFlagIgnoresTheFlightKeys)
{
    auto player = makePlayer(emitters);
    testsupport::HeldKeys held({SDLK_w, SDLK_a});
    fly(*player, world, 1, 10);
    point v = player->getVelocity();

    *player->getInputPointer() = false;
    // Both keys are still held here, so unchanged values can only come from the cleared flag.
    // Exact comparison works because coasting leaves the velocity untouched.
    fly(*player, world, 5, 10);
    EXPECT_EQ(player->getVelocity().x, v.x);
    EXPECT_EQ(player->getVelocity().y, v.y);
    EXPECT_NEAR(player->theta, TURNSPEED * 10, 1e-6f);
    // Nothing reads the keys, so the flame keeps its last state.
    EXPECT_EQ(player->thrusting, 1.0f);

    *player->getInputPointer() = true;
    // The same hold takes effect again as soon as the flag is set; no new key press is needed.
    fly(*player, world, 1, 10);
    EXPECT_GT(player->getVelocity().x, v.x);
}

TEST_F(PlayerTest, LandingBlocksTakeOffFor300Milliseconds)
{
    auto player = makePlayer(emitters, testTool(), {100, 200});
    player->setAngle(1.0f);
    // Landing takes the planet id, which take-off later resets to -1.
    player->setLanded(7);
    EXPECT_TRUE(player->isLanded());
    EXPECT_EQ(*player->getPlanetIdPointer(), 7);
    EXPECT_TRUE(*player->getLandedPointer());

    testsupport::HeldKeys held({SDLK_w, SDLK_d});
    // The keys are read before the timeout runs down: 19 frames of 16 ms
    // leave 300 - 304 = -4, and only the 20th frame may take off.
    for (int frame = 1; frame <= 19; ++frame) {
        fly(*player, world, 1, 16);
        ASSERT_TRUE(player->isLanded()) << "frame " << frame;
        EXPECT_EQ(player->getVelocity().x, 0.0f);
        EXPECT_EQ(player->position.x, 100.0f);
        EXPECT_EQ(player->theta, 1.0f); // turning does nothing on the ground
        // The flame state follows the w key even while the take-off itself is refused.
        EXPECT_EQ(player->thrusting, 1.0f);
    }
    fly(*player, world, 1, 16);
    EXPECT_FALSE(player->isLanded());
    EXPECT_EQ(player->planetId, -1);
    // The turn came before the take-off in that frame, so it still did nothing.
    EXPECT_EQ(player->theta, 1.0f);
    EXPECT_NEAR(player->xSpd, std::cos(1.0f) * THRUST * 16, 1e-7f);
    EXPECT_NEAR(player->ySpd, std::sin(1.0f) * THRUST * 16, 1e-7f);
}

// Holding s on the ground stores time instead of moving the ship, and the next take-off spends it
// as extra thrust. 125 frames of 16 ms store 2000.
TEST_F(PlayerTest, ReverseWhileLandedChargesTheLaunchBoost)
{
    auto player = makePlayer(emitters, testTool(), {100, 200});
    player->setLanded(2);
    // No key is held during these frames, so the timeout is over before charging starts and cannot
    // delay the take-off below.
    fly(*player, world, 19, 16); // the landing timeout runs out
    {
        // The inner block ends this hold before w is held, so the launch frame sees w alone.
        testsupport::HeldKeys held({SDLK_s});
        fly(*player, world, 125, 16);
    }
    EXPECT_EQ(player->launchCharge, 2000);
    EXPECT_TRUE(player->isLanded());
    EXPECT_EQ(player->getVelocity().x, 0.0f);
    EXPECT_EQ(player->position.x, 100.0f);

    testsupport::HeldKeys held({SDLK_w});
    fly(*player, world, 1, 16);
    EXPECT_FALSE(player->isLanded());
    EXPECT_EQ(player->launchCharge, 0);
    // The stored 2000 ms and the frame's own 16 ms act as 2016 ms of thrust: 0.002 * 2016 = 4.032.
    // That speed already applies in the launch frame and carries the ship 4.032 * 16 = 64.512
    // units.
    EXPECT_NEAR(player->xSpd, THRUST * 2016, 1e-5f);
    EXPECT_NEAR(player->position.x, 100.0f + THRUST * 2016 * 16, 1e-3f);

    // The boost is spent: the next frame adds one frame of thrust only.
    fly(*player, world, 1, 16);
    EXPECT_NEAR(player->xSpd, THRUST * 2032, 1e-5f);
}

// A ship that would cross 100000 on either side is placed on the bound and loses its speed on that
// axis. In the first case x would reach 99999 + 1 * 10 = 100009, so it becomes 100000 with speed
// 0, while y still moves 0.5 * 10 = 5 and keeps its speed.
TEST_F(PlayerTest, WorldBoundsStopMotionAlongTheirAxisOnly)
{
    struct Case {
        point start, velocity, position, after;
    };
    const Case cases[] = {
        {{99999, 0}, {1, 0.5f}, {100000, 5}, {0, 0.5f}},
        {{-99999, 10}, {-1, 0}, {-100000, 10}, {0, 0}},
        {{0, -99995}, {0.25f, -1}, {2.5f, -100000}, {0.25f, 0}},
        {{0, 99990}, {0, 2}, {0, 100000}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.x);
        auto player = makePlayer(emitters, testTool(), c.start);
        player->setVelocity(c.velocity);
        fly(*player, world, 1, 10);
        EXPECT_FLOAT_EQ(player->position.x, c.position.x);
        EXPECT_FLOAT_EQ(player->position.y, c.position.y);
        EXPECT_FLOAT_EQ(player->xSpd, c.after.x);
        EXPECT_FLOAT_EQ(player->ySpd, c.after.y);
    }
}

// The charge is tested against the cost of one millisecond but paid for the whole frame. A charge
// of 10 at cost 10 passes the test, then 16 ms cost 160 and leave -150. Below the cost the button
// lays nothing, and a held button also keeps the charge from recovering.
TEST_F(PlayerTest, GravityChargeCanGoBelowZeroAndOnlyRecharges)
{
    gravTool tool = testTool();
    tool.left.cost = 10.0f;
    auto player = makePlayer(emitters, tool);
    player->gravCharge = 10.0f;

    std::string out = fly(*player, world, 1, 16, 1, {30, 40});
    EXPECT_FLOAT_EQ(player->gravCharge, -15 * 10.0f);
    ASSERT_EQ(world.gravityWalls.size(), 1u);
    EXPECT_EQ(world.gravityWalls.front().getID(), 0);
    EXPECT_TRUE(contains(testsupport::lines(out), "ML5")) << out;

    // Below the cost of a millisecond, holding the button does nothing.
    fly(*player, world, 10, 16, 1, {300, 400});
    EXPECT_FLOAT_EQ(player->gravCharge, -150.0f);
    EXPECT_EQ(world.gravityWalls.front().getWells().size(), 1u);

    // Releasing the button is reported separately from the button mask; the recharge is checked
    // only after both have changed.
    player->buttonUp();
    fly(*player, world, 1, 16);
    EXPECT_FLOAT_EQ(player->gravCharge, -150.0f + 16.0f);
    // 1600 ms would add 1600 units, so the result of 400 shows the cap at the tool's full charge.
    fly(*player, world, 100, 16);
    EXPECT_FLOAT_EQ(player->gravCharge, 400.0f);

    // Any charge short of one millisecond's cost lays nothing.
    player->gravCharge = 9.5f;
    fly(*player, world, 1, 16, 1);
    EXPECT_FLOAT_EQ(player->gravCharge, 9.5f);
    EXPECT_EQ(world.gravityWalls.size(), 1u);
}

TEST_F(PlayerTest, EachPressStartsTheNextWallAndBothButtonsDoNothing)
{
    auto player = makePlayer(emitters);
    player->gravCharge = 100.0f;
    // Bits 1 and 4 are the left and right buttons. Held together they lay no wall, yet they still
    // count as held, so the charge of 100 does not climb towards 400.
    fly(*player, world, 10, 16, 1 | 4, {5, 5});
    EXPECT_TRUE(world.gravityWalls.empty());
    EXPECT_FLOAT_EQ(player->gravCharge, 100.0f); // no recharge either
    EXPECT_EQ(player->leftDelay, 0);

    std::string out = fly(*player, world, 1, 16, 1, {1, 1});
    // Without this call the next press would not be separated from the last one, and the three
    // presses could not be told apart as three walls.
    player->buttonUp();
    out += fly(*player, world, 1, 16, 1, {2, 2});
    player->buttonUp();
    out += fly(*player, world, 1, 16, 4, {3, 3});
    ASSERT_EQ(world.gravityWalls.size(), 3u);
    int id = 0;
    // Walls are stored in the order of the presses, with ids counting from 0. Wall 0 was aimed at
    // x = 1, wall 1 at 2 and wall 2 at 3, hence id + 1.
    for (const GravityWall& wall : world.gravityWalls) {
        EXPECT_EQ(wall.getID(), id);
        EXPECT_FLOAT_EQ(wall.getWells().front().position.x, id + 1.0f);
        ++id;
    }
    EXPECT_FLOAT_EQ(world.gravityWalls.back().getWells().front().strength, -3.0f);
    std::vector<std::string> printed = testsupport::lines(out);
    EXPECT_TRUE(contains(printed, "ML5")) << out;
    EXPECT_TRUE(contains(printed, "MR-3")) << out;
}

// One press keeps adding to the same wall, and each well takes the aim of the frame that lays it.
// Charge is paid on each held frame, not per well: 13 frames of 10 ms cost 130 and leave 270.
TEST_F(PlayerTest, HeldButtonLaysOneWellPerSpacingAtTheAimPoint)
{
    auto player = makePlayer(emitters);
    testsupport::captureStdout([&] {
        // The aim moves with the frame number, so a well's position tells which frame laid it: x =
        // 70 means frame 7, y = -13 means frame 13.
        for (int frame = 1; frame <= 13; ++frame)
            player->update(10, {frame * 10.0f, -frame * 1.0f}, 1, world);
    });
    // Frame 1 starts the wall; the delay then reaches the 50 ms spacing on
    // frames 7 and 13.
    ASSERT_EQ(world.gravityWalls.size(), 1u);
    const std::vector<wellData>& wells = world.gravityWalls.front().getWells();
    ASSERT_EQ(wells.size(), 3u);
    EXPECT_FLOAT_EQ(wells[0].position.x, 10.0f);
    EXPECT_FLOAT_EQ(wells[1].position.x, 70.0f);
    EXPECT_FLOAT_EQ(wells[2].position.y, -13.0f);
    EXPECT_FLOAT_EQ(player->gravCharge, 400.0f - 13 * 10 * 1.0f);
}

TEST_F(PlayerTest, ExhaustSampleFollowsThrustAndLanding)
{
    struct Case {
        const char* name;
        bool w;
        bool landed;
        // Distance behind the ship's centre at which the sample is placed.
        float offset;
        // Backward speed of the exhaust relative to the ship, in units of THRUST: 300 gives 0.6
        // and 390 gives 0.78.
        float factor;
        unsigned count;
    };
    const Case cases[] = {
        {"coasting", false, false, 50, 300, 10},
        {"thrusting", true, false, 60, 390, 20},
        {"landed", false, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = makePlayer(emitters, testTool(), {1000, 2000});
        player->setAngle(0.3f);
        if (c.landed)
            player->setLanded(1);
        testsupport::HeldKeys held(c.w ? std::initializer_list<SDLKey>{SDLK_w} : std::initializer_list<SDLKey>{});
        fly(*player, world, 1, 15); // one smoke sample per 15 ms
        const SmokeTrail& smoke = player->smokeTrail;
        uint32_t newest = smoke.getHead();
        // A quarter turn past the heading, so (-sin a, cos a) points almost exactly opposite to
        // the nose.
        float a = 0.3f + 1.57f;
        // Read after the frame: the sample is placed relative to the moved ship and inherits its
        // new velocity.
        point p = player->position;
        point v = player->getVelocity();
        EXPECT_NEAR(smoke.getPoints()[newest].x, p.x - std::sin(a) * c.offset, 1e-3f);
        EXPECT_NEAR(smoke.getPoints()[newest].y, p.y + std::cos(a) * c.offset, 1e-3f);
        EXPECT_NEAR(smoke.getVelocities()[newest].x, v.x - std::sin(a) * THRUST * c.factor, 1e-5f);
        EXPECT_NEAR(smoke.getVelocities()[newest].y, v.y + std::cos(a) * THRUST * c.factor, 1e-5f);
        EXPECT_EQ(smoke.getCounts()[newest], c.count);
        // A landed ship leaves no visible smoke.
        EXPECT_EQ(smoke.getPointVisible()[newest], !c.landed);
    }
}

TEST_F(PlayerTest, WarpRestartsTheSmokeAtTheNewPosition)
{
    auto player = makePlayer(emitters, testTool(), {10, 10});
    testsupport::HeldKeys held({SDLK_w});
    fly(*player, world, 20, 15);
    // The position must be set before warpWorld, which collapses the whole trail onto the ship's
    // current place. Points left over from the 20 frames of flight would fail the loop below.
    player->position = {-5000, 7000};
    player->warpWorld(3);
    EXPECT_EQ(player->getWorld(), 3);
    EXPECT_EQ(*player->getWorldPointer(), 3);
    for (const point& p : player->smokeTrail.getPoints()) {
        EXPECT_EQ(p.x, -5000.0f);
        EXPECT_EQ(p.y, 7000.0f);
    }
}

TEST_F(PlayerTest, WeaponSlotsAndDamage)
{
    auto player = makePlayer(emitters); // two weapons
    player->setWeapon(1);
    EXPECT_EQ(player->activeWeaponIndex, 1u);
    // Slots 0 and 1 exist, so 2 is out of range and the active weapon stays as it was.
    player->setWeapon(2);
    EXPECT_EQ(player->activeWeaponIndex, 1u);
    // Health starts at 1000 and is not held at zero: 1000 - 1500 = -500.
    player->takeDamage(1500.0f);
    EXPECT_FLOAT_EQ(player->getHealth(), -500.0f);
    // The heading itself is still 0 here, so getAngle is not the raw theta: it reports 90 for a
    // ship facing along +x.
    EXPECT_FLOAT_EQ(player->getAngle(), 90.0f);
}

// A directory holding a minimal flame shader: the stacked unit squares are
// spread 30 units wide and coloured red by "thrust" and green by "time" / 10.
// The smoke shader draws nothing.
class FlameShaderDir {
public:
    FlameShaderDir()
        : dir(testsupport::makeTempDir("quonzel-flame"))
    {
        testsupport::writeFile(dir + "/flameExhaust.vs",
                               "uniform float thrust;\nuniform float time;\n"
                               "void main() { gl_Position = gl_ModelViewProjectionMatrix *"
                               " vec4(gl_Vertex.xy * 30.0, 0.0, 1.0); }\n\n");
        testsupport::writeFile(dir + "/flameExhaust.fs",
                               "uniform float thrust;\nuniform float time;\n"
                               "void main() { gl_FragColor = vec4(thrust, time / 10.0, 0.0, 1.0); }\n\n");
        // Smoke that draws nothing, so the flame is all that shows.
        testsupport::writeFile(dir + "/smokeTrail.vs", "void main() { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); }\n\n");
        testsupport::writeFile(dir + "/smokeTrail.fs", "void main() { gl_FragColor = vec4(0.0); }\n\n");
    }
    std::string dir;
};

// Without the emitter there is one error and flameEmitter stays 0, with no further complaints
// about its uniforms. With the emitter, each unregistered uniform gets its own line, thrust before
// time, and the emitter is kept all the same.
TEST(PlayerShaders, MissingFlameShaderAndUniformsAreReported)
{
    FlameShaderDir shaders;
    // The shaders are loaded by bare name, so the working directory must be the one holding them
    // before insertEmitter runs.
    testsupport::ScopedWorkDir inDir(shaders.dir);
    struct Case {
        bool emitter;
        std::vector<const char*> keys;
        std::vector<const char*> errors;
    };
    const Case cases[] = {
        {false, {}, {"Error, can't access flame shader"}},
        {true, {"thrust", "time"}, {}},
        {true, {"thrust"}, {"Error, can't access time uniform in flame emitter shader"}},
        {true, {}, {"Error, can't access thrust uniform in flame emitter shader",
                    "Error, can't access time uniform in flame emitter shader"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        emitterList emitters;
        std::unique_ptr<Player> player;
        std::string out = testsupport::captureStdout([&] {
            if (c.emitter) {
                emitters.insertEmitter("flameExhaust");
                for (const char* key : c.keys)
                    emitters.insertUniform("flameExhaust", key, key);
            }
            player = std::make_unique<Player>(point{0, 0}, THRUST, REVTHRUST, TURNSPEED, 100.0f, RADIUS,
                                              emitters, std::vector<uint32_t>{}, testTool(), "e", "h");
        });
        // Compares the whole list, so a missing, extra or reordered error fails. Other
        // construction output without this prefix is left out of the comparison.
        EXPECT_EQ(testsupport::linesStartingWith(out, "Error, "), std::vector<std::string>(c.errors.begin(), c.errors.end())) << out;
        if (!c.emitter)
            EXPECT_EQ(player->flameEmitter, 0);
        else
            EXPECT_NE(player->flameEmitter, 0);
    }
}

// Pixel drawing: a projection that maps game units onto window pixels.
class PlayerDrawing : public ::testing::Test {
protected:
    // One game unit covers one pixel, so a ship at (640, 512) is centred on that pixel. White
    // drawing on black, without texture or blending, lets a red value of 255 mean covered and 0
    // mean background. GL state lasts from test to test, so all of it is set again here.
    void SetUp() override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1280, 0, 1024, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
};

// The radius of 40 is half the side of the square, not a circle: (35, 35) is about 49.5 units from
// the centre and still covered, while (48, 0) is outside. After the 45 degree turn the corners
// reach 40 * 1.414 = 56.6 along the axes, so the two results swap.
TEST_F(PlayerDrawing, HullIsASquareOfTheRadiusTurnedWithTheHeading)
{
    emitterList emitters;
    auto player = makePlayer(emitters, testTool(), {640, 512});
    drainGLErrors();
    std::string out = testsupport::captureStdout([&] { player->draw(); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(testsupport::readPixel(640, 512).r, 255);
    EXPECT_EQ(testsupport::readPixel(640 + 35, 512 + 35).r, 255);
    EXPECT_EQ(testsupport::readPixel(640 + 48, 512).r, 0);

    // Turned by 45 degrees the corners reach past the radius along the axes.
    glClear(GL_COLOR_BUFFER_BIT);
    player->setAngle(0.785398f);
    drainGLErrors();
    out = testsupport::captureStdout([&] { player->draw(); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(testsupport::readPixel(640 + 48, 512).r, 255);
    EXPECT_EQ(testsupport::readPixel(640 + 35, 512 + 35).r, 0);
}

// The shader turns its uniforms into colour, so the pixels show what drawTrail passed. Red 255 is
// thrust 1; green 128 is half, so the time uniform was 5, which means the argument 5000 arrives in
// seconds.
TEST_F(PlayerDrawing, FlameSitsBehindTheShipAndGetsThrustAndTime)
{
    FlameShaderDir shaders;
    // Documents with nothing but a root element; they are in place before the Universe is built in
    // this directory.
    testsupport::writeFile(shaders.dir + "/test.xml", "<universe></universe>");
    testsupport::writeFile(shaders.dir + "/projectiles.xml", "<projectiles></projectiles>");
    testsupport::writeFile(shaders.dir + "/emitters.xml", "<emitters></emitters>");
    testsupport::writeFile(shaders.dir + "/relations.xml", "<relations></relations>");
    testsupport::writeFile(shaders.dir + "/shipData.xml", "<ships></ships>");
    testsupport::writeFile(shaders.dir + "/PlayerData.xml", "<player></player>");
    testsupport::writeFile(shaders.dir + "/EquipmentData.xml", "<equipment></equipment>");
    testsupport::ScopedWorkDir inDir(shaders.dir);
    std::unique_ptr<Universe> universe;
    testsupport::captureStdout([&] { universe = std::make_unique<Universe>(); });

    emitterList emitters;
    // The registry must be filled before makePlayer, because the Player looks up its flame emitter
    // and uniforms while it is constructed.
    testsupport::captureStdout([&] {
        emitters.insertEmitter("smokeTrail");
        emitters.insertEmitter("flameExhaust");
        emitters.insertUniform("flameExhaust", "thrust", "thrust");
        emitters.insertUniform("flameExhaust", "time", "time");
    });
    auto player = makePlayer(emitters, testTool(), {640, 512});
    {
        WorldState world("space", 0);
        testsupport::HeldKeys held({SDLK_w});
        // A frame of 0 ms reads the w key and sets the flame state, but adds no speed or distance,
        // so the ship stays at (640, 512) for the pixel checks.
        fly(*player, world, 1, 0);
    }
    ASSERT_EQ(player->thrusting, 1.0f);

    // Heading 0 points the nose along +x, so the flame centre is 20 units
    // behind the ship, towards -x.
    drainGLErrors();
    std::string out = testsupport::captureStdout([&] { player->drawTrail(5000, *universe); });
    EXPECT_EQ(out, "");
    // 25 units further back than the flame's centre at x = 620, and so inside the 30 unit spread
    // of the shader.
    testsupport::Rgb behind = testsupport::readPixel(640 - 20 - 25, 512);
    EXPECT_EQ(behind.r, 255);
    EXPECT_NEAR(behind.g, 128, 1);
    // 40 units ahead of the flame's centre. A flame drawn on the nose side would colour this
    // pixel.
    EXPECT_EQ(testsupport::readPixel(640 + 20, 512).r, 0);

    glClear(GL_COLOR_BUFFER_BIT);
    // Set directly, without another update. The flame is still drawn at thrust 0: red drops to 0
    // while green keeps its 128, so hiding an idle flame is left to the shader.
    player->thrusting = 0.0f;
    drainGLErrors();
    out = testsupport::captureStdout([&] { player->drawTrail(5000, *universe); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(testsupport::readPixel(640 - 45, 512).r, 0);
    EXPECT_NEAR(testsupport::readPixel(640 - 45, 512).g, 128, 1);
}

} // namespace
