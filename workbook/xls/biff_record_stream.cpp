// SPDX-License-Identifier: MIT
#include "workbook/xls/biff_record_stream.h"

#include <cstdio>

#include "workbook/file_error.h"
#include "workbook/xls/biff_format.h"

namespace parvane::biff {
// Walks a stream of length-prefixed records and turns malformed ones into errors that name the
// place. Peek does the parsing and the bounds checks, Next adds the move past the record, and
// WithContinues uses both to gather a record with its continuations. The size checks report
// through Fail, which takes the place from RecordPlace.
std::string RecordPlace(const Record& record) {
  const std::string_view name = RecordName(record.id);
  std::string place;
  if (name.empty()) {
    char id[8];
    std::snprintf(id, sizeof id, "0x%04X", record.id);
    place = std::string("record ") + id;
  } else {
    place = std::string(name) + " record";
  }
  return place + " at offset " + std::to_string(record.offset);
}

void Fail(const std::filesystem::path& file, const Record& record, const std::string& problem) {
  throw ReadError(file, RecordPlace(record), problem);
}

void RequireAtLeast(const std::filesystem::path& file, const Record& record, std::size_t bytes) {
  if (record.data.size() < bytes) {
    Fail(file, record,
         "the record holds " + std::to_string(record.data.size()) + " bytes, expected at least " +
             std::to_string(bytes));
  }
}

void RequireExactly(const std::filesystem::path& file, const Record& record, std::size_t bytes) {
  if (record.data.size() != bytes) {
    Fail(file, record,
         "the record holds " + std::to_string(record.data.size()) + " bytes, expected " + std::to_string(bytes));
  }
}

std::optional<Record> RecordCursor::Peek() const {
  // An offset beyond the end counts as the end too, which keeps the subtraction below from
  // wrapping around.
  if (offset_ >= stream_.size()) return std::nullopt;
  if (stream_.size() - offset_ < kRecordHeaderSize) {
    throw ReadError(file_, "offset " + std::to_string(offset_),
                    "a record header is cut off by the stream's end (" + std::to_string(stream_.size() - offset_) +
                        " of " + std::to_string(kRecordHeaderSize) + " bytes)");
  }
  Record record{Le16(stream_, offset_), offset_, {}};
  const std::size_t length = Le16(stream_, offset_ + 2);
  const std::size_t left = stream_.size() - offset_ - kRecordHeaderSize;
  // With 10 bytes left from the header on, a length of 6 passes and 7 throws. The data is still
  // empty here, but RecordPlace needs only id and offset.
  if (length > left) {
    Fail(file_, record,
         "the record claims " + std::to_string(length) + " bytes, the stream holds " + std::to_string(left) + " more");
  }
  record.data = stream_.subspan(offset_ + kRecordHeaderSize, length);
  return record;
}

std::vector<Record> RecordCursor::WithContinues(const Record& first) {
  std::vector<Record> records = {first};
  while (const auto next = Peek()) {
    if (next->id != kContinueId) break;
    // Peek() has just found a record here, so Next() cannot come back empty.
    records.push_back(*Next());
  }
  return records;
}

std::optional<Record> RecordCursor::Next() {
  auto record = Peek();
  // Even a record without data advances by 4 bytes, so a loop over Next() ends.
  if (record) offset_ += kRecordHeaderSize + record->data.size();
  return record;
}

}  // namespace parvane::biff
