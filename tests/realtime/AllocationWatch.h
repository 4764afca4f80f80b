#pragma once

#include <cstdint>

// Counts heap allocations, frees and mutex locks made by the calling thread
// while a watch is open. The counting versions of malloc and friends and of
// the pthread lock calls are linked into this test executable only.
struct AllocationCounts
{
    std::int64_t allocations = 0;
    std::int64_t deallocations = 0;
    std::int64_t locks = 0;
};

class ScopedAllocationWatch
{
public:
    ScopedAllocationWatch();
    ~ScopedAllocationWatch();

    AllocationCounts counts() const;

    ScopedAllocationWatch (const ScopedAllocationWatch&) = delete;
    ScopedAllocationWatch& operator= (const ScopedAllocationWatch&) = delete;
};
