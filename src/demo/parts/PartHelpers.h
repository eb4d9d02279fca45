#pragma once
// Steps every part's createScene repeats: the composite built for the shared back buffer and filled
// from the part's data file, the envelopes that follow the settings block, sampler sets made from
// texture names, and data paths resolved beside the executable. All of them need the shared
// registries filled (programs, textures, framebuffers) and run while the show loads, never per frame.
#include <cstdint>
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>

#include "engine/animation/Envelope.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SamplerSet.h"
#include "engine/scene/SamplerSetBuilder.h"
#include "engine/core/Ref.h"
#include "render/BlitEngine.h"

namespace selvara {

// A file under the data folder beside the executable ("data/Intro.dat" and the like).
std::string partDataPath(const char* path);

// A composite initialised at the size of the shared "backbuffer" with the named colour look-up
// texture, drawing the switchable effects that are on; null when the back buffer is missing or the
// composite cannot be initialised.
greyfern::Ref<BlitEngine> createComposite(const char* lutTextureName, const EffectSwitches& effects = {});

// The next binary envelope record of a data file as a new envelope. Like every part, the caller
// does not check the result: a file that ends early leaves the envelope with the keys read so far.
greyfern::Ref<greyfern::Envelope> readEnvelope(std::istream& in);

// A texture looked up by name, bound to a sampler of the program.
using TextureBinding = greyfern::NamedTexture;

// A new sampler set for the program; bindings whose texture is not registered or whose sampler the
// program does not declare are left out.
greyfern::Ref<greyfern::SamplerSet> buildSamplerSet(const greyfern::Ref<greyfern::Program>& program,
                                                    std::initializer_list<TextureBinding> bindings);

// buildSamplerSet's set with an instance list's buffer texture bound to listSampler as well.
greyfern::Ref<greyfern::SamplerSet> buildListedSamplerSet(const greyfern::Ref<greyfern::Program>& program,
                                                          std::initializer_list<TextureBinding> bindings,
                                                          const greyfern::Ref<greyfern::Texture>& list,
                                                          std::string_view listSampler);

// The textures of "terrain/terrain": its four layers, the detail map and the bump map.
greyfern::Ref<greyfern::SamplerSet> buildTerrainSamplerSet(const greyfern::Ref<greyfern::Program>& program);

}  // namespace selvara
