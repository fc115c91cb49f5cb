// The data readers' handling of numbers that are not finite, and the modder's
// data checker: its diagnostics with their files and lines, its summary and
// exit status, and the shipped data checking clean.
#include "dataCheck.h"
#include "dataReport.h"

#include "GravityWall.h"
#include "loadGalaxy.h"
#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "testSupport.h"
#include "worldState.h"
#include "wormhole.h"
#include "xmlAttributes.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

using testsupport::DataFiles;

namespace {

// A document parsed from text as the game parses its files.
struct parsedText {
    // The text is copied because rapidxml parses in place: it writes terminators into the
    // characters it is given, and names and values in the tree point back into them.
    explicit parsedText(const std::string& text, const std::string& fileName = "test.xml")
        : buffer(text.begin(), text.end())
    {
        // rapidxml finds the end of its input by a zero character, which the copied string
        // contents do not include.
        buffer.push_back('\0');
        // The file name is handed over here, at parsing. The readers are later given only a node,
        // yet their error lines name this file.
        parseXMLText(buffer, doc, fileName);
    }
    // Must live as long as doc, whose nodes point into it. Declared first, it is also destroyed
    // last.
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
};

} // namespace

// Each text is read through three calls: getValF without a default, getValF with one, and
// getValFND. All three must give the same value and print the same line, or print nothing.
TEST(NonFiniteNumbers, ReadAsZeroWithALineNamingTheFileAndAttribute)
{
    struct Case {
        const char* text;
        float value;
        // Whether a line is printed. Text that is no number at all reads as 0 silently; only
        // numbers that are not finite are reported.
        bool reported;
    };
    // The limit is that of a float, about 3.4e38. So 1e39, which a double would hold, is reported
    // and read as 0, while 3e38 is kept. Text after a number is dropped without a line: 12abc
    // gives 12.
    const Case cases[] = {
        {"nan", 0.0f, true},      {"NAN", 0.0f, true},    {"-nan", 0.0f, true}, {"inf", 0.0f, true},
        {"-Infinity", 0.0f, true}, {"1e39", 0.0f, true},  {"-1e39", 0.0f, true}, {"nan(0x1)", 0.0f, true},
        {"12abc", 12.0f, false},  {"abc", 0.0f, false},   {"", 0.0f, false},     {"3.5e2", 350.0f, false},
        {"3e38", 3e38f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parsedText xml(std::string("<universe>\n<wormhole radius=\"") + c.text + "\"/></universe>");
        // The first step reaches <universe>, the second the <wormhole> that carries the attribute.
        rapidxml::xml_node<>* node = xml.doc.first_node()->first_node();
        std::string expected = c.reported ? "Error, attribute radius in test.xml is not a finite number, read as 0\n" : "";
        // -1 is the expected value of no case, so it cannot pass for a result.
        float value = -1.0f;
        EXPECT_EQ(testsupport::captureStdout([&] { value = getValF(node, "radius"); }), expected);
        EXPECT_EQ(value, c.value);
        // The default of 7 must not show up in any case: the attribute is present, even when it is
        // empty or unreadable, and then the answer is 0 and not the default.
        EXPECT_EQ(testsupport::captureStdout([&] { value = getValF(node, "radius", 7.0f); }), expected);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(testsupport::captureStdout([&] { value = getValFND(node, "radius"); }), expected);
        EXPECT_EQ(value, c.value);
    }
}

namespace {

// Emitters, catalogues, worlds and the player, built as the game builds them.
void buildAsTheGameDoes(Universe& universe)
{
    // The order is part of what is tested: the lines printed for bad data come out emitters first,
    // then the catalogues, then the player, and TheSameProblemsPrintTheGamesLinesInAGame compares
    // them in that order.
    initializeEmitters(universe);
    initializeStars(universe, nullptr);
    universe.player = initializePlayer(universe);
}

// The universe of a data directory, built as the game builds it, with the
// player placed by the caller.
class NonFiniteWorld : public ::testing::Test {
protected:
    // WEAPONDATA is global and outlives each universe, so it is emptied before and after a test.
    // Otherwise the projectile types of one test would still be there for the next.
    void SetUp() override { WEAPONDATA.clear(); }
    void TearDown() override
    {
        // The universe goes first, while the directory it was built in is still the working one.
        universe.reset();
        work.reset();
        WEAPONDATA.clear();
    }

    // Writes the files, makes their directory the working one and builds the universe there.
    // Returns what was printed on the way, so that a test can look for the error lines. The
    // directory stays in force until TearDown.
    std::string build(const DataFiles& files)
    {
        work = std::make_unique<testsupport::ScopedWorkDir>(files.write("nonfinite"));
        return testsupport::captureStdout([&] {
            // Created inside the capture, so that anything its constructor prints is in the
            // returned text too.
            universe = std::make_unique<Universe>();
            buildAsTheGameDoes(*universe);
        });
    }

    // Runs the wormholes of the player's world as a frame does.
    void wormholePass()
    {
        testsupport::captureStdout([&] {
            // The world is looked up once, before the loop starts. If a wormhole sends the player
            // elsewhere, the loop still goes on over the wormholes of the world that was left, not
            // those of the new one.
            for (Wormhole& wormhole : universe->worlds[universe->player->getWorld()].wormholes)
                wormhole.update(*universe, 0);
        });
    }

    // Declared before the universe so that it is destroyed after it, the same order as in
    // TearDown.
    std::unique_ptr<testsupport::ScopedWorkDir> work;
    std::unique_ptr<Universe> universe;
};

} // namespace

// Follows bad numbers from the files to the player: they are reported and read as 0 when loaded,
// so the later wormhole passes work with finite values only. The player is tried first away from
// the wormhole and then on its centre.
TEST_F(NonFiniteWorld, AWormholeOfNanRadiusAndTargetNeverMovesThePlayerToNan)
{
    DataFiles files;
    // The second, empty world gives targetWorld 1 somewhere to lead. Without it the move could not
    // be told apart from a refused one.
    files.universe = "<universe><world>\n"
                     "<wormhole xcoord=\"0\" ycoord=\"0\" radius=\"nan\" targetWorld=\"1\"\n"
                     " targetXcoord=\"nan\" targetYcoord=\"inf\"/></world><world/></universe>";
    files.player = "<player><position x=\"5000\" y=\"nan\"/></player>";
    std::string printed = build(files);
    EXPECT_NE(printed.find("Error, attribute radius in test.xml is not a finite number, read as 0"), std::string::npos);
    EXPECT_NE(printed.find("Error, attribute targetXcoord in test.xml is not a finite number, read as 0"),
              std::string::npos);
    EXPECT_NE(printed.find("Error, attribute y in PlayerData.xml is not a finite number, read as 0"),
              std::string::npos);

    Player& player = *universe->player;
    // Only the bad coordinate is replaced: x keeps its 5000 while y, written as nan, becomes 0.
    // That leaves the player 5000 units from the wormhole at the origin.
    ASSERT_EQ(player.position.x, 5000.0f);
    ASSERT_EQ(player.position.y, 0.0f);
    // Far from the portal: it does not take the player, whatever its radius read as.
    wormholePass();
    EXPECT_EQ(player.getWorld(), 0);
    // Right on it, the radius read as 0 takes the player to a finite point.
    player.position = {0.0f, 0.0f};
    wormholePass();
    EXPECT_EQ(player.getWorld(), 1);
    // The target was written as nan and inf. Both being finite here shows that neither reached the
    // player's position.
    EXPECT_TRUE(std::isfinite(player.position.x) && std::isfinite(player.position.y));
    // targetXcoord was nan, so the arrival is at x 0.
    EXPECT_EQ(player.position.x, 0.0f);
}

// The reader turns a nan radius into 0, so the wormhole is made directly here to get a real NaN
// into it. Every ordered comparison with NaN is false, so the test for being within reach has to
// be one that fails, not one that passes, when its operands cannot be compared.
TEST_F(NonFiniteWorld, APortalWhoseRadiusIsNanTakesNobody)
{
    DataFiles files;
    files.universe = "<universe><world/><world/></universe>";
    build(files);
    Player& player = *universe->player;
    testsupport::captureStdout([&] {
        universe->worlds[0].wormholes.push_back(
            Wormhole(0, 0.0f, 0.0f, std::nanf(""), 1, 100.0f, 100.0f, universe->emitters));
    });
    // The centre, a near point, a far one, and a player whose own x is NaN, where the distance is
    // no number either.
    const point places[] = {{0.0f, 0.0f}, {10.0f, 0.0f}, {90000.0f, -90000.0f}, {std::nanf(""), 0.0f}};
    for (const point& at : places) {
        player.position = at;
        // Set anew for each place, so that a refusal comes from the radius and not from a player
        // who may not warp at the time.
        player.canWarp = true;
        wormholePass();
        EXPECT_EQ(player.getWorld(), 0);
    }
}

// A wall placed at a NaN x has no usable distance to the shot. The pull worked out from it must be
// dropped, since adding a NaN to a speed would leave the speed NaN for good.
TEST_F(NonFiniteWorld, AWellAtNoNumberPullsNothing)
{
    DataFiles files;
    files.projectiles = "<projectiles><projectile name=\"Gun\"/></projectiles>";
    build(files);
    WorldState& world = universe->worlds[0];
    world.projectiles.push_back(Projectile(point{100.0f, 0.0f}, 0.0f, world, 0, 0.0f, 0.0f, 0, {}));
    Projectile& shot = world.projectiles.back();
    // Whatever speed the constructor gave is removed, so any change made by the wall shows against
    // exactly 0.
    shot.xSpd = shot.ySpd = 0.0f;
    gravToolPart part;
    // The mass is not 0 and the lifetime is far longer than the one update of 16, so a shot left
    // at rest is not explained by a wall with nothing to pull with or one already spent.
    part.mass = 50.0f;
    part.lifetime = 1000;
    std::unique_ptr<GravityWall> wall;
    testsupport::captureStdout([&] {
        wall = std::make_unique<GravityWall>(1, point{std::nanf(""), 0.0f}, part, 1);
        wall->update(16, *universe);
    });
    // This catches a NaN as well as a pull, because NaN does not compare equal to 0.
    EXPECT_EQ(shot.xSpd, 0.0f);
    EXPECT_EQ(shot.ySpd, 0.0f);
}

namespace {

// Emitters that give every effect its shader and uniforms.
const char* const CLEANEMITTERS = R"(<emitters>
  <emitter name="flameExhaust"><uniform name="thrust" value="thrust"/><uniform name="time" value="time"/></emitter>
  <emitter name="glowTrail"/>
  <emitter name="smokeTrail">
    <uniform name="velocity" value="velocity"/><uniform name="size" value="size"/>
    <uniform name="particleSize" value="particleSize"/><uniform name="spinSpeed" value="spinSpeed"/>
    <uniform name="time" value="time"/><uniform name="position" value="position"/><uniform name="rand" value="rand"/>
    <uniform name="lifetime" value="lifetime"/><uniform name="smoke" value="smoke"/><uniform name="color" value="color"/>
  </emitter>
  <emitter name="wormhole"><uniform name="time" value="time"/><uniform name="radius" value="radius"/></emitter>
</emitters>
)";

// A small universe with one of everything, free of problems.
DataFiles cleanData()
{
    // The files refer to each other, and every name has to resolve: the ship and the player carry
    // Gun, the player's E, H and G are in the equipment, the wormhole leads to world 1, the second
    // of two, and the factions are A and B. The tests below replace one file or a few and expect
    // nothing but the problems they put in, so a change here can add diagnostics to many of them.
    DataFiles files;
    // The attributes of extraData are made up on purpose: they must pass without a warning, unlike
    // unknown attributes elsewhere.
    files.universe = R"(<universe>
  <world name="one" size="100000">
    <star name="s" xcoord="0" ycoord="0" radius="100" density="1" texture="14">
      <planet name="p" texture="10" radius="10" orbitRadius="500" element1="5">
        <extraData anything="goes" here="too"/>
        <tradeGood name="Ore" price="3"/>
      </planet>
    </star>
    <wormhole xcoord="10" ycoord="10" radius="50" targetWorld="1" targetXcoord="0" targetYcoord="0"/>
  </world>
  <world name="two"/>
</universe>
)";
    // The fragment names the type it belongs to, which is enough for the reference to resolve.
    files.projectiles = R"(<projectiles>
  <projectile name="Gun" cooldown="100" texture="0">
    <fragment trigger="onHit" fragType="Gun"/>
  </projectile>
</projectiles>
)";
    files.emitters = CLEANEMITTERS;
    files.relations = R"(<relations>
  <faction name="A"><relation name="B" attitude="hostile"/></faction>
  <faction name="B"/>
</relations>
)";
    files.ships = R"(<ships>
  <ship name="Scout" aiType="3" texture="enemy.png">
    <trail name="glowTrail" length="100"/>
    <weapon name="Gun"/>
  </ship>
</ships>
)";
    files.player = R"(<player>
  <position x="0" y="0"/>
  <engine name="E"/>
  <hull name="H"/>
  <gravTool name="G"/>
  <weapon name="Gun"/>
</player>
)";
    files.equipment = R"(<equipment>
  <engines><engine name="E" thrust="0.001"/></engines>
  <hulls><hull name="H" hitpoints="10"/></hulls>
  <gravTools><gravTool name="G" charge="10"><left spacing="5"/><right mass="1"/></gravTool></gravTools>
</equipment>
)";
    return files;
}

// A scratch data directory: the shipped pictures, shaders, font, sound and
// script (linked), the given data files, and one file changed or taken away.
std::string scratchData(const DataFiles& files, const std::string& changed = "", const char* text = nullptr)
{
    // The given data files are written first. The linking loop then skips names that exist, so
    // these files take precedence over the shipped ones.
    std::string dir = files.write("datacheck");
    namespace fs = boost::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(testsupport::runDir())) {
        fs::path target = fs::path(dir) / entry.path().filename();
        // The saves directory is not linked: a game saved from the scratch directory would
        // otherwise write through the link into the shipped one.
        if (!fs::exists(target) && entry.path().filename() != "saves")
            fs::create_symlink(fs::absolute(entry.path()), target);
    }
    if (!changed.empty()) {
        // Removing a link takes away the link and not what it points to. This must come before the
        // write, which would otherwise follow the link and overwrite the shipped file. It also
        // does no harm when the name is new, as for a picture that only a test adds.
        fs::remove(fs::path(dir) / changed);
        if (text)
            testsupport::writeFile(dir + "/" + changed, text);
    }
    return dir;
}

// The diagnostics as the command prints them, without the summary.
std::vector<std::string> printedLines(const dataCheckResult& result)
{
    std::ostringstream out;
    // The empty prefix leaves the file names as the check recorded them, relative to the data
    // directory.
    printDataCheck(result, "", out);
    std::vector<std::string> lines = testsupport::lines(out.str());
    // The summary is printed last even when there are no diagnostics, so there is always one line
    // to drop, and clean data gives an empty list.
    lines.pop_back();
    return lines;
}

// Checks with OpenGL on. A slot of 0 means no saved game is looked at; another number adds that
// slot's save to the check.
dataCheckResult check(const std::string& dir, int slot = 0)
{
    dataCheckResult result;
    std::string printed = testsupport::captureStdout([&] { result = checkGameData(dir, slot, true); });
    // The game's own lines stay out of the check's report.
    EXPECT_EQ(printed, "");
    return result;
}

} // namespace

TEST(DataCheck, TheShippedDataChecksClean)
{
    // With OpenGL (shaders compiled, pictures made textures) and without.
    for (bool withGL : {true, false}) {
        SCOPED_TRACE(withGL);
        dataCheckResult result;
        EXPECT_EQ(testsupport::captureStdout([&] { result = checkGameData(testsupport::runDir(), 0, withGL); }), "");
        EXPECT_TRUE(result.readable);
        EXPECT_EQ(printedLines(result), std::vector<std::string>{});
        EXPECT_EQ(result.errors, 0);
        EXPECT_EQ(result.warnings, 0);
        EXPECT_EQ(dataCheckStatus(result), 0);
        // A lower bound, so that a check which opened hardly any files cannot pass for one that
        // found no problems.
        EXPECT_GT(result.files, 40);
    }
}

// The baseline of the tests that follow: since this data alone yields no diagnostics, whatever
// they see comes from their own change.
TEST(DataCheck, ASmallCleanUniverseChecksClean)
{
    dataCheckResult result = check(scratchData(cleanData()));
    EXPECT_EQ(printedLines(result), std::vector<std::string>{});
}

// Each case swaps one file of the clean data, or takes it away, and the full list of printed lines
// is compared. A missing line, an extra one or a different order fails the case.
TEST(DataCheck, EachProblemIsReportedAtItsFileAndLine)
{
    struct Case {
        const char* file;
        const char* text; // null: the file is taken away
        // In the order printed, which is sorted by file and then by line.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Well-formedness, and files that cannot be read.
        {"shipData.xml", "<ships>\n<ship name=\"a\"\n  size>\n</ships>\n", {"shipData.xml:3: error: expected ="}},
        {"relations.xml", nullptr, {"relations.xml:0: error: cannot be read"}},
        {"shipData.xml", "<ship name=\"Scout\"/>\n",
         {"shipData.xml:1: error: element <ship> where <ships> belongs, so the file contributes nothing"}},
        // Names the readers do not know.
        {"test.xml", "<universe>\n<world>\n  <sttar/>\n</world>\n</universe>\n",
         {"test.xml:3: warning: unknown element <sttar> in <world>, skipped; did you mean <star>?"}},
        {"test.xml", "<universe>\n<world>\n  <star xcord=\"1\"/>\n</world>\n</universe>\n",
         {"test.xml:3: warning: unknown attribute xcord of <star>; did you mean xcoord?"}},
        {"test.xml", "<universe>\n<world name=\"a\" name=\"b\"/>\n</universe>\n",
         {"test.xml:2: warning: attribute name given twice: only the first counts"}},
        {"EquipmentData.xml",
         "<equipment>\n<engines>\n<engine name=\"E\"/>\n<motor/>\n</engines>\n<hulls><hull name=\"H\"/></hulls>\n"
         "<gravTools><gravTool name=\"G\"/></gravTools>\n</equipment>\n",
         {"EquipmentData.xml:4: warning: unknown element <motor> in <engines>, skipped"}},
        // Numbers.
        {"test.xml", "<universe>\n<world>\n  <star radius=\"abc\"/>\n</world>\n</universe>\n",
         {"test.xml:3: error: radius=\"abc\" is not a number: read as 0"}},
        {"test.xml", "<universe>\n<world>\n  <star radius=\"12abc\"/>\n</world>\n</universe>\n",
         {"test.xml:3: warning: radius=\"12abc\" has text after its number: read as 12"}},
        {"test.xml", "<universe>\n<world>\n  <star\n radius=\"inf\"/>\n</world>\n</universe>\n",
         {"test.xml:4: error: radius=\"inf\" is not a finite number: read as 0"}},
        {"test.xml", "<universe>\n<world><star><planet\n  element1=\"1e12\"/></star></world>\n</universe>\n",
         {"test.xml:3: error: element1=\"1e12\" is beyond a whole number's range: held to 2147483647"}},
        {"projectiles.xml", "<projectiles>\n<projectile name=\"Gun\" numProjectiles=\"500\"/>\n</projectiles>\n",
         {"projectiles.xml:2: error: projectile \"Gun\" fires 500 shots at once, held to 100"}},
        {"shipData.xml", "<ships>\n<ship name=\"Scout\" aiType=\"40000\"/>\n</ships>\n",
         {"shipData.xml:2: error: aiType 40000 is beyond a behaviour number's range: held to 32767"}},
        // Names given twice where the game looks things up by name.
        {"projectiles.xml", "<projectiles>\n<projectile name=\"Gun\"/>\n<projectile name=\"Gun\" speed=\"2\"/>\n</projectiles>\n",
         {"projectiles.xml:3: warning: a second <projectile> named \"Gun\": lookups by name find only one"}},
        {"EquipmentData.xml",
         "<equipment>\n<engines><engine name=\"E\"/>\n<engine name=\"E\"/></engines>\n<hulls><hull name=\"H\"/></hulls>\n"
         "<gravTools><gravTool name=\"G\"/></gravTools>\n</equipment>\n",
         {"EquipmentData.xml:3: warning: a second <engine> named \"E\": lookups by name find only one"}},
        // Cross-references.
        {"test.xml", "<universe>\n<world>\n<wormhole targetWorld=\"3\"/>\n</world>\n</universe>\n",
         {"test.xml:3: error: wormhole in world 0 leads to world 3, which does not exist"}},
        {"test.xml", "<universe>\n<world>\n<wormhole targetXcoord=\"-200000\"/>\n</world>\n</universe>\n",
         {"test.xml:3: error: wormhole in world 0 leads to world 0 at (-200000, 0), outside its bounds (-100000 to 100000)"}},
        {"projectiles.xml", "<projectiles>\n<projectile name=\"Gun\">\n<fragment trigger=\"onHit\" fragType=\"Gum\"/>\n</projectile>\n</projectiles>\n",
         {"projectiles.xml:3: error: fragment of \"Gum\", which is no projectile type"}},
        {"projectiles.xml", "<projectiles>\n<projectile name=\"Gun\">\n<fragment trigger=\"onhit\" fragType=\"Gun\"/>\n</projectile>\n</projectiles>\n",
         {"projectiles.xml:3: error: fragment trigger \"onhit\" is neither onHit nor onDeath"}},
        {"shipData.xml", "<ships>\n<ship name=\"Scout\">\n<weapon name=\"Gum\"/>\n</ship>\n</ships>\n",
         {"shipData.xml:3: error: weapon \"Gum\" is no projectile type: not fitted"}},
        {"PlayerData.xml", "<player>\n<weapon name=\"Gum\"/>\n</player>\n",
         {"PlayerData.xml:2: error: weapon \"Gum\" is no projectile type: not fitted"}},
        {"PlayerData.xml", "<player>\n<engine name=\"E\"/>\n<hull name=\"Hull\"/>\n<gravTool name=\"GG\"/>\n</player>\n",
         {"PlayerData.xml:3: error: no hull named \"Hull\" in the equipment file: the fallback is fitted",
          "PlayerData.xml:4: error: no gravTool named \"GG\" in the equipment file: the fallback is fitted"}},
        {"relations.xml", "<relations>\n<faction name=\"A\">\n<relation name=\"C\" attitude=\"hostile\"/>\n</faction>\n</relations>\n",
         {"relations.xml:3: error: relation to \"C\", which is no faction: ignored"}},
        {"relations.xml", "<relations>\n<faction name=\"A\">\n<relation name=\"A\" attitude=\"hostil\"/>\n</faction>\n</relations>\n",
         {"relations.xml:3: error: attitude \"hostil\" is none of friendly, hostile, neutral: read as neutral"}},
        {"test.xml", "<universe>\n<world>\n<star texture=\"24\"><planet texture=\"-1\"/></star>\n</world>\n</universe>\n",
         {"test.xml:3: error: texture 24 is no picture: the main pictures run from 0 to 23",
          "test.xml:3: error: texture -1 is no picture: the main pictures run from 0 to 23"}},
        {"test.xml", "<universe>\n<world><star>\n<planet factionOwner=\"2\"/></star></world>\n</universe>\n",
         {"test.xml:3: error: factionOwner 2 is no faction: the factions run from 0 to 1, -1 for none"}},
        {"projectiles.xml", "<projectiles>\n<projectile name=\"Gun\" texture=\"3\"/>\n</projectiles>\n",
         {"projectiles.xml:2: error: texture 3 is no picture: the projectile pictures run from 0 to 2"}},
        // Pictures, shaders, font, sound and script.
        {"mouse.png", nullptr, {"mouse.png:0: error: picture cannot be read: Unable to open file"}},
        {"mouse.png", "not a picture",
         {"mouse.png:0: error: picture cannot be read: Image not of any known type, or corrupt"}},
        {"shipData.xml", "<ships>\n<ship name=\"Scout\"\n texture=\"nothere.png\"/>\n</ships>\n",
         {"shipData.xml:3: error: picture \"nothere.png\" cannot be read: Unable to open file"}},
        {"wormhole.fs", nullptr, {"emitters.xml:10: error: shader file wormhole.fs cannot be read"}},
        {"glowTrail.fs", "void main()\n{\n  gl_FragColor = vec4(1.0)\n}\n\n",
         {"glowTrail.fs:4: error: syntax error, unexpected '}', expecting ',' or ';'"}},
        {"emitters.xml", "<emitters>\n<emitter name=\"flameExhaust\"/>\n</emitters>\n",
         {"emitters.xml:1: error: no emitter \"glowTrail\": the effect drawn with it goes without its shader",
          "emitters.xml:1: error: no emitter \"smokeTrail\": the effect drawn with it goes without its shader",
          "emitters.xml:1: error: no emitter \"wormhole\": the effect drawn with it goes without its shader",
          "emitters.xml:2: error: emitter \"flameExhaust\" declares no uniform \"thrust\", which its effect sets",
          "emitters.xml:2: error: emitter \"flameExhaust\" declares no uniform \"time\", which its effect sets"}},
        {"subatomic.tsoonami.ttf", "not a font",
         {"subatomic.tsoonami.ttf:0: error: font cannot be read: no text will be drawn"}},
        {"sounds", nullptr, {"sounds/engine.wav:0: error: sound cannot be read: I/O error"}},
        {"ui.lua", "function addUI()\nend\nfunction updateUI(\n",
         {"ui.lua:4: error: <name> or '...' expected near '<eof>'"}},
        {"ui.lua", "function addUI()\nend\n", {"ui.lua:0: error: defines no function updateUI, which the game calls"}},
        {"ui.lua", "local x = nil\nx.y = 1\n", {"ui.lua:2: error: attempt to index local 'x' (a nil value)"}},
        {"ui.lua", "local n = 0\nwhile true do\n  n = n + 1\nend\n", {"ui.lua:3: error: runs on without end when loaded"}},
    };
    for (const Case& c : cases) {
        // A null text cannot be turned into a string, so the removed files get a label instead.
        SCOPED_TRACE(std::string(c.file) + ": " + (c.text ? c.text : "(removed)"));
        dataCheckResult result = check(scratchData(cleanData(), c.file, c.text));
        EXPECT_EQ(printedLines(result), c.expected);
        // Warnings alone leave the status at 0; a single error makes it 1.
        EXPECT_EQ(dataCheckStatus(result), result.errors > 0 ? 1 : 0);
    }
}

namespace {

// The line of the first occurrence of text in a file, from 1.
int lineOf(const std::string& file, const std::string& text)
{
    std::string content = testsupport::readFile(file);
    size_t at = content.find(text);
    return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(content.begin(), content.begin() + at, '\n'));
}

void replaceIn(const std::string& file, const std::string& from, const std::string& to)
{
    // Changes the first occurrence only. When the text is not there, the assertion fails and
    // returns before the file is written, but it ends only this function: the calling test runs
    // on.
    std::string content = testsupport::readFile(file);
    size_t at = content.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    testsupport::writeFile(file, content.replace(at, from.size(), to));
}

} // namespace

// A real save is made and checked unchanged, then damaged in four places and checked again. The
// first check shows that the later diagnostics come from the edits and not from the way the game
// writes its files.
TEST(DataCheck, ASaveIsCheckedAgainstTheData)
{
    std::string dir = scratchData(cleanData());
    {
        // Saving goes to the working directory, so the scratch directory has to be the current
        // one. The block ends that before the check, which is given the directory by name.
        testsupport::ScopedWorkDir in(dir);
        testsupport::captureStdout([&] {
            Universe universe;
            buildAsTheGameDoes(universe);
            // Puts a ship in the save, so that there is a ship type to spoil further down.
            universe.worlds[0].ships.emplace_back(point{100.0f, 100.0f}, "Scout", 0, universe);
            universe.saveGame("2");
        });
        // Cleared once the universe that filled it is gone, so the check does not start with the
        // game's projectile types.
        WEAPONDATA.clear();
    }
    // As the game wrote it, the save fits the data.
    EXPECT_EQ(printedLines(check(dir, 2)), std::vector<std::string>{});

    std::string universeSave = dir + "/saves/2/universeSAV.xml";
    std::string playerSave = dir + "/saves/2/PlayerDataSAV.xml";
    // Each edit turns a good reference into one with nothing behind it: the ship file has only
    // Scout, Gun is the only projectile type and has index 0, the worlds are 0 and 1, and the one
    // hull is H. No edit adds or removes a line break.
    replaceIn(universeSave, "shiptype=\"Scout\"", "shiptype=\"Scoot\"");
    replaceIn(playerSave, "index0=\"0\"", "index0=\"4\"");
    replaceIn(playerSave, "activeWorld=\"0\"", "activeWorld=\"9\"");
    replaceIn(playerSave, "hullName=\"H\"", "hullName=\"Hu\"");
    dataCheckResult result = check(dir, 2);
    const std::string player = "saves/2/PlayerDataSAV.xml:";
    // The line numbers are looked up in the edited files, because their layout is decided by the
    // game's saving code and not by this test.
    EXPECT_EQ(printedLines(result),
              (std::vector<std::string>{
                  player + std::to_string(lineOf(playerSave, "hullName")) +
                      ": error: no hull named \"Hu\" in the equipment file: the fallback is fitted",
                  player + std::to_string(lineOf(playerSave, "activeWorld")) +
                      ": error: saved world 9 does not exist: the player is placed in world 0",
                  player + std::to_string(lineOf(playerSave, "index0")) +
                      ": error: saved weapon 4 is no projectile type: dropped from the player",
                  "saves/2/universeSAV.xml:" + std::to_string(lineOf(universeSave, "Scoot")) +
                      ": error: saved ship of type \"Scoot\", which the ship file does not have: a plain ship",
              }));
    EXPECT_EQ(dataCheckStatus(result), 1);

    // Only slot 2 was written. An empty slot gives a single error for the slot as a whole.
    EXPECT_EQ(printedLines(check(dir, 3)), std::vector<std::string>{"saves/3:0: error: no saved game in slot 3"});
}

// The result is filled in by hand, so the printed form and the status are tested apart from the
// checking itself.
TEST(DataCheck, TheSummaryAndTheExitStatus)
{
    dataCheckResult result;
    result.diagnostics = {{{"a.xml", 3}, dataSeverity::error, "broken"}, {{"b.xml", 0}, dataSeverity::warning, "odd"}};
    result.errors = 1;
    result.warnings = 1;
    result.files = 9;
    std::ostringstream out;
    printDataCheck(result, "data/", out);
    // The prefix is put straight in front of the file name, so it has to bring its own slash. The
    // counts are printed with the same plural words even for 1.
    EXPECT_EQ(out.str(), "data/a.xml:3: error: broken\ndata/b.xml:0: warning: odd\n1 errors, 1 warnings in 9 files\n");
    EXPECT_EQ(dataCheckStatus(result), 1);
    // The error is still in the list and only the count is reset, so the status of 0 shows that it
    // follows the count.
    result.errors = 0;
    EXPECT_EQ(dataCheckStatus(result), 0);

    // A directory that cannot be read has a status of its own, 2, apart from 0 for no errors and 1
    // for errors. The helper also makes sure that nothing is printed in this case.
    dataCheckResult missing = check("/nonexistent/quonzel-data");
    EXPECT_FALSE(missing.readable);
    EXPECT_EQ(dataCheckStatus(missing), 2);
}

// The same faulty files go through a game start and through the check. The game prints its lines
// in the order it loads things; the check prints none of those and gives its own list, sorted by
// file name with capitals first, so PlayerData.xml leads.
TEST(DataCheck, TheSameProblemsPrintTheGamesLinesInAGame)
{
    DataFiles files = cleanData();
    files.relations = "<relations>\n<faction name=\"A\">\n<relation name=\"A\" attitude=\"cold\"/>\n</faction>\n</relations>\n";
    files.projectiles = "<projectiles>\n<projectile name=\"Gun\">\n<fragment trigger=\"onHit\" fragType=\"Gum\"/>\n"
                        "</projectile>\n</projectiles>\n";
    files.player = "<player>\n<engine name=\"Warp\"/>\n<weapon name=\"Laser\"/>\n</player>\n";
    files.emitters = std::string(CLEANEMITTERS).replace(std::string(CLEANEMITTERS).find("</emitters>"), 11,
                                                        "<emiter/>\n</emitters>");
    std::string dir = scratchData(files);

    // In a game: the game's own lines, in the order it meets the problems.
    std::string printed;
    {
        // Leaving this block gives up the scratch directory and the projectile types, so the check
        // further down starts afresh.
        testsupport::ScopedWorkDir in(dir);
        printed = testsupport::captureStdout([&] {
            Universe universe;
            buildAsTheGameDoes(universe);
        });
        WEAPONDATA.clear();
    }
    std::vector<std::string> gameLines;
    for (const std::string& line : testsupport::lines(printed)) {
        // Keeps the lines that start with one of four openings and drops other output. Each number
        // has to be the length of the text beside it, as 13 is for "Relationship " with its space,
        // or the comparison can never be equal.
        if (line.compare(0, 5, "Error") == 0 || line.compare(0, 4, "Not ") == 0 ||
            line.compare(0, 13, "Relationship ") == 0 || line.compare(0, 9, "No match ") == 0)
            gameLines.push_back(line);
    }
    // The order is that of buildAsTheGameDoes: the emitter first, the player's engine and weapon
    // last. The three lines that end without a name are lookups of an empty name, for which the
    // check has no diagnostic.
    EXPECT_EQ(gameLines, (std::vector<std::string>{
                             "Not a emitter",
                             "Relationship decode error: cold",
                             "Error, bad projectile name Gum for fragment in projectile Gun",
                             "No match with ",
                             "No match with ",
                             "No match with ",
                             "No match with Warp",
                             "Error loading weapon Laser onto player",
                         }));

    // In a check: the same problems at their lines, and nothing printed.
    EXPECT_EQ(printedLines(check(dir)),
              (std::vector<std::string>{
                  "PlayerData.xml:2: error: no engine named \"Warp\" in the equipment file: the fallback is fitted",
                  "PlayerData.xml:3: error: weapon \"Laser\" is no projectile type: not fitted",
                  "emitters.xml:11: warning: unknown element <emiter> in <emitters>, skipped; did you mean <emitter>?",
                  "projectiles.xml:3: error: fragment of \"Gum\", which is no projectile type",
                  "relations.xml:3: error: attitude \"cold\" is none of friendly, hostile, neutral: read as neutral",
              }));
}

TEST(DataCheck, PicturesAreJudgedAlikeWithAndWithoutOpenGL)
{
    // Without a context the pictures are decoded instead of made textures;
    // the verdicts must not differ.
    DataFiles files = cleanData();
    files.ships = "<ships>\n<ship name=\"A\" texture=\"enemy.png\"/>\n<ship name=\"B\" texture=\"broken.png\"/>\n"
                  "<ship name=\"C\" texture=\"missing.png\"/>\n<ship name=\"D\" texture=\"broken.png\"/>\n</ships>\n";
    // broken.png is not among the clean data, so here the changed file is one added to the
    // directory.
    std::string dir = scratchData(files, "broken.png", "not a picture");
    // Indexed by withGL: entry 0 holds the verdicts without OpenGL, entry 1 those with it.
    std::vector<std::string> verdicts[2];
    for (bool withGL : {true, false}) {
        dataCheckResult result;
        testsupport::captureStdout([&] { result = checkGameData(dir, 0, withGL); });
        for (const std::string& line : printedLines(result)) {
            // Only the diagnostics of the ship file are compared; 13 is the length of its name
            // with the colon.
            if (line.compare(0, 13, "shipData.xml:") == 0)
                verdicts[withGL].push_back(line);
        }
    }
    EXPECT_EQ(verdicts[true], (std::vector<std::string>{
                                  "shipData.xml:3: error: picture \"broken.png\" cannot be read: Image not of any known type, or corrupt",
                                  "shipData.xml:4: error: picture \"missing.png\" cannot be read: Unable to open file",
                                  "shipData.xml:5: error: picture \"broken.png\" cannot be read",
                              }));
    // Both runs must agree word for word, reasons included, so decoding a picture has to fail with
    // the same message as making a texture of it.
    EXPECT_EQ(verdicts[false], verdicts[true]);
}
