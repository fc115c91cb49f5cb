// The data readers' handling of numbers that are not finite, and the modder's
// data checker: its diagnostics with their files and lines, its summary and
// exit status, and the shipped data checking clean.
#include "dataCheck.h"
#include "dataReport.h"

#include "loadGalaxy.h"
#include "player.h"
#include "testSupport.h"
#include "worldState.h"
#include "wormhole.h"
#include "xmlAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using testsupport::DataFiles;

namespace {

// A document parsed from text as the game parses its files.
struct parsedText {
    explicit parsedText(const std::string& text, const std::string& fileName = "test.xml")
        : buffer(text.begin(), text.end())
    {
        buffer.push_back('\0');
        parseXMLText(buffer, doc, fileName);
    }
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
};

} // namespace

TEST(NonFiniteNumbers, ReadAsZeroWithALineNamingTheFileAndAttribute)
{
    struct Case {
        const char* text;
        float value;
        bool reported;
    };
    const Case cases[] = {
        {"nan", 0.0f, true},      {"NAN", 0.0f, true},    {"-nan", 0.0f, true}, {"inf", 0.0f, true},
        {"-Infinity", 0.0f, true}, {"1e39", 0.0f, true},  {"-1e39", 0.0f, true}, {"nan(0x1)", 0.0f, true},
        {"12abc", 12.0f, false},  {"abc", 0.0f, false},   {"", 0.0f, false},     {"3.5e2", 350.0f, false},
        {"3e38", 3e38f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parsedText xml(std::string("<universe>\n<wormhole radius=\"") + c.text + "\"/></universe>");
        rapidxml::xml_node<>* node = xml.doc.first_node()->first_node();
        std::string expected = c.reported ? "Error, attribute radius in test.xml is not a finite number, read as 0\n" : "";
        float value = -1.0f;
        EXPECT_EQ(testsupport::captureStdout([&] { value = getValF(node, "radius"); }), expected);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(testsupport::captureStdout([&] { value = getValF(node, "radius", 7.0f); }), expected);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(testsupport::captureStdout([&] { value = getValFND(node, "radius"); }), expected);
        EXPECT_EQ(value, c.value);
    }
}

namespace {

// The universe of a data directory, built as the game builds it, with the
// player placed by the caller.
class NonFiniteWorld : public ::testing::Test {
protected:
    void SetUp() override { WEAPONDATA.clear(); }
    void TearDown() override
    {
        universe.reset();
        work.reset();
        WEAPONDATA.clear();
    }

    std::string build(const DataFiles& files)
    {
        work = std::make_unique<testsupport::ScopedWorkDir>(files.write("nonfinite"));
        return testsupport::captureStdout([&] {
            universe = std::make_unique<Universe>();
            initializeEmitters(*universe);
            initializeStars(*universe, nullptr);
            universe->player = initializePlayer(*universe);
        });
    }

    // Runs the wormholes of the player's world as a frame does.
    void wormholePass()
    {
        testsupport::captureStdout([&] {
            for (Wormhole& wormhole : universe->worlds[universe->player->getWorld()].wormholes)
                wormhole.update(*universe, 0);
        });
    }

    std::unique_ptr<testsupport::ScopedWorkDir> work;
    std::unique_ptr<Universe> universe;
};

} // namespace

TEST_F(NonFiniteWorld, AWormholeOfNanRadiusAndTargetNeverMovesThePlayerToNan)
{
    DataFiles files;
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
    ASSERT_EQ(player.position.x, 5000.0f);
    ASSERT_EQ(player.position.y, 0.0f);
    // Far from the portal: it does not take the player, whatever its radius read as.
    wormholePass();
    EXPECT_EQ(player.getWorld(), 0);
    // Right on it, the radius read as 0 takes the player to a finite point.
    player.position = {0.0f, 0.0f};
    wormholePass();
    EXPECT_EQ(player.getWorld(), 1);
    EXPECT_TRUE(std::isfinite(player.position.x) && std::isfinite(player.position.y));
    EXPECT_EQ(player.position.x, 0.0f);
}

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
    const point places[] = {{0.0f, 0.0f}, {10.0f, 0.0f}, {90000.0f, -90000.0f}, {std::nanf(""), 0.0f}};
    for (const point& at : places) {
        player.position = at;
        player.canWarp = true;
        wormholePass();
        EXPECT_EQ(player.getWorld(), 0);
    }
}
