#version 330 core
// Each particle is drawn twice. The light draw ("core_pass" 0) spans a rectangle over every pixel the
// particle's light can change: where the sphere of its visible light (particle.vs) projects, within
// the square of its full reach that bounds the light. The rectangle stands at the depth of the
// sphere's far side, so the depth test leaves out the pixels whose surface lies behind the whole
// sphere, which the light cannot reach. The core draw ("core_pass" 1) spans the core's square at
// the particle, untested: the core shows over anything behind it. The fragment stage splits the
// pixels between the two draws, so each pixel takes a particle's light and core in one addition.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform mat4 ProjectionMatrix;
uniform vec3 XAxis;
uniform vec3 YAxis;
uniform float core_pass;

in vec3 vCentre[];
in float vReach[];
in float vSize[];
in float vVisible[];
in vec4 vColour[];

out vec2 spriteOffset;
flat out vec3 lightCentre;
flat out float lightReach;
flat out float lightSize;
flat out vec4 lightColour;

// The core's radius in multiples of the particle's size (particle.fs).
const float CORE = 2.2;

// How far the sphere of radius r around a point at lateral offset c and distance w in front of the
// eye reaches to either side, measured on the plane at distance w: the lines from the eye that
// touch the sphere, where they cross that plane. (reach, reach) when a line does not cross it in
// front of the eye.
vec2 projectedSpan(float c, float w, float r, float reach)
{
    float l2 = c * c + w * w;
    float t = sqrt(max(l2 - r * r, 0.0));
    float below = w * t + c * r;
    float above = w * t - c * r;
    if (l2 <= r * r || below <= 0.0 || above <= 0.0)
        return vec2(reach);
    float low = c - w * (c * t - w * r) / below;
    float high = w * (c * t + w * r) / above - c;
    return vec2(low, high);
}

void main()
{
    vec3 centre = vCentre[0];
    if (vColour[0].a <= 0.0 || centre.z >= -1e-3)
        return;
    float reach = vReach[0];
    float core = vSize[0] * CORE;
    // Spans to the -x, +x, -y and +y side on the view plane; the tight spans and the far side's depth
    // assume the sprite's axes are the view's own.
    bool viewAligned = XAxis == vec3(1.0, 0.0, 0.0) && YAxis == vec3(0.0, 1.0, 0.0);
    vec4 span = vec4(reach);
    if (viewAligned)
        span = vec4(projectedSpan(centre.x, -centre.z, vVisible[0], reach),
                    projectedSpan(centre.y, -centre.z, vVisible[0], reach));
    span = min(max(span, vec4(core)), vec4(reach));
    // The core's square a little enlarged, so that the pixels on its edge are surely drawn.
    if (core_pass > 0.5)
        span = vec4(core * 1.02);
    // The rectangle moved along the eye's rays to the sphere's far side covers the same pixels.
    float depthScale = core_pass < 0.5 && viewAligned ? (-centre.z + vVisible[0]) / -centre.z : 1.0;

    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        vec2 offset = vec2(corners[i].x < 0.0 ? -span.x : span.y, corners[i].y < 0.0 ? -span.z : span.w);
        spriteOffset = offset;
        lightCentre = centre;
        lightReach = reach;
        lightSize = vSize[0];
        lightColour = vColour[0];
        gl_Position = ProjectionMatrix * vec4((centre + XAxis * offset.x + YAxis * offset.y) * depthScale, 1.0);
        // Past the far plane the rectangle would be clipped away: it stays on it, behind everything.
        gl_Position.z = min(gl_Position.z, gl_Position.w);
        EmitVertex();
    }
    EndPrimitive();
}
