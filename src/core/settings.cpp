// Reading and writing the remembered settings. Each line is "key=value"; the
// values are checked by the command line's own parser, so a remembered
// choice is held to exactly the limits of the option that made it.
#include "settings.h"

#include "options.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// Far more than the three settings need; anything longer is no settings file.
const std::streamsize MAXSETTINGSBYTES = 4096;

void ignored(const std::string& file, const std::string& reason)
{
    std::cout << "Error, " << file << " ignored: " << reason << std::endl;
}

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Turns the lines into the options they stand for; false with the reason.
bool linesToArguments(const std::string& text, std::vector<std::string>& arguments, std::string& reason)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        size_t equals = line.find('=');
        std::string key = equals == std::string::npos ? line : trimmed(line.substr(0, equals));
        std::string value = equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
        if (key == "window" || key == "volume") {
            arguments.push_back("--" + key);
            arguments.push_back(value);
        } else if (key == "fullscreen" && (value == "0" || value == "1")) {
            if (value == "1")
                arguments.push_back("--fullscreen");
        } else {
            reason = "line " + std::to_string(number) + " is no setting";
            return false;
        }
    }
    return true;
}

} // namespace

const char* settingsFile() { return "settings.ini"; }

GameSettings loadSettings(const std::string& file)
{
    GameSettings settings;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return settings;
    std::string text(static_cast<size_t>(MAXSETTINGSBYTES) + 1, '\0');
    in.read(&text[0], MAXSETTINGSBYTES + 1);
    if (in.bad()) {
        ignored(file, "it cannot be read");
        return settings;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    if (static_cast<std::streamsize>(text.size()) > MAXSETTINGSBYTES) {
        ignored(file, "it is too long");
        return settings;
    }
    if (text.find('\0') != std::string::npos) {
        ignored(file, "it is not text");
        return settings;
    }
    std::vector<std::string> arguments = {"settings"};
    std::string reason;
    if (!linesToArguments(text, arguments, reason)) {
        ignored(file, reason);
        return settings;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    GameOptions options;
    if (!parseOptions(static_cast<int>(arguments.size()), argv.data(), options, reason)) {
        ignored(file, reason);
        return settings;
    }
    bool chosen = false;
    return applyOptions(settings, options, chosen);
}

GameSettings applyOptions(const GameSettings& remembered, const GameOptions& options, bool& chosen)
{
    GameSettings settings = remembered;
    chosen = false;
    if (options.windowWidth > 0 && options.windowHeight > 0) {
        // A window asked for by size is a window, not the full screen.
        settings.windowWidth = options.windowWidth;
        settings.windowHeight = options.windowHeight;
        settings.fullscreen = false;
        chosen = true;
    }
    if (options.fullscreen) {
        settings.fullscreen = true;
        chosen = true;
    }
    if (options.volume >= 0) {
        settings.volume = options.volume;
        chosen = true;
    }
    return settings;
}

bool saveSettings(const std::string& file, const GameSettings& settings)
{
    std::ostringstream text;
    text << "# The game's remembered options; a run with an option changes them.\n";
    if (settings.windowWidth > 0 && settings.windowHeight > 0)
        text << "window=" << settings.windowWidth << "x" << settings.windowHeight << "\n";
    text << "fullscreen=" << (settings.fullscreen ? 1 : 0) << "\n";
    if (settings.volume >= 0)
        text << "volume=" << settings.volume << "\n";
    // Written beside the file and renamed over it: the rename replaces a link
    // of that name rather than writing through it.
    std::string temporary = file + ".new";
    std::remove(temporary.c_str());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
