// The galaxy loader: emitters, factions and relations, projectile and ship
// types, worlds with their stars, planets and wormholes, the player's start,
// and the outline of the universe file.
#include "loadGalaxy.h"

#include "planet.h"
#include "player.h"
#include "star.h"
#include "testSupport.h"
#include "worldState.h"
#include "wormhole.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>

namespace {

using testsupport::DataFiles;
using testsupport::linesStartingWith;

// A universe built from inline files in a directory of its own, which stays
// the working directory while the test runs.
class GalaxyTest : public ::testing::Test {
protected:
    // WEAPONDATA is a global outside the universe, so entries from another test would survive into
    // this one. The tests below count on index 0 being the first type of their own projectile
    // file.
    void SetUp() override { WEAPONDATA.clear(); }
    // The universe goes first, while its own directory is still the working directory. The global
    // weapon list needs clearing separately, because destroying the universe is not what empties
    // it here.
    void TearDown() override
    {
        universe.reset();
        work.reset();
        WEAPONDATA.clear();
    }

    // Writes the files and constructs the universe (nothing built yet).
    void open(const DataFiles& files)
    {
        // The directory has to be entered before the Universe is constructed, so that relative
        // file names resolve to the files just written and not to whatever directory the test
        // program was started in.
        work = std::make_unique<testsupport::ScopedWorkDir>(files.write("galaxy"));
        testsupport::captureStdout([&] { universe = std::make_unique<Universe>(); });
    }

    // Opens the files and runs initializeStars; returns what it printed.
    std::string load(const DataFiles& files, lua_State* L = nullptr)
    {
        // Success and text are kept apart: the return value of initializeStars goes into built,
        // the captured output goes back to the caller. A test that calls open() alone leaves built
        // at false.
        open(files);
        return testsupport::captureStdout([&] { built = initializeStars(*universe, L); });
    }

    // Held by pointer so that open() can enter the directory in the middle of a test and TearDown
    // can leave it at a chosen moment.
    std::unique_ptr<testsupport::ScopedWorkDir> work;
    std::unique_ptr<Universe> universe;
    bool built = false;
};

} // namespace

// The match is exact and case-sensitive: "Friendly" is not "friendly". Text that fails to decode
// still gives a usable value, 0, the same as "neutral", so the printed line is what tells the two
// apart.
TEST(Relationships, DecodeTheThreeAttitudesAndReportAnythingElse)
{
    struct Case {
        const char* text;
        int16_t value;
        const char* printed;
    } cases[] = {
        {"friendly", 100, ""},
        {"hostile", -100, ""},
        {"neutral", 0, ""},
        {"Friendly", 0, "Relationship decode error: Friendly\n"},
        {"", 0, "Relationship decode error: \n"},
    };
    for (const Case& c : cases) {
        // 1 is none of the expected results, so a 0 below can't be left over from the
        // initialisation.
        int16_t value = 1;
        std::string out = testsupport::captureStdout([&] { value = decodeRelationship(c.text); });
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(out, c.printed) << c.text;
    }
}

// A row belongs to the faction that holds the relation element, a column to the faction it names.
// C's friendliness to A therefore sets row 2, column 0 to 100, while row 0, column 2 ends at 0
// from A's own later "neutral". The others element adds no faction and no relation, though it has
// the same shape as one.
TEST_F(GalaxyTest, RelationsAreOneWayAndTheLaterOneWins)
{
    DataFiles files;
    files.relations = R"(<relations>
        <faction name="A">
          <relation name="B" attitude="hostile"/>
          <relation name="C" attitude="friendly"/>
          <relation name="C" attitude="neutral"/>
          <relation name="Nobody" attitude="bogus"/>
          <relation name="B" attitude="grumpy"/>
        </faction>
        <faction name="B"/>
        <faction name="C"><relation name="A" attitude="friendly"/></faction>
        <others name="Z"><relation name="A" attitude="hostile"/></others>
      </relations>)";
    std::string out = load(files);
    ASSERT_TRUE(built);
    EXPECT_EQ(universe->factionNames, (std::vector<std::string>{"A", "B", "C"}));
    std::vector<std::vector<int16_t>> expected = {{0, 0, 0}, {0, 0, 0}, {100, 0, 0}};
    // A's hostility to B was then overwritten by the undecodable attitude, which reads neutral.
    EXPECT_EQ(universe->factionRelations, expected);
    // "bogus" is missing from the list because its relation names a faction that doesn't exist,
    // and such a relation is dropped without its attitude being reported. Only the attitude aimed
    // at the known faction B is.
    EXPECT_EQ(linesStartingWith(out, "Relationship"),
              (std::vector<std::string>{"Relationship decode error: grumpy"}));
}

// In the test above A's row ends as all zeros, so this one shows that a hostile value does reach
// the table: row 0, column 1 holds -100, and B's view of A in row 1, column 0 stays 0.
TEST_F(GalaxyTest, ASingleHostileRelationSetsOneEntry)
{
    DataFiles files;
    files.relations = R"(<relations><faction name="A"><relation name="B" attitude="hostile"/></faction>
        <faction name="B"/><faction name="C"/></relations>)";
    load(files);
    std::vector<std::vector<int16_t>> expected = {{0, -100, 0}, {0, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(universe->factionRelations, expected);
}

// The factions are A, B, A at indexes 0, 1, 2. The holder of a relation resolves to the last
// match, so the first A's hostility lands in row 2 and row 0 stays empty. The target resolves to
// each match, so columns 0 and 2 are both filled: -100 in row 2, and 100 in row 1 for B.
TEST_F(GalaxyTest, DuplicateFactionNamesFillTheLastRowAndEveryColumn)
{
    DataFiles files;
    files.relations = R"(<relations>
        <faction name="A"><relation name="A" attitude="hostile"/></faction>
        <faction name="B"><relation name="A" attitude="friendly"/></faction>
        <faction name="A"/>
      </relations>)";
    load(files);
    std::vector<std::vector<int16_t>> expected = {{0, 0, 0}, {100, 0, 100}, {-100, 0, -100}};
    EXPECT_EQ(universe->factionRelations, expected);
}

// The first projectile has no attributes and shows the defaults; the second sets nearly all of
// them. The foreign element between them takes no index, so Arc is entry 1, which matters because
// weapons are referred to by their index in this list.
TEST_F(GalaxyTest, ProjectileTypesTakeTheirAttributesOrTheDefaults)
{
    DataFiles files;
    files.projectiles = R"(<projectiles>
        <projectile/>
        <notAProjectile name="skipped"/>
        <projectile name="Arc" cooldown="250.9" speed="2" lifetime="3000" damage="4.5" homingRange="800"
            turnSpeed="0.01" texture="2" size="6" trailEffect="3" onDeathEffect="1" onHitEffect="2"
            minAngle="-90" maxAngle="-1" grav="0" numProjectiles="5" spread="10" uniformSpread="0"/>
      </projectiles>)";
    load(files);
    ASSERT_EQ(WEAPONDATA.size(), 2u);
    const projectileData& plain = WEAPONDATA[0];
    EXPECT_EQ(plain.name, "Unnamed");
    EXPECT_EQ(plain.cooldown, 1000);
    EXPECT_FLOAT_EQ(plain.speed, 100.0f);
    EXPECT_EQ(plain.lifetime, 1000);
    EXPECT_FLOAT_EQ(plain.damage, 10.0f);
    EXPECT_FLOAT_EQ(plain.homingRange, 0.0f);
    EXPECT_FLOAT_EQ(plain.turnSpeed, 0.0001f);
    EXPECT_EQ(plain.texture, 0);
    EXPECT_FLOAT_EQ(plain.size, 10.0f);
    EXPECT_EQ(plain.trailEffect, -1);
    EXPECT_EQ(plain.onDeathEffect, 0);
    EXPECT_EQ(plain.onHitEffect, 0);
    EXPECT_EQ(plain.onHitFragment, -1);
    EXPECT_EQ(plain.onDeathFragment, -1);
    // An angle that is absent stays at exactly -1, neither wrapped nor converted. It differs from
    // a written "-1", which is read as degrees, as maxAngle of Arc shows below.
    EXPECT_EQ(plain.minAngle, -1.0f);
    EXPECT_EQ(plain.maxAngle, -1.0f);
    EXPECT_TRUE(plain.grav);
    EXPECT_EQ(plain.numProjectiles, 1);
    EXPECT_EQ(plain.spread, 0.0f);
    EXPECT_TRUE(plain.uniformSpread);

    const projectileData& arc = WEAPONDATA[1];
    EXPECT_EQ(arc.name, "Arc");
    // Integer attributes written with a fraction are cut, not rounded: 250.9 gives 250.
    EXPECT_EQ(arc.cooldown, 250);
    EXPECT_FLOAT_EQ(arc.speed, 2.0f);
    EXPECT_EQ(arc.lifetime, 3000);
    EXPECT_FLOAT_EQ(arc.damage, 4.5f);
    EXPECT_FLOAT_EQ(arc.homingRange, 800.0f);
    EXPECT_FLOAT_EQ(arc.turnSpeed, 0.01f);
    EXPECT_EQ(arc.texture, 2);
    EXPECT_FLOAT_EQ(arc.size, 6.0f);
    EXPECT_EQ(arc.trailEffect, 3);
    EXPECT_EQ(arc.onDeathEffect, 1);
    EXPECT_EQ(arc.onHitEffect, 2);
    // Negative degrees are wrapped by adding 360 before the conversion: -90 becomes 270 and -1
    // becomes 359. The factor is 0.017444, slightly below pi/180 (about 0.017453), and the
    // difference is large enough for EXPECT_FLOAT_EQ to fail if the loader used the exact value.
    EXPECT_FLOAT_EQ(arc.minAngle, 270.0f * 0.017444f);
    EXPECT_FLOAT_EQ(arc.maxAngle, 359.0f * 0.017444f);
    EXPECT_FALSE(arc.grav);
    EXPECT_EQ(arc.numProjectiles, 5);
    // Spread uses the same factor: 10 degrees times 0.017444.
    EXPECT_FLOAT_EQ(arc.spread, 0.17444f);
    EXPECT_FALSE(arc.uniformSpread);
}

// Shell names Shard, which stands later in the file, so fragment names can be resolved only once
// the whole list is known. A type may also name itself: Shell's onDeath gives its own index 0, and
// Shard's last onHit gives its own index 1.
TEST_F(GalaxyTest, FragmentsMayNameLaterTypesAndThemselves)
{
    DataFiles files;
    files.projectiles = R"(<projectiles>
        <projectile name="Shell">
          <fragment trigger="onHit" fragType="Shard"/>
          <fragment trigger="onDeath" fragType="Shell"/>
        </projectile>
        <projectile name="Shard">
          <fragment fragType="Shell"/>
          <fragment trigger="onBounce" fragType="Shell"/>
          <fragment trigger="onBounce" fragType="Nothing"/>
          <fragment trigger="onHit"/>
          <fragment trigger="onHit" fragType="Shard"/>
        </projectile>
        <projectile>
          <fragment trigger="onDeath" fragType="shard"/>
        </projectile>
      </projectiles>)";
    std::string out = load(files);
    ASSERT_EQ(WEAPONDATA.size(), 3u);
    EXPECT_EQ(WEAPONDATA[0].onHitFragment, 1);
    EXPECT_EQ(WEAPONDATA[0].onDeathFragment, 0);
    EXPECT_EQ(WEAPONDATA[1].onHitFragment, 1);
    // Neither "onBounce" nor the fragment without a trigger may touch this slot, so it keeps the
    // -1 that stands for no fragment.
    EXPECT_EQ(WEAPONDATA[1].onDeathFragment, -1);
    EXPECT_EQ(WEAPONDATA[2].onDeathFragment, -1);
    // The name is checked before the trigger: "onBounce" with the unknown name Nothing is reported
    // for its name only, while "onBounce" with a valid name is reported as a bad event. Names are
    // case-sensitive, so "shard" finds nothing. The last line ends without a name because that
    // projectile has none in the file, although its loaded entry is called "Unnamed".
    EXPECT_EQ(linesStartingWith(out, "Error"),
              (std::vector<std::string>{
                  "Error, bad event type for projectile fragment, projectile Shard",
                  "Error, bad projectile name Nothing for fragment in projectile Shard",
                  "Error, bad projectile name  for fragment in projectile Shard",
                  "Error, bad projectile name shard for fragment in projectile ",
              }));
}

// Three ships cover a full entry, an entry with nothing but defaults, and a second user of an
// image already asked for.
TEST_F(GalaxyTest, ShipTypesWithWeaponsTrailsAndSharedTextures)
{
    DataFiles files;
    files.projectiles = R"(<projectiles><projectile name="L"/><projectile name="M"/></projectiles>)";
    files.ships = R"(<ships>
        <ship name="Raider" aiType="2.7" texture="raider.tga" thrust="0.002" hitpoints="250" size="30">
          <weapon name="L"/><weapon name="Nope"/><weapon name="M"/><weapon name="L"/>
          <trail name="smoke" red="0.1"/>
          <trail name="glowTrail" green="0.5" length="800"/>
        </ship>
        <ship/>
        <ship name="Twin" texture="raider.tga"/>
      </ships>)";
    std::string out = load(files);
    ASSERT_TRUE(built);
    ASSERT_EQ(universe->shipTypes.size(), 3u);
    const shipDataStruct& raider = universe->shipTypes[0];
    EXPECT_EQ(raider.name, "Raider");
    EXPECT_EQ(raider.aiType, 2);
    EXPECT_FLOAT_EQ(raider.thrust, 0.002f);
    EXPECT_FLOAT_EQ(raider.hitpoints, 250.0f);
    EXPECT_FLOAT_EQ(raider.size, 30.0f);
    // Weapons are stored as indexes into WEAPONDATA: L is 0 and M is 1. The unknown "Nope" leaves
    // no gap, and the repeated L is kept, which gives 0, 1, 0.
    EXPECT_EQ(raider.weapons, (std::vector<uint32_t>{0, 1, 0}));
    // The later trail replaces the earlier one as a whole. Red is back at its default of 1.0
    // because glowTrail doesn't set it; the 0.1 of "smoke" isn't carried over.
    EXPECT_EQ(raider.trailName, "glowTrail");
    EXPECT_FLOAT_EQ(raider.red, 1.0f);
    EXPECT_FLOAT_EQ(raider.green, 0.5f);
    EXPECT_EQ(raider.length, 800);

    const shipDataStruct& plain = universe->shipTypes[1];
    EXPECT_EQ(plain.name, "");
    EXPECT_EQ(plain.aiType, 4);
    EXPECT_EQ(plain.texture, 0u);
    EXPECT_FLOAT_EQ(plain.thrust, 20.0f);
    EXPECT_FLOAT_EQ(plain.hitpoints, 100.0f);
    EXPECT_FLOAT_EQ(plain.size, 40.0f);
    EXPECT_TRUE(plain.weapons.empty());
    EXPECT_EQ(plain.trailName, "");

    // One load for the image both types name (it is missing, so both share texture 0).
    EXPECT_EQ(universe->shipTypes[2].texture, raider.texture);
    EXPECT_EQ(linesStartingWith(out, "Dynamically loading"),
              (std::vector<std::string>{"Dynamically loading raider.tga"}));
    // An unknown ship weapon is skipped without a word.
    EXPECT_TRUE(linesStartingWith(out, "Error").empty()) << out;
}

// One counter numbers the planets of the whole universe. P0, the nameless one and P2 get 0 to 2,
// Twin's P3 gets 3, and the second world goes on with 4 and 5 instead of starting again. The
// wormhole between two planets and the planet inside notAStar use up no number.
TEST_F(GalaxyTest, PlanetIDsRunAcrossWorldsAndStarsInDocumentOrder)
{
    DataFiles files;
    files.universe = R"(<universe>
        <world name="Home" size="5000.7">
          <star name="Sol" xcoord="100" ycoord="-200" radius="800" density="2" texture="14">
            <planet name="P0" radius="100" orbitRadius="3000"/>
            <wormhole targetWorld="1"/>
            <planet radius="50" factionOwner="2.9">
              <extraData mood="calm" colour="blue"/>
              <tradeGood name="ore" price="5"/>
              <extraData mood="again"/>
            </planet>
            <planet name="P2"/>
          </star>
          <notAStar><planet name="hidden"/></notAStar>
          <star name="Twin"><planet name="P3"/></star>
          <wormhole xcoord="10" ycoord="20" radius="300" targetWorld="1" targetXcoord="-5" targetYcoord="6"/>
        </world>
        <comet/>
        <world name="Far">
          <star><planet name="P4"/><planet name="P5"/></star>
          <wormhole/>
        </world>
      </universe>)";
    std::string out = load(files);
    ASSERT_TRUE(built);
    ASSERT_EQ(universe->worlds.size(), 2u);
    const WorldState& home = universe->worlds[0];
    EXPECT_EQ(home.name, "Home");
    // The fraction is cut here as well, and a world without a size attribute gets 0.
    EXPECT_EQ(home.size, 5000);
    EXPECT_EQ(universe->worlds[1].name, "Far");
    EXPECT_EQ(universe->worlds[1].size, 0);

    // Walking worlds, stars and planets in their stored order has to give the IDs in rising order,
    // which ties the containers' order to that of the document.
    std::vector<int> ids;
    std::vector<std::string> names;
    for (const WorldState& world : universe->worlds) {
        for (const Star& star : world.stars) {
            for (const Planet& planet : star.getPlanets()) {
                ids.push_back(planet.getID());
                names.push_back(planet.getName());
            }
        }
    }
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(names, (std::vector<std::string>{"P0", "", "P2", "P3", "P4", "P5"}));
    ASSERT_EQ(home.stars.size(), 2u);
    EXPECT_EQ(home.stars[0].getName(), "Sol");
    EXPECT_FLOAT_EQ(home.stars[0].getPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(home.stars[0].getRadius(), 800.0f);

    // This list is indexed by planet ID across all worlds, so entry 5 is P5 in the second world.
    ASSERT_EQ(universe->planetDataList.size(), 6u);
    EXPECT_EQ(universe->planetDataList[0].name, "P0");
    EXPECT_EQ(universe->planetDataList[0].factionOwner, -1);
    // The nameless planet has two names: its Planet object reports an empty one, while its data
    // entry falls back to "Default".
    EXPECT_EQ(universe->planetDataList[1].name, "Default");
    EXPECT_EQ(universe->planetDataList[1].factionOwner, 2);
    EXPECT_DOUBLE_EQ(universe->planetDataList[5].magic, 3.7);

    // A planet without extra data still gets an empty entry. Without it, the entries after it
    // would no longer line up with the planet IDs.
    ASSERT_EQ(universe->extraPlanetData.size(), 6u);
    EXPECT_TRUE(universe->extraPlanetData[0].empty());
    const std::vector<luaStringPair>& extra = universe->extraPlanetData[1];
    // Each attribute becomes one pair, and the pairs of several extraData elements are joined in
    // document order: two from the first element and one from the second. A repeated key is kept,
    // not merged, and the tradeGood between them adds nothing here.
    ASSERT_EQ(extra.size(), 3u);
    EXPECT_EQ(extra[0].key, "mood");
    EXPECT_EQ(extra[0].value, "calm");
    EXPECT_EQ(extra[1].key, "colour");
    EXPECT_EQ(extra[2].value, "again");
    std::vector<std::string> printed = testsupport::lines(out);
    EXPECT_NE(std::find(printed.begin(), printed.end(), "mood calm"), printed.end());
    EXPECT_NE(std::find(printed.begin(), printed.end(), "colour blue"), printed.end());

    // Only the world's own wormholes count; the one inside the star is ignored.
    ASSERT_EQ(home.wormholes.size(), 1u);
    const Wormhole& gate = home.wormholes[0];
    // This is the index of the world that contains the wormhole, not the world it leads to.
    EXPECT_EQ(gate.world, 0);
    EXPECT_FLOAT_EQ(gate.position.x, 10.0f);
    EXPECT_FLOAT_EQ(gate.position.y, 20.0f);
    EXPECT_FLOAT_EQ(gate.radius, 300.0f);
    EXPECT_EQ(gate.targetWorld, 1);
    EXPECT_FLOAT_EQ(gate.targetPosition.x, -5.0f);
    EXPECT_FLOAT_EQ(gate.targetPosition.y, 6.0f);
    // A wormhole without attributes is still created and leads to world 0.
    ASSERT_EQ(universe->worlds[1].wormholes.size(), 1u);
    EXPECT_EQ(universe->worlds[1].wormholes[0].world, 1);
    EXPECT_EQ(universe->worlds[1].wormholes[0].targetWorld, 0);

    EXPECT_EQ(printed.back(), "Done slotting XML into real world data");
}

// With two worlds the valid targets are 0 and 1, so 2 is the first index past the end and -1 lies
// just below the range. "1.9" is cut to 1 and passes, although world 1 comes after the wormhole in
// the file: the check must see all the worlds.
TEST_F(GalaxyTest, AWormholeToAWorldThatDoesNotExistIsReportedOnceAndKept)
{
    DataFiles files;
    files.universe = R"(<universe>
        <world><wormhole targetWorld="2"/><wormhole targetWorld="-1"/><wormhole targetWorld="1.9"/></world>
        <world/>
      </universe>)";
    std::string out = load(files);
    ASSERT_TRUE(built);
    ASSERT_EQ(universe->worlds[0].wormholes.size(), 3u);
    EXPECT_EQ(universe->worlds[0].wormholes[0].targetWorld, 2);
    EXPECT_EQ(universe->worlds[0].wormholes[1].targetWorld, -1);
    EXPECT_EQ(universe->worlds[0].wormholes[2].targetWorld, 1);
    std::vector<std::string> errors = linesStartingWith(out, "Error, wormhole");
    ASSERT_EQ(errors.size(), 2u) << out;
    EXPECT_NE(errors[0].find("world 2"), std::string::npos);
    EXPECT_NE(errors[1].find("world -1"), std::string::npos);
}

// A star and a wormhole placed directly under the root don't stand in for a world.
TEST_F(GalaxyTest, AUniverseWithoutWorldsCannotBeBuilt)
{
    DataFiles files;
    files.universe = "<universe><star/><wormhole/></universe>";
    files.projectiles = "<projectiles><projectile name=\"a\"/></projectiles>";
    std::string out = load(files);
    EXPECT_FALSE(built);
    std::vector<std::string> printed = testsupport::lines(out);
    // A single line means that loading stops at the error: the closing "Done slotting" line, which
    // ends a successful load, must not appear.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].compare(0, 7, "Error, "), 0);
    EXPECT_TRUE(universe->worlds.empty());
}

// Only a world is required for success. The default DataFiles describes exactly one, with empty
// catalogues beside it.
TEST_F(GalaxyTest, EmptyCataloguesStillBuildAWorld)
{
    lua_State* L = luaL_newstate();
    load(DataFiles(), L);
    EXPECT_TRUE(built);
    EXPECT_TRUE(universe->shipTypes.empty());
    EXPECT_TRUE(WEAPONDATA.empty());
    EXPECT_TRUE(universe->factionNames.empty());
    ASSERT_EQ(universe->worlds.size(), 1u);
    // Each world keeps the pointer it was given, not a state of its own; the test remains
    // responsible for closing it.
    EXPECT_EQ(universe->worlds[0].luaState, L);
    // The world still holds L, so the universe is destroyed before the state is closed. TearDown
    // then finds the pointer already empty.
    universe.reset();
    lua_close(L);
}

// A stray element is reported and skipped without ending the loop around it: the uniform "size"
// after the note is still registered, and the shader element at the top level doesn't become an
// emitter.
TEST_F(GalaxyTest, EmitterFileStraysAreReported)
{
    DataFiles files;
    files.emitters = R"(<emitters>
        <emitter name="probe"><uniform name="time" value="t"/><note/><uniform name="size" value="s"/></emitter>
        <shader name="x"/>
      </emitters>)";
    // open() is used instead of load() so that the captured text starts with the emitter loader's
    // own first line.
    open(files);
    std::string out;
    testsupport::captureStderr([&] { out = testsupport::captureStdout([&] { initializeEmitters(*universe); }); });
    std::vector<std::string> printed = testsupport::lines(out);
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed[0], "Loading emitters");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "Not a uniform"), 1);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "Not a emitter"), 1);
    int program = -7;
    // Only whether the names are found is checked; the program and location numbers written to the
    // arguments are not.
    EXPECT_TRUE(universe->emitters.getEmitter("probe", program));
    int location = 0;
    EXPECT_TRUE(universe->emitters.getUniform("probe", "time", location));
    EXPECT_TRUE(universe->emitters.getUniform("probe", "size", location));
    EXPECT_FALSE(universe->emitters.getEmitter("x", program));
}

// The player is first equipped through lookups without a name, then the entries of its file are
// applied in document order, each overriding what came before. The weapon list needs
// initializeStars to have run, since names are looked up in WEAPONDATA.
TEST_F(GalaxyTest, ThePlayerStartsFromItsFileAndTheEquipment)
{
    DataFiles files;
    files.projectiles = R"(<projectiles><projectile name="Gun"/><projectile name="Laser"/></projectiles>)";
    files.equipment = R"(<equipment>
        <engines><engine name="Ion" thrust="0.003" revThrust="0.001" turnSpeed="0.006"/></engines>
        <hulls><hull name="Heavy" hitpoints="2000" size="35"/></hulls>
        <gravTools><gravTool name="Well" charge="300"/></gravTools>
      </equipment>)";
    files.player = R"(<player>
        <position x="150" y="-75"/>
        <engine name="Ion"/>
        <hull name="Heavy"/>
        <weapon name="Laser"/>
        <weapon name="Rocket"/>
        <weapon name="Gun"/>
        <gravTool name="Well"/>
        <hull name="Missing"/>
      </player>)";
    load(files);
    Player* player = nullptr;
    std::string out;
    testsupport::captureStderr([&] { out = testsupport::captureStdout([&] { player = initializePlayer(*universe); }); });
    ASSERT_NE(player, nullptr);
    universe->player = player;

    std::vector<std::string> report;
    for (const std::string& line : testsupport::lines(out)) {
        // 13 is the length of "No match with". Other output is dropped, so that the comparison
        // below covers just the lookups and the weapons, in the order they were handled.
        if (line.compare(0, 13, "No match with") == 0 || line.find("weapon") != std::string::npos)
            report.push_back(line);
    }
    // The first three lines come from the starting lookups for engine, hull and gravity tool,
    // which find no nameless entry in this equipment file. Ion, Heavy and Well match and print
    // nothing here; the last line belongs to the second hull.
    EXPECT_EQ(report, (std::vector<std::string>{"No match with ", "No match with ", "No match with ",
                                                "Loading weapon Laser into player",
                                                "Error loading weapon Rocket onto player",
                                                "Loading weapon Gun into player", "No match with Missing"}));
    EXPECT_FLOAT_EQ(player->position.x, 150.0f);
    EXPECT_FLOAT_EQ(player->position.y, -75.0f);
    EXPECT_EQ(player->engineName, "Ion");
    EXPECT_FLOAT_EQ(player->thrust, 0.003f);
    EXPECT_FLOAT_EQ(player->revThrust, 0.001f);
    EXPECT_FLOAT_EQ(player->turnSpeed, 0.006f);
    // The later hull replaced the earlier one with the fallback.
    EXPECT_EQ(player->hullName, "Default Hull");
    EXPECT_FLOAT_EQ(player->hitpoints, 1000.0f);
    // Laser is entry 1 and Gun entry 0, kept in the order the player's file lists them. Rocket is
    // reported and takes no slot.
    EXPECT_EQ(player->armament, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(player->tool.name, "Well");
    EXPECT_FLOAT_EQ(player->tool.charge, 300.0f);
}

// The engine entry has no name and so matches the starting lookup for an engine. Two "No match"
// lines remain instead of three, for the hull and the gravity tool.
TEST_F(GalaxyTest, NamelessEquipmentEntriesAnswerTheStartingLookups)
{
    DataFiles files;
    files.equipment = R"(<equipment><engines><engine thrust="0.004"/></engines></equipment>)";
    load(files);
    Player* player = nullptr;
    std::string out;
    testsupport::captureStderr([&] { out = testsupport::captureStdout([&] { player = initializePlayer(*universe); }); });
    universe->player = player;
    EXPECT_EQ(linesStartingWith(out, "No match with"),
              (std::vector<std::string>{"No match with ", "No match with "}));
    EXPECT_FLOAT_EQ(player->thrust, 0.004f);
    // The thrust shows that the file's entry was used, so this name is what an engine without a
    // name attribute is given, not a sign that the lookup failed.
    EXPECT_EQ(player->engineName, "Default Engine");
    EXPECT_FLOAT_EQ(player->position.x, 0.0f);
    EXPECT_TRUE(player->armament.empty());
}

// testXML takes no universe and reads the file from the working directory, so open() is enough and
// nothing has to be built.
TEST_F(GalaxyTest, TheOutlineOfTheUniverseFile)
{
    DataFiles files;
    files.universe = R"(<universe>
        <world name="Home">
          <star name="Sol"><planet name="Terra"/><oddity/></star>
          <wormhole/>
        </world>
        <world name="Empty"/>
      </universe>)";
    open(files);
    std::string out = testsupport::captureStdout([] { testXML(); });
    // The names of worlds and stars are not printed, only their tags. Each child of a star gives
    // two lines, its tag and its name, so the nameless oddity leaves a line of two tabs. A child
    // of a world that isn't a star gives "Not star", and the empty world gives its tag alone.
    EXPECT_EQ(testsupport::lines(out), (std::vector<std::string>{
                                           " x universe type 1",
                                           "world",
                                           "\tstar",
                                           "\t\tplanet",
                                           "\t\tTerra",
                                           "\t\toddity",
                                           "\t\t",
                                           "\tNot star",
                                           "world",
                                       }));
}

// This runs on the game's own data directory instead of inline files. It stands outside the
// fixture and so has to clear WEAPONDATA itself, both before and after.
TEST(ShippedData, BuildsAPlayableGalaxyWithoutErrors)
{
    WEAPONDATA.clear();
    testsupport::ScopedWorkDir work(testsupport::runDir());
    std::unique_ptr<Universe> universe;
    bool built = false;
    std::string out;
    testsupport::captureStderr([&] {
        out = testsupport::captureStdout([&] {
            universe = std::make_unique<Universe>();
            initializeEmitters(*universe);
            built = initializeStars(*universe, nullptr);
            // The player comes last because its weapons are looked up among the projectile types
            // that initializeStars has loaded.
            universe->player = initializePlayer(*universe);
        });
    });
    ASSERT_TRUE(built);
    EXPECT_TRUE(linesStartingWith(out, "Error").empty()) << out;
    // This prefix covers the stray-element reports of the emitter loader, "Not a uniform" and "Not
    // a emitter".
    EXPECT_TRUE(linesStartingWith(out, "Not ").empty()) << out;
    EXPECT_TRUE(linesStartingWith(out, "Relationship").empty()) << out;
    EXPECT_GE(universe->worlds.size(), 3u);
    for (const WorldState& world : universe->worlds) {
        EXPECT_FALSE(world.stars.empty()) << world.name;
        for (const Wormhole& gate : world.wormholes) {
            // A wormhole with a bad target is kept by the loader, so the range is checked here on
            // the built worlds as well as through the absence of error lines.
            EXPECT_GE(gate.targetWorld, 0);
            EXPECT_LT(gate.targetWorld, static_cast<int32_t>(universe->worlds.size()));
        }
    }
    EXPECT_GE(universe->shipTypes.size(), 4u);
    EXPECT_GE(universe->factionNames.size(), 4u);
    EXPECT_GE(WEAPONDATA.size(), 3u);
    EXPECT_EQ(universe->planetDataList.size(), universe->extraPlanetData.size());
    // Unlike the lower bounds above, this count is exact: adding or removing a weapon in the
    // shipped player file means changing it too.
    EXPECT_EQ(universe->player->armament.size(), 7u);
    universe.reset();
    WEAPONDATA.clear();
}
