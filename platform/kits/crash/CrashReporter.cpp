/*
 * Installs handlers for five fatal signals and for std::terminate that write one crash report to a
 * file path fixed at start, then hand control on to what was installed before. start builds that
 * path, loads the unwinder early and saves the earlier handlers in a shared State under its mutex.
 * The handlers then read State without taking the lock. pendingReports lists the report folder for
 * files whose names start with "crash-".
 */
#include "platform/kits/crash/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

#include "platform/foundation/FileManager.h"

namespace kits {

namespace {

// kSignals and kSignalNames are parallel: entry i of one names the signal at entry i of the other.
constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// The reasons as strsignal() words them; strsignal itself may allocate.
constexpr std::array<const char*, kSignals.size()> kSignalNames = {
    "Segmentation fault", "Aborted", "Bus error", "Floating point exception",
    "Illegal instruction"};

// Everything the handler needs is prepared beforehand: a signal handler may
// not allocate.
struct State {
    std::mutex mutex;
    bool installed = false;
    std::array<struct sigaction, kSignals.size()> previous{};
    std::terminate_handler previousTerminate = nullptr;
    // The path is copied here at start; snprintf cuts a longer path to fit the buffer.
    char path[4096] = {};
    // Set by the first report; every later crash, on any thread, returns without writing.
    std::atomic<bool> writing{false};
};

State& state() {
    static State s;
    return s;
}

void writeText(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        // An error or a zero-byte write ends the loop; a partial write advances the pointer and
        // retries the rest.
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Writes the report once per process, whatever crashes first.
void writeReport(const char* reason) {
    auto& s = state();
    if (s.writing.exchange(true)) return;
    // O_TRUNC overwrites a file already at this path; mode 0600 leaves it readable by the owner
    // only.
    const int fd = ::open(s.path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    writeText(fd, "Crash report\nreason: ");
    writeText(fd, reason);
    writeText(fd, "\nbacktrace:\n");
    void* frames[64];
    // backtrace_symbols_fd writes straight to the descriptor, so no symbol array is allocated
    // here.
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

// Answers kSignals.size() for a signal not in the list, which callers read as unknown.
std::size_t signalIndex(int signal) {
    return static_cast<std::size_t>(std::find(kSignals.begin(), kSignals.end(), signal) -
                                    kSignals.begin());
}

void onSignal(int signal, siginfo_t* info, void* context) {
    const std::size_t i = signalIndex(signal);
    writeReport(i < kSignals.size() ? kSignalNames[i] : "signal");
    auto& s = state();
    // An unlisted signal has no saved action to chain to, so the report is all it gets.
    if (i >= kSignals.size()) return;
    const struct sigaction& before = s.previous[i];
    // The chain goes on: the earlier handler runs as it would have, and a
    // default action is re-raised so the process ends as it would have.
    ::sigaction(signal, &before, nullptr);
    // The earlier action's flags decide which of its two function fields is meaningful.
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(signal, info, context);
        return;
    }
    if (before.sa_handler == SIG_IGN) return;
    // Without SA_NODEFER the signal stays blocked while this handler runs, so the re-raised signal
    // is delivered once it returns.
    if (before.sa_handler == SIG_DFL) {
        ::raise(signal);
        return;
    }
    before.sa_handler(signal);
}

void onTerminate() {
    // onTerminate runs as a terminate handler, not inside a signal handler, so building a
    // std::string here is allowed.
    std::string reason = "uncaught exception";
    if (auto current = std::current_exception()) {
        try {
            // Rethrowing is the way to reach what(); an exception not derived from std::exception
            // keeps the plain reason.
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            reason += ": ";
            reason += e.what();
        } catch (...) {
        }
    }
    writeReport(reason.c_str());
    auto& s = state();
    // std::abort raises SIGABRT; onSignal then finds writing already set and only chains on, so no
    // second report is written.
    if (s.previousTerminate) s.previousTerminate();
    std::abort();
}

}  // namespace

CrashReporter& CrashReporter::shared() {
    static CrashReporter reporter;
    return reporter;
}

std::filesystem::path CrashReporter::reportDirectory() {
    return foundation::FileManager::cachesDirectory() / "CrashReports";
}

std::vector<std::filesystem::path> CrashReporter::pendingReports() {
    std::vector<std::filesystem::path> out;
    const auto dir = reportDirectory();
    for (const auto& name : foundation::FileManager::contentsOfDirectory(dir))
        if (name.rfind("crash-", 0) == 0) out.push_back(dir / name);
    std::sort(out.begin(), out.end());
    return out;
}

void CrashReporter::start() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.installed) return;
    const auto dir = reportDirectory();
    // If the folder cannot be made, open in the handler fails and that crash leaves no report.
    foundation::FileManager::createDirectory(dir);
    char name[64];
    // Example: time 5000 and pid 42 give "crash-5000-42.txt".
    std::snprintf(name, sizeof name, "crash-%ld-%d.txt", static_cast<long>(::time(nullptr)),
                  static_cast<int>(::getpid()));
    const std::string path = (dir / name).string();
    std::snprintf(s.path, sizeof s.path, "%s", path.c_str());
    // The first backtrace loads the unwinder, which allocates: not in the handler.
    void* warm[1];
    ::backtrace(warm, 1);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_sigaction = onSignal;
        // SA_ONSTACK runs the handler on an alternate signal stack when the thread has one, as a
        // stack overflow needs; the empty mask blocks no extra signals.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, &s.previous[i]);
    }
    s.previousTerminate = std::set_terminate(onTerminate);
    s.installed = true;
}

bool CrashReporter::isStarted() const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.installed;
}

}  // namespace kits
