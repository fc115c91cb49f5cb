// The installed game's working directory: each player gets a directory of
// their own, filled from the installed data, with their saves and settings in
// it. A game started from its build tree runs where it is started, as always.
#pragma once

#include <string>

/// The name of the version stamp that marks an installed data directory.
const char* installStampFile();

/// The installed data beside the running program (../share/games/quonzel,
/// holding the version stamp), or empty when the game runs from a build tree.
std::string installedDataDir();

/// The player's directory of the game: $XDG_DATA_HOME/quonzel, by default
/// ~/.local/share/quonzel; empty when the player has no home.
std::string playerDataDir();

/// Brings the player's directory up to date with the installed data: missing
/// files are copied in, files still as an earlier install left them are
/// replaced when the install changed, files the player changed are never
/// touched. False with the reason in error when the directory cannot be made.
bool preparePlayerDir(const std::string& installed, const std::string& player, std::string& error);

/// Run from an install, prepares the player's directory and works in it;
/// false, after one printed line, when that fails. Run from a build tree,
/// does nothing.
bool enterPlayerDir();
