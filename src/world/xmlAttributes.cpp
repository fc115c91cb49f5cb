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

// No data or save file of the game nests deeper than a handful of levels; the
// parser recurses once per level, so a pathological file could otherwise run
// the stack out before it gives any message.
const int MAXNESTING = 1000;

rapidxml::xml_attribute<>* findAttribute(rapidxml::xml_node<>* node, const std::string& name)
{
    if (!node)
        return nullptr;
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
    if (!checkingData())
        return;
    const char* start = text.c_str();
    char* end = nullptr;
    double value = std::strtod(start, &end);
    std::string quoted = attributeName(attribute) + "=\"" + text + "\"";
    if (end == start) {
        reportData(placeOf(node, attribute), dataSeverity::error, quoted + " is not a number: read as 0", "");
        return;
    }
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end)
        reportData(placeOf(node, attribute), dataSeverity::warning,
                   quoted + " has text after its number: read as " + toString(static_cast<float>(value)), "");
}

// atof of the attribute's text, narrowed to float (0 when absent). What is not
// a finite float ("nan", "inf", 1e39) reads as 0 with a line naming the
// attribute and its file, so that no such number reaches the game.
float readFloat(rapidxml::xml_node<>* node, rapidxml::xml_attribute<>* attribute)
{
    if (!attribute)
        return 0.0f;
    std::string text = attributeText(attribute);
    checkNumberText(node, attribute, text);
    float value = static_cast<float>(std::atof(text.c_str()));
    if (std::isfinite(value))
        return value;
    std::string name = attributeName(attribute);
    std::string file = documentFile(node);
    reportData(placeOf(node, attribute), dataSeverity::error,
               name + "=\"" + text + "\" is not a finite number: read as 0",
               "Error, attribute " + name + (file.empty() ? "" : " in " + file) + " is not a finite number, read as 0");
    return 0.0f;
}

// atol into 32 bits; strtol is used because it has a defined result on
// overflow, which is then held to the 32-bit range.
int32_t textToInt(const std::string& text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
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
    char* storedName = doc.allocate_string(name.c_str(), name.size() + 1);
    char* storedValue = doc.allocate_string(value.c_str(), value.size() + 1);
    node->append_attribute(doc.allocate_attribute(storedName, storedValue, name.size(), value.size()));
}

void replaceAttribute(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node,
                      const std::string& name, const std::string& value)
{
    if (!node)
        return;
    if (rapidxml::xml_attribute<>* old = findAttribute(node, name))
        node->remove_attribute(old);
    appendAttribute(doc, node, name, value);
}

// Deepest element nesting of the text, skipping comments, declarations and
// quoted attribute values; stops counting once the limit is passed.
int nestingDepth(const std::vector<char>& buffer)
{
    const char* p = buffer.data();
    int depth = 0;
    int deepest = 0;
    while (*p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        ++p;
        if (*p == '!' || *p == '?') {
            const char* end = nullptr;
            if (p[0] == '!' && p[1] == '-' && p[2] == '-')
                end = std::strstr(p, "-->");
            else if (std::strncmp(p, "![CDATA[", 8) == 0)
                end = std::strstr(p, "]]>");
            else
                end = std::strchr(p, '>');
            if (!end)
                break;
            p = end + 1;
            continue;
        }
        bool closing = (*p == '/');
        // The element's name comes first, and the parser lets it hold '=' and
        // quotes too (it ends only at blanks, '/', '>' or '?'), so attributes
        // and their quoted values can only follow it.
        if (closing)
            ++p;
        while (*p && !std::strchr(" \t\n\r/>?", *p))
            ++p;
        // Only a quote right after '=' opens an attribute value: the parser
        // takes quotes anywhere else in a tag as part of a name.
        char quote = 0;
        char previous = 0;
        char lastSeen = 0;
        while (*p && (quote || *p != '>')) {
            if (quote) {
                if (*p == quote)
                    quote = 0;
            } else if ((*p == '"' || *p == '\'') && lastSeen == '=') {
                quote = *p;
            }
            if (!std::isspace(static_cast<unsigned char>(*p)))
                lastSeen = *p;
            previous = *p;
            ++p;
        }
        if (closing)
            --depth;
        else if (previous != '/' && ++depth > deepest)
            deepest = depth;
        if (deepest > MAXNESTING)
            break;
        if (*p)
            ++p;
    }
    return deepest;
}

} // namespace

rapidxml::xml_node<>* firstElement(rapidxml::xml_node<>* node, const char* name)
{
    if (!node)
        return nullptr;
    noteChildAsked(node, name);
    rapidxml::xml_node<>* child = node->first_node(name);
    while (child && child->type() != rapidxml::node_element)
        child = child->next_sibling(name);
    return child;
}

rapidxml::xml_node<>* nextElement(rapidxml::xml_node<>* node, const char* name)
{
    if (!node)
        return nullptr;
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

bool isNamed(rapidxml::xml_node<>* node, const char* name)
{
    if (node)
        noteChildAsked(node->parent(), name);
    return nodeName(node) == name;
}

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
    if (!checkVal(node, name))
        return fallback;
    return getVal(node, name);
}

std::string getValND(rapidxml::xml_node<>* node, const std::string& name)
{
    if (!checkVal(node, name)) {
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
    if (!attribute)
        return fallback;
    return readFloat(node, attribute);
}

float getValFND(rapidxml::xml_node<>* node, const std::string& name)
{
    getValND(node, name);
    return readFloat(node, findAttribute(node, name));
}

int32_t getValLIND(rapidxml::xml_node<>* node, const std::string& name)
{
    std::string text = getValND(node, name);
    if (rapidxml::xml_attribute<>* attribute = findAttribute(node, name))
        checkNumberText(node, attribute, text);
    return textToInt(text);
}

int32_t truncToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t readWholeNumber(rapidxml::xml_node<>* node, const char* name, float value)
{
    int32_t whole = truncToInt(value);
    // The text itself, since the float may have rounded a value at the edge over it.
    double exact = checkingData() ? std::atof(getVal(node, name).c_str()) : 0.0;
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

void changeAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, const char* value)
{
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

std::vector<char> readXMLText(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open file " + fileName);
    std::vector<char> buffer((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw std::runtime_error("cannot open file " + fileName);
    buffer.push_back('\0');
    return buffer;
}

void parseXMLText(std::vector<char>& buffer, rapidxml::xml_document<>& doc, const std::string& fileName)
{
    if (buffer.empty() || buffer.back() != '\0')
        buffer.push_back('\0');
    if (nestingDepth(buffer) > MAXNESTING)
        throw std::runtime_error("elements nested too deeply in " + fileName);
    noteDocumentText(doc, buffer.data(), buffer.size() - 1, fileName);
    try {
        doc.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error& error) {
        reportData(placeAtOffset(doc, static_cast<size_t>(error.where<char>() - buffer.data())), dataSeverity::error,
                   error.what(), "");
        doc.clear();
        throw std::runtime_error(std::string(error.what()) + " in " + fileName);
    }
}

void loadXMLFile(const std::string& fileName, std::vector<char>& buffer, rapidxml::xml_document<>& doc)
{
    std::vector<char> text = readXMLText(fileName);
    doc.clear();
    buffer.swap(text);
    parseXMLText(buffer, doc, fileName);
}
