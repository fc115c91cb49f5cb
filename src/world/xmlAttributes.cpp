// Attribute readers and writers over RapidXML, and the whole-file loader that
// every data and save file goes through.
#include "xmlAttributes.h"

#include "basics.h"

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
    return node->first_attribute(name.c_str(), name.size());
}

// atof, narrowed to float.
float textToFloat(const std::string& text)
{
    return static_cast<float>(std::atof(text.c_str()));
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
    rapidxml::xml_node<>* child = node->first_node(name);
    while (child && child->type() != rapidxml::node_element)
        child = child->next_sibling(name);
    return child;
}

rapidxml::xml_node<>* nextElement(rapidxml::xml_node<>* node, const char* name)
{
    if (!node)
        return nullptr;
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
        std::cout << "Error, XML value " << name << " not present, and is required" << std::endl;
        return "";
    }
    return getVal(node, name);
}

float getValF(rapidxml::xml_node<>* node, const std::string& name)
{
    return textToFloat(getVal(node, name));
}

float getValF(rapidxml::xml_node<>* node, const std::string& name, float fallback)
{
    if (!checkVal(node, name))
        return fallback;
    return textToFloat(getVal(node, name));
}

float getValFND(rapidxml::xml_node<>* node, const std::string& name)
{
    return textToFloat(getValND(node, name));
}

int32_t getValLIND(rapidxml::xml_node<>* node, const std::string& name)
{
    return textToInt(getValND(node, name));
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
    try {
        doc.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error& error) {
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
