#pragma once
// Base of everything the sound device plays: owns the decoder of one stream (null when none).
#include <mpg123.h>

#include "engine/core/Object.h"

namespace greyfern {

class Sound : public Object {
public:
    mpg123_handle* handle = nullptr;
};

}  // namespace greyfern
