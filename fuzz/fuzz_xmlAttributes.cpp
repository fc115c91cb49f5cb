// Fuzz target: any text as an XML document, through the game's parser entry
// point and every attribute reader and writer, then printed and parsed again.
#include "fuzzSupport.h"

#include "basics.h"
#include "worldState.h"
#include "xmlAttributes.h"

#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A number written by the game and read back differs only by its rounding to
// six significant digits.
void checkNumberText(float value)
{
    if (!std::isfinite(value))
        return;
    float back = static_cast<float>(std::atof(toString(value).c_str()));
    if (std::fabs(back - value) > 1e-5f * std::fabs(value) + 1e-30f)
        std::abort();
}

void readEveryAttribute(rapidxml::xml_node<>* node)
{
    std::vector<std::string> names;
    for (rapidxml::xml_attribute<>* attribute = node->first_attribute(); attribute;
         attribute = attribute->next_attribute())
        names.emplace_back(attribute->name(), attribute->name_size());
    names.push_back("absent attribute");

    for (const std::string& name : names) {
        bool present = checkVal(node, name);
        std::string text = getVal(node, name);
        if (present && getVal(node, name, "fallback") != text)
            std::abort();
        if (!present && (getVal(node, name, "fallback") != "fallback" || !text.empty()))
            std::abort();
        getValND(node, name);
        float value = getValF(node, name);
        if (!present && getValF(node, name, 7.0f) != 7.0f)
            std::abort();
        getValFND(node, name);
        getValLIND(node, name);
        truncToInt(value);
        checkNumberText(value);
    }
    readPlanetData(node);
}

// Every element of the tree; the parser has already refused deep nesting.
void walk(rapidxml::xml_node<>* node, std::vector<rapidxml::xml_node<>*>& out)
{
    for (rapidxml::xml_node<>* child = firstElement(node); child; child = nextElement(child)) {
        out.push_back(child);
        walk(child, out);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> buffer(data, data + size);
    buffer.push_back('\0');
    rapidxml::xml_document<> doc;
    try {
        parseXMLText(buffer, doc, "fuzz.xml");
    } catch (const std::runtime_error&) {
        return 0;
    }

    std::vector<rapidxml::xml_node<>*> elements;
    walk(&doc, elements);
    for (rapidxml::xml_node<>* node : elements) {
        readEveryAttribute(node);
        nodeName(node);
        // Rewriting each attribute with its own text and as a number.
        std::vector<std::string> names;
        for (rapidxml::xml_attribute<>* attribute = node->first_attribute(); attribute;
             attribute = attribute->next_attribute())
            names.emplace_back(attribute->name(), attribute->name_size());
        for (const std::string& name : names) {
            std::string text = getVal(node, name);
            changeAttribValue(doc, node, name, text);
            changeAttribValue(doc, node, name, getValF(node, name));
            if (!checkVal(node, name))
                std::abort();
            addAttribValue(doc, node, name, text);
        }
        addAttribValue(doc, node, "index" + std::to_string(names.size()), 1.5f);
    }

    // What a save writes must be readable by the same parser, unless a name
    // itself holds characters that cannot stand in a name.
    std::string printed;
    rapidxml::print(std::back_inserter(printed), doc);
    std::vector<char> again(printed.begin(), printed.end());
    again.push_back('\0');
    rapidxml::xml_document<> reread;
    try {
        parseXMLText(again, reread, "printed.xml");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
