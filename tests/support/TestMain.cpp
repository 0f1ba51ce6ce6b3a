#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

// A ThreadSanitizer build reads the repository's suppressions (races inside
// system libraries, not ours) and shows both stacks of a lock-order inversion.
#if defined(__SANITIZE_THREAD__) && defined(ZORVEL_TSAN_OPTIONS)
extern "C" const char* __tsan_default_options() {
    return ZORVEL_TSAN_OPTIONS;
}
#endif

// Managers start work on background threads (configuration, sign-in
// requests, uploads) that a test may leave running when it ends. Ending the
// process without running static destructors keeps those threads from
// touching objects that are being torn down; the results are printed by then.
// (_exit rather than _Exit: a sanitizer sees it and fails a run that reported.)
int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(result);
}
