// The root of all game state: the universe with its data documents, catalogues
// and worlds, one world (star system) with everything inside it, and the
// catalogue records shared by the whole game.
#pragma once

#include "actorLists.h"
#include "basics.h"
#include "emitterList.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

class TimerBase;
class Ship;
class Projectile;
class Star;
class Wormhole;
class GravityWall;
class Player;
class uiDisplay;
struct lua_State;

// An engine a ship can be fitted with.
struct engineData {
    std::string name;
    float thrust = 0.0f;
    float revThrust = 0.0f;
    float turnSpeed = 0.0f;
};

// A hull a ship can be fitted with; size is the ship's half-size.
struct hullData {
    std::string name;
    int32_t hitpoints = 0;
    float mass = 0.0f;
    float size = 0.0f;
};

// One mouse button's half of a gravity tool: how its wells are laid.
struct gravToolPart {
    std::string name;
    int32_t spacing = 0;
    float mass = 0.0f;
    float cost = 0.0f;
    int32_t lifetime = 0;
};

// A gravity tool: a left and a right part sharing one charge.
struct gravTool {
    std::string name;
    gravToolPart left;
    gravToolPart right;
    int32_t rechargeDelay = 0;
    float rechargeSpeed = 0.0f;
    float charge = 0.0f;
};

// One projectile type. A type's number is its index in WEAPONDATA; fragments
// are indices there too, -1 for none. Angles are radians, -1 meaning no arc.
struct projectileData {
    std::string name;
    int32_t cooldown = 1000;
    float speed = 100.0f;
    int32_t lifetime = 1000;
    float damage = 10.0f;
    float homingRange = 0.0f;
    float turnSpeed = 0.0001f;
    int32_t texture = 0;
    float size = 10.0f;
    int32_t trailEffect = -1;
    int32_t onDeathEffect = 0;
    int32_t onHitEffect = 0;
    int32_t onHitFragment = -1;
    int32_t onDeathFragment = -1;
    float minAngle = -1.0f;
    float maxAngle = -1.0f;
    bool grav = true;
    int32_t numProjectiles = 1;
    float spread = 0.0f;
    bool uniformSpread = true;
};

// One ship type; its weapons are indices in WEAPONDATA, in file order.
struct shipDataStruct {
    std::string name;
    int16_t aiType = 4;
    uint32_t texture = 0;
    float thrust = 20.0f;
    float hitpoints = 100.0f;
    std::vector<uint32_t> weapons;
    std::string trailName;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    int32_t length = 500;
    float size = 40.0f;
};

// One planet's economy, read and changed by the script and kept in saves.
struct planetData {
    std::string name;
    double magic = 3.7;
    int32_t element1 = 0;
    int32_t element2 = 0;
    int32_t element3 = 0;
    int32_t element4 = 0;
    int32_t element5 = 0;
    int32_t elementStockpile1 = 0;
    int32_t elementStockpile2 = 0;
    int32_t elementStockpile3 = 0;
    int32_t elementStockpile4 = 0;
    int32_t elementStockpile5 = 0;
    int32_t drillLevel1 = 0;
    int32_t drillLevel2 = 0;
    int32_t drillLevel3 = 0;
    int32_t drillLevel4 = 0;
    int32_t drillLevel5 = 0;
    int32_t factionOwner = -1;
    int32_t engineFactory = 0;
    int32_t hullFactory = 0;
    int32_t weaponFactory = 0;
    int32_t gravToolFactory = 0;
    int32_t starbase = 0;
    int32_t defenceLevel = 0;
    float health = 0.0f;
    float qualityFactor1 = 0.0f;
    float qualityFactor2 = 0.0f;
};

// A texture loaded on demand, keyed by the exact path it came from.
struct dynamicTexturesData {
    uint32_t texture = 0;
    std::string name;
};

// One free-form attribute of a planet's "extraData", for the script.
struct luaStringPair {
    std::string key;
    std::string value;
};

/// The root element of a document of that name, or, when the file lacks it, an
/// empty stand-in element outside the tree, so that walks over it find nothing.
rapidxml::xml_node<>* findRoot(rapidxml::xml_document<>& doc, const char* rootName);

/// The economy record of a universe-file "planet" element: its attributes laid
/// over the defaults, named "Default" when it has no "name", magic 3.7.
planetData readPlanetData(rapidxml::xml_node<>* planet);

// Every projectile type of the game, in file order; lives until the process ends.
extern std::vector<projectileData> WEAPONDATA;

// One world (star system) and everything in it. Only the player's world moves.
// The world owns its timed events (deleted with it) and holds everything else
// by value. It can be moved (the universe keeps its worlds in a vector) but
// not copied, since the timed events have one owner.
class WorldState {
public:
    /// A world with that name and size and nothing in it yet.
    WorldState(const std::string& name, int32_t size);
    /// Deletes the pending timed events with everything else.
    ~WorldState();
    /// Takes over all contents, the timed events included; the source is left empty.
    WorldState(WorldState&& other) noexcept;
    /// Takes over all contents, deleting this world's own timed events first.
    WorldState& operator=(WorldState&& other) noexcept;
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    std::string name;
    int32_t size;
    std::deque<TimerBase*> timers;
    ShipList ships;
    ShotList projectiles;
    std::vector<Star> stars;
    std::vector<Wormhole> wormholes;
    std::list<GravityWall> gravityWalls;
    lua_State* luaState;
};

/// The directory that holds the save slots: "saves" unless a replay keeps its
/// own slots apart from the player's.
const std::string& savesRoot();
/// Moves the save slots to another directory.
void setSavesRoot(const std::string& directory);

// The whole game: the seven data documents held for the run, the catalogues
// built from them, the worlds, the player, the shader emitters and the UI
// displays. The constructor reads and parses the documents; the catalogues and
// worlds are filled afterwards by the galaxy loader. Not copyable.
class Universe {
public:
    /// Reads and parses the seven data files of the working directory and sets the
    /// fallback records. Throws std::runtime_error carrying the one-line message
    /// ("cannot open file " + name, or the parser's message + " in " + name) when a
    /// file cannot be read or is not well-formed; the caller prints it and ends.
    Universe();
    /// Destroys everything it holds, the player included.
    ~Universe();
    Universe(const Universe&) = delete;
    Universe& operator=(const Universe&) = delete;

    /// Hands out the next ship ID (the first is 1).
    int32_t getNewShipID();
    /// The texture of an image path, loaded on the first request only (failures cached as 0).
    uint32_t loadDynamicTexture(const std::string& name, int32_t mode);
    /// A copy of a planet's economy record, or the "Fred" record for an unknown ID.
    planetData getPlanetData(uint32_t id) const;
    /// A copy of a planet's extra data, or nothing for an unknown ID.
    std::vector<luaStringPair> getExtraPlanetData(uint32_t id) const;
    /// The engine of that name from the equipment file, or the fallback engine.
    engineData getEngineData(const std::string& name);
    /// The hull of that name from the equipment file, or the fallback hull.
    hullData getHullData(const std::string& name);
    /// The gravity tool of that name from the equipment file, or the fallback tool.
    gravTool getGravToolData(const std::string& name);
    /// Writes the game into save slot name, replacing the slot whole or, when
    /// anything fails, not at all (after one line).
    void saveGame(const std::string& name);
    /// Replaces the game with save slot name, if it exists, after finishing or
    /// undoing a replacement of the slot that was cut short.
    void loadGame(const std::string& name, lua_State* L);
    /// Ages, applies and draws the gravity walls of the player's world, removing spent ones.
    void updateGravityWalls(int dt);

    std::vector<shipDataStruct> shipTypes;
    std::vector<std::vector<int16_t>> factionRelations;
    std::vector<std::string> factionNames;
    std::vector<planetData> planetDataList;
    std::vector<std::vector<luaStringPair>> extraPlanetData;
    std::vector<WorldState> worlds;
    emitterList emitters;
    Player* player;
    std::vector<uiDisplay> uiDisplays;
    rapidxml::xml_node<>* universeRoot;
    rapidxml::xml_document<> universeDoc;
    std::vector<char> universeFile;
    rapidxml::xml_node<>* projectilesRoot;
    rapidxml::xml_document<> projectilesDoc;
    std::vector<char> projectilesFile;
    rapidxml::xml_node<>* emittersRoot;
    rapidxml::xml_document<> emittersDoc;
    std::vector<char> emittersFile;
    rapidxml::xml_node<>* relationsRoot;
    rapidxml::xml_document<> relationsDoc;
    std::vector<char> relationsFile;
    rapidxml::xml_node<>* shipsRoot;
    rapidxml::xml_document<> shipsDoc;
    std::vector<char> shipsFile;
    rapidxml::xml_node<>* playerRoot;
    rapidxml::xml_document<> playerDoc;
    std::vector<char> playerFile;
    rapidxml::xml_node<>* equipmentRoot;
    rapidxml::xml_document<> equipmentDoc;
    std::vector<char> equipmentFile;
    int32_t lastShipID;
    engineData defaultEngine;
    std::vector<dynamicTexturesData> dynamicTextures;
    hullData defaultHull;
    gravTool defaultGravTool;
    planetData defaultPlanetData;
};
