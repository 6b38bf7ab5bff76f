#pragma once

#include "review/TakeSettings.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane::app
{
/** The file names a take can be reviewed from, for a file chooser: WAV, AIFF, FLAC, Ogg, MP3. */
inline constexpr auto reviewableFilePatterns = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";

/** Whether a file's name is one a take can be reviewed from (ignoring case). */
bool isReviewableFileName (const juce::File& file);

/** The melodies a take may be judged against: Standard MIDI Files, by their names. */
inline constexpr auto melodyFilePatterns = "*.mid;*.midi";
bool isMelodyFileName (const juce::File& file);

/** One take in the list: its file, when it was last written, and its figures once known. */
struct TakeListing
{
    juce::File file;
    juce::Time modified;
    std::optional<double> seconds;
    std::optional<double> inTunePercent; // empty where nothing was sung in tune or out
    bool unreadable = false;
};

/** Orders takes newest first (by when they were last written), takes written at the same
    moment by name. */
void orderNewestFirst (std::vector<TakeListing>& takes);

/** The takes in a folder, newest first, with each one's length and whole-take in-tune share,
    worked out on a thread of its own, one take after another, so that the list appears at
    once and fills in. What was worked out is kept, in memory and in a cache file, for each file
    as it was last written (its modification time and size) and the settings it was reviewed
    with, so that it is not worked out again. Listens for nothing: refresh() reads the folder
    again. [message thread] */
class TakesCatalogue final : public juce::ChangeBroadcaster, private juce::Thread, private juce::AsyncUpdater
{
public:
    using SettingsFor = std::function<review::TakeSettings (const juce::File&)>;

    /** cacheFile: where the figures are kept between runs (its folder is made when needed).
        settingsFor: the settings a file is reviewed with. */
    TakesCatalogue (juce::File cacheFile, SettingsFor settingsFor);
    ~TakesCatalogue() override;

    /** Reads the folder again (leaving out `skip`, a take still being written) and starts
        working out the figures not yet known; sends a change message now and whenever a
        take's figures arrive. */
    void refresh (const juce::File& folder, const juce::File& skip = {});

    /** The takes as last read, newest first. */
    const std::vector<TakeListing>& takes() const noexcept { return listed; }

    /** Whether figures are still being worked out, or not yet shown. */
    bool isWorking() const;

    /** Keeps figures worked out elsewhere (the review of the same take with the same settings),
        so that the list need not work them out again. */
    void remember (const juce::File& take, const review::TakeSettings& settings, double seconds,
                   std::optional<double> inTunePercent);

    /** The figures of this take with these settings will come from its review (remember()):
        the list does not work them out meanwhile, nor works on them if they were waiting. Only
        one take is expected at a time: expecting another, or stopExpectingFromReview(), lets the
        list work out the one before if its figures never came. */
    void expectFromReview (const juce::File& take, const review::TakeSettings& settings);
    void stopExpectingFromReview();

    /** How a file and the settings it was reviewed with are told apart in the cache: the file's
        stamp (path, modification time, size), the settings' own text and the review's version,
        so that a take is worked out again whenever any of them changes. */
    static juce::String cacheKey (const juce::File& take, const review::TakeSettings& settings);

private:
    struct Figures
    {
        std::optional<double> seconds, inTunePercent;
        bool unreadable = false;
    };
    struct Job
    {
        juce::File file;
        review::TakeSettings settings;
        juce::String key;
    };

    juce::File cacheFile;
    SettingsFor settingsFor;
    std::vector<TakeListing> listed;
    std::map<juce::String, Figures> known; // by cacheKey

    mutable std::mutex queueLock;
    std::deque<Job> jobs;                                // [guarded by queueLock]
    std::vector<std::pair<juce::String, Figures>> found; // [guarded by queueLock]
    bool underWay = false;                               // [guarded by queueLock]
    std::optional<Job> expected;                         // figures that a review will bring

    void run() override;
    void handleAsyncUpdate() override;
    void fillIn (TakeListing& listing) const;
    void loadCache();
    void saveCache() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakesCatalogue)
};
} // namespace corvane::app
