#pragma once

/** The plot's two shader programs, GLSL 3.30 core: the colour program draws the bands, the
    marker and the history wash from coloured vertices, the plot program the textured layer of
    lines and labels with the lit row recoloured. */
namespace plotshaders
{
// Both programs take positions in logical pixels, y down from the top left, and produce
// premultiplied colour, so one blend function serves every layer.
inline constexpr auto colourVertexShader = R"(#version 330 core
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
inline constexpr auto colourFragmentShader = R"(#version 330 core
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

inline constexpr auto plotVertexShader = R"(#version 330 core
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
inline constexpr auto plotFragmentShader = R"(#version 330 core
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
} // namespace plotshaders
