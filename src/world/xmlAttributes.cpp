// Attribute readers and writers over RapidXML, and the whole-file loader that
// every data and save file goes through.
#include "xmlAttributes.h"

#include "basics.h"
#include "dataReport.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace {

// Every reader here, and replaceAttribute, looks attributes up through this function. A null
// element gives null, which is how the readers come to treat it as an element without attributes.
rapidxml::xml_attribute<>* findAttribute(rapidxml::xml_node<>* node, const std::string& name)
{
    if (!node)
        return nullptr;
    // Noted before the lookup, so a name is recorded as asked for whether or not the element has
    // it.
    noteAttributeAsked(node, name.c_str(), name.size());
    return node->first_attribute(name.c_str(), name.size());
}

std::string attributeName(const rapidxml::xml_attribute<>* attribute)
{
    return std::string(attribute->name(), attribute->name_size());
}

std::string attributeText(const rapidxml::xml_attribute<>* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

// While checking: a number that is no number at all, or that has more after
// it, reads as what atof makes of it, which is seldom what was meant.
void checkNumberText(rapidxml::xml_node<>* node, rapidxml::xml_attribute<>* attribute, const std::string& text)
{
    // Costs nothing in normal play: the number is parsed this second time only while data is being
    // checked.
    if (!checkingData())
        return;
    const char* start = text.c_str();
    char* end = nullptr;
    double value = std::strtod(start, &end);
    std::string quoted = attributeName(attribute) + "=\"" + text + "\"";
    // strtod leaves end at start when it finds no numeric prefix, so an empty value lands here as
    // well as a word.
    if (end == start) {
        reportData(placeOf(node, attribute), dataSeverity::error, quoted + " is not a number: read as 0", "");
        return;
    }
    // Trailing blanks are skipped so that "12 " passes, while "12px" is reported and still reads
    // as 12. The cast is needed because isspace is undefined for negative char values.
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end)
        reportData(placeOf(node, attribute), dataSeverity::warning,
                   quoted + " has text after its number: read as " + toString(static_cast<float>(value)), "");
}

// atof of the attribute's text (0 when absent). What is not finite at the
// precision it is kept in ("nan", "inf", 1e39 for a float) reads as 0 with a
// line naming the attribute and its file, so that no such number reaches the game.
double readNumber(rapidxml::xml_node<>* node, rapidxml::xml_attribute<>* attribute, bool asFloat)
{
    if (!attribute)
        return 0.0;
    std::string text = attributeText(attribute);
    checkNumberText(node, attribute, text);
    double value = std::atof(text.c_str());
    // The test is made at the precision the caller will keep: 1e39 is finite as a double but
    // becomes infinite as a float, so it is refused for a float and accepted for a double.
    if (asFloat ? std::isfinite(static_cast<float>(value)) : std::isfinite(value))
        return value;
    std::string name = attributeName(attribute);
    std::string file = documentFile(node);
    reportData(placeOf(node, attribute), dataSeverity::error,
               name + "=\"" + text + "\" is not a finite number: read as 0",
               "Error, attribute " + name + (file.empty() ? "" : " in " + file) + " is not a finite number, read as 0");
    return 0.0;
}

float readFloat(rapidxml::xml_node<>* node, rapidxml::xml_attribute<>* attribute)
{
    // Passing true makes readNumber test the narrowed value, so this cast cannot turn a large
    // double into infinity.
    return static_cast<float>(readNumber(node, attribute, true));
}

// atol into 32 bits; strtol is used because it has a defined result on
// overflow, which is then held to the 32-bit range.
int32_t textToInt(const std::string& text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
    // Matters where long is 64 bits wide: "3000000000" parses whole and is then held to
    // 2147483647. Where long has 32 bits, strtol has already stopped at the same ends.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void appendAttribute(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node,
                     const std::string& name, const std::string& value)
{
    if (!node)
        return;
    // The size includes the terminating zero, so it is at least 1 even for empty text; RapidXML
    // takes a size of 0 as a request to measure the string itself. The copies live in the
    // document's pool until it is cleared.
    char* storedName = doc.allocate_string(name.c_str(), name.size() + 1);
    char* storedValue = doc.allocate_string(value.c_str(), value.size() + 1);
    // The lengths passed leave the terminator out. For an empty value RapidXML measures the text
    // instead, which works because the copy is zero-terminated.
    node->append_attribute(doc.allocate_attribute(storedName, storedValue, name.size(), value.size()));
}

void replaceAttribute(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node,
                      const std::string& name, const std::string& value)
{
    if (!node)
        return;
    // The old attribute must go first: lookups return the first match, so a new one appended
    // behind it would not be seen. Just one is unlinked, and its memory stays in the document's
    // pool.
    if (rapidxml::xml_attribute<>* old = findAttribute(node, name))
        node->remove_attribute(old);
    appendAttribute(doc, node, name, value);
}

// The next character of UTF-8 text at position at, which moves past it; -1
// for a malformed sequence (a stray or missing continuation byte, an overlong
// form, a surrogate or a code beyond Unicode).
long nextCodePoint(const std::string& text, size_t& at)
{
    unsigned char first = static_cast<unsigned char>(text[at++]);
    if (first < 0x80)
        return first;
    // The lead byte tells how many bytes follow. A byte from 0x80 to 0xBF is itself a continuation
    // and gives 0, which is refused below.
    int continuations = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (continuations == 0 || first > 0xF4)
        return -1;
    // Keeps the payload bits of the lead byte: five, four or three for one, two or three
    // continuations. For the bytes C3 A9 this leaves 3, and the loop makes it (3 << 6) | 0x29 =
    // 0xE9.
    long code = first & (0x3F >> continuations);
    for (int i = 0; i < continuations; ++i) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    // The smallest code that needs each number of continuations; anything lower is an overlong
    // form. C0 80 decodes to 0, which is below 0x80, and is refused.
    const long smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[continuations] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return code;
}

// The characters that may begin an XML name, and those that may only follow.
bool isNameStart(long c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Wider than isNameStart by digits, '-', '.', the middle dot and combining marks, so "a1" can be a
// name and "1a" cannot.
bool isNameChar(long c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

rapidxml::xml_node<>* firstElement(rapidxml::xml_node<>* node, const char* name)
{
    if (!node)
        return nullptr;
    noteChildAsked(node, name);
    rapidxml::xml_node<>* child = node->first_node(name);
    // With the default parse flags RapidXML keeps text as data nodes among the children, so a walk
    // without a name would otherwise stop on them.
    while (child && child->type() != rapidxml::node_element)
        child = child->next_sibling(name);
    return child;
}

// The node must still be attached to a parent, since RapidXML asserts one when asked for a
// sibling.
rapidxml::xml_node<>* nextElement(rapidxml::xml_node<>* node, const char* name)
{
    if (!node)
        return nullptr;
    // Noted on the parent, because asking for a sibling is asking which children the parent has.
    noteChildAsked(node->parent(), name);
    rapidxml::xml_node<>* sibling = node->next_sibling(name);
    while (sibling && sibling->type() != rapidxml::node_element)
        sibling = sibling->next_sibling(name);
    return sibling;
}

std::string nodeName(rapidxml::xml_node<>* node)
{
    if (!node)
        return "";
    return std::string(node->name(), node->name_size());
}

// A null node has the name "", so it matches no real element name. The comparison is
// case-sensitive.
bool isNamed(rapidxml::xml_node<>* node, const char* name)
{
    if (node)
        noteChildAsked(node->parent(), name);
    return nodeName(node) == name;
}

// An attribute that is present but empty counts as present.
bool checkVal(rapidxml::xml_node<>* node, const std::string& name)
{
    return findAttribute(node, name) != nullptr;
}

std::string getVal(rapidxml::xml_node<>* node, const std::string& name)
{
    rapidxml::xml_attribute<>* attribute = findAttribute(node, name);
    if (!attribute)
        return "";
    return std::string(attribute->value(), attribute->value_size());
}

std::string getVal(rapidxml::xml_node<>* node, const std::string& name, const std::string& fallback)
{
    // The default stands in for a missing attribute, not an empty one: name="" gives "".
    if (!checkVal(node, name))
        return fallback;
    return getVal(node, name);
}

std::string getValND(rapidxml::xml_node<>* node, const std::string& name)
{
    if (!checkVal(node, name)) {
        // The report does not stop the load; the caller goes on with an empty text, which the
        // numeric readers turn into 0.
        reportData(placeOf(node), dataSeverity::error, "<" + nodeName(node) + "> lacks the attribute " + name,
                   "Error, XML value " + name + " not present, and is required");
        return "";
    }
    return getVal(node, name);
}

float getValF(rapidxml::xml_node<>* node, const std::string& name)
{
    return readFloat(node, findAttribute(node, name));
}

float getValF(rapidxml::xml_node<>* node, const std::string& name, float fallback)
{
    rapidxml::xml_attribute<>* attribute = findAttribute(node, name);
    // Absence is tested before parsing, so text that is not a number gives 0 and not the default.
    if (!attribute)
        return fallback;
    return readFloat(node, attribute);
}

float getValFND(rapidxml::xml_node<>* node, const std::string& name)
{
    // Called just for its report of a missing attribute; the text is dropped, and readFloat then
    // turns the null attribute into 0.
    getValND(node, name);
    return readFloat(node, findAttribute(node, name));
}

int32_t getValLIND(rapidxml::xml_node<>* node, const std::string& name)
{
    std::string text = getValND(node, name);
    // The integer path bypasses readNumber, so the text is checked here. A missing attribute is
    // skipped because getValND has already reported it.
    if (rapidxml::xml_attribute<>* attribute = findAttribute(node, name))
        checkNumberText(node, attribute, text);
    return textToInt(text);
}

double getValD(rapidxml::xml_node<>* node, const std::string& name)
{
    return readNumber(node, findAttribute(node, name), false);
}

double getValDND(rapidxml::xml_node<>* node, const std::string& name)
{
    getValND(node, name);
    return readNumber(node, findAttribute(node, name), false);
}

// The limits are compared as doubles before the cast, because converting an out-of-range double to
// an integer is undefined. So 5e9 gives 2147483647 and -3.9 gives -3.
int32_t truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t truncToUint(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up as 0.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

int32_t readWholeNumber(rapidxml::xml_node<>* node, const char* name, double value)
{
    int32_t whole = truncToInt(value);
        // The text is parsed afresh to see the number as written. Outside checking this is 0,
        // which lies in range, so nothing is reported.
        double exact = checkingData() ? std::atof(getVal(node, name).c_str()) : 0.0;
    // Infinite and NaN texts are left out, since readNumber reports those itself. A text of 3e9 is
    // reported here as held to 2147483647.
    if (std::isfinite(exact) && (exact > 2147483647.0 || exact < -2147483648.0))
        reportData(placeOf(node, node ? node->first_attribute(name) : nullptr), dataSeverity::error,
                   std::string(name) + "=\"" + getVal(node, name) + "\" is beyond a whole number's range: held to " +
                       std::to_string(whole),
                   "");
    return whole;
}

void addAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const char* name, float value)
{
    appendAttribute(doc, node, name, toString(value));
}

void addAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const char* name, const std::string& value)
{
    appendAttribute(doc, node, name, value);
}

void addAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, float value)
{
    appendAttribute(doc, node, name, toString(value));
}

void addAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, const std::string& value)
{
    appendAttribute(doc, node, name, value);
}

// Takes the integer straight to decimal text: 1234567 stays whole, where six significant digits
// would lose the last one.
void addAttribWhole(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, int64_t value)
{
    appendAttribute(doc, node, name, std::to_string(value));
}

bool isXMLName(const std::string& text)
{
    if (text.empty())
        return false;
    for (size_t at = 0; at < text.size();) {
        // Must be taken before nextCodePoint moves the position. That call consumes at least one
        // byte, so the loop ends.
        bool first = at == 0;
        long c = nextCodePoint(text, at);
        if (c < 0 || !(first ? isNameStart(c) : isNameChar(c)))
            return false;
    }
    return true;
}

void changeAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, const char* value)
{
    // A null value is written as empty text, since building a std::string from a null pointer is
    // undefined.
    replaceAttribute(doc, node, name, value ? value : "");
}

void changeAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, const std::string& value)
{
    replaceAttribute(doc, node, name, value);
}

void changeAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, float value)
{
    replaceAttribute(doc, node, name, toString(value));
}

void changeAttribWhole(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, int64_t value)
{
    replaceAttribute(doc, node, name, std::to_string(value));
}

std::vector<char> readXMLText(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open file " + fileName);
    // Read in blocks rather than a character at a time.
    std::vector<char> buffer;
    char block[16384];
    // The last, partial block makes read fail but still sets gcount, so it is kept. A file of
    // 20000 bytes comes in as 16384, then 3616, and the next pass gets 0 and stops.
    while (file.read(block, sizeof block) || file.gcount() > 0)
        buffer.insert(buffer.end(), block, block + file.gcount());
    // Reaching the end sets the eof and fail flags but not bad, so this catches real read errors
    // and not the normal end.
    if (file.bad())
        throw std::runtime_error("cannot open file " + fileName);
    buffer.push_back('\0');
    return buffer;
}

// The parsed tree points into buffer, which must therefore outlive doc's contents and must not be
// resized or changed while they are in use.
void parseXMLText(std::vector<char>& buffer, rapidxml::xml_document<>& doc, const std::string& fileName)
{
    if (buffer.empty() || buffer.back() != '\0')
        buffer.push_back('\0');
    // Has to run before the parser, which recurses once per level. A depth of exactly 1000 is
    // accepted and 1001 is refused.
    if (scanXMLNesting(buffer.data(), XMLNESTINGLIMIT).depth > XMLNESTINGLIMIT)
        throw std::runtime_error("elements nested too deeply in " + fileName);
    // Done before parsing, because the parser writes terminators and expanded entities into this
    // same buffer. The size passed leaves out the final zero.
    noteDocumentText(doc, buffer.data(), buffer.size() - 1, fileName);
    try {
        doc.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error& error) {
        // The parser's error position points into buffer, so subtracting its start gives the
        // offset to report.
        reportData(placeAtOffset(doc, static_cast<size_t>(error.where<char>() - buffer.data())), dataSeverity::error,
                   error.what(), "");
        // Drops the half-built tree, so a caller that catches the exception finds an empty
        // document.
        doc.clear();
        throw std::runtime_error(std::string(error.what()) + " in " + fileName);
    }
}

void loadXMLFile(const std::string& fileName, std::vector<char>& buffer, rapidxml::xml_document<>& doc)
{
    // Read into a local first: if the file cannot be read, the exception leaves doc and buffer as
    // they were. A parse failure comes later, when the old contents are already gone.
    std::vector<char> text = readXMLText(fileName);
    // The old nodes point into the old text, so they are cleared before the swap; that text is
    // freed when this function returns.
    doc.clear();
    buffer.swap(text);
    parseXMLText(buffer, doc, fileName);
}
