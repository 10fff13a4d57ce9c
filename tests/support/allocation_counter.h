#pragma once
// Every operator new of a test binary that links the counter is counted, so a test can prove
// that a stretch of code allocates nothing. A binary links it by including
// "support/allocation_counter_definitions.h" in exactly one of its sources.
//
// NOTE: not under AddressSanitizer, whose own operator new some libraries keep calling; mixing
// the two is reported as a mismatch. Tests that count are left out of sanitizer builds.
#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_COUNTS_ALLOCATIONS 0
#else
#define ENGINE_COUNTS_ALLOCATIONS 1
#endif

namespace engine::testing {

// Allocations so far, on every thread.
long long AllocationCount();

} // namespace engine::testing
