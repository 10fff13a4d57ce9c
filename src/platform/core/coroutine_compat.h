#pragma once
// The C++20 coroutine library, under its standard names. A standard library that still ships it
// only as the Coroutines TS (<experimental/coroutine>, as the web toolchain's does) gets the same
// names brought into std, which is where the compiler looks for them.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
