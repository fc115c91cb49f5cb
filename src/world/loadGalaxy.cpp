// The galaxy loader and the start-up outline of the universe file. Every
// problem in the data is one line on standard output and loading goes on.
#include "loadGalaxy.h"

#include "GravityWall.h"
#include "player.h"
#include "planet.h"
#include "projectile.h"
#include "ship.h"
#include "star.h"
#include "worldState.h"
#include "wormhole.h"
#include "xmlAttributes.h"

#include <iostream>
#include <stdexcept>
#include <vector>

namespace {

// Degrees to radians as the projectile file means them.
const float PROJECTILEDEGREES = 0.017444f;

// Beyond these a number from a file would stall the game rather than mean
// anything: a volley of millions of shots, a trail of millions of samples.
const int32_t MOSTSHOTSINAVOLLEY = 100;
const int32_t LONGESTTRAIL = 60000;

// The plain numeric attributes of a projectile type; the record's own
// defaults are the file's defaults.
const attributeField<projectileData> PROJECTILEFIELDS[] = {
    {"cooldown", nullptr, &projectileData::cooldown},
    {"speed", &projectileData::speed, nullptr},
    {"lifetime", nullptr, &projectileData::lifetime},
    {"damage", &projectileData::damage, nullptr},
    {"homingRange", &projectileData::homingRange, nullptr},
    {"turnSpeed", &projectileData::turnSpeed, nullptr},
    {"texture", nullptr, &projectileData::texture},
    {"size", &projectileData::size, nullptr},
    {"trailEffect", nullptr, &projectileData::trailEffect},
    {"onDeathEffect", nullptr, &projectileData::onDeathEffect},
    {"onHitEffect", nullptr, &projectileData::onHitEffect},
    {"numProjectiles", nullptr, &projectileData::numProjectiles},
};

const attributeField<shipDataStruct> SHIPFIELDS[] = {
    {"thrust", &shipDataStruct::thrust, nullptr},
    {"hitpoints", &shipDataStruct::hitpoints, nullptr},
    {"size", &shipDataStruct::size, nullptr},
};

const attributeField<shipDataStruct> TRAILFIELDS[] = {
    {"red", &shipDataStruct::red, nullptr},
    {"green", &shipDataStruct::green, nullptr},
    {"blue", &shipDataStruct::blue, nullptr},
    {"length", nullptr, &shipDataStruct::length},
};

// The index of the first projectile type of that name, or -1.
int32_t findProjectileType(const std::string& name)
{
    for (size_t i = 0; i < WEAPONDATA.size(); ++i) {
        if (WEAPONDATA[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// A firing-arc bound in radians: negative degrees count from 360; absent is -1.
float arcBound(rapidxml::xml_node<>* node, const char* attribute)
{
    if (!checkVal(node, attribute))
        return -1.0f;
    float degrees = getValF(node, attribute);
    if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees * PROJECTILEDEGREES;
}

projectileData readProjectileType(rapidxml::xml_node<>* node)
{
    projectileData type;
    type.name = getVal(node, "name", "Unnamed");
    readPresentFields(node, type, PROJECTILEFIELDS);
    type.onHitFragment = -1;
    type.onDeathFragment = -1;
    type.minAngle = arcBound(node, "minAngle");
    type.maxAngle = arcBound(node, "maxAngle");
    type.grav = getValF(node, "grav", 1.0f) != 0.0f;
    type.spread = getValF(node, "spread", 0.0f) * PROJECTILEDEGREES;
    type.uniformSpread = getValF(node, "uniformSpread", 1.0f) != 0.0f;
    if (type.numProjectiles > MOSTSHOTSINAVOLLEY) {
        std::cout << "Error, projectile " << type.name << " fires " << type.numProjectiles
                  << " shots at once, held to " << MOSTSHOTSINAVOLLEY << std::endl;
        type.numProjectiles = MOSTSHOTSINAVOLLEY;
    }
    return type;
}

void readFactions(Universe& universe)
{
    rapidxml::xml_node<>* root = universe.relationsRoot;
    for (rapidxml::xml_node<>* faction = firstElement(root, "faction"); faction;
         faction = nextElement(faction, "faction")) {
        universe.factionRelations.emplace_back();
        universe.factionNames.push_back(getVal(faction, "name"));
    }
    for (std::vector<int16_t>& row : universe.factionRelations)
        row.assign(universe.factionNames.size(), 0);

    for (rapidxml::xml_node<>* holder = firstElement(root); holder; holder = nextElement(holder)) {
        // The row is the last faction of that name.
        std::string holderName = getVal(holder, "name");
        int32_t row = -1;
        for (size_t i = 0; i < universe.factionNames.size(); ++i) {
            if (universe.factionNames[i] == holderName)
                row = static_cast<int32_t>(i);
        }
        if (row < 0)
            continue;
        for (rapidxml::xml_node<>* relation = firstElement(holder, "relation"); relation;
             relation = nextElement(relation, "relation")) {
            std::string target = getVal(relation, "name");
            bool decoded = false;
            int16_t attitude = 0;
            for (size_t column = 0; column < universe.factionNames.size(); ++column) {
                if (universe.factionNames[column] != target)
                    continue;
                if (!decoded) {
                    attitude = decodeRelationship(getVal(relation, "attitude"));
                    decoded = true;
                }
                universe.factionRelations[row][column] = attitude;
            }
        }
    }
}

void readProjectileTypes(Universe& universe)
{
    rapidxml::xml_node<>* root = universe.projectilesRoot;
    for (rapidxml::xml_node<>* node = firstElement(root, "projectile"); node; node = nextElement(node, "projectile"))
        WEAPONDATA.push_back(readProjectileType(node));

    // Fragments in a second pass, so that a type may name one defined after it.
    // The types were appended after any already in the table.
    size_t k = WEAPONDATA.size();
    for (rapidxml::xml_node<>* node = firstElement(root, "projectile"); node; node = nextElement(node, "projectile"))
        --k;
    for (rapidxml::xml_node<>* node = firstElement(root, "projectile"); node;
         node = nextElement(node, "projectile"), ++k) {
        for (rapidxml::xml_node<>* fragment = firstElement(node, "fragment"); fragment;
             fragment = nextElement(fragment, "fragment")) {
            if (!checkVal(fragment, "trigger"))
                continue;
            std::string fragType = getVal(fragment, "fragType");
            int32_t index = findProjectileType(fragType);
            if (index < 0) {
                std::cout << "Error, bad projectile name " << fragType << " for fragment in projectile "
                          << getVal(node, "name") << std::endl;
                continue;
            }
            std::string trigger = getVal(fragment, "trigger");
            if (trigger == "onHit")
                WEAPONDATA[k].onHitFragment = index;
            else if (trigger == "onDeath")
                WEAPONDATA[k].onDeathFragment = index;
            else
                std::cout << "Error, bad event type for projectile fragment, projectile " << getVal(node, "name")
                          << std::endl;
        }
    }
}

void readShipTypes(Universe& universe)
{
    for (rapidxml::xml_node<>* node = firstElement(universe.shipsRoot, "ship"); node; node = nextElement(node, "ship")) {
        shipDataStruct type;
        type.name = getVal(node, "name");
        int32_t aiType = truncToInt(getValF(node, "aiType", 4.0f));
        if (aiType > INT16_MAX)
            aiType = INT16_MAX;
        if (aiType < INT16_MIN)
            aiType = INT16_MIN;
        type.aiType = static_cast<int16_t>(aiType);
        if (checkVal(node, "texture"))
            type.texture = universe.loadDynamicTexture(getVal(node, "texture"), 1);
        readPresentFields(node, type, SHIPFIELDS);
        for (rapidxml::xml_node<>* trail = firstElement(node, "trail"); trail; trail = nextElement(trail, "trail")) {
            // The last trail wins, each starting from the trail defaults.
            type.trailName = getVal(trail, "name");
            type.red = type.green = type.blue = 1.0f;
            type.length = 500;
            readPresentFields(trail, type, TRAILFIELDS);
        }
        if (type.length > LONGESTTRAIL) {
            std::cout << "Error, ship " << type.name << " has a trail " << type.length << " long, held to "
                      << LONGESTTRAIL << std::endl;
            type.length = LONGESTTRAIL;
        }
        universe.shipTypes.push_back(type);
        shipDataStruct& added = universe.shipTypes.back();
        for (rapidxml::xml_node<>* weapon = firstElement(node, "weapon"); weapon;
             weapon = nextElement(weapon, "weapon")) {
            int32_t index = findProjectileType(getVal(weapon, "name"));
            if (index >= 0)
                added.weapons.push_back(static_cast<uint32_t>(index));
        }
    }
}

Star readStar(rapidxml::xml_node<>* node)
{
    return Star({getValF(node, "xcoord"), getValF(node, "ycoord")}, getValF(node, "radius"),
                getValF(node, "density") * GRAVITYMULTIPLIER, truncToInt(getValF(node, "texture")),
                getVal(node, "name"));
}

Planet readPlanet(rapidxml::xml_node<>* node, int32_t id)
{
    return Planet(id, getValF(node, "radius"), getValF(node, "density") * GRAVITYMULTIPLIER,
                  getValF(node, "orbitRadius"), getValF(node, "orbitSpeed"), getValF(node, "initLoc"),
                  getValF(node, "rotationalSpeed"), getValF(node, "initRot"), truncToInt(getValF(node, "texture")),
                  getVal(node, "name"));
}

// A body's own picture: the image file its "picture" attribute names, loaded
// once per run like a ship type's; 0 (its texture slot) without one.
uint32_t readPicture(Universe& universe, rapidxml::xml_node<>* node)
{
    std::string file = getVal(node, "picture");
    return file.empty() ? 0 : universe.loadDynamicTexture(file, 1);
}

// A star with its planets; planets take IDs from planetCounter, which runs
// across the whole universe, and their records are appended to the catalogues.
void readStarSystem(Universe& universe, rapidxml::xml_node<>* starNode, WorldState& world, int32_t& planetCounter)
{
    Star star = readStar(starNode);
    star.setPicture(readPicture(universe, starNode));
    for (rapidxml::xml_node<>* node = firstElement(starNode, "planet"); node; node = nextElement(node, "planet")) {
        Planet planet = readPlanet(node, planetCounter);
        planet.setPicture(readPicture(universe, node));
        star.addPlanet(planet);
        universe.planetDataList.push_back(readPlanetData(node));
        universe.extraPlanetData.emplace_back();
        std::vector<luaStringPair>& extra = universe.extraPlanetData.back();
        for (rapidxml::xml_node<>* data = firstElement(node, "extraData"); data; data = nextElement(data, "extraData")) {
            for (rapidxml::xml_attribute<>* attribute = data->first_attribute(); attribute;
                 attribute = attribute->next_attribute()) {
                luaStringPair pair{std::string(attribute->name(), attribute->name_size()),
                                   std::string(attribute->value(), attribute->value_size())};
                std::cout << pair.key << " " << pair.value << std::endl;
                extra.push_back(pair);
            }
        }
        ++planetCounter;
    }
    world.stars.push_back(star);
}

// Turns a saved object of a world element into a live object of the world;
// false when the element is no saved object. A shot of a type the projectile
// file no longer has is left out, since its every frame would look the type up.
bool readSavedObject(Universe& universe, rapidxml::xml_node<>* node, WorldState& world)
{
    if (isNamed(node, "projectileData")) {
        int32_t type = truncToInt(getValF(node, "shotType"));
        if (type < 0 || type >= static_cast<int32_t>(WEAPONDATA.size()))
            std::cout << "Error, saved projectile of type " << type << ", which does not exist, dropped" << std::endl;
        else
            world.projectiles.emplace_back(node, universe);
        return true;
    }
    if (isNamed(node, "shipData")) {
        world.ships.emplace_back(node, universe);
        return true;
    }
    if (isNamed(node, "gravWallData")) {
        world.gravityWalls.emplace_back(node, universe);
        return true;
    }
    return false;
}

int32_t countWorlds(rapidxml::xml_node<>* root)
{
    int32_t count = 0;
    for (rapidxml::xml_node<>* node = firstElement(root, "world"); node; node = nextElement(node, "world"))
        ++count;
    return count;
}

} // namespace

void initializeEmitters(Universe& universe)
{
    std::cout << "Loading emitters" << std::endl;
    for (rapidxml::xml_node<>* emitter = firstElement(universe.emittersRoot); emitter; emitter = nextElement(emitter)) {
        if (!isNamed(emitter, "emitter")) {
            std::cout << "Not a emitter" << std::endl;
            continue;
        }
        std::string name = getVal(emitter, "name");
        universe.emitters.insertEmitter(name);
        for (rapidxml::xml_node<>* uniform = firstElement(emitter); uniform; uniform = nextElement(uniform)) {
            if (!isNamed(uniform, "uniform")) {
                std::cout << "Not a uniform" << std::endl;
                continue;
            }
            universe.emitters.insertUniform(name, getVal(uniform, "name"), getVal(uniform, "value"));
        }
    }
}

int16_t decodeRelationship(const std::string& attitude)
{
    if (attitude == "friendly")
        return 100;
    if (attitude == "hostile")
        return -100;
    if (attitude == "neutral")
        return 0;
    std::cout << "Relationship decode error: " << attitude << std::endl;
    return 0;
}

bool initializeStars(Universe& universe, lua_State* L)
{
    int32_t worldCount = countWorlds(universe.universeRoot);
    if (worldCount == 0) {
        std::cout << "Error, the universe file holds no world" << std::endl;
        return false;
    }

    readFactions(universe);
    readProjectileTypes(universe);
    readShipTypes(universe);

    int32_t planetCounter = 0;
    int32_t worldNumber = 0;
    for (rapidxml::xml_node<>* worldNode = firstElement(universe.universeRoot, "world"); worldNode;
         worldNode = nextElement(worldNode, "world"), ++worldNumber) {
        universe.worlds.emplace_back(getVal(worldNode, "name"), truncToInt(getValF(worldNode, "size")));
        WorldState& world = universe.worlds.back();
        // Saved objects live on in the world's lists only, so that the
        // document goes back to describing the static universe.
        std::vector<rapidxml::xml_node<>*> savedObjects;
        for (rapidxml::xml_node<>* node = firstElement(worldNode); node; node = nextElement(node)) {
            if (isNamed(node, "star")) {
                readStarSystem(universe, node, world, planetCounter);
            } else if (isNamed(node, "wormhole")) {
                int32_t target = truncToInt(getValF(node, "targetWorld"));
                // Kept as read; the wormhole itself refuses to carry anyone there.
                if (target < 0 || target >= worldCount)
                    std::cout << "Error, wormhole in world " << worldNumber << " leads to world " << target
                              << ", which does not exist" << std::endl;
                world.wormholes.push_back(Wormhole(worldNumber, getValF(node, "xcoord"), getValF(node, "ycoord"),
                                                   getValF(node, "radius"), target, getValF(node, "targetXcoord"),
                                                   getValF(node, "targetYcoord"), universe.emitters));
            } else if (readSavedObject(universe, node, world)) {
                savedObjects.push_back(node);
            }
        }
        for (rapidxml::xml_node<>* node : savedObjects)
            worldNode->remove_node(node);
    }

    std::cout << "Done slotting XML into real world data" << std::endl;
    for (WorldState& world : universe.worlds)
        world.luaState = L;
    return true;
}

Player* initializePlayer(Universe& universe)
{
    engineData engine = universe.getEngineData("");
    hullData hull = universe.getHullData("");
    gravTool tool = universe.getGravToolData("");
    std::vector<uint32_t> armament;
    point start = {0.0f, 0.0f};

    for (rapidxml::xml_node<>* node = firstElement(universe.playerRoot); node; node = nextElement(node)) {
        if (isNamed(node, "position")) {
            start = {getValF(node, "x"), getValF(node, "y")};
        } else if (isNamed(node, "engine")) {
            engine = universe.getEngineData(getVal(node, "name"));
        } else if (isNamed(node, "hull")) {
            hull = universe.getHullData(getVal(node, "name"));
        } else if (isNamed(node, "gravTool")) {
            tool = universe.getGravToolData(getVal(node, "name"));
        } else if (isNamed(node, "weapon")) {
            std::string name = getVal(node, "name");
            int32_t index = findProjectileType(name);
            if (index >= 0) {
                armament.push_back(static_cast<uint32_t>(index));
                std::cout << "Loading weapon " << WEAPONDATA[index].name << " into player" << std::endl;
            } else {
                std::cout << "Error loading weapon " << name << " onto player" << std::endl;
            }
        }
    }

    return new Player(start, engine.thrust, engine.revThrust, engine.turnSpeed, static_cast<float>(hull.hitpoints),
                      hull.size, universe.emitters, armament, tool, engine.name, hull.name);
}

void testXML()
{
    std::vector<char> text;
    rapidxml::xml_document<> doc;
    try {
        loadXMLFile("test.xml", text, doc);
    } catch (const std::runtime_error& error) {
        // Only an outline for diagnosis: the game already holds its own copy.
        std::cout << error.what() << std::endl;
        return;
    }
    rapidxml::xml_node<>* root = doc.first_node("universe");
    if (!root)
        return;
    std::cout << std::string(root->value(), root->value_size()) << " x " << nodeName(root) << " type "
              << static_cast<int>(root->type()) << std::endl;
    for (rapidxml::xml_node<>* child = firstElement(root); child; child = nextElement(child)) {
        std::cout << nodeName(child) << std::endl;
        for (rapidxml::xml_node<>* inner = firstElement(child); inner; inner = nextElement(inner)) {
            if (!isNamed(inner, "star")) {
                std::cout << "\tNot star" << std::endl;
                continue;
            }
            std::cout << "\t" << nodeName(inner) << std::endl;
            for (rapidxml::xml_node<>* item = firstElement(inner); item; item = nextElement(item)) {
                std::cout << "\t\t" << nodeName(item) << std::endl;
                std::cout << "\t\t" << getVal(item, "name") << std::endl;
            }
        }
    }
}
