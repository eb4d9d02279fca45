#pragma once
// "data/Intro.dat": the composite settings the Intro wants (depth of field, glow, grading, grain),
// then its eight envelopes in the order the part reads them: morph position, splat progress, splat
// radius, cloud light intensity, camera switch, gamma, line extrusion and gradient time. All are
// computed from the timing sheet and the Intro's schedule.
#include <string>

#include "data/DataFileWriter.h"
#include "scenes/Curve.h"

namespace selvara::bake {

struct IntroCurves {
    Curve morph;
    Curve splat;
    Curve splatRadius;
    Curve cloudIntensity;
    Curve cameraSwitch;
    Curve gamma;
    Curve extrude;
    Curve gradient;
};

CompositeSettings introComposite();
IntroCurves introCurves();
DataFileWriter designIntroData();
bool bakeIntroData(const std::string& dataDir);

}  // namespace selvara::bake
