// Building shader programs from their source files and looking them and
// their uniforms up by name.
#include "emitterList.h"

#include "dataReport.h"
#include "programCache.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

// One line of a compiler's log placed in the source file it is about: the
// usual forms are "0:12(3): error: ..." and "0(12) : error ...". A line in
// neither form is about the file as a whole.
void reportLogLine(const std::string& file, const std::string& text, bool failed)
{
    int line = 0;
    int column = 0;
    int source = 0;
    int used = 0;
    std::string rest = text;
    if (std::sscanf(text.c_str(), "%d:%d(%d): %n", &source, &line, &column, &used) == 3 && used > 0)
        rest = text.substr(static_cast<size_t>(used));
    else if (std::sscanf(text.c_str(), "%d(%d) : %n", &source, &line, &used) == 2 && used > 0)
        rest = text.substr(static_cast<size_t>(used));
    else
        line = 0;
    dataSeverity severity = failed ? dataSeverity::error : dataSeverity::warning;
    for (const char* word : {"error: ", "error ", "warning: ", "warning "}) {
        std::string prefix = word;
        if (rest.compare(0, prefix.size(), prefix) == 0) {
            severity = prefix[0] == 'e' ? dataSeverity::error : dataSeverity::warning;
            rest = rest.substr(prefix.size());
            break;
        }
    }
    reportData(dataPlace{file, line}, severity, rest, "");
}

bool compiled(GLuint shader)
{
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

// A shader that compiled, or a program that linked, with an empty log.
bool quiet(GLuint object, bool isProgram)
{
    GLint status = GL_FALSE, logLength = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_LINK_STATUS, &status);
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &logLength);
    } else {
        glGetShaderiv(object, GL_COMPILE_STATUS, &status);
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &logLength);
    }
    return status == GL_TRUE && logLength <= 1;
}

// Prints a shader's info log after its heading, if there is one; while
// checking, each line of it becomes a problem of the source file (unless the
// file could not be read, which is said already).
void printShaderLog(GLuint shader, const char* heading, const std::string& file, bool read)
{
    GLchar log[1024];
    GLsizei length = 0;
    glGetShaderInfoLog(shader, sizeof(log), &length, log);
    if (length <= 0)
        return;
    if (!checkingData()) {
        std::cout << heading << log << std::endl;
        return;
    }
    if (!read)
        return;
    bool failed = !compiled(shader);
    std::istringstream lines(std::string(log, static_cast<size_t>(length)));
    std::string text;
    while (std::getline(lines, text)) {
        if (!text.empty())
            reportLogLine(file, text, failed);
    }
}

// Prints the program's link log, if there is one; while checking, a failed
// link is a problem of the emitter, unless its shaders have been reported
// already (a shader that cannot be read or compiled cannot link either).
void printProgramLog(GLuint program, const std::string& name, bool shadersReported)
{
    GLchar log[1024];
    GLsizei length = 0;
    glGetProgramInfoLog(program, sizeof(log), &length, log);
    if (length <= 0)
        return;
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!checkingData()) {
        std::cout << "Program result:" << log << std::endl;
        return;
    }
    if (linked == GL_TRUE || shadersReported)
        return;
    std::istringstream lines(std::string(log, static_cast<size_t>(length)));
    std::string text;
    while (std::getline(lines, text)) {
        while (!text.empty() && (text.back() == '.' || text.back() == '\0' || text.back() == ' '))
            text.pop_back();
        while (!text.empty() && (text[0] == '.' || text[0] == '\0'))
            text.erase(0, 1);
        if (text.compare(0, 7, "error: ") == 0)
            text.erase(0, 7);
        if (!text.empty())
            reportData(dataSeverity::error, "emitter \"" + name + "\" does not link: " + text, "");
    }
}

// Hands a source buffer to a shader; a file that could not be read compiles as empty text.
void setSource(GLuint shader, const char* text)
{
    const GLchar* source = text ? text : "";
    glShaderSource(shader, 1, &source, nullptr);
}

} // namespace

void emitterList::insertEmitter(std::string name)
{
    auto add = [&](GLuint program) {
        programs.push_back(static_cast<int32_t>(program));
        names.push_back(name);
        uniformNames.emplace_back();
        uniformLocations.emplace_back();
    };
    char* vertexText = readEmitter((name + ".vs").c_str());
    char* fragmentText = readEmitter((name + ".fs").c_str());
    std::cout << "Reading shader " << name << std::endl;
    if (!vertexText)
        reportData(dataSeverity::error, "shader file " + name + ".vs cannot be read", "");
    if (!fragmentText)
        reportData(dataSeverity::error, "shader file " + name + ".fs cannot be read", "");

    // Sources linked before, without a word from the compiler, are taken
    // as the driver kept them. The check always compiles: its report is
    // the compiler's messages.
    const std::string keptIn = checkingData() ? std::string() : programCacheDir();
    const std::string vertexSource = vertexText ? vertexText : "", fragmentSource = fragmentText ? fragmentText : "";
    if (vertexText && fragmentText) {
        if (GLuint kept = loadCachedProgram(keptIn, vertexSource, fragmentSource)) {
            std::free(vertexText);
            std::free(fragmentText);
            add(kept);
            return;
        }
    }

    GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    setSource(vertexShader, vertexText);
    setSource(fragmentShader, fragmentText);
    glCompileShader(vertexShader);
    glCompileShader(fragmentShader);
    bool vertexRead = vertexText != nullptr;
    bool fragmentRead = fragmentText != nullptr;
    std::free(vertexText);
    std::free(fragmentText);

    printShaderLog(vertexShader, "Vertex result:", name + ".vs", vertexRead);
    printShaderLog(fragmentShader, "Fragment result:", name + ".fs", fragmentRead);

    GLuint program = glCreateProgram();
    glAttachShader(program, fragmentShader);
    glAttachShader(program, vertexShader);
    glLinkProgram(program);
    printProgramLog(program, name, !vertexRead || !fragmentRead || !compiled(vertexShader) || !compiled(fragmentShader));
    // Kept only when a start from the binary prints what this one did: nothing.
    if (vertexRead && fragmentRead && quiet(vertexShader, false) && quiet(fragmentShader, false) && quiet(program, true))
        storeCachedProgram(keptIn, vertexSource, fragmentSource, program);

    add(program);
}

bool emitterList::insertUniform(std::string emitterName, std::string key, std::string variable)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != emitterName)
            continue;
        uniformNames[i].push_back(key);
        GLint location = glGetUniformLocation(static_cast<GLuint>(programs[i]), variable.c_str());
        uniformLocations[i].push_back(location);
        GLint linked = GL_FALSE;
        glGetProgramiv(static_cast<GLuint>(programs[i]), GL_LINK_STATUS, &linked);
        if (location < 0 && linked == GL_TRUE)
            reportData(dataSeverity::warning,
                       "uniform " + key + " names \"" + variable + "\", which the shaders of " + emitterName +
                           " do not use: setting it does nothing",
                       "");
        return true;
    }
    return false;
}

bool emitterList::getEmitter(std::string name, int& program) const
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            program = programs[i];
            noteShaderLookup(name, "", true);
            return true;
        }
    }
    noteShaderLookup(name, "", false);
    return false;
}

bool emitterList::getUniform(std::string emitterName, std::string key, int& location) const
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != emitterName)
            continue;
        for (size_t k = 0; k < uniformNames[i].size(); ++k) {
            if (uniformNames[i][k] == key) {
                location = uniformLocations[i][k];
                return true;
            }
        }
        return false;
    }
    return false;
}

bool emitterList::getUniform(int program, std::string key, int& location) const
{
    for (size_t i = 0; i < programs.size(); ++i) {
        if (programs[i] != program)
            continue;
        for (size_t k = 0; k < uniformNames[i].size(); ++k) {
            if (uniformNames[i][k] == key) {
                location = uniformLocations[i][k];
                noteShaderLookup(names[i], key, true);
                return true;
            }
        }
        std::cout << "Uniform " << key << " is not present in emitter " << names[i] << std::endl;
        noteShaderLookup(names[i], key, false);
        return false;
    }
    std::cout << "Bad emitter # " << program << std::endl;
    return false;
}

char* readEmitter(const char* path)
{
    FILE* file = std::fopen(path, "r");
    if (!file) {
        std::fprintf(stderr, "Can't open file '%s' for reading\n", path);
        return nullptr;
    }
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::printf("File '%s' is %ld long\n", path, length);
    std::fseek(file, 0, SEEK_SET);

    // One byte at least, so that even an empty file gives an empty text.
    char* buffer = static_cast<char*>(std::malloc(length > 0 ? static_cast<size_t>(length) : 1));
    if (!buffer) {
        std::fprintf(stderr, "Can't malloc space for '%s'\n", path);
        std::fclose(file);
        return nullptr;
    }
    size_t read = std::fread(buffer, 1, length > 0 ? static_cast<size_t>(length) : 0, file);
    // The terminator takes the place of the last character read: sources end with a line break.
    buffer[read > 0 ? read - 1 : 0] = '\0';
    std::fclose(file);
    return buffer;
}
