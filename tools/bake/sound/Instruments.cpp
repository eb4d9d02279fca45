/*
 * Synthesizes one note at a time into a stereo sample block. renderNote picks a voice function by
 * instrument; the voice sizes the block, then computes it sample by sample from the oscillators,
 * noise, filters and envelopes of Dsp.h. Voices whose two channels are the same go through
 * renderMono, while the wider ones write left and right themselves. Oscillator, filter and noise
 * state is local to each call, and noise and scattered starting phases come from the seed, so the
 * same note and seed give the same samples. Sweeping voices refresh their filters only every 8, 16
 * or 32 samples.
 */
#include "sound/Instruments.h"

#include <algorithm>
#include <cmath>

#include "sound/Dsp.h"
#include "timing/TimingSheet.h"

namespace selvara::sound {

namespace {

constexpr float Dt = 1.0f / SampleRate;

// The 10 ms floor gives even a zero-length note a block of about 441 frames. The fraction of a
// frame is dropped.
size_t framesFor(float seconds) { return static_cast<size_t>(std::max(seconds, 0.01f) * SampleRate); }
float noteSeconds(const Note& note) { return static_cast<float>(note.length * timing::SecondsPerBeat); }

// Fills both channels with the same mono voice.
template <typename Voice>
void renderMono(StereoBlock& block, float seconds, Voice voice) {
    block.resize(framesFor(seconds));
    // The voice is called once per frame in time order. It has to be, because the lambdas step
    // oscillators, filters and decays that carry state from one sample to the next.
    for (size_t i = 0; i < block.left.size(); ++i) {
        float s = voice(static_cast<float>(i) * Dt);
        block.left[i] = s;
        block.right[i] = s;
    }
}

// A short, tuned body: the pitch sweeps down onto the note (the fifth of the key, so the kick sits
// in the chord), a band-passed click carries the hit on small speakers.
void kick(const Note& note, StereoBlock& block, uint32_t seed) {
    Oscillator body;
    Noise noise(seed);
    Svf click;
    click.set(3200.0f, 0.35f);
    float hz = midiToHz(note.pitch);
    float drive = 1.0f + note.tone * 4.0f;
    // Divides out the drive's own gain, so more drive changes the colour and not the level: a body
    // sample of 1 comes out at exactly the velocity. At tone 0 the drive is 1 and saturate(1) is
    // about 0.78; from tone 0.5 up the drive is at least 3 and the divisor is 1.
    float norm = note.velocity / saturate(drive);
    // Decay takes the time to -60 dB, which is 6.9 time constants, so the factor 6.9 turns the
    // argument into a time constant: sweep falls by a factor e every 30 ms, snap every 4 ms and
    // tick every 5 ms. The amp argument is a plain -60 dB time, shorter than the block, so the cut
    // at the end is far below hearing.
    Decay sweep(0.03f * 6.9f), snap(0.004f * 6.9f), amp(0.28f + 0.08f * note.tone), tick(0.005f * 6.9f);
    renderMono(block, 0.36f + 0.08f * note.tone, [&](float) {
        // The first sample runs at 3.4 times the note plus 260 Hz: for a 55 Hz note, about 447 Hz.
        body.advance(hz + hz * 2.4f * sweep.next() + 260.0f * snap.next());
        click.process(noise.next());
        float s = fastSine(body.phase) * amp.next() + click.band * 0.5f * tick.next();
        return saturate(s * drive) * norm;
    });
}

void snare(const Note& note, StereoBlock& block, uint32_t seed) {
    Oscillator body;
    Noise noise(seed);
    Svf filter;
    filter.set(1800.0f + note.tone * 2500.0f, 0.2f);
    // Tone lengthens the noise from 0.16 s to 0.30 s while the drum body keeps its 0.11 s, so a
    // brighter snare also rattles longer. Both are well under -60 dB when the 0.45 s block ends.
    float rattle = 0.16f + 0.14f * note.tone;
    renderMono(block, 0.45f, [&](float t) {
        body.advance(175.0f + 60.0f * std::exp(-t / 0.015f));
        filter.process(noise.next());
        float tone = fastSine(body.phase) * decay(t, 0.11f) * 0.6f;
        float hiss = (filter.high * 0.8f + filter.band * 0.5f) * decay(t, rattle);
        return (tone + hiss) * note.velocity;
    });
}

void clap(const Note& note, StereoBlock& block, uint32_t seed) {
    Noise noise(seed);
    Svf filter;
    filter.set(1150.0f, 0.35f);
    renderMono(block, 0.4f, [&](float t) {
        float envelope = 0.0f;
        // Three noise bursts at 0, 10 and 21 ms imitate several hands. Taking the maximum instead
        // of the sum keeps each burst at the same peak: at 10 ms the first has fallen to about
        // 0.11 and the second restarts the envelope at 1. The tail from 30 ms on is the room after
        // the hands.
        for (float offset : {0.0f, 0.010f, 0.021f})
            if (t >= offset) envelope = std::max(envelope, std::exp(-(t - offset) / 0.0045f));
        if (t >= 0.03f) envelope = std::max(envelope, 0.55f * decay(t - 0.03f, 0.2f));
        filter.process(noise.next());
        return filter.band * envelope * 1.8f * note.velocity;
    });
}

void hat(const Note& note, StereoBlock& block, uint32_t seed) {
    static constexpr float Ratios[] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
    Oscillator squares[6];
    Noise noise(seed);
    Svf filter;
    filter.set(7500.0f, 0.3f);
    // Squaring the tone keeps the lower half of its range tight: tone 0 gives 35 ms, 0.5 about 150
    // ms and 1 about 485 ms. The block runs 1.3 times as long, so the decay is near -78 dB when it
    // stops.
    float length = 0.035f + note.tone * note.tone * 0.45f;
    renderMono(block, length * 1.3f + 0.02f, [&](float t) {
        float metal = 0.0f;
        for (int k = 0; k < 6; ++k) {
            squares[k].advance(Ratios[k] * 1.6f);
            metal += squares[k].phase < 0.5f ? 1.0f : -1.0f;
        }
        filter.process(metal * 0.12f + noise.next() * 0.6f);
        float attack = std::min(t / 0.0008f, 1.0f);
        return filter.high * attack * decay(t, length) * note.velocity;
    });
}

void metal(const Note& note, StereoBlock& block, uint32_t seed) {
    Oscillator carrier, modulator, second;
    Noise noise(seed);
    Svf filter;
    float hz = midiToHz(note.pitch);
    filter.set(hz * 3.0f, 0.6f);
    Decay index(0.06f * 6.9f, 3.5f), ring(0.25f + 0.4f * note.tone), overtone(0.18f), hiss(0.05f);
    renderMono(block, 0.6f + note.tone * 0.6f, [&](float) {
        modulator.advance(hz * 1.414f);
        // The frequency swing is the modulation index times the modulator frequency. At the strike
        // the index is 4.1, so the carrier swings between about -4.8 and +6.8 times hz, then calms
        // to an index of 0.6. Oscillator wraps only at 1, so the phase can dip below zero here;
        // fastSine folds negative phases back.
        carrier.advance(hz + (index.next() + 0.6f) * hz * 1.414f * fastSine(modulator.phase));
        second.advance(hz * 2.76f);
        filter.process(noise.next());
        float s = fastSine(carrier.phase) * ring.next() + 0.35f * fastSine(second.phase) * overtone.next() +
                  filter.band * 0.5f * hiss.next();
        return s * 0.7f * note.velocity;
    });
}

void tom(const Note& note, StereoBlock& block, uint32_t) {
    Oscillator body;
    float hz = midiToHz(note.pitch);
    renderMono(block, 0.5f, [&](float t) {
        body.advance(hz * (1.0f + 0.7f * std::exp(-t / 0.035f)));
        // The drive comes before the decay, so the tone colour stays the same as the drum fades.
        // The peak is about 0.93 of the velocity.
        return saturate(fastSine(body.phase) * 1.5f) * decay(t, 0.35f) * note.velocity;
    });
}

void crash(const Note& note, StereoBlock& block, uint32_t seed) {
    // Separate noise and slightly different cutoffs per side keep the two channels unrelated,
    // which makes the crash wide.
    Noise left(seed), right(seed + 77);
    Svf filterLeft, filterRight;
    filterLeft.set(5200.0f, 0.25f);
    filterRight.set(5600.0f, 0.25f);
    float length = 1.4f + note.tone * 1.6f;
    block.resize(framesFor(length));
    for (size_t i = 0; i < block.left.size(); ++i) {
        float t = static_cast<float>(i) * Dt;
        float envelope = std::min(t / 0.002f, 1.0f) * decay(t, length) * note.velocity;
        filterLeft.process(left.next());
        filterRight.process(right.next());
        block.left[i] = (filterLeft.high + 0.3f * filterLeft.band) * envelope;
        block.right[i] = (filterRight.high + 0.3f * filterRight.band) * envelope;
    }
}

// Saw and square through a resonant low-pass with a filter snap per note. Towards tone 1 it is the
// acid bass: a sharp, resonant snap, accents that open it further and play louder, and slides that
// glide from the previous note.
void bass(const Note& note, StereoBlock& block, uint32_t) {
    Oscillator saw, square;
    Svf filter;
    float hz = midiToHz(note.pitch);
    float seconds = noteSeconds(note);
    float snapDepth = (350.0f + note.tone * 3400.0f) * (note.accent ? 1.7f : 1.0f);
    float snapTime = (note.accent ? 0.07f : 0.11f) + 0.08f * (1.0f - note.tone);
    // Tone 1 with an accent would reach 0.95; the cap holds it at 0.94, short of the 0.98 where
    // Svf clamps.
    float resonance = std::min(0.15f + 0.72f * note.tone + (note.accent ? 0.08f : 0.0f), 0.94f);
    float level = note.velocity * (note.accent ? 1.25f : 1.0f);
    float squareMix = 0.3f * (1.0f - 0.6f * note.tone);
    float f = hz;
    renderMono(block, seconds + 0.06f, [&, i = 0](float t) mutable {
        // The counter starts at 0, so the filter is set before its first sample; an unset Svf
        // passes no low output. The slide is an offset in semitones from this note that shrinks
        // with a 45 ms time constant: -12 starts an octave below and is about 4.4 semitones below
        // after 45 ms.
        if ((i++ & 15) == 0) {
            f = note.slide != 0.0f ? hz * std::exp2(note.slide * std::exp(-t / 0.045f) / 12.0f) : hz;
            filter.set(90.0f + f * 1.5f + snapDepth * note.velocity * std::exp(-t / snapTime), resonance);
        }
        saw.advance(f);
        square.advance(f);
        filter.process(saw.saw() * 0.7f + square.square() * squareMix);
        float amp = adsr(t, seconds, 0.003f, 0.25f, 0.75f, 0.03f);
        return saturate(filter.low * 1.6f) * amp * level;
    });
}

void pad(const Note& note, StereoBlock& block, uint32_t seed) {
    static constexpr float Detune[4] = {-0.11f, 0.06f, -0.05f, 0.12f};  // semitones
    Oscillator oscillators[4];
    float hz[4];
    for (int k = 0; k < 4; ++k) {
        oscillators[k].phase = static_cast<float>((seed * 37 + k * 11) % 100) / 100.0f;
        hz[k] = midiToHz(note.pitch + Detune[k]);
    }
    Svf filterLeft, filterRight;
    float seconds = noteSeconds(note);
    float base = 450.0f + note.tone * 4200.0f;
    // The extra 2.2 s hold the release, which reaches -60 dB after 1 s.
    block.resize(framesFor(seconds + 2.2f));
    float amp = 0.0f, ampStep = 0.0f;
    for (size_t i = 0; i < block.left.size(); ++i) {
        if ((i & 31) == 0) {
            float t = static_cast<float>(i) * Dt;
            float cutoff = base * (1.0f + 0.25f * fastSine(t * 0.15f + seed * 0.13f)) * (0.6f + 0.4f * std::min(t / 1.5f, 1.0f));
            filterLeft.set(cutoff, 0.2f);
            filterRight.set(cutoff * 1.07f, 0.2f);
            // Aims at the envelope value 32 samples ahead and walks there in equal steps, so the
            // gain has no audible stairs although the envelope is computed only once per 32
            // samples.
            float target = adsr(t + 32.0f * Dt, seconds, 0.5f, 1.2f, 0.8f, 1.0f) * note.velocity * 0.5f;
            ampStep = (target - amp) / 32.0f;
        }
        amp += ampStep;
        float value[4];
        for (int k = 0; k < 4; ++k) {
            oscillators[k].advance(hz[k]);
            value[k] = oscillators[k].saw();
        }
        filterLeft.process(value[0] + value[1]);
        filterRight.process(value[2] + value[3]);
        block.left[i] = filterLeft.low * amp;
        block.right[i] = filterRight.low * amp;
    }
}

// Six saws detuned around the note, three to each side, through a low-pass per side, then a
// chorus whose delays swing in opposite directions left and right: a wide, singing lead. Vibrato
// grows on held notes; a slide glides in from the previous note.
void lead(const Note& note, StereoBlock& block, uint32_t seed) {
    static constexpr float Detune[6] = {-0.17f, -0.06f, 0.05f, -0.04f, 0.07f, 0.16f};  // semitones
    constexpr int Line = 1024;
    Oscillator saws[6], vibrato, chorusLfo;
    float ratio[6];
    for (int k = 0; k < 6; ++k) {
        saws[k].phase = static_cast<float>((seed * 29 + k * 17) % 100) / 100.0f;
        ratio[k] = std::exp2(Detune[k] / 12.0f);
    }
    Svf filterLeft, filterRight;
    float hz = midiToHz(note.pitch);
    float seconds = noteSeconds(note);
    float lineLeft[Line] = {}, lineRight[Line] = {};
    float amp = 0.0f, ampStep = 0.0f, f = hz;
    block.resize(framesFor(seconds + 0.45f));
    for (size_t i = 0; i < block.left.size(); ++i) {
        float t = static_cast<float>(i) * Dt;
        if ((i & 15) == 0) {
            float cutoff = 700.0f + hz * 1.5f + note.tone * 6500.0f * (0.4f + 0.6f * std::exp(-t / 0.3f));
            filterLeft.set(cutoff, 0.25f);
            filterRight.set(cutoff * 1.05f, 0.25f);
            ampStep = (adsr(t + 16.0f * Dt, seconds, 0.015f, 0.4f, 0.75f, 0.15f) * note.velocity - amp) / 16.0f;
            f = note.slide != 0.0f ? hz * std::exp2(note.slide * std::exp(-t / 0.05f) / 12.0f) : hz;
        }
        amp += ampStep;
        vibrato.advance(5.2f);
        // Vibrato starts 0.3 s into the note and reaches full depth at 0.675 s, so short notes
        // stay straight. The factor 0.0578 is about one semitone, which makes the full swing
        // roughly 15 cents either way.
        float depth = std::min(std::max(t - 0.3f, 0.0f) * 0.4f, 0.15f);
        float g = f * (1.0f + 0.0578f * depth * fastSine(vibrato.phase));
        float left = 0.0f, right = 0.0f;
        for (int k = 0; k < 6; ++k) {
            saws[k].advance(g * ratio[k]);
            (k < 3 ? left : right) += saws[k].saw();
        }
        filterLeft.process(left * 0.3f);
        filterRight.process(right * 0.3f);
        float dryLeft = filterLeft.low * amp, dryRight = filterRight.low * amp;
        // Chorus: 7 ms ± 3 ms, the two sides in opposite phase.
        chorusLfo.advance(0.6f);
        size_t write = i % Line;
        lineLeft[write] = dryLeft;
        lineRight[write] = dryRight;
        float swing = fastSine(chorusLfo.phase) * 0.003f * SampleRate;
        // Reads a delay line between two frames by linear interpolation, with silence before the
        // note began. The delay stays between about 176 and 441 frames, so both frames read are
        // already written and not yet overwritten in the 1024-frame ring; a longer delay or swing
        // has to keep within that.
        auto tap = [&](const float* line, float delayFrames) {
            float position = static_cast<float>(i) - delayFrames;
            if (position < 0.0f) return 0.0f;
            size_t whole = static_cast<size_t>(position);
            float fraction = position - static_cast<float>(whole);
            return line[whole % Line] + (line[(whole + 1) % Line] - line[whole % Line]) * fraction;
        };
        float base = 0.007f * SampleRate;
        // Each side takes its echo from the opposite channel.
        block.left[i] = dryLeft + 0.6f * tap(lineRight, base + swing);
        block.right[i] = dryRight + 0.6f * tap(lineLeft, base - swing);
    }
}

void pluck(const Note& note, StereoBlock& block, uint32_t) {
    Oscillator sawLeft, sawRight, square;
    Svf filterLeft, filterRight;
    float hz = midiToHz(note.pitch);
    // The length is fixed: a pluck ignores the note's length and rings out by its own decay.
    block.resize(framesFor(0.5f));
    for (size_t i = 0; i < block.left.size(); ++i) {
        float t = static_cast<float>(i) * Dt;
        if ((i & 7) == 0) {
            float cutoff = hz + 400.0f + note.tone * 7000.0f * std::exp(-t / 0.08f);
            filterLeft.set(cutoff, 0.35f);
            filterRight.set(cutoff * 1.1f, 0.35f);
        }
        sawLeft.advance(hz * 0.9977f);
        sawRight.advance(hz * 1.0023f);
        square.advance(hz * 2.0f);
        // One octave square feeds both sides and stays in the centre, while the saws, about 4
        // cents flat and sharp, spread around it.
        float octave = 0.3f * square.square();
        filterLeft.process(sawLeft.saw() + octave);
        filterRight.process(sawRight.saw() + octave);
        float envelope = decay(t, 0.4f) * std::min(t / 0.002f, 1.0f) * note.velocity;
        block.left[i] = filterLeft.low * envelope;
        block.right[i] = filterRight.low * envelope;
    }
}

// A struck bell: hum, prime, minor-third tierce, quint and nominal partials, the prime and the
// nominal frequency-modulated by inharmonic ratios with a modulation index that dies fast, so the
// strike is clangorous and the ring settles into the chord.
void bell(const Note& note, StereoBlock& block, uint32_t seed) {
    struct Partial {
        float ratio, amp, length, modRatio, modIndex;
    };
    static constexpr Partial Partials[] = {
        {0.5f, 0.45f, 1.0f, 0.0f, 0.0f},   {1.0f, 1.0f, 0.75f, 1.41f, 2.2f}, {1.19f, 0.45f, 0.55f, 0.0f, 0.0f},
        {1.5f, 0.22f, 0.45f, 0.0f, 0.0f},  {2.0f, 0.6f, 0.4f, 2.76f, 1.4f},  {3.01f, 0.18f, 0.2f, 0.0f, 0.0f},
    };
    constexpr int Count = 6;
    float hz = midiToHz(note.pitch);
    float ring = 1.5f + note.tone * 4.5f;
    Noise noise(seed);
    Svf strike;
    strike.set(std::min(hz * 4.0f, 12000.0f), 0.5f);
    float phases[Count] = {}, modPhases[Count] = {}, frequency[Count], modIncrement[Count];
    // A vector, because Decay has no default constructor and each partial needs its own length and
    // starting level.
    std::vector<Decay> envelopes;
    for (int k = 0; k < Count; ++k) {
        frequency[k] = hz * Partials[k].ratio;
        modIncrement[k] = frequency[k] * Partials[k].modRatio * Dt;
        envelopes.emplace_back(ring * Partials[k].length, Partials[k].amp);
    }
    Decay index(0.12f * 6.9f), hit(0.012f * 6.9f, 0.4f);
    float level = note.velocity * 0.5f;
    block.resize(framesFor(ring));
    for (size_t i = 0; i < block.left.size(); ++i) {
        float modulation = index.next();
        float sum = 0.0f, wide = 0.0f;
        for (int k = 0; k < Count; ++k) {
            const Partial& p = Partials[k];
            float f = frequency[k];
            if (p.modIndex > 0.0f) {
                modPhases[k] += modIncrement[k];
                if (modPhases[k] >= 1.0f) modPhases[k] -= 1.0f;
                f += p.modIndex * modulation * f * p.modRatio * fastSine(modPhases[k]);
            }
            // One wrap per sample is enough while the step stays under a full cycle. The nominal
            // peaks at about 9.7 times hz at the strike, so this holds up to an hz of about 4500.
            // The second branch is needed because the modulation can drive the frequency below
            // zero.
            phases[k] += f * Dt;
            if (phases[k] >= 1.0f) phases[k] -= 1.0f;
            else if (phases[k] < 0.0f) phases[k] += 1.0f;
            float v = fastSine(phases[k]) * envelopes[k].next();
            if (k % 2) wide += v;
            else sum += v;
        }
        strike.process(noise.next());
        float s = strike.band * hit.next();
        // A 66-frame ramp, about 1.5 ms, removes the click of a sudden start.
        float attack = (i < 66 ? static_cast<float>(i) / 66.0f : 1.0f) * level;
        block.left[i] = (sum + wide * 0.8f + s) * attack;
        block.right[i] = (sum * 0.8f + wide + s) * attack;
    }
}

void riser(const Note& note, StereoBlock& block, uint32_t seed) {
    Noise noise(seed);
    Svf filter;
    Oscillator saw;
    float seconds = noteSeconds(note);
    bool swell = note.tone > 0.5f;
    renderMono(block, seconds, [&, i = 0](float t) mutable {
        float x = t / seconds;
        // The cutoff climbs exponentially, so it rises by equal musical steps: five octaves from
        // 200 to 6400 Hz for the swell, 4.8 octaves from 300 to about 8400 Hz otherwise. x divides
        // by the note's length, which must be above zero.
        if ((i++ & 15) == 0) filter.set(swell ? 200.0f * std::exp2(x * 5.0f) : 300.0f * std::exp2(x * 4.8f), 0.55f);
        saw.advance(midiToHz(note.pitch + x * 24.0f));
        filter.process(noise.next() + saw.saw() * 0.25f);
        // The level is highest at the very end and the block has no tail, so the last 15 ms fade
        // out to avoid a click.
        float fadeOut = std::min((seconds - t) / 0.015f, 1.0f);
        return (swell ? filter.low : filter.band * 1.6f) * x * x * fadeOut * note.velocity;
    });
}

// A sine with a little second harmonic, so the line still reads where the speaker cannot play
// the fundamental.
void sub(const Note& note, StereoBlock& block, uint32_t) {
    Oscillator sine;
    float hz = midiToHz(note.pitch);
    float seconds = noteSeconds(note);
    renderMono(block, seconds + 0.5f, [&](float t) {
        sine.advance(hz);
        // Doubling the same phase locks the harmonic to the fundamental; fastSine wraps the values
        // above 1.
        float s = fastSine(sine.phase) + 0.3f * fastSine(2.0f * sine.phase);
        return s * adsr(t, seconds, 0.04f, 1.0f, 1.0f, 0.25f) * note.velocity;
    });
}

void boom(const Note& note, StereoBlock& block, uint32_t seed) {
    Oscillator body;
    Noise noise(seed);
    Svf rumble;
    rumble.set(420.0f, 0.3f);
    renderMono(block, 1.6f, [&](float t) {
        // The pitch drops from 138 Hz to 48 Hz whatever the note's pitch; only the velocity shapes
        // this voice.
        body.advance(48.0f + 90.0f * std::exp(-t / 0.09f));
        rumble.process(noise.next());
        float s = fastSine(body.phase) * decay(t, 1.1f) + rumble.band * 1.2f * decay(t, 0.6f);
        return saturate(s * 1.3f) * note.velocity;
    });
}

}  // namespace

// On return the block holds the whole sound including its tail, which can outlast the note (a pad
// by 2.2 s) or ignore its length (the drums, pluck and bell), so the frames to mix come from the
// block's size. A new instrument needs a case here; without one the block is left as it was.
void renderNote(Instrument instrument, const Note& note, uint32_t seed, StereoBlock& block) {
    switch (instrument) {
        case Instrument::Kick: return kick(note, block, seed);
        case Instrument::Snare: return snare(note, block, seed);
        case Instrument::Clap: return clap(note, block, seed);
        case Instrument::Hat: return hat(note, block, seed);
        case Instrument::Metal: return metal(note, block, seed);
        case Instrument::Tom: return tom(note, block, seed);
        case Instrument::Crash: return crash(note, block, seed);
        case Instrument::Bass: return bass(note, block, seed);
        case Instrument::Pad: return pad(note, block, seed);
        case Instrument::Lead: return lead(note, block, seed);
        case Instrument::Pluck: return pluck(note, block, seed);
        case Instrument::Bell: return bell(note, block, seed);
        case Instrument::Riser: return riser(note, block, seed);
        case Instrument::Sub: return sub(note, block, seed);
        case Instrument::Boom: return boom(note, block, seed);
    }
}

}  // namespace selvara::sound
