// selvara-bake: writes every generated file of the show's data folder.
//   selvara-bake --out DIR                 bakes everything into DIR
//   selvara-bake --dialog-bitmap FILE      writes the setup dialog's bitmap as a C++ include
//   selvara-bake --contact-sheet FILE      writes every texture and the loading image on one PNG
//   selvara-bake --mesh-previews DIR       draws every mesh from four directions, one PNG each
//   selvara-bake --picture NAME FILE       writes one picture (path below data/) at full size as PNG
//   selvara-bake --sound-overview FILE.png draws the soundtrack's waveform and spectrogram
//   selvara-bake --icons DIR               writes the desktop icon as DIR/selvara.png and DIR/selvara.svg
#include <cstdio>
#include <cstring>
#include <string>

#include "Bake.h"
#include "icons/Icons.h"
#include "preview/ContactSheet.h"
#include "sound/SoundOverview.h"
#include "textures/Textures.h"

int main(int argc, char** argv) {
    std::string out, dialogBitmap, contactSheet, meshPreviews, picture, picturePath, soundOverview, icons;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--dialog-bitmap") && i + 1 < argc) dialogBitmap = argv[++i];
        else if (!std::strcmp(argv[i], "--contact-sheet") && i + 1 < argc) contactSheet = argv[++i];
        else if (!std::strcmp(argv[i], "--mesh-previews") && i + 1 < argc) meshPreviews = argv[++i];
        else if (!std::strcmp(argv[i], "--sound-overview") && i + 1 < argc) soundOverview = argv[++i];
        else if (!std::strcmp(argv[i], "--icons") && i + 1 < argc) icons = argv[++i];
        else if (!std::strcmp(argv[i], "--picture") && i + 2 < argc) {
            picture = argv[++i];
            picturePath = argv[++i];
        }
        else {
            std::fprintf(stderr, "usage: selvara-bake [--out DIR] [--dialog-bitmap FILE] [--contact-sheet FILE] "
                                 "[--mesh-previews DIR] [--picture NAME FILE] [--sound-overview FILE.png] [--icons DIR]\n");
            return 2;
        }
    }
    if (!dialogBitmap.empty() && !selvara::bake::writeDialogBitmap(dialogBitmap)) return 1;
    if (!contactSheet.empty() && !selvara::bake::writeContactSheet(contactSheet)) return 1;
    if (!meshPreviews.empty() && !selvara::bake::writeMeshPreviews(meshPreviews)) return 1;
    if (!picture.empty() && !selvara::bake::writePicture(picture, picturePath)) return 1;
    if (!soundOverview.empty() &&
        !selvara::sound::writeSoundOverview(selvara::sound::renderSoundtrack(), soundOverview))
        return 1;
    if (!icons.empty() && !selvara::bake::writeIcons(icons)) return 1;
    if (!out.empty() && !selvara::bake::bakeAll(out)) return 1;
    return 0;
}
