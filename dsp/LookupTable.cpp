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
    const Int4 last = Int4::splat (100);
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const Float4 y = c (100.0f) * Float4::load (values + i);
        // max puts 0 where y is no number, as lookup does.
        const Float4 bounded = min (max (y, c (0.0f)), c (100.0f));
        const Int4 index = truncate (bounded);
        const Int4 next = incrementBelow (index, last);
        const Float4 f = y - toFloat (index);

        alignas (16) std::int32_t at[4], atNext[4];
        index.store (at);
        next.store (atNext);
        const auto entries = [&] (const std::int32_t* indices)
        {
            const auto entry = [&] (int k) { return table[static_cast<std::size_t> (indices[k])]; };
            return Float4::set (entry (0), entry (1), entry (2), entry (3));
        };
        const Float4 result = f * entries (atNext) + (c (1.0f) - f) * entries (at);
        result.store (values + i);
    }
    for (; i < numSamples; ++i)
        values[i] = lookup (table, values[i]);
}
