// The command line: the options a player, a modder or a test passes to the
// game. Without options the game plays as it always has.
#pragma once

#include <string>

// Every option the game knows, as parsed; the defaults mean "not given".
struct GameOptions {
    bool help = false;
    bool version = false;

    bool check = false;          // --check [DIR]
    std::string checkDir = ".";
    int checkSave = 0;           // --save N with --check

    std::string recordFile;      // --record FILE
    std::string replayFile;      // --replay FILE
    long toFrame = -1;           // --to-frame N
    std::string shotFile;        // --shot OUT.png

    int windowWidth = 0;         // --window WxH
    int windowHeight = 0;
    bool fullscreen = false;     // --fullscreen
    int volume = -1;             // --volume N, 0 to 100
};

/// Reads argv into options; false with the reason in error when an option is
/// unknown, lacks its value or has a malformed one.
bool parseOptions(int argc, char** argv, GameOptions& options, std::string& error);

/// The usage text of --help, also printed after a bad option.
std::string usageText();

/// The game's version, as the build names it.
const char* gameVersion();
