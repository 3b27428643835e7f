// Test helper: whether this build runs under a sanitizer. Their run-times
// map shadow memory beside the program's and give every allocation room of
// their own, so a test that limits or measures the process's memory cannot
// judge the program's own by it there.
#pragma once

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif
