// SPDX-License-Identifier: MIT
// The worksheet XML alone through the pull scanner, with a fixed table of shared strings: no zip
// and no inflate, so many more inputs per second reach the cell and row code. Each input is
// scanned twice, alone and with workers reading rows ahead in blocks so small that rows cross
// them, one of the two from a source that lends as the inflating one does (the scan alone then
// reads 56 bytes at a time); ScanWorksheet promises the same rows, then the same error, either
// way. The scan alone runs once more with the byte searches looking at one byte at a time instead
// of 16 and every row and cell read the general way, none of the usual ones whole: the two must
// agree too.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "fuzz/lending_source.h"
#include "fuzz/row_checker.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/worksheet_row_builder.h"
#include "workbook/xlsx/worksheet_scan.h"
#include "workbook/xlsx/worksheet_usual_row.h"
#include "workbook/xlsx/xml_bytes.h"

namespace {

constexpr std::size_t kSalaryColumns = 7;

// The read-ahead shapes the scanner's tests use: blocks of 16 bytes (rows cross many), of 40
// with an overlap of 8 (most rows too long to be read ahead), and of 200 (a few rows each). One
// is chosen by the input's length, so a run repeats exactly and all three get inputs.
constexpr std::array<parvane::ScanThreads, 3> kAheadShapes = {
    parvane::ScanThreads{2, 16, 4096}, parvane::ScanThreads{3, 40, 8}, parvane::ScanThreads{1, 200, 1 << 16}};
// Lent in place, from two buffers of 56 bytes: blocks lie back to back in one buffer, cross from
// one to the next, and the loader waits for a buffer to come back.
constexpr std::size_t kLentBufferBytes = 56;
constexpr std::size_t kLentBuffers = 2;

// How much of two differing outcomes a finding prints.
constexpr std::size_t kShownOutcomeBytes = 2000;

const parvane::SharedStrings& Strings() {
  static const parvane::SharedStrings strings = [] {
    parvane::SharedStrings table;
    for (const char* text : {"ACME GMBH", "QUILLFEATHER", "MARGOT", "", "Ünïcødé ✓", "2019"}) table.push_back(text);
    return table;
  }();
  return strings;
}

const char* KindName(parvane::FileError::Kind kind) {
  switch (kind) {
    case parvane::FileError::Kind::Read: return "read";
    case parvane::FileError::Kind::Write: return "write";
    case parvane::FileError::Kind::Content: break;
  }
  return "content";
}

// The rows that hold cells (RowChecker sees that the others come in sequence), each cell's text
// by its length or its number by its bits, then the extent or the error, as one text.
// Read from a copy, or with `lent` lent in place.
std::string Outcome(std::string_view xml, const parvane::ScanThreads& threads, bool lent = false) {
  std::string out;
  parvane::fuzz::RowChecker checker(kSalaryColumns);
  parvane::MemorySource copied(xml);
  std::optional<parvane::fuzz::LendingSource> lending;
  if (lent) lending.emplace(xml, kLentBufferBytes, kLentBuffers);
  parvane::ByteSource& source = lending ? static_cast<parvane::ByteSource&>(*lending) : copied;
  try {
    const auto extent = parvane::ScanWorksheet(
        source, Strings(), parvane::DateSystem::From1900, kSalaryColumns,
        [&](const parvane::RowView& row) {
          checker(row);
          if (row.cells.empty()) return;
          out += std::to_string(row.index) + ":";
          for (const parvane::CellView& cell : row.cells) {
            if (cell.is_number) {
              std::uint64_t bits = 0;
              std::memcpy(&bits, &cell.number, sizeof bits);
              out += " n" + std::to_string(bits);
            } else {
              out += " t" + std::to_string(cell.text.size()) + ":";
              out += cell.text;
            }
          }
          out += "\n";
        },
        "", "xl/worksheets/sheet1.xml", threads);
    checker.check_extent(extent);
    out += "extent " + std::to_string(extent.row_count) + "x" + std::to_string(extent.column_count);
  } catch (const parvane::FileError& e) {
    // A refused part is the expected end for most inputs; anything else escapes and is a finding.
    out +=
        std::string("error ") + KindName(e.kind()) + " " + e.file().string() + " | " + e.place() + " | " + e.problem();
  }
  if (lending && !lending->all_given_back()) parvane::fuzz::Broken("a scan kept bytes lent to it after it ended");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const parvane::ScanThreads& shape = kAheadShapes[size % kAheadShapes.size()];
  const bool lent = size / kAheadShapes.size() % 2 == 1;
  // Where the workers' blocks are copies, the scan alone reads from the lending source, 56 bytes
  // at a time, so that its rows are cut off where its buffer ends.
  const std::string alone = Outcome(xml, parvane::ScanThreads{0, 0, 0}, !lent);
  parvane::detail::SetVectorByteScans(false);
  parvane::detail::SetUsualCellsReadWhole(false);
  parvane::detail::SetUsualRowsReadWhole(false);
  const std::string bytewise = Outcome(xml, parvane::ScanThreads{0, 0, 0});
  parvane::detail::SetVectorByteScans(true);
  parvane::detail::SetUsualCellsReadWhole(true);
  parvane::detail::SetUsualRowsReadWhole(true);
  if (bytewise != alone) {
    std::fprintf(
        stderr,
        "16 bytes at a time, usual rows and cells whole:\n%.*s\none byte at a time, every row and cell the general "
        "way:\n%.*s\n",
        static_cast<int>(std::min(alone.size(), kShownOutcomeBytes)), alone.data(),
        static_cast<int>(std::min(bytewise.size(), kShownOutcomeBytes)), bytewise.data());
    parvane::fuzz::Broken(
        "the scan with byte-at-a-time searches and no usual-row or usual-cell shortcut differs from the fast one");
  }
  const std::string ahead = Outcome(xml, shape, lent);
  if (ahead != alone) {
    std::fprintf(stderr,
                 "read alone (%s):\n%.*s\nread ahead by %zu workers in blocks of %zu (overlap %zu), %s:\n%.*s\n",
                 lent ? "copied" : "56 bytes at a time", static_cast<int>(std::min(alone.size(), kShownOutcomeBytes)),
                 alone.data(), shape.workers, shape.block_bytes, shape.overlap_bytes, lent ? "lent in place" : "copied",
                 static_cast<int>(std::min(ahead.size(), kShownOutcomeBytes)), ahead.data());
    parvane::fuzz::Broken("a scan read ahead differs from the scan alone");
  }
  return 0;
}
