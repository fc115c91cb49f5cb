// Batched drawing against the object-by-object drawing of the same picture:
// the frame buffers of both must agree within one level a channel.
#include "drawBatch.h"

#include "font.h"
#include "glowTrail.h"
#include "gameMain.h"
#include "loadGalaxy.h"
#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "timer.h"
#include "timerClasses.h"
#include "worldState.h"

#include "drawCompare.h"
#include "testSupport.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace drawcompare;

TEST(DrawBatch, FrameTimeGraphLightsTheSamePixels)
{
    struct Case {
        const char* name;
        std::function<int32_t(std::mt19937&, int)> entry;
    };
    const Case cases[] = {
        {"steady 16 ms", [](std::mt19937&, int) { return 16; }},
        {"no frames yet but one of 33 ms", [](std::mt19937&, int l) { return l == 2500 ? 33 : 0; }},
        {"16 and 17 ms", [](std::mt19937& r, int) { return static_cast<int32_t>(16 + r() % 2); }},
        {"jitter of a busy machine", [](std::mt19937& r, int) { return static_cast<int32_t>(12 + r() % 10); }},
        {"anything up to 40 ms", [](std::mt19937& r, int) { return static_cast<int32_t>(r() % 41); }},
        {"level with spikes", [](std::mt19937& r, int) { return static_cast<int32_t>(r() % 5 == 0 ? r() % 300 : 20); }},
        {"runs of equal frames", [](std::mt19937& r, int l) { return static_cast<int32_t>((l / (1 + r() % 3)) % 7 + 14); }},
    };
    std::mt19937 random(16);
    for (const Case& c : cases) {
        GameState game;
        game.frameHistory.resize(5000);
        for (int l = 0; l < 5000; ++l)
            game.frameHistory[static_cast<size_t>(l)] = c.entry(random, l);
        for (int32_t index : {0, 1, 2499, 4999}) {
            game.historyIndex = index;
            Difference d = drawnBothWays([&] {
                windowPixels();
                glColor3f(0.3f, 0.3f, 1.0f);
                drawFrameTimeGraph(game);
            });
            EXPECT_EQ(d.pixels, 0) << c.name << ", index " << index << ":" << d.where;
        }
    }
}


TEST_F(ShippedGame, TextFromTheAtlasInOneGlBeginIsTheSameText)
{
    Font& font = *game->font;
    struct Case {
        const char* text;
        float size;
        bool centred;
        double top;  // of the projection: 100 for the ship computer's panels, h for the statistics
    };
    const Case cases[] = {
        {"FPS: 61.2345", 20.0f, false, double(h)},
        {"Projectiles: 1234  Ships: 16", 20.0f, false, double(h)},
        {"Player HP: -0.5 {[(|)]} @#$%^&*~", 20.0f, true, double(h)},
        {"Buy fuel", 1.0f, true, 100.0},
        {"AVWAjgq", 100.0f, false, double(h)},
    };
    for (const Case& c : cases) {
        Difference d = drawnBothWays([&] {
            windowPixels();
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluOrtho2D(0, c.top == h ? w : 100.0, 0, c.top);
            glMatrixMode(GL_MODELVIEW);
            float x = c.top == h ? 37.3f : 20.7f, y = c.top == h ? 411.6f : 50.2f;
            font.displayText(c.text, x, y, c.size, c.centred);
        });
        EXPECT_EQ(d.pixels, 0) << c.text << ":" << d.where;
    }
}

TEST_F(ShippedGame, GatheredShotsAndShipsShowTheSamePictureOnlyWhereOrderCannotShow)
{
    // Shots of every type and ships of every type on top of one another, in the
    // ships' trails: any order that mattered would show.
    WorldState& here = world();
    here.projectiles.clear();
    here.ships.clear();
    for (int i = 0; i < 60; ++i) {
        point at = {400.0f + 7.0f * (i % 10), 300.0f + 5.0f * (i / 10)};
        int type = static_cast<int>(i % WEAPONDATA.size());
        here.projectiles.push_back(Projectile(at, 0.3f * i, here, type, 0.0f, 0.0f, 1, {}));
    }
    const std::vector<shipDataStruct>& types = game->universe->shipTypes;
    testsupport::captureStdout([&] {
        for (size_t i = 0; i < 12; ++i)
            here.ships.push_back(Ship({380.0f + 20.0f * i, 320.0f - 10.0f * i}, types[i % types.size()].name,
                                      static_cast<unsigned>(i % 3), *game->universe));
    });
    const ShotList shots = here.projectiles;
    const ShipList ships = here.ships;
    for (const Blending& c : BLENDINGS) {
        Difference d = drawnBothWays([&] {
            here.projectiles = shots;
            here.ships = ships;
            seedRandom(5);
            worldScene(c, RED);
            testsupport::captureStdout([&] {
                processProjectiles(here, *game->universe, 16, static_cast<int>(testClock));
                processShips(*game->universe, game->universe->player, 16, static_cast<int>(testClock));
            });
        });
        EXPECT_GT(testsupport::litPixels(), 2000) << c.name;
        EXPECT_EQ(d.pixels, 0) << c.name << ":" << d.where;
    }
}

TEST_F(ShippedGame, GatheredExplosionsAndShockwavesShowTheSamePictureOnlyWhereOrderCannotShow)
{
    // Explosions of every age heaped on one another, with shockwave rings among
    // them in the list: a different order of the two pictures would show
    // wherever the blending covers.
    WorldState& here = world();
    here.ships.clear();
    const int now = static_cast<int>(testClock) + 5000;
    auto stage = [&] {
        for (TimerBase* timer : here.timers)
            delete timer;
        here.timers.clear();
        seedRandom(7);
        for (int i = 0; i < 90; ++i) {
            point at = {400.0f + 13.0f * (i % 9), 250.0f + 11.0f * (i / 9)};
            int born = now - 1 - (i * 37) % 1000;
            standardExplosion(at, here, born);
            if (i % 9 == 4)
                here.timers.push_back(new TShockwave(0, born + 2000, 200, born - 300, 2000, at));
        }
    };
    for (const Blending& c : BLENDINGS) {
        Difference d = drawnBothWays([&] {
            stage();
            worldScene(c, GREEN);
            runTimer(now, here);
            // The rings leave their colour current, gathered or not.
            GLfloat colour[4] = {};
            glGetFloatv(GL_CURRENT_COLOR, colour);
            EXPECT_FLOAT_EQ(colour[0], 1.0f) << c.name;
            EXPECT_FLOAT_EQ(colour[3], 0.3f) << c.name;
        });
        EXPECT_GT(testsupport::litPixels(), 20000) << c.name;
        // The rasteriser puts corners on steps of 1/256 pixel, and a corner the
        // processor turned may land one step from where the matrix puts it, so
        // that a pixel centred on that edge changes sides: heaped this deep, a
        // few pixels on the squares' edges may differ by the faint rim of one
        // picture. An order that showed would change thousands.
        EXPECT_LE(d.pixels, 4) << c.name << ":" << d.where;
        EXPECT_LE(d.worst, 6) << c.name << ":" << d.where;
    }
    for (TimerBase* timer : here.timers)
        delete timer;
    here.timers.clear();
}

TEST_F(ShippedGame, GatheredGlowRibbonsShowTheSamePictureOnlyWhereOrderCannotShow)
{
    // Ribbons of the shipped ships' colours winding across one another, with
    // gaps where their owners were hidden, and ribbons too short to draw; a
    // sprite at each owner after its ribbon, as the ship pass draws them, one
    // of them without a picture, so that it shows the colour its ribbon left.
    struct Ribbon {
        int length;
        int hiddenFrom, hiddenTo;  // the samples recorded while the owner was hidden
        int samples;
    };
    const Ribbon ribbons[] = {{40, -1, -1, 60}, {25, 10, 14, 40}, {60, -1, -1, 30}, {30, 0, 50, 60},
                              {12, -1, -1, 1},  {0, -1, -1, 10},  {50, 5, 6, 70},   {35, 20, 40, 45},
                              {20, 2, 21, 21},  {20, 0, 21, 21},  {45, -1, -1, 50}};
    std::vector<GlowTrail> trails;
    std::vector<point> owners;
    const std::vector<shipDataStruct>& types = game->universe->shipTypes;
    for (size_t k = 0; k < std::size(ribbons); ++k) {
        const Ribbon& r = ribbons[k];
        const shipDataStruct& type = types[k % types.size()];
        auto at = [&](int i) {
            float a = 0.13f * static_cast<float>(i) + static_cast<float>(k);
            return point{450.0f + (60.0f + 3.0f * i) * std::cos(a), 300.0f + (40.0f + 2.0f * i) * std::sin(a)};
        };
        trails.push_back(GlowTrail(r.length, at(0), 20, 10.0f, type.red, type.green, type.blue,
                                   game->universe->emitters));
        for (int i = 0; i < r.samples; ++i) {
            trails.back().setVisibility(i < r.hiddenFrom || i >= r.hiddenTo);
            trails.back().update(at(i), 20);
        }
        owners.push_back(at(r.samples));
    }
    for (const Blending& c : BLENDINGS) {
        GLfloat colour[2][4] = {};
        int run = 0;
        Difference d = drawnBothWays([&] {
            worldScene(c, GREEN);
            {
                drawbatch::SpritePass pass;
                for (size_t k = 0; k < trails.size(); ++k) {
                    const uint32_t sprite = k == 2 ? 0 : textureAt(textures, TEXEXPLOSION);
                    trails[k].draw(owners[k]);
                    if (drawbatch::gatherSquare(sprite, owners[k], 30.0f, 0.0f, 1.0f))
                        continue;
                    glBindTexture(GL_TEXTURE_2D, sprite);
                    glPushMatrix();
                    glTranslatef(owners[k].x, owners[k].y, 0.0f);
                    drawTexturedSquare(30.0f);
                    glPopMatrix();
                    glBindTexture(GL_TEXTURE_2D, 0);
                }
            }
            glGetFloatv(GL_CURRENT_COLOR, colour[run++]);
        });
        EXPECT_GT(testsupport::litPixels(), 20000) << c.name;
        EXPECT_EQ(d.pixels, 0) << c.name << ":" << d.where;
        // The last ribbon's colour is left current either way.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(colour[0][i], colour[1][i]) << c.name << ", channel " << i;
    }
}

TEST_F(ShippedGame, ABattlesTrailsShowTheSamePictureAcrossAndBeyondTheViewEdge)
{
    // Trails as a battle leaves them, all over the view, across its edges and
    // beyond: ships just arrived (every sample still at the spot they came in
    // at), ships that waited there and then flew off, ships that stopped on the
    // way and flew on, some hidden for a stretch, and ships standing still as
    // they are drawn. The batched drawing sends only the ends of the runs of
    // unmoved samples and draws the pieces across the edge whole.
    std::mt19937 random(23);
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(random() % 10001) / 10000.0f;
    };
    const std::vector<shipDataStruct>& types = game->universe->shipTypes;
    std::vector<GlowTrail> trails;
    std::vector<point> owners;
    for (int k = 0; k < 160; ++k) {
        const shipDataStruct& type = types[static_cast<size_t>(k) % types.size()];
        const int length = 40 + static_cast<int>(random() % 111);
        point at = {uniform(-300.0f, 1200.0f), uniform(-250.0f, 850.0f)};
        trails.push_back(GlowTrail(length, at, 20, 10.0f, type.red, type.green, type.blue, game->universe->emitters));
        GlowTrail& trail = trails.back();
        const int kind = k % 4;
        const int samples = kind == 0 ? static_cast<int>(random() % 20) : length + static_cast<int>(random() % 60);
        float heading = uniform(0.0f, 6.28f);
        const int waitUntil = kind == 1 ? static_cast<int>(random() % static_cast<unsigned>(samples)) : 0;
        for (int i = 0; i < samples; ++i) {
            // Standing: at the start, or for a stretch on the way.
            const bool standing = i < waitUntil || (kind >= 2 && (i / 13) % 3 == 1);
            if (!standing) {
                heading += uniform(-0.3f, 0.3f);
                const float speed = uniform(0.2f, 9.0f);
                at = {at.x + speed * std::cos(heading), at.y + speed * std::sin(heading)};
            }
            trail.setVisibility(kind != 3 || i % 40 < 30);
            trail.update(at, 20);
        }
        // Every other one stands where its last sample is.
        owners.push_back(k % 2 ? at : point{at.x + 3.0f, at.y - 2.0f});
    }
    struct Camera {
        const char* name;
        point centre;
        float viewHeight;
        float turn;  // degrees about z, after the camera: the unmoved runs are then all sent
    };
    std::vector<Camera> cameras = {{"centred", {450.0f, 300.0f}, 600.0f, 0.0f},
                                   {"close in", {700.0f, 100.0f}, 250.0f, 0.0f},
                                   {"far out", {450.0f, 300.0f}, 1800.0f, 0.0f},
                                   {"turned", {450.0f, 300.0f}, 600.0f, 31.0f}};
    // And the edges in many more places: a piece the driver cuts at the edge
    // may light a pixel on the cut differently from one it draws whole, and
    // that shows in a few of these only.
    for (int i = 0; i < 16; ++i)
        cameras.push_back({"anywhere", {uniform(-200.0f, 1100.0f), uniform(-200.0f, 800.0f)}, uniform(150.0f, 900.0f),
                           0.0f});
    for (const Camera& c : cameras) {
        Difference d = drawnBothWays([&] {
            spriteView(c.centre, c.viewHeight, c.turn, GL_ONE);
            drawbatch::SpritePass pass;
            for (size_t k = 0; k < trails.size(); ++k)
                trails[k].draw(owners[k]);
        });
        EXPECT_GT(testsupport::litPixels(), 30000) << c.name;
        EXPECT_EQ(d.pixels, 0) << c.name << " at " << c.centre.x << ", " << c.centre.y << ":" << d.where;
    }
}

TEST_F(ShippedGame, TheShippedFrameIsTheSamePictureBatched)
{
    // Some fighting first: shots of every weapon, ships and their trails, explosions.
    for (int i = 0; i < 240; ++i) {
        if (i % 30 == 0)
            game->universe->player->setWeapon(static_cast<unsigned>((i / 30) % 7));
        play(16);
    }
    ASSERT_FALSE(world().projectiles.empty());
    ASSERT_GT(world().ships.size(), 5u);
    testsupport::captureStdout([] { game->universe->saveGame("1"); });
    const GameState before = *game;
    const uint32_t start = testClock;
    framesShown.clear();
    keepFrames = true;

    // The same frames from the same saved state, each way; the last of them compared.
    Difference d = drawnBothWays([&] {
        testsupport::captureStdout([] { game->universe->loadGame("1", game->script); });
        *game = before;
        testClock = start;
        seedRandom(11);
        for (int i = 0; i < 3; ++i)
            play(16, true);
    }, [] { return framesShown.back(); });
    keepFrames = false;
    ASSERT_EQ(framesShown.size(), 6u);
    // The frames really are pictures, and they change from frame to frame.
    EXPECT_GT(compare(framesShown[1], framesShown[2]).pixels, 1000);
    EXPECT_EQ(d.pixels, 0) << d.where;
}

TEST_F(ShippedGame, ExplosionsOfTheEventPassReachTheDriverAsGatheredOneByOne)
{
    // Thousands of explosions of every age across and beyond the view's edge,
    // shockwave rings among them: the pass gathers the runs of squares the
    // workers made ready at once, and what reaches the driver must be the very
    // arrays the events give when each gathers its own squares in turn.
    WorldState& here = world();
    here.ships.clear();
    const int now = static_cast<int>(testClock) + 5000;
    auto stage = [&] {
        for (TimerBase* timer : here.timers)
            delete timer;
        here.timers.clear();
        seedRandom(11);
        for (int i = 0; i < 3000; ++i) {
            point at = {-400.0f + 29.0f * static_cast<float>(i % 60), -300.0f + 23.0f * static_cast<float>(i / 60)};
            int born = now - 1 - (i * 37) % 999;
            standardExplosion(at, here, born);
            if (i % 700 == 350)
                here.timers.push_back(new TShockwave(0, born + 2000, 200, born - 300, 2000, at));
        }
    };
    std::vector<unsigned char> byPass, byEvent;
    stage();
    const auto passArrays = arraysOf(
        [&] {
            worldScene(BLENDINGS[0], GREEN);
            runTimer(now, here);
        },
        byPass);
    stage();
    const auto eventArrays = arraysOf(
        [&] {
            worldScene(BLENDINGS[0], GREEN);
            drawbatch::SpritePass pass;
            for (TimerBase* timer : here.timers)
                timer->execute(now, here);
        },
        byEvent);
    EXPECT_GT(testsupport::litPixels(), 100000);
    ASSERT_FALSE(passArrays.empty());
    ASSERT_EQ(passArrays.size(), eventArrays.size());
    for (size_t i = 0; i < passArrays.size(); ++i)
        EXPECT_TRUE(passArrays[i] == eventArrays[i]) << "array " << i << " of " << passArrays[i].size() / 2
                                                     << " and " << eventArrays[i].size() / 2 << " vertices";
    EXPECT_EQ(compare(byPass, byEvent).pixels, 0);
    for (TimerBase* timer : here.timers)
        delete timer;
    here.timers.clear();
}

TEST_F(ShippedGame, PiecesAcrossAndBeyondTheViewEdgeShowTheSamePicture)
{
    // Squares and glow ribbons across every edge of the view and wholly beyond
    // it, among them a ribbon running just outside the top edge whose width
    // reaches in, and squares whose centres lie outside while their corners
    // reach in. The batched drawing parts them by the view and leaves out what
    // lies beyond; the cameras put the edges in different places, and one
    // turns the view, which is then not parted at all.
    struct Square {
        point centre;
        float s;
    };
    std::vector<Square> squares;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 20; ++j)
            squares.push_back({{-300.0f + 63.0f * i, -250.0f + 57.0f * j}, 8.0f + static_cast<float>((i * 7 + j) % 30)});
    for (float s : {10.0f, 25.0f})
        squares.push_back({{825.0f + 0.9f * s, 300.0f}, s});  // the right edge of the centred camera at x = 825
    std::vector<GlowTrail> trails;
    std::vector<point> owners;
    const std::vector<shipDataStruct>& types = game->universe->shipTypes;
    for (size_t k = 0; k < 6; ++k) {
        const shipDataStruct& type = types[k % types.size()];
        auto at = [&](int i) {
            if (k == 0)
                return point{100.0f + 12.0f * static_cast<float>(i), 605.0f};  // 5 beyond the top edge at y = 600
            float a = 0.11f * static_cast<float>(i) + static_cast<float>(k);
            return point{450.0f + (80.0f + 9.0f * i) * std::cos(a), 300.0f + (60.0f + 7.0f * i) * std::sin(a)};
        };
        trails.push_back(GlowTrail(60, at(0), 20, 10.0f, type.red, type.green, type.blue, game->universe->emitters));
        for (int i = 0; i < 60; ++i)
            trails.back().update(at(i), 20);
        owners.push_back(at(60));
    }
    const uint32_t texture = textureAt(textures, TEXEXPLOSION);
    struct Camera {
        const char* name;
        point centre;
        float viewHeight;
        float turn;  // degrees about z, after the camera
        bool lit;
    };
    const Camera cameras[] = {{"centred", {450.0f, 300.0f}, 600.0f, 0.0f, true},
                              {"off to the lower left", {80.0f, -20.0f}, 500.0f, 0.0f, true},
                              {"off to the upper right", {900.0f, 700.0f}, 700.0f, 0.0f, true},
                              {"far out", {450.0f, 300.0f}, 2600.0f, 0.0f, true},
                              {"turned", {450.0f, 300.0f}, 600.0f, 17.0f, true},
                              {"everything beyond", {9000.0f, -9000.0f}, 600.0f, 0.0f, false}};
    for (const Camera& c : cameras) {
        struct State {
            GLint bound = -1;
            GLfloat colour[4] = {};
            GLfloat corner[4] = {};
        } after[2];
        int run = 0;
        Difference d = drawnBothWays([&] {
            spriteView(c.centre, c.viewHeight, c.turn, GL_ONE);
            glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
            // A picture left bound before the pass, as a star's is before the ship pass.
            glBindTexture(GL_TEXTURE_2D, textureAt(textures, TEXBLAST));
            {
                drawbatch::SpritePass pass;
                for (size_t k = 0; k < trails.size(); ++k)
                    trails[k].draw(owners[k]);
                for (size_t i = 0; i < squares.size(); ++i) {
                    const Square& q = squares[i];
                    const float axis = i % 2 ? 1.0f : -1.0f;
                    if (drawbatch::gatherSquare(texture, q.centre, q.s, 0.0f, axis))
                        continue;
                    glBindTexture(GL_TEXTURE_2D, texture);
                    glPushMatrix();
                    glTranslatef(q.centre.x, q.centre.y, 0.0f);
                    drawTexturedSquare(q.s);
                    glPopMatrix();
                    glBindTexture(GL_TEXTURE_2D, 0);
                }
            }
            State& s = after[run++];
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bound);
            glGetFloatv(GL_CURRENT_COLOR, s.colour);
            glGetFloatv(GL_CURRENT_TEXTURE_COORDS, s.corner);
        });
        if (c.lit)
            EXPECT_GT(testsupport::litPixels(), 20000) << c.name;
        else
            EXPECT_EQ(testsupport::litPixels(), 0) << c.name;
        EXPECT_EQ(d.pixels, 0) << c.name << ":" << d.where;
        EXPECT_EQ(after[0].bound, after[1].bound) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(after[0].colour[i], after[1].colour[i]) << c.name << ", colour channel " << i;
            EXPECT_EQ(after[0].corner[i], after[1].corner[i]) << c.name << ", texture corner " << i;
        }
    }
}
