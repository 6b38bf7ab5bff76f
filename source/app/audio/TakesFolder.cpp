#include "app/audio/TakesFolder.h"

#include <cstring>

namespace corvane::app
{
namespace
{
    constexpr auto musicDirKey = "XDG_MUSIC_DIR";

    /** "$HOME" or "${HOME}" at the start of text, ending there or before a slash, a quote or a
        blank: the length of the reference, 0 when there is none. */
    int homeReferenceLength (juce::String::CharPointerType text)
    {
        for (const auto* form : { "${HOME}", "$HOME" })
        {
            const auto length = static_cast<int> (std::strlen (form));
            if (text.compareUpTo (juce::CharPointer_ASCII (form), length) != 0)
                continue;
            const auto after = text[length];
            if (after == 0 || after == '/' || after == '"' || juce::CharacterFunctions::isWhitespace (after))
                return length;
        }
        return 0;
    }

    /** The right-hand side of a shell assignment as far as the user-dirs format goes, with a
        leading $HOME expanded: a double-quoted word with backslash escapes, a single-quoted word
        taken literally, or a bare word up to a blank or a comment. Empty when the quotes are not
        closed. */
    std::optional<juce::String> shellWord (juce::String::CharPointerType text, const juce::String& home)
    {
        juce::String value;
        const auto quote = *text;
        if (quote == '\'')
        {
            for (++text; *text != 0; ++text)
            {
                if (*text == '\'')
                    return value;
                value << juce::String::charToString (*text);
            }
            return std::nullopt;
        }

        const auto quoted = quote == '"';
        if (quoted)
            ++text;
        if (const auto length = homeReferenceLength (text); length > 0)
        {
            value << home;
            text += length;
        }

        for (;; ++text)
        {
            const auto c = *text;
            if (c == 0)
                return quoted ? std::nullopt : std::optional<juce::String> (value);
            if (quoted && c == '"')
                return value;
            if (! quoted && (juce::CharacterFunctions::isWhitespace (c) || c == '#'))
                return value;
            if (c == '\\' && text[1] != 0)
            {
                // Inside double quotes a backslash escapes only these and stays before anything
                // else; outside, it escapes any character.
                const auto next = text[1];
                if (! quoted || next == '"' || next == '\\' || next == '$' || next == '`')
                {
                    ++text;
                    value << juce::String::charToString (next);
                    continue;
                }
            }
            value << juce::String::charToString (c);
        }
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

        const auto value = shellWord (text.substring (key.length() + 1).getCharPointer(), home);
        if (! value.has_value())
            continue;

        // The shell runs every assignment in turn, so the last one wins, valid or not.
        found = value->startsWithChar ('/') ? value : std::nullopt;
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

juce::File takeFiguresCache()
{
    const auto variable = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    const auto cacheHome = juce::File::isAbsolutePath (variable)
                               ? juce::File (variable)
                               : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    return cacheHome.getChildFile ("Corvane").getChildFile ("take-figures.xml");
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
