#include "allocation_counter.h"

#if ENGINE_COUNTS_ALLOCATIONS

#include <cstdlib>
#include <new>

namespace {
long long g_allocations = 0;
} // namespace

namespace engine::testing {
long long AllocationCount() {
    return g_allocations;
}
} // namespace engine::testing

// NOTE: kept in their own file so the compiler never sees malloc and free paired with new and
// delete in one function.
void* operator new(std::size_t size) {
    ++g_allocations;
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
