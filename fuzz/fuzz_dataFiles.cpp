// Fuzz target: one of the seven data files replaced by the input, the others
// as shipped; the document is parsed, the galaxy loader run and a few frames
// of the world played, as the game does at start-up.
//
// One universe is started from the shipped files for the whole process, and
// a second copy of the shipped documents is kept parsed. For each input only
// the one document is parsed from the input's text, in the universe's own
// document, the worlds, catalogues and player are rebuilt from the documents,
// frames are played if the game would have started, and the universe is
// pointed at the kept shipped document again; nothing is read from disk on the
// way (the outline print of the universe file aside).
//
// Input: the first line names the file ("test.xml", "shipData.xml", ...; any
// other first line picks one by the sum of its bytes), the rest is its text.
#include "fuzzGame.h"
#include "fuzzSupport.h"

#include "loadGalaxy.h"
#include "worldState.h"
#include "xmlAttributes.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each data file with the universe's members that hold it.
struct DataFile {
    const char* name;
    const char* rootName;
    std::vector<char> Universe::*text;
    rapidxml::xml_document<> Universe::*doc;
    rapidxml::xml_node<>* Universe::*root;
};

const DataFile DATAFILES[] = {
    {"test.xml", "universe", &Universe::universeFile, &Universe::universeDoc, &Universe::universeRoot},
    {"shipData.xml", "ships", &Universe::shipsFile, &Universe::shipsDoc, &Universe::shipsRoot},
    {"projectiles.xml", "projectiles", &Universe::projectilesFile, &Universe::projectilesDoc,
     &Universe::projectilesRoot},
    {"relations.xml", "relations", &Universe::relationsFile, &Universe::relationsDoc, &Universe::relationsRoot},
    {"PlayerData.xml", "player", &Universe::playerFile, &Universe::playerDoc, &Universe::playerRoot},
    {"EquipmentData.xml", "equipment", &Universe::equipmentFile, &Universe::equipmentDoc,
     &Universe::equipmentRoot},
    {"emitters.xml", "emitters", &Universe::emittersFile, &Universe::emittersDoc, &Universe::emittersRoot},
};
const size_t DATAFILECOUNT = sizeof(DATAFILES) / sizeof(DATAFILES[0]);
const size_t UNIVERSEFILE = 0;
const size_t EMITTERFILE = 6;

// Enough frames for shots to arm and hit, for walls to be laid with both
// buttons and for ships to steer.
const int PLAYFRAMES = 8;

// The shipped documents, parsed once and never changed: the galaxy loader
// leaves documents without saved objects (all the shipped ones) as they are.
struct Shipped {
    std::vector<std::string> texts;
    std::vector<std::vector<char>> buffers;
    rapidxml::xml_document<> docs[DATAFILECOUNT];
    rapidxml::xml_node<>* roots[DATAFILECOUNT];
};
Shipped* shipped = nullptr;
Universe* game = nullptr;

size_t pickFile(const std::string& firstLine)
{
    for (size_t i = 0; i < DATAFILECOUNT; ++i) {
        if (firstLine == DATAFILES[i].name)
            return i;
    }
    unsigned sum = 0;
    for (unsigned char c : firstLine)
        sum += c;
    return sum % DATAFILECOUNT;
}

// Parses the text into the document and finds its root as the universe's
// constructor does; false (the game would end) when it is not well-formed or too deep.
bool parseDocument(const DataFile& file, const char* begin, const char* end, std::vector<char>& buffer,
                   rapidxml::xml_document<>& doc, rapidxml::xml_node<>*& root)
{
    std::vector<char> text(begin, end);
    text.push_back('\0');
    doc.clear();
    buffer.swap(text);
    bool parsed = true;
    try {
        parseXMLText(buffer, doc, file.name);
    } catch (const std::runtime_error&) {
        parsed = false;
    }
    root = doc.first_node(file.rootName);
    if (!root)
        root = doc.allocate_node(rapidxml::node_element, file.rootName);
    return parsed;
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStdout();
    fuzzsupport::openGLContext();
    fuzzsupport::InWorkspace inWorkspace;
    fuzzsupport::prepareGame();
    game = fuzzsupport::buildUniverse(false).release();
    shipped = new Shipped;
    shipped->buffers.resize(DATAFILECOUNT);
    for (size_t i = 0; i < DATAFILECOUNT; ++i) {
        const DataFile& file = DATAFILES[i];
        shipped->texts.push_back(fuzzsupport::readFile(file.name));
        const std::string& text = shipped->texts.back();
        parseDocument(file, text.data(), text.data() + text.size(), shipped->buffers[i], shipped->docs[i],
                      shipped->roots[i]);
        game->*file.root = shipped->roots[i];
        (game->*file.doc).clear();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::InWorkspace inWorkspace;
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    const char* newline = std::find(begin, end, '\n');
    size_t index = pickFile(std::string(begin, newline));
    const DataFile& file = DATAFILES[index];
    const char* text = newline == end ? end : newline + 1;

    Universe& universe = *game;
    fuzzsupport::startInput(universe);
    // The outline print at start-up reads the universe file from disk.
    if (index == UNIVERSEFILE)
        fuzzsupport::writeFile(file.name, reinterpret_cast<const uint8_t*>(text), static_cast<size_t>(end - text));
    bool parsed = parseDocument(file, text, end, universe.*file.text, universe.*file.doc, universe.*file.root);
    if (parsed && fuzzsupport::rebuildWorld(universe, nullptr, index == EMITTERFILE)) {
        lookUpEquipment(universe);
        if (index == UNIVERSEFILE)
            testXML(); // the outline of the universe file; any other input leaves it as shipped
        fuzzsupport::playFrames(universe, PLAYFRAMES);
    }
    fuzzsupport::clearWorld(universe);
    universe.*file.root = shipped->roots[index];
    (universe.*file.doc).clear();
    if (index == UNIVERSEFILE)
        fuzzsupport::writeFile(file.name, shipped->texts[index]);
    fuzzsupport::endInput(universe, index == EMITTERFILE);
    return 0;
}
