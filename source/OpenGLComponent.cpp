#include "OpenGLComponent.h"

#include "DeveloperSwitches.h"
#include "presentation/Palette.h"
#include "theory/ChoiceIndex.h"
#include "theory/NoteNames.h"

#include <cmath>

using namespace juce::gl;

namespace
{
// Both programs take positions in logical pixels, y down from the top left, and produce
// premultiplied colour, so one blend function serves every layer.
constexpr auto colourVertexShader = R"(#version 330 core
layout (location = 0) in vec2 position;
layout (location = 1) in vec3 sourceColour;
uniform vec2 viewportSize;
out vec3 fragColour;
out float fragY;
void main()
{
    gl_Position = vec4 (position.x / viewportSize.x * 2.0 - 1.0, 1.0 - position.y / viewportSize.y * 2.0, 0.0, 1.0);
    fragColour = sourceColour;
    fragY = position.y;
}
)";

// The soft edge covers a pixel by as much of the band as falls inside it, so a thin marker
// lands exactly where it points instead of snapping to whole pixel rows.
constexpr auto colourFragmentShader = R"(#version 330 core
in vec3 fragColour;
in float fragY;
uniform float alpha;
uniform vec3 softEdge;
out vec4 outColour;
void main()
{
    float coverage = 1.0;
    if (softEdge.y > 0.0)
    {
        float d = abs (fragY - softEdge.x);
        coverage = clamp ((softEdge.y - d) / (2.0 * softEdge.z) + 0.5, 0.0, 1.0);
    }
    float a = alpha * coverage;
    outColour = vec4 (fragColour * a, a);
}
)";

constexpr auto plotVertexShader = R"(#version 330 core
layout (location = 0) in vec2 position;
layout (location = 1) in vec2 sourceTexCoord;
uniform vec2 viewportSize;
out vec2 texCoord;
out float logicalY;
void main()
{
    gl_Position = vec4 (position.x / viewportSize.x * 2.0 - 1.0, 1.0 - position.y / viewportSize.y * 2.0, 0.0, 1.0);
    texCoord = sourceTexCoord;
    logicalY = position.y;
}
)";

// The lit row is recoloured at the coverage each texel already has rather than painted
// over, so the lit line weighs exactly what the muted one does.
constexpr auto plotFragmentShader = R"(#version 330 core
in vec2 texCoord;
in float logicalY;
uniform sampler2D plotTexture;
uniform vec2 litRow;
uniform vec3 accentColour;
out vec4 outColour;
void main()
{
    vec4 plot = texture (plotTexture, texCoord);
    bool lit = logicalY >= litRow.x && logicalY < litRow.y;
    outColour = lit ? vec4 (accentColour * plot.a, plot.a) : plot;
}
)";

namespace palette = corvane::palette;
using Rgb = palette::Rgb;

constexpr Rgb clearColour = palette::rgbOf (palette::plotClear);
constexpr Rgb historyColour = palette::rgbOf (palette::historyWash);
constexpr Rgb clippingMarkerColour = palette::rgbOf (palette::clippingMarker);
constexpr Rgb inTuneColour = palette::rgbOf (palette::inTune);

constexpr float historyWashAlpha = 0.3f;

// The textured quad covering the plot; v runs bottom-up because the upload flips the rows.
void fillQuadVertices (float (&quad)[24], float width, float height)
{
    const float vertices[24] = { 0.0f, 0.0f, 0.0f, 1.0f, width, 0.0f,   1.0f, 1.0f, width, height, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, 1.0f, width, height, 1.0f, 0.0f, 0.0f,  height, 0.0f, 0.0f };
    std::copy (std::begin (vertices), std::end (vertices), quad);
}

void appendRectangle (std::vector<OpenGLComponent::Vertex>& vertices, float x0, float y0, float x1, float y1,
                      Rgb colour)
{
    vertices.push_back ({ x0, y0, colour.r, colour.g, colour.b });
    vertices.push_back ({ x1, y0, colour.r, colour.g, colour.b });
    vertices.push_back ({ x1, y1, colour.r, colour.g, colour.b });
    vertices.push_back ({ x0, y0, colour.r, colour.g, colour.b });
    vertices.push_back ({ x1, y1, colour.r, colour.g, colour.b });
    vertices.push_back ({ x0, y1, colour.r, colour.g, colour.b });
}

void appendBox (std::vector<OpenGLComponent::Vertex>& vertices, const corvane::Box& box, Rgb colour)
{
    appendRectangle (vertices, box.x, box.y, box.x + box.width, box.y + box.height, colour);
}

int roundHalfToEvenInt (double value)
{
    return static_cast<int> (corvane::roundHalfToEven (value));
}

std::unique_ptr<juce::OpenGLShaderProgram> compileProgram (juce::OpenGLContext& context, const char* vertexSource,
                                                           const char* fragmentSource)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (program->addVertexShader (vertexSource) && program->addFragmentShader (fragmentSource) && program->link())
        return program;

    DBG ("Shader program failed: " << program->getLastError());
    return nullptr;
}

std::unique_ptr<juce::OpenGLShaderProgram::Uniform> makeUniform (const juce::OpenGLShaderProgram& program,
                                                                 const char* name)
{
    return std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, name);
}
} // namespace

//==============================================================================
OpenGLComponent::OpenGLComponent (CorvanepluginAudioProcessor& processorToShow)
    : processor (processorToShow)
{
    readSwitches();
    setPlotMetrics (corvane::normalPlotMetrics);
    setOpaque (true);

    // Capacity for the largest frame, so that drawing never allocates on the OpenGL thread.
    stripVertices.reserve (12);
    markerVertices.reserve (6);
    historyVertices.reserve (6 * (corvane::PitchHistory::capacity - 1));

    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    if (multisamplingLevel > 0)
    {
        juce::OpenGLPixelFormat format (8, 8, 16, 0);
        format.multisamplingLevel = multisamplingLevel;
        context.setPixelFormat (format);
        context.setMultisamplingEnabled (true);
    }
    context.setRenderer (this);
    // Everything is drawn with GL: the component paints nothing, so the context need not lock
    // the message thread every frame to paint it.
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (true);
    context.attachTo (*this);
}

OpenGLComponent::~OpenGLComponent()
{
    // Rendering must have stopped before anything it uses is released.
    context.detach();
}

void OpenGLComponent::readSwitches()
{
    multisamplingLevel = std::max (0, DeveloperSwitches::integer (DeveloperSwitches::multisampling));
    drawNothing = DeveloperSwitches::flag (DeveloperSwitches::profileDrawNothing);
}

void OpenGLComponent::paint (juce::Graphics&) {}

void OpenGLComponent::resized()
{
    // The OpenGL thread reads the size from here rather than from the component's bounds,
    // which belong to the message thread.
    componentWidth = getWidth();
    componentHeight = getHeight();
}

void OpenGLComponent::setPlotMetrics (const corvane::PlotMetrics& metrics) noexcept
{
    plotMetrics.store (metrics);
}

void OpenGLComponent::requestCapture() noexcept
{
    capture.request();
}

bool OpenGLComponent::captureDone() const noexcept
{
    return capture.isDone();
}

juce::Image OpenGLComponent::capturedImage() const
{
    return capture.image();
}

//==============================================================================
void OpenGLComponent::newOpenGLContextCreated()
{
    glGenBuffers (1, &markerBuffer);
    glGenBuffers (1, &historyBuffer);
    glGenBuffers (1, &stripBuffer);
    glGenBuffers (1, &quadBuffer);

    colourProgram = {};
    if (auto program = compileProgram (context, colourVertexShader, colourFragmentShader))
    {
        colourProgram.viewportSize = makeUniform (*program, "viewportSize");
        colourProgram.alpha = makeUniform (*program, "alpha");
        colourProgram.softEdge = makeUniform (*program, "softEdge");
        colourProgram.program = std::move (program);
    }

    plotProgram = {};
    if (auto program = compileProgram (context, plotVertexShader, plotFragmentShader))
    {
        plotProgram.viewportSize = makeUniform (*program, "viewportSize");
        plotProgram.plotTexture = makeUniform (*program, "plotTexture");
        plotProgram.litRow = makeUniform (*program, "litRow");
        plotProgram.accentColour = makeUniform (*program, "accentColour");
        plotProgram.program = std::move (program);
    }

    programsReady = colourProgram.program != nullptr && plotProgram.program != nullptr;
    requestedLayer.reset();
    shownLayer.reset();
    countLiveGLObjects();
}

void OpenGLComponent::countLiveGLObjects() noexcept
{
    int count = 0;
    for (const auto buffer : { markerBuffer, historyBuffer, stripBuffer, quadBuffer })
        count += buffer != 0 ? 1 : 0;
    count += colourProgram.program != nullptr ? 1 : 0;
    count += plotProgram.program != nullptr ? 1 : 0;
    count += plotTexture.getTextureID() != 0 ? 1 : 0;
    liveGLObjects = count;
}

void OpenGLComponent::openGLContextClosing()
{
    releaseGLObjects();
}

void OpenGLComponent::releaseGLObjects()
{
    for (auto* buffer : { &markerBuffer, &historyBuffer, &stripBuffer, &quadBuffer })
    {
        if (*buffer != 0)
            glDeleteBuffers (1, buffer);
        *buffer = 0;
    }

    colourProgram = {};
    plotProgram = {};
    programsReady = false;
    plotTexture.release();
    // A new context asks for the layer again, to upload it into a texture of its own.
    requestedLayer.reset();
    shownLayer.reset();
    countLiveGLObjects();
}

//==============================================================================
void OpenGLComponent::renderOpenGL()
{
    const auto start = juce::Time::getHighResolutionTicks();
    glClearColor (clearColour.r, clearColour.g, clearColour.b, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Incomplete while the lines and labels shown are older than the settings they are drawn
    // with (the new layer is still being painted): such a frame is not read back.
    bool complete = true;
    if (! drawNothing && colourProgram.program != nullptr)
    {
        const auto inputs = gatherInputs();
        readPlotSettings();
        complete = updatePlotLayer (inputs);

        useColourProgram (inputs);
        drawUndetectableBands (inputs);

        // The screenshot run stages its own display; otherwise the live records are shown.
        const auto override = processor.displayOverride.load (std::memory_order_acquire);
        drawMarker (inputs, processor.shownReading());

        if (override != 0)
            buildHistoryWash (inputs, processor.overrideHistory);
        else
            buildHistoryWash (inputs, processor.latestHistory());

        drawPlotQuad (inputs);
        drawHistoryWash (inputs);
    }

    drawingTicks += juce::Time::getHighResolutionTicks() - start;
    finishFrame (complete);
}

OpenGLComponent::FrameInputs OpenGLComponent::gatherInputs() const noexcept
{
    FrameInputs inputs;
    inputs.rootNote = processor.latchedRootNote.load();
    inputs.tuning = corvane::choiceFromIndex<corvane::TuningSystem> (processor.tuningSystemValue);
    inputs.scale = corvane::choiceFromIndex<corvane::Scale> (processor.scaleValue);
    inputs.range = corvane::choiceFromIndex<corvane::DisplayRange> (processor.displayRangeValue);
    inputs.spelling = corvane::choiceFromIndex<corvane::NoteSpelling> (processor.noteSpellingValue);
    inputs.width = static_cast<float> (componentWidth.load());
    inputs.height = static_cast<float> (componentHeight.load());
    inputs.scaleFactor = static_cast<float> (context.getRenderingScale());
    inputs.sampleRate = processor.getCurrentSampleRate();
    inputs.metrics = plotMetrics.load();
    return inputs;
}

void OpenGLComponent::readPlotSettings()
{
    historySeconds = processor.historySeconds.load();
    inTuneCents = processor.inTuneCents.load();
    litBandScale = processor.litBandScale.load();
}

bool OpenGLComponent::updatePlotLayer (const FrameInputs& inputs)
{
    const PlotImageMaker::Request wanted { { inputs.rootNote, inputs.tuning, inputs.scale, inputs.range, inputs.width,
                                             inputs.height, inputs.metrics },
                                           inputs.spelling,
                                           inputs.scaleFactor };
    if (requestedLayer != wanted)
    {
        imageMaker.request (wanted);
        requestedLayer = wanted;
    }

    if (auto layer = imageMaker.takeFinished())
        showLayer (std::move (*layer));

    return shownLayer == wanted;
}

void OpenGLComponent::showLayer (PlotImageMaker::Layer&& layer)
{
    lines = std::move (layer.lines);
    shownLayer = layer.request;
    if (! layer.image.isValid())
        return;

    plotTexture.loadImage (layer.image);
    countLiveGLObjects();
    float quad[24];
    fillQuadVertices (quad, layer.request.key.width, layer.request.key.height);
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (quad), quad, GL_STATIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void OpenGLComponent::useColourProgram (const FrameInputs& inputs)
{
    colourProgram.program->use();
    colourProgram.viewportSize->set (inputs.width, inputs.height);
}

void OpenGLComponent::drawUndetectableBands (const FrameInputs& inputs)
{
    stripVertices.clear();
    if (inputs.width > 0.0f && inputs.height > 0.0f && inputs.sampleRate > 0.0)
    {
        if (const auto range = corvane::detectableRange (inputs.sampleRate))
        {
            const auto bands = corvane::undetectableBands (*range, corvane::rootFrequency (inputs.rootNote),
                                                           inputs.range, inputs.width, inputs.height);
            if (bands.upper)
                appendBox (stripVertices, *bands.upper, palette::undetectableBand);
            if (bands.lower)
                appendBox (stripVertices, *bands.lower, palette::undetectableBand);
        }
    }

    if (! stripVertices.empty())
    {
        glBindBuffer (GL_ARRAY_BUFFER, stripBuffer);
        glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (stripVertices.size() * sizeof (Vertex)),
                      stripVertices.data(), GL_DYNAMIC_DRAW);
    }
    glDisable (GL_BLEND);
    drawVertices (stripBuffer, stripVertices, 1.0f, {});
}

void OpenGLComponent::drawMarker (const FrameInputs& inputs, const corvane::PitchReading& reading)
{
    markerVertices.clear();
    hasLitLine = false;
    SoftEdge edge;

    const auto lineAreaEmpty = corvane::plotLeft (inputs.metrics) >= corvane::plotRight (inputs.metrics, inputs.width);
    if (reading.frequencyHz.has_value() && ! lineAreaEmpty)
    {
        if (const auto lit = corvane::findLitLine (lines, reading, inTuneCents))
        {
            litLine = *lit;
            hasLitLine = true;
        }

        const auto centre = corvane::pitchToY (*reading.frequencyHz, corvane::rootFrequency (inputs.rootNote),
                                               inputs.range, inputs.height);
        appendBox (markerVertices, corvane::markerQuad (centre, inputs.metrics, inputs.width),
                   reading.clipping ? clippingMarkerColour : palette::marker);
        glBindBuffer (GL_ARRAY_BUFFER, markerBuffer);
        glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (markerVertices.size() * sizeof (Vertex)),
                      markerVertices.data(), GL_STREAM_DRAW);
        edge = { centre, inputs.metrics.markerThickness / 2.0f, 0.5f / inputs.scaleFactor };
    }

    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawVertices (markerBuffer, markerVertices, 1.0f, edge);
    glDisable (GL_BLEND);
}

void OpenGLComponent::buildHistoryWash (const FrameInputs& inputs, const corvane::PitchHistory& history)
{
    historyVertices.clear();

    const auto period = inputs.sampleRate > 0.0 ? static_cast<float> (corvane::frameLength / inputs.sampleRate) : 0.0f;
    int points = 0;
    if (historySeconds > 0.0f && period > 0.0f)
        points = static_cast<int> (
            std::min (std::ceil (static_cast<double> (historySeconds / period)), static_cast<double> (history.count)));

    const auto left = corvane::plotLeft (inputs.metrics);
    const auto right = corvane::plotRight (inputs.metrics, inputs.width);
    if (points < 2 || left >= right)
        return;

    const auto rootHz = corvane::rootFrequency (inputs.rootNote);
    const auto sampleAge = [&] (int framesOld)
    {
        const auto index =
            ((history.writeIndex - 1 - framesOld) % corvane::PitchHistory::capacity + corvane::PitchHistory::capacity) %
            corvane::PitchHistory::capacity;
        return history.frequencies[static_cast<size_t> (index)];
    };

    for (int k = 0; k + 1 < points; ++k)
    {
        const auto a = sampleAge (k);
        const auto b = sampleAge (k + 1);
        if (! (a > 0.0f && b > 0.0f))
            continue; // a frame without pitch leaves a gap

        const auto xa = corvane::ageToX (static_cast<float> (k) * period, historySeconds, left, right);
        const auto xb = corvane::ageToX (static_cast<float> (k + 1) * period, historySeconds, left, right);
        const auto ya = corvane::pitchToY (a, rootHz, inputs.range, inputs.height);
        const auto yb = corvane::pitchToY (b, rootHz, inputs.range, inputs.height);
        const auto bottom = inputs.height;
        const auto c = historyColour;
        historyVertices.push_back ({ xb, yb, c.r, c.g, c.b });
        historyVertices.push_back ({ xa, ya, c.r, c.g, c.b });
        historyVertices.push_back ({ xa, bottom, c.r, c.g, c.b });
        historyVertices.push_back ({ xb, yb, c.r, c.g, c.b });
        historyVertices.push_back ({ xa, bottom, c.r, c.g, c.b });
        historyVertices.push_back ({ xb, bottom, c.r, c.g, c.b });
    }

    if (! historyVertices.empty())
    {
        glBindBuffer (GL_ARRAY_BUFFER, historyBuffer);
        glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (historyVertices.size() * sizeof (Vertex)),
                      historyVertices.data(), GL_STREAM_DRAW);
    }
}

void OpenGLComponent::drawPlotQuad (const FrameInputs& inputs)
{
    if (plotProgram.program == nullptr || plotTexture.getWidth() <= 0)
        return;

    plotProgram.program->use();
    plotProgram.viewportSize->set (inputs.width, inputs.height);
    glActiveTexture (GL_TEXTURE0);
    plotTexture.bind();
    plotProgram.plotTexture->set (0);

    const auto row =
        hasLitLine ? corvane::litRowSpan (litLine, inputs.metrics.labelFontHeight, litBandScale) : corvane::RowSpan {};
    plotProgram.litRow->set (row.top, row.bottom);
    plotProgram.accentColour->set (inTuneColour.r, inTuneColour.g, inTuneColour.b);

    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    glVertexAttribPointer (0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer (1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*> (8));
    glEnableVertexAttribArray (0);
    glEnableVertexAttribArray (1);
    glDrawArrays (GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray (0);
    glDisableVertexAttribArray (1);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glDisable (GL_BLEND);
    plotTexture.unbind();
}

void OpenGLComponent::drawHistoryWash (const FrameInputs& inputs)
{
    useColourProgram (inputs);
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE); // additive: the wash brightens whatever lies under it
    drawVertices (historyBuffer, historyVertices, historyWashAlpha, {});
    glDisable (GL_BLEND);
}

void OpenGLComponent::drawVertices (GLuint buffer, const std::vector<Vertex>& vertices, float alpha, SoftEdge edge)
{
    if (vertices.empty())
        return;

    colourProgram.alpha->set (alpha);
    colourProgram.softEdge->set (edge.centre, edge.halfThickness, edge.halfPixel);

    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer (0, 2, GL_FLOAT, GL_FALSE, sizeof (Vertex), nullptr);
    glVertexAttribPointer (1, 3, GL_FLOAT, GL_FALSE, sizeof (Vertex), reinterpret_cast<const void*> (8));
    glEnableVertexAttribArray (0);
    glEnableVertexAttribArray (1);
    glDrawArrays (GL_TRIANGLES, 0, static_cast<GLsizei> (vertices.size()));
    glDisableVertexAttribArray (0);
    glDisableVertexAttribArray (1);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

//==============================================================================
void OpenGLComponent::finishFrame (bool complete)
{
    spinForProfiling();
    captureFrameIfDue (complete);
}

void OpenGLComponent::spinForProfiling() const
{
    // Busy on purpose: it simulates a renderer that takes this long, without sleeping.
    const auto seconds = processor.profileSpinSeconds;
    if (! (seconds > 0.0))
        return;

    const auto start = juce::Time::getHighResolutionTicks();
    const auto end = start + static_cast<juce::int64> (
                                 seconds * static_cast<double> (juce::Time::getHighResolutionTicksPerSecond()));
    while (juce::Time::getHighResolutionTicks() < end)
    {
    }
}

void OpenGLComponent::captureFrameIfDue (bool complete)
{
    if (! capture.frameRendered (complete))
        return;

    const auto scale = context.getRenderingScale();
    const auto width = roundHalfToEvenInt (componentWidth.load() * scale);
    const auto height = roundHalfToEvenInt (componentHeight.load() * scale);
    if (width < 1 || height < 1)
        return; // the next frame tries again

    std::vector<juce::uint8> pixels (static_cast<size_t> (width) * static_cast<size_t> (height) * 4, 0);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    capture.deliver (pixels.data(), width, height);
}
