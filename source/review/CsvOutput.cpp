#include "review/CsvOutput.h"

#include "analysis/FrameMeasurements.h"

#include <charconv>

namespace corvane::review
{
namespace
{
    // A sample rate of zero or less, or NaN, gives 0 seconds instead of a division.
    double secondsOfFrames (long long frames, double sampleRate)
    {
        return sampleRate > 0.0 ? static_cast<double> (frames) * frameLength / sampleRate : 0.0;
    }
} // namespace

std::string csvField (const std::string& text)
{
    if (text.find_first_of (",\"\n\r") == std::string::npos)
        return text;

    std::string quoted = "\"";
    // Doubling a quote lets a reader tell it from the closing one: a"b becomes "a""b".
    for (const auto c : text)
        quoted += c == '"' ? std::string ("\"\"") : std::string (1, c);
    return quoted + '"';
}

std::string fixedPoint (double value, int decimals)
{
    // to_chars never looks at the locale, so a point is written wherever the app runs.
    char text[64];
    // to_chars writes no terminating null, so the string is built from the range up to the
    // returned end.
    const auto end = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, decimals).ptr;
    return std::string (text, end);
}

const char* levelName (InputLevel level) noexcept
{
    // Without a default label, compilers can warn when a new level is left out; loudEnough leaves
    // the switch so that the function ends in a return.
    switch (level)
    {
        case InputLevel::silent:
            return "silent";
        case InputLevel::tooQuiet:
            return "too_quiet";
        case InputLevel::loudEnough:
            break;
    }
    return "loud_enough";
}

std::string frameCsvHeader (bool withFileColumn)
{
    return std::string (withFileColumn ? "file," : "") +
           "frame,time_s,frequency_hz,midi_note,note,cents,semitones_above_root,level,peak,rms,clipping";
}

void writeFrameRows (std::ostream& out, const std::vector<FrameRow>& rows, double sampleRate, const NoteNaming& naming,
                     Scale scale, const std::optional<std::string>& fileColumn)
{
    long long frameIndex = 0;
    for (const auto& row : rows)
    {
        if (fileColumn.has_value())
            out << csvField (*fileColumn) << ',';
        out << frameIndex << ',' << fixedPoint (secondsOfFrames (frameIndex, sampleRate), 6) << ',';
        if (row.frequencyHz.has_value())
            out << fixedPoint (*row.frequencyHz, 3);
        out << ',';
        if (row.nearest.has_value())
            out << row.nearest->midiNote << ','
                << writtenNoteName (row.nearest->midiNote, naming,
                                    row.nearest->midiNote - row.nearest->semitonesAboveRoot, scale)
                << ',' << fixedPoint (row.nearest->cents, 2) << ',' << row.nearest->semitonesAboveRoot;
        else
            out << ",,,";
        out << ',' << levelName (row.level) << ',' << fixedPoint (row.peak, 6) << ',' << fixedPoint (row.rms, 6) << ','
            << (row.clipping ? 1 : 0) << '\n';
        ++frameIndex;
    }
}

namespace
{
    // Ends with a comma, unlike writeCentsFigures, because further fields follow in both kinds of
    // row.
    void writeNoteName (std::ostream& out, int midiNote, int semitonesAboveRoot, const NoteNaming& naming, Scale scale)
    {
        out << writtenNoteName (midiNote, naming, midiNote - semitonesAboveRoot, scale) << ',' << midiNote << ','
            << scaleDegreeLabel (scale, semitonesAboveRoot) << ',';
    }

    void writeCentsFigures (std::ostream& out, const NoteFigures& figures)
    {
        // With no frames the four figures stay blank, since a written 0.00 would read as perfectly
        // in tune.
        if (figures.frames > 0)
            out << fixedPoint (figures.medianCents, 2) << ',' << fixedPoint (figures.meanCents, 2) << ','
                << fixedPoint (figures.spreadCents, 2) << ',' << fixedPoint (figures.inTunePercent, 1);
        else
            out << ",,,";
    }
} // namespace

void writeSummaryRows (std::ostream& out, const std::string& file, const std::vector<NoteFigures>& figures,
                       const RowClock& clock, const NoteNaming& naming, Scale scale)
{
    for (const auto& note : figures)
    {
        out << csvField (file) << ',';
        if (note.midiNote.has_value())
            writeNoteName (out, *note.midiNote, note.semitonesAboveRoot, naming, scale);
        else
            out << "all,,,";

        out << note.frames << ',' << fixedPoint (clock.secondsOf (note.frames), 3) << ',';
        writeCentsFigures (out, note);
        out << '\n';
    }
}

void writeNoteRows (std::ostream& out, const std::string& file, const std::vector<NoteEvent>& notes,
                    const RowClock& clock, const NoteNaming& naming, Scale scale)
{
    for (const auto& note : notes)
    {
        out << csvField (file) << ',' << fixedPoint (clock.startOf (note.firstFrame), 3) << ','
            << fixedPoint (clock.startOf (note.endFrame), 3) << ',';
        writeNoteName (out, note.midiNote, note.semitonesAboveRoot, naming, scale);
        writeCentsFigures (out, note.figures);
        out << '\n';
    }
}

void writeTrackRows (std::ostream& out, const std::string& file, const PitchTrack& track)
{
    for (std::size_t row = 0; row < track.rows.size(); ++row)
    {
        const auto& frequency = track.rows[row].frequencyHz;
        out << csvField (file) << ',' << fixedPoint (track.clock.centreOf (static_cast<double> (row)), 6) << ','
            << (frequency.has_value() ? fixedPoint (*frequency, 3) : std::string()) << ','
            << fixedPoint (row < track.confidence.size() ? track.confidence[row] : 0.0f, 3) << '\n';
    }
}
} // namespace corvane::review
