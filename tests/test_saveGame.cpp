// Saved games: what a save writes, what a load brings back, and that a broken
// save or a failed write never costs the player the running game.
#include "worldState.h"

#include "GravityWall.h"
#include "loadGalaxy.h"
#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "startLua.h"
#include "star.h"
#include "testSupport.h"
#include "xmlAttributes.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The shipped data in a directory of its own, which is the working directory
// while the test runs, so that saves land in its own "saves/".
class SaveGameTest : public ::testing::Test {
protected:
    // WEAPONDATA is global and outlives a test, so it is emptied before and after each one. The
    // data is copied before the working directory changes, and directories are skipped, so a saves
    // directory beside the shipped data does not come along.
    void SetUp() override
    {
        WEAPONDATA.clear();
        dir = testsupport::makeTempDir("saves");
        for (const fs::directory_entry& entry : fs::directory_iterator(testsupport::runDir())) {
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
        }
        work = std::make_unique<testsupport::ScopedWorkDir>(dir);
        L = luaL_newstate();
        luaL_openlibs(L);
    }

    // Undoes SetUp in reverse: the universe goes while the Lua state is still open, the working
    // directory is left before it is deleted, and the global clock and weapon table are put back
    // for the next test. A failed deletion is ignored.
    void TearDown() override
    {
        universe.reset();
        lua_close(L);
        work.reset();
        WEAPONDATA.clear();
        setTime(0);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // A new game as the main loop starts one; a universe file of our own
    // replaces the shipped one when given.
    void start(const std::string& universeFile = "")
    {
        if (!universeFile.empty())
            testsupport::writeFile(dir + "/test.xml", universeFile);
        testsupport::captureStdout([&] {
            universe = std::make_unique<Universe>();
            initializeEmitters(*universe);
            initializeStars(*universe, L);
            universe->player = initializePlayer(*universe);
            initLua(*universe, L);
        });
    }

    std::string save(const std::string& slot)
    {
        return testsupport::captureStdout([&] { universe->saveGame(slot); });
    }

    // The Lua state goes along because a load replaces the player and the document root, which the
    // script reaches.
    std::string load(const std::string& slot)
    {
        return testsupport::captureStdout([&] { universe->loadGame(slot, L); });
    }

    std::string universeSave(const std::string& slot) { return testsupport::readFile(dir + "/saves/" + slot + "/universeSAV.xml"); }
    std::string playerSave(const std::string& slot) { return testsupport::readFile(dir + "/saves/" + slot + "/PlayerDataSAV.xml"); }

    // Plants save files without going through saveGame, so that a test can give loadGame contents
    // that a save would not produce.
    void writeSave(const std::string& slot, const std::string& universeText, const std::string& playerText)
    {
        fs::create_directories(dir + "/saves/" + slot);
        testsupport::writeFile(dir + "/saves/" + slot + "/universeSAV.xml", universeText);
        testsupport::writeFile(dir + "/saves/" + slot + "/PlayerDataSAV.xml", playerText);
    }

    // Returns the index of the first weapon type with a homing range, or -1 if the loaded data has
    // none; callers must check before using it as a shot type.
    int firstProjectileTypeThatHomes() const
    {
        for (size_t i = 0; i < WEAPONDATA.size(); ++i) {
            if (WEAPONDATA[i].homingRange != 0.0f)
                return static_cast<int>(i);
        }
        return -1;
    }

    std::string dir;
    std::unique_ptr<testsupport::ScopedWorkDir> work;
    std::unique_ptr<Universe> universe;
    lua_State* L = nullptr;
};

// Elements of that name anywhere below node.
int countElements(rapidxml::xml_node<>* node, const char* name)
{
    // Counts depth first: a match adds 1 and its own children are searched as well. The starting
    // node itself is not counted.
    int count = 0;
    for (rapidxml::xml_node<>* child = firstElement(node); child; child = nextElement(child))
        count += (isNamed(child, name) ? 1 : 0) + countElements(child, name);
    return count;
}

int countAttributes(rapidxml::xml_node<>* node, const char* name)
{
    int count = 0;
    for (rapidxml::xml_attribute<>* a = node->first_attribute(name); a; a = a->next_attribute(name))
        ++count;
    return count;
}

// The names in a directory, sorted.
std::vector<std::string> directoryEntries(const std::string& path)
{
    std::vector<std::string> names;
    // The iterator also yields names that begin with a dot, so a leftover .1.new or .1.old shows
    // up in the comparisons. Its order is unspecified, hence the sort.
    for (const fs::directory_entry& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// While it lives, no file can be written past the given size, as on a full
// disk (the signal the system would send for it is ignored meanwhile).
struct FileSizeLimit {
    // Lowers the soft limit alone; the hard limit stays, so the destructor may raise the soft one
    // again without privileges. The signal is ignored first, since its default action would end
    // the process; a write past the limit then fails with an error the save can report.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the handler returns, so no write can meet the limit with the
    // default action in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    rlimit saved;
    void (*previousHandler)(int);
};

std::string repeatedText(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A parsed copy of a saved file, for looking into it.
struct ParsedFile {
    // rapidxml parses in place: it needs a writable, zero-terminated buffer, and the nodes point
    // into it. The buffer therefore lives as long as the document, and a ParsedFile must outlive
    // the nodes taken from it.
    explicit ParsedFile(const std::string& text) : buffer(text.begin(), text.end())
    {
        buffer.push_back('\0');
        doc.parse<0>(buffer.data());
    }
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
};

// Where the root's " time=" attribute sits in a saved universe file, and how long it is.
std::pair<size_t, size_t> timeAttribute(const std::string& text)
{
    // The leading space keeps out names that merely end in time. The pattern is 7 characters long,
    // so the search for the closing quote begins at start + 7. With a value of 5 the quote is at
    // start + 8 and the length is 9.
    size_t start = text.find(" time=\"");
    if (start == std::string::npos)
        return {std::string::npos, 0};
    size_t end = text.find('"', start + 7);
    return {start, end + 1 - start};
}

std::string withoutTime(std::string text)
{
    std::pair<size_t, size_t> at = timeAttribute(text);
    if (at.first != std::string::npos)
        text.erase(at.first, at.second);
    return text;
}

// What a broken load must leave alone. Game time runs on with the tick
// counter, so its offset is what a load would change.
struct GameState {
    // The player and root are compared by address, so a load that built new ones with equal values
    // would still be noticed.
    Player* player;
    float playerHitpoints;
    rapidxml::xml_node<>* root;
    size_t worlds, ships, weapons, planets;
    uint32_t timeOffset;
    bool operator==(const GameState& o) const
    {
        return player == o.player && playerHitpoints == o.playerHitpoints && root == o.root &&
               worlds == o.worlds && ships == o.ships && weapons == o.weapons && planets == o.planets &&
               timeOffset == o.timeOffset;
    }
};

GameState stateOf(const Universe& u)
{
    // Ships are counted in the first world, and as 0 when there is no world to look into. The
    // player must exist.
    return {u.player, u.player->hitpoints, u.universeRoot, u.worlds.size(),
            u.worlds.empty() ? 0 : u.worlds[0].ships.size(), WEAPONDATA.size(), u.planetDataList.size(),
            TIMEOFFSET};
}

// The game time that was saved in a universe file.
long savedTime(const std::string& text)
{
    std::pair<size_t, size_t> at = timeAttribute(text);
    if (at.first == std::string::npos)
        return -1;
    // Skips the 7 characters up to the opening quote and drops the closing one: a length of 9
    // leaves 1 digit. Text such as 1.2e+06 is not all digits and gives -1, so a time written in
    // float form fails the range checks.
    std::string digits = text.substr(at.first + 7, at.second - 8);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stol(digits);
}

} // namespace

TEST_F(SaveGameTest, ASavedGameComesBackWithItsObjectsAndSavesAgainTheSame)
{
    start();
    WorldState& world = universe->worlds[0];
    world.ships.clear();
    world.projectiles.clear();
    testsupport::captureStdout([&] {
        world.ships.emplace_back(point{100.0f, 200.0f}, "Reaver Raider", 1u, *universe);
        world.ships.emplace_back(point{-300.0f, 50.5f}, "Guild Freighter", 2u, *universe);
        world.gravityWalls.emplace_back(4, point{10.0f, 20.0f}, universe->player->tool.left, 8);
    });
    // The zero in the middle must come back as an entry, or 300 would move to another index.
    world.ships.front().gunCooling = {5, 0, 300};
    world.ships.front().personalRelations = {100, -100, 0};
    world.ships.front().xSpd = 0.25f;
    world.gravityWalls.front().addWell({30.0f, 40.0f});
    int homing = firstProjectileTypeThatHomes();
    ASSERT_GE(homing, 0);
    world.projectiles.emplace_back(point{1.0f, 2.0f}, 0.5f, world, homing, 0.0f, 0.0f, short{3}, std::vector<short>());
    int32_t targetID = world.ships.back().ID;
    world.projectiles.front().targetedShipID = static_cast<uint32_t>(targetID);
    universe->planetDataList[0].starbase = 4;
    universe->player->gunCooling = {7, 8};
    universe->player->activeWorld = 2;
    // Seven digits, so six-digit float output would give 1.2e+06 and savedTime would return -1.
    // The upper bound below leaves 100 seconds for the clock to run on.
    setTime(1200000);

    save("1");
    std::string firstUniverse = universeSave("1");
    std::string firstPlayer = playerSave("1");
    // Written as a whole number, not in six-digit float form.
    long saved = savedTime(firstUniverse);
    EXPECT_GE(saved, 1200000);
    EXPECT_LT(saved, 1300000);
    EXPECT_EQ(firstPlayer.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    int32_t lastIDBefore = universe->lastShipID;

    // Taken before the load: the clock is set somewhere after this, so it cannot have gained more
    // than the ticks counted from here.
    uint32_t ticks = SDL_GetTicks();
    std::string out = load("1");
    EXPECT_NE(out.find("Loaded."), std::string::npos);
    // The clock resumes from the saved time exactly; it may only have run on since.
    EXPECT_GE(static_cast<long>(getTime()), saved);
    EXPECT_LE(static_cast<long>(getTime()) - saved, static_cast<long>(SDL_GetTicks() - ticks));
    EXPECT_FALSE(checkVal(universe->universeRoot, "time"));
    // References into the world from before the load are not used again, since the load rebuilds
    // its lists; ships also get new IDs above the last one given out.
    WorldState& loaded = universe->worlds[0];
    ASSERT_EQ(loaded.ships.size(), 2u);
    EXPECT_EQ(loaded.ships.front().shiptype, "Reaver Raider");
    EXPECT_EQ(loaded.ships.back().shiptype, "Guild Freighter");
    EXPECT_GT(loaded.ships.front().ID, lastIDBefore);
    EXPECT_EQ(loaded.ships.front().gunCooling, (std::vector<uint32_t>{5, 0, 300}));
    EXPECT_EQ(loaded.ships.front().personalRelations, (std::vector<int16_t>{100, -100, 0}));
    EXPECT_FLOAT_EQ(loaded.ships.back().position.y, 50.5f);
    ASSERT_EQ(loaded.projectiles.size(), 1u);
    EXPECT_EQ(loaded.projectiles.front().targetedShipID, static_cast<uint32_t>(targetID));
    EXPECT_EQ(loaded.projectiles.front().shotType, homing);
    ASSERT_EQ(loaded.gravityWalls.size(), 1u);
    EXPECT_EQ(loaded.gravityWalls.front().getID(), 4);
    EXPECT_EQ(loaded.gravityWalls.front().getWells().size(), 2u);
    EXPECT_EQ(universe->planetDataList[0].starbase, 4);
    // Detects a trip through float, which would turn 3.7 into about 3.70000005.
    EXPECT_DOUBLE_EQ(universe->planetDataList[0].magic, 3.7);
    EXPECT_EQ(universe->player->gunCooling, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(universe->player->activeWorld, 2);
    // The document describes the static universe again.
    EXPECT_EQ(countElements(universe->universeRoot, "shipData"), 0);
    EXPECT_EQ(countElements(universe->universeRoot, "projectileData"), 0);

    // The script finds the new player and the new root.
    ASSERT_EQ(luaL_dostring(L, "return getPlayerWorld()"), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 2);
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "XMLUniverse");
    EXPECT_EQ(lua_touserdata(L, -1), static_cast<void*>(universe->universeRoot));
    lua_pop(L, 1);

    // Loading again rebuilds the catalogues from scratch, not on top of the last load.
    std::vector<size_t> counts = {WEAPONDATA.size(), universe->shipTypes.size(), universe->factionNames.size(),
                                  universe->planetDataList.size()};
    load("1");
    EXPECT_EQ(counts, (std::vector<size_t>{WEAPONDATA.size(), universe->shipTypes.size(),
                                           universe->factionNames.size(), universe->planetDataList.size()}));
    EXPECT_EQ(universe->worlds[0].ships.size(), 2u);

    // A different time makes the second save's time attribute differ, so it is cut from both texts
    // before they are compared. Ship IDs changed in the load as well, so equal texts mean they are
    // not written.
    setTime(1300000);
    save("2");
    EXPECT_EQ(withoutTime(universeSave("2")), withoutTime(firstUniverse));
    EXPECT_GE(savedTime(universeSave("2")), 1300000);
    EXPECT_EQ(playerSave("2"), firstPlayer);
}

// The held document is reused from save to save, so each save has to take out the objects it put
// in; otherwise the second file would hold two ships and two times.
TEST_F(SaveGameTest, SavingTwiceLeavesOneCopyOfEachObjectAndOneTime)
{
    start();
    universe->worlds[0].ships.clear();
    testsupport::captureStdout([&] {
        universe->worlds[0].ships.emplace_back(point{0.0f, 0.0f}, "Swarm Drone", 0u, *universe);
    });
    setTime(1000);
    save("3");
    setTime(2000);
    save("3");
    EXPECT_EQ(countElements(universe->universeRoot, "shipData"), 0);

    ParsedFile file(universeSave("3"));
    rapidxml::xml_node<>* root = file.doc.first_node("universe");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(countAttributes(root, "time"), 1);
    EXPECT_GE(std::stol(getVal(root, "time")), 2000);
    rapidxml::xml_node<>* firstWorld = firstElement(root, "world");
    EXPECT_EQ(countElements(firstWorld, "shipData"), 1);
    // Each planet carries one fresh extraData, as its last child.
    for (rapidxml::xml_node<>* star = firstElement(firstWorld, "star"); star; star = nextElement(star, "star")) {
        for (rapidxml::xml_node<>* planet = firstElement(star, "planet"); planet; planet = nextElement(planet, "planet"))
            EXPECT_EQ(countElements(planet, "extraData"), 1);
    }
    EXPECT_EQ(directoryEntries(dir + "/saves"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(directoryEntries(dir + "/saves/3"), (std::vector<std::string>{"PlayerDataSAV.xml", "universeSAV.xml"}));
}

TEST_F(SaveGameTest, PlanetsKeepTheirRecordsAndScriptText)
{
    // The planet has no name, which the load turns into Default, and an old extraData, which must
    // be replaced and not merged with the records below.
    start("<universe><world name=\"w\"><star name=\"s\">"
          "<planet radius=\"10\"><extraData old=\"1\"/></planet>"
          "</star></world></universe>");
    // Seven records, of which three keys are not XML names: one has a space, one is empty, one
    // starts with a digit. They are refused with a message each, in this order, and 4 remain. The
    // literal is split before the e because it would otherwise be read as part of the hexadecimal
    // escape.
    universe->extraPlanetData[0] = {{"motto", "say \"hi\" & <run> 'now'"},
                                    {"bad key", "x"},
                                    {"", "empty"},
                                    {"9lives", "cat"},
                                    {"ns:tag_1.a-b", "ok"},
                                    {"gr\xc3\xb6\xc3\x9f" "e", "12"},
                                    {"\xe5\x90\x8d\xe5\x89\x8d", "Meridian"}};
    std::string out = save("1");
    std::vector<std::string> complaints = testsupport::linesStartingWith(out, "Error, extra data key ");
    ASSERT_EQ(complaints.size(), 3u);
    EXPECT_NE(complaints[0].find("\"bad key\""), std::string::npos);
    EXPECT_NE(complaints[1].find("\"\""), std::string::npos);
    EXPECT_NE(complaints[2].find("\"9lives\""), std::string::npos);

    out = load("1");
    EXPECT_EQ(out.find("Error, bad save file"), std::string::npos) << out;
    EXPECT_EQ(universe->planetDataList[0].name, "Default");
    ASSERT_EQ(universe->extraPlanetData[0].size(), 4u);
    EXPECT_EQ(universe->extraPlanetData[0][0].key, "motto");
    // The value holds each character that XML gives a meaning to, so it must be escaped on saving
    // and restored on loading.
    EXPECT_EQ(universe->extraPlanetData[0][0].value, "say \"hi\" & <run> 'now'");
    EXPECT_EQ(universe->extraPlanetData[0][1].key, "ns:tag_1.a-b");
    EXPECT_EQ(universe->extraPlanetData[0][2].key, "gr\xc3\xb6\xc3\x9f" "e");
    EXPECT_EQ(universe->extraPlanetData[0][2].value, "12");
    EXPECT_EQ(universe->extraPlanetData[0][3].key, "\xe5\x90\x8d\xe5\x89\x8d");
}

TEST_F(SaveGameTest, PlanetsBeyondTheRecordsAreWrittenFromTheLastOrNotAtAll)
{
    const char* twoPlanets = "<universe><nebula/><world name=\"w\"><star name=\"s\">"
                             "<planet name=\"A\" starbase=\"1\"/><moon/><planet name=\"B\" starbase=\"2\"/>"
                             "</star></world></universe>";
    start(twoPlanets);
    // Leaves one record for two planets. Planet B has index 1, past the end, and is written from
    // the last record, so it is saved under the name A.
    universe->planetDataList.resize(1);
    std::string out = save("1");
    EXPECT_EQ(testsupport::lines(out), (std::vector<std::string>{"Not a world", "Not a planet",
                                                                 "Error, bad planet index in save function"}));
    ParsedFile surplus(universeSave("1"));
    rapidxml::xml_node<>* star = firstElement(firstElement(surplus.doc.first_node("universe"), "world"), "star");
    rapidxml::xml_node<>* second = nextElement(firstElement(star, "planet"), "planet");
    EXPECT_EQ(getVal(second, "name"), "A");

    // There is now no last record to fall back on, so the save must report the index and leave the
    // planets as they are.
    universe->planetDataList.clear();
    universe->extraPlanetData.clear();
    out = save("2");
    EXPECT_NE(out.find("Error, bad planet index in save function"), std::string::npos);
    ParsedFile none(universeSave("2"));
    star = firstElement(firstElement(none.doc.first_node("universe"), "world"), "star");
    second = nextElement(firstElement(star, "planet"), "planet");
    // Still as the first save left it: not rewritten from any record.
    EXPECT_EQ(getVal(second, "name"), "A");
}

TEST_F(SaveGameTest, SavedNumbersThatPointNowhereAreNotTrusted)
{
    start();
    // The XML is well formed and has the expected roots, so the load goes ahead and has to deal
    // with the bad values one by one, dropping, ignoring or replacing them.
    writeSave("4",
              "<universe time=\"5\"><world name=\"w\">"
              "<shipData x=\"1\" y=\"2\" xSpd=\"0\" ySpd=\"0\" theta=\"0\" aiType=\"2\" hitpoints=\"33\" shiptype=\"Swarm Drone\">"
              "<gunCooling index2=\"300\"/><personalRelations index1=\"-100\" index-3=\"5\" index99999999=\"5\"/></shipData>"
              "<projectileData x=\"0\" y=\"0\" xSpd=\"0\" ySpd=\"0\" lifetimeRemaining=\"100\" theta=\"0\" shotType=\"99\" faction=\"0\" targetedShipID=\"0\"/>"
              "<projectileData x=\"0\" y=\"0\" xSpd=\"0\" ySpd=\"0\" lifetimeRemaining=\"100\" theta=\"0\" shotType=\"0\" faction=\"0\" targetedShipID=\"7\"/>"
              "<gravWallData activeIndex=\"9\" gravToolName=\"g\" gravToolSpacing=\"1\" gravToolMass=\"1\" gravToolCost=\"1\" gravToolLifetime=\"1\" ID=\"2\">"
              "<wallNodes size=\"1\"><wallNode0 x=\"0\" y=\"0\" timeLeft=\"5\" strength=\"1\"/></wallNodes></gravWallData>"
              "</world><world name=\"v\"/></universe>",
              "<player x=\"5\" y=\"6\" landed=\"1\" planetId=\"3\" activeWorld=\"7\" activeWeaponIndex=\"1\" engineName=\"Nothing Like It\">"
              "<armament index0=\"0\" index1=\"99\" index2=\"2\"/><gunCooling index0=\"10\" index1=\"20\" index2=\"30\"/></player>");
    std::string out = load("4");

    EXPECT_NE(out.find("Error, XML value faction not present, and is required"), std::string::npos);
    EXPECT_NE(out.find("Error, saved projectile of type 99, which does not exist, dropped"), std::string::npos);
    EXPECT_NE(out.find("Error, saved weapon 99 is no projectile type, dropped from the player"), std::string::npos);
    EXPECT_NE(out.find("Error, saved world 7 does not exist, player placed in world 0"), std::string::npos);
    EXPECT_NE(out.find("No match with Nothing Like It"), std::string::npos);
    EXPECT_NE(out.find("Error, saved list entry index-3 is out of range, ignored"), std::string::npos);
    EXPECT_NE(out.find("Error, saved list entry index99999999 is out of range, ignored"), std::string::npos);

    WorldState& world = universe->worlds[0];
    ASSERT_EQ(world.ships.size(), 1u);
    const Ship& ship = world.ships.front();
    // index2 alone gives a list of three with zeros before it, and index1 a list of two. The
    // entries index-3 and index99999999 neither grow nor change the list.
    EXPECT_EQ(ship.gunCooling, (std::vector<uint32_t>{0, 0, 300}));
    EXPECT_EQ(ship.personalRelations, (std::vector<int16_t>{0, -100}));
    EXPECT_EQ(ship.aiType, 2);
    EXPECT_FLOAT_EQ(ship.hitpoints, 33.0f);
    EXPECT_EQ(ship.faction, 0);
    ASSERT_EQ(world.projectiles.size(), 1u);
    EXPECT_EQ(world.projectiles.front().targetedShipID, 7u);
    ASSERT_EQ(world.gravityWalls.size(), 1u);
    // Index 9 lies beyond the single saved node and comes back as 1.
    EXPECT_EQ(world.gravityWalls.front().getActiveIndex(), 1);
    // Loading set the clock from the file (it may have run on a little since).
    EXPECT_LT(getTime(), 5u + 60000u);

    Player& player = *universe->player;
    // The file says landed, but its worlds hold no planets, and the player comes back in flight;
    // planetId keeps its saved number.
    EXPECT_FALSE(player.isLanded());
    EXPECT_EQ(player.planetId, 3);
    EXPECT_EQ(player.getWorld(), 0);
    // Weapons and their cooling times are parallel lists: dropping weapon 99 at index 1 also drops
    // the 20 beside it, so 30 still belongs to weapon 2.
    EXPECT_EQ(player.armament, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(player.gunCooling, (std::vector<uint32_t>{10, 30}));
    EXPECT_FLOAT_EQ(player.thrust, universe->defaultEngine.thrust);
    EXPECT_FLOAT_EQ(player.position.x, 5.0f);
}

// A load must check both files before it replaces anything: for each damaged pair the comparison
// of states shows that the player, document, counts and clock offset are untouched.
TEST_F(SaveGameTest, ABrokenSaveLeavesTheGameAsItWas)
{
    start();
    save("1");
    const std::string goodUniverse = universeSave("1");
    const std::string goodPlayer = playerSave("1");
    struct Case {
        const char* what;
        std::string universeText;
        std::string playerText;
        bool removeUniverse;
        bool removePlayer;
        const char* badFile;
    };
    // Where both files are missing the universe file is the one reported. In the last case closing
    // tags inside a processing instruction do not close anything; a depth count that took them for
    // real would find the 100000 open elements balanced. rapidxml descends by recursion, so such
    // depth has to be refused, not parsed.
    const Case cases[] = {
        {"truncated universe", goodUniverse.substr(0, goodUniverse.size() / 2), goodPlayer, false, false, "universeSAV.xml"},
        {"player with a wrong root", goodUniverse, "<ship x=\"1\"/>", false, false, "PlayerDataSAV.xml"},
        {"missing player file", goodUniverse, goodPlayer, false, true, "PlayerDataSAV.xml"},
        {"slot without its files", goodUniverse, goodPlayer, true, true, "universeSAV.xml"},
        {"universe without a world", "<universe time=\"3\"/>", goodPlayer, false, false, "universeSAV.xml"},
        {"empty universe file", "", goodPlayer, false, false, "universeSAV.xml"},
        {"nesting behind closing tags the parser skips", "<?pi " + repeatedText("</>", 100000) + "?>" +
         repeatedText("<n>", 100000), goodPlayer, false, false, "universeSAV.xml"},
    };
    // Moves the clock offset away from the one the files were saved under, so a load that set the
    // clock would show in it.
    setTime(777);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSave("2", c.universeText, c.playerText);
        if (c.removeUniverse)
            fs::remove(dir + "/saves/2/universeSAV.xml");
        if (c.removePlayer)
            fs::remove(dir + "/saves/2/PlayerDataSAV.xml");
        GameState before = stateOf(*universe);
        std::vector<std::string> printed = testsupport::lines(load("2"));
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_EQ(printed[0], "Loading game");
        EXPECT_EQ(printed[1].rfind(std::string("Error, bad save file saves/2/") + c.badFile + ": ", 0), 0u)
            << printed[1];
        EXPECT_TRUE(stateOf(*universe) == before);
    }

    GameState before = stateOf(*universe);
    // Slot 4 has no directory, which is told apart from a directory that lacks its files.
    std::vector<std::string> printed = testsupport::lines(load("4"));
    EXPECT_EQ(printed, (std::vector<std::string>{"Loading game", "Error, bad save path 4"}));
    EXPECT_TRUE(stateOf(*universe) == before);

    // The game still loads a good save afterwards.
    universe->player->hitpoints = -42.0f;
    load("1");
    EXPECT_NE(universe->player->hitpoints, -42.0f);
}

TEST_F(SaveGameTest, AFailedWriteKeepsThePreviousSaveAndTheGame)
{
    start();
    // A ship gives the save an element to put into the held document, and so something to take out
    // again when it fails.
    testsupport::captureStdout([&] {
        universe->worlds[0].ships.emplace_back(point{0.0f, 0.0f}, "Swarm Drone", 0u, *universe);
    });
    size_t ships = universe->worlds[0].ships.size();
    save("1");
    const std::string previous = universeSave("1");

    // The slot's directory cannot be made: a file stands in its place.
    testsupport::writeFile(dir + "/saves/5", "not a directory");
    std::vector<std::string> printed = testsupport::lines(save("5"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].rfind("Error, cannot create save directory saves/5: ", 0), 0u) << printed[0];

    // The universe file cannot be written whole: the disk takes no file that
    // large (the player file is far smaller and would fit).
    universe->planetDataList[0].starbase = 9;
    const std::string previousPlayer = playerSave("1");
    // Both the starbase and the hit points now differ from the saved ones, so a file replaced in
    // spite of the failure would not compare equal.
    universe->player->hitpoints = 3.0f;
    // The limit must lie between the two sizes: above it the universe file fails, below it the
    // player file could be written and must still not replace the old one.
    ASSERT_GT(previous.size(), 8192u);
    ASSERT_LT(previousPlayer.size(), 8192u);
    {
        FileSizeLimit limit(8192);
        printed = testsupport::lines(save("1"));
    }
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].rfind("Error, cannot write save file saves/1/universeSAV.xml: ", 0), 0u) << printed[0];
    EXPECT_EQ(universeSave("1"), previous);
    EXPECT_EQ(playerSave("1"), previousPlayer);
    EXPECT_EQ(directoryEntries(dir + "/saves"), (std::vector<std::string>{"1", "5"}));

    // The game goes on, and the held document is as a completed save leaves it.
    EXPECT_EQ(universe->worlds[0].ships.size(), ships);
    EXPECT_EQ(countElements(universe->universeRoot, "shipData"), 0);
    // A save leaves the time in the held document, unlike a load, which takes it out.
    EXPECT_TRUE(checkVal(universe->universeRoot, "time"));
}

// A slot is replaced by writing the new save beside it (".N.new"), setting the
// old one aside (".N.old") and renaming the new one into place. Each state a
// crash can leave behind must load as one whole save, old or new, and leave
// the slot tidy.
TEST_F(SaveGameTest, AReplacementCutShortLoadsAsTheWholeOldOrTheWholeNewSave)
{
    start();
    // Two saves told apart in both files: a planet's starbase and the player's hit points.
    universe->planetDataList[0].starbase = 1;
    // Hit points are 11 times the starbase number, so one expected value checks both files and a
    // mix of old and new would fail.
    universe->player->hitpoints = 11.0f;
    // The slots old and new serve as templates to copy from; they stay in each listing below.
    save("old");
    universe->planetDataList[0].starbase = 2;
    universe->player->hitpoints = 22.0f;
    save("new");
    const std::string saves = dir + "/saves";
    // copy_file refuses to overwrite, so a target must not hold the files yet. That works because
    // slot 1 is removed in each round and the load has cleared the dotted directories.
    auto copySlot = [&](const std::string& from, const std::string& to) {
        fs::create_directory(saves + "/" + to);
        for (const char* file : {"universeSAV.xml", "PlayerDataSAV.xml"})
            fs::copy_file(saves + "/" + from + "/" + file, saves + "/" + to + "/" + file);
    };
    // The table follows one rule: a slot in place is kept and the leftovers go; without it a whole
    // .1.new wins over .1.old; without that the old one is restored; a half-written new save by
    // itself counts as no save.
    enum Expect { OLD, NEW, EMPTY };
    struct Case {
        const char* cutWhile;
        bool slot, setAside, written, halfWritten;  // the slot is the old save when both it and setAside are
        Expect loads;
    } cases[] = {
        {"writing the new save", true, false, true, true, OLD},
        {"syncing the new save", true, false, true, false, OLD},
        {"between the two renames", false, true, true, false, NEW},
        {"removing the old save", true, true, false, false, NEW},
        {"restoring after a failed swap", false, true, false, false, OLD},
        {"writing the first save of a slot", false, false, true, true, EMPTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutWhile);
        fs::remove_all(saves + "/1");
        if (c.slot)
            copySlot(c.setAside ? "new" : "old", "1");
        if (c.setAside)
            copySlot("old", ".1.old");
        if (c.written) {
            copySlot("new", ".1.new");
            if (c.halfWritten)
                fs::remove(saves + "/.1.new/PlayerDataSAV.xml");
        }
        // Neither save holds these values, so the checks cannot pass on what an earlier round left
        // in memory.
        universe->planetDataList[0].starbase = 0;
        universe->player->hitpoints = 0.0f;
        std::string out = load("1");
        if (c.loads == EMPTY) {
            EXPECT_NE(out.find("Error, bad save path 1"), std::string::npos) << out;
            EXPECT_EQ(directoryEntries(saves), (std::vector<std::string>{"new", "old"}));
            continue;
        }
        EXPECT_NE(out.find("Loaded."), std::string::npos) << out;
        int expected = c.loads == OLD ? 1 : 2;
        EXPECT_EQ(universe->planetDataList[0].starbase, expected);
        EXPECT_FLOAT_EQ(universe->player->hitpoints, 11.0f * static_cast<float>(expected));
        EXPECT_EQ(directoryEntries(saves), (std::vector<std::string>{"1", "new", "old"}));
    }

    // A save over a slot left half replaced settles it first and then replaces it whole.
    copySlot("old", ".1.old");
    universe->planetDataList[0].starbase = 3;
    save("1");
    EXPECT_EQ(directoryEntries(saves), (std::vector<std::string>{"1", "new", "old"}));
    load("1");
    EXPECT_EQ(universe->planetDataList[0].starbase, 3);
}

// Whole numbers beyond a float's 2^24 and a clock beyond the signed 32-bit
// range come back exactly.
TEST_F(SaveGameTest, LargeWholeNumbersAndLongGameTimesSurviveASave)
{
    start();
    WorldState& world = universe->worlds[0];
    world.ships.clear();
    world.projectiles.clear();
    testsupport::captureStdout(
        [&] { world.ships.emplace_back(point{100.0f, 200.0f}, "Reaver Raider", 1u, *universe); });
    world.ships.front().gunCooling = {123456789, 7};
    world.projectiles.emplace_back(point{1.0f, 2.0f}, 0.5f, world, 0, 0.0f, 0.0f, short{3}, std::vector<short>());
    // Above 2147483647, so it must be written and read as unsigned.
    world.projectiles.front().targetedShipID = 4000000001u;
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold: it would come back as
    // 16777216. Likewise 123456789 would become 123456792.
    world.projectiles.front().lifetimeRemaining = 16777217;
    universe->planetDataList[0].elementStockpile1 = 123456789;
    universe->planetDataList[0].drillLevel2 = -16777217;
    // Fits in a signed 32-bit integer, whose limit is 2147483647, but a float would make it
    // 2000000000.
    universe->player->landedTimeout = 2000000001;
    universe->player->gunCooling = {16777217};
    const uint32_t longGame = 3000000000u;  // 34 days and a bit
    setTime(longGame);

    save("1");
    std::string text = universeSave("1");
    EXPECT_NE(text.find("elementStockpile1=\"123456789\""), std::string::npos);
    EXPECT_GE(savedTime(text), static_cast<long>(longGame));
    uint32_t ticks = SDL_GetTicks();
    load("1");
    EXPECT_GE(getTime(), longGame);
    // Subtracting unsigned values keeps the difference right beyond the signed range. The extra
    // 1000 ms covers the time between setTime and the save, which passed before ticks was taken.
    EXPECT_LE(getTime() - longGame, SDL_GetTicks() - ticks + 1000u);
    EXPECT_EQ(universe->planetDataList[0].elementStockpile1, 123456789);
    EXPECT_EQ(universe->planetDataList[0].drillLevel2, -16777217);
    EXPECT_EQ(universe->player->landedTimeout, 2000000001);
    EXPECT_EQ(universe->player->gunCooling, (std::vector<uint32_t>{16777217}));
    ASSERT_EQ(universe->worlds[0].ships.size(), 1u);
    EXPECT_EQ(universe->worlds[0].ships.front().gunCooling, (std::vector<uint32_t>{123456789, 7}));
    ASSERT_EQ(universe->worlds[0].projectiles.size(), 1u);
    EXPECT_EQ(universe->worlds[0].projectiles.front().targetedShipID, 4000000001u);
    EXPECT_EQ(universe->worlds[0].projectiles.front().lifetimeRemaining, 16777217);
}
