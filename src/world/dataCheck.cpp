// The data checker: the data files read, parsed and loaded by the game's own
// readers and loaders inside a check session, then the names the readers did
// not ask for, the shader lookups that missed, the other files, and a save.
#include "dataCheck.h"

#include "glowTrail.h"
#include "loadGalaxy.h"
#include "player.h"
#include "ship.h"
#include "worldState.h"
#include "wormhole.h"
#include "xmlAttributes.h"

#include <GL/glew.h>
#include <SDL.h>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unistd.h>

namespace {

// The data files the universe reads, in its order.
const char* const DATAFILES[] = {"test.xml",     "projectiles.xml", "emitters.xml",     "relations.xml",
                                 "shipData.xml", "PlayerData.xml",  "EquipmentData.xml"};

// The documents the universe holds, with their roots, in the same order.
struct heldDocument {
    rapidxml::xml_document<> Universe::*doc;
    rapidxml::xml_node<>* Universe::*root;
};
const heldDocument DOCUMENTS[] = {
    {&Universe::universeDoc, &Universe::universeRoot},   {&Universe::projectilesDoc, &Universe::projectilesRoot},
    {&Universe::emittersDoc, &Universe::emittersRoot},   {&Universe::relationsDoc, &Universe::relationsRoot},
    {&Universe::shipsDoc, &Universe::shipsRoot},         {&Universe::playerDoc, &Universe::playerRoot},
    {&Universe::equipmentDoc, &Universe::equipmentRoot},
};

// The game's own lines (progress, the loaders' messages in their game form)
// go nowhere while the check runs; the check prints its list afterwards.
class quietOutput {
public:
    quietOutput()
    {
        std::cout.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        int null = open("/dev/null", O_WRONLY);
        for (int fd : {1, 2}) {
            saved[fd - 1] = dup(fd);
            if (null >= 0)
                dup2(null, fd);
        }
        if (null >= 0)
            close(null);
    }
    ~quietOutput()
    {
        std::cout.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            if (saved[fd - 1] >= 0) {
                dup2(saved[fd - 1], fd);
                close(saved[fd - 1]);
            }
        }
    }
    quietOutput(const quietOutput&) = delete;
    quietOutput& operator=(const quietOutput&) = delete;

private:
    int saved[2] = {-1, -1};
};

// The game finds its files in the working directory.
class inDirectory {
public:
    explicit inDirectory(const std::string& dir) : previous(boost::filesystem::current_path())
    {
        boost::filesystem::current_path(dir);
    }
    ~inDirectory()
    {
        boost::system::error_code ignored;
        boost::filesystem::current_path(previous, ignored);
    }
    inDirectory(const inDirectory&) = delete;
    inDirectory& operator=(const inDirectory&) = delete;

private:
    boost::filesystem::path previous;
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string nameOf(const rapidxml::xml_base<>* item) { return std::string(item->name(), item->name_size()); }

// An attribute's text read past the readers, so that the checker's own look
// at the files never counts as the game asking for a name.
std::string attributeText(rapidxml::xml_node<>* node, const char* name)
{
    rapidxml::xml_attribute<>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? std::string(attribute->value(), attribute->value_size()) : "";
}

// The number of single-character edits from a to b.
size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "; did you mean X?" for the known name nearest to name, when one is near enough to be a slip.
std::string suggestion(const std::string& name, const std::set<std::string>& known, const char* open,
                       const char* close)
{
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& candidate : known) {
        size_t distance = editDistance(name, candidate);
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (best.empty() || bestDistance > std::max<size_t>(2, std::max(name.size(), best.size()) / 3))
        return "";
    return std::string("; did you mean ") + open + best + close + "?";
}

// Every element and attribute below node whose name no reader asked for,
// with the nearest name the readers do know. Below an unknown element
// nothing is looked at: the game skips it whole.
void checkNames(dataCheckSession& session, rapidxml::xml_node<>* node)
{
    if (!session.takesAnyAttribute(node)) {
        const std::set<std::string>& known = session.attributesAsked(node);
        std::set<std::string> seen;
        for (rapidxml::xml_attribute<>* attribute = node->first_attribute(); attribute;
             attribute = attribute->next_attribute()) {
            std::string name = nameOf(attribute);
            if (!seen.insert(name).second)
                session.add(placeOf(node, attribute), dataSeverity::warning,
                            "attribute " + name + " given twice: only the first counts");
            else if (!known.count(name))
                session.add(placeOf(node, attribute), dataSeverity::warning,
                            "unknown attribute " + name + " of <" + nameOf(node) + ">" +
                                suggestion(name, known, "", ""));
        }
    }
    const std::set<std::string>& children = session.childNamesAsked(node);
    for (rapidxml::xml_node<>* child = node->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element)
            continue;
        std::string name = nameOf(child);
        if (!children.count(name)) {
            session.add(placeOf(child), dataSeverity::warning,
                        "unknown element <" + name + "> in <" + nameOf(node) + ">, skipped" +
                            suggestion(name, children, "<", ">"));
            continue;
        }
        checkNames(session, child);
    }
}

// The root element a document must have: a file without it contributes nothing.
void checkRoot(dataCheckSession& session, rapidxml::xml_document<>& doc, rapidxml::xml_node<>* root)
{
    std::string rootName = nameOf(root);
    bool found = root->parent() == &doc;
    for (rapidxml::xml_node<>* top = doc.first_node(); top; top = top->next_sibling()) {
        if (top->type() != rapidxml::node_element || top == root)
            continue;
        session.add(placeOf(top), found ? dataSeverity::warning : dataSeverity::error,
                    "element <" + nameOf(top) + "> where <" + rootName + "> belongs, " +
                        (found ? "skipped" : "so the file contributes nothing"));
        found = true;
    }
    if (!found)
        session.add(placeAtOffset(doc, 0), dataSeverity::error,
                    "no <" + rootName + "> element, so the file contributes nothing");
}

// Reads and parses one file as the universe does; false, with the problem
// collected, when it cannot be read or is not well-formed.
bool checkWellFormed(dataCheckSession& session, const std::string& file, const char* rootName = nullptr)
{
    size_t before = session.diagnostics().size();
    try {
        std::vector<char> text = readXMLText(file);
        rapidxml::xml_document<> doc;
        parseXMLText(text, doc, file);
        // A save must have its root, and a universe a world, or the load refuses it.
        rapidxml::xml_node<>* root = rootName ? doc.first_node(rootName) : nullptr;
        std::string problem;
        if (rootName && !root)
            problem = std::string("no <") + rootName + "> element: the load refuses the save";
        else if (root && nameOf(root) == "universe" && !root->first_node("world"))
            problem = "no world in it: the load refuses the save";
        if (!problem.empty())
            session.add(dataPlace{file, 0}, dataSeverity::error, problem);
        return problem.empty();
    } catch (const std::runtime_error& error) {
        // The parser's own problem carries its line; a file that cannot be
        // opened, or a guard that refused it, is about the whole file.
        if (session.diagnostics().size() == before) {
            std::string message = error.what();
            std::string suffix = " in " + file;
            if (message.size() > suffix.size() && message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0)
                message.erase(message.size() - suffix.size());
            if (message == "cannot open file " + file)
                message = "cannot be read";
            session.add(dataPlace{file, 0}, dataSeverity::error, message);
        }
        return false;
    }
}

// Two entries of one kind under the same name: every lookup by that name
// finds the first (the last, for a faction's own relations), so the other is
// a copy that was never renamed.
void checkDuplicateNames(dataCheckSession& session, rapidxml::xml_node<>* parent, const char* kind)
{
    std::set<std::string> seen;
    for (rapidxml::xml_node<>* entry = parent->first_node(kind); entry; entry = entry->next_sibling(kind)) {
        if (!entry->first_attribute("name"))
            continue;
        std::string name = attributeText(entry, "name");
        if (!seen.insert(name).second)
            session.add(placeOf(entry, entry->first_attribute("name")), dataSeverity::warning,
                        "a second <" + std::string(kind) + "> named " + quoted(name) + ": lookups by name find only one");
    }
}

// The kinds the game looks up by name.
void checkDuplicates(dataCheckSession& session, Universe& universe)
{
    checkDuplicateNames(session, universe.projectilesRoot, "projectile");
    checkDuplicateNames(session, universe.shipsRoot, "ship");
    checkDuplicateNames(session, universe.relationsRoot, "faction");
    checkDuplicateNames(session, universe.emittersRoot, "emitter");
    for (rapidxml::xml_node<>* section = universe.equipmentRoot->first_node(); section;
         section = section->next_sibling()) {
        for (rapidxml::xml_node<>* entry = section->first_node(); entry; entry = entry->next_sibling()) {
            if (entry == section->first_node(entry->name(), entry->name_size()))
                checkDuplicateNames(session, section, std::string(entry->name(), entry->name_size()).c_str());
        }
    }
}

// Every equipment entry asked for by its own name, as the game asks when it
// fits a ship, so each one is read through the lookups.
void lookUpAllEquipment(Universe& universe)
{
    for (rapidxml::xml_node<>* section = universe.equipmentRoot->first_node(); section;
         section = section->next_sibling()) {
        for (rapidxml::xml_node<>* entry = section->first_node(); entry; entry = entry->next_sibling()) {
            std::string text = attributeText(entry, "name");
            universe.getEngineData(text);
            universe.getHullData(text);
            universe.getGravToolData(text);
        }
    }
}

// Every effect built once, as the game builds them, so that each looks up its
// emitter and uniforms; then each miss placed on the emitter file.
void checkShaderLookups(dataCheckSession& session, Universe& universe)
{
    Wormhole portal(0, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, universe.emitters);
    GlowTrail trail(100, point{0.0f, 0.0f}, 20, 1.0f, 1.0f, 1.0f, 1.0f, universe.emitters);
    for (const shipDataStruct& type : universe.shipTypes)
        Ship ship(point{0.0f, 0.0f}, type.name, 0, universe);

    const std::set<std::pair<std::string, std::string>>& asked = session.shaderLookups();
    for (rapidxml::xml_node<>* emitter = universe.emittersRoot->first_node("emitter"); emitter;
         emitter = emitter->next_sibling("emitter")) {
        std::string name = attributeText(emitter, "name");
        if (!asked.count({name, ""})) {
            session.add(placeOf(emitter), dataSeverity::warning, "emitter " + quoted(name) + " is used by no effect");
            continue;
        }
        std::set<std::string> keys;
        for (const std::pair<std::string, std::string>& lookup : asked) {
            if (lookup.first == name && !lookup.second.empty())
                keys.insert(lookup.second);
        }
        for (rapidxml::xml_node<>* uniform = emitter->first_node("uniform"); uniform;
             uniform = uniform->next_sibling("uniform")) {
            std::string key = attributeText(uniform, "name");
            if (!keys.count(key))
                session.add(placeOf(uniform), dataSeverity::warning,
                            "uniform " + quoted(key) + " of emitter " + quoted(name) + " is set by no effect" +
                                suggestion(key, keys, "\"", "\""));
        }
    }
    for (const std::pair<std::string, std::string>& miss : session.shaderMisses()) {
        rapidxml::xml_node<>* emitter = nullptr;
        for (rapidxml::xml_node<>* node = universe.emittersRoot->first_node("emitter"); node && !emitter;
             node = node->next_sibling("emitter")) {
            if (attributeText(node, "name") == miss.first)
                emitter = node;
        }
        if (miss.second.empty())
            session.add(placeOf(universe.emittersRoot), dataSeverity::error,
                        "no emitter " + quoted(miss.first) + ": the effect drawn with it goes without its shader");
        else
            session.add(placeOf(emitter ? emitter : universe.emittersRoot), dataSeverity::error,
                        "emitter " + quoted(miss.first) + " declares no uniform " + quoted(miss.second) +
                            ", which its effect sets");
    }
}

// A save slot against the data: its two files read as a load reads them,
// then loaded over the universe, every saved object rebuilt.
void checkSave(dataCheckSession& session, Universe& universe, int slot, std::vector<std::string>& filesRead)
{
    std::string directory = savesRoot() + "/" + std::to_string(slot);
    boost::system::error_code ignored;
    if (!boost::filesystem::is_directory(directory, ignored)) {
        session.add(dataPlace{directory, 0}, dataSeverity::error, "no saved game in slot " + std::to_string(slot));
        return;
    }
    bool wellFormed = true;
    const std::pair<const char*, const char*> files[] = {{"/universeSAV.xml", "universe"},
                                                         {"/PlayerDataSAV.xml", "player"}};
    for (const std::pair<const char*, const char*>& file : files) {
        filesRead.push_back(directory + file.first);
        wellFormed = checkWellFormed(session, directory + file.first, file.second) && wellFormed;
    }
    if (!wellFormed)
        return;
    universe.loadGame(std::to_string(slot), nullptr);
    // The player's saved equipment, looked up again where the save names it.
    rapidxml::xml_node<>* player = universe.playerRoot;
    for (const char* attribute : {"engineName", "hullName", "gravToolName"}) {
        rapidxml::xml_attribute<>* name = player->first_attribute(attribute);
        if (!name)
            continue;
        std::string text(name->value(), name->value_size());
        dataContext reading(player);
        if (attribute[0] == 'e')
            universe.getEngineData(text);
        else if (attribute[0] == 'h')
            universe.getHullData(text);
        else
            universe.getGravToolData(text);
    }
    // The weapons and the world the saved player refers to; the load drops
    // what does not exist, with its own line.
    for (rapidxml::xml_node<>* list = player->first_node("armament"); list; list = list->next_sibling("armament")) {
        for (rapidxml::xml_attribute<>* entry = list->first_attribute(); entry; entry = entry->next_attribute()) {
            float index = static_cast<float>(std::atof(std::string(entry->value(), entry->value_size()).c_str()));
            if (!(index >= 0.0f && index < static_cast<float>(WEAPONDATA.size())))
                session.add(placeOf(list, entry), dataSeverity::error,
                            "saved weapon " + toString(index) + " is no projectile type: dropped from the player");
        }
    }
    int32_t world = truncToInt(static_cast<float>(std::atof(attributeText(player, "activeWorld").c_str())));
    if (world < 0 || world >= static_cast<int32_t>(universe.worlds.size()))
        session.add(placeOf(player, player->first_attribute("activeWorld")), dataSeverity::error,
                    "saved world " + std::to_string(world) + " does not exist: the player is placed in world 0");
}

// The XML data: well-formed, then loaded as the game loads it, then every name
// looked at; and a save slot on top when asked for.
void checkDataFiles(dataCheckSession& session, int saveSlot, bool withGL, std::vector<std::string>& filesRead)
{
    bool wellFormed = true;
    for (const char* file : DATAFILES) {
        filesRead.push_back(file);
        wellFormed = checkWellFormed(session, file) && wellFormed;
    }
    if (!wellFormed)
        return;

    std::unique_ptr<Universe> universe;
    try {
        universe = std::make_unique<Universe>();
    } catch (const std::runtime_error&) {
        return; // changed since it was read; what it is now has been reported
    }
    if (withGL)
        initializeEmitters(*universe);
    bool built = initializeStars(*universe, nullptr);
    for (const dynamicTexturesData& picture : universe->dynamicTextures)
        filesRead.push_back(picture.name);
    if (built) {
        universe->player = initializePlayer(*universe);
        lookUpAllEquipment(*universe);
        if (withGL)
            checkShaderLookups(session, *universe);
    }
    checkDuplicates(session, *universe);
    for (const heldDocument& held : DOCUMENTS) {
        checkRoot(session, (*universe).*held.doc, (*universe).*held.root);
        // Without OpenGL the emitter file is not loaded, so its names go unasked.
        if (withGL || held.doc != &Universe::emittersDoc)
            checkNames(session, (*universe).*held.root);
    }
    if (withGL) {
        for (rapidxml::xml_node<>* emitter = universe->emittersRoot->first_node("emitter"); emitter;
             emitter = emitter->next_sibling("emitter")) {
            std::string text = attributeText(emitter, "name");
            filesRead.push_back(text + ".vs");
            filesRead.push_back(text + ".fs");
        }
    }
    if (built && saveSlot != 0)
        checkSave(session, *universe, saveSlot, filesRead);
}

} // namespace

dataCheckResult checkGameData(const std::string& dir, int saveSlot, bool withGL)
{
    dataCheckResult result;
    boost::system::error_code error;
    boost::filesystem::directory_iterator probe(dir, error);
    if (error || !boost::filesystem::is_directory(dir, error)) {
        result.readable = false;
        return result;
    }

    std::vector<std::string> filesRead;
    std::vector<dataDiagnostic> found;
    std::unique_ptr<inDirectory> here;
    try {
        here = std::make_unique<inDirectory>(dir);
    } catch (const boost::filesystem::filesystem_error&) {
        result.readable = false;
        return result;
    }
    {
        dataCheckSession session(withGL);
        quietOutput quiet;
        WEAPONDATA.clear();
        checkDataFiles(session, saveSlot, withGL, filesRead);
        WEAPONDATA.clear();
        checkFixedPictures(filesRead);
        checkFont(filesRead);
        checkSound(filesRead);
        checkScript(filesRead);
        found = session.diagnostics();
    }
    here.reset();

    // Reports about elements that belong to no file (the stand-in for a
    // missing root) repeat what the root check says.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const dataDiagnostic& d) { return d.place.file.empty(); }),
                found.end());
    std::stable_sort(found.begin(), found.end(), [](const dataDiagnostic& a, const dataDiagnostic& b) {
        return std::tie(a.place.file, a.place.line) < std::tie(b.place.file, b.place.line);
    });
    // A lookup asked many times reports its miss each time; once is enough.
    std::set<std::tuple<std::string, int, int, std::string>> seen;
    for (const dataDiagnostic& d : found) {
        if (!seen.insert({d.place.file, d.place.line, static_cast<int>(d.severity), d.message}).second)
            continue;
        result.diagnostics.push_back(d);
        if (d.severity == dataSeverity::error)
            ++result.errors;
        else
            ++result.warnings;
    }
    std::sort(filesRead.begin(), filesRead.end());
    result.files = static_cast<int>(std::unique(filesRead.begin(), filesRead.end()) - filesRead.begin());
    return result;
}

void printDataCheck(const dataCheckResult& result, const std::string& prefix, std::ostream& out)
{
    for (const dataDiagnostic& d : result.diagnostics)
        out << prefix << d.place.file << ":" << d.place.line << ": "
            << (d.severity == dataSeverity::error ? "error" : "warning") << ": " << d.message << "\n";
    out << result.errors << " errors, " << result.warnings << " warnings in " << result.files << " files"
        << std::endl;
}

int dataCheckStatus(const dataCheckResult& result)
{
    if (!result.readable)
        return 2;
    return result.errors > 0 ? 1 : 0;
}

int runDataCheck(const std::string& dir, int saveSlot)
{
    // An offscreen context: shaders compile and pictures load as in the game,
    // with no window and no display needed.
    SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=offscreen"));
    // The sound is only decoded: nothing is to reach a real device.
    SDL_putenv(const_cast<char*>("ALSOFT_DRIVERS=null"));
    bool withGL = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_SetVideoMode(64, 64, 32, SDL_OPENGL) != nullptr;
    if (withGL) {
        glewInit();
        withGL = glCreateShader != nullptr;
    }
    dataCheckResult result = checkGameData(dir, saveSlot, withGL);
    SDL_Quit();
    if (!result.readable) {
        std::cerr << "quonzel: cannot read the directory " << dir << std::endl;
        return 2;
    }
    std::string prefix = dir == "." ? "" : dir;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += "/";
    if (!withGL)
        std::cerr << "quonzel: no OpenGL context here: the shaders were not compiled" << std::endl;
    printDataCheck(result, prefix, std::cout);
    return dataCheckStatus(result);
}
