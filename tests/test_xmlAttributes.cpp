// The attribute readers and writers, and the whole-file loader's failures.
#include "xmlAttributes.h"

#include "basics.h"
#include "testSupport.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml_print.hpp>

#include <climits>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace {

// A parsed inline fixture that owns its text.
struct Fixture {
    // RapidXML parses in place: it writes into the buffer, and the nodes point into it instead of
    // holding copies. The text therefore belongs to the fixture and is declared before the
    // document, so that it is destroyed after it.
    explicit Fixture(const std::string& xml) : text(xml.begin(), xml.end())
    {
        // The parser finds the end of its input by a zero byte, which a vector filled from the
        // string's characters does not have.
        text.push_back('\0');
        doc.parse<0>(text.data());
        node = doc.first_node();
    }
    std::vector<char> text;
    rapidxml::xml_document<> doc;
    rapidxml::xml_node<>* node;
};

// Gives "name=value" in document order with duplicates kept, so a test can check where an
// attribute ended up as well as what it holds.
std::vector<std::string> attributeList(rapidxml::xml_node<>* node)
{
    std::vector<std::string> result;
    for (rapidxml::xml_attribute<>* a = node->first_attribute(); a; a = a->next_attribute())
        result.push_back(std::string(a->name()) + "=" + a->value());
    return result;
}

// Printing escapes the special characters, and a Fixture made from the result decodes them again,
// which gives the tests a full round trip.
std::string printed(const rapidxml::xml_document<>& doc)
{
    std::string out;
    rapidxml::print(std::back_inserter(out), doc, 0);
    return out;
}

} // namespace

TEST(XmlAttributes, NumbersParseAsAtofAndAtol)
{
    // The longest leading number counts and the rest is ignored. For "3.5e2" the float reader
    // takes it all and gives 350, while the integer reader stops at the point and gives 3.
    // Integers beyond 32 bits end at the nearest limit.
    struct Case {
        const char* text;
        float asFloat;
        int32_t asInt;
    } cases[] = {
        {"3.5e2", 350.0f, 3},
        {"abc", 0.0f, 0},
        {"12abc", 12.0f, 12},
        {"1.23457e+06", 1234570.0f, 1},
        {"  -2.9", -2.9f, -2},
        {"", 0.0f, 0},
        {"+7", 7.0f, 7},
        {"99999999999", 99999999999.0f, INT32_MAX},
        {"-99999999999", -99999999999.0f, INT32_MIN},
    };
    for (const Case& c : cases) {
        Fixture f(std::string("<e v=\"") + c.text + "\"/>");
        EXPECT_FLOAT_EQ(getValF(f.node, "v"), c.asFloat) << c.text;
        // The default of 99 must not show up even for "abc" or the empty text: a value that is
        // present but not a number reads as 0, and the default is for absent attributes.
        EXPECT_FLOAT_EQ(getValF(f.node, "v", 99.0f), c.asFloat) << c.text;
        EXPECT_FLOAT_EQ(getValFND(f.node, "v"), c.asFloat) << c.text;
        EXPECT_EQ(getValLIND(f.node, "v"), c.asInt) << c.text;
    }
}

TEST(XmlAttributes, AbsentAttributesGiveDefaultsAndOnlyTheRequiredOnesComplain)
{
    Fixture f("<e other=\"5\"/>");
    std::string quiet = testsupport::captureStdout([&] {
        EXPECT_FALSE(checkVal(f.node, "v"));
        EXPECT_EQ(getVal(f.node, "v"), "");
        EXPECT_EQ(getVal(f.node, "v", "fallback"), "fallback");
        EXPECT_EQ(getValF(f.node, "v"), 0.0f);
        EXPECT_EQ(getValF(f.node, "v", 4.5f), 4.5f);
    });
    EXPECT_EQ(quiet, "");

    // The readers for required attributes return the same empty values but print one line per call
    // that names the attribute, here in the order of the calls.
    std::string loud = testsupport::captureStdout([&] {
        EXPECT_EQ(getValFND(f.node, "v"), 0.0f);
        EXPECT_EQ(getValLIND(f.node, "time"), 0);
        EXPECT_EQ(getValND(f.node, "name"), "");
    });
    EXPECT_EQ(testsupport::lines(loud),
              (std::vector<std::string>{"Error, XML value v not present, and is required",
                                        "Error, XML value time not present, and is required",
                                        "Error, XML value name not present, and is required"}));
}

TEST(XmlAttributes, NamesAreExactAndTheFirstOfTwoCounts)
{
    Fixture f("<e Name=\"upper\" name=\"first\" name=\"second\"/>");
    EXPECT_EQ(getVal(f.node, "name"), "first");
    EXPECT_EQ(getVal(f.node, "Name"), "upper");
    EXPECT_FALSE(checkVal(f.node, "NAME"));
    // A present but empty value is present.
    Fixture g("<e v=\"\"/>");
    // The default replaces an absent attribute, not an empty one, so the text stays "" and the
    // number becomes 0 instead of 4.5.
    EXPECT_TRUE(checkVal(g.node, "v"));
    EXPECT_EQ(getVal(g.node, "v", "fallback"), "");
    EXPECT_EQ(getValF(g.node, "v", 4.5f), 0.0f);
}

TEST(XmlAttributes, ANullElementReadsAsEmpty)
{
    // The null that firstElement returns when it finds nothing can be handed straight to these
    // readers, which then give the default.
    EXPECT_FALSE(checkVal(nullptr, "v"));
    EXPECT_EQ(getVal(nullptr, "v", "d"), "d");
    EXPECT_EQ(getValF(nullptr, "v", 2.0f), 2.0f);
    EXPECT_EQ(firstElement(nullptr), nullptr);
}

TEST(XmlAttributes, ReplacingMovesTheAttributeToTheEnd)
{
    Fixture f("<e a=\"1\" b=\"5\" c=\"7\"/>");
    // The old attribute is dropped and a new one appended, so b goes from second place to last.
    // Changing a name that is absent, like d below, simply appends it. Code that depends on
    // attribute order has to allow for this.
    changeAttribValue(f.doc, f.node, "b", 2.0f);
    EXPECT_EQ(attributeList(f.node), (std::vector<std::string>{"a=1", "c=7", "b=2"}));

    changeAttribValue(f.doc, f.node, "d", "new");
    changeAttribValue(f.doc, f.node, "a", std::string("text"));
    EXPECT_EQ(attributeList(f.node), (std::vector<std::string>{"c=7", "b=2", "d=new", "a=text"}));
}

TEST(XmlAttributes, AddingNeverReplaces)
{
    Fixture f("<e/>");
    addAttribValue(f.doc, f.node, "x", 1.0f);
    addAttribValue(f.doc, f.node, "x", 2.0f);
    EXPECT_EQ(attributeList(f.node), (std::vector<std::string>{"x=1", "x=2"}));
    // Readers take the first match, so adding a name that is already there leaves the value they
    // see unchanged; replacing it needs changeAttribValue.
    EXPECT_EQ(getVal(f.node, "x"), "1");
}

TEST(XmlAttributes, NumbersAreWrittenWithSixSignificantDigits)
{
    // 999999 is the last whole number that fits the six digits. 1200000 needs seven and switches
    // to the exponent form, and 123.456789 is rounded to 123.457.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "0.5"}, {100.0f, "100"}, {123.456789f, "123.457"}, {0.1f, "0.1"},
        {-1.0f, "-1"}, {0.0f, "0"}, {999999.0f, "999999"}, {1200000.0f, "1.2e+06"},
    };
    for (const Case& c : cases) {
        Fixture f("<e/>");
        addAttribValue(f.doc, f.node, "v", c.value);
        EXPECT_EQ(getVal(f.node, "v"), c.text);
    }
    // A million needs the exponent form; the exponent's digit count is the library's.
    Fixture f("<e/>");
    addAttribValue(f.doc, f.node, "v", 1000000.0f);
    std::string million = getVal(f.node, "v");
    EXPECT_TRUE(million == "1e+06" || million == "1e+006") << million;
    EXPECT_FLOAT_EQ(getValF(f.node, "v"), 1000000.0f);
}

TEST(XmlAttributes, WrittenTextOutlivesTheCallersStringsAndPrintsBack)
{
    Fixture f("<e/>");
    for (int i = 0; i < 3; ++i) {
        // Each name dies at the end of its pass, before the document is printed, so the document
        // must have taken its own copy of it.
        std::string name = "index" + std::to_string(i);
        addAttribValue(f.doc, f.node, name, static_cast<float>(i * 100));
    }
    {
        std::string value = "a \"quoted\" <value> & more";
        addAttribValue(f.doc, f.node, "text", value);
        // Overwriting with the same length keeps the string's buffer in use, so a document that
        // merely pointed at the caller's text would print a row of X here.
        value.assign(value.size(), 'X');
    }
    Fixture back(printed(f.doc));
    EXPECT_EQ(attributeList(back.node),
              (std::vector<std::string>{"index0=0", "index1=100", "index2=200",
                                        "text=a \"quoted\" <value> & more"}));
}

TEST(XmlAttributes, TruncationIntoIntegersStaysDefined)
{
    // Converting a NaN or an out-of-range floating value to an integer is undefined in C++, so
    // these functions have to settle such input first: NaN gives 0 and anything too large or small
    // gives the nearest limit. 3000000000 shows the two ranges apart, being clamped for the signed
    // result and kept for the unsigned one. Fractions are cut towards zero, so -2.9 gives -2, or 0
    // unsigned.
    struct Case {
        double value;
        int32_t expected;
        uint32_t expectedUnsigned;
    } cases[] = {
        {2.9, 2, 2u}, {-2.9, -2, 0u}, {0.0, 0, 0u}, {std::nan(""), 0, 0u},
        {1e30, INT32_MAX, UINT32_MAX}, {-1e30, INT32_MIN, 0u}, {INFINITY, INT32_MAX, UINT32_MAX},
        {123456789.0, 123456789, 123456789u}, {3000000000.0, INT32_MAX, 3000000000u},
        {4294967295.0, INT32_MAX, UINT32_MAX}, {2147483647.0, INT32_MAX, 2147483647u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncToInt(c.value), c.expected) << c.value;
        EXPECT_EQ(truncToUint(c.value), c.expectedUnsigned) << c.value;
    }
}

// Whole numbers are written with every digit and read back without passing
// through a float, which rounds beyond 2^24.
TEST(XmlAttributes, WholeNumbersAreWrittenAndReadWhole)
{
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold; through a float it would
    // come back as 16777216.
    struct Case {
        int64_t value;
        const char* text;
    } cases[] = {
        {123456789, "123456789"}, {1000000, "1000000"}, {-16777217, "-16777217"},
        {4294967295, "4294967295"}, {INT32_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        Fixture f("<e v=\"old\"/>");
        addAttribWhole(f.doc, f.node, "w", c.value);
        // The change removes the old v and appends the new one behind w, which is why w comes
        // first in the list expected below.
        changeAttribWhole(f.doc, f.node, "v", c.value);
        Fixture back(printed(f.doc));
        EXPECT_EQ(getVal(back.node, "w"), c.text);
        EXPECT_EQ(attributeList(back.node), (std::vector<std::string>{std::string("w=") + c.text, std::string("v=") + c.text}));
        // A double holds whole numbers exactly up to 2^53, far beyond the values tried here, so an
        // exact comparison is right.
        EXPECT_EQ(getValD(back.node, "w"), static_cast<double>(c.value));
    }
    // Older saves wrote large whole numbers in six-digit float form; they still read.
    Fixture old("<e v=\"1.23457e+08\"/>");
    EXPECT_EQ(truncToInt(getValD(old.node, "v")), 123457000);

    // Below a million the text is the one the float conversion has always
    // given, so no existing file changes.
    for (int64_t value = -1000000 + 1; value < 1000000; value += 997) {
        // The steps of 997 sample the range, their negatives mirror it, and dividing by 1000
        // brings in the small numbers from -999 to 999, zero included. The two constants test both
        // ends of the range on every pass. The check below is an ASSERT so that one fault does not
        // fill the log with thousands of failures.
        for (int64_t near : {value, -value, value / 1000, int64_t{999999}, int64_t{-999999}}) {
            Fixture f("<e/>");
            addAttribWhole(f.doc, f.node, "w", near);
            ASSERT_EQ(getVal(f.node, "w"), toString(static_cast<float>(near))) << near;
        }
    }
}

TEST(XmlAttributes, NamesOfAnyScriptAreXMLNamesButNotMalformedText)
{
    // A name may start with a letter, an underscore or a colon; digits, hyphens, points, combining
    // accents and the middle dot may only follow. Some literals are split in two because a hex
    // escape takes in every hex digit after it: without the split the letter e or a would become
    // part of the escape.
    struct Case {
        const char* text;
        bool name;
    } cases[] = {
        {"motto", true}, {"ns:tag_1.a-b", true}, {"_x", true}, {":x", true},
        {"gr\xc3\xb6\xc3\x9f" "e", true},           // größe
        {"\xe5\x90\x8d\xe5\x89\x8d", true},        // 名前
        {"\xce\xa9mega", true},                      // Ωmega
        {"a\xcc\x81", true},                          // a and a combining accent
        {"x\xc2\xb7y", true},                         // a middle dot inside
        {"\xf0\x90\x8c\xb0", true},                  // a letter beyond the basic plane
        {"", false}, {"bad key", false}, {"9lives", false}, {"-x", false}, {".x", false},
        {"a<b", false}, {"a=b", false}, {"a\"", false},
        {"\xc2\xb7x", false},                         // a middle dot first
        {"\xcc\x81" "a", false},                      // a combining accent first
        {"x\xe2\x80\x8b", false},                     // a zero-width space
        {"\xc3\x97", false},                          // the multiplication sign
        {"a\xff", false}, {"a\xc3", false}, {"\xc1\x81", false},  // not UTF-8, cut short, overlong
        {"\xed\xa0\x80", false},                     // a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(isXMLName(c.text), c.name) << c.text;
}

TEST(XmlAttributes, ElementWalksSkipText)
{
    Fixture f("<r>text<a/>more<b/><a/></r>");
    std::vector<std::string> names;
    // The text between the elements forms nodes of its own, so a plain walk over the children
    // would also meet "text" and "more". The named walk below must pass over b as well to find the
    // second a.
    for (rapidxml::xml_node<>* n = firstElement(f.node); n; n = nextElement(n))
        names.push_back(nodeName(n));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "a"}));
    int as = 0;
    for (rapidxml::xml_node<>* n = firstElement(f.node, "a"); n; n = nextElement(n, "a"))
        ++as;
    EXPECT_EQ(as, 2);
}

TEST(XmlAttributes, FilesThatCannotBeLoadedGiveOneLineMessages)
{
    std::string dir = testsupport::makeTempDir("xmlfiles");
    testsupport::ScopedWorkDir work(dir);
    // Two elements open and one closes, so one stays open whichever of them the closing tag is
    // taken for.
    testsupport::writeFile("broken.xml", "<a><b></a>");
    std::string nested;
    // A parser that calls itself for each child would need a stack 100000 levels deep here, so the
    // loader has to refuse the text with an ordinary exception.
    for (int i = 0; i < 100000; ++i)
        nested += "<n>";
    testsupport::writeFile("nested.xml", nested);
    // The tags inside the comment and the "/>" inside the attribute value are not markup; counting
    // them as such would spoil the nesting check of a valid file.
    testsupport::writeFile("good.xml", "<!-- <x> <y> --><root a=\"/>\"><c/></root>");

    struct Case {
        const char* file;
        std::string expected;  // the whole message, or its ending after the parser's own text
        bool whole;
    } cases[] = {
        {"missing.xml", "cannot open file missing.xml", true},
        {"broken.xml", " in broken.xml", false},
        {"nested.xml", " in nested.xml", false},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer;
        rapidxml::xml_document<> doc;
        try {
            loadXMLFile(c.file, buffer, doc);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const std::runtime_error& error) {
            std::string message = error.what();
            if (c.whole) {
                EXPECT_EQ(message, c.expected);
            } else {
                // There must be some parser text in front of the ending. This also keeps the
                // subtraction below from wrapping round when the message is shorter than expected.
                ASSERT_GT(message.size(), c.expected.size()) << message;
                EXPECT_EQ(message.substr(message.size() - c.expected.size()), c.expected);
            }
            EXPECT_EQ(message.find('\n'), std::string::npos);
        }
    }

    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    loadXMLFile("good.xml", buffer, doc);
    ASSERT_NE(doc.first_node("root"), nullptr);
    EXPECT_NE(doc.first_node("root")->first_node("c"), nullptr);

    // Files are read in blocks: every byte of sizes around and across the
    // block boundaries comes back once, in order, with the terminator after.
    for (size_t size : {size_t(0), size_t(1), size_t(16383), size_t(16384), size_t(16385), size_t(100001)}) {
        // The letters step through the alphabet by 7 and shift by one after every 26 bytes, so the
        // pattern repeats only after 676. That is not a divisor of 16384, so a block that is lost,
        // doubled or out of place changes the text. The size 100001 spans six full blocks and part
        // of a seventh.
        std::string text;
        for (size_t i = 0; i < size; ++i)
            text += static_cast<char>('a' + (i * 7 + i / 26) % 26);
        testsupport::writeFile("sized.xml", text);
        std::vector<char> read = readXMLText("sized.xml");
        ASSERT_EQ(read.size(), size + 1) << size;
        EXPECT_EQ(std::string(read.data(), size), text) << size;
        EXPECT_EQ(read.back(), '\0');
    }
}

// The nesting guard must skip exactly what the parser skips. Each construct
// is tried both ways: hiding closing tags, which must not lower the count of
// the deep nesting that follows, and hiding opening tags, which must not
// raise it for a document that nests nowhere.
TEST(XmlAttributes, TheNestingGuardSkipsWhatTheParserSkips)
{
    const int deep = 100000;
    auto times = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    const std::string closers = times("</>", deep);
    const std::string openers = times("<n>", deep);
    // The odd cases catch simpler ways of skipping. In <r" a=" the first quote belongs to the
    // name; a scan that toggled at every quote would think the value closed just where it opens,
    // and count the tags hidden in it. The nested DOCTYPE opens three brackets, one of them in
    // quotes, and needs three to close.
    struct Case {
        const char* construct;
        std::string before;  // what opens the construct
        std::string after;   // what closes it
    } cases[] = {
        {"processing instruction", "<?pi ", "?>"},
        {"XML declaration", "<?xml version=\"1.0\" ", "?>"},
        {"comment", "<!--", "-->"},
        {"comment whose opening looks closed", "<!-->", "-->"},
        {"CDATA", "<r><![CDATA[", "]]></r>"},
        {"DOCTYPE internal subset", "<!DOCTYPE r [", "]>"},
        // The parser matches brackets by count alone, even one inside quotes.
        {"DOCTYPE with nested brackets", "<!DOCTYPE r [ <!ENTITY e '[' > [", "] ] ]>"},
        {"double-quoted attribute value", "<r a=\"", "\"/>"},
        {"single-quoted attribute value", "<r a='", "'/>"},
        {"value in one quote holding the other", "<r a='\"' b=\"'", "\"/>"},
        {"element name holding a quote", "<r\" a=\"", "\"/>"},
        {"element name holding = and a quote", "<r=\" a='", "'/>"},
        {"attribute value with character references", "<r a=\"&quot;&#34;&#x27;", "\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.construct);
        // Refused before the parser could recurse into the nesting.
        std::string hidingClosers = c.before + closers + c.after + openers;
        std::vector<char> buffer(hidingClosers.begin(), hidingClosers.end());
        buffer.push_back('\0');
        // An ASSERT, because a text the guard lets through must not go on to the recursive parser,
        // where it could exhaust the stack and end the whole test run. The scan also comes first
        // because parsing writes into the buffer.
        ASSERT_GT(scanXMLNesting(buffer.data(), XMLNESTINGLIMIT).depth, XMLNESTINGLIMIT);
        rapidxml::xml_document<> doc;
        try {
            parseXMLText(buffer, doc, "deep.xml");
            ADD_FAILURE() << "parsed";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "elements nested too deeply in deep.xml");
        }

        // Parsed as the parser reads it: nothing inside the construct counts.
        std::string hidingOpeners = c.before + openers + c.after + "<last/>";
        std::vector<char> flat(hidingOpeners.begin(), hidingOpeners.end());
        flat.push_back('\0');
        xmlNestingScan scan = scanXMLNesting(flat.data(), XMLNESTINGLIMIT);
        // The depth is the deepest level reached, not the one at the end, which is 0 here. A
        // self-closing element counts as one level, so <last/> alone already gives 1.
        EXPECT_EQ(scan.depth, 1);
        EXPECT_EQ(scan.error, nullptr);
        rapidxml::xml_document<> parsed;
        EXPECT_NO_THROW(parseXMLText(flat, parsed, "flat.xml"));
        // Finding the element behind the construct proves that the parser ended the construct at
        // the same place as the scan did, and did not swallow the rest of the text.
        EXPECT_NE(parsed.first_node("last"), nullptr);
    }
}
