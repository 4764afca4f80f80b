#include "dsp/LookupTable.h"

#include <algorithm>
#include <cmath>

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
