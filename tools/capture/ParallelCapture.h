#pragma once
// A range rendered by several capture processes at once. The range's frames are cut into contiguous
// pieces, a few per process, started as processes free up; each process is this executable again, started with an argument vector
// (no shell) and told its piece with --piece, with its share of the processors for the software
// rasteriser (LP_NUM_THREADS) and the encoder. Every frame is a function of its beat alone, so the
// pieces give exactly the frames of one process. PNG pieces write into the one folder; video pieces
// are encoded on their own, each starting on a key frame, then joined without re-encoding and given
// the soundtrack once. One progress line covers every piece. A failed piece stops the others, removes
// what the capture wrote and fails the whole with its message; an interrupt stops every piece.
#include <cstdint>
#include <string>
#include <vector>

#include "CaptureOptions.h"

namespace selvara {

struct Piece {
    int64_t first = 0;
    int64_t count = 0;
    int32_t cores = 1;
};

// frames cut into at most `pieces` contiguous pieces of nearly equal length (none empty), of which
// `jobs` run at once: the processors are shared among those as evenly as whole numbers allow (each
// at least one).
std::vector<Piece> planPieces(int64_t frames, int32_t pieces, int32_t jobs, int32_t processors);

// How many pieces a range is cut into for jobs processes: one each for a short range, up to four
// each for a long one.
int32_t chosenPieces(int64_t frames, int32_t jobs);

// The processors this process may run on (its affinity mask), at least 1.
int32_t usableProcessors();

// How many processes pay for a range of frames on a machine with this many processors: one per
// processor, as long as every piece keeps enough frames to be worth its process's start-up.
int32_t chosenJobs(int64_t frames, int32_t processors);

struct ParallelRequest {
    const CaptureOptions* options = nullptr;
    // The command line as given (without the program name); every piece gets it with its own
    // --jobs 1, --piece and --out after it, so the later ones win.
    const std::vector<std::string>* args = nullptr;
    // For a video: the soundtrack, and where in it the range starts and how long it lasts.
    std::string soundtrackPath;
    double audioStart = 0.0;
    double duration = 0.0;
    int32_t jobs = 1;
};

// Renders the whole range; returns the process exit code (0 done, 1 failed, 130 interrupted).
int runParallelCapture(const ParallelRequest& request);

}  // namespace selvara
