#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

// Managers start work on background threads (configuration, sign-in
// requests, uploads) that a test may leave running when it ends. Ending the
// process without running static destructors keeps those threads from
// touching objects that are being torn down; the results are printed by then.
int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(result);
}
