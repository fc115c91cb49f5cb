// The universe's loading of the data documents, its small services (ship IDs,
// textures on demand, planet records), the equipment lookups, saving and
// loading games, and the worlds' ownership of their contents.
#include "worldState.h"

#include "GravityWall.h"
#include "dataCheck.h"
#include "dataReport.h"
#include "loadGalaxy.h"
#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "star.h"
#include "startLua.h"
#include "timerClasses.h"
#include "uiDisplay.h"
#include "wormhole.h"
#include "xmlAttributes.h"

#include <boost/filesystem.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>
#include <utility>

std::vector<projectileData> WEAPONDATA;

namespace {
std::string savesDirectory = "saves";
} // namespace

const std::string& savesRoot() { return savesDirectory; }

void setSavesRoot(const std::string& directory) { savesDirectory = directory; }

namespace {

// The root element of a document, or, when the file lacks it, an empty
// element that belongs to the document but is not part of its tree, so that
// every walk over the root simply finds no children.
rapidxml::xml_node<>* findRoot(rapidxml::xml_document<>& doc, const char* rootName)
{
    if (rapidxml::xml_node<>* root = doc.first_node(rootName))
        return root;
    return doc.allocate_node(rapidxml::node_element, rootName);
}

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

// The economy attributes of a planet, in the order a save writes them.
const attributeField<planetData> PLANETFIELDS[] = {
    {"element1", nullptr, &planetData::element1},
    {"element2", nullptr, &planetData::element2},
    {"element3", nullptr, &planetData::element3},
    {"element4", nullptr, &planetData::element4},
    {"element5", nullptr, &planetData::element5},
    {"elementStockpile1", nullptr, &planetData::elementStockpile1},
    {"elementStockpile2", nullptr, &planetData::elementStockpile2},
    {"elementStockpile3", nullptr, &planetData::elementStockpile3},
    {"elementStockpile4", nullptr, &planetData::elementStockpile4},
    {"elementStockpile5", nullptr, &planetData::elementStockpile5},
    {"drillLevel1", nullptr, &planetData::drillLevel1},
    {"drillLevel2", nullptr, &planetData::drillLevel2},
    {"drillLevel3", nullptr, &planetData::drillLevel3},
    {"drillLevel4", nullptr, &planetData::drillLevel4},
    {"drillLevel5", nullptr, &planetData::drillLevel5},
    {"factionOwner", nullptr, &planetData::factionOwner},
    {"engineFactory", nullptr, &planetData::engineFactory},
    {"hullFactory", nullptr, &planetData::hullFactory},
    {"weaponFactory", nullptr, &planetData::weaponFactory},
    {"gravToolFactory", nullptr, &planetData::gravToolFactory},
    {"starbase", nullptr, &planetData::starbase},
    {"defenceLevel", nullptr, &planetData::defenceLevel},
    {"health", &planetData::health, nullptr},
    {"qualityFactor1", &planetData::qualityFactor1, nullptr},
    {"qualityFactor2", &planetData::qualityFactor2, nullptr},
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

const char* const UNIVERSESAVE = "/universeSAV.xml";
const char* const PLAYERSAVE = "/PlayerDataSAV.xml";

// Whether text can be written as an attribute name that reads back: a letter
// or '_' first, then letters, digits, '_', '-', '.' or ':'. The printer writes
// names as they are, so anything else would leave a file that cannot be parsed.
bool isAttributeName(const std::string& text)
{
    if (text.empty())
        return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text[0]) && text[0] != '_')
        return false;
    for (char c : text) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '-' && c != '.' && c != ':')
            return false;
    }
    return true;
}

// Text as an attribute value can carry it: XML has no zero character, so the
// text ends at the first one. Everything else is escaped by the printer.
std::string valueText(const std::string& text)
{
    return text.substr(0, text.find('\0'));
}

// Writes a planet's element from its record and its extra data: the economy
// attributes replaced (they move to the end), the first "extraData" child
// replaced by a fresh one at the end.
void writePlanet(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* planet, const planetData& record,
                 const std::vector<luaStringPair>* extra)
{
    changeAttribValue(doc, planet, "name", valueText(record.name));
    for (const attributeField<planetData>& field : PLANETFIELDS) {
        float value = field.floatField ? record.*field.floatField : static_cast<float>(record.*field.intField);
        changeAttribValue(doc, planet, field.attribute, value);
    }
    if (rapidxml::xml_node<>* old = firstElement(planet, "extraData"))
        planet->remove_node(old);
    rapidxml::xml_node<>* data = doc.allocate_node(rapidxml::node_element, "extraData");
    if (extra) {
        for (const luaStringPair& pair : *extra) {
            if (!isAttributeName(pair.key)) {
                std::cout << "Error, extra data key \"" << pair.key
                          << "\" is not a valid attribute name, left out of the save" << std::endl;
                continue;
            }
            addAttribValue(doc, data, pair.key, valueText(pair.value));
        }
    }
    planet->append_node(data);
}

// Appends one element of that name per object, each written by the object,
// and notes it so that it can be taken out again.
template <typename Object>
void appendSavedObjects(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* world, const char* name,
                        const std::list<Object>& objects, std::vector<rapidxml::xml_node<>*>& appended)
{
    for (const Object& object : objects) {
        rapidxml::xml_node<>* node = doc.allocate_node(rapidxml::node_element, name);
        object.save(doc, node);
        world->append_node(node);
        appended.push_back(node);
    }
}

std::string printDocument(const rapidxml::xml_document<>& doc)
{
    std::string text;
    rapidxml::print(std::back_inserter(text), doc, 0);
    return text;
}

// Writes text to path and makes sure it reached the disk; false with the
// system's reason otherwise, and no partly written file left behind.
bool writeWholeFile(const std::string& path, const std::string& text, std::string& reason)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0 &&
                   fsync(fileno(file)) == 0;
    if (!written)
        reason = std::strerror(errno);
    if (std::fclose(file) != 0 && written) {
        reason = std::strerror(errno);
        written = false;
    }
    if (!written)
        std::remove(path.c_str());
    return written;
}

// Creates a save directory unless it is there; false after one line otherwise.
bool makeSaveDirectory(const std::string& path)
{
    boost::system::error_code error;
    boost::filesystem::create_directory(path, error);
    if (!error && !boost::filesystem::is_directory(path, error))
        error = boost::system::errc::make_error_code(boost::system::errc::not_a_directory);
    if (error) {
        std::cout << "Error, cannot create save directory " << path << ": " << error.message() << std::endl;
        return false;
    }
    return true;
}

// Replaces the files of a slot with the texts: each is written whole under a
// temporary name in the slot directory and only then renamed over the old
// file, so a failed save leaves the slot's previous save as it was.
void replaceSaveFiles(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<std::string> written;
    auto discardWritten = [&] {
        boost::system::error_code ignored;
        for (const std::string& temporary : written)
            boost::filesystem::remove(temporary, ignored);
    };
    for (const std::pair<std::string, std::string>& file : files) {
        std::string temporary = file.first + ".tmp";
        std::string reason;
        if (!writeWholeFile(temporary, file.second, reason)) {
            std::cout << "Error, cannot write save file " << file.first << ": " << reason << std::endl;
            discardWritten();
            return;
        }
        written.push_back(temporary);
    }
    for (const std::pair<std::string, std::string>& file : files) {
        boost::system::error_code error;
        boost::filesystem::rename(file.first + ".tmp", file.first, error);
        if (error) {
            std::cout << "Error, cannot write save file " << file.first << ": " << error.message() << std::endl;
            discardWritten();
            return;
        }
    }
}

// Reads one file of a save and checks that it is well-formed with the root
// element it must have (and, for the universe, a world to play in). On
// success text holds the file unparsed; otherwise one line has been printed.
bool readSaveFile(const std::string& path, const char* rootName, std::vector<char>& text)
{
    std::string reason;
    try {
        text = readXMLText(path);
        std::vector<char> scratch = text;
        rapidxml::xml_document<> doc;
        parseXMLText(scratch, doc, path);
        rapidxml::xml_node<>* root = doc.first_node(rootName);
        if (!root)
            reason = std::string("no \"") + rootName + "\" element";
        else if (std::strcmp(rootName, "universe") == 0 && !firstElement(root, "world"))
            reason = "no world in it";
    } catch (const std::runtime_error& error) {
        reason = error.what();
        // The messages name the file themselves; the line names it once.
        std::string suffix = " in " + path;
        if (reason.size() >= suffix.size() && reason.compare(reason.size() - suffix.size(), suffix.size(), suffix) == 0)
            reason.erase(reason.size() - suffix.size());
        if (reason == "cannot open file " + path)
            reason = "cannot open file";
    }
    if (reason.empty())
        return true;
    std::cout << "Error, bad save file " << path << ": " << reason << std::endl;
    return false;
}

} // namespace

planetData readPlanetData(rapidxml::xml_node<>* planet)
{
    planetData record;
    record.name = getVal(planet, "name", "Default");
    record.magic = 3.7;
    readPresentFields(planet, record, PLANETFIELDS);
    return record;
}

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

void Universe::saveGame(const std::string& name)
{
    changeAttribValue(universeDoc, universeRoot, "time", std::to_string(getTime()));

    // Bring the planets up to date and append every world's objects.
    std::vector<rapidxml::xml_node<>*> appended;
    int32_t worldNumber = 0;
    int32_t planetNumber = 0;
    const int32_t records = static_cast<int32_t>(planetDataList.size());
    for (rapidxml::xml_node<>* worldNode = firstElement(universeRoot); worldNode; worldNode = nextElement(worldNode)) {
        if (!isNamed(worldNode, "world")) {
            std::cout << "Not a world" << std::endl;
            continue;
        }
        for (rapidxml::xml_node<>* star = firstElement(worldNode, "star"); star; star = nextElement(star, "star")) {
            for (rapidxml::xml_node<>* planet = firstElement(star); planet; planet = nextElement(planet)) {
                if (!isNamed(planet, "planet")) {
                    std::cout << "Not a planet" << std::endl;
                    continue;
                }
                if (planetNumber >= records) {
                    std::cout << "Error, bad planet index in save function" << std::endl;
                    planetNumber -= 1;
                }
                // With no records at all there is nothing to write the planet from.
                if (planetNumber >= 0) {
                    const std::vector<luaStringPair>* extra =
                        planetNumber < static_cast<int32_t>(extraPlanetData.size()) ? &extraPlanetData[planetNumber]
                                                                                    : nullptr;
                    writePlanet(universeDoc, planet, planetDataList[planetNumber], extra);
                }
                planetNumber += 1;
            }
        }
        if (worldNumber < static_cast<int32_t>(worlds.size())) {
            const WorldState& world = worlds[worldNumber];
            appendSavedObjects(universeDoc, worldNode, "projectileData", world.projectiles, appended);
            appendSavedObjects(universeDoc, worldNode, "shipData", world.ships, appended);
            appendSavedObjects(universeDoc, worldNode, "gravWallData", world.gravityWalls, appended);
        }
        worldNumber += 1;
    }

    std::string universeText = printDocument(universeDoc);
    // The held document carries no saved objects into later saves, whatever
    // becomes of the files.
    for (rapidxml::xml_node<>* node : appended)
        node->parent()->remove_node(node);

    rapidxml::xml_document<> playerSave;
    rapidxml::xml_node<>* declaration = playerSave.allocate_node(rapidxml::node_declaration);
    addAttribValue(playerSave, declaration, "version", std::string("1.0"));
    addAttribValue(playerSave, declaration, "encoding", std::string("utf-8"));
    playerSave.append_node(declaration);
    rapidxml::xml_node<>* playerNode = playerSave.allocate_node(rapidxml::node_element, "player");
    playerSave.append_node(playerNode);
    if (player)
        player->save(playerSave, playerNode);
    std::string playerText = printDocument(playerSave);

    std::string directory = savesRoot() + "/" + name;
    if (!makeSaveDirectory(savesRoot()) || !makeSaveDirectory(directory))
        return;
    replaceSaveFiles({{directory + UNIVERSESAVE, universeText}, {directory + PLAYERSAVE, playerText}});
}

void Universe::loadGame(const std::string& name, lua_State* L)
{
    std::cout << "Loading game" << std::endl;
    std::string directory = savesRoot() + "/" + name;
    boost::system::error_code ignored;
    if (!boost::filesystem::is_directory(directory, ignored)) {
        std::cout << "Error, bad save path " << name << std::endl;
        return;
    }

    // Both files are read and checked before anything of the running game is
    // touched, so a broken save leaves it as it was.
    std::vector<char> universeText;
    std::vector<char> playerText;
    if (!readSaveFile(directory + UNIVERSESAVE, "universe", universeText) ||
        !readSaveFile(directory + PLAYERSAVE, "player", playerText))
        return;

    // The checked texts parse again as they did.
    universeDoc.clear();
    universeFile.swap(universeText);
    parseXMLText(universeFile, universeDoc, directory + UNIVERSESAVE);
    universeRoot = findRoot(universeDoc, "universe");
    playerDoc.clear();
    playerFile.swap(playerText);
    parseXMLText(playerFile, playerDoc, directory + PLAYERSAVE);
    playerRoot = findRoot(playerDoc, "player");

    std::cout << "Setting time" << std::endl;
    setTime(static_cast<uint32_t>(getValLIND(universeRoot, "time")));

    worlds.clear();
    shipTypes.clear();
    factionRelations.clear();
    factionNames.clear();
    planetDataList.clear();
    extraPlanetData.clear();
    discardDisplays(uiDisplays);
    WEAPONDATA.clear();
    delete player;
    player = nullptr;

    initializeStars(*this, L);
    // Built after the catalogues, which its weapons and world are checked against.
    player = new Player(playerRoot, *this);

    std::cout << "updating planets" << std::endl;
    for (WorldState& world : worlds) {
        for (Star& star : world.stars)
            star.skipTime(getValLIND(universeRoot, "time"));
    }
    if (rapidxml::xml_attribute<>* time = universeRoot->first_attribute("time"))
        universeRoot->remove_attribute(time);
    std::cout << "Loaded." << std::endl;

    if (L)
        registerGameObjects(*this, L);
}

// The gravity walls pass, Universe::updateGravityWalls, lives with the walls in GravityWall.cpp.
