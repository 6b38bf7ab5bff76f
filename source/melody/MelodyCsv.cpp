#include "melody/MelodyCsv.h"

#include "review/CsvOutput.h"
#include "theory/NoteNaming.h"

namespace corvane::melody
{
namespace
{
    using review::fixedPoint;

    /** A figure that may be either side of 0, never written as "-0.0" when it rounds to 0. */
    std::string signedFixed (double value, int decimals)
    {
        const auto text = fixedPoint (value, decimals);
        return text.find_first_not_of ("-0.") == std::string::npos && text.front() == '-' ? text.substr (1) : text;
    }

    std::string nameOf (int midiNote, const review::AnalysisSettings& settings)
    {
        return writtenNoteName (midiNote, settings.naming, settings.rootNote, settings.scale);
    }

    void writeNote (std::ostream& out, const std::string& file, const JudgedNote& row,
                    const review::AnalysisSettings& settings)
    {
        const auto* written = row.written ? &*row.written : nullptr;
        const auto* sung = row.sung ? &*row.sung : nullptr;
        const auto inMelody = written != nullptr;
        out << review::csvField (file) << ',' << (row.writtenIndex ? std::to_string (*row.writtenIndex) : "") << ','
            << (inMelody ? review::csvField (nameOf (written->midiNote, settings)) : "") << ','
            << (inMelody ? std::to_string (written->midiNote) : "") << ','
            << (sung != nullptr ? review::csvField (nameOf (sung->midiNote, settings)) : "") << ','
            << (inMelody ? fixedPoint (row.writtenStartSeconds, 3) : "") << ','
            << (sung != nullptr ? fixedPoint (sung->startSeconds, 3) : "") << ','
            << (inMelody && sung != nullptr ? signedFixed (row.timingMs, 1) : "") << ','
            << (inMelody ? fixedPoint (row.writtenLengthSeconds, 3) : "") << ','
            << (sung != nullptr ? fixedPoint (sung->lengthSeconds, 3) : "") << ','
            << (sung != nullptr ? signedFixed (row.cents, 2) : "") << ','
            << (sung != nullptr ? fixedPoint (row.inTunePercent, 1) : "") << ',' << verdictName (row.verdict) << '\n';
    }
} // namespace

void writeMelodyRows (std::ostream& out, const std::string& file, const Judgement& judgement,
                      const review::AnalysisSettings& settings)
{
    for (const auto& row : judgement.notes)
        writeNote (out, file, row, settings);
    out << review::csvField (file) << ",all," << judgement.missedCount << " missed,," << judgement.wrongCount
        << " wrong,," << signedFixed (judgement.map.shiftSeconds, 3) << ',' << signedFixed (judgement.medianTimingMs, 1)
        << ",,," << signedFixed (judgement.medianCents, 2) << ',' << fixedPoint (judgement.inTunePercent(), 1) << ",\n";
}
} // namespace corvane::melody
