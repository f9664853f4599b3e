// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>

namespace parvane {

// Replaces `path` with what `write` writes, all or nothing. `write` is given the path of a fresh
// temporary file beside `path` (same folder, so the rename cannot cross file systems), which it
// writes by that path. Only once `write` has returned is the file given the permission bits of the
// regular file it replaces (or kept at the default for a new one; set-id and sticky bits are never
// carried over), flushed to the disk and renamed over `path`; a symbolic link at `path` is
// replaced by the file, as rename does. On any failure the temporary file is removed and whatever
// was at `path` stays as it was. A FileError thrown by `write` passes through as it is; a failure
// of the system's file calls becomes a FileError (Kind::Write) naming `path`, its problem in plain
// words ("the folder does not exist", "the disk is full"); any other exception passes through.
void SaveAtomically(const std::filesystem::path& path,
                    const std::function<void(const std::filesystem::path& temporary)>& write);

}  // namespace parvane
