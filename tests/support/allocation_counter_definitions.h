#pragma once
// The counting operator new and delete (see allocation_counter.h). Include this in one source
// file of a test binary, a file that holds nothing else.
#include "support/allocation_counter.h"

#if ENGINE_COUNTS_ALLOCATIONS

#include <atomic>
#include <cstdlib>
#include <new>

namespace engine::testing {
namespace {
std::atomic<long long> g_allocations{0};
} // namespace

long long AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}
} // namespace engine::testing

// NOTE: in a source of their own, so the compiler never sees malloc and free paired with new
// and delete in one function.
void* operator new(std::size_t size) {
    engine::testing::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

#endif
