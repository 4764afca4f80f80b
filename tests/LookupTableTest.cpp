/*
 * Checks the control tables and the two ways of reading them, each step resting on the one before.
 * Stored entries are compared with listed values, then the single-value lookup with a plain
 * reference written here, and last the in-place array form with the single-value lookup. Controls
 * run from 0 to 1 over entries 0 to 100, and values outside that range are tested too.
 */
#include "dsp/LookupTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

TEST (LookupTableTest, TablesHoldTheirRoundedEntries)
{
    const struct
    {
        const char* name;
        const LookupTable& table;
        // Entry n belongs to control n / 100, so level gain entry 68 is the gain at 0.68. The
        // comparison is exact, so the tables must hold the rounded numbers themselves.
        std::vector<std::pair<size_t, float>> entries;
    } cases[] = {
        { "level gain", levelGainTable, { { 0, 0.0f }, { 1, 0.021f }, { 2, 0.022f }, { 68, 1.0f }, { 100, 6.31f } } },
        { "envelope time",
          envelopeTimeTable,
          { { 0, 1.0f }, { 1, 0.953f }, { 2, 0.925f }, { 10, 0.783f }, { 50, 0.373f }, { 100, 0.01f } } },
        { "step rate",
          stepRateTable,
          { { 0, 0.1f },
            { 1, 0.1f },
            { 2, 0.101f },
            { 10, 0.14f },
            { 25, 0.571f },
            { 50, 3.162f },
            { 66, 6.581f },
            { 100, 20.0f } } },
        { "cutoff",
          cutoffTable,
          { { 0, 0.0f },
            { 1, 0.08f },
            { 2, 0.517f },
            { 10, 39.905f },
            { 25, 473.661f },
            { 50, 3077.861f },
            { 75, 9198.042f },
            { 100, 20000.0f } } },
    };

    for (const auto& c : cases)
        for (const auto& [index, value] : c.entries)
            EXPECT_EQ (c.table[index], value) << c.name << " entry " << index;
}

TEST (LookupTableTest, InterpolatesAndHoldsTheEnds)
{
    const struct
    {
        // 0.505 scales to 50.5, halfway between entries 50 and 51, so each counts half.
        float x, expected;
    } cases[] = {
        { 0.5f, 3077.861f }, // on the grid
        { 0.505f, 0.5f * 3077.861f + 0.5f * cutoffTable[51] },
        { 1.0f, 20000.0f },
        { 1.7f, 20000.0f }, // above the end
        { 0.0f, 0.0f },
    };
    // The fixed part of the tolerance is needed where the expected value is 0 and the relative
    // part vanishes.
    for (const auto& c : cases)
        EXPECT_NEAR (lookup (cutoffTable, c.x), c.expected, c.expected * 1.0e-5f + 1.0e-4f) << c.x;
}

// The inline index must stay the clamped floor of the library version, also
// for the negative and large controls that extrapolate or hold the end.
TEST (LookupTableTest, IndexIsTheClampedFloorToTheBit)
{
    const auto reference = [] (const LookupTable& table, float x)
    {
        const float y = 100.0f * x;
        const int i = std::clamp (static_cast<int> (std::floor (y)), 0, 100);
        const int j = i < 100 ? i + 1 : 100;
        // The index is clamped but the fraction is not. Below zero this extrapolates: -0.01 gives
        // f = -1 and a cutoff of about -0.08. Past the end both entries are the last one, so their
        // weights, which sum to 1, give that entry back up to rounding.
        const float f = y - static_cast<float> (i);
        return f * table[static_cast<size_t> (j)] + (1.0f - f) * table[static_cast<size_t> (i)];
    };

    std::mt19937 random (3);
    std::uniform_real_distribution<float> control (-1.0f, 3.0f);
    for (int n = 0; n < 100000; ++n)
    {
        // Every second control is shrunk to between -0.01 and 0.03, which crowds the samples
        // around zero and the first grid points. The fixed seed makes a failure repeatable.
        const float x = control (random) * (n % 2 == 0 ? 1.0f : 0.01f);
        for (const auto* table : { &cutoffTable, &stepRateTable })
            ASSERT_EQ (lookup (*table, x), reference (*table, x)) << x;
    }
    // These values sit on or right beside grid points, where a wrongly rounded index would pick
    // the neighbouring entry.
    for (const float x : { -0.01f, -0.0f, 0.0099999f, 0.01f, 0.99f, 0.9999999f, 1.0f, 1.0000001f, 3.0f })
        EXPECT_EQ (lookup (cutoffTable, x), reference (cutoffTable, x)) << x;
}

// The vector form must give every value exactly what lookup gives, across the
// range, at the ends, for values that are no number, and in the tail of a
// length that is no multiple of four.
TEST (LookupTableTest, InPlaceLookupMatchesLookupToTheBit)
{
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<float> values{ -0.01f,     -0.0f, 0.0f,       0.0099999f, 0.01f,     0.505f,   0.99f,
                               0.9999999f, 1.0f,  1.0000001f, 3.0f,       -infinity, infinity, std::nanf ("") };
    std::mt19937 random (5);
    std::uniform_real_distribution<float> control (-0.5f, 1.5f);
    // With the 14 values above this makes 1015, which is 253 groups of four and a tail of three.
    for (int n = 0; n < 1001; ++n)
        values.push_back (control (random));

    for (const auto* table : { &cutoffTable, &stepRateTable })
    {
        // The lookup overwrites its array, so it works on a copy and `values` keeps the inputs for
        // the comparison.
        auto actual = values;
        lookupInPlace (*table, actual.data(), static_cast<int> (actual.size()));
        for (size_t i = 0; i < values.size(); ++i)
        {
            const float expected = lookup (*table, values[i]);
            // Not-a-number is unequal even to itself, so an equality check would fail on a correct
            // result.
            if (std::isnan (expected))
                EXPECT_TRUE (std::isnan (actual[i])) << values[i];
            else
                EXPECT_EQ (actual[i], expected) << values[i];
        }
    }
}
