// SPDX-License-Identifier: MIT
#include "workbook/xls/biff_sst.h"

#include <algorithm>

#include "workbook/file_error.h"
#include "workbook/xls/biff_text.h"

namespace parvane::biff {
namespace {

// cstTotal and cstUnique, four bytes each, before the first string.
constexpr std::size_t kSstHeaderBytes = 8;

constexpr const char* kCutOffProblem = "the shared-string table is cut off";

}  // namespace

std::vector<std::string> ReadSharedStringTable(std::span<const Record> records, const std::filesystem::path& file) {
  RequireAtLeast(file, records.front(), kSstHeaderBytes);
  ContinuedRecord in(records);
  in.Take(4);
  const std::uint32_t unique = Le32(in.Take(4), 0);
  std::size_t bytes = 0;
  for (const Record& record : records) bytes += record.data.size();
  // The count is the file's claim: every string takes at least its header, so no more than that
  // many fit in the records.
  std::vector<std::string> strings;
  strings.reserve(std::min<std::size_t>(unique, bytes / kStringHeaderSize));
  for (std::uint32_t i = 0; i < unique; ++i) {
    const auto error = [&](const char* problem) {
      return ReadError(file, RecordPlace(in.record()) + ", shared string " + std::to_string(i + 1), problem);
    };
    // The count is an upper bound, not a promise: one writer declares thousands of strings more
    // than it saves. The table ends where its records do, between two strings; a cell pointing
    // past it is refused when it is read.
    if (!in.SkipUsedUp()) break;
    if (in.left() < kStringHeaderSize) throw error(kCutOffProblem);
    const auto header = in.Take(kStringHeaderSize);
    const std::size_t characters = Le16(header, 0);
    const std::uint8_t flags = header[2];
    const std::size_t extra = ExtraFieldBytes(flags);
    if (in.left() < extra) throw error(kCutOffProblem);
    const auto fields = in.Take(extra);
    const std::size_t runs = flags & kRichTextFlag ? Le16(fields, 0) : 0;
    const std::size_t phonetic =
        flags & kPhoneticFlag ? Le32(fields, flags & kRichTextFlag ? kRichRunCountBytes : 0) : 0;
    std::string& text = strings.emplace_back();
    switch (in.ReadCharacters(characters, flags, text)) {
      case TextEnd::kRead: break;
      case TextEnd::kCutOff: throw error(kCutOffProblem);
      case TextEnd::kLoneSurrogate: throw error(kLoneSurrogateProblem);
    }
    // Formatting runs and phonetic text go on across records without flag bytes of their own.
    if (!in.Skip(runs * kRichRunBytes) || !in.Skip(phonetic)) throw error(kCutOffProblem);
  }
  return strings;
}

}  // namespace parvane::biff
