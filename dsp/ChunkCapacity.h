#pragma once

// Largest number of internal samples any stage handles in one call: the block
// driver cuts host blocks into chunks of at most this, and every smoother
// ramp covers a whole chunk.
inline constexpr int kChunkCapacity = 1024;
