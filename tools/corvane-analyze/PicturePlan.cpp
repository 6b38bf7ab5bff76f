/*
 * Decides every picture's path before any analysis and returns either a full plan or one with only
 * an error text. With neither plot option set, each input gets an empty path; otherwise the target
 * folder is checked, paths are built from --plot or from the inputs' names, and each path is
 * compared with all the inputs. The first problem found ends the planning, and nothing is created
 * or written on disk here.
 */
#include "PicturePlan.h"

#include "Diagnostics.h"

#include <filesystem>
#include <map>
#include <set>

namespace corvane::analyze
{
namespace
{
    namespace fs = std::filesystem;

    bool isFolder (const fs::path& path)
    {
        // The error_code overload reports a path that cannot be examined as not a folder instead
        // of throwing. A bare file name such as take.png has an empty parent path, which stands
        // for the working folder.
        std::error_code error;
        return fs::is_directory (path.empty() ? fs::path (".") : path, error);
    }

    /** Whether a picture written at this path would replace the input: the same file by any
        name, or the same name when neither exists yet. */
    bool isSameFile (const fs::path& picture, const std::string& input)
    {
        if (input == "-")
            return false;
        std::error_code error;
        // True for links and other spellings, but only for files that exist; the comparison of
        // resolved paths below covers the rest, so that x/../take.png and take.png match.
        if (fs::equivalent (picture, input, error))
            return true;
        return fs::weakly_canonical (picture, error) == fs::weakly_canonical (input, error);
    }

    std::optional<std::string> inputReplacedBy (const fs::path& picture, const std::vector<std::string>& inputs)
    {
        for (const auto& input : inputs)
            if (isSameFile (picture, input))
                return input;
        return std::nullopt;
    }

    std::string stemOf (const std::string& input)
    {
        return input == "-" ? std::string ("stdin") : fs::path (input).stem().string();
    }

    /** NAME.png for each input, NAME-2.png, NAME-3.png... for later inputs of a name already
        taken, skipping names that another input has. */
    std::vector<std::string> distinctNames (const std::vector<std::string>& inputs, std::vector<std::string>& notes,
                                            const fs::path& folder)
    {
        // All unnumbered names are gathered first, so a numbered name never takes one that a later
        // input has by right. For a/take.wav, b/take.wav and take-2.wav the second finds
        // take-2.png reserved and becomes take-3.png, and the third keeps take-2.png.
        std::set<std::string> firstNames, taken;
        for (const auto& input : inputs)
            firstNames.insert (stemOf (input) + ".png");

        std::map<std::string, std::string> firstInputOfName;
        std::vector<std::string> names;
        for (const auto& input : inputs)
        {
            const auto stem = stemOf (input);
            auto name = stem + ".png";
            if (taken.count (name) != 0)
            {
                for (int n = 2; taken.count (name) != 0 || firstNames.count (name) != 0; ++n)
                    name = stem + "-" + std::to_string (n) + ".png";
                notes.push_back (quote (input) + " has the same name as " + quote (firstInputOfName[stem]) +
                                 "; its picture is " + quote ((folder / name).string()));
            }
            // emplace keeps the first input of a stem, so the note for a third take still names
            // the first one.
            firstInputOfName.emplace (stem, input);
            taken.insert (name);
            names.push_back (name);
        }
        return names;
    }

    PicturePlan failed (std::string error)
    {
        PicturePlan plan;
        plan.error = std::move (error);
        return plan;
    }
} // namespace

PicturePlan planPictures (const Options& options)
{
    const auto& inputs = options.inputPaths;
    PicturePlan plan;
    if (options.plotPath.empty() && options.plotDirectory.empty())
    {
        plan.pictures.resize (inputs.size());
        return plan;
    }

    if (! options.plotPath.empty())
    {
        const fs::path picture (options.plotPath);
        if (! isFolder (picture.parent_path()))
            return failed ("the folder of --plot " + quote (options.plotPath) + " does not exist");
        if (isFolder (picture))
            return failed ("--plot " + quote (options.plotPath) + " is a folder; give the picture's file name");
        // A single entry: pictures are matched to inputs by position, so this branch relies on
        // there being one input.
        plan.pictures.push_back (options.plotPath);
    }
    else
    {
        const fs::path folder (options.plotDirectory);
        if (! isFolder (folder))
            return failed ("the folder of --plot-dir " + quote (options.plotDirectory) + " does not exist");
        for (const auto& name : distinctNames (inputs, plan.notes, folder))
            plan.pictures.push_back ((folder / name).string());
    }

    for (const auto& picture : plan.pictures)
        if (const auto input = inputReplacedBy (picture, inputs))
            return failed ("the picture " + quote (picture) + " would replace the input " + quote (*input));
    return plan;
}
} // namespace corvane::analyze
