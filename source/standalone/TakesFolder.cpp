#include "standalone/TakesFolder.h"

namespace corvane::app
{
namespace
{
    constexpr auto musicDirKey = "XDG_MUSIC_DIR";

    /** The value of a shell assignment's right-hand side as far as the user-dirs format goes: a
        double-quoted word with backslash escapes, a single-quoted word taken literally, or a bare
        word up to a blank or a comment. Empty when the quotes are not closed. */
    std::optional<juce::String> shellWord (juce::String::CharPointerType text)
    {
        juce::String value;
        const auto quote = *text;
        if (quote == '"' || quote == '\'')
        {
            ++text;
            for (;; ++text)
            {
                const auto c = *text;
                if (c == 0)
                    return std::nullopt;
                if (c == quote)
                    return value;
                if (quote == '"' && c == '\\' && text[1] != 0)
                {
                    // Inside double quotes a backslash escapes only these; before anything else
                    // it stays.
                    const auto next = text[1];
                    if (next == '"' || next == '\\' || next == '$' || next == '`')
                    {
                        ++text;
                        value << juce::String::charToString (next);
                        continue;
                    }
                }
                value << juce::String::charToString (c);
            }
        }

        for (; *text != 0 && ! juce::CharacterFunctions::isWhitespace (*text) && *text != '#'; ++text)
            value << juce::String::charToString (*text);
        return value;
    }

    /** "$HOME" or "${HOME}" at the start (followed by the end or a slash) becomes the home folder;
        double quotes and bare words expand it, single quotes do not, which the caller decides. */
    juce::String expandHome (const juce::String& value, const juce::String& home)
    {
        for (const auto* form : { "${HOME}", "$HOME" })
        {
            const juce::String prefix (form);
            if (value.startsWith (prefix))
            {
                const auto rest = value.substring (prefix.length());
                if (rest.isEmpty() || rest.startsWithChar ('/'))
                    return home + rest;
            }
        }
        return value;
    }

    /** A folder path in a canonical form, so that "/home/me/" and "/home/me" compare equal. */
    juce::String withoutTrailingSlashes (juce::String path)
    {
        while (path.length() > 1 && path.endsWithChar ('/'))
            path = path.dropLastCharacters (1);
        return path;
    }

    /** A music folder worth using: an absolute path other than the home folder itself (which
        xdg-user-dirs writes for a folder that the user has switched off). */
    std::optional<juce::String> usableMusicFolder (const std::optional<juce::String>& path, const juce::String& home)
    {
        if (! path.has_value() || ! path->startsWithChar ('/'))
            return std::nullopt;
        const auto folder = withoutTrailingSlashes (*path);
        if (folder == withoutTrailingSlashes (home))
            return std::nullopt;
        return folder;
    }
} // namespace

std::optional<juce::String> musicDirFromUserDirs (const juce::String& userDirsText, const juce::String& home)
{
    std::optional<juce::String> found;
    juce::StringArray lines;
    lines.addLines (userDirsText);
    for (const auto& line : lines)
    {
        auto text = line.trimStart();
        if (text.startsWith ("export") && juce::CharacterFunctions::isWhitespace (text[6]))
            text = text.substring (6).trimStart();

        const juce::String key (musicDirKey);
        if (! text.startsWith (key + "="))
            continue;

        const auto right = text.substring (key.length() + 1);
        const auto word = shellWord (right.getCharPointer());
        if (! word.has_value())
            continue;

        // The shell runs every assignment in turn, so the last one wins, valid or not.
        const auto literal = right.startsWithChar ('\'');
        const auto value = literal ? *word : expandHome (*word, home);
        found = value.startsWithChar ('/') ? std::optional<juce::String> (value) : std::nullopt;
    }
    return found;
}

juce::String musicFolderPath (const MusicFolderSources& sources)
{
    const auto home = withoutTrailingSlashes (sources.home);
    if (sources.userDirsText.has_value())
        if (const auto fromFile = usableMusicFolder (musicDirFromUserDirs (*sources.userDirsText, home), home))
            return *fromFile;

    if (const auto fromVariable = usableMusicFolder (sources.musicDirVariable, home))
        return *fromVariable;

    return home + "/Music";
}

MusicFolderSources currentMusicFolderSources()
{
    MusicFolderSources sources;
    sources.home = juce::SystemStats::getEnvironmentVariable (
        "HOME", juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());

    // As the XDG base directory rules have it, a relative XDG_CONFIG_HOME is ignored.
    auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (! configHome.startsWithChar ('/'))
        configHome = sources.home + "/.config";

    const juce::File userDirs (configHome + "/user-dirs.dirs");
    if (userDirs.existsAsFile())
        sources.userDirsText = userDirs.loadFileAsString();

    if (const auto* variable = std::getenv (musicDirKey))
        sources.musicDirVariable = juce::String::fromUTF8 (variable);
    return sources;
}

juce::File takesFolder()
{
    return juce::File (musicFolderPath (currentMusicFolderSources())).getChildFile (takesFolderName);
}

juce::File newTakeFile (const juce::File& folder, juce::Time startTime)
{
    const auto stem = "Take " + startTime.formatted ("%Y-%m-%d %H-%M-%S");
    auto file = folder.getChildFile (stem + ".wav");
    for (int number = 2; file.exists(); ++number)
        file = folder.getChildFile (stem + " " + juce::String (number) + ".wav");
    return file;
}
} // namespace corvane::app
