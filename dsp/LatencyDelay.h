#pragma once

#include <algorithm>
#include <array>

// Delays one channel by a few samples, up to `capacity`: what a bypassed
// plug-in plays so that it stays in time with the latency it reports.
template <int capacity> class LatencyDelay
{
public:
    // Sets the delay (0 to capacity samples) and clears the line.
    void setDelay (int delaySamples) noexcept
    {
        delay = std::clamp (delaySamples, 0, capacity);
        reset();
    }

    void reset() noexcept
    {
        line.fill (0.0f);
        position = 0;
    }

    // Replaces samples by the samples `delay` earlier in the stream.
    void process (float* samples, int numSamples) noexcept
    {
        if (delay == 0)
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            auto& slot = line[static_cast<size_t> (position)];
            const float delayed = slot;
            slot = samples[i];
            samples[i] = delayed;
            position = position + 1 == delay ? 0 : position + 1;
        }
    }

    // Takes samples into the line without playing them: only the last
    // `delay` of a block can ever be heard.
    void push (const float* samples, int numSamples) noexcept
    {
        if (numSamples >= delay)
        {
            // The line becomes the block's last `delay` samples, oldest first.
            std::copy_n (samples + numSamples - delay, delay, line.begin());
            position = 0;
            return;
        }
        const int first = std::max (0, numSamples - delay);
        for (int i = first; i < numSamples; ++i)
        {
            line[static_cast<size_t> (position)] = samples[i];
            position = position + 1 == delay ? 0 : position + 1;
        }
    }

private:
    std::array<float, static_cast<size_t> (capacity)> line{};
    int delay = 0;
    int position = 0;
};
