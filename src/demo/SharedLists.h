#pragma once
// The names of every file the show loads from its data folder apart from the parts' own scene and data
// files (those are in the part table): the shared program, texture and mesh lists in load order, the
// cube map's faces, the loading picture, the instance placements and the soundtrack. The show loads
// from these lists and the content tool writes every file they name that is not hand-written; a test
// walks them over the tool's output, so a renamed file fails a test instead of the show's load.
// Paths are relative to the folder of the executable and all lie under DataFolder.
#include <array>

namespace selvara {

inline constexpr const char* DataFolder = "data/";
inline constexpr const char* ShaderFolder = "data/shaders/";
inline constexpr const char* TextureFolder = "data/textures/";
inline constexpr const char* MeshFolder = "data/models/";

// Programs that may have a geometry stage ("<name>.gs" beside ".vs" and ".fs"), in build order.
inline constexpr std::array SharedProgramsA = {
    "deferred/ambientlight", "deferred/arealight",      "deferred/cubelight",      "deferred/dirlight",
    "deferred/pointlight",   "deferred/spotlight",      "deferred/linearlight",    "deferred/projectivelight",
    "deferred/light_particle", "intro/particle",        "intro/cloud_light",       "intro/splatting",
    "hexagons/particle",     "terrain/particle",        "hexagons/hexterrain",
};

// Programs of a vertex and a fragment stage only, built after the first group. No name is in both.
inline constexpr std::array SharedProgramsB = {
    "deferred/geometry",         "deferred/geometry_dot3",       "intro/box",
    "intro/lines",               "pincushion/pincushion_coord",  "pincushion/pincushion_coord2",
    "pincushion/pincushion_coord3", "pincushion/pincushion",     "pincushion/spheres",
    "pincushion/spikeroom",      "pincushion/spikeroom_press",   "terrain/terrain",
    "terrain/vector_text",
    "terrain/vector_text_lit",   "terrain/gradient",             "terrain/rails",
    "terrain/dome",              "hexagons/hexagons",            "hexagons/spikes",
    "post/blur",                 "post/motion_blur",             "post/radial_blur",
    "post/glow",                 "post/lightstreaks",            "post/ssao",
    "post/edge_depth",           "post/edge_normals",            "post/mlaa",
    "post/blit",                 "post/blit_ssao",               "post/blit_glow",
    "post/blit_glow_ssao",       "post/blit_dof",                "post/blit_dof_ssao",
    "post/blit_dof_glow",        "post/blit_dof_glow_ssao",      "text",
};

// Texture files under TextureFolder, registered under these names in load order.
inline constexpr std::array SharedTextureFiles = {
    "black.png",          "white.png",         "blue.png",          "orange.png",
    "dark_gray.png",      "noise.png",         "perlin_noise_seamless.jpg", "pointlight.png",
    "color_map5.png",     "brick03.jpg",       "floor-diff.jpg",    "floor-dot3.jpg",
    "floor-spec.jpg",     "owall-diff.jpg",    "metal2-diff.jpg",   "metal2-spec.jpg",
    "metal2-dot3.jpg",    "metal-detail.jpg",  "metal-detail2.jpg", "metal-detail-dot3.jpg",
    "splatting.jpg",      "circle2.png",       "1375-diffuse.jpg",  "mud.jpg",
    "snow.jpg",           "stone.jpg",         "terrain_detail.jpg", "terrain_detail-dot3.jpg",
    "clouds.jpg",         "vec_text.png",      "hexagon.jpg",       "hexagon2.jpg",
    "gradient.png",       "robot_silhuette.jpg", "pselvara1.png",   "hexagon-lum.jpg",
    "cubemaps/viruslight_c04.png",
};

// The cube map, registered under CubeMapName, and its face files under TextureFolder in the order
// +X, -X, +Y, -Y, +Z, -Z.
inline constexpr const char* CubeMapName = "cubemaps/viruslight";
inline constexpr std::array CubeFaceFiles = {
    "cubemaps/viruslight_c00.png", "cubemaps/viruslight_c01.png", "cubemaps/viruslight_c02.png",
    "cubemaps/viruslight_c03.png", "cubemaps/viruslight_c04.png", "cubemaps/viruslight_c05.png",
};

// Mesh files under MeshFolder, registered under these names in load order.
inline constexpr std::array SharedMeshFiles = {
    "bell-1.rmsh",    "box-1.rmsh",     "cbells-1.rmsh",     "pincushion_box-1.rmsh", "proom-1.rmsh",
    "wall-1.rmsh",    "terrain-1.rmsh", "text-1.rmsh",       "hexagon-1.rmsh",        "virus-1.rmsh",
    "rails-1.rmsh",   "pinnedyr-1.rmsh", "mirelingish_too-1.rmsh", "dome-1.rmsh",       "robot-1.rmsh",
    "mogop-1.rmsh",   "pbox-1.rmsh",    "pselvara1-1.rmsh",
};

inline constexpr const char* LoadingImage = "data/loading/loading.jpg";
// Instance placements: the finale's hexagon field and the terrain's hexagon sites.
inline constexpr const char* HexagonField = "data/hexagons.hex";
inline constexpr const char* TerrainHexagons = "data/models/terrain_hex-1.hexa";
inline constexpr const char* SoundtrackFile = "data/Selvara-Skaldmere.mp3";

}  // namespace selvara
