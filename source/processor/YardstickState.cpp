#include "processor/YardstickState.h"

#include "processor/StateBlock.h"

#include <variant>

namespace YardstickState
{
namespace
{
    void setOrRemove (juce::ValueTree& state, const char* key, bool isDefault, const juce::var& value)
    {
        StateBlock::setOrRemove (state, key, isDefault, value);
    }

    std::string textOf (const juce::ValueTree& state, const char* key)
    {
        return state.getProperty (key).toString().toStdString();
    }

    /** The tuning a tree holds, when it holds a well-formed one. */
    std::optional<corvane::TuningChoice> restoredTuning (const juce::ValueTree& state)
    {
        return corvane::storedTuning (
            [&state] (const char* key)
            { return state.hasProperty (key) ? std::optional<std::string> (textOf (state, key)) : std::nullopt; });
    }
} // namespace

void store (juce::ValueTree& state, const corvane::YardstickSettings& settings)
{
    const auto choice = settings.choice();
    setOrRemove (state, referencePitchKey, choice.a4Hz == corvane::defaultReferencePitchHz,
                 juce::String (corvane::formatReferencePitch (choice.a4Hz)));

    const auto& tuning = choice.tuning;
    const auto temperament = tuning.has_value() ? tuning->temperament : std::nullopt;
    setOrRemove (state, temperamentKey, ! temperament.has_value(),
                 temperament ? juce::String (corvane::temperamentNames[static_cast<size_t> (*temperament)])
                             : juce::String());
    // A tuning without a temperament is saved as Scala text, so at most one of the two forms stays
    // on the tree.
    const auto hasScala = tuning.has_value() && ! temperament.has_value();
    setOrRemove (state, scalaFileKey, ! hasScala,
                 hasScala ? juce::String::fromUTF8 (tuning->scalaText.c_str()) : juce::String());
    setOrRemove (state, scalaFileNameKey, ! hasScala,
                 hasScala ? juce::String::fromUTF8 (tuning->scalaName.c_str()) : juce::String());
    setOrRemove (state, tuningAnchorKey, ! tuning.has_value(),
                 tuning ? juce::String (corvane::formatAnchor (tuning->anchorPitchClass)) : juce::String());

    setOrRemove (state, transpositionKey, settings.transposition() == 0, settings.transposition());
    // Written only when on, so the stored value is 1 or the attribute is absent; a restore takes
    // any text but "1" as off.
    setOrRemove (state, spellForKeyKey, ! settings.spellsForKey(), 1);
}

void restore (const juce::ValueTree& state, corvane::YardstickSettings& settings)
{
    settings.setReferencePitch (
        corvane::parseReferencePitch (textOf (state, referencePitchKey)).value_or (corvane::defaultReferencePitchHz));
    // A tuning-system change counted after this call drops the tuning again, so one that belongs
    // to the same restore has to be counted first.
    settings.setTuning (restoredTuning (state));
    settings.setTransposition (corvane::parseTransposition (textOf (state, transpositionKey)).value_or (0));
    settings.setSpellForKey (textOf (state, spellForKeyKey) == "1");
}
} // namespace YardstickState
