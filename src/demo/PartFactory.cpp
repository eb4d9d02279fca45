/*
 * Maps each PartId to a newly constructed part, with one case per enumerator.
 */
#include "demo/PartFactory.h"

#include "demo/parts/AllIsBlack.h"
#include "demo/parts/Churchbells.h"
#include "demo/parts/HexTerrain.h"
#include "demo/parts/Hexagons.h"
#include "demo/parts/Intro.h"
#include "demo/parts/LightShow.h"
#include "demo/parts/SpikeRoom.h"

namespace selvara {

greyfern::Ref<Part> createPart(PartId id) {
    switch (id) {
        case PartId::Intro: return greyfern::Ref<Part>(new Intro);
        case PartId::Churchbells: return greyfern::Ref<Part>(new Churchbells);
        case PartId::SpikeRoom: return greyfern::Ref<Part>(new SpikeRoom);
        case PartId::AllIsBlack: return greyfern::Ref<Part>(new AllIsBlack);
        case PartId::LightShow: return greyfern::Ref<Part>(new LightShow);
        case PartId::HexTerrain: return greyfern::Ref<Part>(new HexTerrain);
        case PartId::Hexagons: return greyfern::Ref<Part>(new Hexagons);
    }
    // Reached only by a value cast from outside the enumerators, such as PartId(7); registerParts
    // casts 0 to PartCount - 1, so it never receives this null.
    return nullptr;
}

}  // namespace selvara
