// The nesting guard of the XML parse entry: a walk over the text that follows
// the parser's grammar without recursing, to refuse deep nesting before the
// parser, which recurses once per level, could run out of stack on it.
#include "xmlAttributes.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>

namespace {

// The nesting guard walks the text by the parser's own grammar for parse<0>,
// construct by construct and with the parser's own character classes, so that
// it skips exactly what the parser skips (processing instructions, comments,
// CDATA, DOCTYPE with its internal subset, quoted attribute values with their
// character references) and stops where the parser would stop with an error.
// It keeps a counter where the parser recurses, so any nesting is safe to scan.
class nestingScanner {
public:
    nestingScanner(const char* text, int deepestAllowed) : p(text), limit(deepestAllowed) {}

    xmlNestingScan run()
    {
        // A UTF-8 byte order mark.
        if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
            static_cast<unsigned char>(p[2]) == 0xBF)
            p += 3;
        while (!stopped) {
            skipWhitespace();
            if (depth == 0) {
                // Between the document's top-level nodes.
                if (*p == '\0')
                    break;
                if (*p != '<') {
                    fail("expected <", p);
                    break;
                }
                ++p;
                node();
                continue;
            }
            // Inside an element's contents: data, a closing tag or a child.
            if (*p != '<' && *p != '\0') {
                if (!characterData(textChar))
                    break;
            }
            if (*p == '\0') {
                fail("unexpected end of data", p);
                break;
            }
            if (p[1] == '/') {
                p += 2;
                skipName();
                skipWhitespace();
                if (*p != '>') {
                    fail("expected >", p);
                    break;
                }
                ++p;
                --depth;
                continue;
            }
            ++p;
            node();
        }
        return result;
    }

private:
    using tables = rapidxml::internal::lookup_tables<0>;

    static bool whitespace(char c) { return tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0; }
    static bool nameChar(char c) { return tables::lookup_node_name[static_cast<unsigned char>(c)] != 0; }
    static bool attributeNameChar(char c) { return tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0; }
    static bool textChar(char c) { return tables::lookup_text[static_cast<unsigned char>(c)] != 0; }
    static bool singleQuotedChar(char c) { return tables::lookup_attribute_data_1[static_cast<unsigned char>(c)] != 0; }
    static bool doubleQuotedChar(char c) { return tables::lookup_attribute_data_2[static_cast<unsigned char>(c)] != 0; }

    void skipWhitespace()
    {
        while (whitespace(*p))
            ++p;
    }

    void skipName()
    {
        while (nameChar(*p))
            ++p;
    }

    void fail(const char* what, const char* where)
    {
        result.error = what;
        result.where = where;
        stopped = true;
    }

    // Skips to just after the terminator; the end of the text is an error.
    void skipPast(const char* terminator)
    {
        size_t length = std::strlen(terminator);
        while (std::strncmp(p, terminator, length) != 0) {
            if (*p == '\0') {
                fail("unexpected end of data", p);
                return;
            }
            ++p;
        }
        p += length;
    }

    // A node after its '<': the parser's dispatch on what follows.
    void node()
    {
        if (*p == '?') {
            ++p;
            if ((p[0] == 'x' || p[0] == 'X') && (p[1] == 'm' || p[1] == 'M') && (p[2] == 'l' || p[2] == 'L') &&
                whitespace(p[3]))
                p += 4;
            // The declaration and processing instructions both end at the first "?>".
            skipPast("?>");
            return;
        }
        if (*p == '!') {
            if (p[1] == '-' && p[2] == '-') {
                p += 3;
                skipPast("-->");
                return;
            }
            if (std::strncmp(p + 1, "[CDATA[", 7) == 0) {
                p += 8;
                skipPast("]]>");
                return;
            }
            if (std::strncmp(p + 1, "DOCTYPE", 7) == 0 && whitespace(p[8])) {
                p += 9;
                doctype();
                return;
            }
            // Any other "<!" is skipped to the next '>'.
            ++p;
            skipPast(">");
            return;
        }
        element();
    }

    // To the '>' that ends the DOCTYPE, with brackets of the internal subset
    // matched by depth and nothing else inside them looked at.
    void doctype()
    {
        while (*p != '>') {
            if (*p == '\0') {
                fail("unexpected end of data", p);
                return;
            }
            if (*p != '[') {
                ++p;
                continue;
            }
            ++p;
            int brackets = 1;
            while (brackets > 0) {
                if (*p == '[')
                    ++brackets;
                else if (*p == ']')
                    --brackets;
                else if (*p == '\0') {
                    fail("unexpected end of data", p);
                    return;
                }
                ++p;
            }
        }
        ++p;
    }

    // An element from its name on. The parser is one level deeper from here,
    // whether the element turns out empty or fails.
    void element()
    {
        if (depth + 1 > result.depth)
            result.depth = depth + 1;
        if (result.depth > limit) {
            stopped = true;
            return;
        }
        const char* name = p;
        skipName();
        if (p == name)
            return fail("expected element name", p);
        skipWhitespace();
        while (attributeNameChar(*p)) {
            ++p;
            while (attributeNameChar(*p))
                ++p;
            skipWhitespace();
            if (*p != '=')
                return fail("expected =", p);
            ++p;
            skipWhitespace();
            char quote = *p;
            if (quote != '\'' && quote != '"')
                return fail("expected ' or \"", p);
            ++p;
            if (!characterData(quote == '\'' ? singleQuotedChar : doubleQuotedChar))
                return;
            if (*p != quote)
                return fail("expected ' or \"", p);
            ++p;
            skipWhitespace();
        }
        if (*p == '>') {
            ++p;
            ++depth;
        } else if (*p == '/') {
            ++p;
            if (*p != '>')
                return fail("expected >", p);
            ++p;
        } else {
            fail("expected >", p);
        }
    }

    // Character data or an attribute value, up to the first character that is
    // not of the kind. The parser translates character references on the way
    // and fails on a numeric one without its ';' or beyond Unicode; its output
    // position, where it reports the latter, is followed as well.
    bool characterData(bool (*inData)(char))
    {
        while (*p != '&' && inData(*p))
            ++p;
        const char* out = p;
        while (inData(*p)) {
            if (*p == '&') {
                if (std::strncmp(p + 1, "amp;", 4) == 0 || std::strncmp(p + 1, "lt;", 3) == 0 ||
                    std::strncmp(p + 1, "gt;", 3) == 0 || std::strncmp(p + 1, "apos;", 5) == 0 ||
                    std::strncmp(p + 1, "quot;", 5) == 0) {
                    p = std::strchr(p, ';') + 1;
                    ++out;
                    continue;
                }
                if (p[1] == '#') {
                    bool hex = p[2] == 'x';
                    p += hex ? 3 : 2;
                    unsigned long code = 0;
                    for (unsigned char digit; (digit = tables::lookup_digits[static_cast<unsigned char>(*p)]) != 0xFF;
                         ++p)
                        code = code * (hex ? 16 : 10) + digit;
                    if (code >= 0x110000) {
                        fail("invalid numeric character entity", out);
                        return false;
                    }
                    out += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
                    if (*p != ';') {
                        fail("expected ;", p);
                        return false;
                    }
                    ++p;
                    continue;
                }
            }
            ++p;
            ++out;
        }
        return true;
    }

    const char* p;
    int limit;
    int depth = 0;
    bool stopped = false;
    xmlNestingScan result;
};

} // namespace

xmlNestingScan scanXMLNesting(const char* text, int limit)
{
    return nestingScanner(text, limit).run();
}
