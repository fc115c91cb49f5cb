// The modder's data checker behind "quonzel --check [DIR]": it reads a data
// directory as the game would, through the game's own readers and loaders,
// without playing, and lists every problem with its file and line.
#pragma once

#include "dataReport.h"

#include <iosfwd>
#include <string>
#include <vector>

// What a check found.
struct dataCheckResult {
    bool readable = true;                      // false: the directory cannot be read
    std::vector<dataDiagnostic> diagnostics;   // by file, then line, each once
    int files = 0;                             // files read
    int errors = 0;
    int warnings = 0;
};

/// Checks the data directory dir and, when saveSlot is not 0, the save slot of
/// that number in it. With withGL (an OpenGL context is current) the shaders
/// are compiled and the pictures loaded into textures as the game does;
/// without, pictures are only decoded and shaders only read.
dataCheckResult checkGameData(const std::string& dir, int saveSlot, bool withGL);

/// Writes each diagnostic as "FILE:LINE: error: message" (or warning), FILE
/// under the directory prefix, then "N errors, M warnings in K files".
void printDataCheck(const dataCheckResult& result, const std::string& prefix, std::ostream& out);

/// 0 when the check found no error, 1 when it found one, 2 when the directory could not be read.
int dataCheckStatus(const dataCheckResult& result);

/// The --check command: checks dir (with an offscreen OpenGL context when one
/// can be made), prints the result on standard output and gives the exit status.
int runDataCheck(const std::string& dir, int saveSlot);

// The checks of the files besides the XML data, in dataCheckFiles.cpp; each
// reports through the current check session and adds the files it read.

/// Every picture of the fixed texture lists decodes as the texture loader reads it.
void checkFixedPictures(std::vector<std::string>& filesRead);
/// The font opens and takes its size as the game's font does.
void checkFont(std::vector<std::string>& filesRead);
/// The engine sound decodes as the game loads it.
void checkSound(std::vector<std::string>& filesRead);
/// "ui.lua" compiles and runs and defines "addUI" and "updateUI".
void checkScript(std::vector<std::string>& filesRead);
/// A picture decodes with the texture loader's reader; the reason when it does not.
bool pictureReadable(const std::string& file, std::string& reason);
