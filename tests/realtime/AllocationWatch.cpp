/*
 * Replaces the process's allocation and pthread lock functions with versions that count, then
 * forward to the next definition, which ready() looks up through dlsym on first use. Counting is
 * switched per thread: a ScopedAllocationWatch zeroes the calling thread's counts and raises its
 * flag, and its destructor lowers the flag. Watches on one thread share that state, so they do not
 * nest: an inner one restarts the counts and ends the counting when it closes.
 */
#include "AllocationWatch.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>

namespace
{
// Thread-local, so work done by other threads while a watch is open does not reach its counts.
thread_local bool watching = false;
thread_local AllocationCounts counted;

void countAllocation()
{
    if (watching)
        ++counted.allocations;
}

void countLock()
{
    if (watching)
        ++counted.locks;
}

// The C library's allocator, found on first use. While dlsym itself asks for
// memory, a small static arena answers.
struct RealAllocator
{
    void* (*malloc) (size_t) = nullptr;
    void* (*calloc) (size_t, size_t) = nullptr;
    void* (*realloc) (void*, size_t) = nullptr;
    void* (*memalign) (size_t, size_t) = nullptr;
    void (*free) (void*) = nullptr;
    int (*mutexLock) (pthread_mutex_t*) = nullptr;
    int (*mutexTryLock) (pthread_mutex_t*) = nullptr;
    int (*readLock) (pthread_rwlock_t*) = nullptr;
    int (*writeLock) (pthread_rwlock_t*) = nullptr;
};

RealAllocator real;
// Set for the length of the lookup, so that an allocation made inside dlsym gets false from
// ready() instead of starting the lookup again.
bool resolving = false;
alignas (16) char arena[8192];
size_t arenaUsed = 0;

// Arena blocks are unknown to the real allocator, so free and realloc must recognise them before
// forwarding.
bool inArena (const void* pointer)
{
    return pointer >= static_cast<const void*> (arena) && pointer < static_cast<const void*> (arena + sizeof (arena));
}

void* arenaAllocate (size_t size)
{
    // Rounds the start up to the next multiple of 16: with 20 bytes used, a 10-byte request starts
    // at 32 and leaves arenaUsed at 42. Space is not reclaimed.
    const size_t start = (arenaUsed + 15) & ~static_cast<size_t> (15);
    if (start + size > sizeof (arena))
        return nullptr;
    arenaUsed = start + size;
    return arena + start;
}

template <typename Function> Function lookUp (const char* name)
{
    // RTLD_NEXT skips the definitions below; finding those instead would make each one call
    // itself.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

// Returns false only to calls made during the lookup itself; from then on the first test answers.
bool ready()
{
    if (real.free != nullptr)
        return true;
    if (resolving)
        return false;
    resolving = true;
    real.malloc = lookUp<decltype (real.malloc)> ("malloc");
    real.calloc = lookUp<decltype (real.calloc)> ("calloc");
    real.realloc = lookUp<decltype (real.realloc)> ("realloc");
    real.memalign = lookUp<decltype (real.memalign)> ("memalign");
    real.mutexLock = lookUp<decltype (real.mutexLock)> ("pthread_mutex_lock");
    real.mutexTryLock = lookUp<decltype (real.mutexTryLock)> ("pthread_mutex_trylock");
    real.readLock = lookUp<decltype (real.readLock)> ("pthread_rwlock_rdlock");
    real.writeLock = lookUp<decltype (real.writeLock)> ("pthread_rwlock_wrlock");
    real.free = lookUp<decltype (real.free)> ("free"); // last: it marks the lookup complete
    resolving = false;
    return true;
}
} // namespace

ScopedAllocationWatch::ScopedAllocationWatch()
{
    counted = {};
    watching = true;
}

ScopedAllocationWatch::~ScopedAllocationWatch()
{
    watching = false;
}

AllocationCounts ScopedAllocationWatch::counts() const
{
    return counted;
}

extern "C"
{
    void* malloc (size_t size)
    {
        if (! ready())
            return arenaAllocate (size);
        countAllocation();
        return real.malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        if (! ready())
            return arenaAllocate (count * size); // the arena is zeroed static storage
        countAllocation();
        return real.calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        if (! ready() || inArena (pointer))
            return nullptr; // never asked for while resolving
        // A resize counts as one allocation and no deallocation, whether or not the block moves.
        countAllocation();
        return real.realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        if (! ready())
            return nullptr;
        countAllocation();
        return real.memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        // Counted once, inside memalign above.
        return memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        *result = memalign (alignment, size);
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }

    void free (void* pointer)
    {
        if (pointer == nullptr || inArena (pointer))
            return;
        if (watching)
            ++counted.deallocations;
        if (ready())
            real.free (pointer);
    }

    // While the lookup runs the process is still single-threaded, so a lock asked
    // for then can be granted without the real function.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        countLock();
        return ready() ? real.mutexLock (mutex) : 0;
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        // Counted before the outcome is known, so an attempt on a mutex that is already held
        // counts too.
        countLock();
        return ready() ? real.mutexTryLock (mutex) : 0;
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        countLock();
        return ready() ? real.readLock (lock) : 0;
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        countLock();
        return ready() ? real.writeLock (lock) : 0;
    }
}
