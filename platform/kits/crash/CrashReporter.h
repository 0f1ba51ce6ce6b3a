#pragma once

#include <filesystem>
#include <vector>

namespace kits {

// The crash reporter: once started, a fatal signal (segmentation fault,
// abort, bus error, arithmetic or illegal instruction) or an uncaught C++
// exception writes a report file into Library/Caches/CrashReports/ of the
// home it was started in, then hands the signal on to the handler that was
// installed before, so other tools (sanitizers, debuggers) still see it.
// Reports stay on the device: there is no crash service behind it.
class CrashReporter {
  public:
    static CrashReporter& shared();

    // Installs the handlers once; later calls do nothing.
    void start();
    bool isStarted() const;

    // The report folder of the current home, and the reports in it, oldest first.
    static std::filesystem::path reportDirectory();
    static std::vector<std::filesystem::path> pendingReports();

  private:
    CrashReporter() = default;
};

}  // namespace kits
