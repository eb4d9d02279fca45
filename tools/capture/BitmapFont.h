#pragma once
// The capture's labels use the show's bitmap font, which the rehearsal overlay shares.
#include "render/BitmapFont.h"
