// Checks on the shipped data files: the cross-references and placements the game
// relies on and that an edit of the files could break.
#include "testSupport.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Node = rapidxml::xml_node<>;

// One parsed data file; the text buffer must live as long as the document.
struct DataFile {
    // RapidXML parses in place: it writes terminators into this buffer, and every name and value
    // in the tree points back into it. Changing or resizing the vector after the parse would leave
    // those pointers dangling.
    std::vector<char> text;
    rapidxml::xml_document<> doc;
    // Stays null when the text does not parse or the expected top element is absent, so callers
    // must allow for a null root. The node belongs to the document.
    Node* root = nullptr;
};

// Returns an object in every case, even after a failure, which is recorded with the non-fatal
// macros because the fatal ones cannot be used in a function that returns a value. Holding the
// result on the heap keeps the buffer and the nodes at fixed addresses while the owner is passed
// around.
std::unique_ptr<DataFile> load(const std::string& file, const char* rootName)
{
    auto data = std::make_unique<DataFile>();
    std::string content = testsupport::readFile(testsupport::runDir() + "/" + file);
    data->text.assign(content.begin(), content.end());
    // The parser takes no length and stops at the zero byte, so the terminator has to be there
    // before the parse.
    data->text.push_back('\0');
    try {
        data->doc.parse<0>(data->text.data());
    } catch (const rapidxml::parse_error& e) {
        ADD_FAILURE() << file << " is not well-formed: " << e.what();
        return data;
    }
    data->root = data->doc.first_node(rootName);
    EXPECT_NE(data->root, nullptr) << file << " has no <" << rootName << "> element";
    return data;
}

// A missing attribute and an empty one both come back as an empty string. The node itself must not
// be null, which is why the tests assert on a looked-up node before they read from it.
std::string text(Node* node, const char* name)
{
    rapidxml::xml_attribute<>* a = node->first_attribute(name);
    return a ? a->value() : "";
}

// Read as the game reads numbers: absent or unreadable text is 0.
double number(Node* node, const char* name) { return std::atof(text(node, name).c_str()); }

// Children of a node with one name (an absent parent has none).
std::vector<Node*> children(Node* parent, const char* name)
{
    std::vector<Node*> found;
    // Matches are collected in document order, so an index into the result is the position among
    // siblings of that name; the world numbers below depend on this.
    for (Node* n = parent ? parent->first_node(name) : nullptr; n; n = n->next_sibling(name))
        found.push_back(n);
    return found;
}

std::set<std::string> namesOf(const std::vector<Node*>& nodes)
{
    // Being a set, this merges duplicate names, so its size may be smaller than the number of
    // nodes.
    std::set<std::string> names;
    for (Node* n : nodes)
        names.insert(text(n, "name"));
    return names;
}

// Entries of one equipment section, e.g. ("engines", "engine").
std::vector<Node*> equipmentEntries(Node* root, const char* section, const char* entry)
{
    // Entries from several sections of the same name are joined into one list, and a missing root
    // or section simply gives an empty one.
    std::vector<Node*> found;
    for (Node* s : children(root, section))
        for (Node* e : children(s, entry))
            found.push_back(e);
    return found;
}

// Attributes that hold text; every other attribute of the catalogues and the universe is a
// number, and a typo there ("1,5", "12O") silently reads as something else.
bool holdsText(const std::string& element, const std::string& attribute)
{
    // The element matters for two cases: "texture" is text on a ship but a numeric slot on stars,
    // planets and projectiles, and every attribute of extraData is exempt whatever its name.
    return attribute == "name" || attribute == "trigger" || attribute == "fragType" || attribute == "attitude"
        || (element == "ship" && attribute == "texture") || attribute == "picture" || element == "extraData";
}

// Checks the node's own attributes, then descends through its whole subtree. Text nodes met on the
// way have neither attributes nor children, so they pass through without effect.
void expectNumbers(Node* node, const std::string& file)
{
    for (rapidxml::xml_attribute<>* a = node->first_attribute(); a; a = a->next_attribute()) {
        if (holdsText(node->name(), a->name()))
            continue;
        char* end = nullptr;
        std::strtod(a->value(), &end);
        // The number must use up the whole value: for "1,5" strtod stops at the comma, so end
        // points at ',' and the check fails. An empty value needs its own test, because there end
        // already points at the terminator.
        EXPECT_TRUE(*a->value() != '\0' && *end == '\0')
            << file << ": <" << node->name() << "> " << a->name() << "=\"" << a->value() << "\" is not a number";
    }
    for (Node* c = node->first_node(); c; c = c->next_sibling())
        expectNumbers(c, file);
}

// All six files are loaded by the member initialisers. GoogleTest builds a new fixture for each
// test, so every test parses its own copy, and a file that cannot be loaded fails every test here.
struct Files {
    std::unique_ptr<DataFile> universe = load("test.xml", "universe");
    std::unique_ptr<DataFile> projectiles = load("projectiles.xml", "projectiles");
    std::unique_ptr<DataFile> relations = load("relations.xml", "relations");
    std::unique_ptr<DataFile> ships = load("shipData.xml", "ships");
    std::unique_ptr<DataFile> player = load("PlayerData.xml", "player");
    std::unique_ptr<DataFile> equipment = load("EquipmentData.xml", "equipment");
};

class DataFiles : public ::testing::Test {
protected:
    Files files;
    // The index in this list is the world's number, the one targetWorld refers to.
    std::vector<Node*> worlds() { return children(files.universe->root, "world"); }
};

TEST_F(DataFiles, NumbersAreNumbers)
{
    const DataFile* all[] = {files.universe.get(), files.projectiles.get(), files.relations.get(),
                             files.ships.get(), files.player.get(), files.equipment.get()};
    // A null root has already been reported as a failure by the loader, so it is only skipped
    // here.
    for (const DataFile* f : all)
        if (f->root)
            expectNumbers(f->root, f->root->name());
}

TEST_F(DataFiles, UniverseHasConnectedWorlds)
{
    std::vector<Node*> all = worlds();
    ASSERT_GE(all.size(), 3u);
    std::vector<std::set<int>> reachable(all.size());
    for (size_t w = 0; w < all.size(); ++w) {
        std::vector<Node*> stars = children(all[w], "star");
        EXPECT_GE(stars.size(), 1u) << "world " << w;
        EXPECT_LE(stars.size(), 3u) << "world " << w;
        for (Node* hole : children(all[w], "wormhole")) {
            // Kept as a double so that a fraction is noticed: 1.5 differs from its floor of 1,
            // whereas an int would have hidden it.
            double target = number(hole, "targetWorld");
            EXPECT_TRUE(target >= 0 && target < all.size() && target == std::floor(target))
                << "wormhole in world " << w << " leads to world " << text(hole, "targetWorld");
            EXPECT_GT(number(hole, "radius"), 0) << "world " << w;
            for (const char* c : {"xcoord", "ycoord", "targetXcoord", "targetYcoord"})
                EXPECT_LE(std::fabs(number(hole, c)), 100000) << "wormhole in world " << w << " " << c;
            // The range is tested again because a failed EXPECT does not stop the test, and an
            // out-of-range target would index past the end of the list in the loop below.
            if (target >= 0 && target < all.size())
                reachable[w].insert(int(target));
        }
    }
    // Every world can be left and reached again: each world links to some other world and
    // every link has a way back.
    for (size_t w = 0; w < all.size(); ++w) {
        bool leaves = false;
        for (int t : reachable[w]) {
            // A wormhole back into its own world does not count as a way out. The way back must be
            // direct: a link from 0 to 2 needs one from 2 to 0, not a detour through 1.
            if (t != int(w)) {
                leaves = true;
                EXPECT_TRUE(reachable[t].count(int(w))) << "no wormhole back from world " << t << " to " << w;
            }
        }
        EXPECT_TRUE(leaves) << "world " << w << " has no way out";
    }
}

TEST_F(DataFiles, BodiesUseValidTexturesAndPlanetsClearTheirStar)
{
    for (Node* world : worlds()) {
        for (Node* star : children(world, "star")) {
            double slot = number(star, "texture");
            EXPECT_TRUE(slot >= 0 && slot <= 23) << "star " << text(star, "name") << " texture " << slot;
            EXPECT_GT(number(star, "radius"), 0) << text(star, "name");
            for (Node* planet : children(star, "planet")) {
                std::string name = text(planet, "name");
                slot = number(planet, "texture");
                EXPECT_TRUE(slot >= 0 && slot <= 23) << "planet " << name << " texture " << slot;
                EXPECT_GT(number(planet, "radius"), 0) << name;
                // Compares the planet's inner edge with the star's surface. With a star of radius
                // 300, an orbit of 400 and a planet radius of 50 leave 350 and pass; a planet
                // radius of 100 leaves 300, which only touches and fails.
                EXPECT_GT(number(planet, "orbitRadius") - number(planet, "radius"), number(star, "radius"))
                    << "planet " << name << " passes through its star " << text(star, "name");
            }
        }
    }
}

// New ships appear anywhere in the square of +-2000 units around the origin of the player's
// world; no star may swallow them there and no planet's path may cross it. The player's start
// in world 0 must be just as safe.
TEST_F(DataFiles, SpawnAreasAndStartAreClearOfBodies)
{
    struct Area { double x0, y0, x1, y1; };
    // Distance from a point to the closest part of the rectangle, zero when the point is inside.
    // For the square of +-2000 and the point (5000, 6000) the gaps are 3000 and 4000, giving 5000.
    auto nearest = [](const Area& a, double x, double y) {
        return std::hypot(std::max({a.x0 - x, 0.0, x - a.x1}), std::max({a.y0 - y, 0.0, y - a.y1}));
    };
    // Distance from a point to the most distant corner. The same point is 7000 and 8000 away along
    // the axes, about 10630 in all.
    auto farthest = [](const Area& a, double x, double y) {
        return std::hypot(std::max(std::fabs(a.x0 - x), std::fabs(a.x1 - x)),
                          std::max(std::fabs(a.y0 - y), std::fabs(a.y1 - y)));
    };
    Node* start = files.player->root ? files.player->root->first_node("position") : nullptr;
    // Must be fatal, since the coordinates are read from this node next.
    ASSERT_NE(start, nullptr) << "PlayerData.xml has no start position";
    double sx = number(start, "x"), sy = number(start, "y");

    std::vector<Node*> all = worlds();
    for (size_t w = 0; w < all.size(); ++w) {
        std::vector<Area> areas = {{-2000, -2000, 2000, 2000}};
        // The start is a rectangle of no size, for which nearest and farthest both equal the plain
        // distance.
        if (w == 0)
            areas.push_back({sx, sy, sx, sy});
        for (const Area& area : areas) {
            for (Node* star : children(all[w], "star")) {
                double x = number(star, "xcoord"), y = number(star, "ycoord");
                EXPECT_GT(nearest(area, x, y), number(star, "radius"))
                    << "star " << text(star, "name") << " of world " << w << " reaches a spawn area";
                for (Node* planet : children(star, "planet")) {
                    double orbit = number(planet, "orbitRadius"), r = number(planet, "radius");
                    // Over a full orbit the planet sweeps a ring from orbit - r to orbit + r, so
                    // the area must lie wholly outside or wholly inside it. With distances 5000
                    // and 10630 and r = 500, an orbit of 4000 passes (5000 > 4500), 12000 passes
                    // (10630 < 11500) and 8000 fails both.
                    EXPECT_TRUE(nearest(area, x, y) > orbit + r || farthest(area, x, y) < orbit - r)
                        << "planet " << text(planet, "name") << " of world " << w << " crosses a spawn area";
                }
            }
        }
    }
}

TEST_F(DataFiles, WeaponNamesReferToProjectileTypes)
{
    std::vector<Node*> types = children(files.projectiles->root, "projectile");
    ASSERT_GE(types.size(), 3u) << "types 0 to 2 have fixed roles";
    std::set<std::string> known = namesOf(types);
    for (Node* type : types) {
        double slot = number(type, "texture");
        EXPECT_TRUE(slot >= 0 && slot <= 2) << text(type, "name") << " texture " << slot;
        for (Node* fragment : children(type, "fragment")) {
            std::string trigger = text(fragment, "trigger");
            EXPECT_TRUE(trigger == "onHit" || trigger == "onDeath") << text(type, "name") << " trigger " << trigger;
            EXPECT_TRUE(known.count(text(fragment, "fragType")))
                << text(type, "name") << " fragments into unknown type " << text(fragment, "fragType");
        }
    }
    std::vector<Node*> fitted = children(files.player->root, "weapon");
    // The count covers the player's weapons alone, so it has to come before the ships' guns are
    // added to the same list.
    EXPECT_EQ(fitted.size(), 7u) << "one weapon per weapon key";
    for (Node* ship : children(files.ships->root, "ship"))
        for (Node* gun : children(ship, "weapon"))
            fitted.push_back(gun);
    for (Node* gun : fitted)
        EXPECT_TRUE(known.count(text(gun, "name"))) << "weapon " << text(gun, "name") << " is no projectile type";
}

TEST_F(DataFiles, PlayerEquipmentExists)
{
    struct Fitting { const char* element; const char* section; const char* entry; };
    // Each row pairs the element in the player file with the section and entry under which the
    // equipment file lists its choices.
    const Fitting fittings[] = {
        {"engine", "engines", "engine"}, {"hull", "hulls", "hull"}, {"gravTool", "gravTools", "gravTool"}};
    for (const Fitting& f : fittings) {
        std::vector<Node*> entries = equipmentEntries(files.equipment->root, f.section, f.entry);
        EXPECT_GE(entries.size(), 3u) << f.section;
        Node* chosen = files.player->root ? files.player->root->first_node(f.element) : nullptr;
        ASSERT_NE(chosen, nullptr) << "the player is fitted with no " << f.element;
        EXPECT_TRUE(namesOf(entries).count(text(chosen, "name"))) << f.element << " " << text(chosen, "name");
    }
    for (Node* tool : equipmentEntries(files.equipment->root, "gravTools", "gravTool")) {
        EXPECT_NE(tool->first_node("left"), nullptr) << text(tool, "name");
        EXPECT_NE(tool->first_node("right"), nullptr) << text(tool, "name");
    }
}

// Ship type N is flown by faction N (type 0 by faction 1), so there must be a faction for every
// type, and every attitude must name a faction with one of the three words.
TEST_F(DataFiles, FactionsCoverShipTypesAndAttitudesDecode)
{
    std::vector<Node*> factions = children(files.relations->root, "faction");
    std::set<std::string> names = namesOf(factions);
    size_t types = children(files.ships->root, "ship").size();
    ASSERT_GE(types, 2u);
    // With four ship types the highest is 3, which needs faction 3 and therefore at least four
    // factions, numbered from 0.
    EXPECT_GE(factions.size(), types) << "ship types beyond the last faction would fly under faction 0";
    for (Node* faction : factions) {
        for (Node* relation : children(faction, "relation")) {
            std::string attitude = text(relation, "attitude");
            EXPECT_TRUE(attitude == "friendly" || attitude == "hostile" || attitude == "neutral")
                << text(faction, "name") << " towards " << text(relation, "name") << ": " << attitude;
            EXPECT_TRUE(names.count(text(relation, "name"))) << "unknown faction " << text(relation, "name");
        }
    }
}

} // namespace
