#pragma once

#include "analysis/SequencedRecord.h"
#include "plot/FrameCapture.h"
#include "plot/PlotImageMaker.h"
#include "plot/PlotSource.h"
#include "plot/RenderCounters.h"
#include "presentation/HistoryWash.h"
#include "presentation/Layout.h"
#include "presentation/PlotAppearance.h"
#include "theory/NoteNames.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

/** The pitch plot. Renders on JUCE's OpenGL thread, once per display refresh, from four
    layers: shaded bands where the detector cannot report a pitch, the pitch marker, a texture
    with the scale's lines and labels (the lit row recoloured in the accent colour) and a
    translucent wash under the pitch history.

    The expensive part, laying out the lines and painting them with their labels into an
    image, happens only when the layout, the rendering scale or the note spelling changes, and
    on the message thread (see PlotImageMaker): the OpenGL thread asks for it, keeps showing
    the layer it has until the new one is ready, then uploads it. Every other frame draws one
    textured quad and a few small vertex lists.

    Threads: construction, setPlotMetrics, requestCapture and destruction on the message
    thread; the three OpenGLRenderer callbacks on the OpenGL thread. Nothing is locked but the
    hand-over of a new layer. */
class OpenGLComponent final : public juce::Component, private juce::OpenGLRenderer, private juce::Timer
{
public:
    /** How often the message thread looks for a change worth a frame, when drawing on demand:
        at a display's usual refresh rate, so a change shows as soon as it would anyway. */
    static constexpr int appearanceChecksPerSecond = 60;

    /** One vertex of the colour program: position in logical px, colour 0..1. */
    struct Vertex
    {
        float x, y;
        float r, g, b;
    };

    /** The band the colour program shapes with a soft edge; all zero means no shaping. */
    struct SoftEdge
    {
        float centre = 0.0f;
        float halfThickness = 0.0f;
        float halfPixel = 0.0f;
    };

    explicit OpenGLComponent (const PlotSource& source);
    ~OpenGLComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Hands new metrics to the renderer. [message thread] */
    void setPlotMetrics (const corvane::PlotMetrics& metrics) noexcept;

    /** Asks for the next rendered frame to be read back. [message thread] */
    void requestCapture() noexcept;

    /** From now on draws a frame at every display refresh instead of only when the plot's
        appearance changes: for pictures taken and frames counted without anyone at the
        controls. The developer switches that count or spin frames ask for it themselves.
        [message thread] */
    void keepRepainting();

    /** Whether a frame is drawn at every display refresh (see keepRepainting). [message thread] */
    bool isRepaintingContinuously() const noexcept { return repaintsContinuously; }

    /** True once the requested (or scheduled) read-back has finished. [any thread] */
    bool captureDone() const noexcept;

    /** The number of the frame last read back, counting from 0; -1 before any. [any thread] */
    int getReadBackFrame() const noexcept { return capture.readBackFrame(); }

    /** The last frame read back, at the plot's physical size, opaque. Read it only after
        captureDone() has returned true. [message thread] */
    juce::Image capturedImage() const;

    /** The switches read from the environment at construction. */
    int getMultisamplingLevel() const noexcept { return multisamplingLevel; }
    bool isDrawingNothing() const noexcept { return drawNothing; }
    const juce::String& getCapturePath() const noexcept { return capture.getPath(); }

    /** Frames rendered so far. [any thread] */
    int getRenderedFrameCount() const noexcept { return capture.renderedFrameCount(); }

    /** Time spent drawing frames so far (everything but the profiling wait and the capture),
        in high-resolution ticks. [any thread] */
    juce::int64 getDrawingTicks() const noexcept { return counters.drawingTicks.load(); }

    /** How often the line list and the plot image have been rebuilt. [any thread] */
    int getLayoutBuildCount() const noexcept { return imageMaker.layoutBuildCount(); }
    int getPlotImageDrawCount() const noexcept { return imageMaker.imageDrawCount(); }

    /** Whether both shader programs compiled and linked in the current context. [any thread] */
    bool areProgramsReady() const noexcept { return programsReady.load(); }

    /** GL buffers, programs and textures this component holds now: 7 while a context is
        alive and everything linked, 0 once it has closed. [any thread] */
    int liveGLObjectCount() const noexcept { return counters.liveGLObjects.load(); }

private:
    struct ColourProgram
    {
        std::unique_ptr<juce::OpenGLShaderProgram> program;
        std::unique_ptr<juce::OpenGLShaderProgram::Uniform> viewportSize, alpha, softEdge;
    };

    struct PlotProgram
    {
        std::unique_ptr<juce::OpenGLShaderProgram> program;
        std::unique_ptr<juce::OpenGLShaderProgram::Uniform> viewportSize, plotTexture, litRow, accentColour;
    };

    /** What one frame is drawn from: the source's choices, and the plot's size and metrics.
        [OpenGL thread] */
    struct FrameInputs : PlotSource::Choices
    {
        float width = 0.0f;
        float height = 0.0f;
        float scaleFactor = 1.0f;
        double sampleRate = 0.0;
        corvane::PlotMetrics metrics = corvane::normalPlotMetrics;
    };

    const PlotSource& source;
    juce::OpenGLContext context;

    // Developer switches, read once at construction.
    int multisamplingLevel = 0;
    bool drawNothing = false;

    // Drawing on demand: the appearance last asked for, and whether every refresh draws
    // anyway. [message thread]
    bool repaintsContinuously = false;
    std::optional<corvane::PlotAppearance> requestedAppearance;

    // GL objects. [OpenGL thread]
    GLuint markerBuffer = 0, historyBuffer = 0, stripBuffer = 0, quadBuffer = 0;
    ColourProgram colourProgram;
    PlotProgram plotProgram;
    juce::OpenGLTexture plotTexture;
    std::atomic<bool> programsReady { false };

    // The lines and image layer: the one asked for last, and the one shown with the lines it
    // was painted from. [OpenGL thread, but for the maker's own]
    PlotImageMaker imageMaker { [this] { context.triggerRepaint(); } };
    std::optional<PlotImageMaker::Request> requestedLayer, shownLayer;
    std::vector<corvane::TuningLine> lines;

    // Per-frame vertex lists, refilled every frame in the same storage. [OpenGL thread]
    std::vector<Vertex> stripVertices, markerVertices, historyVertices;
    std::vector<corvane::WashColumn> washColumns;

    // [message thread writes, OpenGL thread reads]
    corvane::SequencedRecord<corvane::PlotMetrics> plotMetrics;
    std::atomic<int> componentWidth { 0 }, componentHeight { 0 };

    // The source's plot settings, copied every frame. [OpenGL thread]
    PlotSource::Settings settings;

    // The lit row of the current frame. [OpenGL thread]
    corvane::TuningLine litLine;
    bool hasLitLine = false;

    // Read-back of rendered frames, and the time spent drawing them.
    FrameCapture capture;
    RenderCounters counters;

    void timerCallback() override;
    corvane::PlotAppearance currentAppearance() const noexcept;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    FrameInputs gatherInputs() const noexcept;
    void readPlotSettings();
    bool updatePlotLayer (const FrameInputs& inputs);
    void showLayer (PlotImageMaker::Layer&& layer);

    void drawUndetectableBands (const FrameInputs& inputs);
    void drawMarker (const FrameInputs& inputs, const corvane::PitchReading& reading);
    void buildHistoryWash (const FrameInputs& inputs, const corvane::PitchHistory& history);
    void drawPlotQuad (const FrameInputs& inputs);
    void drawHistoryWash (const FrameInputs& inputs);
    void drawVertices (GLuint buffer, const std::vector<Vertex>& vertices, float alpha, SoftEdge edge);
    void useColourProgram (const FrameInputs& inputs);

    void finishFrame (bool complete);
    void captureFrameIfDue (bool complete);

    void readSwitches();
    void releaseGLObjects();
    void countLiveGLObjects() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLComponent)

    friend struct PlotTestAccess;
};
