// Fuzz target: one of the seven data files replaced by the input, the others
// as shipped; the universe is built, the galaxy loader run and a few frames
// of the world played, as the game does at start-up.
//
// Input: the first line names the file ("test.xml", "shipData.xml", ...; any
// other first line picks one by the sum of its bytes), the rest is its text.
#include "fuzzSupport.h"

#include "basics.h"
#include "gameMain.h"
#include "loadGalaxy.h"
#include "player.h"
#include "ship.h"
#include "timer.h"
#include "worldState.h"
#include "xmlAttributes.h"

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const DATAFILES[] = {"test.xml", "shipData.xml", "projectiles.xml", "relations.xml",
                                 "PlayerData.xml", "EquipmentData.xml", "emitters.xml"};
const size_t DATAFILECOUNT = sizeof(DATAFILES) / sizeof(DATAFILES[0]);

// Frames played after loading: enough for shots to arm and hit, for walls to
// be laid and for ships to steer.
const int PLAYFRAMES = 8;
const int FRAMEMS = 40;

struct Shipped {
    std::vector<std::string> texts;       // each data file as shipped
    emitterList emitters;                 // the shipped emitters, compiled once
    std::vector<dynamicTexturesData> textures; // the shipped ship pictures, loaded once
    std::unique_ptr<fuzzsupport::GLObjects> glObjects;
};

Shipped* shipped = nullptr;

size_t pickFile(const std::string& firstLine)
{
    for (size_t i = 0; i < DATAFILECOUNT; ++i) {
        if (firstLine == DATAFILES[i])
            return i;
    }
    unsigned sum = 0;
    for (unsigned char c : firstLine)
        sum += c;
    return sum % DATAFILECOUNT;
}

// The equipment names the document offers, looked up as the game would.
void lookUpEquipment(Universe& universe)
{
    for (rapidxml::xml_node<>* section = firstElement(universe.equipmentRoot); section;
         section = nextElement(section)) {
        for (rapidxml::xml_node<>* entry = firstElement(section); entry; entry = nextElement(entry)) {
            std::string name = getVal(entry, "name");
            universe.getEngineData(name);
            universe.getHullData(name);
            universe.getGravToolData(name);
        }
    }
    universe.getEngineData("no such engine");
}

// The start-up ship and a top-up, then a few frames of the player's world with
// every weapon fired and both gravity-tool buttons held in turn.
void play(Universe& universe)
{
    Player& player = *universe.player;
    if (!universe.shipTypes.empty()) {
        WorldState& world = playerWorld(universe);
        world.ships.push_front(Ship({50.0f, 50.0f}, universe.shipTypes[0].name, 1, universe));
        for (size_t i = 1; i < universe.shipTypes.size() && i < 16; ++i)
            world.ships.push_front(Ship({300.0f * static_cast<float>(i), 200.0f}, universe.shipTypes[i].name,
                                        static_cast<unsigned>(i), universe));
    }
    int now = 1000;
    for (int frame = 0; frame < PLAYFRAMES; ++frame) {
        now += FRAMEMS;
        point aim = {player.position.x + 300.0f, player.position.y + 100.0f};
        uint8_t buttons = frame < 3 ? 1 : (frame < 6 ? 4 : 0);
        if (frame == 3 || frame == 6)
            player.buttonUp();
        player.forwardThrust(FRAMEMS);
        player.update(FRAMEMS, aim, buttons, playerWorld(universe));
        player.setWeapon(static_cast<unsigned>(frame % 7));
        player.shoot(static_cast<unsigned>(now), playerWorld(universe), aim, FRAMEMS);
        processWormholes(universe, now);
        universe.updateGravityWalls(FRAMEMS);
        processProjectiles(playerWorld(universe), universe, FRAMEMS, now);
        player.drawTrail(now, universe);
        runTimer(now, playerWorld(universe));
        player.draw();
        processStars(playerWorld(universe), universe.player, FRAMEMS);
        processShips(universe, universe.player, FRAMEMS, now);
    }
}

// Builds the game from the files in the working directory; the shipped
// emitters and pictures are reused unless the emitter file is the one fuzzed.
void loadAndPlay(bool freshEmitters)
{
    std::unique_ptr<Universe> universe;
    try {
        universe = std::make_unique<Universe>();
    } catch (const std::runtime_error&) {
        return; // the game prints the message and ends with status 1
    }
    universe->dynamicTextures = shipped->textures;
    if (freshEmitters)
        initializeEmitters(*universe);
    else
        universe->emitters = shipped->emitters;
    if (initializeStars(*universe, nullptr)) {
        universe->player = initializePlayer(*universe);
        lookUpEquipment(*universe);
        testXML();
        play(*universe);
    }
    universe.reset();
    WEAPONDATA.clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStdout();
    fuzzsupport::openGLContext();
    fuzzsupport::enterWorkspace();
    seedRandom(1);
    loadTextures();
    loadUITextures();

    shipped = new Shipped;
    for (const char* name : DATAFILES)
        shipped->texts.push_back(fuzzsupport::readFile(name));
    {
        Universe universe;
        initializeEmitters(universe);
        initializeStars(universe, nullptr);
        shipped->emitters = universe.emitters;
        shipped->textures = universe.dynamicTextures;
    }
    WEAPONDATA.clear();
    shipped->glObjects = std::make_unique<fuzzsupport::GLObjects>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* end = data + size;
    const uint8_t* newline = std::find(data, end, static_cast<uint8_t>('\n'));
    size_t file = pickFile(std::string(data, newline));
    const uint8_t* text = newline == end ? end : newline + 1;

    seedRandom(1);
    setTime(0);
    fuzzsupport::writeFile(DATAFILES[file], text, static_cast<size_t>(end - text));
    loadAndPlay(std::string(DATAFILES[file]) == "emitters.xml");
    fuzzsupport::writeFile(DATAFILES[file], shipped->texts[file]);
    shipped->glObjects->sweep();
    return 0;
}
