// The installed game's player directory: filled from the install, refreshed
// when the installed version changes, the player's own changes never lost.
#include "playerDir.h"

#include "testSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

// Runs preparePlayerDir() on a made-up install and a made-up home, both under one temporary
// directory, and checks what the player's directory then holds. install() rewrites the installed
// tree, prepare() brings the player's copy up to date and hands back what was printed, and mine()
// reads the result. A test calls install() first, and what one prepare() leaves behind is the
// starting point of the next. The PlayerDirPlace tests need no files: they compare the names that
// playerDataDir() and installedDataDir() return.
class PlayerDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::makeTempDir("player dir");   // a space in every path
        installed = root + "/usr/share/games/quonzel";
        player = root + "/home/me/.local/share/quonzel";
        // The player's directory and its parents are left unmade, so the first prepare() has to
        // create the whole path.
        fs::create_directories(installed + "/sounds");
    }

    void install(const std::string& version, const std::map<std::string, std::string>& files)
    {
        // The earlier version's files go first, so a name left out of the new list is really gone
        // from the install, as old.png is in 1.1. sounds itself stays and is only emptied, because
        // names such as sounds/engine.wav need it.
        for (fs::directory_iterator it(installed), end; it != end; ++it)
            if (it->path().filename() != "sounds")
                fs::remove_all(it->path());
        for (fs::directory_iterator it(installed + "/sounds"), end; it != end; ++it)
            fs::remove(it->path());
        // The stamp is what tells two installs apart: a changed ui.lua under the same stamp is not
        // copied again.
        testsupport::writeFile(installed + "/" + installStampFile(), version + "\n");
        for (const auto& [name, text] : files)
            testsupport::writeFile(installed + "/" + name, text);
    }

    // Prepares the player's directory; returns what it printed.
    std::string prepare()
    {
        std::string error;
        bool done = false;
        std::string out = testsupport::captureStdout([&] { done = preparePlayerDir(installed, player, error); });
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this method
        // returns a string.
        EXPECT_TRUE(done) << error;
        return out;
    }

    std::string mine(const std::string& name) { return testsupport::readFile(player + "/" + name); }

    std::string root, installed, player;
};

TEST_F(PlayerDir, AFreshPlayerGetsTheInstalledDataAndAPrivateSavesDirectory)
{
    install("1.0", {{"ui.lua", "ui 1"}, {"sounds/engine.wav", "wav 1"}});
    // The font links to another package's file, found as the link is walked.
    fs::create_directories(root + "/usr/share/fonts");
    testsupport::writeFile(root + "/usr/share/fonts/DejaVuSans.ttf", "font");
    // A relative target is resolved from the link's own directory:
    // /usr/share/games/quonzel/../../fonts is /usr/share/fonts, under root.
    fs::create_symlink("../../fonts/DejaVuSans.ttf", installed + "/subatomic.tsoonami.ttf");
    EXPECT_EQ(prepare(), "");
    EXPECT_EQ(mine("ui.lua"), "ui 1");
    EXPECT_EQ(mine("sounds/engine.wav"), "wav 1");
    EXPECT_FALSE(fs::exists(player + "/" + installStampFile()));
    EXPECT_TRUE(fs::is_directory(player + "/saves"));
    // The font is followed through the install's own link.
    EXPECT_EQ(fs::read_symlink(player + "/subatomic.tsoonami.ttf").string(), installed + "/subatomic.tsoonami.ttf");
    EXPECT_EQ(mine("subatomic.tsoonami.ttf"), "font");
    struct stat info;
    ASSERT_EQ(stat(player.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The parents made on the way are private too, not just the last directory.
    ASSERT_EQ(stat((root + "/home/me/.local").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(PlayerDir, ANewVersionReplacesOnlyWhatThePlayerLeftAlone)
{
    // One file for each fate: ui.lua stays untouched, test.xml is edited, old.png is dropped by
    // 1.1, oldMod.png is edited and dropped, and engine.wav is replaced by a link.
    install("1.0", {{"ui.lua", "ui 1"}, {"test.xml", "universe 1"}, {"old.png", "old"},
                    {"oldMod.png", "old"}, {"sounds/engine.wav", "wav 1"}});
    prepare();
    testsupport::writeFile(player + "/test.xml", "my universe");
    testsupport::writeFile(player + "/oldMod.png", "my picture");
    fs::create_directory(player + "/saves/1");
    testsupport::writeFile(player + "/saves/1/universeSAV.xml", "a save");
    // Neither install names settings.ini, so an update must not take it for a leftover.
    testsupport::writeFile(player + "/settings.ini", "volume=3\n");
    // A link the player made to a file of their own is theirs: never written through.
    testsupport::writeFile(root + "/outside.wav", "outside");
    fs::remove(player + "/sounds/engine.wav");
    fs::create_symlink(root + "/outside.wav", player + "/sounds/engine.wav");

    install("1.1", {{"ui.lua", "ui 2"}, {"test.xml", "universe 2"}, {"new.lua", "new"},
                    {"sounds/engine.wav", "wav 2"}});
    std::string out = prepare();
    EXPECT_EQ(mine("ui.lua"), "ui 2");
    EXPECT_EQ(mine("new.lua"), "new");
    EXPECT_EQ(mine("test.xml"), "my universe");
    EXPECT_FALSE(fs::exists(player + "/old.png"));
    EXPECT_EQ(mine("oldMod.png"), "my picture");
    EXPECT_EQ(mine("saves/1/universeSAV.xml"), "a save");
    EXPECT_EQ(mine("settings.ini"), "volume=3\n");
    // Two separate checks: the target was not overwritten through the link, and the link was not
    // replaced by a plain file.
    EXPECT_EQ(testsupport::readFile(root + "/outside.wav"), "outside");
    EXPECT_TRUE(fs::is_symlink(player + "/sounds/engine.wav"));
    EXPECT_NE(out.find("Keeping your own test.xml\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Keeping your own sounds/engine.wav\n"), std::string::npos) << out;

    // Once the player's file equals the install's again, it is the install's
    // to refresh.
    testsupport::writeFile(player + "/test.xml", "universe 2");
    install("1.2", {{"ui.lua", "ui 3"}, {"test.xml", "universe 3"}, {"new.lua", "new"}});
    prepare();
    EXPECT_EQ(mine("test.xml"), "universe 3");
    EXPECT_EQ(mine("ui.lua"), "ui 3");
}

TEST_F(PlayerDir, TheSameVersionLeavesEverythingButRestoresWhatWentMissing)
{
    install("1.0", {{"ui.lua", "ui 1"}, {"test.xml", "universe 1"}});
    prepare();
    // The stamp still says 1.0, so the player's copy keeps its old text although the two files now
    // differ.
    testsupport::writeFile(installed + "/ui.lua", "changed without a new version");
    EXPECT_EQ(prepare(), "");
    EXPECT_EQ(mine("ui.lua"), "ui 1");
    fs::remove(player + "/test.xml");
    prepare();
    EXPECT_EQ(mine("test.xml"), "universe 1");
}

TEST_F(PlayerDir, ADirectoryThatCannotBeMadeIsReported)
{
    install("1.0", {{"ui.lua", "ui 1"}});
    // A plain file stands where a parent directory is needed, so nothing below it can be created.
    testsupport::writeFile(root + "/home", "a file where the home should be");
    std::string error;
    EXPECT_FALSE(preparePlayerDir(installed, player, error));
    EXPECT_FALSE(error.empty());
}

TEST(PlayerDirPlace, FollowsXdgDataHomeThenHome)
{
    struct Case {
        const char* dataHome;
        const char* home;
        std::string expected;
    };
    // Only an absolute XDG_DATA_HOME is followed. Unset, empty and relative values fall back to
    // .local/share under HOME.
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/quonzel"},
        {nullptr, "/home/me", "/home/me/.local/share/quonzel"},
        {"", "/home/my self", "/home/my self/.local/share/quonzel"},
        {"relative/dir", "/home/me", "/home/me/.local/share/quonzel"},
    };
    // Copied into strings, because the setenv calls below may invalidate the pointers getenv
    // returned.
    std::string savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        c.dataHome ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(playerDataDir(), c.expected);
    }
    savedData.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(PlayerDirPlace, AGameRunFromItsBuildIsNoInstall)
{
    EXPECT_EQ(installedDataDir(), "");
}

} // namespace
