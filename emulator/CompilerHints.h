// Hints to the compiler for the instruction engine's hot path.
//
// KRT_ALWAYS_INLINE: the few small functions that run at every emulated
// instruction (register file accessors, the arithmetic unit, the data
// access) stay inline whatever the compiler's size heuristics say; they
// would otherwise keep some out of line inside the large executors.
// Sanitizer builds check, they do not race: there the compiler's own choice
// keeps the instrumented build time reasonable (forced inline into each of
// the hundreds of runners, the instrumented data access made the CPU's
// runners take minutes and gigabytes to compile). gcc and clang say a
// sanitizer build differently; both count.
// KRT_NOINLINE: keeps a rarely taken path out of a function that runs at
// every instruction, so that the function stays small.
// KRT_ASSUME: tells the compiler a condition the decoder has established.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KRT_SANITIZER_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KRT_SANITIZER_BUILD 1
#endif

#if defined(KRT_SANITIZER_BUILD)
#define KRT_ALWAYS_INLINE inline
#elif defined(__GNUC__) || defined(__clang__)
#define KRT_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define KRT_ALWAYS_INLINE __forceinline
#else
#define KRT_ALWAYS_INLINE inline
#endif

#if defined(__GNUC__) || defined(__clang__)
#define KRT_NOINLINE __attribute__((noinline))
#define KRT_ASSUME(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            __builtin_unreachable();                                                               \
    } while (0)
#elif defined(_MSC_VER)
#define KRT_NOINLINE __declspec(noinline)
#define KRT_ASSUME(condition) __assume(condition)
#else
#define KRT_NOINLINE
#define KRT_ASSUME(condition) ((void)0)
#endif
