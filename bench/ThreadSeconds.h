#pragma once

#include <ctime>

// CPU time of the calling thread in seconds: what the audio work itself cost,
// whatever else the machine runs.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}
