#include "sound/Arrangement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "timing/TimingSheet.h"

namespace selvara::sound {

namespace {

using timing::Span;

// A chord: the bass root and a four-note voicing for pads, arpeggios and stabs.
struct Chord {
    int root;
    std::array<int, 4> voicing;
};

constexpr Chord ChordDm = {38, {57, 62, 65, 69}};
constexpr Chord ChordDm9 = {38, {53, 57, 60, 64}};
constexpr Chord ChordBb = {34, {58, 62, 65, 69}};
constexpr Chord ChordF = {41, {57, 60, 65, 69}};
constexpr Chord ChordC = {36, {55, 60, 64, 67}};
constexpr Chord ChordGm = {43, {55, 58, 62, 65}};
constexpr Chord ChordA = {33, {57, 61, 64, 69}};
constexpr Chord ChordEb = {39, {55, 58, 63, 67}};
constexpr Chord ChordCm = {36, {55, 60, 63, 67}};
constexpr Chord ChordD = {38, {57, 62, 66, 69}};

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

// The words of the dark section: a few long notes, left to the echo. The picture shows a word on each.
const std::vector<MelodyNote> Words = [] {
    std::vector<MelodyNote> notes;
    for (const timing::MotifNote& note : timing::WordMotif) notes.push_back({note.start, note.length, note.pitch});
    return notes;
}();

// Acid line of the pin-screen stretch, 16 half beats.
const std::vector<MelodyNote> AcidLine = {
    {0, 1, 50}, {1, 1, 62}, {2, 1, 50}, {3, 1, 65}, {4, 1, 50}, {5, 1, 62}, {6, 1, 67}, {7, 1, 50},
    {8, 1, 50}, {9, 1, 62}, {10, 1, 53}, {11, 1, 65}, {12, 1, 50}, {13, 1, 69}, {14, 1, 62}, {15, 1, 60},
};

enum TrackId {
    Kick, Snare, Clap, Hat, OpenHat, Metal, Tom, Crash, Bass, Pad, Lead, Pluck, Bell, Tenor, Box, Riser, Sub,
    Boom, Acid, TrackCount
};

class Score {
public:
    Score() {
        tracks.resize(TrackCount);
        define(Kick, "kick", Instrument::Kick, 0.95f, 0.0f, 0.02f, 0.0f, 0.0f);
        define(Snare, "snare", Instrument::Snare, 0.55f, 0.05f, 0.22f, 0.0f, 0.0f);
        define(Clap, "clap", Instrument::Clap, 0.45f, -0.05f, 0.3f, 0.05f, 0.0f);
        define(Hat, "hat", Instrument::Hat, 0.3f, 0.25f, 0.05f, 0.0f, 0.2f);
        define(OpenHat, "open hat", Instrument::Hat, 0.22f, -0.3f, 0.1f, 0.0f, 0.3f);
        define(Metal, "metal", Instrument::Metal, 0.28f, -0.2f, 0.35f, 0.25f, 0.0f);
        define(Tom, "tom", Instrument::Tom, 0.5f, 0.1f, 0.3f, 0.0f, 0.0f);
        define(Crash, "crash", Instrument::Crash, 0.3f, 0.0f, 0.35f, 0.0f, 0.0f);
        define(Bass, "bass", Instrument::Bass, 0.42f, 0.0f, 0.0f, 0.0f, 0.6f);
        define(Pad, "pad", Instrument::Pad, 0.2f, 0.0f, 0.45f, 0.0f, 0.45f);
        define(Lead, "lead", Instrument::Lead, 0.2f, 0.05f, 0.3f, 0.3f, 0.25f);
        define(Pluck, "pluck", Instrument::Pluck, 0.14f, -0.15f, 0.25f, 0.35f, 0.4f);
        define(Bell, "bell", Instrument::Bell, 0.26f, 0.0f, 0.5f, 0.1f, 0.0f);
        define(Tenor, "tenor bell", Instrument::Bell, 0.4f, 0.0f, 0.5f, 0.0f, 0.0f);
        define(Box, "box", Instrument::Pluck, 0.22f, 0.0f, 0.2f, 0.1f, 0.15f);
        define(Riser, "riser", Instrument::Riser, 0.3f, 0.0f, 0.4f, 0.0f, 0.0f);
        define(Sub, "sub", Instrument::Sub, 0.4f, 0.0f, 0.0f, 0.0f, 0.3f);
        define(Boom, "boom", Instrument::Boom, 0.6f, 0.0f, 0.3f, 0.0f, 0.0f);
        define(Acid, "acid", Instrument::Bass, 0.2f, 0.1f, 0.15f, 0.35f, 0.35f);
    }

    std::vector<Track> tracks;

    void add(TrackId id, double beat, double length, float pitch, float velocity, float tone = 0.5f, float pan = 0.0f) {
        tracks[id].notes.push_back({beat, length, pitch, velocity, tone, pan});
    }

    // A 16th-note step pattern, one character per step, repeated over [start, end):
    // 'X' 1.0, 'x' 0.7, 'o' 0.45, '-' 0.25, anything else a rest.
    void pattern(TrackId id, std::string_view steps, double start, double end, float velocity, float tone = 0.5f,
                 float pitch = 60.0f) {
        for (size_t i = 0;; ++i) {
            double beat = start + 0.25 * static_cast<double>(i);
            if (beat >= end - 1e-9) break;
            float level = stepLevel(steps[i % steps.size()]);
            if (level > 0.0f) add(id, beat, 0.25, pitch, level * velocity, tone);
        }
    }

    // A bass line over a progression; per 16th step 'r' root, 'o' octave, 'f' fifth, 's' minor
    // seventh, '=' holds the previous note, anything else rests.
    void bassLine(TrackId id, std::string_view steps, const Progression& chords, double start, double end,
                  float velocity, float tone, int octave = 0) {
        Note* held = nullptr;
        for (size_t i = 0;; ++i) {
            double beat = start + 0.25 * static_cast<double>(i);
            if (beat >= end - 1e-9) break;
            char c = steps[i % steps.size()];
            if (c == '=' && held) {
                held->length += 0.25;
                continue;
            }
            int interval = c == 'r' ? 0 : c == 'o' ? 12 : c == 'f' ? 7 : c == 's' ? 10 : -1;
            held = nullptr;
            if (interval < 0) continue;
            float accent = (i % 4 == 2) ? 1.0f : 0.8f;
            add(id, beat, 0.22, static_cast<float>(chords.at(beat).root + interval + octave), velocity * accent, tone);
            held = &tracks[id].notes.back();
        }
    }

    // Sustained chords, one pad note per voicing tone.
    void pads(const Progression& chords, double start, double end, float velocity, float tone, int octave = 0) {
        for (double beat = start; beat < end - 1e-9; beat += chords.beatsPerChord) {
            double length = std::min(chords.beatsPerChord, end - beat);
            const Chord& chord = chords.at(beat);
            for (int k = 0; k < 4; ++k)
                add(Pad, beat, length, static_cast<float>(chord.voicing[k] + octave), velocity, tone,
                    (k - 1.5f) * 0.35f);
        }
    }

    // Arpeggio through the chord voicing in the given order of indices, one note per 16th.
    void arpeggio(TrackId id, std::string_view order, const Progression& chords, double start, double end,
                  float velocity, float tone, int octave = 12) {
        for (size_t i = 0;; ++i) {
            double beat = start + 0.25 * static_cast<double>(i);
            if (beat >= end - 1e-9) break;
            char c = order[i % order.size()];
            if (c < '0' || c > '4') continue;
            const Chord& chord = chords.at(beat);
            int pitch = c == '4' ? chord.voicing[0] + 12 : chord.voicing[c - '0'];
            float accent = (i % 4 == 0) ? 1.0f : 0.75f;
            add(id, beat, 0.25, static_cast<float>(pitch + octave), velocity * accent, tone,
                (i % 2 ? 0.3f : -0.3f));
        }
    }

    void melody(TrackId id, const std::vector<MelodyNote>& notes, double start, double end, double phraseBeats,
                float velocity, float tone, int transpose = 0, double stretch = 1.0) {
        for (double phrase = start; phrase < end - 1e-9; phrase += phraseBeats * stretch)
            for (const MelodyNote& note : notes) {
                double beat = phrase + 0.5 * note.start * stretch;
                if (beat >= end - 1e-9) break;
                add(id, beat, 0.5 * note.length * stretch * 0.92, static_cast<float>(note.pitch + transpose),
                    velocity, tone);
            }
    }

    // A snare roll accelerating and swelling to the end of the span.
    void fill(Span span, float from, float to) {
        for (double beat = span.start; beat < span.end - 1e-9; beat += 0.25) {
            double x = (beat - span.start) / span.length();
            if (x < 0.5 && std::fmod(beat - span.start, 0.5) != 0.0) continue;
            add(Snare, beat, 0.25, 60.0f, static_cast<float>(from + (to - from) * x), 0.6f);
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

    static float stepLevel(char c) {
        switch (c) {
            case 'X': return 1.0f;
            case 'x': return 0.7f;
            case 'o': return 0.45f;
            case '-': return 0.25f;
            default: return 0.0f;
        }
    }
};

double sectionStart(int index) { return timing::Sections[index].beats.start; }
double sectionEnd(int index) { return timing::Sections[index].beats.end; }

// Beats 0–128: a tense, sparse opening until the drop at 32, then the groove builds phrase by phrase.
void intro(Score& s) {
    const double drop = timing::event("drop").beats.start;
    const double end = sectionEnd(0);
    Progression dark{{ChordDm, ChordDm, ChordBb, ChordC}, 8, 0};
    Progression main{{ChordDm, ChordBb, ChordF, ChordC}, 8, drop};

    s.add(Sub, 0, drop, 26, 0.5f);
    s.pads(dark, 0, drop, 0.6f, 0.08f);
    s.pattern(Hat, "--..-...--..-.-.", 8, drop, 0.5f, 0.0f);
    s.pattern(Tom, "X..o............", 16, drop, 0.55f, 0.5f, 38.0f);
    for (double beat = 2; beat < drop; beat += 4) s.add(Metal, beat + 0.5, 0.25, 62, 0.5f, 0.8f, 0.4f);
    s.add(Riser, 24, 8, 50, 0.8f, 0.2f);
    s.fill({28, 32}, 0.2f, 0.8f);

    s.impact(drop, 1.0f);
    s.pattern(Kick, "X...X...X...X...", drop, end - 4, 1.0f, 0.25f);
    s.pattern(Kick, "X...X...X...X.X.", end - 4, end, 1.0f, 0.25f);
    s.bassLine(Bass, ".rrr.rrr.rrr.rro", main, drop, end, 0.75f, 0.35f);
    s.pattern(Hat, "..x...x...x...x.", drop, 64, 0.7f, 0.05f);
    s.pattern(Hat, "-.x--.x--.x--.xo", 64, end, 0.8f, 0.05f);
    s.pads(main, drop, 64, 0.65f, 0.25f);
    s.pads(main, 64, end, 0.75f, 0.4f);

    s.pattern(Clap, "....X.......X...", 64, end - 4, 0.9f);
    s.pattern(OpenHat, "..X...X...X...X.", 64, end, 0.7f, 0.45f);
    s.pattern(Metal, "......x.......x.", 64, end, 0.6f, 0.3f, 55.0f);
    s.arpeggio(Pluck, "0123213042310213", main, 64, end, 0.7f, 0.45f);
    s.add(Crash, 64, 1, 60, 0.7f, 0.5f);

    s.add(Crash, 96, 1, 60, 0.8f, 0.6f);
    s.melody(Lead, Theme, 96, end, 32, 0.9f, 0.45f);
    s.fill({end - 4, end}, 0.35f, 0.9f);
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
                  velocity * accent, 0.2f, (static_cast<float>(row[place]) - 3.5f) * 0.18f);
        }
        for (int place = rowIndex % 2; place + 1 < 8; place += 2) std::swap(row[place], row[place + 1]);
    }
}

// Beats 128–224: the bells. A bar-long break of bells alone, then a half-time groove under the peal;
// at the spheres the peal doubles an octave higher and the hats double.
void churchbells(Score& s) {
    const double start = sectionStart(1), end = sectionEnd(1);
    const double spheres = timing::event("spheres").beats.start;
    const double groove = timing::breaks()[1].end;
    Progression bells{{ChordDm, ChordC, ChordBb, ChordC}, 8, start};

    for (const timing::Accent& strike : timing::bellStrikes())
        if (strike.beat >= start && strike.beat < end) s.add(Tenor, strike.beat, 4, 38, strike.strength, 1.0f);
    s.add(Boom, start, 1, 60, 0.5f);
    ringPlainHunt(s, start, end, 0.6f, 0, 0.0);
    ringPlainHunt(s, spheres, end, 0.35f, 12, 0.25);
    s.pads(bells, start, end, 0.6f, 0.3f);
    s.add(Sub, start, groove - start, 38, 0.5f);

    s.pattern(Kick, "X.....x...X.....", groove, end - 4, 0.9f, 0.15f);
    s.pattern(Snare, "........X.......", groove, end - 4, 0.85f, 0.4f);
    s.pattern(Hat, "x.-.x.-.x.-.x.-.", groove, spheres, 0.7f, 0.1f);
    s.pattern(Hat, "x-o-x-o-x-o-x-oo", spheres, end, 0.75f, 0.1f);
    s.bassLine(Bass, "r===....r=o.....", bells, groove, end, 0.8f, 0.2f);
    s.add(Crash, spheres, 1, 60, 0.8f, 0.6f);
    s.pattern(Clap, "............X...", spheres, end - 4, 0.6f);
    s.arpeggio(Pluck, "0.2.1.3.2.4.3.1.", bells, spheres, end, 0.55f, 0.3f);
    s.pattern(Kick, "X.....x...X.....", end - 4, end, 0.9f, 0.15f);
    // The fill stays level: the room after it must be the jump, not the roll before it.
    s.pattern(Tom, "..........x.o.o.", end - 4, end, 0.4f, 0.5f, 45.0f);
}

// Beats 224–354: the hard room. Distorted kick, acid bass, industrial metal; from 288 the box
// block's 16-step pattern is played as a melodic figure, with an echo for each ring of boxes.
void spikeRoom(Score& s) {
    const double start = sectionStart(2), end = sectionEnd(2);
    const Span boxes = timing::BoxPatternSpan;
    Progression room{{ChordDm, ChordDm, ChordBb, ChordC}, 8, start};
    Progression roomHigh{{ChordDm9, ChordDm9, ChordBb, ChordC}, 8, start};

    s.impact(start, 1.0f);
    s.pattern(Kick, "X...X...X...X...", start, end - 2, 0.9f, 0.8f);
    s.pattern(Snare, "....X.......X...", start, boxes.start, 0.9f, 1.0f);
    s.pattern(Snare, "....X.......X..-", boxes.end, end - 2, 0.95f, 1.0f);
    s.pattern(Clap, "....X.......X...", boxes.start, end - 2, 0.7f);
    s.pattern(Hat, "xoXoxoXoxoXoxoXo", start, end - 2, 0.85f, 0.05f);
    s.pattern(OpenHat, "..x...x...x...x.", 256, end - 2, 0.6f, 0.5f);
    s.pattern(Metal, "..x..x.x...x.x..", start, boxes.start, 0.9f, 0.2f, 47.0f);
    s.pattern(Metal, "..x..x.x...x.x.x", boxes.end, end - 2, 0.9f, 0.2f, 47.0f);
    s.bassLine(Bass, "r.rorr.fr.ror.rs", room, start, end - 2, 0.9f, 0.85f);
    s.pads(roomHigh, start, end, 0.45f, 0.2f, -12);
    s.add(Crash, 256, 1, 60, 0.7f, 0.5f);
    s.melody(Lead, AcidLine, 256, boxes.start, 8, 0.55f, 0.7f, 12);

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
    s.melody(Lead, Theme, boxes.end, end - 2, 32, 0.7f, 0.8f, -12);
    s.fill({end - 2, end}, 0.6f, 1.0f);
    s.pattern(Kick, "X.X.X.X.", end - 2, end, 0.9f, 0.9f);
}

// Beats 354–434: darkness. No four-to-the-floor; a sub line, dark chords, metal pings in the
// echo and the lead speaking a few words. A riser lands at the end of the first blur window; the
// second window breaks the beat and swells back into it.
void allIsBlack(Score& s) {
    const double start = sectionStart(3), end = sectionEnd(3);
    const Span riser = timing::event("riser").beats;
    const Span pause = timing::event("break").beats;
    Progression dark{{ChordDm, ChordEb, ChordDm, ChordCm}, 8, start};

    s.add(Boom, start, 1, 60, 0.6f);
    s.pads(dark, start, end, 0.55f, 0.12f);
    for (double beat = start; beat < end; beat += 8) s.add(Sub, beat, 7.5, dark.at(beat).root - 12, 0.7f);
    s.pattern(Hat, "-..-..-.-..-.-..", start, pause.start, 0.4f, 0.0f);
    s.pattern(Hat, "-..-..-.-..-.-..", pause.end, end, 0.5f, 0.0f);
    for (double beat = start + 1.5; beat < end; beat += 6.0)
        if (!pause.contains(beat)) s.add(Metal, beat, 0.5, 71, 0.45f, 0.9f, beat < 400 ? -0.5f : 0.5f);
    const timing::MotifRun& firstWords = timing::WordRuns[0];
    const timing::MotifRun& laterWords = timing::WordRuns[1];
    s.melody(Lead, Words, firstWords.beats.start, firstWords.beats.end, timing::WordMotifPhrase, 0.6f, 0.25f,
             firstWords.transpose);
    s.melody(Lead, Words, laterWords.beats.start, laterWords.beats.end, timing::WordMotifPhrase, 0.55f, 0.3f,
             laterWords.transpose);

    s.add(Riser, riser.start, riser.length(), 45, 0.9f, 0.2f);
    s.impact(riser.end, 0.9f);
    s.pattern(Kick, "X.........X.....", 374, pause.start, 0.8f, 0.5f);
    s.pattern(Snare, "........X.......", 374, pause.start, 0.55f, 0.3f);

    s.add(Riser, pause.start, pause.length(), 38, 0.8f, 0.9f);
    s.impact(pause.end, 0.8f);
    s.pattern(Kick, "X.........X..x..", 402, end - 4, 0.85f, 0.5f);
    s.pattern(Snare, "........X.......", 402, end - 4, 0.6f, 0.3f);
    s.pattern(Tom, "..........x..x.o", 418, end - 4, 0.5f, 0.5f, 45.0f);
    s.bassLine(Bass, "r=======....r=o=", dark, 402, end, 0.6f, 0.15f);
    s.fill({end - 4, end}, 0.3f, 0.75f);
}

// Beats 434–498: the fullest section — every voice, the theme twice, the second time an octave up.
void lightShow(Score& s) {
    const double start = sectionStart(4), end = sectionEnd(4);
    Progression main{{ChordDm, ChordBb, ChordF, ChordC}, 8, start};

    s.impact(start, 1.0f);
    s.pattern(Kick, "X...X...X...X...", start, end - 4, 1.0f, 0.55f);
    s.pattern(Kick, "X...X...X.X.X.X.", end - 4, end, 1.0f, 0.55f);
    s.pattern(Clap, "....X.......X...", start, end - 4, 1.0f);
    s.pattern(Hat, "xoXoxoXoxoXoxoXx", start, end, 0.9f, 0.05f);
    s.pattern(OpenHat, "..X...X...X...X.", start, end, 0.8f, 0.5f);
    s.pattern(Metal, "......x.......x.", start, end, 0.6f, 0.3f, 55.0f);
    s.bassLine(Bass, ".rrr.rrr.rrr.ror", main, start, end, 1.1f, 0.45f);
    s.pads(main, start, end, 1.1f, 0.55f);
    s.pads(main, start, end, 0.35f, 0.4f, 12);
    s.arpeggio(Pluck, "0123213042310213", main, start, end, 0.85f, 0.6f);
    s.melody(Lead, Theme, start, start + 32, 32, 1.0f, 0.6f);
    s.melody(Lead, Theme, start + 32, end, 32, 0.9f, 0.7f, 12);
    for (double beat = start; beat < end; beat += 8)
        s.add(Bell, beat, 1, static_cast<float>(main.at(beat).voicing[3] + 12), 0.5f, 0.3f, 0.3f);
    for (double beat = start + 16; beat < end; beat += 16) s.add(Crash, beat, 1, 60, 0.7f, 0.6f);
    s.fill({end - 4, end}, 0.5f, 1.0f);
}

// Beats 498–562: a broken beat under hexagon tiles; from 530 the pin screen brings an acid line,
// claps and running hats.
void hexTerrain(Score& s) {
    const double start = sectionStart(5), end = sectionEnd(5);
    const double pins = timing::event("pinScreen").beats.start;
    Progression hex{{ChordGm, ChordBb, ChordDm, ChordC}, 8, start};

    s.add(Boom, start, 1, 60, 0.5f);
    s.pattern(Kick, "X.....X.X.......", start, end - 4, 0.9f, 0.3f);
    s.pattern(Snare, "....X.......X..-", start, end - 4, 0.6f, 0.5f);
    s.pattern(Hat, "x.x-x.x-x.x-x.xo", start, pins, 0.5f, 0.05f);
    s.bassLine(Bass, "r.o.r.orr.o.r.oo", hex, start, end, 0.7f, 0.3f);
    s.pads(hex, start, end, 0.5f, 0.3f);
    s.arpeggio(Pluck, "0.1.2.3.4.3.2.1.", hex, start, end, 0.6f, 0.5f);

    s.impact(pins, 0.8f);
    s.melody(Acid, AcidLine, pins, end, 8, 0.75f, 1.0f, -12);
    s.pattern(Clap, "....X.......X...", pins, end - 4, 0.75f);
    s.pattern(Hat, "xoxoxoXoxoxoxoXo", pins, end, 0.7f, 0.05f);
    s.pattern(OpenHat, "..x...x...x...x.", pins, end, 0.5f, 0.45f);
    s.pattern(Kick, "X...X...X.X.X.X.", end - 4, end, 0.9f, 0.3f);
    s.fill({end - 4, end}, 0.45f, 0.95f);
}

// Beats 562–614: the finale. The beat stops; the theme returns at half speed over the slow bells
// and the harmony turns from D minor to D major at the resolve, then everything fades to silence.
void hexagons(Score& s) {
    const double start = sectionStart(6), end = sectionEnd(6);
    const double resolve = timing::event("resolve").beats.start;
    Progression finale{{ChordBb, ChordC, ChordDm, ChordBb}, 8, start};

    s.add(Crash, start, 1, 60, 0.6f, 0.9f);
    s.pads(finale, start, 586, 0.9f, 0.35f);
    s.pads({{ChordGm, ChordA}, 4, 586}, 586, resolve, 0.9f, 0.35f);
    s.pads({{ChordD}, 20, resolve}, resolve, end, 1.0f, 0.4f);
    s.pads({{ChordD}, 20, resolve}, resolve, end, 0.3f, 0.3f, 12);
    for (const timing::Accent& strike : timing::bellStrikes())
        if (strike.beat >= start) s.add(Tenor, strike.beat, 4, 38, strike.strength, 1.0f);
    s.melody(Lead, Theme, start, resolve, 32, 0.65f, 0.3f);
    s.add(Lead, resolve, 12, 74, 0.5f, 0.25f);
    s.add(Bell, resolve, 1, 78, 0.5f, 1.0f);
    s.add(Bell, resolve + 0.5, 1, 81, 0.4f, 1.0f);
    s.arpeggio(Pluck, "0...2...1...3...", finale, start, 586, 0.4f, 0.3f);
    s.add(Sub, start, 24, 34, 0.4f);
    s.add(Sub, resolve, 16, 38, 0.45f);
}

}  // namespace

std::vector<Track> arrangeSoundtrack() {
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
    return std::move(score.tracks);
}

float masterLevelAt(double beat) {
    // The last chord rings, then fades out so that the show ends on silence.
    constexpr double FadeStart = 600.0, FadeEnd = 612.0;
    if (beat <= FadeStart) return 1.0f;
    if (beat >= FadeEnd) return 0.0f;
    double x = (beat - FadeStart) / (FadeEnd - FadeStart);
    return static_cast<float>(0.5 + 0.5 * std::cos(x * 3.141592653589793));
}

std::string scoreSheet() { return {}; }

}  // namespace selvara::sound
