/*
 * Tests CrashReporter by crashing a forked child and checking the child's wait status and
 * pendingReports from the parent. Each child sets up its signal handling before start, so the
 * tests show the reporter writes one report and then lets the process end as the earlier handling
 * dictates. Reports written by the child are found by the parent, so they live in the file system.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/foundation/FileManager.h"
#include "platform/kits/crash/CrashReporter.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Written from a signal handler, hence volatile sig_atomic_t.
volatile sig_atomic_t earlierHandlerRan = 0;

void earlierHandler(int) {
    earlierHandlerRan = 1;
    // The earlier handler decides how the process ends.
    _exit(42);
}

// Runs the crash in a child process; answers its wait status.
template <class Crash>
int inChild(Crash crash) {
    const pid_t pid = fork();
    if (pid == 0) {
        crash();
        // Reached only if the crash returns; _exit skips atexit handlers and test teardown in the
        // child, and the status then shows a normal exit 0.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class CrashReporterTest : public zvtest::PlatformTest {};

TEST_F(CrashReporterTest, FatalSignalWritesAReportAndEndsTheProcessAsBefore) {
    const int status = inChild([] {
        // Default action restored so that, after the report, the process still dies by SIGABRT as
        // checked below.
        signal(SIGABRT, SIG_DFL);
        kits::CrashReporter::shared().start();
        abort();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const auto reports = kits::CrashReporter::pendingReports();
    ASSERT_EQ(reports.size(), 1u);
    const auto text = foundation::FileManager::readFile(reports[0]);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("reason: Aborted"), std::string::npos);
    EXPECT_NE(text->find("backtrace:"), std::string::npos);
}

TEST_F(CrashReporterTest, HandlerInstalledBeforeStillRuns) {
    const int status = inChild([] {
        // The earlier handler ends the child with status 42; the report must still be written, so
        // the reporter does its part and then hands the signal on.
        signal(SIGSEGV, earlierHandler);
        kits::CrashReporter::shared().start();
        raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_EQ(kits::CrashReporter::pendingReports().size(), 1u);
}

TEST_F(CrashReporterTest, UncaughtExceptionIsReportedWithItsText) {
    const int status = inChild([] {
        signal(SIGABRT, SIG_DFL);
        kits::CrashReporter::shared().start();
        // An exception escaping a thread's function calls std::terminate, which aborts the
        // process, and the report must carry the exception's text.
        std::thread([] { throw std::runtime_error("disk on fire"); }).join();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto reports = kits::CrashReporter::pendingReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(foundation::FileManager::readFile(reports[0])->find("disk on fire"),
              std::string::npos);
}

}  // namespace
