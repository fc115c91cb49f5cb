// Inputs on which the fuzz targets (fuzz/) once found the game hanging or
// crashing, each replayed the way the target runs it: the shipped run-time
// files with the bad data file in place, the game started as at start-up,
// and a shot fired or a ship built where the fault showed.
#include "GravityWall.h"
#include "gameMain.h"
#include "loadGalaxy.h"
#include "player.h"
#include "ship.h"
#include "timer.h"
#include "timerClasses.h"
#include "trail.h"
#include "worldState.h"

#include "playedGame.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// One input: the data files it replaces (the rest stay as shipped), and
// either the message with which the start-up must give up (a file the game
// cannot read ends it cleanly, with status 1) or what the started game must
// show afterwards.
struct FoundInput {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string startFailure;
    std::function<void(Universe&)> check;
    std::string printedLine = "";  // a line the start-up must print
};

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

void PrintTo(const FoundInput& input, std::ostream* out) { *out << input.name; }

// A fresh copy of the shipped run-time files with the input's files written over them.
std::string gameDirectory(const FoundInput& input)
{
    namespace fs = boost::filesystem;
    fs::path dir = testsupport::makeTempDir("fuzzRegression");
    for (fs::recursive_directory_iterator it(testsupport::runDir()), end; it != end; ++it) {
        fs::path target = dir / fs::relative(it->path(), testsupport::runDir());
        if (fs::is_directory(it->path()))
            fs::create_directories(target);
        else
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
    }
    for (const auto& file : input.files)
        testsupport::writeFile((dir / file.first).string(), file.second);
    return dir.string();
}

// The player fires the weapon in its first slot once, long after any cooldown.
void fireFirstWeapon(Universe& universe)
{
    universe.player->setWeapon(0);
    point aim = {universe.player->position.x + 300.0f, universe.player->position.y};
    universe.player->shoot(100000u, playerWorld(universe), aim, 40);
}

// Factions F0, F1, ..., each hostile to the one before it.
std::string numberedFactions(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += "<faction name=\"F" + std::to_string(i) + "\">";
        if (i > 0)
            out += "<relation name=\"F" + std::to_string(i - 1) + "\" attitude=\"hostile\"/>";
        out += "</faction>";
    }
    return out;
}

// The relations table is held to this many factions.
const size_t MOSTFACTIONS = 4096;

// A volley is held to a size the game can fly; the shipped weapons fire at most eight.
const size_t MOSTSHOTSINAVOLLEY = 100;
// A ship's trail is held to a minute of its path.
const int32_t LONGESTTRAIL = 60000;

// Saves the started game into slot 7 with one attribute of the player's
// record set to the given text, and loads it back.
void loadWithSavedPlayer(Universe& universe, const char* attribute, const char* value)
{
    testsupport::captureStdout([&] { universe.saveGame("7"); });
    std::string saved = testsupport::readFile("saves/7/PlayerDataSAV.xml");
    std::string key = std::string(attribute) + "=\"";
    size_t at = saved.find(key);
    ASSERT_NE(at, std::string::npos) << attribute;
    size_t from = at + key.size();
    saved.replace(from, saved.find('"', from) - from, value);
    testsupport::writeFile("saves/7/PlayerDataSAV.xml", saved);
    testsupport::captureStdout([&] { universe.loadGame("7", nullptr); });
    ASSERT_NE(universe.player, nullptr);
}

// Inputs the fuzzers found that hung or crashed the game, each with what the
// game must do with it now.
const FoundInput mended[] = {
    // A quote character is allowed in an element name, and the nesting guard
    // took it for the start of a quoted value: it counted the two hundred
    // thousand nested elements after it as one, and the parser, which
    // recurses once per level, ran out of stack.
    {"QuoteInElementName",
     {{"test.xml", "<a\"><b>" + repeated("<b>", 200000) + "\">"}},
     "elements nested too deeply in test.xml",
     nullptr},
    // One shot of a weapon with twenty million projectiles per volley spent
    // over a minute and gigabytes putting them all into the world.
    {"HugeVolley",
     {{"projectiles.xml",
       "<projectiles><projectile name=\"Burst\" cooldown=\"100\" numProjectiles=\"20000000\"/></projectiles>"},
      {"PlayerData.xml", "<player><weapon name=\"Burst\"/></player>"}},
     "",
     [](Universe& universe) {
         ASSERT_EQ(WEAPONDATA.size(), 1u);
         EXPECT_LE(WEAPONDATA[0].numProjectiles, static_cast<int32_t>(MOSTSHOTSINAVOLLEY));
         fireFirstWeapon(universe);
         EXPECT_LE(playerWorld(universe).projectiles.size(), MOSTSHOTSINAVOLLEY);
     }},
    // A trail two billion milliseconds long gave every ship of the type a
    // ring of a hundred million samples, allocated and drawn each frame.
    {"EndlessTrail",
     {{"shipData.xml",
       "<ships><ship name=\"Comet\" aiType=\"4\"><trail name=\"glowTrail\" length=\"2000000000\"/></ship></ships>"}},
     "",
     [](Universe& universe) {
         ASSERT_EQ(universe.shipTypes.size(), 1u);
         EXPECT_LE(universe.shipTypes[0].length, LONGESTTRAIL);
         playerWorld(universe).ships.push_front(Ship({500.0f, 500.0f}, "Comet", 1, universe));
         EXPECT_EQ(playerWorld(universe).ships.size(), 1u);
     }},
    // The first mend of the guard still read the element's name as
    // attributes: a name may hold '=' too, so a quote after it again hid the
    // nesting that followed.
    {"EqualsAndQuoteInElementName",
     {{"test.xml", "<a=\"><b>" + repeated("<b>", 200000) + "\">"}},
     "elements nested too deeply in test.xml",
     nullptr},
    {"VerticalTabAndEqualsInElementName",
     {{"test.xml", "<a\v=\"><b>" + repeated("<b>", 200000) + "\">"}},
     "elements nested too deeply in test.xml",
     nullptr},
    // The guard counted closing tags inside constructs the parser skips whole:
    // a processing instruction runs to "?>", a DOCTYPE to the end of its
    // internal subset. The closers hidden there cancelled the openers after it.
    {"ClosersInAProcessingInstruction",
     {{"test.xml", "<?pi " + repeated("</>", 100000) + "?>" + repeated("<n>", 100000)}},
     "elements nested too deeply in test.xml",
     nullptr},
    // "<!-->" opens a comment that the parser ends only at a later "-->"; the
    // guard took its own "-->" for the end and counted the closers after it.
    {"ClosersInACommentThatLooksClosed",
     {{"test.xml", "<!-->" + repeated("</>", 100000) + "-->" + repeated("<n>", 100000)}},
     "elements nested too deeply in test.xml",
     nullptr},
    // Thirty thousand factions made a relations table of 1.8 GB.
    {"ThirtyThousandFactions",
     {{"relations.xml", "<relations>" + numberedFactions(30000) + "</relations>"}},
     "",
     [](Universe& universe) {
         EXPECT_EQ(universe.factionNames.size(), MOSTFACTIONS);
         ASSERT_EQ(universe.factionRelations.size(), MOSTFACTIONS);
         EXPECT_EQ(universe.factionRelations.back().size(), MOSTFACTIONS);
         // The relations of the factions kept are read as before.
         EXPECT_EQ(universe.factionRelations[1][0], -100);
         EXPECT_EQ(universe.factionNames.back(), "F4095");
     },
     "Error, relations name 30000 factions, held to 4096"},
    {"ClosersInADoctypeSubset",
     {{"test.xml", "<!DOCTYPE universe [" + repeated("</>", 100000) + "]>" + repeated("<n>", 100000)}},
     "elements nested too deeply in test.xml",
     nullptr},
    // A saved player laying wall number 2147483647: letting the button go
    // counted past the largest int32 (undefined behaviour; the sanitizer
    // stops there). The next wall now takes the number after it, as an
    // int32 wraps.
    {"LastWallNumberInASave",
     {},
     "",
     [](Universe& universe) {
         loadWithSavedPlayer(universe, "activeGravNum", "2147483647");
         Player& player = *universe.player;
         player.buttonUp();
         WorldState& world = playerWorld(universe);
         world.gravityWalls.clear();
         point aim = {player.position.x + 200.0f, player.position.y};
         testsupport::captureStdout([&] { player.update(40, aim, 1, world); });
         ASSERT_EQ(world.gravityWalls.size(), 1u);
         EXPECT_EQ(world.gravityWalls.front().getID(), INT32_MIN);
     }},
    // The same class: the gravity tool's delays, saved at the int32 limit,
    // are advanced by the frame time while no button is held.
    {"LongestToolDelayInASave",
     {},
     "",
     [](Universe& universe) {
         loadWithSavedPlayer(universe, "leftDelay", "2147483647");
         Player& player = *universe.player;
         point aim = {player.position.x + 200.0f, player.position.y};
         testsupport::captureStdout([&] { player.update(40, aim, 0, playerWorld(universe)); });
         // Held at the limit, the delay still lets the next well be laid at once.
         testsupport::captureStdout([&] { player.update(40, aim, 1, playerWorld(universe)); });
         EXPECT_FALSE(playerWorld(universe).gravityWalls.empty());
     }},
};

class FuzzRegression : public ::testing::TestWithParam<FoundInput> {
protected:
    void TearDown() override { WEAPONDATA.clear(); }
};

TEST_P(FuzzRegression, GameStartsAndCarriesOn)
{
    const FoundInput& input = GetParam();
    testsupport::ScopedWorkDir work(gameDirectory(input));
    std::unique_ptr<Universe> universe;
    std::string failure;
    std::string printed = testsupport::captureStdout([&] {
        try {
            universe = std::make_unique<Universe>();
        } catch (const std::runtime_error& error) {
            failure = error.what();
            return;
        }
        initializeEmitters(*universe);
        if (!initializeStars(*universe, nullptr)) {
            failure = "no galaxy";
            return;
        }
        universe->player = initializePlayer(*universe);
    });
    ASSERT_EQ(failure, input.startFailure);
    if (!input.printedLine.empty()) {
        std::vector<std::string> lines = testsupport::lines(printed);
        EXPECT_NE(std::find(lines.begin(), lines.end(), input.printedLine), lines.end());
    }
    // Outside the capture, so that a failed expectation is shown.
    if (input.check)
        input.check(*universe);
}

std::string caseName(const ::testing::TestParamInfo<FoundInput>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Mended, FuzzRegression, ::testing::ValuesIn(mended), caseName);

// The tick counter as a damaged recording may give it, step by step, with an
// explosion and a shockwave under way at each step. A jump of half the
// counter's range overflowed the explosion's turns and the ring's growth (the
// sanitizer stops there), and the trails then stepped through every
// millisecond of it. A step back now gives no frame time, and one beyond an
// hour an hour, while the counter's wrap stays a usual step.
TEST(FuzzRegressionClock, EveryStepOfTheTickCounterIsPlayed)
{
    // Kept standing until the process ends, as the game's own is.
    static testsupport::PlayedGame* kept = new testsupport::PlayedGame(1);
    testsupport::PlayedGame& played = *kept;
    ASSERT_TRUE(played.started) << played.startOutput;
    GameState& game = played.game;
    struct Step {
        const char* what;
        uint32_t step;
        int32_t dt;
    };
    const Step steps[] = {
        {"a usual frame", 16, 16},
        {"an hour and a millisecond", 3600001u, 3600000},
        {"another hour", 3600000u, 3600000},
        {"and another", 3600000u, 3600000},
        {"and another", 3600000u, 3600000},
        {"back three hours", static_cast<uint32_t>(-10800000), 0},
        {"back five seconds", static_cast<uint32_t>(-5000), 0},
        {"half the counter's range on", 0x80000000u, 0},
        {"just short of half its range on", 0x7fffffffu, 3600000},
        {"a usual frame after them", 16, 16},
    };
    // Made as a hit makes them, due from the start of the clock on.
    auto burstsNow = [&] {
        WorldState& world = playerWorld(*game.universe);
        const int32_t born = static_cast<int32_t>(played.clock);
        const point at = game.universe->player->position;
        standardExplosion(at, world, born);
        addTimer(new TShockwave(0, clockAfter(born, 2000), 200, born, 2000, at), world);
    };
    for (const Step& step : steps) {
        burstsNow();
        testsupport::captureStdout([&] { played.frame(step.step); });
        EXPECT_EQ(game.dt, step.dt) << step.what;
    }
    // Bursts begun just before the counter passes the signed range (after 24
    // days) and just before it wraps (after 49): the frames across are usual.
    for (uint32_t before : {0x7fffff00u, 0xffffffe0u}) {
        played.clock = before;
        testsupport::captureStdout([&] { played.frame(0); });
        burstsNow();
        testsupport::captureStdout([&] { played.frame(40); });
        EXPECT_EQ(game.dt, 40) << before;
        testsupport::captureStdout([&] { played.frame(400); });
    }
    played.stop();
}

// The time a trail gathers towards its next sample grows by what a frame
// exceeds the interval: seven hundred frames of an hour each, as a damaged
// recording may give them, counted it past the int32 limit, and the trail
// then stopped sampling.
TEST(FuzzRegressionClock, ATrailSamplesThroughAnyRunOfLongFrames)
{
    const int32_t hour = 3600000;
    Trail trail(10, {0.0f, 0.0f}, 16, 1.0f, 1.0f, 1.0f, 1.0f);
    for (int frame = 0; frame < 700; ++frame)
        trail.update({static_cast<float>(frame), 0.0f}, hour);
    uint32_t head = trail.getHead();
    trail.update({1000.0f, 0.0f}, hour);
    EXPECT_NE(trail.getHead(), head);
    EXPECT_EQ(trail.getPoints()[trail.getHead()].x, 1000.0f);
}

} // namespace
