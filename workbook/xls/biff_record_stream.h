// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "workbook/xls/biff_format.h"

namespace parvane::biff {

// One record of a workbook stream: its id, where its header starts and its data.
struct Record {
  std::uint16_t id = 0;
  std::size_t offset = 0;
  std::span<const std::uint8_t> data;
};

// "SST record at offset 1234", or "record 0x1234 at offset 56" for a record without a name here.
std::string RecordPlace(const Record& record);

// Throws FileError (Kind::Read) naming the file and the record.
[[noreturn]] void Fail(const std::filesystem::path& file, const Record& record, const std::string& problem);
// Throws unless the record holds at least `bytes`: "the record holds 6 bytes, expected at least 8".
void RequireAtLeast(const std::filesystem::path& file, const Record& record, std::size_t bytes);
void RequireExactly(const std::filesystem::path& file, const Record& record, std::size_t bytes);

// The records of a workbook stream from one offset on, each checked to lie whole in the stream.
class RecordCursor {
 public:
  RecordCursor(std::span<const std::uint8_t> stream, std::size_t offset, const std::filesystem::path& file)
      : stream_(stream), offset_(offset), file_(file) {}

  // The next record, or nothing at the stream's end; throws FileError for a record cut off by it.
  std::optional<Record> Next();
  // The record Next() would return, without moving past it.
  std::optional<Record> Peek() const;
  // `first`, the record just taken, with the CONTINUE records that follow it, which are taken too.
  std::vector<Record> WithContinues(const Record& first);

  const std::filesystem::path& file() const { return file_; }

 private:
  std::span<const std::uint8_t> stream_;
  std::size_t offset_;
  const std::filesystem::path& file_;
};

}  // namespace parvane::biff
