#pragma once
// Every operator new in the render test binary is counted, so a test can prove that a stretch
// of code allocates nothing.
//
// NOTE: not under AddressSanitizer, whose own operator new some libraries keep calling; mixing
// the two is reported as a mismatch. Tests that count are left out of sanitizer builds.
#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_COUNTS_ALLOCATIONS 0
#else
#define ENGINE_COUNTS_ALLOCATIONS 1
#endif

namespace engine::testing {

long long AllocationCount();

} // namespace engine::testing
