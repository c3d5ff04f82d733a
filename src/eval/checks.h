// The brain's own assert, QUINTET_ASSERT(condition): in the sanitizer and fuzz builds (where
// QUINTET_CHECKS is 1) a false condition prints its file, line and text to stderr and aborts; in
// the release builds it compiles to nothing and its condition is never evaluated. Those builds
// define NDEBUG, so the standard assert would be off in every one of them.
#pragma once

#ifndef QUINTET_CHECKS
#define QUINTET_CHECKS 0
#endif

#if QUINTET_CHECKS

#include <cstdio>
#include <cstdlib>

namespace quintet {

[[noreturn]] inline void assertionFailed(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace quintet

#define QUINTET_ASSERT(condition)       \
    ((condition) ? static_cast<void>(0) \
                 : ::quintet::assertionFailed(__FILE__, __LINE__, #condition))

#else

// sizeof keeps the names in the condition used, so that no build warns of a variable that only
// a check reads, and evaluates nothing.
#define QUINTET_ASSERT(condition) static_cast<void>(sizeof(!(condition)))

#endif
