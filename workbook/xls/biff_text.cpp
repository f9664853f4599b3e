// SPDX-License-Identifier: MIT
#include "workbook/xls/biff_text.h"

#include <algorithm>

#include "workbook/utf8.h"

namespace parvane::biff {
namespace {

// Turns the stored characters of BIFF texts into UTF-8. A text within one record goes through
// ReadText, while ContinuedRecord walks a record and its continuations with one shared position.
// Both send BIFF8 characters through Utf16Appender, which holds back a high surrogate until its
// partner arrives, so Finish must be asked once the last unit is in.
constexpr std::uint16_t kHighSurrogateFirst = 0xD800;
constexpr std::uint16_t kLowSurrogateFirst = 0xDC00;
constexpr std::uint16_t kLowSurrogateLast = 0xDFFF;

bool AppendUnits(std::span<const std::uint8_t> bytes, bool high_bytes, Utf16Appender& out) {
  // One-byte characters are UTF-16 units with a zero high byte: 0xE9 becomes U+00E9, whatever the
  // code page.
  if (!high_bytes) {
    for (const std::uint8_t b : bytes) {
      if (!out.Put(b)) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (!out.Put(Le16(bytes, i))) return false;
  }
  return true;
}

}  // namespace

bool Utf16Appender::Put(std::uint16_t unit) {
  const bool high = unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst;
  const bool low = unit >= kLowSurrogateFirst && unit <= kLowSurrogateLast;
  if (pending_high_ != 0) {
    if (!low) return false;
    // Each surrogate carries ten bits: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10 | 0x200) =
    // 0x1F600.
    AppendUtf8(0x10000 + ((static_cast<std::uint32_t>(pending_high_ - kHighSurrogateFirst) << 10) |
                          static_cast<std::uint32_t>(unit - kLowSurrogateFirst)),
               out_);
    pending_high_ = 0;
    return true;
  }
  if (low) return false;
  if (high) {
    pending_high_ = unit;
    return true;
  }
  AppendUtf8(unit, out_);
  return true;
}

std::string ReadText(const std::filesystem::path& file, const Record& record, std::size_t at, std::size_t count_bytes,
                     const TextCoding& coding) {
  const auto data = record.data;
  const bool biff8 = coding.version == Version::kBiff8;
  // Covers the count and, in BIFF8, the flag byte, so the later data.size() - at cannot wrap below
  // zero.
  RequireAtLeast(file, record, at + count_bytes + (biff8 ? 1 : 0));
  const std::size_t characters = count_bytes == 1 ? data[at] : Le16(data, at);
  at += count_bytes;
  std::string text;
  if (!biff8) {
    if (data.size() - at < characters) {
      Fail(file, record,
           "the text claims " + std::to_string(characters) + " characters, the record holds " +
               std::to_string(data.size() - at) + " bytes for them");
    }
    if (!coding.code_page->Append(data.subspan(at, characters), text)) {
      Fail(file, record,
           "a text does not read in the workbook's code page " + std::to_string(coding.code_page->code_page()));
    }
    return text;
  }
  const std::uint8_t flags = data[at++];
  const std::size_t extra = ExtraFieldBytes(flags);
  const std::size_t unit = flags & kHighByteFlag ? 2 : 1;
  // The extra fields are checked first so that the second subtraction cannot wrap. With 5 bytes
  // left, no extra fields and two-byte characters, 2 fit and a claim of 3 fails.
  if (data.size() - at < extra || (data.size() - at - extra) / unit < characters) {
    Fail(file, record,
         "the text claims " + std::to_string(characters) + " characters of " + std::to_string(unit) +
             " bytes, the record holds " + std::to_string(data.size() - std::min(data.size(), at + extra)) +
             " bytes for them");
  }
  at += extra;
  Utf16Appender out(text);
  if (!AppendUnits(data.subspan(at, characters * unit), unit == 2, out) || !out.Finish()) {
    Fail(file, record, kLoneSurrogateProblem);
  }
  return text;
}

std::span<const std::uint8_t> ContinuedRecord::Take(std::size_t bytes) {
  const auto taken = records_[index_].data.subspan(at_, bytes);
  at_ += bytes;
  return taken;
}

bool ContinuedRecord::SkipUsedUp() {
  // A loop, since continuation records may be empty. On false the position stays at the last
  // record's end.
  while (at_ == records_[index_].data.size()) {
    if (index_ + 1 == records_.size()) return false;
    ++index_;
    at_ = 0;
  }
  return true;
}

bool ContinuedRecord::Skip(std::size_t bytes) {
  while (bytes > 0) {
    // Leaves at least one byte in the current record, so every step makes progress.
    if (!SkipUsedUp()) return false;
    const std::size_t step = std::min(bytes, left());
    at_ += step;
    bytes -= step;
  }
  return true;
}

TextEnd ContinuedRecord::ReadCharacters(std::size_t characters, std::uint8_t flags, std::string& out) {
  // Lives across the whole loop, so a pair split between two records still joins.
  Utf16Appender text(out);
  while (true) {
    const std::size_t unit = flags & kHighByteFlag ? 2 : 1;
    const std::size_t taken = std::min(characters, left() / unit);
    if (!AppendUnits(Take(taken * unit), unit == 2, text)) return TextEnd::kLoneSurrogate;
    characters -= taken;
    // Stops before touching the next record: a flag byte is there only if characters remain.
    if (characters == 0) break;
    // The characters go on in the next CONTINUE record, after a flag byte of its own; a byte
    // left over from a two-byte character is passed over, as other readers do.
    if (index_ + 1 == records_.size() || records_[index_ + 1].data.empty()) return TextEnd::kCutOff;
    ++index_;
    at_ = 0;
    // The width may change here; only the high-byte flag counts now.
    flags = Take(1)[0];
  }
  return text.Finish() ? TextEnd::kRead : TextEnd::kLoneSurrogate;
}

}  // namespace parvane::biff
