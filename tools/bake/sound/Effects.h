#pragma once
// The mix bus effects of the soundtrack: a ping-pong echo and a plate-like reverb fed from mono
// send buses, and the master limiter. They run once over the whole song after the tracks are
// summed; each adds its wet signal to (or, the limiter, scales) the stereo master in place.
#include <vector>

namespace selvara::sound {

// Echo alternating left and right every `delayFrames`, each repeat `feedback` quieter and darker.
void addPingPongDelay(const std::vector<float>& send, int delayFrames, float feedback, std::vector<float>& left,
                      std::vector<float>& right);

// One side of a reverb: eight damped combs into four all-passes. The two sides of the stereo room
// use different `spread` (extra delay frames), which decorrelates them; each side is independent,
// so they may run on two threads.
void addReverb(const std::vector<float>& send, float roomSize, float damping, int spread, std::vector<float>& out);

// Brickwall peak limiter with a short look-ahead: after it no sample, nor the waveform between two
// samples, exceeds `ceiling`, and the gain moves smoothly (ramps over the look-ahead, recovers over
// `releaseSeconds`).
void limit(std::vector<float>& left, std::vector<float>& right, float ceiling, float releaseSeconds);

}  // namespace selvara::sound
