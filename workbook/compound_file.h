// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parvane {

// The OLE2 compound file around an .xls workbook: one stream of the given name ("Workbook").

std::vector<std::uint8_t> CompoundFileBytes(std::string_view stream_name, std::span<const std::uint8_t> stream);

// Writes the compound file into `file`, which must be open for writing and stays open, flushed.
// Throws std::system_error carrying the system's reason when the file cannot be written.
void WriteCompoundFile(std::FILE* file, std::string_view stream_name, std::span<const std::uint8_t> stream);

struct CompoundStream {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The first of the named streams the compound file at `path` holds, read whole with libgsf, or
// nothing when it holds none of them. Throws FileError (Kind::Read): "not a compound file",
// "corrupt compound file".
std::optional<CompoundStream> ReadCompoundFileStream(const std::filesystem::path& path,
                                                     std::span<const std::string_view> names);

}  // namespace parvane
