// The registry of shader emitters: GLSL programs built from "<name>.vs" and
// "<name>.fs" and, per emitter, uniform locations kept under chosen keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every shader-drawn effect looks its program and uniforms up here by name
// when it is built. The four vectors run in parallel, one entry per emitter in
// registration order; the first entry with a matching name wins a lookup.
class emitterList {
public:
    /// Compiles and links the emitter's two source files and registers the program under name, even if it failed.
    void insertEmitter(std::string name);
    /// Records key with the location of the GLSL variable in the first emitter called emitterName; false if none.
    bool insertUniform(std::string emitterName, std::string key, std::string variable);
    /// Sets program to the named emitter's program; false (program untouched) when there is no such emitter.
    bool getEmitter(std::string name, int& program) const;
    /// Sets location to the key's location in the named emitter; false, silently, when either is missing.
    bool getUniform(std::string emitterName, std::string key, int& location) const;
    /// Sets location to the key's location in the emitter with that program; prints and returns false if missing.
    bool getUniform(int program, std::string key, int& location) const;

private:
    std::vector<std::string> names;
    std::vector<int32_t> programs;
    std::vector<std::vector<std::string>> uniformNames;
    std::vector<std::vector<int32_t>> uniformLocations;
};

/// Reads a shader source file into a new zero-terminated buffer (release it with free), dropping
/// the file's last character; null when the file cannot be opened or the buffer not allocated.
char* readEmitter(const char* path);
