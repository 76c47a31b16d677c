// Happens-before edges that the thread sanitizer cannot see by itself.
//
// The machine hands data between the GUI thread and the worker thread
// through QMutex and QThread (start and wait). Qt's own libraries are not
// built with the sanitizer, so the ordering that their locks and thread
// joins give is invisible to it. The few places where the machine relies on
// that ordering announce it here: a release before the hand-over, an acquire
// after it, both on the same address. Without the thread sanitizer these
// compile to nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define KV9_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV9_THREAD_SANITIZER 1
#endif
#endif

#ifdef KV9_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace sanitizer {

// Everything this thread did before is ordered before the matching Acquire.
inline void Release([[maybe_unused]] const void* edge)
{
#ifdef KV9_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(edge));
#endif
}

// Everything done before the matching Release is visible from here on.
inline void Acquire([[maybe_unused]] const void* edge)
{
#ifdef KV9_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(edge));
#endif
}

// While it lives, this thread's memory accesses are not checked. For Qt's
// own teardown of state that another thread last touched under a Qt lock:
// the ordering is there, the sanitizer only cannot see it.
class UncheckedScope
{
public:
    UncheckedScope()
    {
#ifdef KV9_THREAD_SANITIZER
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
    }
    ~UncheckedScope()
    {
#ifdef KV9_THREAD_SANITIZER
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
    }
    UncheckedScope(const UncheckedScope&) = delete;
    UncheckedScope& operator=(const UncheckedScope&) = delete;
};

} // namespace sanitizer
