#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace foundation {

namespace fs = std::filesystem;

namespace {

std::atomic<testing::BeforeRenameHook> beforeRenameHook{nullptr};

fs::path defaultHome() {
    const char* userHome = std::getenv("HOME");
    std::string base;
    if (userHome && *userHome) {
        base = userHome;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        base = pw->pw_dir;
    } else {
        base = "/tmp";
    }
    return fs::path(base) / ".local" / "share" / "zorvel";
}

fs::path ensured(fs::path dir) {
    FileManager::createDirectory(dir);
    return dir;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

namespace testing {
void setBeforeRenameHook(BeforeRenameHook hook) {
    beforeRenameHook.store(hook);
}
}  // namespace testing

fs::path FileManager::homeDirectory() {
    const char* home = std::getenv("ZORVEL_HOME");
    if (home && *home) return fs::path(home);
    return defaultHome();
}

fs::path FileManager::documentsDirectory() {
    return ensured(homeDirectory() / "Documents");
}

fs::path FileManager::cachesDirectory() {
    return ensured(homeDirectory() / "Library" / "Caches");
}

fs::path FileManager::preferencesDirectory() {
    return ensured(homeDirectory() / "Library" / "Preferences");
}

fs::path FileManager::temporaryDirectory() {
    return ensured(homeDirectory() / "tmp");
}

bool FileManager::fileExists(const Path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileManager::isDirectory(const Path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileManager::createDirectory(const Path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool FileManager::removeItem(const Path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec && !fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> FileManager::contentsOfDirectory(const Path& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint64_t> FileManager::fileSize(const Path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

std::uint64_t FileManager::totalSize(const Path& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return fileSize(path).value_or(0);
    std::uint64_t total = 0;
    for (fs::recursive_directory_iterator
             it(path, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (it->is_regular_file(entryError)) {
            auto size = it->file_size(entryError);
            if (!entryError) total += size;
        }
    }
    return total;
}

bool FileManager::copyItem(const Path& from, const Path& to) {
    std::error_code ec;
    if (!fs::exists(from, ec) || fs::exists(fs::symlink_status(to, ec))) return false;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    return !ec;
}

bool FileManager::moveItem(const Path& from, const Path& to) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec)))
        return false;
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) return false;
    if (!copyItem(from, to)) return false;
    return removeItem(from);
}

namespace {

// When the process started, in clock ticks since boot (/proc/<pid>/stat,
// field 22); none where it cannot be read. With the pid it names one run: a
// later run may get the same pid (process 1 of a container gets it every
// time), never the same pair.
std::optional<unsigned long long> startTimeOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!in || !std::getline(in, stat)) return std::nullopt;
    // The command name (field 2) may hold spaces and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field)) return std::nullopt;
    try {
        return std::stoull(field);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

unsigned long long ownStartTime() {
    static const unsigned long long start = startTimeOf(::getpid()).value_or(0);
    return start;
}

}  // namespace

// No other writer in this or another process, nor a later run with the same
// pid, picks the same name: ".<name>.tmp-<pid>-<start time>-<counter>".
fs::path FileManager::temporaryPathBeside(const Path& target) {
    static std::atomic<unsigned long> counter{0};
    std::ostringstream name;
    name << '.' << target.filename().string() << ".tmp-" << ::getpid() << '-' << ownStartTime()
         << '-' << ++counter;
    return target.parent_path() / name.str();
}

namespace {

// The run that wrote a temporary; start is none in the names of earlier
// versions, "<pid>-<counter>", and 0 where the start time was unknown.
struct Writer {
    pid_t pid;
    std::optional<unsigned long long> start;
};

// The writer when the name is one temporaryPathBeside gives (or gave).
std::optional<Writer> writerOfTemporary(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    const auto mark = name.rfind(".tmp-");
    if (mark == std::string::npos || mark == 0) return std::nullopt;
    std::vector<std::string> parts;
    std::istringstream tail(name.substr(mark + 5));
    for (std::string part; std::getline(tail, part, '-');) parts.push_back(part);
    auto digits = [](const std::string& s, std::size_t most) {
        return !s.empty() && s.size() <= most &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (parts.size() < 2 || parts.size() > 3 || name.back() == '-' || !digits(parts[0], 9) ||
        !digits(parts.back(), 20))
        return std::nullopt;
    Writer writer{static_cast<pid_t>(std::stol(parts[0])), std::nullopt};
    if (parts.size() == 3) {
        if (!digits(parts[1], 19)) return std::nullopt;
        writer.start = std::stoull(parts[1]);
    }
    return writer;
}

bool isRunning(const Writer& writer) {
    if (writer.pid == ::getpid())
        // This run names its files with its start time; any other name with
        // its pid is a killed run's.
        return writer.start == ownStartTime();
    if (::kill(writer.pid, 0) != 0 && errno == ESRCH) return false;
    // A live process with that pid is the writer unless it started at
    // another time (the pid was reused); unknown start times count as it.
    if (!writer.start || *writer.start == 0) return true;
    const auto start = startTimeOf(writer.pid);
    return !start || *start == *writer.start;
}

}  // namespace

void FileManager::removeStaleTemporaries(const Path& root) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // An entry that cannot be looked at is passed over; the walk goes on.
        std::error_code entry;
        if (it->is_symlink(entry) || !it->is_regular_file(entry)) continue;
        const auto writer = writerOfTemporary(it->path().filename().string());
        if (!writer || isRunning(*writer)) continue;
        fs::remove(it->path(), entry);
    }
}

bool FileManager::writeAtomically(const Path& path, std::string_view data, FileAccess access) {
    if (path.empty() || path.filename().empty()) return false;
    const fs::path dir = path.parent_path();
    if (!dir.empty() && !createDirectory(dir)) return false;

    const fs::path temporary = temporaryPathBeside(path);
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0644;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        if (auto hook = beforeRenameHook.load(); hook && !hook(temporary, path)) return false;
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    }
    // The directory is not synced: after a power cut the rename may be lost,
    // which leaves the previous file whole, never a part of the new one.
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

std::optional<std::string> FileManager::readFile(const Path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

bool FileManager::setAsideUnreadable(const Path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return false;
    Path aside = path;
    aside += ".unreadable";
    fs::rename(path, aside, ec);
    if (ec) return false;
    std::fprintf(stderr, "zorvel: %s could not be read; kept as %s\n", path.filename().c_str(),
                 aside.filename().c_str());
    return true;
}

}  // namespace foundation
