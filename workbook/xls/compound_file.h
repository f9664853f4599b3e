// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parvane {

// The OLE2 compound file around an .xls workbook: one stream of the given name ("Workbook").

// Whether `head`, a file's first bytes, starts with the signature of every compound file.
bool LooksLikeCompoundFile(std::span<const std::uint8_t> head);

struct CompoundStream {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> CompoundFileBytes(std::string_view stream_name, std::span<const std::uint8_t> stream);
// The same with several streams side by side under the root, as other programs' files hold them.
std::vector<std::uint8_t> CompoundFileBytes(std::span<const CompoundStream> streams);

// Writes the compound file into the file at `path`, replacing what it held, in place (make it a
// temporary file to replace another atomically). Throws std::system_error carrying the system's
// reason when the file cannot be written.
void WriteCompoundFile(const std::filesystem::path& path, std::string_view stream_name,
                       std::span<const std::uint8_t> stream);

// The first of the named streams directly under the root of the compound file held in `file`
// (names compared ignoring case, as the format does), read whole, or nothing when it holds none
// of them. Throws FileError (Kind::Read) naming `path`: "not a compound file", or "corrupt
// compound file: …" saying what does not hold together.
std::optional<CompoundStream> ReadCompoundFileStream(std::span<const std::uint8_t> file,
                                                     const std::filesystem::path& path,
                                                     std::span<const std::string_view> names);

}  // namespace parvane
