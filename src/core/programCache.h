// Linked shader programs kept on disk in the driver's own binary form: a
// start whose shader sources and driver are those of an earlier start links
// its programs from them without compiling, and the compiler's built-in
// library (some 7 MB once built) is never built.
#pragma once

#include <cstdint>
#include <string>

/// The directory the linked programs are kept in: "quonzel" in $XDG_CACHE_HOME
/// (when absolute), else in ~/.cache; empty when neither is known.
std::string programCacheDir();
/// A new program linked from the binary kept in dir for exactly these two
/// sources and this driver; 0 when there is none the driver takes.
uint32_t loadCachedProgram(const std::string& dir, const std::string& vertexSource,
                           const std::string& fragmentSource);
/// Keeps the binary of a linked program in dir for these sources (made if
/// missing); false when the driver gives none or it cannot be written.
bool storeCachedProgram(const std::string& dir, const std::string& vertexSource, const std::string& fragmentSource,
                        uint32_t program);
