// The reporting place of the data readers and loaders: documents traced back
// to their files and lines, the game's lines or the checker's list, and the
// record of the names the readers look for.
#include "dataReport.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <utility>

namespace {

// A parsed text: where it lies in memory and, while checking, where its lines
// start, taken before the parse (which overwrites some line ends with terminators).
struct documentText {
    std::string file;
    // Borrowed, not owned, and only compared with other pointers. Names are located by their
    // address inside this text, so it has to be the same buffer the document was parsed from.
    const char* start = nullptr;
    size_t size = 0;
    // Ascending offsets, the first being 0, so the count of starts at or before an offset is its
    // line number, counted from 1.
    std::vector<size_t> lineStarts;
};

// Keyed by the document's address. Nothing here erases an entry; noting a text again for the same
// address overwrites it.
std::map<const rapidxml::xml_document<>*, documentText> texts;
// Null while the game plays; whether it is set decides where reports go and whether names are
// recorded.
dataCheckSession* session = nullptr;
rapidxml::xml_node<>* currentElement = nullptr;

// Elements alike: the same document and the same path of names from its root.
typedef std::pair<const void*, std::string> elementKind;
std::map<elementKind, std::set<std::string>> childNames;
std::map<elementKind, std::set<std::string>> attributeNames;
std::set<elementKind> anyAttribute;
// Handed out by reference when no name was asked for, so the lookups needn't insert an empty set.
const std::set<std::string> NONAMES;

const rapidxml::xml_document<>* documentOf(const rapidxml::xml_node<>* node)
{
    return node ? node->document() : nullptr;
}

// Builds the path from the node upwards: a "b" inside a root "a" gives "/a/b". Siblings of one
// name share a kind, so a name asked of one counts for them all.
elementKind kindOf(const rapidxml::xml_node<>* node)
{
    std::string path;
    for (const rapidxml::xml_node<>* n = node; n && n->type() != rapidxml::node_document; n = n->parent())
        path = "/" + std::string(n->name(), n->name_size()) + path;
    return {documentOf(node), path};
}

const documentText* textOf(const rapidxml::xml_document<>* doc)
{
    auto found = texts.find(doc);
    return found == texts.end() ? nullptr : &found->second;
}

// Relies on rapidxml's names pointing into the parsed text. A name stored elsewhere fails the
// range test and gets the file without a computed line.
dataPlace placeOfPointer(const rapidxml::xml_node<>* node, const char* where)
{
    dataPlace place;
    const documentText* text = textOf(documentOf(node));
    if (!text)
        return place;
    place.file = text->file;
    if (where >= text->start && where < text->start + text->size)
        place = placeAtOffset(*documentOf(node), static_cast<size_t>(where - text->start));
    return place;
}

} // namespace

void noteDocumentText(const rapidxml::xml_document<>& doc, const char* text, size_t size, const std::string& fileName)
{
    documentText& entry = texts[&doc];
    entry.file = fileName;
    entry.start = text;
    entry.size = size;
    // Only a check needs lines; a game needs no more than the file's name.
    entry.lineStarts.assign(1, 0);
    // Without a session the loop never runs, and the single start at 0 remains.
    for (size_t i = 0; session && i < size; ++i) {
        if (text[i] == '\n')
            entry.lineStarts.push_back(i + 1);
    }
}

std::string documentFile(const rapidxml::xml_node<>* node)
{
    const documentText* text = textOf(documentOf(node));
    return text ? text->file : std::string();
}

dataPlace placeAtOffset(const rapidxml::xml_document<>& doc, size_t offset)
{
    dataPlace place;
    const documentText* text = textOf(&doc);
    if (!text)
        return place;
    place.file = text->file;
    auto after = std::upper_bound(text->lineStarts.begin(), text->lineStarts.end(), offset);
    place.line = static_cast<int>(after - text->lineStarts.begin());
    return place;
}

dataPlace placeOf(const rapidxml::xml_node<>* node)
{
    return node ? placeOfPointer(node, node->name()) : dataPlace();
}

dataPlace placeOf(const rapidxml::xml_node<>* node, const rapidxml::xml_attribute<>* attribute)
{
    if (!attribute)
        return placeOf(node);
    return placeOfPointer(node, attribute->name());
}

// While checking, gameLine is ignored and an empty message reports nothing; in the game, only a
// non-empty gameLine is printed.
void reportData(const dataPlace& place, dataSeverity severity, const std::string& message,
                const std::string& gameLine)
{
    if (session) {
        if (!message.empty())
            session->add(place, severity, message);
        return;
    }
    if (!gameLine.empty())
        std::cout << gameLine << std::endl;
}

void reportData(dataSeverity severity, const std::string& message, const std::string& gameLine)
{
    // A check has no place to name without a current element, so the report is dropped. The game
    // still prints its line.
    if (session && !currentElement)
        return;
    reportData(placeOf(currentElement), severity, message, gameLine);
}

// Contexts nest: each remembers the element it replaced, so they must end in the reverse order of
// their making.
dataContext::dataContext(rapidxml::xml_node<>* node) : previous(currentElement) { currentElement = node; }

dataContext::~dataContext() { currentElement = previous; }

dataCheckSession::dataCheckSession(bool withGLContext) : withGL(withGLContext)
{
    // Only one session is current: a later one takes over, and the end of either leaves none.
    session = this;
    childNames.clear();
    attributeNames.clear();
    anyAttribute.clear();
}

dataCheckSession::~dataCheckSession()
{
    session = nullptr;
    // The keys hold document addresses, which a later document could reuse, so no record may
    // outlive its session.
    childNames.clear();
    attributeNames.clear();
    anyAttribute.clear();
}

void dataCheckSession::add(const dataPlace& place, dataSeverity severity, const std::string& message)
{
    found.push_back({place, severity, message});
}

// The reference points into the session's records, so it must not be used after the session ends.
const std::set<std::string>& dataCheckSession::childNamesAsked(const rapidxml::xml_node<>* parent)
{
    auto names = childNames.find(kindOf(parent));
    return names == childNames.end() ? NONAMES : names->second;
}

const std::set<std::string>& dataCheckSession::attributesAsked(const rapidxml::xml_node<>* node)
{
    auto names = attributeNames.find(kindOf(node));
    return names == attributeNames.end() ? NONAMES : names->second;
}

bool dataCheckSession::takesAnyAttribute(const rapidxml::xml_node<>* node)
{
    return anyAttribute.count(kindOf(node)) != 0;
}

bool checkingData() { return session != nullptr; }

// False in the game as well as in a check that has a context.
bool checkingWithoutGL() { return session && !session->withGL; }

void noteAttributeAsked(const rapidxml::xml_node<>* node, const char* name, size_t size)
{
    if (session && node)
        attributeNames[kindOf(node)].insert(std::string(name, size));
}

void noteChildAsked(const rapidxml::xml_node<>* parent, const char* name)
{
    if (session && parent && name)
        childNames[kindOf(parent)].insert(name);
}

void noteAnyAttribute(const rapidxml::xml_node<>* node)
{
    if (session && node)
        anyAttribute.insert(kindOf(node));
}

void noteShaderLookup(const std::string& emitter, const std::string& key, bool found)
{
    if (!session)
        return;
    session->lookups.insert({emitter, key});
    // A miss is recorded in both places, so lookups holds every pair asked for, found or not.
    if (!found)
        session->misses.insert({emitter, key});
}
