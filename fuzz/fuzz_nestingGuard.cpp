// Fuzz target: the nesting guard against the parser it protects. Any text is
// scanned by the guard and parsed by the parser itself on a stack of its own,
// sized from the depth the guard predicts; both must agree on everything: the
// depth reached, whether the text parses, and the error and where it stops.
#include "fuzzSupport.h"

#include "xmlAttributes.h"

#include <rapidxml/rapidxml.hpp>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define QUONZEL_UNPOISON(address, size) __asan_unpoison_memory_region(address, size)
#endif
#endif
#ifndef QUONZEL_UNPOISON
#define QUONZEL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

const unsigned char PAINT = 0xA5;

// What the parser did with one text.
struct parseOutcome {
    bool parsed = false;
    int depth = 0;                 // deepest element level of the tree, when parsed
    std::string error;             // the parser's message, when not
    std::ptrdiff_t where = -1;     // and its place in the text
    size_t stackUsed = 0;          // bytes of its stack the parse touched
};

struct parseJob {
    std::vector<char>* text;
    parseOutcome* outcome;
};

// Deepest element level below node, walked without recursion.
int treeDepth(rapidxml::xml_node<>* root)
{
    int deepest = 0;
    std::vector<std::pair<rapidxml::xml_node<>*, int>> pending = {{root, 0}};
    while (!pending.empty()) {
        std::pair<rapidxml::xml_node<>*, int> next = pending.back();
        pending.pop_back();
        for (rapidxml::xml_node<>* child = next.first->first_node(); child; child = child->next_sibling()) {
            if (child->type() != rapidxml::node_element)
                continue;
            if (next.second + 1 > deepest)
                deepest = next.second + 1;
            pending.push_back({child, next.second + 1});
        }
    }
    return deepest;
}

void* parseOnThisStack(void* argument)
{
    parseJob* job = static_cast<parseJob*>(argument);
    rapidxml::xml_document<> doc;
    try {
        doc.parse<0>(job->text->data());
        job->outcome->parsed = true;
        job->outcome->depth = treeDepth(&doc);
    } catch (const rapidxml::parse_error& error) {
        job->outcome->error = error.what();
        job->outcome->where = error.where<char>() - job->text->data();
    }
    return nullptr;
}

// Parses text on a thread whose stack is stackSize bytes with an inaccessible
// page below it, so a parse that recurses further than the stack allows
// faults instead of running into other memory. The stack is painted first, so
// that how much of it the parse used can be read afterwards.
parseOutcome parseOnSmallStack(std::vector<char> text, size_t stackSize)
{
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    stackSize = (stackSize + page - 1) / page * page;
    void* mapping = mmap(nullptr, stackSize + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        std::perror("mmap");
        std::abort();
    }
    unsigned char* stack = static_cast<unsigned char*>(mapping) + page;
    mprotect(mapping, page, PROT_NONE);
    QUONZEL_UNPOISON(stack, stackSize);
    std::memset(stack, PAINT, stackSize);

    parseOutcome outcome;
    parseJob job{&text, &outcome};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack, stackSize);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, parseOnThisStack, &job) != 0) {
        std::perror("pthread_create");
        std::abort();
    }
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    // The stack grows down: the lowest byte no longer painted marks its use.
    QUONZEL_UNPOISON(stack, stackSize);
    size_t untouched = 0;
    while (untouched < stackSize && stack[untouched] == PAINT)
        ++untouched;
    outcome.stackUsed = stackSize - untouched;
    munmap(mapping, stackSize + page);
    return outcome;
}

std::vector<char> textOf(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return buffer;
}

// The parser's stack use: a fixed part and a part per element level, measured
// on plain nesting at the start, since frames differ between builds.
size_t baseStack = 0;
size_t stackPerLevel = 0;
const size_t MEASURESTACK = 64u << 20;

void measureStack()
{
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<a x='1'>";
        text += "text &amp; more";
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return textOf(text);
    };
    size_t shallow = parseOnSmallStack(nested(1000), MEASURESTACK).stackUsed;
    size_t deep = parseOnSmallStack(nested(3000), MEASURESTACK).stackUsed;
    stackPerLevel = (deep - shallow) / 2000 + 1;
    baseStack = shallow > 1000 * stackPerLevel ? shallow - 1000 * stackPerLevel : 0;
}

[[noreturn]] void disagree(const char* what, const xmlNestingScan& scan, const parseOutcome& outcome,
                           const std::vector<char>& text)
{
    std::fprintf(stderr,
                 "nesting guard and parser disagree: %s\n"
                 "  guard:  depth %d, %s at %td\n"
                 "  parser: %s, depth %d, %s at %td, %zu bytes of stack\n",
                 what, scan.depth, scan.error ? scan.error : "no error", scan.where ? scan.where - text.data() : -1,
                 outcome.parsed ? "parsed" : "failed", outcome.depth, outcome.error.c_str(), outcome.where,
                 outcome.stackUsed);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStdout();
    measureStack();
    std::fprintf(stderr, "parser stack: %zu bytes and %zu a level\n", baseStack, stackPerLevel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    xmlNestingScan scan = scanXMLNesting(text.data(), INT_MAX);

    // The parse gets the stack the guard's depth calls for and a margin for
    // the frames at the deepest level (a comment, character data, a thrown
    // error); a parse that goes deeper than predicted overflows it.
    size_t predicted = baseStack + static_cast<size_t>(scan.depth + 2) * stackPerLevel + (64u << 10);
    parseOutcome outcome = parseOnSmallStack(text, predicted);
    if (outcome.stackUsed > predicted - (16u << 10))
        disagree("the parser used more stack than the depth allows", scan, outcome, text);
    if (outcome.parsed) {
        if (scan.error)
            disagree("the guard expected an error", scan, outcome, text);
        if (scan.depth != outcome.depth)
            disagree("the depths differ", scan, outcome, text);
    } else {
        if (!scan.error || outcome.error != scan.error)
            disagree("the errors differ", scan, outcome, text);
        if (scan.where - text.data() != outcome.where)
            disagree("the errors are at different places", scan, outcome, text);
    }

    // The game's parse entry refuses exactly the texts nested past the limit,
    // before parsing, and otherwise passes on the parser's verdict.
    bool tooDeep = scan.depth > XMLNESTINGLIMIT;
    if ((scanXMLNesting(text.data(), XMLNESTINGLIMIT).depth > XMLNESTINGLIMIT) != tooDeep)
        disagree("the limited scan gives another verdict", scan, outcome, text);
    rapidxml::xml_document<> doc;
    std::string refusal;
    try {
        parseXMLText(text, doc, "fuzz.xml");
    } catch (const std::runtime_error& error) {
        refusal = error.what();
    }
    std::string expected;
    if (tooDeep)
        expected = "elements nested too deeply in fuzz.xml";
    else if (!outcome.parsed)
        expected = outcome.error + " in fuzz.xml";
    if (refusal != expected)
        disagree("the parse entry's verdict is wrong", scan, outcome, text);
    return 0;
}
