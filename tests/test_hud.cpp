// The head-up display: statistics lines, the radar and map panels with their
// range tests, their positions on the window, and the state they leave behind.
#include "gameMain.h"

#include "font.h"
#include "loadGalaxy.h"
#include "planet.h"
#include "projectile.h"
#include "player.h"
#include "ship.h"
#include "star.h"
#include "worldState.h"

#include "testSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Hud : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::ScopedWorkDir work(testsupport::runDir());
        testsupport::captureStdout([] {
            textures.clear();
            projTextures.clear();
            loadTextures();
            universe = new Universe();
            initializeEmitters(*universe);
            initializeStars(*universe, nullptr);
            universe->player = initializePlayer(*universe);
            font = new Font("subatomic.tsoonami.ttf");
        });
    }

    void SetUp() override
    {
        WorldState& world = playerWorld(*universe);
        world.ships.clear();
        world.stars.clear();
        world.projectiles.clear();
        universe->player->position = {0.0f, 0.0f};
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -1.0f);
    }

    static void project(double left, double right, double bottom, double top)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(left, right, bottom, top);
        glMatrixMode(GL_MODELVIEW);
    }

    static void drawRadar()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        project(0, w, -h, 0);
        topLeftUI(playerWorld(*universe), *universe->player);
    }

    static void drawMap()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        project(-w, 0, -h, 0);
        topRightUI(playerWorld(*universe), *universe->player);
    }

    // The window's pixels in a square around (x, y), as one list.
    static std::vector<int> area(int x, int y, int half)
    {
        std::vector<int> values;
        for (int j = y - half; j <= y + half; ++j)
            for (int i = x - half; i <= x + half; ++i) {
                testsupport::Rgb p = testsupport::readPixel(i, j);
                values.push_back(p.r * 65536 + p.g * 256 + p.b);
            }
        return values;
    }

    // The centre of the box of pixels that differ between two areas taken
    // around (x, y) with the same half-size.
    static point changedCentre(const std::vector<int>& before, const std::vector<int>& after, int x, int y,
                               int half)
    {
        int side = 2 * half + 1;
        int minX = side, maxX = -1, minY = side, maxY = -1;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                if (before[j * side + i] != after[j * side + i]) {
                    minX = std::min(minX, i);
                    maxX = std::max(maxX, i);
                    minY = std::min(minY, j);
                    maxY = std::max(maxY, j);
                }
        if (maxX < 0)
            return {-1.0f, -1.0f};
        return {x - half + (minX + maxX) / 2.0f, y - half + (minY + maxY) / 2.0f};
    }

    static void addShip(point at)
    {
        Ship ship(at, universe->shipTypes[0].name, 1, *universe);
        playerWorld(*universe).ships.push_back(ship);
    }

    static Universe* universe;
    static Font* font;
};

Universe* Hud::universe = nullptr;
Font* Hud::font = nullptr;

} // namespace

TEST_F(Hud, StatisticsLinesAndTheirPlaces)
{
    GameState game;
    game.universe = universe;
    game.font = font;
    game.frameHistory.assign(5000, 0);
    game.frameHistory[2500] = 33;
    game.statsLines[0] = "FPS: 60";
    addShip({300.0f, 0.0f});
    addShip({600.0f, 0.0f});
    project(0, w, 0, h);
    drawDiagnostics(game);
    EXPECT_EQ(game.statsLines[1], "Projectiles: 0");
    EXPECT_EQ(game.statsLines[2], "Timers: " + std::to_string(playerWorld(*universe).timers.size()));
    EXPECT_EQ(game.statsLines[3], "Player HP: " + toString(universe->player->getHealth()));
    EXPECT_EQ(game.statsLines[4], "Ships: 2");
    // The text sits at the bottom-left, one line every 30 pixels; the 33 ms frame
    // in the middle of the history is drawn at y = 104, above the grid.
    auto litRow = [](int y0, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 120; ++x)
                lit += testsupport::readPixel(x, y).r > 100;
        return lit;
    };
    EXPECT_GT(litRow(2, 20), 10);     // "FPS: 60"
    EXPECT_GT(litRow(32, 50), 10);    // "Ships: 2"
    EXPECT_GT(litRow(62, 80), 10);    // "Projectiles: 0"
    EXPECT_GT(litRow(92, 110), 10);   // "Timers: ..."
    EXPECT_GT(litRow(122, 140), 10);  // "Player HP: ..."
    EXPECT_GT(litRow(152, 170), 10);  // the landed planet's number
    EXPECT_EQ(litRow(180, 400), 0);   // and nothing above them
    int graph = 0;
    for (int x = 636; x <= 644; ++x)
        graph += testsupport::readPixel(x, 103).b > 100;
    EXPECT_GT(graph, 0);
}

TEST_F(Hud, RadarShowsOnlyWhatIsStrictlyInRange)
{
    // A ship exactly 10000 away is left out; one just inside is drawn at the disc's edge.
    drawRadar();
    std::vector<int> empty = area(100 + 82, 924, 3);
    addShip({10000.0f, 0.0f});
    drawRadar();
    EXPECT_EQ(area(100 + 82, 924, 3), empty);
    playerWorld(*universe).ships.front().position = {9990.0f, 0.0f};
    drawRadar();
    EXPECT_NE(area(100 + 82, 924, 3), empty);
}

TEST_F(Hud, RadarDrawsANearPlanetOfAFarStar)
{
    WorldState& world = playerWorld(*universe);
    drawRadar();
    std::vector<int> empty = area(100, 924 + 41, 4);
    Star star({0.0f, 20000.0f}, 400.0f, 0.0f, TEXBLUESTAR, "far");
    star.addPlanet(Planet(0, 600.0f, 0.0f, 15000.0f, 0.0f, 270.0f, 0.0f, 0.0f, TEXMARS, "near"));
    world.stars.push_back(star);
    processStars(world, nullptr, 16);  // places the planet on its orbit
    ASSERT_LT(pointDistance(world.stars[0].getPlanets()[0].getPosition(), {0.0f, 5000.0f}), 50.0f);
    drawRadar();
    EXPECT_NE(area(100, 924 + 41, 4), empty);
}

TEST_F(Hud, PanelCentresLieAtTheirWindowPixels)
{
    // A star at the player's position lands on the centre of both panels.
    const int half = 20;
    drawMap();
    std::vector<int> mapBefore = area(1180, 924, half);
    drawRadar();
    std::vector<int> radarBefore = area(100, 924, half);
    playerWorld(*universe).stars.push_back(Star({0.0f, 0.0f}, 1000.0f, 0.0f, TEXBLUESTAR, "here"));

    drawRadar();
    point radarCentre = changedCentre(radarBefore, area(100, 924, half), 100, 924, half);
    EXPECT_NEAR(radarCentre.x, 100.0f, 1.0f);
    EXPECT_NEAR(radarCentre.y, 924.0f, 1.0f);
    // Nothing of the radar panel reaches right of its 200-pixel square.
    EXPECT_EQ(area(205, 924, 2), std::vector<int>(25, 0));

    drawMap();
    point mapCentre = changedCentre(mapBefore, area(1180, 924, half), 1180, 924, half);
    EXPECT_NEAR(mapCentre.x, 1180.0f, 1.0f);
    EXPECT_NEAR(mapCentre.y, 924.0f, 1.0f);
    EXPECT_EQ(area(1280 - 205, 924, 2), std::vector<int>(25, 0));

    // What the map leaves behind: the replace environment, its last colour, texture 0.
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_REPLACE);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.2f);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}
