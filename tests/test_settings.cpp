// The remembered settings: what a run with options leaves for the next run,
// how the command line goes over it, and files that are no settings at all.
#include "settings.h"

#include "options.h"

#include "testSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Runs loadSettings, applyOptions and saveSettings against real files in temporary directories.
// The first test chains them as successive runs would: load, lay the parsed options over the
// result, save, load again. Option words pass through parseOptions on the way, so a spelling it
// rejects fails the test too. A value nobody set shows as window width 0 or volume -1, which keeps
// a chosen volume of 0 distinct from none.
GameOptions parsed(std::vector<std::string> words)
{
    // Fills argv[0], the program name's place. It must go in before the pointers are taken, since
    // inserting can move the strings.
    words.insert(words.begin(), "quonzel");
    std::vector<char*> argv;
    // By reference, so that argv points into the strings of words; pointers into a loop copy would
    // dangle.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    GameOptions options;
    std::string error;
    EXPECT_TRUE(parseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    return options;
}

TEST(Settings, ARunWithOptionsIsRememberedAndTheCommandLineGoesOverIt)
{
    std::string file = testsupport::makeTempDir("settings") + "/settings.ini";
    // Starts as true so that the check below proves applyOptions clears it when no option is
    // given.
    bool chosen = true;
    GameSettings none = applyOptions(loadSettings(file), parsed({}), chosen);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(none.windowWidth, 0);
    EXPECT_FALSE(none.fullscreen);
    EXPECT_EQ(none.volume, -1);

    GameSettings first = applyOptions(loadSettings(file), parsed({"--window", "1366x768", "--volume", "0"}), chosen);
    EXPECT_TRUE(chosen);
    ASSERT_TRUE(saveSettings(file, first));
    GameSettings again = applyOptions(loadSettings(file), parsed({}), chosen);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(again.windowWidth, 1366);
    EXPECT_EQ(again.windowHeight, 768);
    EXPECT_EQ(again.volume, 0);

    // The full screen keeps the remembered volume; a window size given later
    // is a window again.
    GameSettings full = applyOptions(again, parsed({"--fullscreen"}), chosen);
    ASSERT_TRUE(saveSettings(file, full));
    full = loadSettings(file);
    EXPECT_TRUE(full.fullscreen);
    EXPECT_EQ(full.volume, 0);
    GameSettings windowed = applyOptions(full, parsed({"--window", "800x600"}), chosen);
    EXPECT_FALSE(windowed.fullscreen);
    EXPECT_EQ(windowed.windowWidth, 800);
    EXPECT_EQ(windowed.volume, 0);
}

TEST(Settings, AFileThatIsNoSettingsIsIgnoredWithOneLine)
{
    // One bad line discards the whole file: the first case has a valid window line, yet the width
    // must stay 0 because volume=101 follows. The explicit length 10 keeps the embedded zero byte
    // and the newline after it, which a plain literal would lose.
    const std::string cases[] = {
        "window=1000x600\nvolume=101\n",
        "volume=-5\n",
        "window=99999x600\n",
        "window=1000x600; rm -rf /\n",
        "fullscreen=yes\n",
        "colour=green\n",
        "window\n",
        "--help\n",
        std::string("volume=5\0\n", 10),
        std::string(5000, '#'),
        "\xff\xfe<\x01>",
    };
    std::string dir = testsupport::makeTempDir("settings-bad");
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        testsupport::writeFile(dir + "/settings.ini", text);
        GameSettings settings;
        std::string out = testsupport::captureStdout([&] { settings = loadSettings(dir + "/settings.ini"); });
        std::vector<std::string> lines = testsupport::lines(out);
        ASSERT_EQ(lines.size(), 1u) << out;
        // rfind from position 0 can match only at the start, so this is a prefix test that leaves
        // the reason open.
        EXPECT_EQ(lines[0].rfind("Error, " + dir + "/settings.ini ignored: ", 0), 0u) << lines[0];
        EXPECT_EQ(settings.windowWidth, 0);
        EXPECT_EQ(settings.windowHeight, 0);
        EXPECT_FALSE(settings.fullscreen);
        EXPECT_EQ(settings.volume, -1);
    }
    // Comments, blank lines and spaces around the values are fine.
    testsupport::writeFile(dir + "/settings.ini", "# mine\n\n  volume = 40 \r\nfullscreen=0\n");
    std::string out = testsupport::captureStdout([&] { EXPECT_EQ(loadSettings(dir + "/settings.ini").volume, 40); });
    EXPECT_EQ(out, "");
}

TEST(Settings, SavingReplacesALinkInsteadOfWritingThroughIt)
{
    std::string dir = testsupport::makeTempDir("settings-link");
    testsupport::writeFile(dir + "/elsewhere", "not the game's");
    ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), (dir + "/settings.ini").c_str()), 0);
    GameSettings settings;
    settings.volume = 30;
    ASSERT_TRUE(saveSettings(dir + "/settings.ini", settings));
    EXPECT_EQ(testsupport::readFile(dir + "/elsewhere"), "not the game's");
    struct stat info;
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were still there.
    ASSERT_EQ(lstat((dir + "/settings.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(loadSettings(dir + "/settings.ini").volume, 30);
    // A directory that cannot be written keeps nothing and says so.
    EXPECT_FALSE(saveSettings(dir + "/missing/settings.ini", settings));
}

} // namespace
