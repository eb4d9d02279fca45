/*
 * Turns changed paths into rebuilt programs, textures and parts. applyWatched and
 * applyEverythingChanged both feed reloadFile, which offers the path to reloadPrograms,
 * reloadTexture and reloadPart in turn; these report through succeed and fail, which hold the
 * latest outcome. Faults are gathered by noting the length of the LoadReport list before a load
 * and reading what was added after it. start comes first, since it fills the stamps that
 * applyEverythingChanged compares with; without them every file would count as changed.
 */
#include "demo/LiveReload.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "demo/PartFactory.h"
#include "demo/PartTable.h"
#include "demo/SharedLists.h"
#include "demo/SharedResources.h"
#include "demo/Timeline.h"
#include "engine/core/LoadReport.h"
#include "engine/resources/Registry.h"
#include "engine/resources/ShaderLoader.h"
#include "engine/resources/ShaderSourceMap.h"

namespace selvara {

using namespace greyfern;

namespace {

bool isShaderFile(const std::string& path) {
    for (const char* ending : {".vs", ".fs", ".gs", ".glsl"})
        if (path.ends_with(ending)) return true;
    return false;
}

// Paths are compared as plain text, so both sides must be spelled alike: a stage's fileName is
// compared whole, while an include is taken relative to the shader folder, so that "common.glsl"
// matches "data/shaders/common.glsl".
bool usesFile(const Program& program, const std::string& path, const std::string& shaderFolder) {
    for (const Shader* shader : {program.vertexShader.get(), program.fragmentShader.get(), program.geometryShader.get()}) {
        if (!shader) continue;
        if (shader->fileName == path) return true;
        for (const std::string& include : shader->includes)
            if (shaderFolder + include == path) return true;
    }
    return false;
}

// Without a newline, find gives npos and the whole text is returned.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The problems recorded since `before`, one to a line.
std::string problemsSince(size_t before) {
    std::string told;
    const auto& problems = LoadReport::problems();
    for (size_t i = before; i < problems.size(); ++i) told += problems[i] + "\n";
    return told;
}

// The registered texture takes over the fresh one's GL texture, format and size and keeps its own
// sampling, so every sampler set and pass holding it draws the new picture; the fresh object leaves
// with the old GL texture and deletes it.
bool takeOver(Texture& kept, Texture& fresh) {
    // Every refusal comes before the first swap of its branch, so when this returns false the kept
    // texture is untouched.
    if (kept.kind != fresh.kind) return false;
    auto* kept2D = dynamic_cast<Texture2D*>(&kept);
    auto* fresh2D = dynamic_cast<Texture2D*>(&fresh);
    auto* keptCube = dynamic_cast<TextureCube*>(&kept);
    auto* freshCube = dynamic_cast<TextureCube*>(&fresh);
    if (kept2D && fresh2D) {
        std::swap(kept2D->width, fresh2D->width);
        std::swap(kept2D->height, fresh2D->height);
    } else if (keptCube && freshCube) {
        std::swap(keptCube->width, freshCube->width);
        std::swap(keptCube->height, freshCube->height);
    } else {
        return false;
    }
    std::swap(kept.format, fresh.format);
    std::swap(kept.name, fresh.name);
    // The GL texture just taken over carries the sampling its loader gave it. The kept object
    // first records that state as its own, then applies the wanted one while the texture is bound.
    const SamplerState wanted = kept.sampler;
    kept.sampler = fresh.sampler;
    kept.bind();
    kept.applySamplerState(wanted);
    kept.unbind();
    return true;
}

// The textures and meshes the parts register while they load (not the shared resources'). A part
// registers its own only when the name is free, so they are withdrawn while a fresh part loads, and
// the fresh part's take their place.
struct PartRegistrations {
    // The references keep the textures and meshes alive while their names are out of the
    // registries.
    std::map<std::string, Ref<Texture>> textures;
    std::map<std::string, Ref<Mesh>> meshes;

    static PartRegistrations current() {
        PartRegistrations found;
        TextureRegistry::forEach([&](const std::string& name, const Ref<Texture>& texture) {
            if (!isSharedResourceName(name)) found.textures[name] = texture;
        });
        MeshRegistry::forEach([&](const std::string& name, const Ref<Mesh>& mesh) {
            if (!isSharedResourceName(name)) found.meshes[name] = mesh;
        });
        return found;
    }
    // The names come from the snapshot, so no registry is changed while its forEach is walking it.
    void withdraw() const {
        for (const auto& entry : textures) TextureRegistry::remove(entry.first);
        for (const auto& entry : meshes) MeshRegistry::remove(entry.first);
    }
    // Registers again whatever of these is not registered now.
    void restoreMissing() const {
        // This depends on add leaving a taken name as it is: after a successful part reload the
        // fresh part's texture already holds the name, and the old one must not displace it.
        for (const auto& [name, texture] : textures) TextureRegistry::add(name, texture);
        for (const auto& [name, mesh] : meshes) MeshRegistry::add(name, mesh);
    }
};

}  // namespace

LiveReload::LiveReload(std::string folder) : dataFolder(std::move(folder)) {}

bool LiveReload::start() {
    // Stamped before the watch starts, so a file saved between the two steps still differs at the
    // next F5. The stamps are also there when the watch fails to start.
    stamps = stampFiles();
    return watcher.start(dataFolder);
}

void LiveReload::stop() { watcher.stop(); }

int LiveReload::applyWatched() {
    if (!watcher.watching()) return 0;
    int handled = 0;
    for (const std::string& path : watcher.takeChanged()) handled += reloadFile(path) ? 1 : 0;
    return handled;
}

int LiveReload::applyEverythingChanged() {
    // The folder is read once, before any reload, and the loop walks this copy, because reloadFile
    // writes into stamps as it goes.
    const auto now = stampFiles();
    int handled = 0;
    for (const auto& [path, stamp] : now) {
        auto known = stamps.find(path);
        if (known != stamps.end() && known->second == stamp) continue;
        handled += reloadFile(path) ? 1 : 0;
    }
    // This replaces the stamps reloadFile has just written with the times seen before the reloads.
    // A file saved during the loop therefore differs next time and is loaded once more rather than
    // missed. Deleted files drop out here as well.
    stamps = now;
    // Whatever the watch had seen is in by now.
    watcher.takeChanged();
    return handled;
}

std::map<std::string, std::pair<int64_t, int64_t>> LiveReload::stampFiles() const {
    std::map<std::string, std::pair<int64_t, int64_t>> found;
    namespace fs = std::filesystem;
    std::error_code error;
    const auto options = fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied;
    // The calls with an error code do not throw; an error ends the walk and what was found up to
    // then is returned.
    for (fs::recursive_directory_iterator it(dataFolder, options, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        const int64_t time = it->last_write_time(ignored).time_since_epoch().count();
        const int64_t size = int64_t(it->file_size(ignored));
        // The key keeps the dataFolder prefix and forward slashes, as in "data/textures/a.jpg",
        // which is the spelling the reload methods compare with.
        found[it->path().generic_string()] = {time, size};
    }
    return found;
}

bool LiveReload::reloadFile(const std::string& path) {
    bool handled = false;
    if (isShaderFile(path)) handled = reloadPrograms(path);
    // The call stands left of the || so that it runs even when an earlier reload has already
    // handled the path.
    handled = reloadTexture(path) || handled;
    handled = reloadPart(path) || handled;
    std::error_code error;
    const std::filesystem::path file(path);
    // Without the new stamp, F5 would load again what the watch had already brought in. A failed
    // reload is stamped too, so a broken file is not tried again by F5 until it is saved once
    // more.
    if (handled && std::filesystem::is_regular_file(file, error))
        stamps[path] = {std::filesystem::last_write_time(file, error).time_since_epoch().count(),
                        int64_t(std::filesystem::file_size(file, error))};
    return handled;
}

bool LiveReload::reloadPrograms(const std::string& path) {
    const std::string shaderFolder = dataFolder + "/shaders/";
    // The users are collected first and rebuilt afterwards, so the registry is not being walked
    // while shaders load and programs link.
    std::vector<Ref<Program>> users;
    ProgramRegistry::forEach([&](const std::string&, const Ref<Program>& program) {
        if (usesFile(*program, path, shaderFolder)) users.push_back(program);
    });
    // Sorting makes the program named first in a message independent of the registry's order.
    std::sort(users.begin(), users.end(), [](const auto& a, const auto& b) { return a->programName < b->programName; });
    Ref<ShaderLoader> loader(new ShaderLoader);
    loader->includeDirectory = shaderFolder;
    // A broken include breaks every program built on it the same way: each fault is told once, with
    // the programs it keeps at their last good version.
    std::vector<std::string> rebuilt;
    std::map<std::string, std::vector<std::string>> faults;
    for (const Ref<Program>& program : users) {
        const size_t before = LoadReport::problems().size();
        Ref<Shader> stages[3];
        const Shader* old[3] = {program->vertexShader.get(), program->fragmentShader.get(), program->geometryShader.get()};
        // Reading stops at the first stage that fails. A stage the program does not have leaves
        // its slot null and counts as read.
        bool read = true;
        for (int i = 0; i < 3 && read; ++i)
            if (old[i]) read = bool(stages[i] = loader->load(old[i]->fileName, old[i]->stage));
        if (!read) {
            // The fault's full text is the key, so programs that fail with identical text share
            // one message.
            faults[problemsSince(before)].push_back(program->programName);
            continue;
        }
        std::string log;
        if (program->relink(stages[0], stages[1], stages[2], log)) {
            rebuilt.push_back(program->programName);
            continue;
        }
        // A failed relink has two causes. A stage with GL name 0 and a log of its own did not
        // compile, and the first such stage is told with its log annotated; if there is none, the
        // link log is told under the first stage's file name.
        std::string details;
        for (const Ref<Shader>& stage : stages)
            if (stage && stage->name == 0 && !stage->log.empty()) {
                details = ShaderSourceMap(*stage, shaderFolder).annotate(stage->log);
                break;
            }
        if (details.empty()) details = stages[0]->fileName + ": does not link: " + log + "\n";
        faults[details].push_back(program->programName);
    }
    // Three names starting with "post/blit" become "post/blit and 2 more programs".
    auto named = [](const std::vector<std::string>& names) {
        return names.size() == 1 ? names.front()
                                 : names.front() + " and " + std::to_string(names.size() - 1) + " more programs";
    };
    // Told before the faults, because each message overwrites the last result: if some programs
    // were rebuilt and others were not, the failure is what remains to be shown.
    if (!rebuilt.empty()) succeed(named(rebuilt) + " reloaded");
    for (const auto& [details, names] : faults)
        fail(firstLine(details), named(names) + (names.size() == 1 ? " keeps its" : " keep their") +
                                     " last good version:\n" + details);
    return !users.empty();
}

bool LiveReload::reloadTexture(const std::string& path) {
    const std::string textureFolder = dataFolder + "/textures/";
    if (!path.starts_with(textureFolder)) return false;
    // Textures are registered under their path below the texture folder: "data/textures/a.jpg" is
    // looked up as "a.jpg".
    const std::string name = path.substr(textureFolder.size());
    bool handled = false;
    auto reload = [&](const std::string& registered, Ref<Texture> fresh) {
        handled = true;
        const Ref<Texture> kept = TextureRegistry::get(registered);
        // The file still counts as handled when nothing was loaded; what the loader recorded is
        // told once, after both attempts below.
        if (!fresh) return;
        if (!takeOver(*kept, *fresh)) {
            fail(path + ": is no longer the same kind of texture", "");
            return;
        }
        succeed(registered + " reloaded");
    };
    const size_t before = LoadReport::problems().size();
    if (TextureRegistry::contains(name)) reload(name, loadSharedTexture(textureFolder, name));
    // A single changed face reloads the whole cube map, and a face file may also be registered as
    // a texture by itself, so this is no alternative to the test above.
    if (std::find(CubeFaceFiles.begin(), CubeFaceFiles.end(), name) != CubeFaceFiles.end() &&
        TextureRegistry::contains(CubeMapName))
        reload(CubeMapName, loadSharedCubeMap(textureFolder));
    if (LoadReport::problems().size() > before) {
        const std::string told = problemsSince(before);
        fail(firstLine(told), "the texture keeps its last good picture:\n" + told);
    }
    return handled;
}

bool LiveReload::reloadPart(const std::string& path) {
    for (int32_t id = 0; id < PartCount; ++id) {
        const PartInfo& info = PartTable[size_t(id)];
        const bool field = PartId(id) == PartId::Hexagons && path == HexagonField;
        if (path != info.dataFile && path != info.sceneFile && !field) continue;
        // The table lists parts that may not be on the timeline; such a part has nothing to
        // replace, so its file counts as unhandled.
        auto entry = std::find_if(registeredParts().begin(), registeredParts().end(),
                                  [&](const PartEntry& e) { return e.name == info.name; });
        if (entry == registeredParts().end()) return false;
        const size_t before = LoadReport::problems().size();
        // The snapshot must come before the withdrawal, since it is what puts the names back on
        // either way out.
        const PartRegistrations kept = PartRegistrations::current();
        kept.withdraw();
        Ref<Part> fresh = createPart(PartId(id));
        fresh->setEffects(entry->part->effects());
        if (!fresh->load()) {
            // What the fresh part managed to register before failing is removed first; only then
            // are the names free for the old objects to return to.
            fresh->unload();
            PartRegistrations::current().withdraw();
            kept.restoreMissing();
            std::string told = problemsSince(before);
            if (told.empty()) told = path + ": the part did not load\n";
            fail(firstLine(told), std::string(info.name) + " keeps playing as it was:\n" + told);
            return true;
        }
        // The other parts' registrations go back; the old part's unload may drop names the fresh one
        // holds too, which go back after it.
        kept.restoreMissing();
        const PartRegistrations registered = PartRegistrations::current();
        // This reference keeps the old part alive past replacePart, so that it can still be
        // unloaded.
        const Ref<Part> old = entry->part;
        replacePart(info.name, fresh);
        old->unload();
        registered.restoreMissing();
        succeed(std::string(info.name) + " reloaded");
        return true;
    }
    return false;
}

void LiveReload::succeed(const std::string& message) {
    ++reloads;
    result = message;
    failed = false;
    if (tell) std::fprintf(stderr, "selvara: %s\n", message.c_str());
}

// With details given, stderr gets them instead of first, so callers repeat the fault's first line
// inside details. The overlay's result is first alone.
void LiveReload::fail(const std::string& first, const std::string& details) {
    ++reloads;
    result = first;
    failed = true;
    if (!tell) return;
    std::string told = details.empty() ? first : details;
    while (!told.empty() && told.back() == '\n') told.pop_back();
    std::fprintf(stderr, "selvara: %s\n", told.c_str());
}

}  // namespace selvara
