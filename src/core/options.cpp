// The command line parser and the usage text.
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifndef QUONZEL_VERSION
// Turns the words after the program name into fields of the caller's GameOptions, and supplies the
// help and version texts. One pass over argv matches each word against the known options, with
// numbers and sizes going through range-checking helpers that leave their outputs alone on
// failure. Rules between options are tested after that pass, so options may come in any order. The
// first problem ends parsing with false and a message in error, while fields set before it keep
// their new values. The help and version options just set flags here, leaving the caller to act on
// them.
#define QUONZEL_VERSION "0"
#endif

namespace {

// A whole decimal number in [low, high], nothing else.
bool readNumber(const char* text, long low, long high, long& value)
{
    // An empty string must be refused here: strtol would give 0 with end at the terminator, which
    // passes for a range that includes 0, such as the volume's.
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    // A successful strtol leaves errno alone, so an old error would otherwise reject a good
    // number.
    errno = 0;
    long read = std::strtol(text, &end, 10);
    // Overflow shows in errno. Text without digits leaves end at its start, so the test for the
    // terminator catches "abc" as well as "12abc".
    if (errno != 0 || *end != '\0' || read < low || read > high)
        return false;
    value = read;
    return true;
}

// "WxH" with both sides from 64 to 16384 pixels.
bool readSize(const std::string& text, int& width, int& height)
{
    // The split is at the first x: "1366x768" gives "1366" and "768", while "800x600x2" fails
    // because "600x2" is not a number.
    size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    long wide = 0, high = 0;
    if (!readNumber(text.substr(0, x).c_str(), 64, 16384, wide) ||
        !readNumber(text.substr(x + 1).c_str(), 64, 16384, high))
        return false;
    width = static_cast<int>(wide);
    height = static_cast<int>(high);
    return true;
}

} // namespace

bool parseOptions(int argc, char** argv, GameOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Fetched before i moves, so next still points at the value after needValue has stepped
        // over it.
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&]() {
            if (next == nullptr) {
                error = "option " + option + " needs a value";
                return false;
            }
            // Skips the value so that the loop does not read it as an option; even a word starting
            // with dashes is taken.
            ++i;
            return true;
        };
        long number = 0;
        if (option == "--help" || option == "-h") {
            // Parsing goes on, so a bad option later still makes the call fail.
            options.help = true;
        } else if (option == "--version") {
            options.version = true;
        } else if (option == "--check") {
            options.check = true;
            // The directory is optional: take the next word unless it is an option.
            if (next != nullptr && std::strncmp(next, "--", 2) != 0) {
                options.checkDir = next;
                ++i;
            }
        } else if (option == "--save") {
            if (!needValue())
                return false;
            if (!readNumber(next, 1, 5, number)) {
                error = "--save takes a slot from 1 to 5, not " + std::string(next);
                return false;
            }
            options.checkSave = static_cast<int>(number);
        } else if (option == "--record") {
            if (!needValue())
                return false;
            options.recordFile = next;
        } else if (option == "--replay") {
            if (!needValue())
                return false;
            options.replayFile = next;
        } else if (option == "--to-frame") {
            if (!needValue())
                return false;
            // The upper bound fits a 32-bit long.
            if (!readNumber(next, 0, 2000000000L, number)) {
                error = "--to-frame takes a frame number, not " + std::string(next);
                return false;
            }
            options.toFrame = number;
        } else if (option == "--shot") {
            if (!needValue())
                return false;
            options.shotFile = next;
        } else if (option == "--window") {
            if (!needValue())
                return false;
            if (!readSize(next, options.windowWidth, options.windowHeight)) {
                error = "--window takes a size like 1366x768, not " + std::string(next);
                return false;
            }
        } else if (option == "--fullscreen") {
            options.fullscreen = true;
        } else if (option == "--volume") {
            if (!needValue())
                return false;
            if (!readNumber(next, 0, 100, number)) {
                error = "--volume takes a number from 0 to 100, not " + std::string(next);
                return false;
            }
            options.volume = static_cast<int>(number);
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    // Slots start at 1, so 0 means that no slot was given.
    if (options.checkSave != 0 && !options.check) {
        error = "--save belongs to --check";
        return false;
    }
    if (!options.recordFile.empty() && !options.replayFile.empty()) {
        error = "--record and --replay exclude each other";
        return false;
    }
    // Frame 0 is a valid request, so toFrame has to be negative on entry to mean not given.
    if ((options.toFrame >= 0 || !options.shotFile.empty()) && options.replayFile.empty()) {
        error = "--to-frame and --shot belong to --replay";
        return false;
    }
    return true;
}

std::string usageText()
{
    // The ranges are written out by hand and must follow the limits in parseOptions.
    return "Usage: quonzel [options]\n"
           "  --window WxH       open a window of that size (the frame is scaled to fit)\n"
           "  --fullscreen       fill the screen at the desktop's resolution\n"
           "  --volume N         the engine sound's volume, 0 (mute) to 100\n"
           "  --record FILE      record the game into FILE\n"
           "  --replay FILE      replay a recorded game\n"
           "  --to-frame N       with --replay: stop after frame N\n"
           "  --shot OUT.png     with --replay: write the last frame as a PNG\n"
           "  --check [DIR]      check the data files of DIR (default: here) and exit\n"
           "  --save N           with --check: also check saved game N (1 to 5)\n"
           "  --version          print the version and exit\n"
           "  --help             print this text and exit\n";
}

const char* gameVersion() { return QUONZEL_VERSION; }
