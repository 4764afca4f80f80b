#include "dsp/PatternModulator.h"

#include "dsp/OnePole.h"

#include <string_view>

StepPatternTable makeStepPatternTable()
{
    static constexpr std::array<std::string_view, kNumStepPatterns> steps{
        "11",
        "10",
        "100",
        "1000",
        "1100",
        "10101",
        "11100",
        "1010110",
        "11011010",
        "1001001000101000",
        "101010100100100101010",
        "011101100110000101110011011010000110010101101100",
        "011011010110010101101100011101100110100101110010",
    };

    StepPatternTable table;
    for (size_t p = 0; p < steps.size(); ++p)
        for (const char step : steps[p])
            table[p].push_back (step == '1' ? 1.0f : 0.0f);
    return table;
}

void PatternModulator::prepare (float internalRate)
{
    inverseRate = 1.0f / internalRate;
    rateSmoother.prepare (internalRate);
    widthSmoother.prepare (internalRate);
    outputSmoothingRate = internalRate;
    outputSmoothingCoefficient = onePoleCoefficient (kOutputSmoothingHz, internalRate);
}
