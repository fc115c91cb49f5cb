// Reading and writing XML attributes: the one place that decides how a missing
// value behaves, how text becomes a number and how a number becomes text.
#pragma once

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Walking elements: text content carries no data in the game's files, so the
// walks see element children only.

/// The first element child of node (of that name, when a name is given); null for none or a null node.
rapidxml::xml_node<>* firstElement(rapidxml::xml_node<>* node, const char* name = nullptr);
/// The next element sibling of node (of that name, when a name is given); null for none.
rapidxml::xml_node<>* nextElement(rapidxml::xml_node<>* node, const char* name = nullptr);
/// The element's name as a string.
std::string nodeName(rapidxml::xml_node<>* node);
/// True when the node's name is exactly name.
bool isNamed(rapidxml::xml_node<>* node, const char* name);

// Readers take the element (a null element reads as having no attributes) and
// the exact, case-sensitive attribute name; only the first attribute of that
// name counts. Numbers parse like atof / atol: leading blanks skipped, the
// longest numeric prefix used, no prefix gives 0.

/// True when the element has an attribute of that name.
bool checkVal(rapidxml::xml_node<>* node, const std::string& name);
/// The attribute's text, "" when absent.
std::string getVal(rapidxml::xml_node<>* node, const std::string& name);
/// The attribute's text, or the given default when absent.
std::string getVal(rapidxml::xml_node<>* node, const std::string& name, const std::string& fallback);
/// The attribute's text; when absent, says so on standard output and gives "".
std::string getValND(rapidxml::xml_node<>* node, const std::string& name);
/// The attribute read as a float, 0 when absent.
float getValF(rapidxml::xml_node<>* node, const std::string& name);
/// The attribute read as a float, or the given default when absent.
float getValF(rapidxml::xml_node<>* node, const std::string& name, float fallback);
/// The attribute read as a float; when absent, says so and gives 0.
float getValFND(rapidxml::xml_node<>* node, const std::string& name);
/// The attribute read as a 32-bit integer (atol); when absent, says so and gives 0.
int32_t getValLIND(rapidxml::xml_node<>* node, const std::string& name);
/// The attribute read as a double (atof, not narrowed), 0 when absent: for whole
/// numbers, which a float would round beyond 2^24.
double getValD(rapidxml::xml_node<>* node, const std::string& name);
/// The attribute read as a double; when absent, says so and gives 0.
double getValDND(rapidxml::xml_node<>* node, const std::string& name);

/// A read number stored in an integer field: truncated toward zero; NaN gives 0
/// and values beyond the 32-bit range stop at its ends, so bad data stays defined.
int32_t truncToInt(double value);
/// The same for an unsigned field: what is negative or not a number gives 0.
uint32_t truncToUint(double value);
/// truncToInt of a value read from the element's attribute; while checking, a
/// value beyond the 32-bit range is reported as held to it.
int32_t readWholeNumber(rapidxml::xml_node<>* node, const char* name, double value);

// One numeric attribute of a record read from an element: it lands either in
// a float field or in an integer field (read as a float and truncated). Tables
// of these describe a record's attributes once for every reader and writer.
template <typename Record>
struct attributeField {
    const char* attribute;
    float Record::*floatField;
    int32_t Record::*intField;
};

/// Overwrites each field of the table whose attribute the element has; absent
/// attributes leave the record's value (its default) as it is.
template <typename Record, size_t N>
void readPresentFields(rapidxml::xml_node<>* node, Record& record, const attributeField<Record> (&fields)[N])
{
    for (const attributeField<Record>& field : fields) {
        if (!checkVal(node, field.attribute))
            continue;
        if (field.floatField)
            record.*field.floatField = getValF(node, field.attribute);
        else
            record.*field.intField = readWholeNumber(node, field.attribute, getValD(node, field.attribute));
    }
}

// Writers copy names and values into the document's own storage, so callers
// may pass temporaries. Numbers are written with toString (six significant
// digits, general notation).

/// Appends name = toString(value); never removes an existing attribute.
void addAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const char* name, float value);
/// Appends name = value; never removes an existing attribute.
void addAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const char* name, const std::string& value);
/// Appends name = toString(value), for names built at run time ("index" + n).
void addAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, float value);
/// Appends name = value, for names built at run time.
void addAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, const std::string& value);
/// Appends name = the whole number in decimal, every digit kept (below a million
/// the same text toString gives).
void addAttribWhole(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, int64_t value);

/// True when text, read as UTF-8, is an XML name (letters of any script, digits,
/// '_', ':', '-', '.' and combining marks, not starting with a digit, '-', '.' or
/// a mark). The printer writes names as they are, so only these read back.
bool isXMLName(const std::string& text);

/// Replaces the attribute's value: the old one is unlinked and the new one goes at the end.
void changeAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, const char* value);
/// Replaces the attribute's value with a text.
void changeAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, const std::string& value);
/// Replaces the attribute's value with toString(value).
void changeAttribValue(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, float value);
/// Replaces the attribute's value with the whole number in decimal.
void changeAttribWhole(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* node, const std::string& name, int64_t value);

// No data or save file of the game nests deeper than a handful of levels; the
// parser recurses once per level, so a pathological file could otherwise run
// the stack out before it gives any message.
const int XMLNESTINGLIMIT = 1000;

// What the parser reaches in a text: the deepest element level it enters
// before it finishes or stops, and the message and place of the error it
// stops with (null when it parses the whole text).
struct xmlNestingScan {
    int depth = 0;
    const char* error = nullptr;
    const char* where = nullptr;
};

/// Walks a zero-terminated text as the parser does, without recursing or building
/// anything; gives up once the depth passes limit (the depth then shows it).
xmlNestingScan scanXMLNesting(const char* text, int limit);

/// Reads a whole file into buffer (zero-terminated) and parses it in place into
/// doc with the default flags. Throws std::runtime_error with "cannot open file "
/// + name when it cannot be read, or with the parser's message followed by
/// " in " + name when it is not well-formed XML.
void loadXMLFile(const std::string& fileName, std::vector<char>& buffer, rapidxml::xml_document<>& doc);
/// Reads a whole file into a zero-terminated buffer; throws std::runtime_error
/// "cannot open file " + name when it cannot be read.
std::vector<char> readXMLText(const std::string& fileName);
/// Parses a zero-terminated buffer in place; throws std::runtime_error with the
/// parser's message followed by " in " + name when it is not well-formed, or with
/// "elements nested too deeply in " + name, before parsing, when its elements nest
/// deeper than XMLNESTINGLIMIT.
void parseXMLText(std::vector<char>& buffer, rapidxml::xml_document<>& doc, const std::string& fileName);
