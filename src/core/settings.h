// The player's remembered choices of window and volume. They live in
// "settings.ini" in the working directory, which the game writes only when a
// choice was given on the command line; a later run without options plays
// with them.
#pragma once

#include <string>

struct GameOptions;

// The choices; the defaults mean "as the game always was".
struct GameSettings {
    int windowWidth = 0;     // 0: the frame's own size
    int windowHeight = 0;
    bool fullscreen = false;
    int volume = -1;         // 0 to 100; -1: the sound's own level
};

/// The name of the settings file in the working directory.
const char* settingsFile();

/// The settings kept in file; a missing file gives the defaults, and so does
/// a bad one, after one printed line saying it was ignored.
GameSettings loadSettings(const std::string& file);

/// The remembered settings with the command line's choices over them; chosen
/// tells whether the command line chose anything, that is, whether to save.
GameSettings applyOptions(const GameSettings& remembered, const GameOptions& options, bool& chosen);

/// Writes the settings into file through a temporary file, so a failed write
/// keeps the previous one; false when it cannot be written.
bool saveSettings(const std::string& file, const GameSettings& settings);
