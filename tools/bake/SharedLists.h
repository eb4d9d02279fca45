#pragma once
// The file names the show loads at start-up from the data folder, in load order. The content tool must
// produce every one of them; the tests walk these lists.
#include <array>

namespace selvara::bake {

inline constexpr std::array<const char*, 37> kSharedTextures = {
    "black.png", "white.png", "blue.png", "orange.png", "dark_gray.png", "noise.png",
    "perlin_noise_seamless.jpg", "pointlight.png", "color_map5.png", "brick03.jpg", "floor-diff.jpg",
    "floor-dot3.jpg", "floor-spec.jpg", "owall-diff.jpg", "metal2-diff.jpg", "metal2-spec.jpg",
    "metal2-dot3.jpg", "metal-detail.jpg", "metal-detail2.jpg", "metal-detail-dot3.jpg", "splatting.jpg",
    "circle2.png", "1375-diffuse.jpg", "mud.jpg", "snow.jpg", "stone.jpg", "terrain_detail.jpg",
    "terrain_detail-dot3.jpg", "clouds.jpg", "vec_text.png", "hexagon.jpg", "hexagon2.jpg", "gradient.png",
    "robot_silhuette.jpg", "pselvara1.png", "hexagon-lum.jpg", "cubemaps/viruslight_c04.png"};

// Faces +X, −X, +Y, −Y, +Z, −Z of the virus-light cube map.
inline constexpr std::array<const char*, 6> kCubeFaces = {
    "cubemaps/viruslight_c00.png", "cubemaps/viruslight_c01.png", "cubemaps/viruslight_c02.png",
    "cubemaps/viruslight_c03.png", "cubemaps/viruslight_c04.png", "cubemaps/viruslight_c05.png"};

inline constexpr std::array<const char*, 18> kSharedMeshes = {
    "bell-1.rmsh", "box-1.rmsh", "cbells-1.rmsh", "pincushion_box-1.rmsh", "proom-1.rmsh", "wall-1.rmsh",
    "terrain-1.rmsh", "text-1.rmsh", "hexagon-1.rmsh", "virus-1.rmsh", "rails-1.rmsh", "pinnedyr-1.rmsh",
    "mirelingish_too-1.rmsh", "dome-1.rmsh", "robot-1.rmsh", "mogop-1.rmsh", "pbox-1.rmsh", "pselvara1-1.rmsh"};

inline constexpr const char* kTextureFolder = "textures/";
inline constexpr const char* kMeshFolder = "models/";
inline constexpr const char* kLoadingImage = "loading/loading.jpg";
inline constexpr const char* kHexagonField = "hexagons.hex";
inline constexpr const char* kTerrainHexagons = "models/terrain_hex-1.hexa";

}  // namespace selvara::bake
