// Fuzz target: one of the seven data files replaced by the input, the others
// as shipped; the universe is built, the galaxy loader run and a few frames
// of the world played, as the game does at start-up.
//
// Input: the first line names the file ("test.xml", "shipData.xml", ...; any
// other first line picks one by the sum of its bytes), the rest is its text.
#include "fuzzGame.h"
#include "fuzzSupport.h"

#include "loadGalaxy.h"
#include "worldState.h"
#include "xmlAttributes.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const DATAFILES[] = {"test.xml", "shipData.xml", "projectiles.xml", "relations.xml",
                                 "PlayerData.xml", "EquipmentData.xml", "emitters.xml"};
const size_t DATAFILECOUNT = sizeof(DATAFILES) / sizeof(DATAFILES[0]);

// Enough frames for shots to arm and hit, for walls to be laid with both
// buttons and for ships to steer.
const int PLAYFRAMES = 8;

std::vector<std::string> shippedTexts;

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

// Every equipment name the document offers, looked up as the game would.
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

void loadAndPlay(bool freshEmitters)
{
    std::unique_ptr<Universe> universe;
    try {
        universe = fuzzsupport::buildUniverse(freshEmitters);
    } catch (const std::runtime_error&) {
        return; // the game prints the message and ends with status 1
    }
    if (!initializeStars(*universe, nullptr))
        return; // the game ends here too
    universe->player = initializePlayer(*universe);
    lookUpEquipment(*universe);
    testXML();
    fuzzsupport::playFrames(*universe, PLAYFRAMES);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStdout();
    fuzzsupport::openGLContext();
    fuzzsupport::InWorkspace inWorkspace;
    for (const char* name : DATAFILES)
        shippedTexts.push_back(fuzzsupport::readFile(name));
    fuzzsupport::prepareGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::InWorkspace inWorkspace;
    const uint8_t* end = data + size;
    const uint8_t* newline = std::find(data, end, static_cast<uint8_t>('\n'));
    size_t file = pickFile(std::string(data, newline));
    const uint8_t* text = newline == end ? end : newline + 1;

    fuzzsupport::writeFile(DATAFILES[file], text, static_cast<size_t>(end - text));
    loadAndPlay(std::string(DATAFILES[file]) == "emitters.xml");
    fuzzsupport::writeFile(DATAFILES[file], shippedTexts[file]);
    fuzzsupport::endInput();
    return 0;
}
