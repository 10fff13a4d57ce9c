#pragma once
// Counts every heap allocation of the benchmark program: include it in exactly one source of
// each benchmark executable (it replaces the global operator new and delete).
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<uint64_t> allocations{0};
// Allocations so far.
inline uint64_t AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}
} // namespace bench

// NOTE: kept out of line, so the compiler never pairs an inlined malloc with a delete
// expression and warns about a mismatch that is exactly the replacement the standard allows.
[[gnu::noinline]] void* operator new(std::size_t size) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
