// Filling and refreshing the player's directory from the installed data. A
// manifest in the player's directory records what the last refresh put
// there (each file's digest, each link's target) and the installed version;
// a file is the install's to replace only while it still equals that record.
#include "playerDir.h"

#include <boost/filesystem.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace fs = boost::filesystem;

namespace {

const char* MANIFESTFILE = ".installed";

// What the install put at one path: a copied file with its digest, or a link
// with its target.
struct Entry {
    bool link = false;
    std::string value;
};

struct Manifest {
    std::string version;
    std::map<std::string, Entry> entries;
};

// FNV-1a over the file's bytes: enough to tell whether the player changed it.
std::string digestOf(const fs::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    uint64_t hash = 14695981039346656037ull;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    std::string line;
    std::getline(in, line);
    return line;
}

// "version V", then "file DIGEST PATH" and "link TARGET\tPATH" lines. Lines it
// cannot read are left out, which keeps the player's file at that path.
Manifest readManifest(const fs::path& file)
{
    Manifest manifest;
    std::ifstream in(file.string(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::string kind = line.substr(0, line.find(' '));
        std::string rest = kind.size() < line.size() ? line.substr(kind.size() + 1) : "";
        if (kind == "version") {
            manifest.version = rest;
        } else if (kind == "file" && rest.size() > 17 && rest[16] == ' ') {
            manifest.entries[rest.substr(17)] = {false, rest.substr(0, 16)};
        } else if (kind == "link") {
            size_t tab = rest.find('\t');
            if (tab != std::string::npos && tab + 1 < rest.size())
                manifest.entries[rest.substr(tab + 1)] = {true, rest.substr(0, tab)};
        }
    }
    return manifest;
}

void writeManifest(const fs::path& file, const Manifest& manifest)
{
    fs::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary.string(), std::ios::binary | std::ios::trunc);
        out << "version " << manifest.version << "\n";
        for (const auto& [path, entry] : manifest.entries) {
            if (entry.link)
                out << "link " << entry.value << "\t" << path << "\n";
            else
                out << "file " << entry.value << " " << path << "\n";
        }
        out.flush();
        if (!out)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, file);
}

bool taken(const fs::path& path) { return fs::symlink_status(path).type() != fs::file_not_found; }

// Whether the thing at path is still what the install put there.
bool unchanged(const fs::path& path, const Entry& entry)
{
    fs::file_type type = fs::symlink_status(path).type();
    if (entry.link)
        return type == fs::symlink_file && fs::read_symlink(path).string() == entry.value;
    return type == fs::regular_file && digestOf(path) == entry.value;
}

// A copy under a temporary name renamed into place, so the game never sees a
// half-written file.
void copyInto(const fs::path& from, const fs::path& to)
{
    fs::path temporary = to.string() + ".new";
    fs::remove(temporary);
    fs::copy_file(from, temporary);
    fs::permissions(temporary, fs::owner_read | fs::owner_write | fs::group_read | fs::others_read);
    fs::rename(temporary, to);
}

void linkInto(const fs::path& target, const fs::path& to)
{
    fs::path temporary = to.string() + ".new";
    fs::remove(temporary);
    fs::create_symlink(target, temporary);
    fs::rename(temporary, to);
}

// A fresh directory only the player can read: saves are nobody else's.
void makePrivateDir(const fs::path& dir)
{
    if (taken(dir))
        return;
    if (!dir.parent_path().empty())
        makePrivateDir(dir.parent_path());
    fs::create_directory(dir);
    fs::permissions(dir, fs::owner_all);
}

// Nothing to do when the version is the one already copied and nothing the
// install put there has gone.
bool upToDate(const fs::path& player, const Manifest& manifest, const std::string& version)
{
    if (manifest.version != version || !fs::is_directory(player / "saves"))
        return false;
    for (const auto& entry : manifest.entries)
        if (!taken(player / entry.first))
            return false;
    return !manifest.entries.empty();
}

void refresh(const fs::path& installed, const fs::path& player, const Manifest& previous, Manifest& next)
{
    fs::recursive_directory_iterator walk(installed), end;
    for (; walk != end; ++walk) {
        const fs::path& from = walk->path();
        std::string relative = from.lexically_relative(installed).generic_string();
        if (relative == installStampFile() || relative.find('\n') != std::string::npos)
            continue;
        fs::path to = player / relative;
        fs::file_type type = fs::symlink_status(from).type();
        fs::file_type there = fs::symlink_status(to).type();
        if (type == fs::directory_file) {
            if (there == fs::file_not_found) {
                fs::create_directory(to);
            } else if (there != fs::directory_file) {
                // The player put something else there: its contents are theirs.
                std::cout << "Keeping your own " << relative << std::endl;
                walk.disable_recursion_pending();
            }
            continue;
        }
        Entry entry;
        if (type == fs::symlink_file) {
            // A link of the install (the font) is followed through the install,
            // so it goes on working as the linked package changes.
            entry = {true, from.string()};
        } else if (type == fs::regular_file) {
            entry = {false, digestOf(from)};
        } else {
            continue;
        }
        next.entries[relative] = entry;
        if (there == fs::file_not_found) {
            entry.link ? linkInto(from, to) : copyInto(from, to);
            continue;
        }
        if (unchanged(to, entry))
            continue;
        auto before = previous.entries.find(relative);
        if (before != previous.entries.end() && unchanged(to, before->second))
            entry.link ? linkInto(from, to) : copyInto(from, to);
        else
            std::cout << "Keeping your own " << relative << std::endl;
    }
    // What an earlier install put there and this one no longer has goes too,
    // unless the player changed it.
    for (const auto& [relative, entry] : previous.entries) {
        if (next.entries.count(relative) == 0 && unchanged(player / relative, entry))
            fs::remove(player / relative);
    }
}

} // namespace

const char* installStampFile() { return "quonzel-version"; }

std::string installedDataDir()
{
    boost::system::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return "";
    fs::path data = program.parent_path() / ".." / "share" / "games" / "quonzel";
    if (!fs::is_regular_file(data / installStampFile(), error))
        return "";
    fs::path resolved = fs::canonical(data, error);
    return error ? "" : resolved.string();
}

std::string playerDataDir()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return (fs::path(dataHome) / "quonzel").string();
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        const passwd* entry = getpwuid(getuid());
        if (entry && entry->pw_dir && entry->pw_dir[0] == '/')
            base = entry->pw_dir;
    }
    if (base.empty())
        return "";
    return (fs::path(base) / ".local" / "share" / "quonzel").string();
}

bool preparePlayerDir(const std::string& installed, const std::string& player, std::string& error)
{
    try {
        fs::path from(installed), to(player);
        std::string version = firstLine(from / installStampFile());
        makePrivateDir(to);
        Manifest previous = readManifest(to / MANIFESTFILE);
        if (upToDate(to, previous, version))
            return true;
        Manifest next;
        next.version = version;
        refresh(from, to, previous, next);
        if (!fs::is_directory(to / "saves"))
            fs::create_directory(to / "saves");
        writeManifest(to / MANIFESTFILE, next);
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

bool enterPlayerDir()
{
    std::string installed = installedDataDir();
    if (installed.empty())
        return true;
    std::string player = playerDataDir();
    std::string error = "no home directory";
    if (player.empty() || !preparePlayerDir(installed, player, error)) {
        std::cout << "Error, cannot prepare the player's directory " << player << ": " << error << std::endl;
        return false;
    }
    boost::system::error_code failed;
    fs::current_path(player, failed);
    if (failed) {
        std::cout << "Error, cannot work in " << player << ": " << failed.message() << std::endl;
        return false;
    }
    std::cout << "Working in " << player << std::endl;
    return true;
}
