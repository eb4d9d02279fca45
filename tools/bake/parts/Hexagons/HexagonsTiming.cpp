#include "parts/Hexagons/HexagonsTiming.h"

#include "timing/TimingSheet.h"

namespace selvara::bake::hexagons {

std::vector<CameraCut> cuts() {
    // The finale's bells toll every two bars until the last chord: the cuts fall on them.
    const size_t shotCount = ShotCameras.size();
    std::vector<CameraCut> list;
    for (const timing::Accent& strike : timing::bellStrikes())
        if (strike.beat >= Start && strike.beat < End && list.size() < shotCount)
            list.push_back({strike.beat, ShotCameras[list.size()]});
    if (list.empty() || list.front().beat != Start) list.insert(list.begin(), {Start, ShotCameras[0]});
    if (list.size() > shotCount) list.resize(shotCount);
    for (size_t i = 0; i < list.size(); ++i) list[i].camera = ShotCameras[i];
    return list;
}

}  // namespace selvara::bake::hexagons
