// The galaxy loader and the start-up outline of the universe file. Every
// problem in the data is one line on standard output and loading goes on.
#include "loadGalaxy.h"

#include "GravityWall.h"
#include "dataReport.h"
#include "player.h"
#include "planet.h"
#include "projectile.h"
#include "ship.h"
#include "star.h"
#include "worldState.h"
#include "wormhole.h"
#include "xmlAttributes.h"

#include <SOIL/SOIL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace {

// Degrees to radians as the projectile file means them.
const float PROJECTILEDEGREES = 0.017444f;

// Beyond these a number from a file would stall the game rather than mean
// anything: a volley of millions of shots, a trail of millions of samples.
const int32_t MOSTSHOTSINAVOLLEY = 100;
// Both limits are upper bounds only. A larger number is cut to the limit and reported, so a file
// that asks for too much still loads.
const int32_t LONGESTTRAIL = 60000;
// The relations are a table of every faction against every other: tens of
// thousands of factions would take gigabytes.
const size_t MOSTFACTIONS = 4096;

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

// Each row fills one of the two member slots and leaves the other null. The members here are all
// fractional numbers and use the first slot; counts and indices, such as a trail's length, go in
// the second. A new row must pick the slot that matches its member's type.
const attributeField<shipDataStruct> SHIPFIELDS[] = {
    {"thrust", &shipDataStruct::thrust, nullptr},
    {"hitpoints", &shipDataStruct::hitpoints, nullptr},
    {"size", &shipDataStruct::size, nullptr},
};

// Kept apart from the ship's own fields because these names are read from the trail child element,
// although the values land in the same ship record.
const attributeField<shipDataStruct> TRAILFIELDS[] = {
    {"red", &shipDataStruct::red, nullptr},
    {"green", &shipDataStruct::green, nullptr},
    {"blue", &shipDataStruct::blue, nullptr},
    {"length", nullptr, &shipDataStruct::length},
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// An element's attribute, for reports placed on it.
rapidxml::xml_attribute<>* attributeOf(rapidxml::xml_node<>* node, const char* name)
{
    return node ? node->first_attribute(name) : nullptr;
}

// A texture index read from the element: one the list has no picture for is
// drawn with no texture; the game says nothing, the checker does.
int32_t readTextureIndex(rapidxml::xml_node<>* node, int32_t listSize, const char* listName)
{
    // The index comes back as read, even when it is out of range, so the report changes nothing in
    // what is loaded. With a list of 10 pictures, 0 to 9 pass silently, while 10 and -1 are both
    // reported.
    int32_t index = truncToInt(getValF(node, "texture"));
    if (index < 0 || index >= listSize)
        reportData(placeOf(node, attributeOf(node, "texture")), dataSeverity::error,
                   "texture " + std::to_string(index) + " is no picture: the " + listName + " pictures run from 0 to " +
                       std::to_string(listSize - 1),
                   "");
    return index;
}

// The picture file an attribute names, loaded once per run; a picture that
// cannot be read is drawn untextured (the loader says why), and the checker
// places it on the attribute.
uint32_t loadPicture(Universe& universe, rapidxml::xml_node<>* node, const char* attribute)
{
    // Whether the file was tried before has to be found out before the load call, because a
    // picture is loaded only once per run. SOIL's last result describes its most recent load. For
    // a file that already failed earlier, that text could belong to another picture, so the report
    // then leaves the reason out.
    std::string file = getVal(node, attribute);
    bool tried = false;
    for (const dynamicTexturesData& entry : universe.dynamicTextures)
        tried = tried || entry.name == file;
    uint32_t texture = universe.loadDynamicTexture(file, 1);
    // Texture 0 stands for no picture. It is returned to the caller all the same, so a bad file
    // costs the object its picture and nothing else.
    if (texture == 0)
        reportData(placeOf(node, attributeOf(node, attribute)), dataSeverity::error,
                   "picture " + quoted(file) + " cannot be read" + (tried ? "" : std::string(": ") + SOIL_last_result()),
                   "");
    return texture;
}

// The index of the first projectile type of that name, or -1.
int32_t findProjectileType(const std::string& name)
{
    // The comparison is exact, including case, and the search goes from the front. When two types
    // share a name, the later one cannot be reached by name from fragments, ships or the player.
    for (size_t i = 0; i < WEAPONDATA.size(); ++i) {
        if (WEAPONDATA[i].name == name)
            return static_cast<int32_t>(i);
    }
    // Callers must test for -1 before they convert the index to unsigned, or it would turn into a
    // huge index.
    return -1;
}

// A firing-arc bound in radians: negative degrees count from 360; absent is -1.
float arcBound(rapidxml::xml_node<>* node, const char* attribute)
{
    // The -1 for an absent bound is returned before any conversion, so it stays distinct from a
    // given bound such as 0, which comes back as 0.
    if (!checkVal(node, attribute))
        return -1.0f;
    float degrees = getValF(node, attribute);
    // For example, -30 degrees becomes 330, and 330 * 0.017444 gives about 5.757.
    if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees * PROJECTILEDEGREES;
}

// Fills one record in two steps: the field table copies the plain numbers, then the attributes
// that need a conversion, a range check or a default of their own are handled one by one.
// Fragments are only marked as absent here, since they refer to other types by table index and not
// all types are in the table yet.
projectileData readProjectileType(rapidxml::xml_node<>* node)
{
    projectileData type;
    type.name = getVal(node, "name", "Unnamed");
    readPresentFields(node, type, PROJECTILEFIELDS);
    // The table has already copied a given texture. It is read again here only to pass through the
    // range report, and an absent attribute keeps the record's default without any report.
    type.texture = checkVal(node, "texture") ? readTextureIndex(node, PROJTEXTURECOUNT, "projectile") : type.texture;
    // -1 means no fragment. The second pass of readProjectileTypes replaces it when a fragment
    // element names a type that exists.
    type.onHitFragment = -1;
    type.onDeathFragment = -1;
    type.minAngle = arcBound(node, "minAngle");
    type.maxAngle = arcBound(node, "maxAngle");
    // A switch written as a number: 0 turns it off, while any other value or a missing attribute
    // leaves it on. uniformSpread works the same way.
    type.grav = getValF(node, "grav", 1.0f) != 0.0f;
    type.spread = getValF(node, "spread", 0.0f) * PROJECTILEDEGREES;
    type.uniformSpread = getValF(node, "uniformSpread", 1.0f) != 0.0f;
    // This has to follow the field table, which sets the count. The message is put together before
    // the count is overwritten, so that 250 shots are reported as 250 and then held to 100.
    if (type.numProjectiles > MOSTSHOTSINAVOLLEY) {
        std::string held = std::to_string(type.numProjectiles) + " shots at once, held to " +
                           std::to_string(MOSTSHOTSINAVOLLEY);
        reportData(placeOf(node, attributeOf(node, "numProjectiles")), dataSeverity::error,
                   "projectile " + quoted(type.name) + " fires " + held,
                   "Error, projectile " + type.name + " fires " + held);
        type.numProjectiles = MOSTSHOTSINAVOLLEY;
    }
    return type;
}

// Builds a square table in which a faction's position in factionNames is both its row and its
// column. The names are collected first, because a relation may point to a faction that comes
// later in the file. The rows can be sized only once all names are known.
void readFactions(Universe& universe)
{
    rapidxml::xml_node<>* root = universe.relationsRoot;
    size_t named = 0;
    for (rapidxml::xml_node<>* faction = firstElement(root, "faction"); faction;
         faction = nextElement(faction, "faction")) {
        // The walk goes on past the limit instead of stopping, so that the message can give the
        // full number. With 5000 factions, 4096 are kept and the line says 5000.
        if (++named > MOSTFACTIONS)
            continue;
        universe.factionRelations.emplace_back();
        universe.factionNames.push_back(getVal(faction, "name"));
    }
    if (named > MOSTFACTIONS)
        std::cout << "Error, relations name " << named << " factions, held to " << MOSTFACTIONS << std::endl;
    // Zero is also what decodeRelationship gives for neutral, so any pair the file does not
    // mention is neutral.
    for (std::vector<int16_t>& row : universe.factionRelations)
        row.assign(universe.factionNames.size(), 0);

    for (rapidxml::xml_node<>* holder = firstElement(root); holder; holder = nextElement(holder)) {
        // The row is the last faction of that name.
        std::string holderName = getVal(holder, "name");
        // Duplicate names are treated differently for holders and targets. With factions A, B, A,
        // the relations of either A go into row 2, while a relation towards A is written to both
        // columns 0 and 2.
        int32_t row = -1;
        for (size_t i = 0; i < universe.factionNames.size(); ++i) {
            if (universe.factionNames[i] == holderName)
                row = static_cast<int32_t>(i);
        }
        // This also skips a faction that was left out by the limit, unless its name matches one
        // that was kept.
        if (row < 0)
            continue;
        for (rapidxml::xml_node<>* relation = firstElement(holder, "relation"); relation;
             relation = nextElement(relation, "relation")) {
            std::string target = getVal(relation, "name");
            dataContext reading(relation);
            // Asked even of a relation that goes unused, so the attribute counts as known.
            checkVal(relation, "attitude");
            bool known = false;
            for (const std::string& name : universe.factionNames)
                known = known || name == target;
            if (!known)
                reportData(placeOf(relation, attributeOf(relation, "name")), dataSeverity::error,
                           "relation to " + quoted(target) + ", which is no faction: ignored", "");
            // The attitude is decoded at the first matching column and then reused. Decoding can
            // itself report a bad word, so doing it per column would repeat the report for
            // duplicate names, and doing it up front would add a second report to a relation whose
            // target is unknown.
            bool decoded = false;
            int16_t attitude = 0;
            for (size_t column = 0; column < universe.factionNames.size(); ++column) {
                if (universe.factionNames[column] != target)
                    continue;
                if (!decoded) {
                    attitude = decodeRelationship(getVal(relation, "attitude"));
                    decoded = true;
                }
                // Only one direction is set, the holder's attitude towards the target. The
                // opposite cell keeps its value unless the target has a relation of its own.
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
    // Steps back once per projectile element to find the first type this file added. With 5 types
    // in the table and 3 elements in the file, k becomes 2.
    for (rapidxml::xml_node<>* node = firstElement(root, "projectile"); node; node = nextElement(node, "projectile"))
        --k;
    // k advances together with the element, so this walk has to visit the same elements in the
    // same order as the first pass. Skipping a projectile here would attach fragments to the wrong
    // type.
    for (rapidxml::xml_node<>* node = firstElement(root, "projectile"); node;
         node = nextElement(node, "projectile"), ++k) {
        for (rapidxml::xml_node<>* fragment = firstElement(node, "fragment"); fragment;
             fragment = nextElement(fragment, "fragment")) {
            if (!checkVal(fragment, "trigger")) {
                reportData(placeOf(fragment), dataSeverity::warning, "fragment without a trigger: ignored", "");
                continue;
            }
            std::string fragType = getVal(fragment, "fragType");
            int32_t index = findProjectileType(fragType);
            // The name is resolved before the trigger is looked at, so a fragment with both wrong
            // is reported for its name only.
            if (index < 0) {
                reportData(placeOf(fragment, attributeOf(fragment, "fragType")), dataSeverity::error,
                           "fragment of " + quoted(fragType) + ", which is no projectile type",
                           "Error, bad projectile name " + fragType + " for fragment in projectile " +
                               getVal(node, "name"));
                continue;
            }
            // A type has one fragment slot per trigger. A second onHit fragment replaces the
            // first, while one onHit and one onDeath can stand side by side.
            std::string trigger = getVal(fragment, "trigger");
            if (trigger == "onHit")
                WEAPONDATA[k].onHitFragment = index;
            else if (trigger == "onDeath")
                WEAPONDATA[k].onDeathFragment = index;
            else
                reportData(placeOf(fragment, attributeOf(fragment, "trigger")), dataSeverity::error,
                           "fragment trigger " + quoted(trigger) + " is neither onHit nor onDeath",
                           "Error, bad event type for projectile fragment, projectile " + getVal(node, "name"));
        }
    }
}

// The projectile types must be in the table already, because weapons are stored as indices into
// it. Saved ships are later checked against the names gathered here.
void readShipTypes(Universe& universe)
{
    for (rapidxml::xml_node<>* node = firstElement(universe.shipsRoot, "ship"); node; node = nextElement(node, "ship")) {
        shipDataStruct type;
        type.name = getVal(node, "name");
        int32_t aiType = truncToInt(getValF(node, "aiType", 4.0f));
        // The value is held to the 16-bit range before the cast, which could otherwise turn a
        // large number into an unrelated behaviour. An aiType of 40000 becomes 32767, and an
        // absent one is 4.
        int32_t heldType = std::max<int32_t>(INT16_MIN, std::min<int32_t>(INT16_MAX, aiType));
        if (heldType != aiType)
            reportData(placeOf(node, attributeOf(node, "aiType")), dataSeverity::error,
                       "aiType " + std::to_string(aiType) + " is beyond a behaviour number's range: held to " +
                           std::to_string(heldType),
                       "");
        type.aiType = static_cast<int16_t>(heldType);
        if (checkVal(node, "texture"))
            type.texture = loadPicture(universe, node, "texture");
        readPresentFields(node, type, SHIPFIELDS);
        for (rapidxml::xml_node<>* trail = firstElement(node, "trail"); trail; trail = nextElement(trail, "trail")) {
            // The last trail wins, each starting from the trail defaults.
            type.trailName = getVal(trail, "name");
            // Without this reset, a later trail that omits a colour or its length would inherit
            // the value of the trail before it.
            type.red = type.green = type.blue = 1.0f;
            type.length = 500;
            readPresentFields(trail, type, TRAILFIELDS);
        }
        // Tested after the loop, so only the length of the trail that won counts. An overlong
        // trail that a later one replaced goes unreported.
        if (type.length > LONGESTTRAIL) {
            std::string held = std::to_string(type.length) + " long, held to " + std::to_string(LONGESTTRAIL);
            reportData(placeOf(firstElement(node, "trail")), dataSeverity::error,
                       "ship " + quoted(type.name) + " has a trail " + held,
                       "Error, ship " + type.name + " has a trail " + held);
            type.length = LONGESTTRAIL;
        }
        universe.shipTypes.push_back(type);
        // The record was copied into the list, so the weapons are added to the stored copy; adding
        // them to the local one would have no effect. The reference is used only until this turn
        // ends, before another ship type is appended.
        shipDataStruct& added = universe.shipTypes.back();
        for (rapidxml::xml_node<>* weapon = firstElement(node, "weapon"); weapon;
             weapon = nextElement(weapon, "weapon")) {
            int32_t index = findProjectileType(getVal(weapon, "name"));
            // Weapons keep the file's order, and naming the same one twice fits it twice. An
            // unknown name is left out without leaving a gap.
            if (index >= 0)
                added.weapons.push_back(static_cast<uint32_t>(index));
            else
                reportData(placeOf(weapon, attributeOf(weapon, "name")), dataSeverity::error,
                           "weapon " + quoted(getVal(weapon, "name")) + " is no projectile type: not fitted", "");
        }
    }
}

// The density is scaled by the gravity multiplier on reading, as it is for planets, so the two
// stay comparable.
Star readStar(rapidxml::xml_node<>* node)
{
    return Star({getValF(node, "xcoord"), getValF(node, "ycoord")}, getValF(node, "radius"),
                getValF(node, "density") * GRAVITYMULTIPLIER, readTextureIndex(node, TEXTURECOUNT, "main"),
                getVal(node, "name"));
}

// The ID is handed in by the caller, which counts planets across all stars and worlds; nothing in
// the element sets it.
Planet readPlanet(rapidxml::xml_node<>* node, int32_t id)
{
    return Planet(id, getValF(node, "radius"), getValF(node, "density") * GRAVITYMULTIPLIER,
                  getValF(node, "orbitRadius"), getValF(node, "orbitSpeed"), getValF(node, "initLoc"),
                  getValF(node, "rotationalSpeed"), getValF(node, "initRot"), readTextureIndex(node, TEXTURECOUNT, "main"),
                  getVal(node, "name"));
}

// A body's own picture: the image file its "picture" attribute names, loaded
// once per run like a ship type's; 0 (its texture slot) without one.
uint32_t readPicture(Universe& universe, rapidxml::xml_node<>* node)
{
    // The empty case is tested first, so that a body without a picture does not cause a load
    // attempt and a report about an unreadable file.
    return getVal(node, "picture").empty() ? 0 : loadPicture(universe, node, "picture");
}

// A star with its planets; planets take IDs from planetCounter, which runs
// across the whole universe, and their records are appended to the catalogues.
void readStarSystem(Universe& universe, rapidxml::xml_node<>* starNode, WorldState& world, int32_t& planetCounter)
{
    // The star is completed as a local object and put into the world only at the end. The world's
    // list takes a copy, so planets added to the local star after that would be lost.
    Star star = readStar(starNode);
    star.setPicture(readPicture(universe, starNode));
    for (rapidxml::xml_node<>* node = firstElement(starNode, "planet"); node; node = nextElement(node, "planet")) {
        Planet planet = readPlanet(node, planetCounter);
        planet.setPicture(readPicture(universe, node));
        star.addPlanet(planet);
        // One entry goes into planetDataList and one into extraPlanetData for every planet, in the
        // order the IDs are given out. Both lists must grow together, or the data of later planets
        // would no longer line up with their IDs.
        universe.planetDataList.push_back(readPlanetData(node));
        int32_t owner = universe.planetDataList.back().factionOwner;
        // With 3 factions, the owners 0 to 2 and -1 pass. Any other number is reported but stays
        // in the record.
        if (owner < -1 || owner >= static_cast<int32_t>(universe.factionNames.size()))
            reportData(placeOf(node, attributeOf(node, "factionOwner")), dataSeverity::error,
                       "factionOwner " + std::to_string(owner) + " is no faction: the factions run from 0 to " +
                           std::to_string(static_cast<int32_t>(universe.factionNames.size()) - 1) + ", -1 for none",
                       "");
        // Added even for a planet without extraData, whose list then simply stays empty.
        universe.extraPlanetData.emplace_back();
        std::vector<luaStringPair>& extra = universe.extraPlanetData.back();
        // The script lists a planet's goods on demand, from the "name" and
        // "price" of these children.
        for (const char* goods : {"tradeGood", "equipment"}) {
            noteChildAsked(node, goods);
            // The condition tests for checking on every turn, so in a game this loop ends at once
            // and only the checker walks the goods.
            for (rapidxml::xml_node<>* good = node->first_node(goods); checkingData() && good;
                 good = good->next_sibling(goods)) {
                // The last argument is the length of the name without its terminating zero, so it
                // must change along with the name.
                noteAttributeAsked(good, "name", 4);
                noteAttributeAsked(good, "price", 5);
            }
        }
        for (rapidxml::xml_node<>* data = firstElement(node, "extraData"); data; data = nextElement(data, "extraData")) {
            noteAnyAttribute(data);
            for (rapidxml::xml_attribute<>* attribute = data->first_attribute(); attribute;
                 attribute = attribute->next_attribute()) {
                // Built with explicit sizes because rapidxml names and values need not end in a
                // zero.
                luaStringPair pair{std::string(attribute->name(), attribute->name_size()),
                                   std::string(attribute->value(), attribute->value_size())};
                std::cout << pair.key << " " << pair.value << std::endl;
                // The attributes of several extraData elements run together into one list in file
                // order, and a repeated key is kept as a further pair.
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
            reportData(placeOf(node, attributeOf(node, "shotType")), dataSeverity::error,
                       "saved projectile of type " + std::to_string(type) + ", which does not exist: dropped",
                       "Error, saved projectile of type " + std::to_string(type) + ", which does not exist, dropped");
        else
            world.projectiles.emplace_back(node, universe);
        // True even for a dropped shot. The caller then removes its element from the document just
        // like those that became live objects.
        return true;
    }
    if (isNamed(node, "shipData")) {
        // The ship itself says so in the game; the checker places it.
        std::string type = getVal(node, "shiptype");
        bool known = false;
        for (const shipDataStruct& shipType : universe.shipTypes)
            known = known || shipType.name == type;
        if (!known)
            reportData(placeOf(node, attributeOf(node, "shiptype")), dataSeverity::error,
                       "saved ship of type " + quoted(type) + ", which the ship file does not have: a plain ship", "");
        // The ship is created whether or not its type is known; the test above only feeds the
        // report.
        world.ships.emplace_back(node, universe);
        return true;
    }
    if (isNamed(node, "gravWallData")) {
        world.gravityWalls.emplace_back(node, universe);
        return true;
    }
    // The caller leaves such an element in the document, where it remains part of the static
    // description.
    return false;
}

// Counted ahead of the loading, since a wormhole may lead to a world further down the file.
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
        // Strays are named by the checker's pass over unknown names.
        if (!isNamed(emitter, "emitter")) {
            // The message is empty on purpose: reportData then collects nothing while checking,
            // and a game still prints its line.
            reportData(placeOf(emitter), dataSeverity::warning, "", "Not a emitter");
            continue;
        }
        std::string name = getVal(emitter, "name");
        {
            // The inner block ends this context before the uniforms are read, and each uniform
            // then sets up its own. The emitter is inserted first because its uniforms are filed
            // under its name.
            dataContext reading(emitter);
            universe.emitters.insertEmitter(name);
        }
        for (rapidxml::xml_node<>* uniform = firstElement(emitter); uniform; uniform = nextElement(uniform)) {
            if (!isNamed(uniform, "uniform")) {
                reportData(placeOf(uniform), dataSeverity::warning, "", "Not a uniform");
                continue;
            }
            dataContext reading(uniform);
            universe.emitters.insertUniform(name, getVal(uniform, "name"), getVal(uniform, "value"));
        }
    }
}

// The words must match exactly, so "Friendly" counts as unknown and gives 0. The report names no
// place of its own, so a caller has to hold a dataContext for the element; without one, the
// checker would drop the report.
int16_t decodeRelationship(const std::string& attitude)
{
    if (attitude == "friendly")
        return 100;
    if (attitude == "hostile")
        return -100;
    if (attitude == "neutral")
        return 0;
    reportData(dataSeverity::error, "attitude " + quoted(attitude) + " is none of friendly, hostile, neutral: read as neutral",
               "Relationship decode error: " + attitude);
    return 0;
}

bool initializeStars(Universe& universe, lua_State* L)
{
    int32_t worldCount = countWorlds(universe.universeRoot);
    // Tested before anything is read, so a false return leaves the universe as it was.
    if (worldCount == 0) {
        reportData(placeOf(universe.universeRoot), dataSeverity::error, "the universe file holds no world",
                   "Error, the universe file holds no world");
        return false;
    }

    // The order matters. Factions come first because planet owners are checked against them,
    // projectile types come before the ships that carry them, and all three must be complete
    // before the worlds, whose saved ships and shots refer to them.
    readFactions(universe);
    readProjectileTypes(universe);
    readShipTypes(universe);

    // Declared outside the loop over the worlds, so that planet IDs go on from one world to the
    // next instead of starting again at 0.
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
                std::string leads = "wormhole in world " + std::to_string(worldNumber) + " leads to world " +
                                    std::to_string(target);
                // World numbers start at 0 in file order. With 3 worlds, targets 0 to 2 exist and
                // 3 is reported.
                if (target < 0 || target >= worldCount)
                    reportData(placeOf(node, attributeOf(node, "targetWorld")), dataSeverity::error,
                               leads + ", which does not exist", "Error, " + leads + ", which does not exist");
                point arrival = {getValF(node, "targetXcoord"), getValF(node, "targetYcoord")};
                // Either coordinate beyond its bound, in either direction, causes the report. The
                // wormhole is still created with the arrival point as given.
                if (std::fabs(arrival.x) > XBOUND || std::fabs(arrival.y) > YBOUND)
                    reportData(placeOf(node, attributeOf(node, "targetXcoord")), dataSeverity::error,
                               leads + " at (" + toString(arrival.x) + ", " + toString(arrival.y) +
                                   "), outside its bounds (" + toString(-XBOUND) + " to " + toString(XBOUND) + ")",
                               "");
                world.wormholes.push_back(Wormhole(worldNumber, getValF(node, "xcoord"), getValF(node, "ycoord"),
                                                   getValF(node, "radius"), target, arrival.x, arrival.y,
                                                   universe.emitters));
            } else if (readSavedObject(universe, node, world)) {
                savedObjects.push_back(node);
            }
        }
        // Removal waits until the walk is over, because rapidxml detaches a removed node from its
        // parent and siblings, and the walk could not go on from it.
        for (rapidxml::xml_node<>* node : savedObjects)
            worldNode->remove_node(node);
    }

    std::cout << "Done slotting XML into real world data" << std::endl;
    for (WorldState& world : universe.worlds)
        world.luaState = L;
    return true;
}

// Runs after initializeStars, which fills the projectile table that weapon names are looked up in.
// The player comes back as a plain pointer from new, so the caller has to take ownership of it.
Player* initializePlayer(Universe& universe)
{
    // These three stand until the player file names others. For repeated engine, hull or gravTool
    // elements the last one wins, whereas weapons add up.
    engineData engine = universe.getEngineData("");
    hullData hull = universe.getHullData("");
    gravTool tool = universe.getGravToolData("");
    std::vector<uint32_t> armament;
    point start = {0.0f, 0.0f};

    for (rapidxml::xml_node<>* node = firstElement(universe.playerRoot); node; node = nextElement(node)) {
        if (isNamed(node, "position")) {
            start = {getValF(node, "x"), getValF(node, "y")};
        }
        // A lookup that misses reports at the element that asked.
        dataContext reading(node);
        if (isNamed(node, "engine")) {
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
                reportData(placeOf(node, attributeOf(node, "name")), dataSeverity::error,
                           "weapon " + quoted(name) + " is no projectile type: not fitted",
                           "Error loading weapon " + name + " onto player");
            }
        }
    }

    return new Player(start, engine.thrust, engine.revThrust, engine.turnSpeed, static_cast<float>(hull.hitpoints),
                      hull.size, universe.emitters, armament, tool, engine.name, hull.name);
}

void testXML()
{
    // Declared before the document so that it is destroyed after it: a rapidxml document points
    // into the text it was parsed from.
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
    // The outline goes down a fixed number of levels: the children of the root, the stars within
    // them, and the direct children of each star with their names. Anything deeper is not printed.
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
