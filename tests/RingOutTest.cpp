#include "dsp/RingOut.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (RingOutTest, LongerForMoreResonanceAndLowerCutoffsInfiniteWhereTheLadderOscillates)
{
    EXPECT_TRUE (std::isinf (RingOut::seconds (1.0f, 1000.0f)));
    EXPECT_TRUE (std::isinf (RingOut::seconds (1.0f, 0.0f)));

    const float cutoffs[] = { 0.0f, RingOut::kSlowestRingHz, 40.0f, 3000.0f };
    for (const float cutoff : cutoffs)
    {
        SCOPED_TRACE (cutoff);
        double previous = 0.0;
        for (int step = 0; step < 100; ++step)
        {
            const double seconds = RingOut::seconds (0.01f * static_cast<float> (step), cutoff);
            ASSERT_TRUE (std::isfinite (seconds)) << step;
            EXPECT_GE (seconds, previous) << step;
            previous = seconds;
        }
    }

    // The DC blocker's own decay sets the floor; below the slowest ring the
    // cutoff no longer matters.
    EXPECT_EQ (RingOut::seconds (0.0f, 3000.0f), RingOut::seconds (0.0f, 20000.0f));
    EXPECT_GT (RingOut::seconds (0.9f, 40.0f), RingOut::seconds (0.9f, 3000.0f));
    EXPECT_EQ (RingOut::seconds (0.9f, 0.0f), RingOut::seconds (0.9f, RingOut::kSlowestRingHz));
    // A host may rest a track with a short ring after well under a second.
    EXPECT_LT (RingOut::seconds (0.25f, 40.0f), 1.0);
}
