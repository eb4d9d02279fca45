#include "sound/Arrangement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "timing/TimingSheet.h"

namespace selvara::sound {

namespace {

using timing::Span;

// A chord: its name, the bass root, a four-note voicing for pads, arpeggios and stabs, and the
// interval above the root the bass may pass through: the minor seventh where the key gives one,
// the sixth on chords whose seventh would sit a semitone under the root (never a rub with the pad).
struct Chord {
    std::string_view name;
    int root;
    std::array<int, 4> voicing;
    int passing;
};

constexpr Chord ChordDm = {"Dm", 38, {57, 62, 65, 69}, 10};
constexpr Chord ChordDm9 = {"Dm9", 38, {53, 57, 60, 64}, 10};
constexpr Chord ChordBb = {"Bb", 34, {58, 62, 65, 69}, 9};
constexpr Chord ChordF = {"F", 41, {57, 60, 65, 69}, 9};
constexpr Chord ChordC = {"C", 36, {55, 60, 64, 67}, 10};
constexpr Chord ChordGm = {"Gm", 43, {55, 58, 62, 65}, 10};
constexpr Chord ChordA = {"A", 33, {57, 61, 64, 69}, 10};
constexpr Chord ChordEb = {"Eb", 39, {55, 58, 63, 67}, 9};
constexpr Chord ChordCm = {"Cm", 36, {55, 60, 63, 67}, 10};
constexpr Chord ChordD = {"D", 38, {57, 62, 66, 69}, 9};
// The climax a whole step up, in E minor.
constexpr Chord ChordEm = {"Em", 40, {59, 64, 67, 71}, 10};
constexpr Chord ChordCup = {"C", 36, {60, 64, 67, 71}, 9};
constexpr Chord ChordG = {"G", 43, {59, 62, 67, 71}, 9};
constexpr Chord ChordDup = {"D", 38, {57, 62, 66, 69}, 10};
constexpr Chord ChordAm = {"Am", 45, {57, 60, 64, 69}, 10};
constexpr Chord ChordB = {"B", 35, {59, 63, 66, 71}, 10};

// A progression: chords of equal length, cycling from the given start beat.
struct Progression {
    std::vector<Chord> chords;
    double beatsPerChord;
    double start;
    const Chord& at(double beat) const {
        long index = static_cast<long>(std::floor((beat - start) / beatsPerChord + 1e-9));
        long count = static_cast<long>(chords.size());
        return chords[((index % count) + count) % count];
    }
};

// One melody note in half beats from the phrase start.
struct MelodyNote {
    int start, length, pitch;
};

// The main theme, 32 beats over Dm Bb F C.
const std::vector<MelodyNote> Theme = {
    {0, 3, 69},  {3, 3, 72},  {6, 2, 74},  {8, 6, 76},  {14, 2, 74}, {16, 3, 74}, {19, 3, 72}, {22, 2, 70},
    {24, 6, 69}, {30, 2, 65}, {32, 3, 72}, {35, 3, 69}, {38, 2, 72}, {40, 4, 77}, {44, 4, 76}, {48, 3, 74},
    {51, 3, 72}, {54, 2, 67}, {56, 6, 76}, {62, 2, 74},
};

// The answer to the theme, 32 beats over Gm Bb C A: it climbs where the theme falls and ends on the
// dominant, which sends the music back to the tonic.
const std::vector<MelodyNote> Answer = {
    {0, 2, 74},  {2, 2, 72},  {4, 4, 70},  {8, 3, 67},  {11, 3, 70}, {14, 2, 74}, {16, 6, 77}, {22, 2, 76},
    {24, 3, 74}, {27, 3, 72}, {30, 2, 70}, {32, 3, 72}, {35, 3, 76}, {38, 2, 79}, {40, 6, 79}, {46, 2, 77},
    {48, 4, 76}, {52, 2, 73}, {54, 2, 76}, {56, 8, 81},
};

// The counter-melody under the answer: two long notes a chord, moving against the tune.
const std::vector<MelodyNote> Counter = {
    {0, 8, 62},  {8, 8, 65},  {16, 8, 65}, {24, 8, 62},
    {32, 8, 64}, {40, 8, 67}, {48, 8, 64}, {56, 8, 61},
};

// The words of the dark section: a few long notes, left to the echo. The picture shows a word on each.
const std::vector<MelodyNote> Words = [] {
    std::vector<MelodyNote> notes;
    for (const timing::MotifNote& note : timing::WordMotif) notes.push_back({note.start, note.length, note.pitch});
    return notes;
}();

// Acid line of the spike room, 16 half beats.
const std::vector<MelodyNote> AcidLine = {
    {0, 1, 50}, {1, 1, 62}, {2, 1, 50}, {3, 1, 65}, {4, 1, 50}, {5, 1, 62}, {6, 1, 67}, {7, 1, 50},
    {8, 1, 50}, {9, 1, 62}, {10, 1, 53}, {11, 1, 65}, {12, 1, 50}, {13, 1, 69}, {14, 1, 62}, {15, 1, 60},
};

enum TrackId {
    Kick, Snare, Clap, Hat, OpenHat, Metal, Tom, Crash, Bass, Pad, Lead, Counterline, Pluck, Bell, Tenor, Box,
    Riser, Sub, Boom, Acid, TrackCount
};

constexpr TrackId DrumTracks[] = {Kick, Snare, Clap, Hat, OpenHat, Metal, Tom};

// A drum bar, one character per sixteenth for each voice: 'X' 1.0, 'x' 0.7, 'o' 0.45, '-' 0.25,
// anything else a rest. An empty string leaves the voice out.
struct DrumBar {
    std::string_view kick, snare, clap, hat, open;
};

// How a groove plays its bars.
struct Feel {
    float velocity = 1.0f;
    float kickTone = 0.3f;
    float hatTone = 0.05f;
    double swing = 0.0;   // beats the off-beat sixteenths of the hats lag
    bool ghosts = true;   // ghost snares in the second bar of every four
    bool turns = true;    // a small fill in the last beat of every eighth bar
};

struct ChordMark {
    double beat, length;
    std::string_view name;
};

float stepLevel(char c) {
    switch (c) {
        case 'X': return 1.0f;
        case 'x': return 0.7f;
        case 'o': return 0.45f;
        case '-': return 0.25f;
        default: return 0.0f;
    }
}

// A deterministic variation in [-1, 1] for a beat, so velocities breathe without a random source.
float wobble(double beat, int salt) {
    uint32_t h = static_cast<uint32_t>(std::llround(beat * 96.0)) * 2654435761u + static_cast<uint32_t>(salt) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xffff) / 32767.5f - 1.0f;
}

class Score {
public:
    Score() {
        tracks.resize(TrackCount);
        define(Kick, "kick", Instrument::Kick, 0.72f, 0.0f, 0.0f, 0.0f, 0.0f);
        define(Snare, "snare", Instrument::Snare, 0.5f, 0.05f, 0.2f, 0.0f, 0.0f);
        define(Clap, "clap", Instrument::Clap, 0.45f, -0.08f, 0.3f, 0.05f, 0.0f);
        define(Hat, "hat", Instrument::Hat, 0.55f, 0.3f, 0.04f, 0.0f, 0.15f);
        define(OpenHat, "open hat", Instrument::Hat, 0.38f, -0.35f, 0.1f, 0.0f, 0.25f);
        define(Metal, "metal", Instrument::Metal, 0.26f, -0.3f, 0.3f, 0.25f, 0.0f);
        define(Tom, "tom", Instrument::Tom, 0.42f, 0.1f, 0.1f, 0.0f, 0.0f);
        define(Crash, "crash", Instrument::Crash, 0.38f, 0.0f, 0.3f, 0.0f, 0.0f);
        define(Bass, "bass", Instrument::Bass, 0.36f, 0.0f, 0.0f, 0.0f, 0.6f);
        define(Pad, "pad", Instrument::Pad, 0.3f, 0.0f, 0.4f, 0.0f, 0.4f);
        define(Lead, "lead", Instrument::Lead, 0.58f, 0.08f, 0.3f, 0.3f, 0.15f);
        define(Counterline, "counter", Instrument::Lead, 0.36f, -0.35f, 0.35f, 0.2f, 0.15f);
        define(Pluck, "pluck", Instrument::Pluck, 0.24f, -0.2f, 0.25f, 0.35f, 0.35f);
        define(Bell, "bell", Instrument::Bell, 0.3f, 0.0f, 0.45f, 0.1f, 0.0f);
        define(Tenor, "tenor bell", Instrument::Bell, 0.4f, 0.0f, 0.3f, 0.0f, 0.0f);
        define(Box, "box", Instrument::Pluck, 0.28f, 0.0f, 0.2f, 0.1f, 0.15f);
        define(Riser, "riser", Instrument::Riser, 0.34f, 0.0f, 0.35f, 0.0f, 0.0f);
        define(Sub, "sub", Instrument::Sub, 0.3f, 0.0f, 0.0f, 0.0f, 0.3f);
        define(Boom, "boom", Instrument::Boom, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
        define(Acid, "acid", Instrument::Bass, 0.24f, 0.12f, 0.15f, 0.35f, 0.3f);
    }

    std::vector<Track> tracks;
    std::vector<ChordMark> chart;
    float kickPitch = 33.0f;  // A1, the fifth of D minor

    Note& add(TrackId id, double beat, double length, float pitch, float velocity, float tone = 0.5f, float pan = 0.0f) {
        tracks[id].notes.push_back({beat, length, pitch, velocity, tone, pan});
        return tracks[id].notes.back();
    }

    // A 16th-note step pattern, one character per step, repeated over [start, end).
    void pattern(TrackId id, std::string_view steps, double start, double end, float velocity, float tone = 0.5f,
                 float pitch = 60.0f) {
        if (id == Kick) pitch = kickPitch;
        for (size_t i = 0;; ++i) {
            double beat = start + 0.25 * static_cast<double>(i);
            if (beat >= end - 1e-9) break;
            float level = stepLevel(steps[i % steps.size()]);
            if (level > 0.0f) add(id, beat, 0.25, pitch, level * velocity, tone, id == Hat ? hatPan(i) : 0.0f);
        }
    }

    // Bars of a groove over [start, end): bar n plays bars[n % size], with ghost snares, swung
    // hats, breathing velocities and a turn at the end of every eighth bar.
    void groove(const std::vector<DrumBar>& bars, double start, double end, const Feel& feel) {
        int barIndex = 0;
        for (double bar = start; bar < end - 1e-9; bar += 4.0, ++barIndex) {
            const DrumBar& d = bars[static_cast<size_t>(barIndex) % bars.size()];
            double barEnd = std::min(bar + 4.0, end);
            bool turn = feel.turns && barIndex % 8 == 7 && barEnd + 1e-9 < end;
            for (int step = 0; step < 16; ++step) {
                double beat = bar + 0.25 * step;
                if (beat >= barEnd - 1e-9) break;
                bool inTurn = turn && step >= 12;
                float breathe = 1.0f + 0.07f * wobble(beat, 1);
                double swung = beat + (step % 2 ? feel.swing : 0.0);
                auto level = [&](std::string_view steps) { return steps.empty() ? 0.0f : stepLevel(steps[step % steps.size()]); };
                if (float v = level(d.kick); v > 0.0f)
                    add(Kick, beat, 0.25, kickPitch, v * feel.velocity * (step % 4 ? 0.85f : 1.0f), feel.kickTone);
                if (inTurn) {
                    add(Snare, beat, 0.25, 60, (0.45f + 0.12f * (step - 12)) * feel.velocity, 0.6f, 0.2f * (step - 13));
                } else {
                    if (float v = level(d.snare); v > 0.0f) add(Snare, beat, 0.25, 60, v * feel.velocity * breathe, 0.5f);
                    else if (feel.ghosts && barIndex % 4 == 1 && (step == 7 || step == 14))
                        add(Snare, swung, 0.25, 60, 0.22f * feel.velocity, 0.7f, 0.15f);
                }
                if (float v = level(d.clap); v > 0.0f) add(Clap, beat, 0.25, 60, v * feel.velocity * breathe);
                if (float v = level(d.hat); v > 0.0f) {
                    // The accent walks: on the beat in most bars, on the "and" in every third.
                    bool accent = barIndex % 3 == 2 ? step % 4 == 2 : step % 4 == 0;
                    add(Hat, swung, 0.25, 60, v * feel.velocity * (accent ? 1.0f : 0.78f) * breathe, feel.hatTone,
                        hatPan(static_cast<size_t>(step)));
                }
                if (float v = level(d.open); v > 0.0f && !inTurn)
                    add(OpenHat, swung, 0.25, 60, v * feel.velocity * breathe, 0.45f);
            }
        }
    }

    // A bass line over a progression; per 16th step 'r' root, 'o' octave, 'f' fifth, 's' the
    // chord's passing note (its seventh or sixth), '=' holds the previous note, anything else
    // rests. Upper case accents the step.
    // A note straight after another glides in from it when `slides` is set.
    void bassLine(TrackId id, std::string_view steps, const Progression& chords, double start, double end,
                  float velocity, float tone, int octave = 0, bool slides = false, float toneRise = 0.0f) {
        Note* held = nullptr;
        float previous = 0.0f;
        for (size_t i = 0;; ++i) {
            double beat = start + 0.25 * static_cast<double>(i);
            if (beat >= end - 1e-9) break;
            char c = steps[i % steps.size()];
            if (c == '=' && held) {
                held->length += 0.25;
                continue;
            }
            bool accent = c >= 'A' && c <= 'Z';
            char lower = accent ? static_cast<char>(c - 'A' + 'a') : c;
            const Chord& chord = chords.at(beat);
            int interval = lower == 'r' ? 0 : lower == 'o' ? 12 : lower == 'f' ? 7 : lower == 's' ? chord.passing : -1;
            if (interval < 0) {
                held = nullptr;
                previous = 0.0f;
                continue;
            }
            float x = static_cast<float>((beat - start) / (end - start));
            float pitch = static_cast<float>(chord.root + interval + octave);
            float level = velocity * ((i % 4 == 2) ? 1.0f : 0.82f) * (accent ? 1.1f : 1.0f);
            Note& note = add(id, beat, 0.22, pitch, level, std::min(tone + toneRise * x, 1.0f));
            note.accent = accent;
            if (slides && held && previous != 0.0f && std::fabs(previous - pitch) <= 12.0f && i % 3 == 1)
                note.slide = previous - pitch;
            held = &note;
            previous = pitch;
        }
    }

    // Sustained chords, one pad note per voicing tone; the tone moves from `tone` to `toneTo`
    // across the span (the filter opens or closes over the bars).
    void pads(const Progression& chords, double start, double end, float velocity, float tone, int octave = 0,
              float toneTo = -1.0f) {
        if (toneTo < 0.0f) toneTo = tone;
        for (double beat = start; beat < end - 1e-9; beat += chords.beatsPerChord) {
            double length = std::min(chords.beatsPerChord, end - beat);
            const Chord& chord = chords.at(beat);
            float x = static_cast<float>((beat - start) / std::max(end - start, 1.0));
            chart.push_back({beat, length, chord.name});
            for (int k = 0; k < 4; ++k)
                add(Pad, beat, length, static_cast<float>(chord.voicing[k] + octave), velocity,
                    tone + (toneTo - tone) * x, (k - 1.5f) * 0.45f);
        }
    }

    // Arpeggio through the chord voicing in the given order of indices, one note per 16th; the
    // brightness moves from `tone` to `toneTo`.
    void arpeggio(TrackId id, std::string_view order, const Progression& chords, double start, double end,
                  float velocity, float tone, int octave = 12, float toneTo = -1.0f) {
        if (toneTo < 0.0f) toneTo = tone;
        for (size_t i = 0;; ++i) {
            double beat = start + 0.25 * static_cast<double>(i);
            if (beat >= end - 1e-9) break;
            char c = order[i % order.size()];
            if (c < '0' || c > '4') continue;
            const Chord& chord = chords.at(beat);
            int pitch = c == '4' ? chord.voicing[0] + 12 : chord.voicing[c - '0'];
            float accent = (i % 4 == 0) ? 1.0f : 0.75f;
            float x = static_cast<float>((beat - start) / (end - start));
            add(id, beat, 0.25, static_cast<float>(pitch + octave), velocity * accent, tone + (toneTo - tone) * x,
                (i % 2 ? 0.45f : -0.45f));
        }
    }

    // A melody phrase after phrase; `stretch` 2 plays it at half speed. Notes that follow each
    // other closely and a small step apart glide (legato).
    void melody(TrackId id, const std::vector<MelodyNote>& notes, double start, double end, double phraseBeats,
                float velocity, float tone, int transpose = 0, double stretch = 1.0, bool legato = false) {
        float previous = 0.0f;
        double previousEnd = -1.0;
        for (double phrase = start; phrase < end - 1e-9; phrase += phraseBeats * stretch)
            for (const MelodyNote& m : notes) {
                double beat = phrase + 0.5 * m.start * stretch;
                if (beat >= end - 1e-9) break;
                double length = std::min(0.5 * m.length * stretch * 0.92, end - beat);
                float pitch = static_cast<float>(m.pitch + transpose);
                Note& note = add(id, beat, length, pitch, velocity, tone);
                if (legato && previous != 0.0f && beat - previousEnd < 0.1 && std::fabs(previous - pitch) <= 4.0f)
                    note.slide = previous - pitch;
                previous = pitch;
                previousEnd = beat + 0.5 * m.length * stretch;
            }
    }

    // A snare roll accelerating and swelling to the end of the span.
    void roll(Span span, float from, float to, float tone = 0.6f) {
        for (double beat = span.start; beat < span.end - 1e-9; beat += 0.25) {
            double x = (beat - span.start) / span.length();
            if (x < 0.5 && std::fmod(beat - span.start, 0.5) != 0.0) continue;
            add(Snare, beat, 0.25, 60.0f, static_cast<float>(from + (to - from) * x), tone,
                static_cast<float>(0.3 * std::sin(beat * 3.1)));
        }
    }

    // Toms falling (or rising) across the stereo field, one per step of `step` beats.
    void tomRun(Span span, float fromPitch, float toPitch, double step, float velocity, float velocityTo = -1.0f) {
        if (velocityTo < 0.0f) velocityTo = velocity;
        int count = static_cast<int>(std::lround(span.length() / step));
        for (int i = 0; i < count; ++i) {
            float x = count > 1 ? static_cast<float>(i) / (count - 1) : 0.0f;
            add(Tom, span.start + i * step, step, fromPitch + (toPitch - fromPitch) * x,
                velocity + (velocityTo - velocity) * x, 0.5f, -0.6f + 1.2f * x);
        }
    }

    void impact(double beat, float velocity) {
        add(Crash, beat, 1.0, 60.0f, velocity, 0.8f);
        add(Boom, beat, 1.0, 60.0f, velocity);
    }

private:
    void define(TrackId id, std::string_view name, Instrument instrument, float gain, float pan, float reverb,
                float delay, float duck) {
        Track& track = tracks[id];
        track.name = name;
        track.instrument = instrument;
        track.gain = gain;
        track.pan = pan;
        track.reverbSend = reverb;
        track.delaySend = delay;
        track.duck = duck;
    }

    // Closed hats step across the image: a little left on the beat, right off it.
    static float hatPan(size_t step) { return step % 2 ? 0.3f : -0.25f; }
};

double sectionStart(int index) { return timing::Sections[index].beats.start; }
double sectionEnd(int index) { return timing::Sections[index].beats.end; }

// Beats 0–128: a tense, sparse opening until the drop at 32, then the groove builds phrase by
// phrase: drums and bass, then claps and the arpeggio, then the theme.
void intro(Score& s) {
    const double drop = timing::event("drop").beats.start;
    const double end = sectionEnd(0);
    Progression dark{{ChordDm, ChordDm, ChordBb, ChordC}, 8, 0};
    Progression main{{ChordDm, ChordBb, ChordF, ChordC}, 8, drop};
    s.kickPitch = 33.0f;

    s.add(Sub, 0, drop, 38, 0.45f);
    s.pads(dark, 0, drop, 0.6f, 0.05f, 0, 0.3f);
    s.pattern(Hat, "--..-...--..-.-.", 8, drop, 0.55f, 0.0f);
    s.pattern(Tom, "X..o............", 16, drop, 0.5f, 0.5f, 45.0f);
    for (double beat = 2; beat < drop; beat += 4) s.add(Metal, beat + 0.5, 0.25, 62, 0.5f, 0.8f, beat < 16 ? 0.5f : -0.1f);
    s.add(Riser, 20, 12, 50, 0.8f, 0.2f);
    // Into the drop: a snare roll that accelerates and swells.
    s.roll({28, 32}, 0.2f, 0.85f);

    s.impact(drop, 1.0f);
    const DrumBar four = {"X...X...X...X...", "", "", "..x...x...x...x.", ""};
    const DrumBar fourSkip = {"X...X...X...X.x.", "", "", "..x...x...x.x.x.", ""};
    s.groove({four, four, four, fourSkip}, drop, 64, {.velocity = 1.0f, .kickTone = 0.25f, .swing = 0.02});
    const DrumBar clapBar = {"X...X...X...X...", "", "....X.......X...", "-.x--.x--.x--.xo", "..X...X...X...X."};
    const DrumBar clapBarB = {"X...X...X..xX...", "", "....X.......X..x", "-.x--.x--.x--.x-", "..X...X...X...X."};
    const DrumBar clapBarC = {"X...X...X...X...", "", "....X.......X...", "-.x-x.x--.x-x.xo", "..X...X...X.X..."};
    s.groove({clapBar, clapBarB, clapBar, clapBarC}, 64, end - 4, {.velocity = 1.0f, .kickTone = 0.25f, .swing = 0.03});
    s.bassLine(Bass, ".rrr.rrr.rrr.rrO", main, drop, 64, 0.75f, 0.3f);
    s.bassLine(Bass, ".rrr.rro.rrr.rfO", main, 64, end, 0.8f, 0.35f, 0, false, 0.25f);
    s.pads(main, drop, 64, 0.6f, 0.25f, 0, 0.4f);
    s.pads(main, 64, end, 0.7f, 0.4f, 0, 0.6f);
    s.pattern(Metal, "......x.......x.", 64, end, 0.55f, 0.3f, 55.0f);
    s.arpeggio(Pluck, "0123213042310213", main, 64, end, 0.7f, 0.25f, 12, 0.7f);
    s.add(Crash, 64, 1, 60, 0.7f, 0.5f);

    s.add(Crash, 96, 1, 60, 0.8f, 0.6f);
    s.melody(Lead, Theme, 96, end, 32, 0.85f, 0.5f, 0, 1.0, true);
    // Into the bells: the kick halves its time under a snare figure and a reversed swell.
    s.pattern(Kick, "X.......X...X.X.", end - 4, end, 1.0f, 0.25f);
    s.pattern(Snare, "....x.x.X.xxXxXx", end - 4, end, 0.6f, 0.6f);
    s.pattern(OpenHat, "X...X...X.......", end - 4, end, 0.5f, 0.7f);
    s.add(Riser, end - 4, 4, 57, 0.7f, 0.9f);
}

// The eight bells ring a plain hunt: each row swaps neighbours, alternately from the first and the
// second place, so every bell moves one place per row and the peal returns to rounds after 16 rows.
void ringPlainHunt(Score& s, double start, double end, float velocity, int transpose, double offset) {
    static constexpr int Bells[8] = {74, 72, 70, 69, 67, 65, 64, 62};
    std::array<int, 8> row = {0, 1, 2, 3, 4, 5, 6, 7};
    int rowIndex = 0;
    for (double beat = start; beat < end - 1e-9; beat += 4.0, ++rowIndex) {
        for (int place = 0; place < 8; ++place) {
            float accent = place == 0 ? 1.0f : 0.75f + 0.03f * static_cast<float>(place % 3);
            s.add(Bell, beat + offset + 0.5 * place, 0.5, static_cast<float>(Bells[row[place]] + transpose),
                  velocity * accent, 0.2f, (static_cast<float>(row[place]) - 3.5f) * 0.22f);
        }
        for (int place = rowIndex % 2; place + 1 < 8; place += 2) std::swap(row[place], row[place + 1]);
    }
}

// Beats 128–224: the bells. A bar-long break of bells alone, then a half-time groove under the peal;
// at the spheres the peal doubles an octave higher and the hats double. A riser and the opening
// filters carry it into the hard room.
void churchbells(Score& s) {
    const double start = sectionStart(1), end = sectionEnd(1);
    const double spheres = timing::event("spheres").beats.start;
    const double groove = timing::breaks()[1].end;
    Progression bells{{ChordDm, ChordC, ChordBb, ChordC}, 8, start};
    s.kickPitch = 33.0f;

    for (const timing::Accent& strike : timing::bellStrikes())
        if (strike.beat >= start && strike.beat < end) s.add(Tenor, strike.beat, 4, 50, strike.strength, 1.0f);
    s.add(Boom, start, 1, 60, 0.5f);
    // The band leaves the last beat to the toms and the riser.
    const double last = end - 1;
    ringPlainHunt(s, start, last, 0.6f, 0, 0.0);
    ringPlainHunt(s, spheres, last, 0.35f, 12, 0.25);
    s.pads(bells, start, spheres, 0.6f, 0.2f, 0, 0.45f);
    s.pads(bells, spheres, last, 0.6f, 0.3f, 0, 0.6f);
    s.add(Sub, start, groove - start, 50, 0.35f);

    const DrumBar half = {"X.....x...X.....", "........X.......", "", "x.-.x.-.x.-.x.-.", ""};
    const DrumBar halfB = {"X.....x...X...x.", "........X.......", "", "x.-.x.-.x.-.x-x.", ""};
    const DrumBar halfC = {"X.....x.x.X.....", "........X.....-.", "", "x.-.x.-.x.-.x.-.", "..............x."};
    s.groove({half, halfB, half, halfC}, groove, spheres - 4, {.velocity = 0.9f, .kickTone = 0.15f, .swing = 0.05});
    // Into the spheres: the open hat and a snare flam.
    s.groove({{"X.....x...X.....", "........X.X.XXXX", "", "x.-.x.-.x.-.....", "..x...x...x...x."}}, spheres - 4, spheres,
             {.velocity = 0.9f, .kickTone = 0.15f, .turns = false});
    const DrumBar doubled = {"X.....x...X.....", "........X.......", "............X...", "x-o-x-o-x-o-x-oo", ""};
    const DrumBar doubledB = {"X.....x...X..x..", "........X.......", "............X...", "x-o-x-o-x-oox-o-", "......x........."};
    const DrumBar doubledC = {"X.....x.X.X.....", "........X......-", "............X...", "x-o-x-o-x-o-x-ox", "..............x."};
    s.groove({doubled, doubledB, doubled, doubledC}, spheres, end - 4, {.velocity = 0.95f, .kickTone = 0.15f, .swing = 0.05});
    s.bassLine(Bass, "r===....r=o.....", bells, groove, spheres, 0.8f, 0.2f);
    s.bassLine(Bass, "r===..r.r=o...s.", bells, spheres, last, 0.85f, 0.25f, 0, false, 0.4f);
    s.add(Crash, spheres, 1, 60, 0.8f, 0.6f);
    s.arpeggio(Pluck, "0.2.1.3.2.4.3.1.", bells, spheres, last, 0.55f, 0.25f, 12, 0.75f);

    // Into the hard room: a riser over the last four bars while the pads and the bass open, and a
    // tom run growing from a whisper as it falls across the image in the last bar.
    s.add(Riser, end - 16, 16, 45, 0.35f, 0.2f);
    s.pattern(Kick, "X...X...X...X...", end - 4, last, 0.7f, 0.15f);
    s.pattern(Hat, "x.x.x.x.x.x.x.x.", end - 4, last, 0.5f, 0.05f);
    s.tomRun({end - 4, end}, 57.0f, 41.0f, 0.25, 0.1f, 0.3f);
}

// Beats 224–354: the hard room. Distorted kick, acid bass with accents and slides, industrial
// metal; from 288 the box block's 16-step pattern is played as a melodic figure, with an echo for
// each ring of boxes; after it the theme over its own chords.
void spikeRoom(Score& s) {
    const double start = sectionStart(2), end = sectionEnd(2);
    const Span boxes = timing::BoxPatternSpan;
    Progression room{{ChordDm, ChordDm, ChordBb, ChordC, ChordDm, ChordDm, ChordBb, ChordA}, 8, start};
    Progression roomHigh{{ChordDm9, ChordDm9, ChordBb, ChordC, ChordDm9, ChordDm9, ChordBb, ChordA}, 8, start};
    Progression theme{{ChordDm, ChordBb, ChordF, ChordC}, 8, boxes.end};
    s.kickPitch = 33.0f;

    s.impact(start, 1.0f);
    const Feel hard = {.velocity = 0.85f, .kickTone = 0.8f, .swing = 0.0};
    const DrumBar roomA = {"X...X...X...X...", "....X.......X...", "", "xoXoxoXoxoXoxoXo", ""};
    const DrumBar roomB = {"X...X...X...X..x", "....X.......X...", "", "xoXoxoXoxoXoxXXo", ""};
    const DrumBar roomC = {"X...X...X.x.X...", "....X.......X..-", "", "xoXoxoXoxoXoxoXo", "..............X."};
    s.groove({roomA, roomB, roomA, roomC}, start, 256, hard);
    const DrumBar openA = {"X...X...X...X...", "....X.......X...", "", "xoXoxoXoxoXoxoXo", "..x...x...x...x."};
    const DrumBar openB = {"X...X...X...X.x.", "....X.......X...", "", "xoXoxoXoxxXoxoXo", "..x...x...x...x."};
    const DrumBar openC = {"X...X..xX...X...", "....X.......X.-X", "", "xoXoxoXoxoXoxoXX", "..x...x...x....."};
    s.groove({openA, openB, openA, openC}, 256, boxes.start, hard);
    const DrumBar boxA = {"X...X...X...X...", "", "....X.......X...", "x.X.x.X.x.X.x.X.", "..x...x...x...x."};
    const DrumBar boxB = {"X...X...X...X...", "", "....X.......X..x", "x.X.x.X.x.XXx.X.", "..x...x...x...x."};
    s.groove({boxA, boxA, boxB, boxA, boxA, boxB}, boxes.start, boxes.end, {.velocity = 0.85f, .kickTone = 0.8f, .ghosts = false});
    const DrumBar lateA = {"X...X...X...X...", "....X.......X..-", "....X.......X...", "xoXoxoXoxoXoxoXo", "..x...x...x...x."};
    const DrumBar lateB = {"X...X...X..xX...", "....X.......X...", "....X.......X...", "xoXoxoXoxoXoXXXo", "..x...x...x...x."};
    s.groove({lateA, lateB, lateA, openC}, boxes.end, end - 4, hard);
    s.pattern(Metal, "..x..x.x...x.x..", start, boxes.start, 0.85f, 0.2f, 47.0f);
    s.pattern(Metal, "..x..x.x...x.x.x", boxes.end, end - 4, 0.85f, 0.2f, 47.0f);
    // The metal answers itself from the far sides of the room.
    for (Note& note : s.tracks[Metal].notes)
        if (note.beat >= start && note.beat < end && note.pan == 0.0f)
            note.pan = std::fmod(note.beat, 2.0) < 1.0 ? -0.7f : 0.9f;
    s.bassLine(Bass, "R.rorr.Fr.rOr.rs", room, start, boxes.start, 0.72f, 0.7f, 0, true, 0.25f);
    s.bassLine(Bass, "R.rorr.Fr.rOr.rs", room, boxes.start, boxes.end, 0.72f, 0.8f, 0, true);
    s.bassLine(Bass, "R.ror.oFr.rOr.rO", theme, boxes.end, end - 2, 0.72f, 0.75f, 0, true);
    s.pads(roomHigh, start, boxes.start, 0.55f, 0.15f, 0, 0.5f);
    s.pads(roomHigh, boxes.start, boxes.end, 0.55f, 0.4f, 0, 0.4f);
    s.pads(theme, boxes.end, end, 0.6f, 0.45f, 0, 0.65f);
    s.add(Crash, 256, 1, 60, 0.7f, 0.5f);
    s.melody(Acid, AcidLine, 256, boxes.start, 8, 0.7f, 0.95f);

    // The box pattern: box n of the pattern plays scale degree n of D minor pentatonic.
    static constexpr int BoxPitches[7] = {62, 65, 67, 69, 72, 74, 77};
    s.impact(boxes.start, 0.8f);
    for (double phrase = boxes.start; phrase < boxes.end; phrase += timing::BoxPatternPeriod)
        for (size_t step = 0; step < timing::BoxPattern.size(); ++step) {
            int box = timing::BoxPattern[step];
            double beat = phrase + timing::BoxPatternStep * static_cast<double>(step);
            float velocity = 0.65f + 0.05f * static_cast<float>(box);
            s.add(Box, beat, 0.5, static_cast<float>(BoxPitches[box]), velocity, 0.8f);
            // The rings of boxes repeat the pattern k / 1.5 beats later, smaller, left and right.
            for (int k = 1; k <= 4; ++k) {
                double echo = beat + k / 1.5;
                if (echo >= boxes.end) continue;
                float height = 1.0f - static_cast<float>(k) * 0.25f * 0.9f;
                s.add(Box, echo, 0.5, static_cast<float>(BoxPitches[box] + 12), velocity * height * 0.5f, 0.5f,
                      k % 2 ? -0.6f : 0.6f);
            }
            if (box == 6) s.add(Metal, beat, 0.5, 59, 0.8f, 0.8f);
        }

    s.impact(boxes.end, 0.9f);
    s.melody(Lead, Theme, boxes.end, end - 2, 32, 0.7f, 0.75f, 0, 1.0, true);
    // Into the dark: the kick stutters and the toms fall through the floor.
    s.pattern(Kick, "X.X.X.X.XXXX", end - 4, end - 1, 0.9f, 0.9f);
    s.pattern(Hat, "xoxoxoxoxoxoxoxo", end - 4, end, 0.8f, 0.05f);
    s.tomRun({end - 2, end}, 52.0f, 36.0f, 0.25, 0.7f);
}

// Beats 354–434: darkness. No four-to-the-floor; a bass drone in the chords, dark Phrygian chords,
// metal pings in the echo and the lead speaking a few words. A riser lands at the end of the first
// blur window, where the groove restarts; the second window breaks the beat and swells back into
// it, the groove again starting on the hit. A long riser and an opening filter lead to the climax.
void allIsBlack(Score& s) {
    const double start = sectionStart(3), end = sectionEnd(3);
    const Span riser = timing::event("riser").beats;
    const Span pause = timing::event("break").beats;
    Progression dark{{ChordDm, ChordEb, ChordDm, ChordCm}, 8, start};
    s.kickPitch = 33.0f;

    s.add(Boom, start, 1, 60, 0.6f);
    s.pads(dark, start, pause.start, 0.55f, 0.08f, 0, 0.3f);
    s.pads(dark, pause.start, end - 1, 0.55f, 0.15f, 0, 0.75f);
    for (double beat = start; beat < end; beat += 8) s.add(Sub, beat, std::min(7.5, end - 1.5 - beat), dark.at(beat).root, 0.55f);
    s.pattern(Hat, "-..-..-.-..-.-..", start, riser.start, 0.5f, 0.0f);
    for (double beat = start + 1.5; beat < end - 1; beat += 6.0)
        if (!pause.contains(beat)) s.add(Metal, beat, 0.5, 71, 0.45f, 0.9f, beat < 400 ? -0.5f : 0.5f);
    const timing::MotifRun& firstWords = timing::WordRuns[0];
    const timing::MotifRun& laterWords = timing::WordRuns[1];
    s.melody(Lead, Words, firstWords.beats.start, firstWords.beats.end, timing::WordMotifPhrase, 0.6f, 0.25f,
             firstWords.transpose);
    s.melody(Lead, Words, laterWords.beats.start, laterWords.beats.end, timing::WordMotifPhrase, 0.55f, 0.3f,
             laterWords.transpose);

    // First window: the riser lands on the hit, and the groove starts on it with a bar of a beat
    // and a half (three eighths) that leads into the regular bars.
    s.add(Riser, riser.start, riser.length(), 45, 0.9f, 0.2f);
    s.impact(riser.end, 0.9f);
    const double bar1 = riser.end + 1.5;
    s.add(Kick, riser.end, 0.25, s.kickPitch, 0.9f, 0.5f);
    s.add(Snare, riser.end + 1.0, 0.25, 60, 0.45f, 0.4f);
    s.add(Hat, riser.end + 0.5, 0.25, 60, 0.4f, 0.0f, 0.3f);
    const DrumBar brokenA = {"X.........X.....", "........X.......", "", "-..-..-.-..-.-..", ""};
    const DrumBar brokenB = {"X.........X..x..", "........X.....-.", "", "-..-..-.-.x-.-..", ""};
    const DrumBar brokenC = {"X.....x...X.....", "........X.......", "", "-..-..-.-..-.-x.", "..............x."};
    const Feel dark1 = {.velocity = 0.8f, .kickTone = 0.5f, .hatTone = 0.0f, .swing = 0.06};
    s.groove({brokenA, brokenB, brokenA, brokenC}, bar1, pause.start, dark1);
    s.bassLine(Bass, "r=======....r=o=", dark, riser.end, pause.start, 0.5f, 0.1f);

    // Second window: the beat breaks, a reversed swell, and the groove restarts on the hit with a
    // one-beat bar.
    s.add(Riser, pause.start, pause.length(), 38, 0.8f, 0.9f);
    s.impact(pause.end, 0.8f);
    const double bar2 = pause.end + 1.0;
    s.add(Kick, pause.end, 0.25, s.kickPitch, 0.9f, 0.5f);
    s.add(Snare, pause.end + 0.75, 0.25, 60, 0.35f, 0.5f);
    const Feel dark2 = {.velocity = 0.85f, .kickTone = 0.5f, .hatTone = 0.0f, .swing = 0.06};
    s.groove({brokenB, brokenA, brokenC, brokenA}, bar2, end - 16, dark2);
    s.pattern(Tom, "..........x..x.o", 418, end - 4, 0.5f, 0.5f, 45.0f);
    s.bassLine(Bass, "r=======....r=o=", dark, pause.end, end - 1, 0.6f, 0.15f, 0, false, 0.6f);

    // Into the climax: four bars of build, the snare roll tightening, a riser and the pads
    // opening, then a beat of silence before the hit.
    const DrumBar build = {"X...X...X...X...", "", "", "x.x.x.x.x.x.x.x.", ""};
    s.groove({build}, end - 16, end - 8, {.velocity = 0.85f, .kickTone = 0.5f, .ghosts = false, .turns = false});
    s.roll({end - 8, end - 1}, 0.2f, 0.7f, 0.8f);
    s.pattern(Kick, "X...X...X...X...X...X...X.X.", end - 8, end - 1, 0.85f, 0.5f);
    s.add(Riser, end - 16, 15, 50, 0.8f, 0.2f);
}

// Beats 434–498: the peak of the track, a whole step up in E minor. The theme over its chords,
// then the answer phrase an octave up with the counter-line under it; every voice, the brightest
// filters and the busiest drums of the show.
void lightShow(Score& s) {
    const double start = sectionStart(4), end = sectionEnd(4);
    const double answer = start + 32;
    Progression main{{ChordEm, ChordCup, ChordG, ChordDup}, 8, start};
    Progression reply{{ChordAm, ChordCup, ChordDup, ChordB}, 8, answer};
    s.kickPitch = 35.0f;  // B1, the fifth of E minor

    s.impact(start, 1.0f);
    const Feel peak = {.velocity = 1.0f, .kickTone = 0.55f, .swing = 0.035};
    const DrumBar fullA = {"X...X...X...X...", "", "....X.......X...", "xoXoxoXoxoXoxoXx", "..X...X...X...X."};
    const DrumBar fullB = {"X...X...X...X..x", "", "....X.......X...", "xoXoxoXoxoXoxXXo", "..X...X...X...X."};
    const DrumBar fullC = {"X...X...X.x.X...", ".......x......x.", "....X.......X...", "xoXoxoXoxoXoxoXx", "..X...X...X...x."};
    const DrumBar fullD = {"X...X..xX...X...", "", "....X.......X..X", "xoXoxoXxxoXoxoXX", "..X...X...X....."};
    s.groove({fullA, fullB, fullC, fullD}, start, end - 4, peak);
    s.pattern(Metal, "......x.......x.", start, end, 0.6f, 0.3f, 57.0f);
    s.bassLine(Bass, ".rrO.rro.rrO.rfo", main, start, answer, 1.0f, 0.45f);
    s.bassLine(Bass, "R.rorrOfR.rorrOs", reply, answer, end, 1.0f, 0.55f, 0, true);
    s.pads(main, start, answer, 1.0f, 0.55f, 0, 0.75f);
    s.pads(reply, answer, end, 1.0f, 0.65f, 0, 0.9f);
    s.pads(main, start, answer, 0.35f, 0.45f, 12);
    s.pads(reply, answer, end, 0.4f, 0.55f, 12);
    s.arpeggio(Pluck, "0123213042310213", main, start, answer, 0.85f, 0.55f, 12, 0.8f);
    s.arpeggio(Pluck, "0123413042314213", reply, answer, end, 0.85f, 0.7f, 12, 0.9f);
    s.melody(Lead, Theme, start, answer, 32, 1.0f, 0.7f, 2, 1.0, true);
    s.melody(Lead, Answer, answer, end, 32, 1.0f, 0.8f, 2, 1.0, true);
    s.melody(Counterline, Counter, answer, end, 32, 0.8f, 0.5f, 2);
    for (double beat = start; beat < end; beat += 8)
        s.add(Bell, beat, 1, static_cast<float>(beat < answer ? main.at(beat).voicing[3] + 12 : reply.at(beat).voicing[3] + 12),
              0.5f, 0.3f, 0.3f);
    for (double beat = start + 16; beat < end; beat += 16) s.add(Crash, beat, 1, 60, 0.7f, 0.6f);
    // Into the hexagons: a clap roll over the last bar while the kick doubles.
    s.pattern(Kick, "X...X...X.X.X.X.", end - 4, end, 1.0f, 0.55f);
    s.pattern(Clap, "X.x.X.x.XxXxXXXX", end - 4, end, 0.8f);
    s.pattern(Hat, "xoxoxoxoxoxoxoxo", end - 4, end, 0.8f, 0.05f);
}

// Beats 498–562: back in D minor, a broken beat under hexagon tiles. The answer phrase on a
// darker lead with the counter-melody moving under it; from 530 the pin screen brings the acid line
// (accents and slides), claps and running hats while the counter-melody rises an octave.
void hexTerrain(Score& s) {
    const double start = sectionStart(5), end = sectionEnd(5);
    const double pins = timing::event("pinScreen").beats.start;
    Progression hex{{ChordGm, ChordBb, ChordC, ChordA}, 8, start};
    s.kickPitch = 33.0f;

    s.add(Boom, start, 1, 60, 0.5f);
    const Feel broken = {.velocity = 0.9f, .kickTone = 0.3f, .swing = 0.05};
    const DrumBar hexA = {"X.....X.X.......", "....X.......X..-", "", "x.x-x.x-x.x-x.xo", ""};
    const DrumBar hexB = {"X.....X.X.....x.", "....X.......X...", "", "x.x-x.x-x.xxx.xo", ""};
    const DrumBar hexC = {"X.....X...X.....", "....X..-....X..-", "", "x.x-x.x-x.x-x-xo", "..............x."};
    s.groove({hexA, hexB, hexA, hexC}, start, pins, broken);
    const DrumBar pinA = {"X.....X.X.......", "....X.......X..-", "....X.......X...", "xoxoxoXoxoxoxoXo", "..x...x...x...x."};
    const DrumBar pinB = {"X.....X.X...X...", "....X.......X...", "....X.......X...", "xoxoxoXoxoxoxXXo", "..x...x...x...x."};
    const DrumBar pinC = {"X.....X.X..x....", "....X.......X..-", "....X.......X..x", "xoxoxoXoxoxoxoXo", "..x...x...x....."};
    s.groove({pinA, pinB, pinA, pinC}, pins, end - 4, broken);
    s.bassLine(Bass, "r.o.r.orr.o.r.oo", hex, start, end, 0.7f, 0.3f, 0, false, 0.3f);
    s.pads(hex, start, pins, 0.55f, 0.3f, 0, 0.5f);
    s.pads(hex, pins, end, 0.6f, 0.45f, 0, 0.7f);
    s.arpeggio(Pluck, "0.1.2.3.4.3.2.1.", hex, start, end, 0.6f, 0.35f, 12, 0.7f);
    s.melody(Lead, Answer, start, pins, 32, 0.75f, 0.35f, 0, 1.0, true);
    s.melody(Counterline, Counter, start, pins, 32, 0.8f, 0.45f, 0);
    s.melody(Counterline, Counter, pins, end, 32, 0.8f, 0.6f, 12);

    s.impact(pins, 0.8f);
    s.bassLine(Acid, "rOrfRoSrrOrFroRs", hex, pins, end, 0.75f, 1.0f, 12, true);
    // Into the finale: toms fall while a bell run descends through the scale.
    s.pattern(Kick, "X...X...X.X.X.X.", end - 4, end, 0.9f, 0.3f);
    s.tomRun({end - 2, end}, 55.0f, 43.0f, 0.25, 0.3f, 0.45f);
    static constexpr int Run[8] = {81, 79, 77, 76, 74, 72, 70, 69};
    for (int i = 0; i < 8; ++i) s.add(Bell, end - 4 + 0.5 * i, 0.5, static_cast<float>(Run[i]), 0.45f, 0.3f, 0.5f - 0.14f * i);
}

// Beats 562–614: the finale. The beat stops; the theme's first line returns at half speed over the
// slow bells and the harmony turns from D minor to D major at the resolve, then everything fades.
void hexagons(Score& s) {
    const double start = sectionStart(6), end = sectionEnd(6);
    const double resolve = timing::event("resolve").beats.start;
    // The theme's first four bars at half speed fill the 32 beats before the resolve; its chords
    // stretch with it, the last bar turning to the dominant.
    Progression finale{{ChordDm, ChordDm, ChordBb, ChordBb}, 8, start};

    s.add(Crash, start, 1, 60, 0.6f, 0.9f);
    s.pads(finale, start, resolve - 8, 0.75f, 0.35f, 0, 0.25f);
    s.pads({{ChordGm, ChordA}, 4, resolve - 8}, resolve - 8, resolve, 0.8f, 0.3f);
    s.pads({{ChordD}, 20, resolve}, resolve, end, 1.0f, 0.4f);
    s.pads({{ChordD}, 20, resolve}, resolve, end, 0.3f, 0.3f, 12);
    for (const timing::Accent& strike : timing::bellStrikes())
        if (strike.beat >= start) s.add(Tenor, strike.beat, 4, 50, strike.strength, 1.0f);
    std::vector<MelodyNote> slow(Theme.begin(), Theme.begin() + 10);
    slow.back().pitch = 66;  // F sharp: the major third of the chord to come
    s.melody(Lead, slow, start, resolve, 32, 0.5f, 0.35f, 0, 2.0, true);
    s.add(Lead, resolve, 12, 74, 0.4f, 0.25f);
    s.add(Bell, resolve, 1, 78, 0.5f, 1.0f);
    s.add(Bell, resolve + 0.5, 1, 81, 0.4f, 1.0f);
    s.arpeggio(Pluck, "0...2...1...3...", finale, start, resolve - 8, 0.4f, 0.3f);
    s.add(Sub, start, 16, 38, 0.35f);
    s.add(Sub, start + 16, 16, 46, 0.3f);
    s.add(Sub, resolve, 16, 50, 0.35f);
}

Score composedScore() {
    Score score;
    intro(score);
    churchbells(score);
    spikeRoom(score);
    allIsBlack(score);
    lightShow(score);
    hexTerrain(score);
    hexagons(score);
    for (Track& track : score.tracks)
        std::stable_sort(track.notes.begin(), track.notes.end(),
                         [](const Note& a, const Note& b) { return a.beat < b.beat; });
    std::stable_sort(score.chart.begin(), score.chart.end(),
                     [](const ChordMark& a, const ChordMark& b) { return a.beat < b.beat; });
    return score;
}

// The drum notes of one bar as a comparable text: voice, sixteenth and level of every hit.
std::string drumBarSignature(const std::vector<Track>& tracks, double bar) {
    std::string signature;
    for (TrackId id : DrumTracks)
        for (const Note& note : tracks[id].notes)
            if (note.beat >= bar - 1e-6 && note.beat < bar + 4.0 - 1e-6) {
                char entry[32];
                std::snprintf(entry, sizeof entry, "%d:%d:%d ", static_cast<int>(id),
                              static_cast<int>(std::lround((note.beat - bar) * 4.0)),
                              static_cast<int>(std::lround(note.velocity * 2.0)));
                signature += entry;
            }
    return signature;
}

}  // namespace

std::vector<Track> arrangeSoundtrack() { return std::move(composedScore().tracks); }

int longestDrumBarRun(const std::vector<Track>& tracks, double startBeat, double endBeat) {
    int longest = 0, run = 0;
    std::string previous;
    for (double bar = startBeat; bar + 4.0 <= endBeat + 1e-9; bar += 4.0) {
        std::string signature = drumBarSignature(tracks, bar);
        if (signature.empty()) {
            run = 0;
            previous.clear();
            continue;
        }
        run = signature == previous ? run + 1 : 1;
        previous = signature;
        longest = std::max(longest, run);
    }
    return longest;
}

std::string scoreSheet() {
    static constexpr std::string_view Keys[] = {"D minor", "D minor (bells)", "D minor", "D Phrygian",
                                                "E minor (a whole step up)", "D minor", "D minor to D major"};
    Score score = composedScore();
    std::string out;
    char line[512];
    for (size_t index = 0; index < timing::Sections.size(); ++index) {
        const timing::Section& section = timing::Sections[index];
        std::snprintf(line, sizeof line, "\n== %s, beats %.0f-%.0f (bars %d-%d), %s; longest run of one drum bar: %d\n",
                      std::string(section.name).c_str(), section.beats.start, section.beats.end,
                      static_cast<int>(section.beats.start / 4) + 1, static_cast<int>(std::ceil(section.beats.end / 4)),
                      std::string(Keys[index]).c_str(),
                      longestDrumBarRun(score.tracks, section.beats.start, section.beats.end));
        out += line;
        for (double phrase = section.beats.start; phrase < section.beats.end - 1e-9; phrase += 16.0) {
            double phraseEnd = std::min(phrase + 16.0, section.beats.end);
            std::string chords;
            for (double bar = phrase; bar < phraseEnd - 1e-9; bar += 4.0) {
                std::string_view name = "-";
                for (const ChordMark& mark : score.chart)
                    if (mark.beat <= bar + 1e-9 && bar < mark.beat + mark.length - 1e-9) name = mark.name;
                chords += std::string(name) + (bar + 4.0 < phraseEnd - 1e-9 ? " | " : "");
            }
            std::string voices;
            for (const Track& track : score.tracks) {
                int count = 0;
                for (const Note& note : track.notes) count += note.beat >= phrase && note.beat < phraseEnd;
                if (count) voices += std::string(voices.empty() ? "" : ", ") + std::string(track.name);
            }
            std::snprintf(line, sizeof line, "  %5.1f  | %-24s |  %s\n", phrase, chords.c_str(), voices.c_str());
            out += line;
        }
    }
    return out;
}

float masterLevelAt(double beat) {
    // The last chord rings, then fades out so that the show ends on silence.
    constexpr double FadeStart = 600.0, FadeEnd = 612.0;
    if (beat <= FadeStart) return 1.0f;
    if (beat >= FadeEnd) return 0.0f;
    double x = (beat - FadeStart) / (FadeEnd - FadeStart);
    return static_cast<float>(0.5 + 0.5 * std::cos(x * 3.141592653589793));
}

}  // namespace selvara::sound
