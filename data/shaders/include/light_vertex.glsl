// Vertex stage of every light program: the light record passes through unchanged to the geometry
// stage, which decides the screen area. Record layout (one vertex per light, 48 bytes):
//   POSITION  view-space position (directional lights: view-space direction of travel)
//   NORMAL    type parameters (range, cone cosines, segment length and radius)
//   COLOR     colour x intensity
//   TEXCOORD  view-space cone axis (spot, projective) or segment end (linear); unset for others
in vec3 POSITION;
in vec3 NORMAL;
in vec3 COLOR;

out vec3 vPosition;
out vec3 vParams;
out vec3 vColour;

#ifdef LIGHT_USES_TEXCOORD
in vec3 TEXCOORD;
out vec3 vAxis;
#endif

void main()
{
    vPosition = POSITION;
    vParams = NORMAL;
    vColour = COLOR;
#ifdef LIGHT_USES_TEXCOORD
    vAxis = TEXCOORD;
#endif
    gl_Position = vec4(POSITION, 1.0);
}
