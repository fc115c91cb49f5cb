// Timed events: the ordering of a world's list, the pass that runs and
// removes them, the explosion's life and picture, and the shockwave's growth
// and damage.
#include "timer.h"
#include "timerClasses.h"

#include "ship.h"
#include "testSupport.h"
#include "worldState.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::litAt;
using testsupport::lookAtOrigin;

namespace {

// An event that notes every pass that ran it.
class TProbe : public TimerBase {
public:
    TProbe(int32_t start, int32_t end, std::vector<std::string>& record, std::string label)
        : TimerBase(start, end), log(record), name(std::move(label))
    {
    }
    ~TProbe() override { log.push_back(name + " destroyed"); }
    void execute(int now, WorldState&) override { log.push_back(name + " " + std::to_string(now)); }

private:
    std::vector<std::string>& log;
    std::string name;
};

// A universe with empty data files and one world, for building ships.
class Timers : public ::testing::Test {
protected:
    void SetUp() override
    {
        universe = testsupport::emptyUniverse();
        WEAPONDATA.clear();
    }
    void TearDown() override { WEAPONDATA.clear(); }

    WorldState& world() { return universe->worlds[0]; }
    Ship& addShip(point at)
    {
        testsupport::captureStdout([&] { world().ships.emplace_back(at, "none", 0, *universe); });
        return world().ships.back();
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (TimerBase* t : world().timers)
            out.push_back(std::to_string(t->getStartTime()));
        return out;
    }

    // Declared before the universe so that it outlives the events the world still holds.
    std::vector<std::string> log;
    std::unique_ptr<Universe> universe;
};

} // namespace

TEST_F(Timers, AddTimerKeepsStartOrderWithImmediateEventsInFront)
{
    for (int start : {50, 20, 0, 50, 10, 0, 30})
        addTimer(new TProbe(start, 0, log, std::to_string(start)), world());
    EXPECT_EQ(names(), (std::vector<std::string>{"0", "0", "10", "20", "30", "50", "50"}));
}

TEST_F(Timers, APassRemovesFinishedEventsAndRunsTheNextOnes)
{
    // In list order: finished, running, finished (last), then one not yet due.
    world().timers = {new TProbe(0, 90, log, "old"), new TProbe(0, 0, log, "forever"),
                      new TProbe(0, 100, log, "justEnded"), new TProbe(100, 0, log, "startsNow"),
                      new TProbe(150, 0, log, "later")};
    runTimer(100, world());
    EXPECT_EQ(log, (std::vector<std::string>{"old destroyed", "forever 100", "justEnded 100"}));
    EXPECT_EQ(world().timers.size(), 4u);

    // An event is neither run nor removed in the pass whose clock equals its start;
    // the first one that is not due ends the pass.
    log.clear();
    runTimer(101, world());
    EXPECT_EQ(log, (std::vector<std::string>{"forever 101", "justEnded destroyed", "startsNow 101"}));

    // Removing the last event of the list ends the pass there.
    for (TimerBase* t : world().timers)
        delete t;
    log.clear();
    world().timers = {new TProbe(0, 0, log, "a"), new TProbe(0, 10, log, "b")};
    runTimer(20, world());
    EXPECT_EQ(log, (std::vector<std::string>{"a 20", "b destroyed"}));
    EXPECT_EQ(world().timers.size(), 1u);
}

TEST_F(Timers, ExplosionLivesOneSecondShrinkingAndTurning)
{
    standardExplosion(point{0, 0}, world(), 1000);
    ASSERT_EQ(world().timers.size(), 1u);
    EXPECT_EQ(world().timers.front()->getStartTime(), 0);
    EXPECT_EQ(world().timers.front()->getEndTime(), 2000);

    // An eighth of a second in (half-width 43.75), the first copy has turned
    // 45 degrees one way and the second 22 the other: each reaches a spot that
    // neither the other copy nor an unturned square covers.
    lookAtOrigin();
    runTimer(1125, world());
    EXPECT_TRUE(litAt(55, 0));     // the first copy's corner, on the x axis
    EXPECT_TRUE(litAt(51, 22));    // the second copy's corner, 23 degrees up
    EXPECT_FALSE(litAt(51, -22));  // where it would be had it turned the first copy's way

    // Half-way through its life it is a square of half-width 25: the turn of
    // the first copy is 180 degrees, the second -90, so both are axis-aligned.
    lookAtOrigin();
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    runTimer(1500, world());
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_TRUE(litAt(0, 0));
    EXPECT_TRUE(litAt(22, 22));
    EXPECT_FALSE(litAt(29, 0));
    EXPECT_FALSE(litAt(0, -29));
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(before[i], after[i]);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);

    // The last executed frame is its end (drawn at size 0); the next pass removes it.
    runTimer(2000, world());
    EXPECT_EQ(world().timers.size(), 1u);
    lookAtOrigin();
    runTimer(2001, world());
    EXPECT_TRUE(world().timers.empty());
    EXPECT_FALSE(litAt(0, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Timers, ShockwaveDamagesFromItsFirstPassReachingAShip)
{
    WEAPONDATA.resize(3);
    WEAPONDATA[2].damage = 0.5f;
    Ship& near = addShip(point{100, 0});
    Ship& far = addShip(point{0, -400});
    addTimer(new TShockwave(0, 2000, 200, 0, 2000, point{0, 0}), world());

    lookAtOrigin();
    runTimer(647, world());  // radius 100.93, truncated to 100: not beyond the ship
    EXPECT_FLOAT_EQ(near.hitpoints, 100.0f);
    runTimer(648, world());  // radius 101.09: one millisecond of damage
    EXPECT_FLOAT_EQ(near.hitpoints, 99.5f);
    runTimer(700, world());  // in proportion to the time since the previous pass
    EXPECT_FLOAT_EQ(near.hitpoints, 99.5f - 52 * 0.5f);
    EXPECT_FLOAT_EQ(far.hitpoints, 100.0f);

    // The ring's colour stays current and no texture is left bound.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 0.3f);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    // Its picture at 700 ms reaches about 109 units.
    EXPECT_TRUE(litAt(60, 60));
    EXPECT_FALSE(litAt(0, 160));

    runTimer(2000, world());
    EXPECT_EQ(world().timers.size(), 1u);
    runTimer(2001, world());
    EXPECT_TRUE(world().timers.empty());
}

TEST_F(Timers, ShockwaveWithoutItsProjectileTypeIsHarmless)
{
    WEAPONDATA.resize(2);
    WEAPONDATA[0].damage = WEAPONDATA[1].damage = 5.0f;
    Ship& ship = addShip(point{10, 0});
    addTimer(new TShockwave(0, 2000, 200, 0, 2000, point{0, 0}), world());
    runTimer(500, world());
    runTimer(900, world());
    EXPECT_FLOAT_EQ(ship.hitpoints, 100.0f);
}
