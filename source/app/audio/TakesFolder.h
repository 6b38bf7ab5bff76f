#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane::app
{
/** The name of the app's folder inside the user's music folder. */
inline constexpr auto takesFolderName = "Corvane";

/** What the environment says about the user's music folder, gathered so that the rule that
    picks it can be tested without the environment. */
struct MusicFolderSources
{
    /** The home folder ($HOME). */
    juce::String home;
    /** The text of the user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs), when it exists. */
    std::optional<juce::String> userDirsText;
    /** The XDG_MUSIC_DIR environment variable, when it is set. */
    std::optional<juce::String> musicDirVariable;
};

/** The value that the user-dirs file gives XDG_MUSIC_DIR, as the shell that xdg-user-dir runs
    reads it: the last assignment wins; "$HOME" or "${HOME}" at its start is the home folder;
    the value is quoted ("..." or '...') or a bare word; comments and other lines are skipped.
    Empty when the file does not set it, or sets it to something that is not an absolute path. */
std::optional<juce::String> musicDirFromUserDirs (const juce::String& userDirsText, const juce::String& home);

/** The user's music folder as xdg-user-dir MUSIC resolves it: the user-dirs file first, else
    the XDG_MUSIC_DIR variable; where neither names a folder other than the home folder itself,
    ~/Music. [any thread] */
juce::String musicFolderPath (const MusicFolderSources& sources);

/** Reads the sources from this process's environment and the file system. [any thread] */
MusicFolderSources currentMusicFolderSources();

/** The folder of takes: the user's music folder, then "Corvane". Not created here. [any thread] */
juce::File takesFolder();

/** Where the takes list keeps what it worked out: the user's cache folder, as the XDG base
    directories name it ($XDG_CACHE_HOME, else ~/.cache), then "Corvane/take-figures.xml".
    [any thread] */
juce::File takeFiguresCache();

/** A file for a new take in the folder, named by the date and time it starts (local time), as
    "Take 2026-03-14 09-26-53.wav"; a second take started in the same second gets " 2" after
    the time, a third " 3", and so on, so no existing file is ever reused. [any thread] */
juce::File newTakeFile (const juce::File& folder, juce::Time startTime);
} // namespace corvane::app
