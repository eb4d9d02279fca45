#pragma once
// Pieces of a part's data file for tests that write or read one without the content tool: a composite
// whose engines need no GL (enough to read and write the settings block), the settings block itself,
// binary envelope records and groups of four floats, all little-endian as the show reads them.
#include <initializer_list>
#include <string>

#include "engine/animation/Envelope.h"
#include "render/BlitEngine.h"

namespace selvara::test {

// Gives the composite one engine of every record kind, made without a GL context.
void addStandInEngines(BlitEngine& composite);

// The settings block of a composite with stand-in engines and default settings, gamma as given.
std::string settingsBlock(float gamma = 1.0f);
// One binary envelope record (constant behaviours, tag 0) with these keys.
std::string envelopeRecord(std::initializer_list<greyfern::EnvelopeKey> keys);
std::string floatGroup(float x, float y, float z, float w);

}  // namespace selvara::test
