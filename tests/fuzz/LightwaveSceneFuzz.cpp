// Feeds arbitrary text to the LightWave scene reader, then builds every object range it accepts and
// the cameras and lights, and runs a few updates over what was built.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/LightwaveSceneLoader.h"
#include "engine/animation/StartStopNodeOp.h"
#include "engine/scene/Scene.h"

using namespace greyfern;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Most inputs get the header for free so that the fuzzer spends its time on the keywords.
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && (data[0] & 1) == 0) text = "LWSC\n" + text.substr(1);
    std::istringstream in(text);
    Ref<LightwaveSceneLoader> loader(new LightwaveSceneLoader(140.0f));
    if (!loader->load(in)) return 0;
    Ref<Mesh> mesh(new Mesh());
    mesh->setRanges({MeshRange{0, 0, 3, 0, 2, 4}, MeshRange{3, 0, 3, 0, 5, 4}});
    Ref<Scene> scene(new Scene());
    Ref<Node> root(new Group());
    scene->root = root;
    std::vector<Ref<Camera>> cameras;
    loader->createCameras(root, cameras, 45.0f, 1.0f, 256.0f);
    const int32_t typeMap[] = {0, 1, 2, 3, 1, 5, 6};
    loader->createLights(root, typeMap);
    StartStopNodeOp startStop;
    int32_t count = static_cast<int32_t>(loader->sceneItems().size());
    for (int32_t first = 0; first < count && first < 8; ++first)
        loader->createObjects(root, mesh, first, count, 1u, &startStop);
    loader->clear();
    for (float t : {-2.0f, 0.0f, 3.5f, 1000.0f}) scene->update(t);
    return 0;
}
