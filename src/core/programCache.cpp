// Linked shader programs kept on disk in the driver's binary form, each file
// named by a digest of what it was linked from and holding all of that.
#include "programCache.h"

#include "picturePool.h"

#include <GL/glew.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A kept program: this mark, the two sources and the driver it was linked
// with (each a 4-byte length and its bytes), the binary's format, the binary.
const char MARK[8] = {'Q', 'Z', 'P', 'R', 'O', 'G', '1', '\n'};
// A larger file is no program of this game's and is not read.
const size_t LARGESTFILE = 16 << 20;

std::string glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// A binary is offered only to the driver, and the version of it, that made it.
std::string driverName()
{
    return glText(GL_VENDOR) + "\n" + glText(GL_RENDERER) + "\n" + glText(GL_VERSION) + "\n" +
           glText(GL_SHADING_LANGUAGE_VERSION);
}

// The formats the driver reads back; none when it keeps no binaries (as
// when its own shader cache is switched off).
std::vector<GLint> binaryFormats()
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    std::vector<GLint> formats;
    if (count <= 0 || count > 64 || !glProgramBinary || !glGetProgramBinary)
        return formats;
    formats.resize(static_cast<size_t>(count));
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
    return formats;
}

void appendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k)
        word |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(k)]) << (8 * k);
    return word;
}

std::vector<uint8_t> headerOf(const std::string& vertexSource, const std::string& fragmentSource)
{
    std::vector<uint8_t> header(MARK, MARK + sizeof MARK);
    for (const std::string& text : {vertexSource, fragmentSource, driverName()}) {
        appendWord(header, static_cast<uint32_t>(text.size()));
        header.insert(header.end(), text.begin(), text.end());
    }
    return header;
}

// The file of a header: its 64-bit FNV-1a digest in hexadecimal, so that no
// name from a data file ever becomes part of a path.
std::string fileOf(const std::string& dir, const std::vector<uint8_t>& header)
{
    uint64_t digest = 14695981039346656037ull;
    for (uint8_t byte : header)
        digest = (digest ^ byte) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(digest));
    return dir + "/" + name;
}

// Makes the directory and those above it, for the player alone.
bool makeDirectory(const std::string& dir)
{
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/')
            continue;
        const std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat status;
    return stat(dir.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Writes the file whole or not at all: another start reading it meanwhile
// sees the old file or the new one, never a part.
bool writeWhole(const std::string& dir, const std::string& file, const std::vector<uint8_t>& bytes)
{
    std::string temporary = dir + "/.keptXXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    bool ok = close(fd) == 0 && done == bytes.size() && std::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

} // namespace

std::string programCacheDir()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/quonzel";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/quonzel";
    return std::string();
}

uint32_t loadCachedProgram(const std::string& dir, const std::string& vertexSource, const std::string& fragmentSource)
{
    if (dir.empty())
        return 0;
    const std::vector<GLint> formats = binaryFormats();
    if (formats.empty())
        return 0;
    const std::vector<uint8_t> header = headerOf(vertexSource, fragmentSource);
    std::vector<uint8_t> bytes;
    if (!readRegularFile(fileOf(dir, header), LARGESTFILE, bytes) || bytes.size() <= header.size() + 4 ||
        std::memcmp(bytes.data(), header.data(), header.size()) != 0)
        return 0;
    // Only a format the driver names is given to it (another is an error of
    // the call, not just a program that does not link).
    const GLint format = static_cast<GLint>(wordAt(bytes, header.size()));
    bool known = false;
    for (GLint offered : formats)
        known = known || offered == format;
    if (!known)
        return 0;
    const size_t at = header.size() + 4;
    GLuint program = glCreateProgram();
    glProgramBinary(program, static_cast<GLenum>(format), bytes.data() + at, static_cast<GLsizei>(bytes.size() - at));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return program;
    glDeleteProgram(program);
    return 0;
}

bool storeCachedProgram(const std::string& dir, const std::string& vertexSource, const std::string& fragmentSource,
                        uint32_t program)
{
    if (dir.empty() || binaryFormats().empty())
        return false;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<size_t>(length) > LARGESTFILE)
        return false;
    std::vector<uint8_t> bytes = headerOf(vertexSource, fragmentSource);
    const std::string file = fileOf(dir, bytes);
    const size_t at = bytes.size();
    bytes.resize(at + 4 + static_cast<size_t>(length));
    GLsizei got = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &got, &format, bytes.data() + at + 4);
    if (got <= 0 || got > length)
        return false;
    bytes.resize(at + 4 + static_cast<size_t>(got));
    for (int k = 0; k < 4; ++k)
        bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(format >> (8 * k));
    return makeDirectory(dir) && writeWhole(dir, file, bytes);
}
