// The universe: loading the seven documents, its fallbacks and equipment
// lookups, ship IDs, textures on demand, planet records, and the worlds'
// ownership of their timed events.
#include "worldState.h"

#include "testSupport.h"
#include "timerClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using testsupport::DataFiles;

// Builds a universe from the files; what it printed goes to printedOut.
std::unique_ptr<Universe> build(const DataFiles& files, std::string* printedOut = nullptr)
{
    // The constructor takes no path and opens its files by bare name, so the work directory has to
    // be in place before it runs and stay until it has finished.
    testsupport::ScopedWorkDir work(files.write("universe"));
    std::unique_ptr<Universe> universe;
    // The pointer is declared outside the capture, so the universe outlives the lambda and can be
    // handed to the caller.
    std::string out = testsupport::captureStdout([&] { universe = std::make_unique<Universe>(); });
    if (printedOut)
        *printedOut = out;
    return universe;
}

// The message a universe built from these files fails with, or "" if it loads.
std::string loadError(const std::string& dir)
{
    // This takes a directory that is already written, not a DataFiles, so a test can delete or
    // damage single files before the load.
    testsupport::ScopedWorkDir work(dir);
    std::string message;
    // Caught inside the capture, which must get to restore standard output.
    testsupport::captureStdout([&] {
        try {
            Universe universe;
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
    });
    return message;
}

// Only whole lines count: a line with anything before or after the wanted text is not a match.
int countLines(const std::string& text, const std::string& line)
{
    int count = 0;
    for (const std::string& l : testsupport::lines(text))
        count += (l == line);
    return count;
}

// A 2 x 2 uncompressed 32-bit TGA image.
std::string tinyImage()
{
    // The 18 header bytes start as zero, which leaves the high bytes of width and height at 0, so
    // the 2 in each low byte is the full value.
    std::string image(18, '\0');
    image[2] = 2;    // uncompressed true colour
    image[12] = 2;   // width
    image[14] = 2;   // height
    image[16] = 32;  // bits per pixel
    image[17] = 8;   // alpha bits
    // Four pixels of four bytes follow the header, giving 18 + 16 = 34 bytes in all.
    for (int i = 0; i < 4; ++i)
        image += std::string("\x40\x80\xc0\xff", 4);
    return image;
}

// The same line is printed while a universe is constructed and again by later engine lookups, so
// both are compared with this one text.
const char* const STRAYENGINE =
    "Not an engine (this is actually an error, there should be no non-engines in the engine section of equipment.xml)";

} // namespace

TEST(Universe, LoadsTheSevenFilesBetweenTwoProgressLines)
{
    std::string out;
    std::unique_ptr<Universe> universe = build(DataFiles(), &out);
    // Comparing the whole list also proves that nothing else is printed between the two lines.
    EXPECT_EQ(testsupport::lines(out),
              (std::vector<std::string>{"Loading universe XML files", "Completed loading universe XML files"}));
    ASSERT_NE(universe->universeRoot, nullptr);
    EXPECT_STREQ(universe->universeRoot->name(), "universe");
    EXPECT_STREQ(universe->equipmentRoot->name(), "equipment");
    EXPECT_EQ(universe->lastShipID, 0);
    EXPECT_EQ(universe->player, nullptr);
    EXPECT_TRUE(universe->worlds.empty());
}

TEST(Universe, AFileThatCannotBeLoadedEndsConstructionWithItsMessage)
{
    const char* const names[] = {"test.xml", "projectiles.xml", "emitters.xml", "relations.xml",
                                 "shipData.xml", "PlayerData.xml", "EquipmentData.xml"};
    for (const char* name : names) {
        // The full set is written anew for each name, and again before the malformed case, so
        // exactly one file is bad at a time and the error must be about it.
        std::string dir = DataFiles().write("universe");
        std::remove((dir + "/" + name).c_str());
        EXPECT_EQ(loadError(dir), std::string("cannot open file ") + name);

        dir = DataFiles().write("universe");
        testsupport::writeFile(dir + "/" + name, "<root><unclosed></root>");
        std::string message = loadError(dir);
        std::string ending = std::string(" in ") + name;
        // The length check must stop the test here: with a shorter message the unsigned
        // subtraction below would wrap and substr would throw. It also demands some text ahead of
        // the ending, whose wording is left open.
        ASSERT_GT(message.size(), ending.size()) << name;
        EXPECT_EQ(message.substr(message.size() - ending.size()), ending);
    }
    // The first missing file in load order is the one reported.
    std::string dir = DataFiles().write("universe");
    // The later file is removed first, which shows that the order of loading and not of deletion
    // picks the reported name.
    std::remove((dir + "/shipData.xml").c_str());
    std::remove((dir + "/relations.xml").c_str());
    EXPECT_EQ(loadError(dir), "cannot open file relations.xml");
}

TEST(Universe, AMissingRootElementContributesNothing)
{
    DataFiles files;
    files.universe = "<somethingElse><world/></somethingElse>";
    files.equipment = "<notEquipment><engines><engine name=\"x\" thrust=\"5\"/></engines></notEquipment>";
    std::unique_ptr<Universe> universe = build(files);
    // Even with the wrong root element the pointer is not null. It leads to a node without
    // children, so the world under the wrong root is not picked up.
    ASSERT_NE(universe->universeRoot, nullptr);
    EXPECT_EQ(universe->universeRoot->first_node(), nullptr);
    // An engine called x does exist in the file, but under the wrong root, so the lookup misses
    // and returns the built-in thrust of 0.001 instead of 5.
    std::string out = testsupport::captureStdout([&] { EXPECT_EQ(universe->getEngineData("x").thrust, 0.001f); });
    EXPECT_EQ(out, "No match with x\n");
}

TEST(Universe, FallbackRecordsWithoutAnEquipmentFile)
{
    std::unique_ptr<Universe> universe = build(DataFiles());
    EXPECT_EQ(universe->defaultEngine.name, "Default Engine");
    EXPECT_FLOAT_EQ(universe->defaultEngine.thrust, 0.001f);
    EXPECT_FLOAT_EQ(universe->defaultEngine.turnSpeed, 0.005f);
    EXPECT_EQ(universe->defaultHull.name, "Default Hull");
    EXPECT_EQ(universe->defaultHull.hitpoints, 1000);
    EXPECT_FLOAT_EQ(universe->defaultHull.mass, 1.0f);
    const gravTool& tool = universe->defaultGravTool;
    EXPECT_EQ(tool.name, "Default Grav Tool");
    EXPECT_FLOAT_EQ(tool.charge, 400.0f);
    EXPECT_FLOAT_EQ(tool.rechargeSpeed, 1.0f);
    EXPECT_EQ(tool.rechargeDelay, 1);
    EXPECT_EQ(tool.left.spacing, 50);
    EXPECT_FLOAT_EQ(tool.left.mass, -0.1f);
    EXPECT_FLOAT_EQ(tool.right.mass, 0.1f);
    EXPECT_FLOAT_EQ(tool.right.cost, 10.0f);
    EXPECT_EQ(tool.left.name, "");
    // For these last two values only the sign is pinned, so their exact size may change without
    // failing the test.
    EXPECT_GT(tool.left.lifetime, 0);
    EXPECT_GT(universe->defaultHull.size, 0.0f);
}

TEST(Universe, EngineLookupsLayEntriesOverTheFallback)
{
    DataFiles files;
    // The entry named default changes the fallback itself, and other entries override only the
    // attributes they carry. The stray, the unnamed entry, the repeated name and the second
    // engines section each feed a case below.
    files.equipment = R"(<equipment>
        <engines>
          <engine name="Fast" thrust="0.01"/>
          <stray/>
          <engine thrust="0.5" turnSpeed="0.9"/>
          <engine name="default" revThrust="0.2"/>
          <engine name="Fast" thrust="7"/>
        </engines>
        <engines><engine name="Late" turnSpeed="0.3"/></engines>
      </equipment>)";
    std::string out;
    std::unique_ptr<Universe> universe = build(files, &out);
    // The search for the default entry during construction passes the stray once, hence one line.
    EXPECT_EQ(countLines(out, STRAYENGINE), 1);
    EXPECT_EQ(universe->defaultEngine.name, "default");
    EXPECT_FLOAT_EQ(universe->defaultEngine.revThrust, 0.2f);
    // The default entry sets no thrust, so the built-in value stays beneath it.
    EXPECT_FLOAT_EQ(universe->defaultEngine.thrust, 0.001f);

    // Each case gives the name asked for, the merged record and the exact lines printed, in order.
    // Late, for example, passes the stray in the first section, then matches in the second: thrust
    // 0.001 is built in, revThrust 0.2 comes from the default entry and turnSpeed 0.3 is its own.
    // Names are case-sensitive, so fast searches everything and misses.
    struct Case {
        const char* name;
        const char* gotName;
        float thrust, revThrust, turnSpeed;
        std::vector<std::string> printed;
    } cases[] = {
        // The first of two entries of one name wins; the stray after it is never reached.
        {"Fast", "Fast", 0.01f, 0.2f, 0.005f, {}},
        // The empty name finds the entry without a name and keeps the fallback's name.
        {"", "default", 0.5f, 0.2f, 0.9f, {STRAYENGINE}},
        {"Late", "Late", 0.001f, 0.2f, 0.3f, {STRAYENGINE}},
        {"fast", "default", 0.001f, 0.2f, 0.005f, {STRAYENGINE, "No match with fast"}},
    };
    for (const Case& c : cases) {
        engineData engine;
        std::string printed = testsupport::captureStdout([&] { engine = universe->getEngineData(c.name); });
        EXPECT_EQ(engine.name, c.gotName) << c.name;
        EXPECT_FLOAT_EQ(engine.thrust, c.thrust) << c.name;
        EXPECT_FLOAT_EQ(engine.revThrust, c.revThrust) << c.name;
        EXPECT_FLOAT_EQ(engine.turnSpeed, c.turnSpeed) << c.name;
        EXPECT_EQ(testsupport::lines(printed), c.printed) << c.name;
    }
}

TEST(Universe, HullLookupsAndTheirTwoStrayLines)
{
    DataFiles files;
    files.equipment = R"(<equipment>
        <hulls>
          <oops/>
          <hull name="default" size="33"/>
          <hull name="Heavy" hitpoints="2500.9" mass="3"/>
        </hulls>
      </equipment>)";
    std::string out;
    std::unique_ptr<Universe> universe = build(files, &out);
    // Construction says "Not a hull" while the lookup below says "Not an hull", so the two lines
    // have to be matched separately.
    EXPECT_EQ(countLines(out, "Not a hull (this is actually an error, there should be no non-hulls in the hull "
                              "section of equipment.xml)"),
              1);
    EXPECT_EQ(universe->defaultHull.name, "default");
    EXPECT_FLOAT_EQ(universe->defaultHull.size, 33.0f);
    EXPECT_EQ(universe->defaultHull.hitpoints, 1000);

    hullData heavy;
    std::string printed = testsupport::captureStdout([&] { heavy = universe->getHullData("Heavy"); });
    EXPECT_EQ(printed, "Not an hull (this is actually an error, there should be no non-hulls in the hull section "
                       "of equipment.xml)\n");
    EXPECT_EQ(heavy.name, "Heavy");
    // Whole-number fields drop the fraction, so 2500.9 is read as 2500.
    EXPECT_EQ(heavy.hitpoints, 2500);
    EXPECT_FLOAT_EQ(heavy.mass, 3.0f);
    // Heavy gives no size, so it takes the 33 that the default entry put into the fallback.
    EXPECT_FLOAT_EQ(heavy.size, 33.0f);

    hullData missed;
    printed = testsupport::captureStdout([&] { missed = universe->getHullData(""); });
    // Both hulls here have names, so the empty name finds nothing, unlike in the engine test. The
    // stray's line comes first, which is why only the last line is checked.
    EXPECT_EQ(testsupport::lines(printed).back(), "No match with ");
    EXPECT_EQ(missed.name, "default");
}

TEST(Universe, GravityToolLookupsFillBothParts)
{
    DataFiles files;
    files.equipment = R"(<equipment>
        <gravTools>
          <gravTool name="Pusher" charge="250" rechargeDelay="9.7">
            <left name="Shove" spacing="30" mass="-50"/>
            <right lifetime="800"/>
            <middle spacing="1"/>
          </gravTool>
          <notATool name="Pusher"/>
        </gravTools>
        <engines><engine name="default" thrust="9"/></engines>
      </equipment>)";
    std::unique_ptr<Universe> universe = build(files);
    gravTool tool;
    std::string printed = testsupport::captureStdout([&] { tool = universe->getGravToolData("Pusher"); });
    // The match is found before the stray after it is reached, and the unknown middle element
    // inside the tool is passed over silently.
    EXPECT_EQ(printed, "");
    EXPECT_EQ(tool.name, "Pusher");
    EXPECT_FLOAT_EQ(tool.charge, 250.0f);
    EXPECT_EQ(tool.rechargeDelay, 9);
    EXPECT_FLOAT_EQ(tool.rechargeSpeed, 1.0f);
    EXPECT_EQ(tool.left.name, "Shove");
    EXPECT_EQ(tool.left.spacing, 30);
    EXPECT_FLOAT_EQ(tool.left.mass, -50.0f);
    // The merge works inside each part too: left keeps the fallback cost it does not mention, and
    // right below changes nothing but its lifetime.
    EXPECT_FLOAT_EQ(tool.left.cost, 10.0f);
    EXPECT_EQ(tool.right.name, "");
    EXPECT_EQ(tool.right.spacing, 50);
    EXPECT_FLOAT_EQ(tool.right.mass, 0.1f);
    EXPECT_EQ(tool.right.lifetime, 800);

    // This name matches nothing, so the search runs on past the stray and reports it before the
    // miss.
    printed = testsupport::captureStdout([&] { tool = universe->getGravToolData("Puller"); });
    EXPECT_EQ(testsupport::lines(printed),
              (std::vector<std::string>{"Not a grav tool (this is actually an error, there should be no non-GTs in "
                                        "the GT section of equipment.xml)",
                                        "No match with Puller"}));
    // A miss replaces the whole record, so nothing from the earlier Pusher result remains in it.
    EXPECT_EQ(tool.name, "Default Grav Tool");
    // Gravity tools have no "default" entry of their own, and an engine default leaves them alone.
    testsupport::captureStdout([&] { EXPECT_FLOAT_EQ(universe->getEngineData("nothing").thrust, 9.0f); });
}

TEST(Universe, ShipIDsCountFromOne)
{
    std::unique_ptr<Universe> universe = build(DataFiles());
    EXPECT_EQ(universe->getNewShipID(), 1);
    EXPECT_EQ(universe->getNewShipID(), 2);
    // The field holds the last ID given out, not the next one, so it starts at 0 and equals the
    // latest result.
    EXPECT_EQ(universe->lastShipID, 2);
}

TEST(Universe, TexturesLoadOncePerExactPath)
{
    std::unique_ptr<Universe> universe = build(DataFiles());
    std::string dir = testsupport::makeTempDir("textures");
    std::string image = tinyImage();
    // Both files hold the same bytes and their paths differ only in case, so separate textures can
    // only come from comparing the path exactly.
    testsupport::writeFile(dir + "/ship.tga", image);
    testsupport::writeFile(dir + "/Ship.tga", image);
    std::string lower = dir + "/ship.tga";
    std::string upper = dir + "/Ship.tga";
    std::string missing = dir + "/none.tga";

    // The starting values are the opposite of what is expected, so a call that never assigned its
    // result would fail the checks.
    uint32_t first = 0, second = 0, other = 0, failed = 1, failedAgain = 1;
    std::string out = testsupport::captureStdout([&] {
        first = universe->loadDynamicTexture(lower, 1);
        second = universe->loadDynamicTexture(lower, 1);
        other = universe->loadDynamicTexture(upper, 1);
        failed = universe->loadDynamicTexture(missing, 1);
        failedAgain = universe->loadDynamicTexture(missing, 1);
    });
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, first);
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(failedAgain, 0u);
    EXPECT_EQ(countLines(out, "Dynamically loading " + lower), 1);
    EXPECT_EQ(countLines(out, "Dynamically loading " + upper), 1);
    EXPECT_EQ(countLines(out, "Dynamically loading " + missing), 1);
    // One loader report for the failure: the file is not tried again.
    EXPECT_EQ(testsupport::lines(out).size(), 4u) << out;
    // The size is asserted first because the next line indexes the third entry. The failed path
    // has an entry of its own, in order of first request.
    ASSERT_EQ(universe->dynamicTextures.size(), 3u);
    EXPECT_EQ(universe->dynamicTextures[2].name, missing);
}

TEST(Universe, PlanetRecordsOutOfRangeGiveTheFredRecord)
{
    std::unique_ptr<Universe> universe = build(DataFiles());
    planetData known;
    known.name = "Terra";
    // One record goes into each list, so ID 0 is valid and ID 1 is the first one past the end.
    universe->planetDataList.push_back(known);
    universe->extraPlanetData.push_back({{"k", "v"}});

    EXPECT_EQ(universe->getPlanetData(0).name, "Terra");
    EXPECT_EQ(universe->getExtraPlanetData(0).size(), 1u);
    // The second ID is above 2147483647 and would turn into -294967296 as a signed 32-bit int, so
    // it catches a range check that compares signed values.
    for (uint32_t id : {1u, 4000000000u}) {
        planetData fred;
        std::string out = testsupport::captureStdout([&] { fred = universe->getPlanetData(id); });
        EXPECT_EQ(out, "");
        EXPECT_EQ(fred.name, "Fred");
        EXPECT_DOUBLE_EQ(fred.magic, 3.7);
        EXPECT_EQ(fred.factionOwner, -1);
        EXPECT_TRUE(universe->getExtraPlanetData(id).empty());
    }
}

TEST(Universe, PlanetEconomyRecordsReadFromTheElement)
{
    // RapidXML parses in place: it needs a writable, zero-terminated buffer and its nodes point
    // into it, so the buffer is declared before the document and outlives it.
    std::vector<char> text;
    std::string xml = R"(<planet element3="12.9" factionOwner="2.9" health="0.75" starbase="-1.5" qualityFactor2="3e2"/>)";
    text.assign(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<> doc;
    doc.parse<0>(text.data());
    planetData record = readPlanetData(doc.first_node());
    // A missing name attribute gives "Default", while the present but empty one further down stays
    // empty.
    EXPECT_EQ(record.name, "Default");
    EXPECT_DOUBLE_EQ(record.magic, 3.7);
    EXPECT_EQ(record.element3, 12);
    EXPECT_EQ(record.element1, 0);
    EXPECT_EQ(record.factionOwner, 2);
    // Conversion to a whole number cuts toward zero, so -1.5 becomes -1 and not -2.
    EXPECT_EQ(record.starbase, -1);
    EXPECT_FLOAT_EQ(record.health, 0.75f);
    // Exponent notation is accepted: 3e2 reads as 300.
    EXPECT_FLOAT_EQ(record.qualityFactor2, 300.0f);

    std::string unowned = "<planet name=\"\"/>";
    std::vector<char> other(unowned.begin(), unowned.end());
    other.push_back('\0');
    rapidxml::xml_document<> doc2;
    doc2.parse<0>(other.data());
    planetData empty = readPlanetData(doc2.first_node());
    EXPECT_EQ(empty.name, "");
    // Without the attribute the owner is -1 and not 0, the same value the out-of-range planet
    // record carries.
    EXPECT_EQ(empty.factionOwner, -1);
}

namespace {

// The count lives outside the timers because it is read after they have been destroyed.
int destroyedTimers = 0;

// A timer that does nothing when executed and only counts its destruction, which makes a lost or
// doubly deleted event show up as a wrong total.
class CountingTimer : public TimerBase {
public:
    CountingTimer() : TimerBase(0, 0) {}
    ~CountingTimer() override { ++destroyedTimers; }
    void execute(int, WorldState&) override {}
};

} // namespace

TEST(Universe, WorldsOwnTheirTimedEventsThroughMovesAndGrowth)
{
    // The reset keeps the totals right if the test is repeated within one process.
    destroyedTimers = 0;
    {
        std::vector<WorldState> worlds;
        // No capacity is reserved, so the vector has to grow and move its worlds several times
        // while they already hold timers.
        for (int i = 0; i < 20; ++i) {
            worlds.emplace_back("w" + std::to_string(i), i);
            // The raw pointer passes to the world, whose destruction deletes it. Nothing in this
            // test deletes a timer itself.
            worlds.back().timers.push_back(new CountingTimer);
            worlds.back().timers.push_back(new CountingTimer);
        }
        // Growth must hand the timers on to the new storage: had the moved-from worlds deleted
        // theirs, the count would no longer be 0.
        EXPECT_EQ(destroyedTimers, 0);
        EXPECT_EQ(worlds[7].name, "w7");
        EXPECT_EQ(worlds[7].size, 7);
        EXPECT_EQ(worlds[7].timers.size(), 2u);
        EXPECT_EQ(worlds[7].luaState, nullptr);

        // Moving must empty the source's list, or both worlds would delete the same two timers.
        WorldState moved(std::move(worlds[0]));
        EXPECT_TRUE(worlds[0].timers.empty());
        worlds[1] = std::move(moved);
        EXPECT_EQ(destroyedTimers, 2);  // world 1's own events went when it was replaced
        // Erasing shifts the 14 later worlds down by move assignment, yet only the two timers of
        // the erased world may go, taking the count from 2 to 4.
        worlds.erase(worlds.begin() + 5);
        EXPECT_EQ(destroyedTimers, 4);
    }
    // Twenty worlds with two timers each make 40. Four were gone before the block ended, and of
    // the 19 worlds left one is empty, so the other 18 account for the last 36.
    EXPECT_EQ(destroyedTimers, 40);
}
