#pragma once
// "data/scenes/kirkeklokker.lws": the bell part's scene. Items 0-19 are the hidden bells the pin screen
// shows, object layers of "bell-1.rmsh" (1 body, 2 crown, 3-5 rings, 6 spikes): a row of three bells
// of body, crown and rings with four halos of spikes behind the middle one (items 0-18, the pins'
// bells), then one nearer bell alone for the spheres (item 19). Bodies hang from the mesh's hanging
// loop (their pivot) and swing from side to side with an extreme on every strike of the tenor bell;
// every part the part shakes has an animated position (and the spikes an animated heading), so the
// shakes stay offsets on top of that animation. Then the four cameras, cut on the phrases, and the
// lights: a cold key and a raking light across the pin screen, a gold rim behind it, the virus
// lattice projected onto the tower and a gold glow among the tower's bells, pulsing on the strikes.
#include <string>

#include "scenes/LwsWriter.h"

namespace selvara::bake {

inline constexpr int ChurchbellsPartCount = 20;

LwsWriter designChurchbellsScene();
bool bakeChurchbellsScene(const std::string& dataDir);

}  // namespace selvara::bake
