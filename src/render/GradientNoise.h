#pragma once
// One-dimensional gradient noise that drives the composite's film-grain offset: a smooth value in
// about [-1, 1] that is 0 at every integer. The tables are filled once at start-up from a generator
// that is never seeded, so the noise, and with it every frame of the show, is the same on every run.
// noise1 before initNoiseTables returns 0.
namespace selvara {

void initNoiseTables();
float noise1(float x);

}  // namespace selvara
