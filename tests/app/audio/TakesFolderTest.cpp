#include "app/audio/TakesFolder.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

using corvane::app::MusicFolderSources;

namespace
{
constexpr auto home = "/home/singer";
}

TEST (TakesFolder, ReadsTheMusicFolderFromTheUserDirsFileAsTheShellWould)
{
    struct Case
    {
        const char* text;
        std::optional<juce::String> expected;
    };
    const Case cases[] = {
        // As xdg-user-dirs-update writes it.
        { "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
          "XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
          juce::String ("/home/singer/Musik") },
        { "XDG_MUSIC_DIR=\"${HOME}/Music files\"", juce::String ("/home/singer/Music files") },
        { "XDG_MUSIC_DIR=\"/srv/audio/music\"", juce::String ("/srv/audio/music") },
        { "XDG_MUSIC_DIR='/srv/single quoted'", juce::String ("/srv/single quoted") },
        { "XDG_MUSIC_DIR=/srv/escaped\\ blank", juce::String ("/srv/escaped blank") },
        { "XDG_MUSIC_DIR=/srv/bare  # a comment", juce::String ("/srv/bare") },
        { "XDG_MUSIC_DIR=$HOME/bare", juce::String ("/home/singer/bare") },
        { "  export XDG_MUSIC_DIR=\"$HOME/Exported\"", juce::String ("/home/singer/Exported") },
        { "XDG_MUSIC_DIR=\"$HOME/with \\\"quotes\\\" and \\$dollar\"",
          juce::String ("/home/singer/with \"quotes\" and $dollar") },
        // Single quotes take $HOME literally: not an absolute path.
        { "XDG_MUSIC_DIR='$HOME/Music'", std::nullopt },
        // An escaped dollar is no reference to the home folder.
        { "XDG_MUSIC_DIR=\"\\$HOME/Music\"", std::nullopt },
        { "XDG_MUSIC_DIR=\"/srv/a\\b\"", juce::String ("/srv/a\\b") }, // kept before another character
        // $HOME only as a whole word at the start.
        { "XDG_MUSIC_DIR=\"$HOMEWORK/Music\"", std::nullopt },
        { "XDG_MUSIC_DIR=\"Music\"", std::nullopt },
        { "XDG_MUSIC_DIR=\"$HOME/unclosed", std::nullopt },
        { "# XDG_MUSIC_DIR=\"/commented/out\"", std::nullopt },
        { "XDG_MUSIC_DIRS=\"/another/key\"", std::nullopt },
        { "MY_XDG_MUSIC_DIR=\"/another/key\"", std::nullopt },
        { "XDG_MUSIC_DIR = \"/not/an/assignment\"", std::nullopt },
        { "", std::nullopt },
        // The last assignment wins, even when it is no use.
        { "XDG_MUSIC_DIR=\"/first\"\nXDG_MUSIC_DIR=\"/second\"", juce::String ("/second") },
        { "XDG_MUSIC_DIR=\"/first\"\nXDG_MUSIC_DIR=\"relative\"", std::nullopt },
        { "XDG_MUSIC_DIR=\"/first\"\r\nXDG_VIDEOS_DIR=\"/v\"\r\n", juce::String ("/first") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (corvane::app::musicDirFromUserDirs (c.text, home), c.expected) << c.text;
}

TEST (TakesFolder, PrefersTheFileThenTheVariableThenMusicInTheHomeFolder)
{
    struct Case
    {
        const char* what;
        std::optional<juce::String> fileText;
        std::optional<juce::String> variable;
        const char* expected;
    };
    const Case cases[] = {
        { "the file", "XDG_MUSIC_DIR=\"$HOME/Tunes\"", juce::String ("/elsewhere"), "/home/singer/Tunes" },
        { "no file: the variable", std::nullopt, juce::String ("/data/music"), "/data/music" },
        { "a file without the key: the variable", "XDG_VIDEOS_DIR=\"$HOME/V\"", juce::String ("/data/music"),
          "/data/music" },
        { "nothing: Music at home", std::nullopt, std::nullopt, "/home/singer/Music" },
        { "an unusable file and no variable", "XDG_MUSIC_DIR=\"oops\"", std::nullopt, "/home/singer/Music" },
        { "a relative variable", std::nullopt, juce::String ("music"), "/home/singer/Music" },
        { "an empty variable", std::nullopt, juce::String(), "/home/singer/Music" },
        // The home folder itself is what xdg-user-dirs writes for a switched-off folder; takes
        // never land loose in it.
        { "the file says home", "XDG_MUSIC_DIR=\"$HOME/\"", std::nullopt, "/home/singer/Music" },
        { "the file says home without a slash", "XDG_MUSIC_DIR=\"$HOME\"", std::nullopt, "/home/singer/Music" },
        { "the file says home, the variable a folder", "XDG_MUSIC_DIR=\"$HOME\"", juce::String ("/data/music"),
          "/data/music" },
        { "the variable says home", std::nullopt, juce::String ("/home/singer//"), "/home/singer/Music" },
        { "a trailing slash goes", "XDG_MUSIC_DIR=\"$HOME/Tunes/\"", std::nullopt, "/home/singer/Tunes" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (corvane::app::musicFolderPath (MusicFolderSources { home, c.fileText, c.variable }),
                   juce::String (c.expected))
            << c.what;

    EXPECT_EQ (corvane::app::musicFolderPath (MusicFolderSources { "/home/singer/", std::nullopt, std::nullopt }),
               "/home/singer/Music")
        << "a home folder given with a slash";
}

TEST (TakesFolder, FindsTheUserDirsFileWhereXdgConfigHomeSays)
{
    const auto scratch = juce::File::createTempFile ("corvane-takes-folder");
    ASSERT_TRUE (scratch.createDirectory());
    const auto fakeHome = scratch.getChildFile ("home");
    const auto customConfig = scratch.getChildFile ("custom config");
    ASSERT_TRUE (fakeHome.getChildFile (".config").createDirectory());
    ASSERT_TRUE (customConfig.createDirectory());
    ASSERT_TRUE (
        fakeHome.getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Default\"\n"));
    ASSERT_TRUE (customConfig.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Custom\"\n"));

    const testing_support::ScopedEnvironment homeVariable ("HOME", fakeHome.getFullPathName().toRawUTF8());
    const testing_support::ScopedEnvironment musicVariable ("XDG_MUSIC_DIR", "/from/the/variable");
    const auto home = fakeHome.getFullPathName();

    struct Case
    {
        const char* configHome;
        juce::String expected;
    };
    const Case cases[] = {
        { nullptr, home + "/Default/Corvane" },
        { "", home + "/Default/Corvane" },
        { "relative/config", home + "/Default/Corvane" }, // ignored, as the XDG rules say
        { customConfig.getFullPathName().toRawUTF8(), home + "/Custom/Corvane" },
        { scratch.getChildFile ("no such folder").getFullPathName().toRawUTF8(), "/from/the/variable/Corvane" },
    };
    for (const auto& c : cases)
    {
        const testing_support::ScopedEnvironment configVariable ("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ (corvane::app::takesFolder().getFullPathName(), c.expected)
            << (c.configHome != nullptr ? c.configHome : "(unset)");
    }

    {
        const testing_support::ScopedEnvironment configVariable ("XDG_CONFIG_HOME", nullptr);
        const testing_support::ScopedEnvironment noVariable ("XDG_MUSIC_DIR", nullptr);
        ASSERT_TRUE (fakeHome.getChildFile (".config/user-dirs.dirs").deleteFile());
        EXPECT_EQ (corvane::app::takesFolder().getFullPathName(), home + "/Music/Corvane");
    }
    scratch.deleteRecursively();
}

TEST (TakesFolder, NamesEachTakeByItsStartAndNeverReusesAName)
{
    const auto folder = juce::File::createTempFile ("corvane-takes");
    ASSERT_TRUE (folder.createDirectory());
    // Local time, as the user reads the clock.
    const juce::Time start (2026, 2, 14, 9, 26, 53, 250, true); // months count from 0: March
    const auto first = corvane::app::newTakeFile (folder, start);
    EXPECT_EQ (first.getFileName(), "Take 2026-03-14 09-26-53.wav");
    EXPECT_EQ (first.getParentDirectory(), folder);
    EXPECT_FALSE (first.exists()) << "named, not made";

    ASSERT_TRUE (first.create());
    const auto second = corvane::app::newTakeFile (folder, start);
    EXPECT_EQ (second.getFileName(), "Take 2026-03-14 09-26-53 2.wav");
    ASSERT_TRUE (second.create());
    EXPECT_EQ (corvane::app::newTakeFile (folder, start).getFileName(), "Take 2026-03-14 09-26-53 3.wav");

    // The next second is a name of its own again; so is midnight's turn of the date.
    EXPECT_EQ (corvane::app::newTakeFile (folder, start + juce::RelativeTime::seconds (1)).getFileName(),
               "Take 2026-03-14 09-26-54.wav");
    EXPECT_EQ (corvane::app::newTakeFile (folder, juce::Time (2026, 11, 31, 23, 59, 59, 999, true)).getFileName(),
               "Take 2026-12-31 23-59-59.wav");
    folder.deleteRecursively();
}
