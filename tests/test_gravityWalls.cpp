// Gravity walls: the life of their wells, their pull on ships and shots
// (and not on the player), the far cut and the near floor, their colour, and
// the pass over the player's world's walls.
#include "GravityWall.h"

#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "testSupport.h"
#include "worldState.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using testsupport::captureStdout;
using testsupport::lines;

namespace {

gravToolPart makePart(float mass, int lifetime = 1000, int spacing = 100)
{
    gravToolPart part;
    part.name = "test";
    part.spacing = spacing;
    part.mass = mass;
    part.cost = 0.1f;
    part.lifetime = lifetime;
    return part;
}

// A universe with empty data files, two worlds and the player in the first.
class Walls : public ::testing::Test {
protected:
    void SetUp() override
    {
        universe = testsupport::emptyUniverse();
        universe->worlds.emplace_back("Far", 200000);
        captureStdout([&] {
            universe->player = new Player({0, 0}, 0.001f, 0.001f, 0.001f, 500.0f, 40.0f, universe->emitters,
                                          std::vector<uint32_t>(), gravTool(), "engine", "hull");
        });
        WEAPONDATA.clear();
    }

    WorldState& world(int i = 0) { return universe->worlds[static_cast<size_t>(i)]; }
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
    GravityWall makeWall(int id, point first, gravToolPart part)
    {
        std::string out;
        GravityWall* made = nullptr;
        out = captureStdout([&] { made = new GravityWall(id, first, part, 10); });
        GravityWall wall = *made;
        delete made;
        return wall;
    }

    std::unique_ptr<Universe> universe;
};

// The camera over the plane z = 0 centred on the origin, one unit about one pixel.
void lookAtOrigin()
{
    testsupport::gameCamera(0, 0, 1024);
}

// The brighter of the two pixel rows a horizontal line at y = 0 may fall on.
testsupport::Rgb lineColourAt(int x)
{
    testsupport::Rgb a = testsupport::readPixel(640 + x, 512);
    testsupport::Rgb b = testsupport::readPixel(640 + x, 511);
    return a.r + a.g + a.b >= b.r + b.g + b.b ? a : b;
}

} // namespace

TEST_F(Walls, SixWellsExpireInOrderAndTheWallGoes)
{
    // Held for 500 ms at a spacing of 100: the first well and five more.
    std::string out;
    GravityWall* wall = nullptr;
    out = captureStdout([&] { wall = new GravityWall(3, point{0, 0}, makePart(0.5f), 6); });
    EXPECT_EQ(lines(out), (std::vector<std::string>{"Wall created", "0.5"}));
    EXPECT_EQ(wall->getID(), 3);

    // Frames of 50 ms; the player lays a well before the walls pass runs.
    int removedAt = -1;
    std::vector<int> expiries;
    out = captureStdout([&] {
        for (int t = 0; t <= 2000 && removedAt < 0; t += 50) {
            if (t > 0 && t <= 500 && t % 100 == 0)
                wall->addWell(point{static_cast<float>(t), 0});
            int before = wall->getActiveIndex();
            if (!wall->update(50, *universe))
                removedAt = t;
            for (int k = before; k < wall->getActiveIndex(); ++k)
                expiries.push_back(t);
        }
    });
    ASSERT_EQ(wall->getWells().size(), 6u);
    // Well k, laid at 100 k, still pulls in the update that takes it to 0
    // (at 100 k + 950) and is skipped in the next one.
    EXPECT_EQ(expiries, (std::vector<int>{1000, 1100, 1200, 1300, 1400, 1500}));
    EXPECT_EQ(removedAt, 1500);
    EXPECT_EQ(out, "line removed\n");
    delete wall;
}

TEST_F(Walls, PullIsPerFrameWithAFloorAt50Units)
{
    struct Case {
        point ship;
        int dt;
        float expectX;
    } cases[] = {
        {{10, 0}, 16, -2.0f},            // 5000 / 2500 towards the well, whatever the frame time
        {{10, 0}, 100, -2.0f},
        {{-30, 0}, 16, 2.0f},            // closer than 50 counts as 50
        {{100, 0}, 16, -0.5f},           // 5000 / 10000
        {{0, 0}, 16, 0.0f},              // at the very centre: no direction, no NaN
    };
    for (const Case& c : cases) {
        world().ships.clear();
        Ship& ship = addShip(c.ship);
        GravityWall wall = makeWall(0, point{0, 0}, makePart(5000.0f));
        captureStdout([&] { wall.update(c.dt, *universe); });
        EXPECT_FLOAT_EQ(ship.xSpd, c.expectX) << c.ship.x << " dt " << c.dt;
        EXPECT_FLOAT_EQ(ship.ySpd, 0.0f);
        EXPECT_FALSE(std::isnan(ship.xSpd));
        // Wells act on the velocity at once, not through the bodies' gravity.
        EXPECT_FLOAT_EQ(ship.gravity.x, 0.0f);
    }
}

TEST_F(Walls, AFarWellCutsOffTheRestOfTheWall)
{
    // The first live well is 60000 units from the ship, the second right next to it.
    GravityWall wall = makeWall(0, point{0, 0}, makePart(5000.0f));
    wall.addWell(point{59990, 0});
    Ship& cut = addShip(point{60000, 0});
    // Seen from the other end, the near well pulls and the far one is cut.
    GravityWall reversed = makeWall(1, point{59990, 0}, makePart(5000.0f));
    reversed.addWell(point{0, 0});
    Ship& other = addShip(point{60000, 10});
    Projectile& shot = addShot(point{60000, 0});
    float shotX = shot.xSpd;

    captureStdout([&] { wall.update(16, *universe); });
    EXPECT_FLOAT_EQ(cut.xSpd, 0.0f);
    EXPECT_FLOAT_EQ(other.xSpd, 0.0f);
    EXPECT_FLOAT_EQ(shot.xSpd, shotX);

    captureStdout([&] { reversed.update(16, *universe); });
    EXPECT_LT(cut.xSpd, -1.0f);
    EXPECT_LT(other.xSpd, -1.0f);
    EXPECT_LT(shot.xSpd, shotX - 1.0f);
}

TEST_F(Walls, RepellingWallsPushAndThePlayerIsNeverPulled)
{
    GravityWall wall = makeWall(0, point{0, 0}, makePart(-5000.0f));
    Ship& ship = addShip(point{0, 100});
    Projectile& shot = addShot(point{0, -100});
    float shotY = shot.ySpd;
    universe->player->position = point{100, 0};
    captureStdout([&] { wall.update(16, *universe); });
    EXPECT_FLOAT_EQ(ship.ySpd, 0.5f);
    EXPECT_FLOAT_EQ(shot.ySpd, shotY - 0.5f);
    EXPECT_FLOAT_EQ(universe->player->getVelocity().x, 0.0f);
}

TEST_F(Walls, ColourFollowsThePartsMass)
{
    struct Case {
        float mass;
        bool red;
    } cases[] = {{0.1f, true}, {-0.1f, false}, {0.0f, false}};
    for (const Case& c : cases) {
        GravityWall wall = makeWall(0, point{-300, 0}, makePart(c.mass));
        wall.addWell(point{300, 0});
        lookAtOrigin();
        wall.draw();
        testsupport::Rgb p = lineColourAt(0);
        if (c.red) {
            EXPECT_GT(p.r, 200) << c.mass;
            EXPECT_LT(p.b, 60) << c.mass;
        } else {
            EXPECT_GT(p.b, 200) << c.mass;
            EXPECT_LT(p.r, 60) << c.mass;
        }
    }
}

// How many pixel rows of the column at x, within 20 rows of the line y = 0,
// show the wall's hue: red or blue well above the other channels.
int rowsInHue(int x, bool red)
{
    int rows = 0;
    for (int y = 512 - 20; y <= 512 + 20; ++y) {
        testsupport::Rgb p = testsupport::readPixel(640 + x, y);
        int hue = red ? p.r : p.b, other = red ? p.b : p.r;
        if (hue >= 30 && hue > 3 * other && hue > 3 * p.g)
            ++rows;
    }
    return rows;
}

TEST_F(Walls, AWallIsABandOfItsHueWithADotAtEachWell)
{
    for (float mass : {120.0f, -120.0f}) {
        bool red = mass > 0.0f;
        // Wells 100 units apart; x = 50 lies between two of them.
        GravityWall wall = makeWall(0, point{-200, 0}, makePart(mass));
        for (float x : {-100.0f, 0.0f, 100.0f, 200.0f})
            wall.addWell(point{x, 0});
        lookAtOrigin();
        GLfloat widthBefore = 0;
        glGetFloatv(GL_LINE_WIDTH, &widthBefore);
        wall.draw();

        int band = rowsInHue(50, red), dot = rowsInHue(0, red);
        EXPECT_GE(band, 4) << mass;
        EXPECT_GE(dot, 8) << mass;
        EXPECT_LE(dot, 16) << mass;
        EXPECT_GT(dot, band) << mass;
        // Nothing is drawn past the last well.
        EXPECT_EQ(rowsInHue(260, red), 0) << mass;

        // The glow leaves the drawing state as it found it.
        GLfloat width = 0, size = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_EQ(width, widthBefore);
        EXPECT_EQ(size, 1.0f);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
    }
}

TEST_F(Walls, PassRemovesSpentWallsAndGoesOnWithTheNext)
{
    // Three walls in the player's world, the middle one spent; one in another world.
    world().gravityWalls.push_back(makeWall(1, point{-300, 50}, makePart(1.0f, 1000)));
    world().gravityWalls.push_back(makeWall(2, point{-300, 0}, makePart(1.0f, 10)));
    world().gravityWalls.push_back(makeWall(3, point{-300, -50}, makePart(-1.0f, 1000)));
    world().gravityWalls.back().addWell(point{300, -50});
    world(1).gravityWalls.push_back(makeWall(4, point{0, 0}, makePart(1.0f, 1000)));

    lookAtOrigin();
    std::string out = captureStdout([&] {
        universe->updateGravityWalls(10);  // the middle wall's only well reaches 0
        universe->updateGravityWalls(10);  // and is found spent
    });
    EXPECT_EQ(out, "line removed\n");
    ASSERT_EQ(world().gravityWalls.size(), 2u);
    EXPECT_EQ(world().gravityWalls.front().getID(), 1);
    EXPECT_EQ(world().gravityWalls.back().getID(), 3);
    EXPECT_EQ(world().gravityWalls.front().getWells()[0].timeLeft, 980);
    EXPECT_EQ(world().gravityWalls.back().getWells()[1].timeLeft, 980);
    // The last wall was still drawn after the removal.
    testsupport::Rgb p = testsupport::readPixel(640, 512 - 50);
    testsupport::Rgb q = testsupport::readPixel(640, 511 - 50);
    EXPECT_GT(std::max(p.b, q.b), 200);
    // Walls of other worlds stand still.
    EXPECT_EQ(world(1).gravityWalls.front().getWells()[0].timeLeft, 1000);
}
