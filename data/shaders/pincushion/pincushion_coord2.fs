#version 330 core
#include <include/pincushion.glsl>

in vec3 viewNormal;
in float relief;

out vec4 fragColour;

void main()
{
    // Every covered texel rises at least a little, however far back its surface lies.
    fragColour = pincushionEncode(max(relief, 0.5), viewNormal);
}
