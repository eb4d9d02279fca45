#pragma once
// Base of every file loader: one class per file format, each declaring the extensions it accepts as a
// colon-separated list. Callers try loaders in a fixed order and use the first that accepts a path.
// Loaders treat every file as untrusted and report bad data with an empty result, never an assertion.
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace greyfern {

class Loader : public Object {
public:
    // Whether the text after the last "." of the path equals one of the extensions exactly
    // (case-sensitive); false when the path has no ".".
    bool canLoad(std::string_view path) const;

    // Colon-separated extensions, set by the concrete loader.
    std::string extensions;

protected:
    explicit Loader(std::string acceptedExtensions) : extensions(std::move(acceptedExtensions)) {}
};

}  // namespace greyfern
