/*
 * Covers two things that loading by name rests on: which paths a loader accepts, and how the
 * registries keep resources. Registries are static and outlive a test, so each test clears the
 * ones it uses before it starts and again when done.
 */
#include "engine/resources/Loader.h"

#include <gtest/gtest.h>

#include "engine/resources/DDSLoader.h"
#include "engine/resources/JPEGLoader.h"
#include "engine/resources/PNGLoader.h"
#include "engine/resources/RAWMeshLoader.h"
#include "engine/resources/Registry.h"
#include "engine/resources/ShaderLoader.h"

using namespace greyfern;

namespace {

TEST(LoaderTest, CanLoadComparesTheTextAfterTheLastDotExactly) {
    Ref<Loader> dds(new DDSLoader), png(new PNGLoader), jpeg(new JPEGLoader), shader(new ShaderLoader),
        mesh(new RAWMeshLoader);
    struct Case {
        Loader* loader;
        const char* path;
        bool accepted;
    };
    // Two spellings can both be accepted while a mixture is not: "logo.PNG" passes and "logo.Png"
    // fails. A name without a dot has no extension, even if it reads "png".
    const Case cases[] = {
        {dds.get(), "sky.DDS", true},        {png.get(), "logo.PNG", true},     {jpeg.get(), "photo.jfif", true},
        {shader.get(), "lines.GS", true},    {png.get(), "logo.Png", false},    {png.get(), "png", false},
        {jpeg.get(), "photo.jpg.bak", false}, {png.get(), "a.b.png", true},     {mesh.get(), "terrain-1.rmsh", true},
        {jpeg.get(), "dir.jpg/file", false}, {png.get(), "trailing.", false},   {shader.get(), "x.glsl", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.loader->canLoad(c.path), c.accepted) << c.path;
}

// Counts its own destruction, to see who keeps it alive.
struct Probe : Texture {
    explicit Probe(int& destroyed) : Texture(TextureKind::Texture2D), destroyed(destroyed) {}
    ~Probe() override { ++destroyed; }
    // A reference to the test's counter, so the counter must outlive the probe, including any
    // reference a registry still holds.
    int& destroyed;
};

TEST(RegistryTest, FirstRegistrationWinsAndAbsentNamesCreateNothing) {
    TextureRegistry::clear();
    int destroyed = 0;
    Ref<Texture> first(new Probe(destroyed)), second(new Probe(destroyed));
    EXPECT_FALSE(TextureRegistry::get("mud.jpg"));
    // Looking up an absent name must not leave an empty entry behind.
    EXPECT_EQ(TextureRegistry::size(), 0u);
    TextureRegistry::add("mud.jpg", first);
    TextureRegistry::add("mud.jpg", second);
    EXPECT_EQ(TextureRegistry::get("mud.jpg"), first);
    // The count of 1 is the test's own reference: the refused add kept none.
    EXPECT_EQ(second->referenceCount(), 1);
    EXPECT_FALSE(TextureRegistry::get("Mud.jpg"));

    first.reset();
    second.reset();
    // The second probe dies with its last reference. The first lives on in the registry until
    // clear releases it.
    EXPECT_EQ(destroyed, 1);
    TextureRegistry::clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(TextureRegistry::get("mud.jpg"));
}

TEST(RegistryTest, RegistriesAreSeparate) {
    MeshRegistry::clear();
    ProgramRegistry::clear();
    MeshRegistry::add("a", Ref<Mesh>(new Mesh));
    EXPECT_TRUE(MeshRegistry::contains("a"));
    EXPECT_FALSE(ProgramRegistry::contains("a"));
    MeshRegistry::clear();
}

}  // namespace
