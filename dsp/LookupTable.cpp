/*
 * Samples four control curves into 101-entry tables during static initialisation and reads them
 * back over whole buffers with linear interpolation. Entries lie 0.01 of the control apart, so a
 * value times 100 gives both index and fraction. Static initialisers in other source files must
 * not read the tables, as their order is not fixed.
 */
#include "dsp/LookupTable.h"

#include "dsp/Simd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
template <typename Curve> LookupTable makeRoundedTable (Curve curve)
{
    LookupTable table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<float> (std::round (curve (static_cast<double> (i) / 100.0) * 1000.0) / 1000.0);
    return table;
}
} // namespace

// Built once when the library loads, so that no audio callback ever builds one.
const LookupTable levelGainTable = []
{
    auto table = makeRoundedTable ([] (double x) { return std::pow (10.0, (x * 100.0 - 68.0) / 40.0); });
    // The formula alone would leave 10^(-68/40), about 0.02, here instead of silence.
    table[0] = 0.0f;
    return table;
}();

const LookupTable envelopeTimeTable = makeRoundedTable ([] (double x) { return 1.0 - 0.99 * std::pow (x, 0.66); });

const LookupTable stepRateTable = makeRoundedTable ([] (double x) { return 0.1 + 19.9 * std::pow (x, 2.7); });

const LookupTable cutoffTable = makeRoundedTable ([] (double x) { return 20000.0 * std::pow (x, 2.7); });

void lookupInPlace (const LookupTable& table, float* values, int numSamples) noexcept
{
    using namespace vashel::simd;
    const auto c = [] (float value) { return Float4::splat (value); };
    constexpr auto last = static_cast<std::int32_t> (std::tuple_size_v<LookupTable> - 1);
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const Float4 y = c (100.0f) * Float4::load (values + i);
        // max puts 0 where y is no number, as lookup does.
        const Float4 bounded = min (max (y, c (0.0f)), c (100.0f));
        // A control of 0.685 gives y = 68.5, so entries 68 and 69 each weigh one half.
        const Int4 index = truncate (bounded);
        const Float4 f = y - toFloat (index);
        Float4 at, next;
        readPairs (table.data(), index, last, at, next);
        const Float4 result = f * next + (c (1.0f) - f) * at;
        result.store (values + i);
    }
    // Up to three values remain when numSamples is no multiple of four.
    for (; i < numSamples; ++i)
        values[i] = lookup (table, values[i]);
}
