#include "app/practice/TakesCatalogue.h"

#include "review/TakeFile.h"

#include <algorithm>

namespace corvane::app
{
namespace
{
    constexpr int stopTimeoutMs = 10000;
} // namespace

namespace
{
    bool matchesAny (const juce::File& file, const char* patterns)
    {
        for (const auto& pattern : juce::StringArray::fromTokens (patterns, ";", {}))
            if (file.getFileName().matchesWildcard (pattern, true))
                return true;
        return false;
    }
} // namespace

bool isReviewableFileName (const juce::File& file)
{
    return matchesAny (file, reviewableFilePatterns);
}

bool isMelodyFileName (const juce::File& file)
{
    return matchesAny (file, melodyFilePatterns);
}

void orderNewestFirst (std::vector<TakeListing>& takes)
{
    std::stable_sort (takes.begin(), takes.end(),
                      [] (const TakeListing& a, const TakeListing& b)
                      {
                          if (a.modified != b.modified)
                              return a.modified > b.modified;
                          return a.file.getFileName() < b.file.getFileName();
                      });
}

TakesCatalogue::TakesCatalogue (juce::File cacheFileToUse, SettingsFor settingsForFile)
    : juce::Thread ("Corvane takes list")
    , cacheFile (std::move (cacheFileToUse))
    , settingsFor (std::move (settingsForFile))
{
    loadCache();
}

TakesCatalogue::~TakesCatalogue()
{
    {
        const std::scoped_lock clearing (queueLock);
        jobs.clear();
    }
    stopThread (stopTimeoutMs);
    cancelPendingUpdate();
}

juce::String TakesCatalogue::cacheKey (const juce::File& take, const review::TakeSettings& settings)
{
    return take.getFullPathName() + "|" + juce::String (take.getLastModificationTime().toMilliseconds()) + "|" +
           juce::String (take.getSize()) + "|" +
           juce::String::fromUTF8 (review::musicalSettingsText (settings).c_str()) + "|review" +
           juce::String (review::reviewVersion);
}

void TakesCatalogue::refresh (const juce::File& folder, const juce::File& skip)
{
    listed.clear();
    std::deque<Job> missing;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        if (! isReviewableFileName (file) || file == skip)
            continue;
        TakeListing listing { file, file.getLastModificationTime(), {}, {}, false };
        const auto settings = settingsFor (file);
        const auto key = cacheKey (file, settings);
        if (known.find (key) == known.end() && ! (expected && expected->key == key))
            missing.push_back ({ file, settings, key });
        listed.push_back (listing);
    }
    orderNewestFirst (listed);
    for (auto& listing : listed)
        fillIn (listing);

    // The newest are worked out first: they are at the top of the list.
    std::sort (missing.begin(), missing.end(),
               [] (const Job& a, const Job& b)
               { return a.file.getLastModificationTime() > b.file.getLastModificationTime(); });
    {
        const std::scoped_lock queueing (queueLock);
        jobs = std::move (missing);
    }
    // The worker waits for work between refreshes rather than ending, so that no refresh can
    // find it just about to end.
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
    notify();
    sendChangeMessage();
}

bool TakesCatalogue::isWorking() const
{
    const std::scoped_lock looking (queueLock);
    return ! jobs.empty() || underWay || ! found.empty();
}

void TakesCatalogue::fillIn (TakeListing& listing) const
{
    const auto entry = known.find (cacheKey (listing.file, settingsFor (listing.file)));
    if (entry == known.end())
        return;
    listing.seconds = entry->second.seconds;
    listing.inTunePercent = entry->second.inTunePercent;
    listing.unreadable = entry->second.unreadable;
}

void TakesCatalogue::expectFromReview (const juce::File& take, const review::TakeSettings& settings)
{
    stopExpectingFromReview();
    expected = Job { take, settings, cacheKey (take, settings) };
    const std::scoped_lock dropping (queueLock);
    jobs.erase (std::remove_if (jobs.begin(), jobs.end(), [this] (const Job& job) { return job.key == expected->key; }),
                jobs.end());
}

void TakesCatalogue::stopExpectingFromReview()
{
    if (! expected)
        return;
    auto job = std::move (*expected);
    expected.reset();
    const auto isListed =
        std::any_of (listed.begin(), listed.end(), [&job] (const auto& l) { return l.file == job.file; });
    if (known.find (job.key) != known.end() || ! isListed)
        return;
    {
        const std::scoped_lock queueing (queueLock);
        jobs.push_front (std::move (job));
    }
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
    notify();
}

void TakesCatalogue::remember (const juce::File& take, const review::TakeSettings& settings, double seconds,
                               std::optional<double> inTunePercent)
{
    if (expected && expected->key == cacheKey (take, settings))
        expected.reset();
    known[cacheKey (take, settings)] = { seconds, inTunePercent, false };
    saveCache();
    for (auto& listing : listed)
        fillIn (listing);
    sendChangeMessage();
}

void TakesCatalogue::run()
{
    while (! threadShouldExit())
    {
        Job job;
        {
            const std::scoped_lock taking (queueLock);
            if (! jobs.empty())
            {
                job = jobs.front();
                jobs.pop_front();
                underWay = true;
            }
        }
        if (job.file == juce::File())
        {
            wait (-1);
            continue;
        }
        const auto outcome =
            review::reviewTakeFile (job.file, job.settings.analysisSettings (review::FrequencySource::reviewTrack),
                                    [this] (double) { return ! threadShouldExit(); });
        if (outcome.cancelled)
        {
            const std::scoped_lock stopping (queueLock);
            underWay = false;
            return;
        }
        Figures figures;
        if (outcome.take.has_value())
        {
            figures.seconds = outcome.take->seconds;
            if (outcome.take->wholeTake().frames > 0)
                figures.inTunePercent = outcome.take->wholeTake().inTunePercent;
        }
        else
        {
            figures.unreadable = true;
        }
        {
            const std::scoped_lock handing (queueLock);
            found.emplace_back (job.key, figures);
            underWay = false;
        }
        triggerAsyncUpdate();
    }
}

void TakesCatalogue::handleAsyncUpdate()
{
    std::vector<std::pair<juce::String, Figures>> arrived;
    {
        const std::scoped_lock taking (queueLock);
        arrived.swap (found);
    }
    for (auto& [key, figures] : arrived)
        known[key] = figures;
    if (! arrived.empty())
        saveCache();
    for (auto& listing : listed)
        fillIn (listing);
    sendChangeMessage();
}

void TakesCatalogue::loadCache()
{
    const auto xml = juce::XmlDocument::parse (cacheFile);
    if (xml == nullptr || ! xml->hasTagName ("TakeFigures"))
        return;
    for (const auto* entry : xml->getChildWithTagNameIterator ("Take"))
    {
        Figures figures;
        if (entry->hasAttribute ("seconds"))
            figures.seconds = entry->getDoubleAttribute ("seconds");
        if (entry->hasAttribute ("inTunePercent"))
            figures.inTunePercent = entry->getDoubleAttribute ("inTunePercent");
        figures.unreadable = entry->getBoolAttribute ("unreadable");
        known[entry->getStringAttribute ("key")] = figures;
    }
}

void TakesCatalogue::saveCache() const
{
    juce::XmlElement xml ("TakeFigures");
    for (const auto& [key, figures] : known)
    {
        // Only files still there are kept, so that the cache does not grow with every take deleted.
        if (! juce::File (key.upToFirstOccurrenceOf ("|", false, false)).existsAsFile())
            continue;
        auto* entry = xml.createNewChildElement ("Take");
        entry->setAttribute ("key", key);
        if (figures.seconds.has_value())
            entry->setAttribute ("seconds", *figures.seconds);
        if (figures.inTunePercent.has_value())
            entry->setAttribute ("inTunePercent", *figures.inTunePercent);
        if (figures.unreadable)
            entry->setAttribute ("unreadable", true);
    }
    if (cacheFile != juce::File() && cacheFile.getParentDirectory().createDirectory())
        xml.writeTo (cacheFile);
}
} // namespace corvane::app
