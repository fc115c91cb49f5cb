// The one place through which the readers and loaders report problems with
// the data. In a game the game's own line is printed as it always was; while
// the data checker runs, each problem is collected with the file and line of
// the element or attribute it is about, and the readers record which element
// and attribute names they look for, so that the checker can tell the names
// the game knows from the ones it would silently skip.
#pragma once

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

enum class dataSeverity { error, warning };

// Where in the data a problem lies: a file and a line from 1, or line 0 for
// the file as a whole.
struct dataPlace {
    std::string file;
    int line = 0;
};

// One problem found while checking.
struct dataDiagnostic {
    dataPlace place;
    dataSeverity severity = dataSeverity::error;
    std::string message;
};

/// Remembers the text a document is about to be parsed from (call it before
/// the parse), so that its nodes can later be traced to the file and line.
void noteDocumentText(const rapidxml::xml_document<>& doc, const char* text, size_t size, const std::string& fileName);
/// The file the node's document was parsed from, "" when it is not known.
std::string documentFile(const rapidxml::xml_node<>* node);
/// The file and line of an element (its name); line 0 when it was not parsed from a known text.
dataPlace placeOf(const rapidxml::xml_node<>* node);
/// The file and line of one attribute of an element.
dataPlace placeOf(const rapidxml::xml_node<>* node, const rapidxml::xml_attribute<>* attribute);
/// The file and the line on which offset bytes into the document's text lie.
dataPlace placeAtOffset(const rapidxml::xml_document<>& doc, size_t offset);

/// A problem with the data at place. While checking it is collected (unless the
/// message is empty: the checker finds it another way); in a game gameLine,
/// unless empty, is printed on standard output as it stands.
void reportData(const dataPlace& place, dataSeverity severity, const std::string& message,
                const std::string& gameLine);
/// The same, at the element currently being read (see dataContext); while
/// checking, a report made outside any context is about no element and is dropped.
void reportData(dataSeverity severity, const std::string& message, const std::string& gameLine);

// Names the element being read for reports that lack one of their own (an
// equipment lookup reports its miss at the element that asked for it).
class dataContext {
public:
    /// Makes node the element being read until the object goes.
    explicit dataContext(rapidxml::xml_node<>* node);
    /// Restores the element that was being read before.
    ~dataContext();
    dataContext(const dataContext&) = delete;
    dataContext& operator=(const dataContext&) = delete;

private:
    rapidxml::xml_node<>* previous;
};

// While a session exists the reports are collected instead of printed, and
// the readers record the names they are asked for. One session at a time.
class dataCheckSession {
public:
    /// Starts collecting; without withGL no OpenGL call may be made, so pictures are only decoded.
    explicit dataCheckSession(bool withGL = true);
    /// Stops collecting; the game prints its lines again.
    ~dataCheckSession();
    dataCheckSession(const dataCheckSession&) = delete;
    dataCheckSession& operator=(const dataCheckSession&) = delete;

    /// Adds a problem found by the checker itself.
    void add(const dataPlace& place, dataSeverity severity, const std::string& message);
    /// Every problem collected so far, in the order found.
    const std::vector<dataDiagnostic>& diagnostics() const { return found; }

    /// The element names the readers looked for among the children of an element like parent.
    const std::set<std::string>& childNamesAsked(const rapidxml::xml_node<>* parent);
    /// The attribute names the readers asked of elements like node.
    const std::set<std::string>& attributesAsked(const rapidxml::xml_node<>* node);
    /// True when the readers take any attribute at all of elements like node.
    bool takesAnyAttribute(const rapidxml::xml_node<>* node);
    /// The emitters (with an empty key) and the emitters' uniform keys that an effect looked for in vain.
    const std::set<std::pair<std::string, std::string>>& shaderMisses() const { return misses; }
    /// The emitters (with an empty key) and uniform keys that an effect looked for, found or not.
    const std::set<std::pair<std::string, std::string>>& shaderLookups() const { return lookups; }

private:
    friend void noteShaderLookup(const std::string& emitter, const std::string& key, bool found);
    friend bool checkingWithoutGL();
    std::vector<dataDiagnostic> found;
    std::set<std::pair<std::string, std::string>> misses;
    std::set<std::pair<std::string, std::string>> lookups;
    bool withGL;
};

/// True while a check session collects.
bool checkingData();
/// True while a check session runs with no OpenGL context.
bool checkingWithoutGL();

// What the readers and walks record while checking. Elements are "alike" when
// they sit at the same path of names in the same document.

/// A reader asked node for the attribute name.
void noteAttributeAsked(const rapidxml::xml_node<>* node, const char* name, size_t size);
/// A walk looked among parent's children for elements named name.
void noteChildAsked(const rapidxml::xml_node<>* parent, const char* name);
/// A reader takes every attribute of node, whatever its name (free-form data).
void noteAnyAttribute(const rapidxml::xml_node<>* node);
/// An effect looked for an emitter (key empty) or for a uniform key of one, and found it or not.
void noteShaderLookup(const std::string& emitter, const std::string& key, bool found);
