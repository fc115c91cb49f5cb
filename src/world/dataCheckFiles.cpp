// The data checker's look at the files besides the XML data: the fixed
// pictures, the font, the engine sound and the interface script, each read by
// the library the game reads it with.
#include "dataCheck.h"

#include "basics.h"

#include <AL/alut.h>
#include <SOIL/SOIL.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <lua.hpp>

#include <cstdlib>
#include <string>

namespace {

// Fixed names the game reads these from.
const char* const FONTFILE = "subatomic.tsoonami.ttf";
const char* const SOUNDFILE = "sounds/engine.wav";
const char* const SCRIPTFILE = "ui.lua";

// Far more than any interface script needs to define its functions; a script
// that runs past it at load time would hang the game at start-up.
const int SCRIPTBUDGET = 50000000;

void fileProblem(const std::string& file, const std::string& message)
{
    reportData(dataPlace{file, 0}, dataSeverity::error, message, "");
}

// Stops the script where it runs on, naming that line.
void stopRunawayScript(lua_State* L, lua_Debug* where)
{
    lua_getinfo(L, "l", where);
    lua_pushfstring(L, "%s:%d: runs on without end when loaded", SCRIPTFILE, where->currentline);
    lua_error(L);
}

// A Lua message of the form "ui.lua:12: text" placed at its line.
void scriptProblem(const std::string& message)
{
    std::string prefix = std::string(SCRIPTFILE) + ":";
    if (message.compare(0, prefix.size(), prefix) == 0) {
        size_t colon = message.find(':', prefix.size());
        if (colon != std::string::npos) {
            int line = std::atoi(message.substr(prefix.size(), colon - prefix.size()).c_str());
            std::string text = message.substr(colon + 1);
            if (!text.empty() && text[0] == ' ')
                text.erase(0, 1);
            reportData(dataPlace{SCRIPTFILE, line}, dataSeverity::error, text, "");
            return;
        }
    }
    fileProblem(SCRIPTFILE, message);
}

} // namespace

bool pictureReadable(const std::string& file, std::string& reason)
{
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = SOIL_load_image(file.c_str(), &width, &height, &channels, SOIL_LOAD_AUTO);
    if (!pixels) {
        reason = SOIL_last_result();
        return false;
    }
    SOIL_free_image_data(pixels);
    return true;
}

void checkFixedPictures(std::vector<std::string>& filesRead)
{
    for (const std::string& file : fixedTextureFiles()) {
        filesRead.push_back(file);
        std::string reason;
        if (!pictureReadable(file, reason))
            fileProblem(file, "picture cannot be read: " + reason);
    }
}

void checkFont(std::vector<std::string>& filesRead)
{
    filesRead.push_back(FONTFILE);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    FT_Face face = nullptr;
    if (FT_New_Face(library, FONTFILE, 0, &face) != 0)
        fileProblem(FONTFILE, "font cannot be read: no text will be drawn");
    else if (FT_Set_Pixel_Sizes(face, 0, 300) != 0)
        fileProblem(FONTFILE, "font cannot be sized: no text will be drawn");
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void checkSound(std::vector<std::string>& filesRead)
{
    filesRead.push_back(SOUNDFILE);
    // The toolkit decodes only with a current context, which the caller's
    // sound toolkit may have made already; with no device at all the sound
    // cannot be tried.
    bool started = alutInit(nullptr, nullptr) == AL_TRUE;
    if (!started)
        alutGetError();
    if (!started && !alcGetCurrentContext())
        return;
    ALenum format = 0;
    ALsizei size = 0;
    ALfloat frequency = 0.0f;
    ALvoid* samples = alutLoadMemoryFromFile(SOUNDFILE, &format, &size, &frequency);
    if (samples)
        std::free(samples);
    else
        fileProblem(SOUNDFILE, std::string("sound cannot be read: ") + alutGetErrorString(alutGetError()));
    if (started)
        alutExit();
}

void checkScript(std::vector<std::string>& filesRead)
{
    filesRead.push_back(SCRIPTFILE);
    lua_State* L = luaL_newstate();
    if (!L)
        return;
    luaL_openlibs(L);
    if (luaL_loadfile(L, SCRIPTFILE) != 0) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot be loaded";
        if (message.find("cannot open") != std::string::npos)
            fileProblem(SCRIPTFILE, "cannot be read: the game has no interface");
        else
            scriptProblem(message);
        lua_close(L);
        return;
    }
    lua_sethook(L, stopRunawayScript, LUA_MASKCOUNT, SCRIPTBUDGET);
    if (lua_pcall(L, 0, 0, 0) != 0) {
        scriptProblem(lua_tostring(L, -1) ? lua_tostring(L, -1) : "fails when run");
        lua_close(L);
        return;
    }
    lua_sethook(L, nullptr, 0, 0);
    for (const char* function : {"addUI", "updateUI"}) {
        lua_getglobal(L, function);
        if (!lua_isfunction(L, -1))
            fileProblem(SCRIPTFILE, std::string("defines no function ") + function + ", which the game calls");
        lua_pop(L, 1);
    }
    lua_close(L);
}
