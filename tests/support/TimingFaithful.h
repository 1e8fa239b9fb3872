#pragma once
// Whether this build's timing is the real one. Under ThreadSanitizer every
// step of a thread is many times slower and uneven, so a count that rests on
// when a peer's answer comes against the link's own pace (an answer set
// later than a wait by a pace measured a moment before) is printed there and
// held to its bound in the other builds. The thread checks are what that build is for.

namespace qtest {

// gcc says so with __SANITIZE_THREAD__, clang with __has_feature.
#if defined(__SANITIZE_THREAD__)
#define QTEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QTEST_THREAD_SANITIZER 1
#endif
#endif

#if defined(QTEST_THREAD_SANITIZER)
inline constexpr bool kTimingFaithful = false;
#else
inline constexpr bool kTimingFaithful = true;
#endif

}  // namespace qtest
