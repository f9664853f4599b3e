// SPDX-License-Identifier: MIT
#include "workbook/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace parvane {
namespace {

// Gives bytes a path, trying an anonymous memory file first and then a named temporary one, both
// filled by WriteAll. The descriptor stays open as long as the object, since the /proc path works
// only through it. `temporary_` tells the destructor whether there is a name to unlink.
bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A write may be partial: if 4 of 10 bytes are taken, the other 6 go round again.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

MemoryFile::MemoryFile(std::span<const std::uint8_t> bytes) {
#ifdef __linux__
  descriptor_ = ::memfd_create("fuzz-input", MFD_CLOEXEC);
  if (descriptor_ >= 0) {
    const std::filesystem::path named = "/proc/self/fd/" + std::to_string(descriptor_);
    // /proc may not be mounted, so the path is tested before it is relied on.
    if (WriteAll(descriptor_, bytes) && ::access(named.c_str(), R_OK) == 0) {
      path_ = named;
      return;
    }
    ::close(descriptor_);
  }
#endif
  std::string name = (std::filesystem::temp_directory_path() / "parvane-fuzz-XXXXXX").string();
  descriptor_ = ::mkstemp(name.data());
  if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "cannot make a temporary file");
  temporary_ = true;
  path_ = name;
  if (!WriteAll(descriptor_, bytes)) {
    // Saved first, as close and unlink may change errno; the destructor does not run when a
    // constructor throws, hence the cleanup here.
    const int error = errno;
    ::close(descriptor_);
    ::unlink(name.c_str());
    throw std::system_error(error, std::generic_category(), "cannot write the temporary file");
  }
}

MemoryFile::~MemoryFile() {
  if (temporary_) ::unlink(path_.c_str());
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace parvane
