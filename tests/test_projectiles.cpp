// Shots: volleys and their spread, flight and expiry, the harmless first
// 100 ms, hits on the nearer of ship and player, homing locks, fragments and
// shockwaves, and the player's trigger (firing arcs, cooling, the laser).
#include "projectile.h"

#include "planet.h"
#include "player.h"
#include "ship.h"
#include "star.h"
#include "testSupport.h"
#include "timerClasses.h"
#include "worldState.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The direction a shot moves in, clockwise from +y.
float heading(const Projectile& shot) { return std::atan2(shot.xSpd, shot.ySpd); }

// A universe with empty data files and one empty world; the catalogues each
// test needs are filled in by hand.
class Shots : public ::testing::Test {
protected:
    void SetUp() override
    {
        universe = testsupport::emptyUniverse();
        // Factions 1 and 2 are enemies at -100, and 0 is neutral to both. addShip() uses 1 by
        // default and addArmedShot() uses 2, so a shot placed by hand meets an enemy.
        universe->factionRelations = {{0, 0, 0}, {0, 0, -100}, {0, -100, 0}};
        shipType.name = "target";
        shipType.aiType = 0;
        shipType.size = 40;
        // A round number to read damage from: tests subtract what is left from 1000.
        shipType.hitpoints = 1000;
        universe->shipTypes.push_back(shipType);
        // The catalogue is global. Emptying it before and after a test makes type numbers start at
        // 0 here and leaves nothing for other tests.
        WEAPONDATA.clear();
    }
    void TearDown() override { WEAPONDATA.clear(); }

    WorldState& world() { return universe->worlds[0]; }

    // Returns the type's number, its index in WEAPONDATA. Tests keep the number and not a
    // reference, because adding another type may move the elements.
    int addType(const projectileData& type)
    {
        WEAPONDATA.push_back(type);
        return static_cast<int>(WEAPONDATA.size()) - 1;
    }

    // The newest ship is at the front. The returned reference holds while other ships come and go,
    // and ends when this ship is removed or the list is cleared.
    Ship& addShip(point at, unsigned faction = 1)
    {
        testsupport::captureStdout([&] { world().ships.push_front(Ship(at, "target", faction, *universe)); });
        return world().ships.front();
    }

    // Starts the player with 500 hitpoints. The universe's pointer is simply overwritten, so a
    // test that adds a second player deletes the first one beforehand.
    Player& addPlayer(point at, std::vector<uint32_t> armament = {})
    {
        gravTool tool;
        testsupport::captureStdout([&] {
            universe->player = new Player(at, 0.001f, 0.001f, 0.001f, 500.0f, 40.0f, universe->emitters, armament,
                                          tool, "engine", "hull");
        });
        return *universe->player;
    }

    // A shot of a type placed by hand, already flown far enough to hit.
    Projectile& addArmedShot(int type, point at, point velocity)
    {
        world().projectiles.push_front(
            Projectile(at, 0, world(), type, 0, 0, 2, std::vector<short>()));
        Projectile& shot = world().projectiles.front();
        shot.xSpd = velocity.x;
        shot.ySpd = velocity.y;
        // Leaves the shot 200 ms old, past the first 100 ms in which shots do no harm.
        shot.lifetimeRemaining = WEAPONDATA[static_cast<size_t>(type)].lifetime - 200;
        return shot;
    }

    // One projectile pass as the main loop runs it; returns what it printed.
    std::string pass(int dt, int now = 1000)
    {
        return testsupport::captureStdout([&] {
            // An update that returns false ends the shot, and erase gives the next one. Fragments
            // fired during the pass go to the front of the list, behind the iterator, so they are
            // not moved until the next pass.
            for (auto it = world().projectiles.begin(); it != world().projectiles.end();) {
                if (it->update(dt, world(), *universe, now))
                    ++it;
                else
                    it = world().projectiles.erase(it);
            }
        });
    }

    template <class T> int countTimers()
    {
        return static_cast<int>(std::count_if(world().timers.begin(), world().timers.end(),
                                              [](TimerBase* t) { return dynamic_cast<T*>(t) != nullptr; }));
    }

    int countShots(int type)
    {
        return static_cast<int>(std::count_if(world().projectiles.begin(), world().projectiles.end(),
                                              [&](const Projectile& p) { return p.shotType == type; }));
    }

    std::unique_ptr<Universe> universe;
    shipDataStruct shipType;
};

TEST_F(Shots, UniformVolleySpreadsEvenlyAndInheritsTheShootersMotion)
{
    projectileData type;
    type.speed = 1;
    type.numProjectiles = 5;
    // Five shots have four gaps: 0.34888 / 4 = 0.08722 between neighbours, and the outermost lie
    // 0.17444 either side of the aim.
    type.spread = 0.34888f;
    type.uniformSpread = true;
    int t = addType(type);
    projectileSpawn(t, {0.5f, -0.25f}, {10, 20}, 1.0f, world(), 3);

    ASSERT_EQ(world().projectiles.size(), 5u);
    // Each shot goes to the front, so the last one fired comes first.
    const float offsets[] = {0.17444f, 0.08722f, 0.0f, -0.08722f, -0.17444f};
    int i = 0;
    for (const Projectile& shot : world().projectiles) {
        float angle = 1.0f + offsets[i++];
        // At speed 1 the sine and cosine of the heading are the shot's own velocity; the shooter's
        // 0.5 and -0.25 are added on top.
        EXPECT_NEAR(shot.xSpd, std::sin(angle) + 0.5f, 1e-5);
        EXPECT_NEAR(shot.ySpd, std::cos(angle) - 0.25f, 1e-5);
        EXPECT_FLOAT_EQ(shot.position.x, 10);
        EXPECT_EQ(shot.faction, 3);
        EXPECT_EQ(shot.lifetimeRemaining, type.lifetime);
        EXPECT_EQ(shot.targetedShipID, 0u);
        EXPECT_TRUE(shot.personalRelations.empty());
        // The heading follows the actual velocity.
        EXPECT_NEAR(shot.theta, std::atan2(shot.ySpd, -shot.xSpd) - 1.57f, 1e-6);
    }
}

TEST_F(Shots, AFullWorldTakesNoMoreShots)
{
    // A self-fragmenting type doubles its shots each generation; the world stops them at its limit.
    projectileData type;
    type.numProjectiles = 100;
    int t = addType(type);
    // Rounding down loses less than one volley and five more are added, so the volleys ask for
    // more than the limit whatever its value, even one that is not a multiple of 100.
    for (size_t i = 0; i < MOSTPROJECTILESINAWORLD / 100 + 5; ++i)
        projectileSpawn(t, {0, 0}, {0, 0}, 0.0f, world(), 0);
    EXPECT_EQ(world().projectiles.size(), MOSTPROJECTILESINAWORLD);
}

TEST_F(Shots, RandomSpreadStepsBy1Over50AndTooSmallASpreadFiresStraight)
{
    struct Case {
        float spread;
        bool uniform;
        int count;
    };
    // A single shot of a uniform type spreads at random too.
    const Case cases[] = {{0.1f, false, 200}, {0.1f, true, 1}, {0.01f, false, 20}, {0.0f, false, 4}};
    for (const Case& c : cases) {
        world().projectiles.clear();
        WEAPONDATA.clear();
        projectileData type;
        type.speed = 1;
        type.numProjectiles = c.count;
        type.spread = c.spread;
        type.uniformSpread = c.uniform;
        int t = addType(type);
        // A fixed seed gives the same draws on each run, so the count of distinct steps below
        // cannot change by chance.
        seedRandom(7);
        projectileSpawn(t, {0, 0}, {0, 0}, 0.0f, world(), 0);
        ASSERT_EQ(world().projectiles.size(), static_cast<size_t>(c.count));
        // A spread of 0.1 gives 5 steps, with headings -0.05, -0.03, -0.01, 0.01 and 0.03. A
        // spread of 0.01 gives 0.5, cut to 0, and then all shots share the heading -0.005.
        int steps = static_cast<int>(c.spread * 50);
        std::vector<int> seen;
        for (const Projectile& shot : world().projectiles) {
            // Adding half the spread undoes the centring, and multiplying by 50 turns the heading
            // into a step number that must be whole.
            float offset = heading(shot) + c.spread / 2;
            float r = offset * 50;
            EXPECT_NEAR(r, std::round(r), 1e-3) << "spread " << c.spread;
            int step = static_cast<int>(std::lround(r));
            EXPECT_GE(step, 0);
            // With no steps at all, step 0 is still allowed: that is the one heading such a volley
            // has.
            EXPECT_LT(step, std::max(steps, 1));
            if (std::find(seen.begin(), seen.end(), step) == seen.end())
                seen.push_back(step);
        }
        if (c.count == 200) {
            EXPECT_EQ(seen.size(), 5u) << "every step of a 0.1 spread turns up in 200 shots";
        }
    }
}

TEST_F(Shots, NoShotsForAnEmptyVolleyOrATypeThatDoesNotExist)
{
    projectileData type;
    type.numProjectiles = 0;
    int t = addType(type);
    projectileSpawn(t, {0, 0}, {0, 0}, 0.0f, world(), 0);
    // One past the last type and one below the first: the two nearest numbers that name nothing.
    projectileSpawn(t + 1, {0, 0}, {0, 0}, 0.0f, world(), 0);
    projectileSpawn(-1, {0, 0}, {0, 0}, 0.0f, world(), 0);
    EXPECT_TRUE(world().projectiles.empty());

    // A shot of a type that is gone (as a save could carry) is dropped on its first update.
    world().projectiles.push_front(Projectile({0, 0}, 0, world(), 99, 0, 0, 0, std::vector<short>()));
    EXPECT_EQ(pass(16), "");
    EXPECT_TRUE(world().projectiles.empty());
}

TEST_F(Shots, AimedVolleyPointsAtTheTargetOrStraightUpWhenTheTargetIsTheShooter)
{
    projectileData type;
    type.speed = 2;
    int t = addType(type);
    // Given a point instead of an angle, the volley aims from the shooter's position to that
    // point.
    projectileSpawn(t, {0, 0}, {100, 100}, point{100, 300}, world(), 0);
    projectileSpawn(t, {0, 0}, {100, 100}, point{400, 100}, world(), 0);
    projectileSpawn(t, {0, 0}, {100, 100}, point{100, 100}, world(), 0);
    std::vector<float> headings;
    for (const Projectile& shot : world().projectiles)
        headings.push_back(heading(shot));
    ASSERT_EQ(headings.size(), 3u);
    // The list runs from the last shot fired to the first, so index 0 is the shot whose target was
    // the shooter itself.
    EXPECT_FLOAT_EQ(headings[0], 0.0f);
    EXPECT_NEAR(headings[1], 1.57f, 1e-5);
    // Aiming takes 1.57 for a quarter turn, so a target straight above gives about -0.0008 and not
    // exactly 0. The expected value carries the same difference.
    EXPECT_NEAR(headings[2], 1.57f - 1.5707963f, 1e-5);
}

TEST_F(Shots, ExpiryOfAShortLivedTypeAndAShotThatNeverExpires)
{
    projectileData shortLived;
    shortLived.speed = 1;
    shortLived.lifetime = 50;
    int s = addType(shortLived);
    projectileData forever;
    forever.speed = 0.001f;
    forever.lifetime = -1;
    int f = addType(forever);

    // A ship right in the short shot's path is never hit: the shot dies first.
    Ship& ship = addShip({0, 30});
    projectileSpawn(s, {0, 0}, {0, 0}, 0.0f, world(), 0);
    // A shot dies when its time left is less than the frame: 50 < 51 ends it before it moves,
    // although the ship 30 units ahead lies on its way.
    pass(51);
    EXPECT_EQ(countShots(s), 0);

    projectileSpawn(s, {0, 0}, {0, 0}, 0.0f, world(), 0);
    pass(50);
    EXPECT_EQ(countShots(s), 1) << "50 ms left is not less than a 50 ms frame";
    pass(1);
    EXPECT_EQ(countShots(s), 0) << "0 ms left runs out in any frame";
    EXPECT_FLOAT_EQ(ship.hitpoints, 1000);

    // Heading 3.14 leads down, away from the ship above. 5000 frames of 1000 ms at speed 0.001
    // carry the shot 5000 units.
    projectileSpawn(f, {0, 0}, {0, 0}, 3.14f, world(), 0);
    for (int i = 0; i < 5000; ++i)
        pass(1000);
    EXPECT_EQ(countShots(f), 1);
    // The time left must stay negative, since that is what marks a shot that does not expire.
    EXPECT_LT(world().projectiles.front().lifetimeRemaining, 0);
}

TEST_F(Shots, DeathRaisesItsEventOrFiresItsFragmentsButNotBoth)
{
    projectileData fragment;
    fragment.numProjectiles = 3;
    fragment.spread = 1.0f;
    int frag = addType(fragment);

    struct Case {
        int effect;
        int fragments;
        int shockwaves;
        const char* printed;
    };
    // Effect 0 leaves the death to the fragments. Another number raises its event instead, so even
    // the unknown 7, which only prints a message, fires none.
    const Case cases[] = {
        {0, 3, 0, ""},
        {1, 0, 1, ""},
        {7, 0, 0, "Bad eventNum value in projectileEvent 7\n"},
    };
    for (const Case& c : cases) {
        world().projectiles.clear();
        // The world's timers are plain pointers, so clearing the list alone would leak them.
        for (TimerBase* timer : world().timers)
            delete timer;
        world().timers.clear();
        projectileData dying;
        dying.speed = 1;
        // 10 ms is less than the 16 ms frame, so the shot dies in its first pass.
        dying.lifetime = 10;
        dying.onDeathEffect = c.effect;
        dying.onDeathFragment = frag;
        int d = addType(dying);
        projectileSpawn(d, {0, 0}, {0, 0}, 0.0f, world(), 0);
        EXPECT_EQ(pass(16), c.printed);
        EXPECT_EQ(countShots(d), 0);
        EXPECT_EQ(countShots(frag), c.fragments) << "effect " << c.effect;
        EXPECT_EQ(countTimers<TShockwave>(), c.shockwaves) << "effect " << c.effect;
    }
}

TEST_F(Shots, PointBlankShotsPassThroughDuringTheirFirst100ms)
{
    projectileData type;
    type.speed = 1;
    type.size = 5;
    int t = addType(type);
    // The shot covers 20 units a frame: frame three takes it from 40 to 60, past this ship at 50,
    // and after six frames it is at 120, short of 135.
    Ship& nearShip = addShip({0, 50});
    Ship& farShip = addShip({0, 135});
    projectileSpawn(t, {0, 0}, {0, 0}, 0.0f, world(), 0);

    // 20 ms frames: the shot flies through the near ship in its third frame.
    for (int frame = 0; frame < 6; ++frame)
        pass(20);
    EXPECT_EQ(countShots(t), 1);
    EXPECT_FLOAT_EQ(nearShip.hitpoints, 1000);
    // The seventh frame (120..140) is the first armed one and reaches the far ship.
    pass(20);
    EXPECT_EQ(countShots(t), 0);
    // The type leaves its damage at the default, which this check takes to be 10.
    EXPECT_FLOAT_EQ(farShip.hitpoints, 990);
    EXPECT_EQ(countTimers<TExplosion>(), 1);
}

TEST_F(Shots, HitGoesToTheNearerOfShipAndPlayerAndATieToTheShip)
{
    projectileData type;
    type.size = 5;
    type.damage = 30;
    int t = addType(type);
    // A shot without damage is still used up by what it hits, but hurts nothing and makes no
    // explosion.
    projectileData harmless = type;
    harmless.damage = 0;
    int h = addType(harmless);

    // Nearness counts from where the shot ends the frame, at (0, 0). With the ship at -150 and the
    // player at -50 the distances are 150 and 50, so the player is hit, although the shot passed
    // the ship first. At (-100, 10) and (-100, -10) they are equal and the ship takes it.
    struct Case {
        int type;
        point ship;
        point player;
        float shipDamage;
        float playerDamage;
        int explosions;
    };
    // The shot flies from (-200, 0) to (0, 0) in one frame.
    const Case cases[] = {
        {t, {-150, 0}, {-50, 0}, 0, 30, 1},
        {t, {-50, 0}, {-150, 0}, 30, 0, 1},
        {t, {-100, 10}, {-100, -10}, 30, 0, 1},
        {t, {5000, 0}, {-100, 0}, 0, 30, 1},
        {t, {-100, 0}, {5000, 0}, 30, 0, 1},
        {h, {-100, 0}, {5000, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        world().ships.clear();
        world().projectiles.clear();
        for (TimerBase* timer : world().timers)
            delete timer;
        world().timers.clear();
        // addPlayer() only replaces the pointer, so the player of the case before is freed here.
        delete universe->player;
        Player& player = addPlayer(c.player);
        Ship& ship = addShip(c.ship);
        // 10 units per ms over the 20 ms frame make the 200 units from -200 to 0.
        addArmedShot(c.type, {-200, 0}, {10, 0});
        pass(20);
        EXPECT_TRUE(world().projectiles.empty()) << "a hit or an absorbed shot is gone";
        EXPECT_FLOAT_EQ(1000 - ship.hitpoints, c.shipDamage) << c.ship.x << " " << c.player.x;
        EXPECT_FLOAT_EQ(500 - player.hitpoints, c.playerDamage) << c.ship.x << " " << c.player.x;
        EXPECT_EQ(countTimers<TExplosion>(), c.explosions);
    }
}

TEST_F(Shots, HitFiresFragmentsAndRaisesAShockwave)
{
    projectileData fragment;
    fragment.numProjectiles = 4;
    int frag = addType(fragment);
    projectileData type;
    type.onHitEffect = 1;
    // Unlike a death, a hit both raises its event and fires its fragments.
    type.onHitFragment = frag;
    int t = addType(type);
    projectileData broken = type;
    broken.onHitFragment = 42;  // names no type: nothing is fired
    int b = addType(broken);

    addShip({-100, 0});
    addArmedShot(t, {-200, 0}, {10, 0});
    pass(20, 5000);
    EXPECT_EQ(countShots(t), 0);
    EXPECT_EQ(countShots(frag), 4);
    EXPECT_EQ(countTimers<TShockwave>(), 1);
    EXPECT_EQ(countTimers<TExplosion>(), 1);
    for (const Projectile& shot : world().projectiles) {
        // Fragments start where the shot's move ended, at 0, and not at the ship at -100. They are
        // still there because they do not move in the pass that fired them.
        EXPECT_FLOAT_EQ(shot.position.x, 0);
        EXPECT_EQ(shot.faction, 2) << "fragments carry the shooter's faction";
    }

    world().projectiles.clear();
    addArmedShot(b, {-200, 0}, {10, 0});
    pass(20, 5000);
    EXPECT_TRUE(world().projectiles.empty());
    // The timers were not cleared in between: one shockwave from the first hit and one from this,
    // so a bad fragment type does not hold back the event.
    EXPECT_EQ(countTimers<TShockwave>(), 2);
}

TEST_F(Shots, HomingLockHoldsToTwiceTheRangeAndIsRetakenAFrameAfterItDrops)
{
    projectileData type;
    type.speed = 0;
    type.lifetime = -1;
    // A lock is taken within 1000 and held to 2000. The ships stand at 1500, 900 and 950, so one
    // is out of reach for a new lock but near enough to keep one.
    type.homingRange = 1000;
    type.turnSpeed = 0.001f;
    int t = addType(type);
    Ship& far = addShip({0, 1500});
    Ship& nearer = addShip({0, -900});
    Ship& other = addShip({0, 950});
    world().projectiles.push_front(Projectile({0, 0}, 0, world(), t, 0, 0, 0, std::vector<short>()));
    Projectile& shot = world().projectiles.front();

    pass(1);
    EXPECT_EQ(shot.targetedShipID, static_cast<uint32_t>(nearer.getID())) << "the nearest in range is taken";

    // The lock is set by hand, because at 1500 the shot would not choose this ship itself. The
    // nearer ship at 900 must not take the lock over.
    shot.targetedShipID = static_cast<uint32_t>(far.getID());
    // Homing pushes the shot a little in each pass, so it is put back to keep the distances exact.
    shot.position = {0, 0};
    pass(1);
    EXPECT_EQ(shot.targetedShipID, static_cast<uint32_t>(far.getID())) << "1.5 x the range keeps the lock";

    far.position = {0, 2100};
    shot.position = {0, 0};
    pass(1);
    EXPECT_EQ(shot.targetedShipID, 0u) << "2.1 x the range drops it, and nothing else is taken that frame";
    shot.position = {0, 0};
    pass(1);
    EXPECT_EQ(shot.targetedShipID, static_cast<uint32_t>(nearer.getID()));

    // A target that left the world is dropped too.
    world().ships.remove_if([&](const Ship& s) { return s.getID() == nearer.getID(); });
    shot.position = {0, 0};
    pass(1);
    EXPECT_EQ(shot.targetedShipID, 0u);
    shot.position = {0, 0};
    pass(1);
    EXPECT_EQ(shot.targetedShipID, static_cast<uint32_t>(other.getID()));
}

TEST_F(Shots, HomingTurnsAtMostTurnSpeedPerMsAndDrags)
{
    projectileData type;
    type.speed = 1;
    type.homingRange = 1000;
    type.turnSpeed = 0.001f;
    int t = addType(type);
    // The ship is a quarter turn away, far more than one frame allows, so the limit decides the
    // turn.
    addShip({500, 0});
    projectileSpawn(t, {0, 0}, {0, 0}, 0.0f, world(), 0);
    Projectile& shot = world().projectiles.front();
    float before = shot.theta;
    pass(10);
    // 10 ms at 0.001 per ms allow a turn of 0.01.
    EXPECT_NEAR(shot.theta, before + 0.01f, 1e-6);
    // Drag takes 0.003 per ms, which leaves 0.97 after 10 ms. The push of 0.01 along the new
    // heading is added before it, so the upward speed is about 1.01 * 0.97 = 0.98.
    float drag = 1 - 10 * 0.003f;
    EXPECT_NEAR(shot.xSpd, std::sin(shot.theta) * 0.01f * drag, 1e-6);
    EXPECT_NEAR(shot.ySpd, (1 + std::cos(shot.theta) * 0.01f) * drag, 1e-6);
}

TEST_F(Shots, HomingTurnsTheShortWayRoundAcrossNorth)
{
    // Headings either side of straight up: the short way from one to the
    // other crosses 0, the long way goes round through south.
    struct Case {
        float heading;
        float targetHeading;
        float expected;
    } cases[] = {
        {0.1f, 5.9f, 0.09f},  // the target just left of north: turn left, below 0.1
        {5.9f, 0.1f, 5.91f},  // the target just right of north: turn right, past 5.9
    };
    projectileData type;
    type.speed = 1;
    type.homingRange = 1000;
    // One frame of 10 ms turns by 0.01. From 0.1 to 5.9 is about 0.48 across north but 5.8 the
    // other way, so the shot goes down to 0.09, and the mirrored case goes up to 5.91.
    type.turnSpeed = 0.001f;
    int t = addType(type);
    for (const Case& c : cases) {
        world().ships.clear();
        world().projectiles.clear();
        // Sine for x and cosine for y, because headings run clockwise from +y; this puts the ship
        // 500 units away in the wanted direction.
        addShip({std::sin(c.targetHeading) * 500, std::cos(c.targetHeading) * 500});
        projectileSpawn(t, {0, 0}, {0, 0}, 0.0f, world(), 0);
        Projectile& shot = world().projectiles.front();
        // Set after the spawn, which derives the heading from the velocity. The shot still flies
        // straight up; only where it points is changed.
        shot.theta = c.heading;
        pass(10);
        EXPECT_NEAR(shot.theta, c.expected, 1e-4) << "from " << c.heading << " towards " << c.targetHeading;
    }
}

TEST_F(Shots, TextureOutsideTheListDrawsUntextured)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel in a 1280 x 1024 viewport, so a shot at (300, 300) is read back at the
    // same numbers.
    glOrtho(0, 1280, 0, 1024, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);

    GLuint red = 0;
    glGenTextures(1, &red);
    glBindTexture(GL_TEXTURE_2D, red);
    const unsigned char pixel[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The default minifying filter wants mipmaps. This texture has a single level and would count
    // as incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The list is global, so the loaded textures are set aside and put back before the checks.
    std::vector<uint32_t> saved = projTextures;
    projTextures = {red};

    projectileData inList;
    // At speed 0 the shots stay where they are spawned, so the pixels read below lie at their
    // centres.
    inList.speed = 0;
    inList.size = 20;
    int a = addType(inList);
    projectileData outside = inList;
    // The list holds one texture, number 0, so 5 lies past its end.
    outside.texture = 5;
    int b = addType(outside);
    glColor4f(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    projectileSpawn(a, {0, 0}, {300, 300}, 0.0f, world(), 0);
    projectileSpawn(b, {0, 0}, {600, 300}, 0.0f, world(), 0);
    // The update also draws the shot, so one pass is enough to put both on the screen.
    pass(16);
    // Both pixels are read before the clean-up clears the frame. The checks come last, so a
    // failing one leaves no GL state behind.
    testsupport::Rgb inside = testsupport::readPixel(300, 300);
    testsupport::Rgb plain = testsupport::readPixel(600, 300);
    projTextures = saved;
    glDeleteTextures(1, &red);
    glDisable(GL_TEXTURE_2D);
    glClear(GL_COLOR_BUFFER_BIT);

    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(plain.r, 255);
    EXPECT_EQ(plain.g, 255) << "texture 0: the quad takes the current colour";
}

// The player's trigger.
class Trigger : public Shots {
protected:
    void SetUp() override
    {
        // The base set-up empties the catalogue, so it has to run first. The types added after it
        // are then 0 (slow), 1 (laser) and 2 (quick), the numbers the tests put in the armament.
        Shots::SetUp();
        projectileData slow;
        slow.cooldown = 500;
        slow.speed = 1;
        addType(slow);
        projectileData laser;
        laser.damage = 2;
        addType(laser);
        projectileData quick;
        quick.cooldown = 300;
        quick.speed = 1;
        addType(quick);
    }

    // Runs the trigger once; returns what it printed.
    std::string shoot(Player& player, point aim, int dt = 16)
    {
        return testsupport::captureStdout([&] { player.shoot(0, world(), aim, dt); });
    }
};

TEST_F(Trigger, FiringArcThroughTheNoseAndAnOrdinaryArc)
{
    struct Case {
        float minAngle;
        float maxAngle;
        float aimDegrees;  // counter-clockwise from the nose
        bool fires;
    };
    // The bounds are radians clockwise from the nose, while the aim is counter-clockwise. Aim -45
    // is 0.785, inside 0.5..1.0. With 4.71..1.57 the arc runs through the nose: aim 80 is 280
    // degrees or 4.89 and fires, aim 100 is 260 degrees or 4.54 and does not. One negative bound
    // lifts the limit: 0.5..-1.0 fires straight ahead.
    const Case cases[] = {
        {4.71f, 1.57f, 0, true},      {4.71f, 1.57f, 80, true},   {4.71f, 1.57f, -80, true},
        {4.71f, 1.57f, 100, false},   {4.71f, 1.57f, -100, false}, {4.71f, 1.57f, 180, false},
        {0.5f, 1.0f, -45, true},      {0.5f, 1.0f, 45, false},    {0.5f, 1.0f, 0, false},
        {-1.0f, -1.0f, 180, true},    {0.5f, -1.0f, 0, true},
    };
    for (const Case& c : cases) {
        WEAPONDATA[0].minAngle = c.minAngle;
        WEAPONDATA[0].maxAngle = c.maxAngle;
        world().projectiles.clear();
        delete universe->player;
        // A new player for each case, so the cooldown of the shot before does not hold this one
        // back.
        Player& player = addPlayer({100, 100}, {0});
        // A turned ship shows that the arc follows the nose and not a fixed direction of the
        // world.
        player.theta = 0.3f;
        // 0.0174533 turns degrees into radians. The player's angle runs counter-clockwise from +x,
        // hence cosine for x and sine for y.
        float a = player.theta + c.aimDegrees * 0.0174533f;
        shoot(player, {100 + 1000 * std::cos(a), 100 + 1000 * std::sin(a)});
        EXPECT_EQ(world().projectiles.size(), c.fires ? 1u : 0u)
            << c.minAngle << ".." << c.maxAngle << " at " << c.aimDegrees;
        // A failed EXPECT does not end the test, so the list is checked again before front() is
        // used.
        if (c.fires && !world().projectiles.empty()) {
            // The shot leaves towards the aim point.
            const Projectile& shot = world().projectiles.front();
            EXPECT_NEAR(shot.xSpd, std::cos(a), 1e-4);
            EXPECT_NEAR(shot.ySpd, std::sin(a), 1e-4);
        }
    }
}

TEST_F(Trigger, EachSlotCoolsOnItsOwnAcrossWeaponSwitches)
{
    // Slot 0 holds type 0 with a 500 ms cooldown, slot 1 holds type 2 with 300 ms.
    Player& player = addPlayer({0, 0}, {0, 2});
    // The slots cool in the player's update, so time passes for them only through this helper and
    // not between two calls of shoot().
    auto frame = [&](int dt) { testsupport::captureStdout([&] { player.update(dt, {0, 0}, 0, world()); }); };
    point aim = {0, 1000};

    shoot(player, aim);
    EXPECT_EQ(countShots(0), 1) << "a weapon is ready the first time it is used";
    shoot(player, aim);
    EXPECT_EQ(countShots(0), 1);
    frame(200);
    player.setWeapon(1);
    shoot(player, aim);
    EXPECT_EQ(countShots(2), 1);
    player.setWeapon(0);
    shoot(player, aim);
    EXPECT_EQ(countShots(0), 1) << "200 ms of a 500 ms cooldown";
    // Slot 0 now has 200 + 300 = 500 ms behind it and slot 1 has 300, so both are exactly ready.
    frame(300);
    shoot(player, aim);
    EXPECT_EQ(countShots(0), 2) << "the slot kept cooling while the other one was selected";
    player.setWeapon(1);
    shoot(player, aim);
    EXPECT_EQ(countShots(2), 2);
    // Both slots have just fired and read 0: the value is the time since the last shot and not the
    // time still to wait.
    EXPECT_EQ(player.gunCooling, (std::vector<uint32_t>{0, 0}));
}

TEST_F(Trigger, NothingFiresWithKeysOffOrABadSlot)
{
    Player& player = addPlayer({0, 0}, {0});
    player.keysOn = false;
    EXPECT_EQ(shoot(player, {0, 100}), "");
    player.keysOn = true;
    // The only slot is 0, so 3 names none; that is reported, while switched-off keys and an
    // unknown weapon type stay silent.
    player.activeWeaponIndex = 3;
    EXPECT_EQ(shoot(player, {0, 100}), "Bad weapon selection 3\n");
    player.armament = {77};
    // The slot is valid again, so only the unknown type 77 is left to stop the shot.
    player.activeWeaponIndex = 0;
    EXPECT_EQ(shoot(player, {0, 100}), "");
    EXPECT_TRUE(world().projectiles.empty());
}

TEST_F(Trigger, LaserIsStoppedByAPlanetAndBurnsAShipInFrontOfIt)
{
    Player& player = addPlayer({-3000, 0}, {1});
    Star star({0, 20000}, 10, 0.000001f, 0, "Star");
    testsupport::captureStdout([&] {
        star.addPlanet(Planet(0, 200, 0.000001f, 20000, 0, -90, 0, 0, 0, "Rock"));
    });
    star.skipTime(0);
    world().stars.push_back(star);
    // Read back from the world's own star, so the aim does not depend on working out the orbit by
    // hand.
    point planet = world().stars[0].getPlanets()[0].getPosition();
    // A point on the line from the player through the planet: 0 is the player, 1 the planet, 0.5
    // halfway and 1.5 behind it.
    auto along = [&](float f) {
        return point{player.position.x + (planet.x - player.position.x) * f,
                     player.position.y + (planet.y - player.position.y) * f};
    };
    Ship& beyond = addShip(along(1.5f));
    Ship& inFront = addShip(along(0.5f));

    for (int i = 0; i < 3; ++i)
        shoot(player, planet, 16);
    // The laser's damage is per millisecond: 3 frames * 2 * 16 ms = 96, which leaves 904.
    EXPECT_FLOAT_EQ(inFront.hitpoints, 1000 - 3 * 2 * 16);
    EXPECT_FLOAT_EQ(beyond.hitpoints, 1000);
    EXPECT_TRUE(inFront.personalRelations.empty()) << "the beam makes no one resent anyone";

    // Ends the reference inFront, which must not be used from here on.
    world().ships.remove_if([&](const Ship& s) { return s.getID() == inFront.getID(); });
    shoot(player, planet, 16);
    EXPECT_FLOAT_EQ(beyond.hitpoints, 1000) << "the planet is nearer than the ship behind it";
    // The beam hurts directly and puts no shot into the world.
    EXPECT_TRUE(world().projectiles.empty());

    // The planets belong to their star and go with it.
    world().stars.clear();
    shoot(player, planet, 10);
    // 10 ms at 2 per ms take 20 from the ship's untouched 1000.
    EXPECT_FLOAT_EQ(beyond.hitpoints, 980) << "with the planet gone the beam reaches it";
}

TEST_F(Shots, ShockwaveEventLastsTwoSecondsFromNow)
{
    // Event 0 means no event: nothing is added and nothing is printed.
    EXPECT_FALSE(projectileEvent(world(), {5, 5}, 0, 100));
    EXPECT_TRUE(world().timers.empty());
    EXPECT_FALSE(projectileEvent(world(), {5, 5}, 1, 100));
    ASSERT_EQ(countTimers<TShockwave>(), 1);
    EXPECT_EQ(world().timers.front()->getStartTime(), 0);
    // The end is the given time plus 2000 ms: 100 + 2000 = 2100. The start time reads 0 although
    // the event was raised at 100.
    EXPECT_EQ(world().timers.front()->getEndTime(), 2100);
    std::string printed = testsupport::captureStdout([&] { EXPECT_FALSE(projectileEvent(world(), {5, 5}, -3, 0)); });
    EXPECT_EQ(printed, "Bad eventNum value in projectileEvent -3\n");
}

} // namespace
