#version 330 core
// Trails of glowing sparks laid along a path, added into the lit image after the lights. The
// particles never move; each carries the beat at which it lights up, and "time" is the current beat
// (or the part's own scene clock), so a trail lights up behind whatever passes along the path and
// fades after it.
//
// Record (twelve floats of the particle buffer):
//   POSITION  where the particle sits
//   COLOR     its colour; (0, 0, 0) means the virus light's blue-white
//   TANGENT   x  spark half size in world units
//             y  beat at which it lights up (invisible before)
//             z  decay per beat: the glow falls to 1/e after 1/z beats (0 keeps it lit)
//   NORMAL    unused
// "records" holds the same records again (three texels each), so that a spark finds the record laid
// after it. "spacing" is the distance between neighbouring records of the trail. The geometry stage breaks
// every record into a few sparks scattered over that distance, so sparse and dense trails alike read
// as one stream; each spark's light falls as more sparks overlap, so dense and sparse trails read
// about alike. A spark is born white-hot and larger and settles within a fraction of a beat; as it
// cools it drifts off the path and sinks, so the old part of a trail frays into embers while the
// fresh part behind its virus stays a tight bright stream. However far away, a spark's core never
// shrinks below about two pixels (MIN_PIXELS is its quad), and it is bright enough to pass the
// composite's glow threshold, so trails bloom instead of being softened away.
uniform mat4 ModelViewMatrix;
uniform mat4 ProjectionMatrix;
uniform vec2 viewport;  // 1 / width, 1 / height
uniform float time;
uniform float spacing;
uniform samplerBuffer records;

in vec3 POSITION;
in vec3 COLOR;
in vec3 TANGENT;

out vec3 vCentre;
out float vHalfSize;
out float vScatter;
out float vSeed;
out float vWide;
out float vSparks;
out float vCut;
out vec2 vStreak;
out vec4 vColour;

const vec3 DEFAULT_COLOUR = vec3(0.8, 0.9, 1.0);
// Sparks the geometry stage makes of each record (keep in step with particle.gs).
const float SPARKS = 4.0;
const float FLASH_SIZE = 2.5;
const float FLASH_GAIN = 0.7;
const float FLASH_RATE = 6.0;
// The light of one spark where OVERLAP sparks cover a point of the trail: sparse trails get bright
// sparks, dense ones dimmer sparks that sum to a stream of about the same brightness.
const float SPARK_LIGHT = 4.8;
const float MAX_LIGHT = 0.75;
// A spark is at least this fraction of the spacing in half size, so sparse trails close up.
const float SPACING_SIZE = 0.12;
// The spark's size grows by this fraction per beat of age.
const float SPREAD = 0.06;
// Drift off the path in world units per beat, and the sinking.
const float SCATTER = 0.035;
const float SINK = 0.025;
// The quad's floor in pixels across; a far spark's halo spreads over it (see vWide) around a core
// of a few pixels.
const float MIN_PIXELS = 12.0;
// The floor holds from this many rows of picture up; a smaller picture (a preview, a contact sheet
// cell) scales it down with its height, so there a spark covers the share of the frame it covers in
// a full-size picture instead of a far larger one.
const float FLOOR_ROWS = 400.0;
// Below this the spark is dropped instead of drawn as an invisible quad.
const float VISIBLE = 0.01;
// The quad stops where the spark adds less than half an 8-bit step; the peak of a spark is its
// light times its colour plus the white core.
const float HALF_STEP = 0.5 / 255.0;
const float CORE_PEAK = 1.6;
// The falloff of the tight and the wide halo, exp(-k d^2) over the quad's half size d (see
// particle.fs and the "particle" sprite).
const float TIGHT_FALLOFF = 8.0;
const float WIDE_FALLOFF = 4.0;
const float TWINKLE_RATE = 5.0;
// Where the next record's spark lies further off on screen than this share of the spark's half
// size, the spark stretches to it instead (one streak per record), so a sparse or far trail reads as
// a line rather than a string of beads. Records further apart than STREAK_REACH spacings belong to
// another run.
const float STREAK_FROM = 0.5;
const float STREAK_REACH = 6.0;
const float STREAK_LIGHT = 2.0;

float hash(float x)
{
    return fract(sin(x * 12.9898) * 43758.5453);
}

void main()
{
    float age = time - TANGENT.y;
    float grown = max(age, 0.0);
    float glow = age >= 0.0 ? exp(-age * max(TANGENT.z, 0.0)) : 0.0;
    float flash = age >= 0.0 ? exp(-age * FLASH_RATE) : 0.0;
    vec3 colour = dot(COLOR, COLOR) > 0.0 ? COLOR : DEFAULT_COLOUR;
    float seed = hash(TANGENT.y * 7.31 + POSITION.x * 0.173 + POSITION.z * 0.291);
    float gap = max(spacing, 0.0);

    float worldHalf = max(TANGENT.x * (0.7 + 0.6 * seed), SPACING_SIZE * gap) * (1.0 + SPREAD * grown) *
                      (1.0 + (FLASH_SIZE - 1.0) * flash);
    // How many sparks cover a point of the trail, and the light each adds: the eye sees the sum
    // of the overlapping sparks only in part (they spread over the width of the stream), so the
    // light falls more slowly than the overlap grows.
    float overlap = SPARKS * 2.0 * worldHalf / max(gap, 1e-3);
    float share = min(SPARK_LIGHT / pow(max(overlap, 1.0), 0.75), MAX_LIGHT);
    // A shimmer, not a blink: every spark keeps at least 60 % of its light.
    float twinkle = 0.6 + 0.4 * (0.5 + 0.5 * sin(time * TWINKLE_RATE + seed * 6.2831853));
    float light = share * glow * (0.7 + 0.3 * hash(seed + 0.5)) * twinkle + FLASH_GAIN * flash;

    vec3 away = vec3(hash(seed + 1.7), hash(seed + 2.9), hash(seed + 4.3)) * 2.0 - 1.0;
    vec3 drift = away * SCATTER * grown - vec3(0.0, SINK * grown, 0.0);
    vCentre = (ModelViewMatrix * vec4(POSITION + drift, 1.0)).xyz;

    // The half size that covers MIN_PIXELS at this distance. A spark raised to it keeps the light
    // it has at its own size, so a far trail stays as bright as a near one and never disappears.
    float distance = max(-vCentre.z, 1e-3);
    float floorPixels = MIN_PIXELS * min(1.0, 1.0 / (viewport.y * FLOOR_ROWS));
    float floorHalf = 0.5 * floorPixels * 2.0 * viewport.y * distance / max(ProjectionMatrix[1][1], 1e-3);
    float raised = max(worldHalf, floorHalf);

    vScatter = 0.5 * gap + 0.1 * TANGENT.x;
    vSeed = seed;
    // A spark raised to the floor spreads its halo over more of its quad, all of it from twice its
    // own size, so a far trail reads as a stream rather than a string of points; a near spark keeps
    // the tight halo.
    vWide = clamp(raised / max(worldHalf, 1e-6) - 1.0, 0.0, 1.0);
    // Sparks as large as the record spacing cover one another: fewer of them, each brighter, give
    // the same light for a fraction of the fill.
    float sparks = clamp(ceil(SPARKS * gap / (4.0 * raised)), 1.0, SPARKS);
    float single = light;
    light *= SPARKS / sparks;

    // A spark whose next record is lit, of the same run and further off on screen than the spark is
    // wide: the view-plane vector, at this spark's depth, to where that record lies. A streak runs on
    // the path itself, undrifted, so a sparse trail is one clean line. ("records" holds a single
    // record where a part keeps its sparks round.)
    vStreak = vec2(0.0);
    int next = gl_VertexID + 1;
    if (3 * next + 2 < textureSize(records)) {
        vec3 nextPosition = texelFetch(records, 3 * next).xyz;
        float nextBeat = texelFetch(records, 3 * next + 2).z;
        vec3 toNext = nextPosition - POSITION;
        if (nextBeat >= TANGENT.y && time >= nextBeat && dot(toNext, toNext) < pow(STREAK_REACH * max(gap, 1e-3), 2.0)) {
            vec3 here = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
            vec3 there = (ModelViewMatrix * vec4(nextPosition, 1.0)).xyz;
            if (here.z < -1e-3 && there.z < -1e-3) {
                vec2 onScreen = (there.xy / -there.z - here.xy / -here.z) * -here.z;
                if (length(onScreen) > STREAK_FROM * raised) {
                    vCentre = here;
                    vStreak = onScreen;
                    sparks = 1.0;
                    light = single * STREAK_LIGHT;
                }
            }
        }
    }
    vSparks = sparks;
    float reach = log(max(light * CORE_PEAK / HALF_STEP, 1.0)) / mix(TIGHT_FALLOFF, WIDE_FALLOFF, vWide);
    vCut = clamp(sqrt(reach), 0.0, 1.0);
    vHalfSize = light > VISIBLE && vCut > 0.05 ? raised : 0.0;
    vColour = vec4(mix(colour, vec3(1.0), clamp(flash, 0.0, 1.0) * 0.6), light);
    gl_Position = vec4(vCentre, 1.0);
}
