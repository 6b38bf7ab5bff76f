#include "app/shell/PracticeControls.h"

#include "PluginEditor.h"
#include "app/audio/TakesFolder.h"
#include "app/practice/PracticeKeys.h"
#include "app/practice/StoredTakeSettings.h"

namespace corvane::app
{
namespace
{
    constexpr int refreshIntervalMs = 50;
} // namespace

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
                     auto* corvane = holderToUse.appProcessor();
                     return corvane != nullptr ? reviewSettingsFor (take, corvane->settingsInForce())
                                               : review::TakeSettings {};
                 })
{
    view = std::make_unique<ReviewView> (*playback, catalogue,
                                         [this] (const juce::File& take)
                                         {
                                             auto* corvane = processor();
                                             return corvane != nullptr
                                                        ? reviewSettingsFor (take, corvane->settingsInForce())
                                                        : review::TakeSettings {};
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
        auto kept = reviewSettingsFor (take, corvane->settingsInForce());
        kept.melodyFile = melody.getRelativePathFrom (take.getParentDirectory()).toStdString();
        if (! keepWithTake (take, kept))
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

AppProcessor* PracticeControls::processor() const
{
    return holder.appProcessor();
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
        if (! keepWithTake (audio.currentTake(), corvane->settingsInForce()))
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
    const auto inForce = corvane->settingsInForce();
    const auto pitches = dronePitches (corvane->yardstickInForce(), inForce.tuningSystem, inForce.rootNote);
    if (dronePitchesSet.has_value() && juce::approximatelyEqual (dronePitchesSet->rootHz, pitches.rootHz) &&
        juce::approximatelyEqual (dronePitchesSet->fifthHz, pitches.fifthHz))
        return;
    dronePitchesSet = pitches;
    holder.practiceAudio().setDronePitches (pitches.rootHz, pitches.fifthHz);
}

//==============================================================================
bool PracticeControls::keyPressed (const juce::KeyPress& key)
{
    switch (practiceKeyFor (key, isReviewing()))
    {
        case PracticeKey::recordOrStop:
            toggleRecording();
            return true;
        case PracticeKey::forTheReview:
            return view->keyPressed (key);
        case PracticeKey::none:
            break;
    }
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
    // The review's picture for the documentation, of the review of the file given on the
    // command line, once it is all shown.
    if (screenshot.isAskedFor() && isReviewing() && view->reviewed() != nullptr && view->isSettled())
        screenshot.takeOf (content.getComponent());
}
} // namespace corvane::app
