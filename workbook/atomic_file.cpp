// SPDX-License-Identifier: MIT
#include "workbook/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "workbook/file_error.h"

namespace parvane {
namespace {

// A file name may be 255 bytes long; the temporary one adds a dot, a dot and the random part.
constexpr std::size_t kMaxFileNameLength = 255;
constexpr int kTemporaryNameAttempts = 100;
// Hex digits of randomness in a temporary name: 48 bits, so that two saves never meet.
constexpr int kRandomDigits = 12;
// Read, write and run for owner, group and others; set-id and sticky bits are not carried over
// to a file this program wrote.
constexpr mode_t kPermissionBits = 0777;
// What a new file gets before the umask, as fopen gives it.
constexpr mode_t kNewFileMode = 0666;

[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

std::string Problem(std::error_code code) {
  switch (code.value()) {
    case ENOENT: return "the folder does not exist";
    case ENOTDIR: return "the folder's path names a file, not a folder";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "the disk is read-only";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EISDIR: return "a folder has the file's name";
    case ENAMETOOLONG: return "the file name is too long";
    case EFBIG: return "the file is larger than the system allows";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case EIO: return "the disk could not be written";
    default: return code.message();
  }
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& target, std::mt19937_64& random) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string suffix;
  std::uint64_t bits = random();
  for (int i = 0; i < kRandomDigits; ++i, bits >>= 4) suffix += kHex[bits & 0xF];
  std::string name = "." + target.filename().string() + "." + suffix;
  if (name.size() > kMaxFileNameLength) name = ".parvane-save." + suffix;
  return target.parent_path() / name;
}

// 0, or the errno of the step that failed. A replaced file keeps its permission bits (a report
// someone made private stays private); a new one gets `new_file_mode`.
int SetModeAndFlush(int fd, const std::filesystem::path& target, mode_t new_file_mode) {
  struct stat old_file {};
  const bool replaces = ::lstat(target.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode);
  if (::fchmod(fd, replaces ? old_file.st_mode & kPermissionBits : new_file_mode) != 0) return errno;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// A file of a fresh name beside the target, created empty (never one that exists) and removed
// again unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
      std::filesystem::path path = TemporaryPathFor(target, random);
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
      if (fd >= 0) {
        path_ = std::move(path);
        KeepWritable(fd);
        return;
      }
      if (errno != EEXIST) ThrowErrno("cannot create a temporary file");
    }
    throw std::system_error(EEXIST, std::generic_category(), "cannot find a free temporary file name");
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

  // Gives the file the permission bits of the regular file at `target`, if any, puts it on the
  // disk and renames it over `target`.
  void Replace(const std::filesystem::path& target) {
    // Opened afresh: the writer may have replaced the file it was given.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowErrno("cannot open the written file");
    const int failure = SetModeAndFlush(fd, target, created_mode_);
    if (::close(fd) != 0 && failure == 0) ThrowErrno("cannot close the file");
    if (failure != 0) throw std::system_error(failure, std::generic_category(), "cannot flush the file");
    std::filesystem::rename(path_, target);
    path_.clear();
  }

 private:
  // Remembers the mode the file was created with (the default, 0666 less the umask) and lets its
  // owner write it until it is replaced, since the writer opens it again by its path.
  void KeepWritable(int fd) {
    struct stat created {};
    const bool ok =
        ::fstat(fd, &created) == 0 && ::fchmod(fd, (created.st_mode & kPermissionBits) | S_IRUSR | S_IWUSR) == 0;
    const int saved_errno = errno;
    ::close(fd);
    if (!ok) {
      ::unlink(path_.c_str());
      throw std::system_error(saved_errno, std::generic_category(), "cannot prepare the temporary file");
    }
    created_mode_ = created.st_mode & kPermissionBits;
  }

  std::filesystem::path path_;
  mode_t created_mode_ = kNewFileMode;
};

}  // namespace

void SaveAtomically(const std::filesystem::path& path,
                    const std::function<void(const std::filesystem::path& temporary)>& write) {
  try {
    TemporaryFile temporary(path);
    write(temporary.path());
    temporary.Replace(path);
  } catch (const std::system_error& error) {
    throw WriteError(path, "", Problem(error.code()));
  }
}

}  // namespace parvane
