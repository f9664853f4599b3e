// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "workbook/xls/biff_format.h"
#include "workbook/xls/biff_record_stream.h"
#include "workbook/xls/code_page_decoder.h"

namespace parvane::biff {

// How the texts of a workbook are stored: BIFF8 as above, BIFF5 as bytes of the code page.
struct TextCoding {
  Version version = Version::kBiff8;
  const CodePageDecoder* code_page = nullptr;  // BIFF5 only
};

// UTF-16 code units to UTF-8. A surrogate pair may arrive over two records.
class Utf16Appender {
 public:
  explicit Utf16Appender(std::string& out) : out_(out) {}
  // False for a low surrogate without its high one, or a high one not followed by a low one.
  bool Put(std::uint16_t unit);
  // False when the text ends on a high surrogate.
  bool Finish() const { return pending_high_ == 0; }

 private:
  std::string& out_;
  std::uint16_t pending_high_ = 0;
};

constexpr const char* kLoneSurrogateProblem = "a text holds an unpaired UTF-16 surrogate";

// A text that lies in one record from `at` on: its character count of `count_bytes` (1 or 2),
// then, in BIFF8, its flags (rich-text and phonetic fields are passed over), then the
// characters; what follows them is left to the caller. Throws FileError naming the record when
// the record is too short or the text is not valid in its coding.
std::string ReadText(const std::filesystem::path& file, const Record& record, std::size_t at, std::size_t count_bytes,
                     const TextCoding& coding);

enum class TextEnd { kRead, kCutOff, kLoneSurrogate };

// A record followed by its CONTINUE records, read as one run of bytes, except that a BIFF8
// text's characters start each new record with a flag byte of their own.
class ContinuedRecord {
 public:
  explicit ContinuedRecord(std::span<const Record> records) : records_(records) {}

  // The record where reading stands, for errors.
  const Record& record() const { return records_[index_]; }
  std::size_t left() const { return records_[index_].data.size() - at_; }
  // The next `bytes` of this record; the caller has checked left().
  std::span<const std::uint8_t> Take(std::size_t bytes);
  // Moves to the start of the next record while this one is used up; false when none is left.
  bool SkipUsedUp();
  // Passes over `bytes` in this and the following records; false when they end first.
  bool Skip(std::size_t bytes);
  // Appends `characters` BIFF8 characters to `out` as UTF-8, the first with these flags.
  TextEnd ReadCharacters(std::size_t characters, std::uint8_t flags, std::string& out);

 private:
  std::span<const Record> records_;
  std::size_t index_ = 0;
  std::size_t at_ = 0;
};

}  // namespace parvane::biff
