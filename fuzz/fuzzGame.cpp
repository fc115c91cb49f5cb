// Building, rebuilding and playing universes for the loader targets.
#include "fuzzGame.h"

#include "fuzzSupport.h"

#include "basics.h"
#include "gameMain.h"
#include "loadGalaxy.h"
#include "player.h"
#include "ship.h"
#include "timer.h"
#include "uiDisplay.h"
#include "worldState.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace fuzzsupport {

namespace {

// Prepares the game's fixed data once, then builds, plays and resets universes for fuzz inputs.
// prepareGame has to come first, since buildUniverse and both forms of endInput go through the
// pointer it sets. The emitters and textures kept there are the baseline that buildUniverse copies
// in and endInput copies back. A universe is either kept and refilled by rebuildWorld, with
// startInput resetting seed and clock, or made new by buildUniverse, which resets them itself.
// playFrames then advances the player's world in steps of FRAMEMS milliseconds.
const int FRAMEMS = 40;
// Inputs that made shaders between two sweeps of them.
const int SHADERSWEEPEVERY = 32;

struct Shipped {
    emitterList emitters;
    std::vector<dynamicTexturesData> textures;
    GLObjects* glObjects = nullptr;
    int inputsWithShaders = 0;
};

Shipped* shipped = nullptr;

} // namespace

void prepareGame()
{
    loadTextures();
    loadUITextures();
    shipped = new Shipped;
    {
        // This universe lasts just for the block: its emitter and texture lists are copied out,
        // while WEAPONDATA outlives it and is cleared by hand below.
        Universe universe;
        initializeEmitters(universe);
        initializeStars(universe, nullptr);
        shipped->emitters = universe.emitters;
        shipped->textures = universe.dynamicTextures;
    }
    WEAPONDATA.clear();
    shipped->glObjects = new GLObjects;
}

void startInput(Universe& universe)
{
    seedRandom(1);
    setTime(0);
    universe.lastShipID = 0;
}

void clearWorld(Universe& universe)
{
    universe.worlds.clear();
    universe.shipTypes.clear();
    universe.factionRelations.clear();
    universe.factionNames.clear();
    universe.planetDataList.clear();
    universe.extraPlanetData.clear();
    discardDisplays(universe.uiDisplays);
    WEAPONDATA.clear();
    delete universe.player;
    // Left null until a rebuild succeeds, so playFrames returns at once if initializeStars failed.
    universe.player = nullptr;
}

bool rebuildWorld(Universe& universe, lua_State* L, bool freshEmitters)
{
    clearWorld(universe);
    if (freshEmitters) {
        universe.emitters = emitterList();
        initializeEmitters(universe);
    }
    if (!initializeStars(universe, L))
        return false;
    universe.player = initializePlayer(universe);
    return true;
}

std::unique_ptr<Universe> buildUniverse(bool freshEmitters)
{
    seedRandom(1);
    setTime(0);
    auto universe = std::make_unique<Universe>();
    universe->dynamicTextures = shipped->textures;
    if (freshEmitters)
        initializeEmitters(*universe);
    else
        universe->emitters = shipped->emitters;
    return universe;
}

void playFrames(Universe& universe, int frames)
{
    if (!universe.player || universe.worlds.empty())
        return;
    Player& player = *universe.player;
    if (!universe.shipTypes.empty()) {
        WorldState& world = playerWorld(universe);
        // Type 0 starts at (50, 50) and at most 15 more follow, 300 apart, so a long type list
        // cannot flood the world.
        world.ships.push_front(Ship({50.0f, 50.0f}, universe.shipTypes[0].name, 1, universe));
        for (size_t i = 1; i < universe.shipTypes.size() && i < 16; ++i)
            world.ships.push_front(Ship({300.0f * static_cast<float>(i), 200.0f}, universe.shipTypes[i].name,
                                        static_cast<unsigned>(i), universe));
    }
    int now = 1000;
    // The destructor turns drawing back on even when a frame throws.
    struct Quiet {
        Quiet() { quietDrawing(true); }
        ~Quiet() { quietDrawing(false); }
    } quiet;
    for (int frame = 0; frame < frames; ++frame) {
        now += FRAMEMS;
        point aim = {player.position.x + 300.0f, player.position.y + 100.0f};
        // Frames 0 to 2 of each eight hold button value 1, 3 to 5 hold 4, and 6 and 7 hold none;
        // buttonUp runs at 3 and 6, where a held button ends.
        uint8_t buttons = frame % 8 < 3 ? 1 : (frame % 8 < 6 ? 4 : 0);
        if (frame % 8 == 3 || frame % 8 == 6)
            player.buttonUp();
        player.forwardThrust(FRAMEMS);
        player.update(FRAMEMS, aim, buttons, playerWorld(universe));
        // Seven slots against a button cycle of eight: in 56 frames each slot meets each step of
        // the cycle.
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

void endInput(Universe& universe, bool shadersMade)
{
    std::vector<GLuint> shippedNames;
    for (const dynamicTexturesData& entry : shipped->textures)
        shippedNames.push_back(entry.texture);
    // Entries past the shipped count came from the input. One may still carry a shipped texture's
    // name, which must not be deleted because later inputs use it.
    for (size_t i = shipped->textures.size(); i < universe.dynamicTextures.size(); ++i) {
        GLuint name = universe.dynamicTextures[i].texture;
        if (name != 0 && std::find(shippedNames.begin(), shippedNames.end(), name) == shippedNames.end())
            glDeleteTextures(1, &name);
    }
    universe.dynamicTextures = shipped->textures;
    if (shadersMade) {
        universe.emitters = shipped->emitters;
        // Nothing refers to the input's shaders any more; they are swept
        // away in batches, since a sweep looks at every name there can be.
        if (++shipped->inputsWithShaders % SHADERSWEEPEVERY == 0)
            shipped->glObjects->sweep();
    }
}

void endInput()
{
    WEAPONDATA.clear();
    // Sweeps on every call, unlike the other overload, which waits for 32 inputs that made
    // shaders.
    shipped->glObjects->sweep();
}

} // namespace fuzzsupport
