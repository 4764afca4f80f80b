// Runs the stereo filter (or the whole processor) of several builds in one
// process, block by block in turn on the same noise and cutoff sweep, and
// prints each one's time-stamp counter cycles per frame beside the first
// one's. Taking turns every block puts a change of clock speed on all of them
// alike, which keeps the ratios of one run within a few per cent where the
// absolute figures of separate runs wander by a third; a busy neighbour on a
// shared core can still move them between runs.
//
//   compare-filters avx|sse2 RATE BLOCK CHANNELS FILTER.so...

#include "Clocks.h"

#include <dlfcn.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using Create = void* (*)(float, int, int, int);
using Process = void (*) (void*, float*, float*, const float*, const float*, int);
using Destroy = void (*) (void*);

constexpr double kSeconds = 30.0;
constexpr unsigned kFlushDenormals = 0x8040;

struct Build
{
    void* filter;
    Process process;
    Destroy destroy;
    std::vector<float> left, right;
    double cycles = 0.0;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf (stderr, "usage: compare-filters avx|sse2 RATE BLOCK CHANNELS FILTER.so...\n");
        return 2;
    }
    // Denormals flushed to zero and read as zero, as on a host's audio thread.
    _mm_setcsr (_mm_getcsr() | kFlushDenormals);
    const int useAvx = std::strcmp (argv[1], "sse2") != 0;
    const auto rate = static_cast<float> (std::atof (argv[2]));
    const int blockSize = std::atoi (argv[3]);
    const int channels = std::atoi (argv[4]);
    const int blocks = static_cast<int> (kSeconds * rate) / blockSize;
    const auto frames = static_cast<size_t> (blocks) * static_cast<size_t> (blockSize);

    // Noise, and the cutoff swept from 8100 down to 100 Hz at the default
    // pattern's step rate, the right channel 1 % above the left.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> left (frames), right (frames), leftCutoffs (frames), rightCutoffs (frames);
    for (size_t i = 0; i < frames; ++i)
    {
        left[i] = noise (random);
        right[i] = noise (random);
        const double phase = std::fmod (static_cast<double> (i) * 6.581 / rate, 1.0);
        leftCutoffs[i] = 100.0f + 8000.0f * static_cast<float> (1.0 - phase);
        rightCutoffs[i] = leftCutoffs[i] * 1.01f;
    }

    std::vector<Build> builds;
    for (int a = 5; a < argc; ++a)
    {
        void* library = dlopen (argv[a], RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            std::fprintf (stderr, "%s\n", dlerror());
            return 1;
        }
        const auto create = reinterpret_cast<Create> (dlsym (library, "filterCreate"));
        void* filter = create (rate, useAvx, blockSize, channels);
        if (filter == nullptr)
        {
            std::fprintf (stderr, "%s: no filter with %d channel(s)\n", argv[a], channels);
            return 1;
        }
        builds.push_back ({ filter, reinterpret_cast<Process> (dlsym (library, "filterProcess")),
                            reinterpret_cast<Destroy> (dlsym (library, "filterDestroy")), left, right });
    }

    for (int b = 0; b < blocks; ++b)
    {
        const auto at = static_cast<size_t> (b) * static_cast<size_t> (blockSize);
        // Each block starts with another build.
        for (size_t turn = 0; turn < builds.size(); ++turn)
        {
            auto& build = builds[(turn + static_cast<size_t> (b)) % builds.size()];
            const auto start = timeStampCounter();
            build.process (build.filter, &build.left[at], &build.right[at], &leftCutoffs[at], &rightCutoffs[at],
                           blockSize);
            build.cycles += static_cast<double> (timeStampCounter() - start);
        }
    }

    std::printf ("%s form, %.0f Hz, %d-sample blocks, %d channel(s), %.0f s of noise\n", useAvx ? "AVX" : "SSE2", rate,
                 blockSize, channels, kSeconds);
    for (auto& build : builds)
    {
        std::printf ("build %zu %8.1f cycles/frame %6.2f\n", static_cast<size_t> (&build - builds.data()),
                     build.cycles / static_cast<double> (frames), build.cycles / builds.front().cycles);
        build.destroy (build.filter);
    }
    return 0;
}
