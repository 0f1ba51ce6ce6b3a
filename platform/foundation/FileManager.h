#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Who may read a file the app writes: OwnerOnly (mode 0600) for every file
// that holds a token or key.
enum class FileAccess { Shared, OwnerOnly };

// The app's files. The home is $ZORVEL_HOME (default ~/.local/share/zorvel),
// read on every call so a test can switch homes; the standard directories
// below it are created when asked for. Nothing here throws: failures are
// answered with false, none or zero.
class FileManager {
  public:
    using Path = std::filesystem::path;

    static Path homeDirectory();
    static Path documentsDirectory();    // Documents/
    static Path cachesDirectory();       // Library/Caches/
    static Path preferencesDirectory();  // Library/Preferences/
    static Path temporaryDirectory();    // tmp/

    static bool fileExists(const Path& path);
    static bool isDirectory(const Path& path);
    // Creates the directory and any missing parents; true when it exists afterwards.
    static bool createDirectory(const Path& path);
    // Removes a file or a directory with everything in it; true when nothing is left.
    static bool removeItem(const Path& path);
    // Names of the direct entries, sorted; empty when the directory cannot be listed.
    static std::vector<std::string> contentsOfDirectory(const Path& path);
    // A regular file's size in bytes; none for anything else.
    static std::optional<std::uint64_t> fileSize(const Path& path);
    // The bytes of every regular file below the path (the file's own size for a file).
    static std::uint64_t totalSize(const Path& path);
    // Copies a file or a directory tree; fails when the destination exists.
    static bool copyItem(const Path& from, const Path& to);
    // Renames, falling back to copy and remove across file systems; fails when
    // the destination exists.
    static bool moveItem(const Path& from, const Path& to);

    // Writes the whole file so that a reader sees the old content or the new,
    // never a part: a temporary file next to it, flushed to disk, then renamed
    // over it. Missing parent directories are created.
    static bool writeAtomically(const Path& path, std::string_view data,
                                FileAccess access = FileAccess::Shared);
    static std::optional<std::string> readFile(const Path& path);
    // A hidden name beside target that no other writer picks, for a file
    // written in steps and renamed over target once whole.
    static Path temporaryPathBeside(const Path& target);
    // Removes, anywhere below root, the temporary files of writes that a
    // process which no longer runs left behind when it was killed mid-write
    // (they may hold what the target holds, a sign-in token for one).
    static void removeStaleTemporaries(const Path& root);
    // A file that exists but cannot be read or understood is renamed to
    // "<name>.unreadable" beside it (replacing an older one), so the next
    // write does not replace what it held; said once on stderr, by file name
    // only. True when it was moved.
    static bool setAsideUnreadable(const Path& path);
};

namespace testing {
// Runs between the flushed temporary file and the rename of every atomic
// write; returning false stops the write there, as a crash would.
using BeforeRenameHook = bool (*)(const std::filesystem::path& temporary,
                                  const std::filesystem::path& target);
void setBeforeRenameHook(BeforeRenameHook hook);
}  // namespace testing

}  // namespace foundation
