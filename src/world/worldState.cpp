// The universe's loading of the data documents, its small services (ship IDs,
// textures on demand, planet records), the equipment lookups, and the worlds'
// ownership of their contents. Saving and loading games is in saveGame.cpp.
#include "worldState.h"

#include "GravityWall.h"
#include "dataCheck.h"
#include "dataReport.h"
#include "loadGalaxy.h"
#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "star.h"
#include "timerClasses.h"
#include "uiDisplay.h"
#include "wormhole.h"
#include "xmlAttributes.h"

#include <iostream>
#include <stdexcept>
#include <utility>

std::vector<projectileData> WEAPONDATA;

// The root element of a document, or, when the file lacks it, an empty
// element that belongs to the document but is not part of its tree, so that
// every walk over the root simply finds no children.
rapidxml::xml_node<>* findRoot(rapidxml::xml_document<>& doc, const char* rootName)
{
    if (rapidxml::xml_node<>* root = doc.first_node(rootName))
        return root;
    return doc.allocate_node(rapidxml::node_element, rootName);
}

namespace {

const attributeField<engineData> ENGINEFIELDS[] = {
    {"thrust", &engineData::thrust, nullptr},
    {"revThrust", &engineData::revThrust, nullptr},
    {"turnSpeed", &engineData::turnSpeed, nullptr},
};

const attributeField<hullData> HULLFIELDS[] = {
    {"hitpoints", nullptr, &hullData::hitpoints},
    {"mass", &hullData::mass, nullptr},
    {"size", &hullData::size, nullptr},
};

const attributeField<gravTool> GRAVTOOLFIELDS[] = {
    {"rechargeDelay", nullptr, &gravTool::rechargeDelay},
    {"rechargeSpeed", &gravTool::rechargeSpeed, nullptr},
    {"charge", &gravTool::charge, nullptr},
};

const attributeField<gravToolPart> PARTFIELDS[] = {
    {"spacing", nullptr, &gravToolPart::spacing},
    {"mass", &gravToolPart::mass, nullptr},
    {"cost", &gravToolPart::cost, nullptr},
    {"lifetime", nullptr, &gravToolPart::lifetime},
};


const char* const STRAYENGINE =
    "Not an engine (this is actually an error, there should be no non-engines in the engine section of equipment.xml)";
const char* const STRAYHULLDEFAULT =
    "Not a hull (this is actually an error, there should be no non-hulls in the hull section of equipment.xml)";
const char* const STRAYHULL =
    "Not an hull (this is actually an error, there should be no non-hulls in the hull section of equipment.xml)";
const char* const STRAYGRAVTOOL =
    "Not a grav tool (this is actually an error, there should be no non-GTs in the GT section of equipment.xml)";

// Where the entries of one kind of equipment live and how strays are reported.
struct equipmentSection {
    const char* section;  // "engines", "hulls", "gravTools"
    const char* item;     // "engine", "hull", "gravTool"
    const char* strayLine;
};

// Calls visit(entry) for every entry of the kind in document order, reporting
// strays; stops early when visit returns true. Returns whether it stopped.
template <typename Visit>
bool walkEquipment(rapidxml::xml_node<>* root, const equipmentSection& kind, Visit visit)
{
    for (rapidxml::xml_node<>* section = firstElement(root); section; section = nextElement(section)) {
        if (!isNamed(section, kind.section))
            continue;
        for (rapidxml::xml_node<>* entry = firstElement(section); entry; entry = nextElement(entry)) {
            if (!isNamed(entry, kind.item)) {
                // The checker names strays in its pass over unknown names.
                reportData(placeOf(entry), dataSeverity::warning, "", kind.strayLine);
                continue;
            }
            if (visit(entry))
                return true;
        }
    }
    return false;
}

// The shared lookup: the first entry whose "name" (absent counts as empty)
// equals name, laid over a copy of the fallback; or the fallback after the
// miss line.
template <typename Record, typename Fill>
Record lookupEquipment(rapidxml::xml_node<>* root, const equipmentSection& kind, const std::string& name,
                       const Record& fallback, Fill fill)
{
    Record result = fallback;
    bool found = walkEquipment(root, kind, [&](rapidxml::xml_node<>* entry) {
        if (getVal(entry, "name") != name)
            return false;
        if (checkVal(entry, "name"))
            result.name = getVal(entry, "name");
        fill(entry, result);
        return true;
    });
    if (!found) {
        reportData(dataSeverity::error,
                   std::string("no ") + kind.item + " named \"" + name + "\" in the equipment file: the fallback is fitted",
                   "No match with " + name);
        result = fallback;
    }
    return result;
}

// Lays the "default" entries of one kind over its fallback record.
template <typename Record, size_t N>
void applyDefaultEntries(rapidxml::xml_node<>* root, const equipmentSection& kind, Record& fallback,
                         const attributeField<Record> (&fields)[N])
{
    walkEquipment(root, kind, [&](rapidxml::xml_node<>* entry) {
        if (checkVal(entry, "name") && getVal(entry, "name") == "default") {
            fallback.name = "default";
            readPresentFields(entry, fallback, fields);
        }
        return false;
    });
}

const equipmentSection ENGINES = {"engines", "engine", STRAYENGINE};
const equipmentSection HULLS = {"hulls", "hull", STRAYHULL};
const equipmentSection HULLDEFAULTS = {"hulls", "hull", STRAYHULLDEFAULT};
const equipmentSection GRAVTOOLS = {"gravTools", "gravTool", STRAYGRAVTOOL};

void fillPart(rapidxml::xml_node<>* node, gravToolPart& part)
{
    if (checkVal(node, "name"))
        part.name = getVal(node, "name");
    readPresentFields(node, part, PARTFIELDS);
}

} // namespace

WorldState::WorldState(const std::string& worldName, int32_t worldSize)
    : name(worldName), size(worldSize), luaState(nullptr)
{
}

WorldState::~WorldState()
{
    for (TimerBase* timer : timers)
        delete timer;
}

WorldState::WorldState(WorldState&& other) noexcept
    : name(std::move(other.name)),
      size(other.size),
      timers(std::move(other.timers)),
      ships(std::move(other.ships)),
      projectiles(std::move(other.projectiles)),
      stars(std::move(other.stars)),
      wormholes(std::move(other.wormholes)),
      gravityWalls(std::move(other.gravityWalls)),
      luaState(other.luaState)
{
    // The timed events now belong to this world alone.
    other.timers.clear();
}

WorldState& WorldState::operator=(WorldState&& other) noexcept
{
    if (this == &other)
        return *this;
    for (TimerBase* timer : timers)
        delete timer;
    name = std::move(other.name);
    size = other.size;
    timers = std::move(other.timers);
    other.timers.clear();
    ships = std::move(other.ships);
    projectiles = std::move(other.projectiles);
    stars = std::move(other.stars);
    wormholes = std::move(other.wormholes);
    gravityWalls = std::move(other.gravityWalls);
    luaState = other.luaState;
    return *this;
}

// Each file is read while its members are built, in declaration order; the
// first that cannot be read throws and nothing else is read.
Universe::Universe()
    : player(nullptr),
      universeRoot(nullptr),
      universeFile(readXMLText("test.xml")),
      projectilesRoot(nullptr),
      projectilesFile(readXMLText("projectiles.xml")),
      emittersRoot(nullptr),
      emittersFile(readXMLText("emitters.xml")),
      relationsRoot(nullptr),
      relationsFile(readXMLText("relations.xml")),
      shipsRoot(nullptr),
      shipsFile(readXMLText("shipData.xml")),
      playerRoot(nullptr),
      playerFile(readXMLText("PlayerData.xml")),
      equipmentRoot(nullptr),
      equipmentFile(readXMLText("EquipmentData.xml")),
      lastShipID(0)
{
    std::cout << "Loading universe XML files" << std::endl;
    parseXMLText(universeFile, universeDoc, "test.xml");
    universeRoot = findRoot(universeDoc, "universe");
    parseXMLText(projectilesFile, projectilesDoc, "projectiles.xml");
    projectilesRoot = findRoot(projectilesDoc, "projectiles");
    parseXMLText(emittersFile, emittersDoc, "emitters.xml");
    emittersRoot = findRoot(emittersDoc, "emitters");
    parseXMLText(relationsFile, relationsDoc, "relations.xml");
    relationsRoot = findRoot(relationsDoc, "relations");
    parseXMLText(shipsFile, shipsDoc, "shipData.xml");
    shipsRoot = findRoot(shipsDoc, "ships");
    parseXMLText(playerFile, playerDoc, "PlayerData.xml");
    playerRoot = findRoot(playerDoc, "player");
    parseXMLText(equipmentFile, equipmentDoc, "EquipmentData.xml");
    equipmentRoot = findRoot(equipmentDoc, "equipment");
    std::cout << "Completed loading universe XML files" << std::endl;

    defaultEngine.name = "Default Engine";
    defaultEngine.thrust = 0.001f;
    defaultEngine.revThrust = 0.0005f;
    defaultEngine.turnSpeed = 0.005f;

    defaultHull.name = "Default Hull";
    defaultHull.hitpoints = 1000;
    defaultHull.mass = 1.0f;
    defaultHull.size = 25.0f;

    defaultGravTool.name = "Default Grav Tool";
    defaultGravTool.charge = 400.0f;
    defaultGravTool.rechargeSpeed = 1.0f;
    defaultGravTool.rechargeDelay = 1;
    defaultGravTool.left = {"", 50, -0.1f, 10.0f, 3000};
    defaultGravTool.right = {"", 50, 0.1f, 10.0f, 3000};

    defaultPlanetData.name = "Fred";
    defaultPlanetData.magic = 3.7;

    applyDefaultEntries(equipmentRoot, ENGINES, defaultEngine, ENGINEFIELDS);
    applyDefaultEntries(equipmentRoot, HULLDEFAULTS, defaultHull, HULLFIELDS);
}

Universe::~Universe()
{
    discardDisplays(uiDisplays);
    delete player;
}

int32_t Universe::getNewShipID()
{
    lastShipID += 1;
    return lastShipID;
}

uint32_t Universe::loadDynamicTexture(const std::string& name, int32_t mode)
{
    for (const dynamicTexturesData& entry : dynamicTextures) {
        if (entry.name == name)
            return entry.texture;
    }
    std::cout << "Dynamically loading " << name << std::endl;
    // A check with no OpenGL context can only decode the picture.
    std::string reason;
    uint32_t texture = checkingWithoutGL() ? (pictureReadable(name, reason) ? 1u : 0u) : loadSingleTexture(name, mode);
    dynamicTextures.push_back({texture, name});
    return texture;
}

planetData Universe::getPlanetData(uint32_t id) const
{
    if (id < planetDataList.size())
        return planetDataList[id];
    return defaultPlanetData;
}

std::vector<luaStringPair> Universe::getExtraPlanetData(uint32_t id) const
{
    if (id < extraPlanetData.size())
        return extraPlanetData[id];
    return {};
}

engineData Universe::getEngineData(const std::string& name)
{
    return lookupEquipment(equipmentRoot, ENGINES, name, defaultEngine,
                           [](rapidxml::xml_node<>* entry, engineData& engine) {
                               readPresentFields(entry, engine, ENGINEFIELDS);
                           });
}

hullData Universe::getHullData(const std::string& name)
{
    return lookupEquipment(equipmentRoot, HULLS, name, defaultHull,
                           [](rapidxml::xml_node<>* entry, hullData& hull) {
                               readPresentFields(entry, hull, HULLFIELDS);
                           });
}

gravTool Universe::getGravToolData(const std::string& name)
{
    return lookupEquipment(equipmentRoot, GRAVTOOLS, name, defaultGravTool,
                           [](rapidxml::xml_node<>* entry, gravTool& tool) {
                               readPresentFields(entry, tool, GRAVTOOLFIELDS);
                               for (rapidxml::xml_node<>* part = firstElement(entry); part;
                                    part = nextElement(part)) {
                                   if (isNamed(part, "left"))
                                       fillPart(part, tool.left);
                                   else if (isNamed(part, "right"))
                                       fillPart(part, tool.right);
                               }
                           });
}


// The gravity walls pass, Universe::updateGravityWalls, lives with the walls in GravityWall.cpp.