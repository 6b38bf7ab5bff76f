#include "melody/MelodyCsv.h"

#include "review/CsvOutput.h"
#include "theory/NoteNaming.h"

namespace corvane::melody
{
namespace
{
    using review::fixedPoint;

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
            << (inMelody && sung != nullptr ? fixedPoint (row.timingMs, 1) : "") << ','
            << (inMelody ? fixedPoint (row.writtenLengthSeconds, 3) : "") << ','
            << (sung != nullptr ? fixedPoint (sung->lengthSeconds, 3) : "") << ','
            << (sung != nullptr ? fixedPoint (row.cents, 2) : "") << ','
            << (sung != nullptr ? fixedPoint (row.inTunePercent, 1) : "") << ',' << verdictName (row.verdict) << '\n';
    }
} // namespace

void writeMelodyRows (std::ostream& out, const std::string& file, const Judgement& judgement,
                      const review::AnalysisSettings& settings)
{
    for (const auto& row : judgement.notes)
        writeNote (out, file, row, settings);
    out << review::csvField (file) << ",all," << judgement.missedCount << " missed,," << judgement.wrongCount
        << " wrong,," << fixedPoint (judgement.map.shiftSeconds, 3) << ',' << fixedPoint (judgement.medianTimingMs, 1)
        << ",,," << fixedPoint (judgement.medianCents, 2) << ',' << fixedPoint (judgement.inTunePercent(), 1) << ",\n";
}
} // namespace corvane::melody
