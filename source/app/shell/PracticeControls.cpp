#include "app/shell/PracticeControls.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "devtools/DeveloperSwitches.h"
#include "plot/PngFile.h"
#include "review/TakeSettings.h"
#include "app/audio/TakesFolder.h"
#include "theory/ChoiceIndex.h"

#include <cstdio>

namespace corvane::app
{
namespace
{
    constexpr int refreshIntervalMs = 50;

    /** Where the takes list keeps what it worked out: the user's cache folder, as the XDG base
        directories name it ($XDG_CACHE_HOME, else ~/.cache). */
    juce::File takeFiguresCache()
    {
        const auto variable = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
        const auto cacheHome =
            juce::File::isAbsolutePath (variable)
                ? juce::File (variable)
                : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
        return cacheHome.getChildFile ("Corvane").getChildFile ("take-figures.xml");
    }

    bool isPlainKey (const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();
        return ! modifiers.isCommandDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown();
    }
} // namespace

review::TakeSettings settingsInForce (const CorvanepluginAudioProcessor& processor)
{
    review::TakeSettings inForce;
    inForce.rootNote = processor.latchedRootNote.load();
    inForce.scale = choiceFromIndex<Scale> (processor.scaleValue);
    inForce.tuningSystem = choiceFromIndex<TuningSystem> (processor.tuningSystemValue);
    inForce.spelling = choiceFromIndex<NoteSpelling> (processor.noteSpellingValue);
    inForce.yardstick = processor.yardstick.choice();
    inForce.transposition = processor.yardstick.transposition();
    inForce.spellForKey = processor.yardstick.spellsForKey();
    inForce.highestNote = processor.getHighestNote();
    return inForce;
}

juce::File settingsFileOf (const juce::File& take)
{
    return juce::File (
        juce::String::fromUTF8 (review::takeSettingsPathOf (take.getFullPathName().toStdString()).c_str()));
}

review::AnalysisSettings reviewSettingsFor (const juce::File& take, const CorvanepluginAudioProcessor& processor)
{
    // A take recorded here keeps the settings it was sung to; any other file is reviewed with
    // those in force now.
    const auto stored = settingsFileOf (take);
    const auto settings = stored.existsAsFile() ? review::readTakeSettings (stored.loadFileAsString().toStdString())
                                                : settingsInForce (processor);
    return settings.analysisSettings (review::FrequencySource::reviewTrack);
}

/** The settings a take keeps beside it, or, for a file that keeps none, those it is reviewed
    with now. */
review::TakeSettings keptOrInForce (const juce::File& take, const CorvanepluginAudioProcessor& processor)
{
    const auto stored = settingsFileOf (take);
    return stored.existsAsFile() ? review::readTakeSettings (stored.loadFileAsString().toStdString())
                                 : settingsInForce (processor);
}

/** The melody a take was last judged against, kept beside it relative to its folder. */
std::optional<juce::File> melodyKeptWith (const juce::File& take)
{
    const auto stored = settingsFileOf (take);
    if (! stored.existsAsFile())
        return std::nullopt;
    const auto kept = review::readTakeSettings (stored.loadFileAsString().toStdString()).melodyFile;
    if (kept.empty())
        return std::nullopt;
    return take.getParentDirectory().getChildFile (juce::String::fromUTF8 (kept.c_str()));
}

Yardstick yardstickInForce (const CorvanepluginAudioProcessor& processor)
{
    return processor.yardstick.yardstick();
}

//==============================================================================
/** The review's playback through the app's audio device. */
class PracticeControls::DevicePlayback final : public TakePlayback
{
public:
    explicit DevicePlayback (PracticeAudio& audioToUse)
        : audio (audioToUse)
    {
    }

    bool play (const juce::File& take, double fromSeconds) override { return audio.startPlayback (take, fromSeconds); }
    void stop() override { audio.stopPlayback(); }
    bool isPlaying() const override { return audio.isPlaying(); }
    double position() const override { return audio.playbackSeconds(); }

private:
    PracticeAudio& audio;
};

//==============================================================================
PracticeControls::PracticeControls (StandaloneHolder& holderToUse)
    : holder (holderToUse)
    , playback (std::make_unique<DevicePlayback> (holderToUse.practiceAudio()))
    , catalogue (takeFiguresCache(),
                 [&holderToUse] (const juce::File& take)
                 {
                     // The processor is the holder's of the moment: resetting makes a new one.
                     auto* corvane = dynamic_cast<CorvanepluginAudioProcessor*> (holderToUse.processor.get());
                     return corvane != nullptr ? reviewSettingsFor (take, *corvane) : review::AnalysisSettings {};
                 })
{
    view = std::make_unique<ReviewView> (*playback, catalogue,
                                         [this] (const juce::File& take)
                                         {
                                             auto* corvane = processor();
                                             return corvane != nullptr ? reviewSettingsFor (take, *corvane)
                                                                       : review::AnalysisSettings {};
                                         });
    view->onBack = [this] { showLive(); };
    view->onOpenTake = [this] { chooseTakeToOpen(); };
    view->onOpenMelody = [this] { chooseMelodyToOpen(); };
    view->melodyKeptFor = [] (const juce::File& take) { return melodyKeptWith (take); };
    view->onMelodyChosen = [this] (const juce::File& take, const juce::File& melody)
    {
        // Kept with the take so that its judgement comes back when it is reviewed again; a file
        // that kept no settings keeps those it was reviewed with from now on.
        auto* corvane = processor();
        if (corvane == nullptr)
            return;
        auto kept = keptOrInForce (take, *corvane);
        kept.melodyFile = melody.getRelativePathFrom (take.getParentDirectory()).toStdString();
        if (! settingsFileOf (take).replaceWithText (writeTakeSettings (kept)))
            showMessage ("Cannot keep the melody with the take in " + take.getParentDirectory().getFullPathName() +
                         ".");
    };

    row.onRecordClicked = [this] { toggleRecording(); };
    row.onTakesClicked = [this] { showTakes(); };
    row.onDroneClicked = [this] { setDrone (! isDroneOn()); };

    auto& audio = holder.practiceAudio();
    audio.onTakeRecorded = [this] (const juce::File& take) { review (take); };
    audio.onRecordingFailed = [this] (const juce::File& take, const juce::String& text)
    {
        showMessage (text);
        refreshTakes();
        juce::ignoreUnused (take);
    };

    // The review's picture for the documentation, asked for by a developer switch: taken of
    // the review of the file given on the command line, once it is all shown.
    screenshotOut = DeveloperSwitches::fileAt (DeveloperSwitches::text (DeveloperSwitches::reviewScreenshotOut).trim());

    followTheRoot();
    startTimer (refreshIntervalMs);
}

PracticeControls::~PracticeControls()
{
    stopTimer();
    auto& audio = holder.practiceAudio();
    audio.onTakeRecorded = nullptr;
    audio.onRecordingFailed = nullptr;
    if (editor != nullptr)
        editor->setAppControls (nullptr);
    view = nullptr;
}

CorvanepluginAudioProcessor* PracticeControls::processor() const
{
    return dynamic_cast<CorvanepluginAudioProcessor*> (holder.processor.get());
}

void PracticeControls::attachTo (CorvanepluginAudioProcessorEditor* editorToUse, juce::Component* contentToUse)
{
    const auto reviewing = isReviewing();
    editor = editorToUse;
    content = contentToUse;
    if (editor != nullptr)
        editor->setAppControls (&row);
    if (content != nullptr)
        content->addChildComponent (*view);
    layOut();
    if (reviewing)
        view->setVisible (true);
    if (editor != nullptr)
        editor->setVisible (! isReviewing());
}

void PracticeControls::layOut()
{
    if (content != nullptr)
        view->setBounds (content->getLocalBounds());
}

//==============================================================================
bool PracticeControls::isRecording() const
{
    return holder.practiceAudio().isRecording();
}

void PracticeControls::toggleRecording()
{
    auto& audio = holder.practiceAudio();
    if (audio.isRecording())
    {
        audio.stopRecording();
        return;
    }
    dismissMessage();
    if (const auto refused = audio.startRecording (takesFolder()))
    {
        showMessage (*refused);
        return;
    }
    // The settings the take is sung to go beside it, for its review here and in corvane-analyze.
    if (auto* corvane = processor())
        if (! settingsFileOf (audio.currentTake()).replaceWithText (writeTakeSettings (settingsInForce (*corvane))))
            showMessage ("Cannot keep the settings beside the take in " +
                         audio.currentTake().getParentDirectory().getFullPathName() + ".");
    // What is being recorded is seen in the live view.
    showLive();
}

void PracticeControls::review (const juce::File& take)
{
    if (! showReviewView())
        return;
    view->review (take);
    refreshTakes();
}

bool PracticeControls::showReviewView()
{
    if (content == nullptr)
        return false;
    layOut();
    view->setVisible (true);
    view->toFront (true);
    if (editor != nullptr)
        editor->setVisible (false);
    return true;
}

void PracticeControls::showTakes()
{
    if (view->currentTake() != juce::File() && view->currentTake().existsAsFile())
    {
        review (view->currentTake());
        return;
    }
    refreshTakes();
    if (! catalogue.takes().empty())
    {
        review (catalogue.takes().front().file);
        return;
    }
    // No take yet: the empty review with its list, which says where takes go.
    showReviewView();
}

void PracticeControls::showLive()
{
    view->setVisible (false);
    if (editor != nullptr)
        editor->setVisible (true);
}

bool PracticeControls::isReviewing() const
{
    return view->isVisible();
}

void PracticeControls::refreshTakes()
{
    auto& audio = holder.practiceAudio();
    catalogue.refresh (takesFolder(), audio.isRecording() ? audio.currentTake() : juce::File());
}

void PracticeControls::chooseTakeToOpen()
{
    const auto folder = takesFolder();
    chooseFileToOpen ("Open take", folder.isDirectory() ? folder : juce::File(), reviewableFilePatterns,
                      [this] (const juce::File& file) { review (file); });
}

void PracticeControls::chooseMelodyToOpen()
{
    const auto take = view->currentTake();
    chooseFileToOpen ("Open melody", take.existsAsFile() ? take.getParentDirectory() : juce::File(), melodyFilePatterns,
                      [this] (const juce::File& file) { view->judgeAgainst (file); });
}

void PracticeControls::chooseFileToOpen (const juce::String& title, const juce::File& folder, const char* patterns,
                                         std::function<void (const juce::File&)> open)
{
    chooser = std::make_unique<juce::FileChooser> (title, folder, patterns);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, open = std::move (open)] (const juce::FileChooser& chosen)
                          {
                              if (onDialogClosed)
                                  onDialogClosed();
                              const auto file = chosen.getResult();
                              if (file.existsAsFile())
                                  open (file);
                          });
}

bool PracticeControls::openDroppedFiles (const juce::StringArray& files)
{
    const auto firstOf = [&files] (bool (*kind) (const juce::File&)) -> std::optional<juce::File>
    {
        for (const auto& path : files)
            if (const juce::File file (path); file.existsAsFile() && kind (file))
                return file;
        return std::nullopt;
    };
    const auto take = firstOf (isReviewableFileName);
    const auto melody = firstOf (isMelodyFileName);
    if (take)
        review (*take);
    if (melody)
    {
        if (view->currentTake() == juce::File() || (! take && ! isReviewing()))
        {
            showMessage ("Open a take first, then the melody to judge it against.");
            return true;
        }
        view->judgeAgainst (*melody);
    }
    return take || melody;
}

//==============================================================================
void PracticeControls::setDrone (bool on)
{
    followTheRoot();
    holder.practiceAudio().setDrone (on);
    row.showDrone (on);
}

void PracticeControls::setDroneFifth (bool withFifth)
{
    holder.practiceAudio().setDroneFifth (withFifth);
}

void PracticeControls::setDroneLevel (float decibels)
{
    holder.practiceAudio().setDroneLevel (decibels);
}

bool PracticeControls::isDroneOn() const
{
    return holder.practiceAudio().isDroneOn();
}

bool PracticeControls::isDroneFifthOn() const
{
    return holder.practiceAudio().isDroneFifthOn();
}

float PracticeControls::droneLevel() const
{
    return holder.practiceAudio().droneLevel();
}

void PracticeControls::followTheRoot()
{
    auto* corvane = processor();
    if (corvane == nullptr)
        return;
    const auto pitches =
        dronePitches (yardstickInForce (*corvane), choiceFromIndex<TuningSystem> (corvane->tuningSystemValue),
                      corvane->latchedRootNote.load());
    if (dronePitchesSet.has_value() && juce::approximatelyEqual (dronePitchesSet->rootHz, pitches.rootHz) &&
        juce::approximatelyEqual (dronePitchesSet->fifthHz, pitches.fifthHz))
        return;
    dronePitchesSet = pitches;
    holder.practiceAudio().setDronePitches (pitches.rootHz, pitches.fifthHz);
}

//==============================================================================
bool PracticeControls::keyPressed (const juce::KeyPress& key)
{
    if (! isPlainKey (key))
        return false;
    if (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode())) == 'R' &&
        ! key.getModifiers().isShiftDown())
    {
        toggleRecording();
        return true;
    }
    if (isReviewing() && (key == juce::KeyPress::spaceKey || key == juce::KeyPress::escapeKey))
        return view->keyPressed (key);
    return false;
}

void PracticeControls::showMessage (const juce::String& text)
{
    row.showMessage (text);
}

void PracticeControls::dismissMessage()
{
    row.showMessage ({});
}

void PracticeControls::timerCallback()
{
    const auto& audio = holder.practiceAudio();
    row.showRecording (audio.isRecording(), audio.recordedSeconds());
    row.showDrone (audio.isDroneOn());
    followTheRoot();
    if (screenshotOut != juce::File() && isReviewing() && view->reviewed() != nullptr && view->isSettled())
        takeReviewScreenshot();
}

void PracticeControls::takeReviewScreenshot()
{
    // Once only; a second settled review is not the one asked for.
    const auto output = std::exchange (screenshotOut, juce::File());
    auto* shown = content.getComponent();
    if (shown == nullptr)
        return;
    const auto picture = shown->createComponentSnapshot (shown->getLocalBounds(), true, 1.0f);
    if (output.getParentDirectory().createDirectory() && writePng (picture, output))
        std::printf ("wrote %s (%dx%d)\n", output.getFullPathName().toRawUTF8(), picture.getWidth(),
                     picture.getHeight());
    else
        std::fprintf (stderr, "screenshot run failed: could not write %s\n", output.getFullPathName().toRawUTF8());
    std::fflush (stdout);
    std::fflush (stderr);
}
} // namespace corvane::app
