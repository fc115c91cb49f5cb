// Saved games: the universe document brought up to date and written with the
// player into a slot, and a slot read, checked and played from.
#include "worldState.h"

#include "GravityWall.h"
#include "loadGalaxy.h"
#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "star.h"
#include "startLua.h"
#include "uiDisplay.h"
#include "xmlAttributes.h"

#include <boost/filesystem.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace {
std::string savesDirectory = "saves";
} // namespace

const std::string& savesRoot() { return savesDirectory; }

void setSavesRoot(const std::string& directory) { savesDirectory = directory; }

namespace {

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

const char* const UNIVERSESAVE = "/universeSAV.xml";
const char* const PLAYERSAVE = "/PlayerDataSAV.xml";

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
        if (field.floatField)
            changeAttribValue(doc, planet, field.attribute, record.*field.floatField);
        else
            changeAttribWhole(doc, planet, field.attribute, record.*field.intField);
    }
    if (rapidxml::xml_node<>* old = firstElement(planet, "extraData"))
        planet->remove_node(old);
    rapidxml::xml_node<>* data = doc.allocate_node(rapidxml::node_element, "extraData");
    if (extra) {
        for (const luaStringPair& pair : *extra) {
            if (!isXMLName(pair.key)) {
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
template <typename Objects>
void appendSavedObjects(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* world, const char* name,
                        const Objects& objects, std::vector<rapidxml::xml_node<>*>& appended)
{
    for (const auto& object : objects) {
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

// Makes the entries of a directory (files written, renames) reach the disk.
boost::system::error_code syncDirectory(const std::string& path)
{
    boost::system::error_code error;
    int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0 || fsync(descriptor) != 0)
        error = boost::system::error_code(errno, boost::system::system_category());
    if (descriptor >= 0)
        close(descriptor);
    return error;
}

// A slot is replaced as a whole. The new save is written, and synced, into a
// directory of its own beside the slots; then the old slot is renamed aside,
// the new one renamed into its place, and the old one removed. A crash or a
// failure at any point leaves one of these states, which settleSlot brings
// back to one whole save before the slot is next used.
std::string slotPath(const std::string& name) { return savesRoot() + "/" + name; }
std::string newSlotPath(const std::string& name) { return savesRoot() + "/." + name + ".new"; }
std::string oldSlotPath(const std::string& name) { return savesRoot() + "/." + name + ".old"; }

bool present(const std::string& path)
{
    boost::system::error_code ignored;
    return boost::filesystem::exists(boost::filesystem::symlink_status(path, ignored));
}

// Finishes or undoes a replacement of the slot that was cut short. The old
// slot is only set aside once the new one is complete, so a new one found
// with the old set aside is taken; a new one found beside the slot itself may
// be half written and is dropped, as is an old one once the slot is back.
void settleSlot(const std::string& name)
{
    const std::string slot = slotPath(name);
    const std::string fresh = newSlotPath(name);
    const std::string old = oldSlotPath(name);
    if (!present(old) && !present(fresh))
        return;
    if (present(old) && !present(slot)) {
        boost::system::error_code error;
        boost::filesystem::rename(present(fresh) ? fresh : old, slot, error);
        if (error) {
            // Nothing is removed while the slot is not back whole.
            std::cout << "Error, cannot restore save slot " << slot << ": " << error.message() << std::endl;
            return;
        }
    }
    boost::system::error_code ignored;
    boost::filesystem::remove_all(old, ignored);
    boost::filesystem::remove_all(fresh, ignored);
    syncDirectory(savesRoot());
}

// Writes the files into a fresh directory and swaps it in for the slot; on
// any failure, after one line, the slot is left as it was.
void replaceSlot(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string slot = slotPath(name);
    const std::string fresh = newSlotPath(name);
    const std::string old = oldSlotPath(name);
    boost::system::error_code ignored;
    // Something other than a directory in the slot's place is not ours to replace.
    if (present(slot) && !boost::filesystem::is_directory(slot, ignored)) {
        std::cout << "Error, cannot create save directory " << slot << ": "
                  << boost::system::errc::make_error_code(boost::system::errc::not_a_directory).message() << std::endl;
        return;
    }
    if (!makeSaveDirectory(fresh))
        return;
    std::string reason;
    for (const std::pair<std::string, std::string>& file : files) {
        if (!writeWholeFile(fresh + file.first, file.second, reason)) {
            std::cout << "Error, cannot write save file " << slot << file.first << ": " << reason << std::endl;
            boost::filesystem::remove_all(fresh, ignored);
            return;
        }
    }
    bool hadSlot = present(slot);
    boost::system::error_code error = syncDirectory(fresh);
    if (!error && hadSlot)
        boost::filesystem::rename(slot, old, error);
    if (!error) {
        boost::filesystem::rename(fresh, slot, error);
        if (error && hadSlot)
            boost::filesystem::rename(old, slot, ignored);
    }
    if (error) {
        std::cout << "Error, cannot replace save slot " << slot << ": " << error.message() << std::endl;
        boost::filesystem::remove_all(fresh, ignored);
        return;
    }
    syncDirectory(savesRoot());
    boost::filesystem::remove_all(old, ignored);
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

void Universe::saveGame(const std::string& name)
{
    changeAttribWhole(universeDoc, universeRoot, "time", getTime());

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

    if (!makeSaveDirectory(savesRoot()))
        return;
    settleSlot(name);
    replaceSlot(name, {{UNIVERSESAVE, universeText}, {PLAYERSAVE, playerText}});
}

void Universe::loadGame(const std::string& name, lua_State* L)
{
    std::cout << "Loading game" << std::endl;
    std::string directory = slotPath(name);
    settleSlot(name);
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
    // The clock is 32 bits unsigned: a game of more than 24 days is saved past
    // the signed range, and reads back whole.
    setTime(truncToUint(getValDND(universeRoot, "time")));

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
            star.skipTime(truncToUint(getValDND(universeRoot, "time")));
    }
    if (rapidxml::xml_attribute<>* time = universeRoot->first_attribute("time"))
        universeRoot->remove_attribute(time);
    std::cout << "Loaded." << std::endl;

    if (L)
        registerGameObjects(*this, L);
}
