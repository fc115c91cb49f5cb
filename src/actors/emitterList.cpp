// Building shader programs from their source files and looking them and
// their uniforms up by name.
#include "emitterList.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// Prints a shader's or program's info log after its heading, if there is one.
void printShaderLog(GLuint shader, const char* heading)
{
    GLchar log[1024];
    GLsizei length = 0;
    glGetShaderInfoLog(shader, sizeof(log), &length, log);
    if (length > 0)
        std::cout << heading << log << std::endl;
}

void printProgramLog(GLuint program)
{
    GLchar log[1024];
    GLsizei length = 0;
    glGetProgramInfoLog(program, sizeof(log), &length, log);
    if (length > 0)
        std::cout << "Program result:" << log << std::endl;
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
    GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);

    char* vertexText = readEmitter((name + ".vs").c_str());
    char* fragmentText = readEmitter((name + ".fs").c_str());
    std::cout << "Reading shader " << name << std::endl;

    setSource(vertexShader, vertexText);
    setSource(fragmentShader, fragmentText);
    glCompileShader(vertexShader);
    glCompileShader(fragmentShader);
    std::free(vertexText);
    std::free(fragmentText);

    printShaderLog(vertexShader, "Vertex result:");
    printShaderLog(fragmentShader, "Fragment result:");

    GLuint program = glCreateProgram();
    glAttachShader(program, fragmentShader);
    glAttachShader(program, vertexShader);
    glLinkProgram(program);
    printProgramLog(program);

    programs.push_back(static_cast<int32_t>(program));
    names.push_back(name);
    uniformNames.emplace_back();
    uniformLocations.emplace_back();
}

bool emitterList::insertUniform(std::string emitterName, std::string key, std::string variable)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != emitterName)
            continue;
        uniformNames[i].push_back(key);
        uniformLocations[i].push_back(glGetUniformLocation(static_cast<GLuint>(programs[i]), variable.c_str()));
        return true;
    }
    return false;
}

bool emitterList::getEmitter(std::string name, int& program) const
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            program = programs[i];
            return true;
        }
    }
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
                return true;
            }
        }
        std::cout << "Uniform " << key << " is not present in emitter " << names[i] << std::endl;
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
