#include "sound/Soundtrack.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/DataPaths.h"
#include "demo/SharedLists.h"
#include "sound/Arrangement.h"
#include "sound/Dsp.h"
#include "sound/Effects.h"
#include "sound/Mp3Encoder.h"
#include "sound/SoundFigures.h"
#include "timing/TimingSheet.h"

namespace selvara::sound {

namespace {

constexpr double FramesPerBeat = SampleRate * timing::SecondsPerBeat;
// Streaming loudness, -14 LUFS as the listener decodes it: the encoder's low-pass above about 19 kHz
// takes some 0.3 LU of what is rendered.
constexpr double TargetLufs = -13.7;
// About -3.1 dBFS: room for the overshoot MP3 encoding adds to the peaks (one to two dB).
constexpr float Ceiling = 0.7f;

// Everything one render thread produces: its share of the dry mix and of the two sends.
struct Bus {
    std::vector<float> left, right, reverb, delay;
    // The vectors start at zero, which renderTrack relies on because it only adds.
    explicit Bus(size_t frames) : left(frames), right(frames), reverb(frames), delay(frames) {}
};

// The beat must not be negative: the unsigned result would wrap to a huge frame number.
size_t frameAt(double beat) { return static_cast<size_t>(std::llround(beat * FramesPerBeat)); }

// How far the kick pushes ducked tracks down at every frame: jumps to the kick's velocity on each
// hit, then recovers; slightly smoothed so the dip itself does not click.
std::vector<float> kickPump(const Track& kick, size_t frames) {
    std::vector<float> pump(frames, 0.0f);
    // The level falls to about 37 percent in 0.13 seconds.
    float recovery = std::exp(-1.0f / (0.13f * SampleRate));
    float smoothing = onePoleCoefficient(300.0f);
    size_t next = 0;
    float level = 0.0f;
    OnePole smooth;
    for (size_t i = 0; i < frames; ++i) {
        level *= recovery;
        // Needs the kick notes sorted by beat, since next only moves forward. The loop takes
        // several hits that fall on one frame, and max keeps a soft hit from cutting short the
        // tail of a loud one.
        while (next < kick.notes.size() && frameAt(kick.notes[next].beat) <= i)
            level = std::max(level, kick.notes[next++].velocity);
        pump[i] = smooth.process(level, smoothing);
    }
    return pump;
}

void renderTrack(const Track& track, size_t trackIndex, const std::vector<float>& pump, Bus& bus) {
    const size_t frames = bus.left.size();
    StereoBlock block;
    for (size_t n = 0; n < track.notes.size(); ++n) {
        const Note& note = track.notes[n];
        // The seed depends only on track and note number, so a note gets the same one on either
        // thread. Track 2, note 3 gives 200006 + 23757 + 1 = 223764.
        renderNote(track.instrument, note, static_cast<uint32_t>(trackIndex * 100003 + n * 7919 + 1), block);
        float pan = std::clamp(track.pan + note.pan, -1.0f, 1.0f);
        // Equal-power panning: the centre gives an angle of a quarter Pi and a gain of 1 on both
        // sides, hard left gives 1.414 and 0.
        float angle = (pan + 1.0f) * 0.25f * Pi;
        float gainLeft = track.gain * std::cos(angle) * 1.41421356f;
        float gainRight = track.gain * std::sin(angle) * 1.41421356f;
        size_t first = frameAt(note.beat);
        // Cuts notes that ring past the end of the show. A note starting after the end gets count
        // 0, where the plain unsigned subtraction would wrap.
        size_t count = std::min(block.left.size(), frames > first ? frames - first : 0);
        for (size_t i = 0; i < count; ++i) {
            size_t frame = first + i;
            // With duck 0.5 and a pump of 0.8 the note plays at 0.6. The sends below are taken
            // after this, so echo and reverb duck along.
            float duck = 1.0f - track.duck * pump[frame];
            float l = block.left[i] * gainLeft * duck;
            float r = block.right[i] * gainRight * duck;
            bus.left[frame] += l;
            bus.right[frame] += r;
            float mono = 0.5f * (l + r);
            bus.reverb[frame] += mono * track.reverbSend;
            bus.delay[frame] += mono * track.delaySend;
        }
    }
}

// Rough cost of a track, to split the work evenly between the two threads.
double trackCost(const Track& track) {
    // Relative weights only; a Pad note of length 4 counts 12 * 1.8 = 21.6.
    double perNote = 0.3;
    switch (track.instrument) {
        case Instrument::Pad: perNote = 12.0; break;
        case Instrument::Bell: perNote = 8.0; break;
        case Instrument::Hat: perNote = 0.6; break;
        case Instrument::Crash: perNote = 3.0; break;
        case Instrument::Boom: case Instrument::Sub: perNote = 2.0; break;
        default: break;
    }
    double cost = 0.0;
    for (const Note& note : track.notes) cost += perNote * (1.0 + note.length * 0.2);
    return cost;
}

// Pre-delays the reverb send and takes its lows away (a second-order high-pass).
void prepareReverbSend(std::vector<float>& send, size_t delayFrames, float lowCutHz) {
    Svf highPass;
    highPass.set(lowCutHz, 0.0f);
    for (float& s : send) {
        highPass.process(s);
        s = highPass.high;
    }
    send.insert(send.begin(), delayFrames, 0.0f);
    send.resize(send.size() - delayFrames);
}

// The master's tone: a gentle lift above 3 kHz for air, a rumble cut under 30 Hz, and the side
// signal high-passed at 120 Hz so the lows stay mono.
void masterEqualize(std::vector<float>& left, std::vector<float>& right) {
    Svf shelfLeft, shelfRight, rumbleCut, sideCut;
    shelfLeft.set(3200.0f, 0.0f);
    shelfRight.set(3200.0f, 0.0f);
    rumbleCut.set(30.0f, 0.0f);
    sideCut.set(120.0f, 0.0f);
    const float lift = dbToGain(3.0f) - 1.0f;
    for (size_t i = 0; i < left.size(); ++i) {
        rumbleCut.process(0.5f * (left[i] + right[i]));
        sideCut.process(0.5f * (left[i] - right[i]));
        float l = rumbleCut.high + sideCut.high, r = rumbleCut.high - sideCut.high;
        shelfLeft.process(l);
        shelfRight.process(r);
        left[i] = l + lift * shelfLeft.high;
        right[i] = r + lift * shelfRight.high;
    }
}

}  // namespace

size_t soundtrackFrames() { return frameAt(timing::EndBeat); }

StereoSignal renderSoundtrack() {
    const size_t frames = soundtrackFrames();
    const std::vector<Track> tracks = arrangeSoundtrack();
    const Track* kick = &tracks[0];
    for (const Track& track : tracks)
        if (track.name == "kick") kick = &track;
    const std::vector<float> pump = kickPump(*kick, frames);

    // Fixed split: heaviest tracks first, each to the lighter thread.
    std::vector<size_t> order(tracks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return trackCost(tracks[a]) > trackCost(tracks[b]); });
    std::vector<size_t> share[2];
    double load[2] = {0.0, 0.0};
    for (size_t index : order) {
        int lighter = load[0] <= load[1] ? 0 : 1;
        share[lighter].push_back(index);
        load[lighter] += trackCost(tracks[index]);
    }
    for (auto& list : share) std::sort(list.begin(), list.end());

    Bus first(frames), second(frames);
    std::thread worker([&] {
        for (size_t index : share[1]) renderTrack(tracks[index], index, pump, second);
    });
    for (size_t index : share[0]) renderTrack(tracks[index], index, pump, first);
    worker.join();

    StereoSignal mix{std::move(first.left), std::move(first.right)};
    for (size_t i = 0; i < frames; ++i) {
        mix.left[i] += second.left[i];
        mix.right[i] += second.right[i];
        first.reverb[i] += second.reverb[i];
        first.delay[i] += second.delay[i];
    }
    second = Bus(0);

    // The echo feeds the reverb a little, so repeats sit in the same room.
    std::vector<float> echoLeft(frames, 0.0f), echoRight(frames, 0.0f);
    addPingPongDelay(first.delay, static_cast<int>(std::lround(0.75 * FramesPerBeat)), 0.42f, echoLeft, echoRight);
    for (size_t i = 0; i < frames; ++i) first.reverb[i] += 0.25f * (echoLeft[i] + echoRight[i]);
    // The room hears its send 22 ms late and without its lows: the dry hit stays in front, and no
    // boom builds up in the tail.
    prepareReverbSend(first.reverb, static_cast<size_t>(0.022 * SampleRate), 280.0f);
    std::vector<float> roomLeft(frames, 0.0f), roomRight(frames, 0.0f);
    std::thread reverbWorker([&] { addReverb(first.reverb, 0.8f, 0.4f, 0, roomLeft); });
    addReverb(first.reverb, 0.8f, 0.4f, 23, roomRight);
    reverbWorker.join();

    for (size_t i = 0; i < frames; ++i) {
        float level = masterLevelAt(static_cast<double>(i) / FramesPerBeat);
        mix.left[i] = (mix.left[i] + echoLeft[i] + roomLeft[i]) * level;
        mix.right[i] = (mix.right[i] + echoRight[i] + roomRight[i]) * level;
    }
    masterEqualize(mix.left, mix.right);

    // Level to the target loudness, then limit; the limiter takes a little loudness, so the gain is
    // corrected once from the limited result.
    const std::vector<float> unlimitedLeft = mix.left, unlimitedRight = mix.right;
    double gainDb = TargetLufs - integratedLoudness(mix.left, mix.right);
    for (int pass = 0; pass < 3; ++pass) {
        float gain = dbToGain(static_cast<float>(gainDb));
        for (size_t i = 0; i < frames; ++i) {
            mix.left[i] = unlimitedLeft[i] * gain;
            mix.right[i] = unlimitedRight[i] * gain;
        }
        limit(mix.left, mix.right, Ceiling, 0.08f);
        if (pass < 2) gainDb += TargetLufs - integratedLoudness(mix.left, mix.right);
    }
    return mix;
}

bool bakeSoundtrack(const std::string& dataDir) {
    auto start = std::chrono::steady_clock::now();
    StereoSignal mix = renderSoundtrack();
    auto rendered = std::chrono::steady_clock::now();
    std::vector<unsigned char> mp3 = encodeMp3(mix.left, mix.right, SoundtrackKbps);
    auto encoded = std::chrono::steady_clock::now();
    if (mp3.empty()) {
        std::fprintf(stderr, "selvara-bake: the MP3 encoder could not be set up\n");
        return false;
    }
    std::filesystem::path path = bake::bakedPath(dataDir, SoundtrackFile);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    if (!file.flush()) {
        std::fprintf(stderr, "selvara-bake: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::chrono::duration<double> renderTime = rendered - start, encodeTime = encoded - rendered;
    std::printf("soundtrack: rendered in %.2f s, encoded in %.2f s (%zu bytes), %.1f LUFS\n", renderTime.count(),
                encodeTime.count(), mp3.size(), integratedLoudness(mix.left, mix.right));
    return true;
}

}  // namespace selvara::sound
