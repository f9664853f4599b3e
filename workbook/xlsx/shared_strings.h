// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/byte_source.h"

namespace parvane {

class XmlScanner;

// Unpacked, the shared-strings part may hold this much: a full-height sheet of seven distinct
// 100-byte texts per row is about 750 MB, and every string's end offset then fits 32 bits.
inline constexpr std::uint64_t kMaxSharedStringsPartBytes = 1024ULL * 1024 * 1024;
// Strings in the table: one per row of a full-height sheet eight times over; the offsets of
// that many take 32 MiB.
inline constexpr std::size_t kMaxSharedStrings = 8 * 1048576;
// One string's decoded text: a cell holds at most 32,767 characters (up to 4 bytes each in
// UTF-8); allow eight times that for writers that do not keep to it.
inline constexpr std::size_t kMaxStringBytes = 8 * 32767 * 4;

// The workbook's table of strings, stored compactly: one arena of text and the offset where each
// string starts, with the arena's end after the last, so that a string is told by two
// neighbouring offsets without a test for the first.
class SharedStrings {
 public:
  std::size_t size() const { return starts_.size() - 1; }
  // Precondition: index < size().
  std::string_view at(std::size_t index) const { return texts().at(index); }
  std::size_t text_bytes() const { return arena_.size(); }

  // The table's texts as plain pointers, for a scan that reads thousands of indexes a row and holds
  // the table unchanged meanwhile: at() goes through the arena and the offsets' vector, whose
  // addresses a loop that stores bytes must load again at every cell. Valid until the table
  // changes.
  struct Texts {
    const char* arena;
    const std::uint32_t* starts;
    // Precondition: index < the table's size().
    std::string_view at(std::size_t index) const {
      return std::string_view(arena + starts[index], starts[index + 1] - starts[index]);
    }
  };
  Texts texts() const { return Texts{arena_.data(), starts_.data()}; }

  // Appends one string (tests make a table by hand this way).
  void push_back(std::string_view text);
  // Appends the text a reader wrote onto text_arena() since the last string as one string.
  std::string& text_arena() { return arena_; }
  void end_string() { starts_.push_back(static_cast<std::uint32_t>(arena_.size())); }
  void reserve(std::size_t strings) { starts_.reserve(strings + 1); }

 private:
  std::string arena_;
  std::vector<std::uint32_t> starts_ = std::vector<std::uint32_t>(1, 0);
};

// How the items of the table are read: the plain ones straight from the tokenizer's buffer and
// the rest by the tokenizer, or all by the tokenizer (tests and fuzzing show the two agree).
enum class StringItems { FastWhereTheyAllow, General };

// Reads the whole shared-strings part; throws FileError(file, part, ...).
SharedStrings ReadSharedStrings(ByteSource& source, const std::filesystem::path& file, const std::string& part,
                                StringItems items = StringItems::FastWhereTheyAllow);

// The same over the part already unpacked.
SharedStrings ReadSharedStrings(std::string_view xml, const std::filesystem::path& file, const std::string& part,
                                StringItems items = StringItems::FastWhereTheyAllow);

// The same over bytes already unpacked (fuzz targets, tests); errors name the part "xl/sharedStrings.xml".
SharedStrings ParseSharedStrings(std::string_view xml, StringItems items = StringItems::FastWhereTheyAllow);

// Reads the text of a string item (<si>, or a cell's <is>) just started in `scanner`, up to its
// end: plain <t>, or rich-text runs <r><t> joined, phonetic runs <rPh> left out, _xHHHH_ decoded.
// Appends onto `out`; fails when it grows past kMaxStringBytes.
void ReadStringItem(XmlScanner& scanner, std::string& out);

}  // namespace parvane
