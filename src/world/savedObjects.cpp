// The saved-game records of the live objects: every ship, projectile, gravity
// wall and the player writes itself into an element of a save and is rebuilt
// from one. Saves come from disk and may have been edited, so what is read is
// held to what the game can use.
#include "GravityWall.h"
#include "player.h"
#include "projectile.h"
#include "ship.h"
#include "worldState.h"
#include "xmlAttributes.h"

#include <rapidxml/rapidxml.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// No list of the game (guns, weapon slots, factions) comes anywhere near this
// many entries; a saved position beyond it would only make the list huge.
const long MAXLISTPOSITION = 4096;

int16_t toInt16(double value)
{
    int32_t whole = truncToInt(value);
    if (whole > INT16_MAX)
        return INT16_MAX;
    if (whole < INT16_MIN)
        return INT16_MIN;
    return static_cast<int16_t>(whole);
}

bool toFlag(float value)
{
    return value != 0.0f;
}

// Reads one indexed-list child into list: each attribute's name without its
// first five characters ("index") is the position, gaps read as 0, and the
// attributes may come in any order. A position the list cannot sensibly have
// is left out with one line.
template <typename T, typename Convert>
void readIndexedList(rapidxml::xml_node<>* child, std::vector<T>& list, Convert convert)
{
    for (rapidxml::xml_attribute<>* attribute = child->first_attribute(); attribute;
         attribute = attribute->next_attribute()) {
        std::string name(attribute->name(), attribute->name_size());
        std::string number = name.size() > 5 ? name.substr(5) : "";
        long position = std::strtol(number.c_str(), nullptr, 10);
        if (position < 0 || position >= MAXLISTPOSITION) {
            std::cout << "Error, saved list entry " << name << " is out of range, ignored" << std::endl;
            continue;
        }
        size_t index = static_cast<size_t>(position);
        if (list.size() < index + 1)
            list.resize(index + 1, T(0));
        std::string value(attribute->value(), attribute->value_size());
        list[index] = convert(std::atof(value.c_str()));
    }
}

// Every child of that name adds to the same list.
template <typename T, typename Convert>
void readIndexedLists(rapidxml::xml_node<>* node, const char* childName, std::vector<T>& list, Convert convert)
{
    for (rapidxml::xml_node<>* child = firstElement(node, childName); child; child = nextElement(child, childName))
        readIndexedList(child, list, convert);
}

// Appends a child of that name holding index0, index1, ... ; nothing for an empty list.
template <typename T>
void writeIndexedList(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const char* childName,
                      const std::vector<T>& list)
{
    if (list.empty())
        return;
    rapidxml::xml_node<>* child = doc.allocate_node(rapidxml::node_element, childName);
    for (size_t i = 0; i < list.size(); ++i)
        addAttribWhole(doc, child, "index" + std::to_string(i), list[i]);
    node->append_node(child);
}

void addFlag(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const char* name, bool value)
{
    addAttribValue(doc, node, name, value ? 1.0f : 0.0f);
}

} // namespace

// The type constructor fits the type's looks, guns and trail; behaviour and
// hit points are then the ones the ship had when it was saved.
Ship::Ship(rapidxml::xml_node<>* node, Universe& universe)
    : Ship{point{getValFND(node, "x"), getValFND(node, "y")}, getValND(node, "shiptype"),
           static_cast<unsigned>(truncToInt(getValDND(node, "faction"))), universe}
{
    theta = getValFND(node, "theta");
    aiType = truncToInt(getValDND(node, "aiType"));
    xSpd = getValFND(node, "xSpd");
    ySpd = getValFND(node, "ySpd");
    hitpoints = getValFND(node, "hitpoints");
    readIndexedLists(node, "personalRelations", personalRelations, toInt16);
    readIndexedLists(node, "gunCooling", gunCooling, truncToUint);
}

void Ship::save(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node) const
{
    addAttribValue(doc, node, "x", position.x);
    addAttribValue(doc, node, "y", position.y);
    addAttribValue(doc, node, "xSpd", xSpd);
    addAttribValue(doc, node, "ySpd", ySpd);
    addAttribValue(doc, node, "theta", theta);
    addAttribWhole(doc, node, "aiType", aiType);
    addAttribWhole(doc, node, "faction", faction);
    addAttribValue(doc, node, "hitpoints", hitpoints);
    addAttribValue(doc, node, "shiptype", shiptype);
    writeIndexedList(doc, node, "gunCooling", gunCooling);
    writeIndexedList(doc, node, "personalRelations", personalRelations);
}

// Nothing is looked up: the loader has already dropped a shot of no known type.
Projectile::Projectile(rapidxml::xml_node<>* node, Universe&)
    : position{getValFND(node, "x"), getValFND(node, "y")},
      shotType(truncToInt(getValDND(node, "shotType"))),
      theta(getValFND(node, "theta")),
      lifetimeRemaining(truncToInt(getValDND(node, "lifetimeRemaining"))),
      xSpd(getValFND(node, "xSpd")),
      ySpd(getValFND(node, "ySpd")),
      targetedShipID(truncToUint(getValDND(node, "targetedShipID"))),
      faction(toInt16(getValDND(node, "faction")))
{
    readIndexedLists(node, "personalRelations", personalRelations, toInt16);
}

void Projectile::save(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node) const
{
    addAttribValue(doc, node, "x", position.x);
    addAttribValue(doc, node, "y", position.y);
    addAttribValue(doc, node, "xSpd", xSpd);
    addAttribValue(doc, node, "ySpd", ySpd);
    addAttribWhole(doc, node, "lifetimeRemaining", lifetimeRemaining);
    addAttribValue(doc, node, "theta", theta);
    addAttribWhole(doc, node, "shotType", shotType);
    addAttribWhole(doc, node, "faction", faction);
    addAttribWhole(doc, node, "targetedShipID", targetedShipID);
    writeIndexedList(doc, node, "personalRelations", personalRelations);
}

GravityWall::GravityWall(rapidxml::xml_node<>* node, Universe&)
    : activeIndex(truncToInt(getValDND(node, "activeIndex"))), ID(0)
{
    part.name = getValND(node, "gravToolName");
    part.spacing = truncToInt(getValDND(node, "gravToolSpacing"));
    part.mass = getValFND(node, "gravToolMass");
    part.cost = getValFND(node, "gravToolCost");
    part.lifetime = truncToInt(getValDND(node, "gravToolLifetime"));
    ID = truncToInt(getValDND(node, "ID"));
    for (rapidxml::xml_node<>* nodes = firstElement(node, "wallNodes"); nodes; nodes = nextElement(nodes, "wallNodes")) {
        for (rapidxml::xml_node<>* well = firstElement(nodes); well; well = nextElement(well)) {
            wells.push_back(wellData{{getValFND(well, "x"), getValFND(well, "y")},
                                     truncToInt(getValDND(well, "timeLeft")), getValFND(well, "strength")});
        }
    }
    // The wall's passes index the wells from activeIndex on.
    if (activeIndex < 0)
        activeIndex = 0;
    if (activeIndex > static_cast<int32_t>(wells.size()))
        activeIndex = static_cast<int32_t>(wells.size());
}

void GravityWall::save(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node) const
{
    addAttribWhole(doc, node, "activeIndex", activeIndex);
    addAttribValue(doc, node, "gravToolName", part.name);
    addAttribWhole(doc, node, "gravToolSpacing", part.spacing);
    addAttribValue(doc, node, "gravToolMass", part.mass);
    addAttribValue(doc, node, "gravToolCost", part.cost);
    addAttribWhole(doc, node, "gravToolLifetime", part.lifetime);
    addAttribWhole(doc, node, "ID", ID);
    rapidxml::xml_node<>* nodes = doc.allocate_node(rapidxml::node_element, "wallNodes");
    addAttribWhole(doc, nodes, "size", static_cast<int64_t>(wells.size()));
    for (size_t i = 0; i < wells.size(); ++i) {
        std::string name = "wallNode" + std::to_string(i);
        rapidxml::xml_node<>* well =
            doc.allocate_node(rapidxml::node_element, doc.allocate_string(name.c_str(), name.size() + 1), nullptr,
                              name.size());
        addAttribValue(doc, well, "x", wells[i].position.x);
        addAttribValue(doc, well, "y", wells[i].position.y);
        addAttribWhole(doc, well, "timeLeft", wells[i].timeLeft);
        addAttribValue(doc, well, "strength", wells[i].strength);
        nodes->append_node(well);
    }
    node->append_node(nodes);
}

// Built as a new ship at the saved position (smoke trail, flame shader), then
// given the saved state and refitted by equipment name. The catalogues must be
// loaded already: weapons and the world are checked against them.
Player::Player(rapidxml::xml_node<>* node, Universe& universe)
    : Player{point{getValFND(node, "x"), getValFND(node, "y")}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, universe.emitters,
             std::vector<uint32_t>(), gravTool(), std::string(), std::string()}
{
    canWarp = toFlag(getValFND(node, "canWarp"));
    isClear = toFlag(getValFND(node, "isClear"));
    engineName = getValND(node, "engineName");
    hullName = getValND(node, "hullName");
    leftDelay = truncToInt(getValDND(node, "leftDelay"));
    rightDelay = truncToInt(getValDND(node, "rightDelay"));
    activeGravNum = truncToInt(getValDND(node, "activeGravNum"));
    gravCharge = getValFND(node, "gravCharge");
    activeWeaponIndex = truncToUint(getValDND(node, "activeWeaponIndex"));
    landedTimeout = truncToInt(getValDND(node, "landedTimeout"));
    xSpd = getValFND(node, "xSpd");
    ySpd = getValFND(node, "ySpd");
    theta = getValFND(node, "theta");
    hitpoints = getValFND(node, "hitpoints");
    activeWorld = truncToInt(getValDND(node, "activeWorld"));
    planetId = truncToInt(getValDND(node, "planetId"));
    keysOn = toFlag(getValFND(node, "keysOn"));
    std::string gravToolName = getValND(node, "gravToolName");
    // Whatever the save says, the ship comes back in flight.
    landed = false;

    engineData engine = universe.getEngineData(engineName);
    thrust = engine.thrust;
    revThrust = engine.revThrust;
    turnSpeed = engine.turnSpeed;
    radius = universe.getHullData(hullName).size;
    tool = universe.getGravToolData(gravToolName);

    readIndexedLists(node, "gunCooling", gunCooling, truncToUint);
    readIndexedLists(node, "armament", armament, truncToUint);

    // A slot whose weapon is no projectile type is taken out with its cooling,
    // so the remaining slots keep their own.
    for (size_t slot = armament.size(); slot-- > 0;) {
        if (armament[slot] < WEAPONDATA.size())
            continue;
        std::cout << "Error, saved weapon " << armament[slot] << " is no projectile type, dropped from the player"
                  << std::endl;
        armament.erase(armament.begin() + static_cast<long>(slot));
        if (slot < gunCooling.size())
            gunCooling.erase(gunCooling.begin() + static_cast<long>(slot));
    }
    if (activeWorld < 0 || activeWorld >= static_cast<int32_t>(universe.worlds.size())) {
        std::cout << "Error, saved world " << activeWorld << " does not exist, player placed in world 0"
                  << std::endl;
        activeWorld = 0;
    }
}

void Player::save(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node) const
{
    addAttribValue(doc, node, "x", position.x);
    addAttribValue(doc, node, "y", position.y);
    addFlag(doc, node, "canWarp", canWarp);
    addFlag(doc, node, "isClear", isClear);
    addAttribValue(doc, node, "engineName", engineName);
    addAttribValue(doc, node, "hullName", hullName);
    addAttribWhole(doc, node, "leftDelay", leftDelay);
    addAttribWhole(doc, node, "rightDelay", rightDelay);
    addAttribWhole(doc, node, "activeGravNum", activeGravNum);
    addAttribValue(doc, node, "gravCharge", gravCharge);
    addAttribValue(doc, node, "gravToolName", tool.name);
    addAttribWhole(doc, node, "activeWeaponIndex", activeWeaponIndex);
    addFlag(doc, node, "landed", landed);
    addAttribWhole(doc, node, "landedTimeout", landedTimeout);
    addAttribValue(doc, node, "xSpd", xSpd);
    addAttribValue(doc, node, "ySpd", ySpd);
    addAttribValue(doc, node, "theta", theta);
    addAttribValue(doc, node, "hitpoints", hitpoints);
    addAttribWhole(doc, node, "activeWorld", activeWorld);
    addAttribWhole(doc, node, "planetId", planetId);
    addFlag(doc, node, "keysOn", keysOn);
    writeIndexedList(doc, node, "gunCooling", gunCooling);
    writeIndexedList(doc, node, "armament", armament);
}
