// Wormholes: the warp test, re-arming after a jump, the shots left behind,
// overlapping portals, portals into no world, their shader and drawing.
#include "wormhole.h"

#include "emitterList.h"
#include "player.h"
#include "projectile.h"
#include "testSupport.h"
#include "timerClasses.h"
#include "worldState.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A working directory with the seven data files, all empty, and a wormhole
// shader that spreads the stacked squares "radius" wide and colours them
// green by "time" / 10.
std::string makeDataDir()
{
    // The paths are absolute because the fixture builds this directory before it makes it the
    // working directory. Each data file holds just its empty root element, so whatever reads it
    // finds well-formed XML with no entries.
    std::string dir = testsupport::makeTempDir("quonzel-wormhole");
    testsupport::writeFile(dir + "/test.xml", "<universe></universe>");
    testsupport::writeFile(dir + "/projectiles.xml", "<projectiles></projectiles>");
    testsupport::writeFile(dir + "/emitters.xml", "<emitters></emitters>");
    testsupport::writeFile(dir + "/relations.xml", "<relations></relations>");
    testsupport::writeFile(dir + "/shipData.xml", "<ships></ships>");
    testsupport::writeFile(dir + "/PlayerData.xml", "<player></player>");
    testsupport::writeFile(dir + "/EquipmentData.xml", "<equipment></equipment>");
    testsupport::writeFile(dir + "/wormhole.vs",
                           "uniform float time;\nuniform float radius;\n"
                           "void main() { gl_Position = gl_ModelViewProjectionMatrix *"
                           " vec4(gl_Vertex.xy * radius, 0.0, 1.0); }\n\n");
    testsupport::writeFile(dir + "/wormhole.fs",
                           "uniform float time;\nuniform float radius;\n"
                           "void main() { gl_FragColor = vec4(1.0, time / 10.0, 0.0, 1.0); }\n\n");
    return dir;
}

// Reading pixels back can leave an error of its own pending in this context;
// clear it so that only the drawing under test is reported.
void drainGLErrors()
{
    // OpenGL can hold several error flags at once and each call hands back and clears just one, so
    // a single call could leave others pending.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// A universe of empty worlds "w0", "w1", ... with the player in world 0.
class WormholeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The weapon table outlives the fixture, so it is filled just when empty; pushing on every
        // SetUp would make it grow with each test. The one default entry is there for the shots of
        // addShots().
        if (WEAPONDATA.empty())
            WEAPONDATA.push_back(projectileData{});
        testsupport::captureStdout([&] {
            universe = std::make_unique<Universe>();
            // World indices run from 0 to 2, which makes 3 the first target that names no world.
            for (int i = 0; i < 3; ++i)
                universe->worlds.emplace_back("w" + std::to_string(i), 0);
            universe->player = new Player(point{0, 0}, 0.001f, 0.001f, 0.001f, 100.0f, 20.0f, universe->emitters,
                                          std::vector<uint32_t>{}, gravTool{}, "e", "h");
        });
    }

    // A portal with no shader; every test of the warp works without one.
    Wormhole portal(int world, point at, float radius, int target, point to)
    {
        // The empty emitter list makes the constructor print its missing shader message, so the
        // output is captured. The unique_ptr lets the object be built inside the lambda and still
        // be reached after it; the caller gets a copy.
        std::unique_ptr<Wormhole> made;
        testsupport::captureStdout([&] {
            made = std::make_unique<Wormhole>(world, at.x, at.y, radius, target, to.x, to.y, emitterList());
        });
        return *made;
    }

    // The shots go straight into the world's list without any firing, and frame() never updates
    // projectiles. A change in their number during a frame therefore comes from the portal pass.
    void addShots(int world, int count)
    {
        for (int i = 0; i < count; ++i)
            universe->worlds[world].projectiles.push_back(
                Projectile(point{0, 0}, 0.0f, universe->worlds[world], 0, 0.0f, 0.0f, 0, {}));
    }

    // One frame as the main loop runs it: the player's update, then the
    // wormhole pass of the world the player began the frame in.
    void frame()
    {
        Player& p = *universe->player;
        // The reference is taken before anything moves. A jump changes the player's world in the
        // middle of the loop, but the loop keeps walking the portals of the world left, so a later
        // portal in that list still sees the player at the arrival point. The portals of the new
        // world get their turn in the next frame.
        WorldState& world = universe->worlds[p.getWorld()];
        testsupport::captureStdout([&] {
            p.update(16, p.position, 0, world);
            for (Wormhole& wormhole : world.wormholes)
                wormhole.update(*universe, 1000);
        });
    }

    Player& player() { return *universe->player; }

    // The order of these three members matters. The directory must exist before inDir switches to
    // it, and the switch must be made before SetUp builds the universe. Destruction runs in
    // reverse, so the universe goes while inDir is still in place.
    std::string dir = makeDataDir();
    testsupport::ScopedWorkDir inDir{dir};
    std::unique_ptr<Universe> universe;
};

TEST_F(WormholeTest, PlayerAtMostTheRadiusAwayIsTaken)
{
    struct Case {
        float distance;
        bool taken;
    };
    // The limit itself counts as inside: 100.0 is taken and 100.01 is not. Near x = 400 a float
    // still resolves about 0.00003, so adding 300 to the distance does not blur the cases that lie
    // 0.01 apart.
    const Case cases[] = {{0.0f, true}, {99.99f, true}, {100.0f, true}, {100.01f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Wormhole wormhole = portal(0, {300, -200}, 100.0f, 2, {-4000, 6000});
        player().position = {300 + c.distance, -200};
        // A jump in the pass before left the player in world 2 with both flags false. This test
        // calls the portal directly, without the player's update, so the world and the flags have
        // to be put back by hand.
        player().activeWorld = 0;
        player().canWarp = true;
        player().isClear = true;
        player().setVelocity({0.5f, -0.25f});
        testsupport::captureStdout([&] { wormhole.update(*universe, 0); });
        EXPECT_EQ(player().isClear, !c.taken);
        EXPECT_EQ(player().canWarp, !c.taken);
        EXPECT_EQ(player().getWorld(), c.taken ? 2 : 0);
        EXPECT_EQ(player().position.x, c.taken ? -4000.0f : 300 + c.distance);
        // The jump keeps the ship's velocity.
        EXPECT_EQ(player().getVelocity().x, 0.5f);
        EXPECT_EQ(player().getVelocity().y, -0.25f);
    }
}

TEST_F(WormholeTest, ArrivalInsideAPortalDoesNotBounceBack)
{
    universe->worlds[0].wormholes.push_back(portal(0, {0, 0}, 100, 1, {5000, 5000}));
    universe->worlds[1].wormholes.push_back(portal(1, {5000, 5000}, 100, 0, {0, 0}));

    // The player starts at the centre of the first portal and lands at the centre of the second,
    // whose target is the first. Without the spent jump the two would swap the player back and
    // forth on every frame.
    frame();
    ASSERT_EQ(player().getWorld(), 1);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(player().getWorld(), 1);

    // One whole frame clear of every portal re-arms the jump.
    player().position = {9000, 9000};
    // At (9000, 9000) the player is about 5657 from the portal's centre, far beyond its radius of
    // 100. This frame must not jump itself; it lets the frame after it, back at the centre, do so.
    frame();
    EXPECT_EQ(player().getWorld(), 1);
    player().position = {5000, 5000};
    frame();
    EXPECT_EQ(player().getWorld(), 0);
    EXPECT_EQ(player().position.x, 0.0f);
}

TEST_F(WormholeTest, JumpClearsTheShotsOfTheWorldLeftOnly)
{
    addShots(0, 3);
    addShots(1, 2);
    // The timer shows that the jump empties the projectile list and not everything the world
    // holds. frame() does not run timers, so this one cannot expire by itself.
    universe->worlds[0].timers.push_back(new TExplosion(0, 1000, 0, 1000, point{0, 0}, 10.0f));
    universe->worlds[0].wormholes.push_back(portal(0, {0, 0}, 100, 1, {0, 0}));
    frame();
    ASSERT_EQ(player().getWorld(), 1);
    EXPECT_TRUE(universe->worlds[0].projectiles.empty());
    EXPECT_EQ(universe->worlds[0].timers.size(), 1u);
    EXPECT_EQ(universe->worlds[1].projectiles.size(), 2u);
}

TEST_F(WormholeTest, FirstOfTwoOverlappingPortalsWins)
{
    struct Case {
        int first, second;
    };
    // Swapping the targets while the centres stay put shows that the place in the list decides,
    // not the world number. At x = 25 the player is 25 away from both centres, so neither portal
    // is nearer.
    for (Case c : {Case{1, 2}, Case{2, 1}}) {
        SCOPED_TRACE(c.first);
        WorldState& home = universe->worlds[0];
        home.wormholes.clear();
        home.wormholes.push_back(portal(0, {0, 0}, 100, c.first, {10.0f * c.first, 0}));
        home.wormholes.push_back(portal(0, {50, 0}, 100, c.second, {10.0f * c.second, 0}));
        player().activeWorld = 0;
        player().position = {25, 0};
        player().canWarp = true;
        player().isClear = true;
        frame();
        EXPECT_EQ(player().getWorld(), c.first);
        EXPECT_EQ(player().position.x, 10.0f * c.first);
        // The second portal covers the arrival point too, so the jump stays spent.
        EXPECT_FALSE(player().isClear);
    }
}

TEST_F(WormholeTest, PortalIntoNoWorldNeverMovesThePlayer)
{
    // These are the first index past the three worlds, one far past them and a negative one. The
    // second frame shows that a refused jump has no delayed effect, and canWarp staying true shows
    // that it does not use up the jump.
    for (int target : {3, 99, -1}) {
        SCOPED_TRACE(target);
        addShots(0, 2);
        WorldState& home = universe->worlds[0];
        home.wormholes.clear();
        home.wormholes.push_back(portal(0, {0, 0}, 100, target, {777, 777}));
        player().position = {10, 10};
        frame();
        frame();
        EXPECT_EQ(player().getWorld(), 0);
        EXPECT_EQ(player().position.x, 10.0f);
        EXPECT_TRUE(player().canWarp);
        EXPECT_EQ(home.projectiles.size(), 2u);
        home.projectiles.clear();
    }

    // A working portal under the broken one still takes the player.
    universe->worlds[0].wormholes.push_back(portal(0, {0, 0}, 100, 2, {-1, -1}));
    // The portal with target -1 from the last pass is still first in the list. The player at (10,
    // 10) is about 14 from both centres, so the pass has to go on past the refused portal to reach
    // the working one.
    frame();
    EXPECT_EQ(player().getWorld(), 2);
}

TEST_F(WormholeTest, ShaderLookupsAreReportedInOrder)
{
    struct Case {
        bool emitter;
        std::vector<const char*> keys;
        std::vector<std::string> errors;
        int location; // of a missing uniform
    };
    // With no emitter the uniforms are not looked up: one message is printed and both locations
    // stay 0. With an emitter each missing uniform gives its own message and a location of -1,
    // time before radius.
    const Case cases[] = {
        {false, {}, {"Error, can't access wormhole emitter shader"}, 0},
        {true, {}, {"Error, can't access time uniform in wormhole emitter shader",
                    "Error, can't access radius uniform in wormhole emitter shader"}, -1},
        {true, {"radius"}, {"Error, can't access time uniform in wormhole emitter shader"}, -1},
        {true, {"time", "radius"}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        emitterList emitters;
        std::unique_ptr<Wormhole> wormhole;
        std::string out = testsupport::captureStdout([&] {
            if (c.emitter) {
                emitters.insertEmitter("wormhole");
                for (const char* key : c.keys)
                    emitters.insertUniform("wormhole", key, key);
            }
            wormhole = std::make_unique<Wormhole>(0, 1, 2, 3, 0, 4, 5, emitters);
        });
        EXPECT_EQ(testsupport::linesStartingWith(out, "Error, "), c.errors) << out;
        EXPECT_EQ(wormhole->shader != 0, c.emitter);
        // A list of one key holds radius, so time is missing whenever there are fewer than two
        // keys, while radius is missing just when there are none.
        if (c.keys.size() < 2) {
            EXPECT_EQ(wormhole->timeLocation, c.location);
        }
        if (c.keys.empty()) {
            EXPECT_EQ(wormhole->radiusLocation, c.location);
        }
    }
}

TEST_F(WormholeTest, DrawsThroughItsShaderAboveItsCentre)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit of this projection is one pixel of a 1280 by 1024 view with y pointing up, so the
    // portal's coordinates can be used as pixel positions. Blending and texturing are off so that
    // the shader's colour arrives unchanged, and the black clear makes a red of 0 mean that
    // nothing was drawn there.
    glOrtho(0, 1280, 0, 1024, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    emitterList emitters;
    std::unique_ptr<Wormhole> wormhole;
    testsupport::captureStdout([&] {
        emitters.insertEmitter("wormhole");
        emitters.insertUniform("wormhole", "time", "time");
        emitters.insertUniform("wormhole", "radius", "radius");
        wormhole = std::make_unique<Wormhole>(0, 640, 500, 50, 1, 0, 0, emitters);
    });
    // Far outside the radius, so this update draws without also taking the player, who is needed
    // in world 0 for the second half.
    player().position = {-9000, -9000};
    drainGLErrors();
    std::string out = testsupport::captureStdout([&] { wormhole->update(*universe, 5000); });
    EXPECT_EQ(out, "");
    // Squares of the radius around (640, 520).
    testsupport::Rgb top = testsupport::readPixel(640, 565);
    EXPECT_EQ(top.r, 255);
    // The 5000 passed to update reaches the shader as a time of 5, and 5 / 10 gives a green of
    // 0.5, or 127.5 of 255. The tolerance accepts rounding either way.
    EXPECT_NEAR(top.g, 128, 1);
    // The squares reach from 470 to 570 in y and from 590 to 690 in x. The samples lie 5 pixels
    // inside or outside an edge: 565 and 685 are covered, 575 and 465 are not.
    EXPECT_EQ(testsupport::readPixel(640, 575).r, 0);
    EXPECT_EQ(testsupport::readPixel(640, 465).r, 0);
    EXPECT_EQ(testsupport::readPixel(685, 520).r, 255);

    // Without a shader it still draws and warps, and reports no graphics error.
    Wormhole bare = portal(0, {0, 0}, 100, 1, {3, 3});
    // The pixel reads above may have left a new error, which update would otherwise report as its
    // own.
    drainGLErrors();
    player().position = {0, 0};
    out = testsupport::captureStdout([&] { bare.update(*universe, 5000); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(player().getWorld(), 1);
}

} // namespace
