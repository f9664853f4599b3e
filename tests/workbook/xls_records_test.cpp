// SPDX-License-Identifier: MIT
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workbook/xls/biff8_record_writer.h"

namespace parvane {
namespace {

using biff::Stream;

// Turns bytes into text so that a failed comparison prints readable pairs: 0A 00 00 00 for an EOF
// record. A byte gives exactly two digits, so equal texts mean equal bytes.
std::string Hex(const Stream& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

// One record without its four-byte header; the size of data stands for the length field.
struct Record {
  std::uint16_t id;
  Stream data;
};

// Splits a stream into its records, failing the test when a length runs past the end.
std::vector<Record> Records(const Stream& stream) {
  std::vector<Record> records;
  for (std::size_t at = 0; at < stream.size();) {
    EXPECT_LE(at + 4, stream.size()) << "record header cut off at " << at;
    if (at + 4 > stream.size()) break;
    const auto id = static_cast<std::uint16_t>(stream[at] | stream[at + 1] << 8);
    const std::size_t size = stream[at + 2] | stream[at + 3] << 8;
    EXPECT_LE(at + 4 + size, stream.size()) << "record " << id << " at " << at << " runs past the end";
    if (at + 4 + size > stream.size()) break;
    EXPECT_LE(size, biff::kMaxRecordData) << "record " << id << " at " << at << " is too long";
    records.push_back({id, Stream(stream.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                  stream.begin() + static_cast<std::ptrdiff_t>(at + 4 + size))});
    at += 4 + size;
  }
  return records;
}

struct RecordCase {
  const char* name;
  std::function<void(Stream&)> append;
  // The complete record, header included, so a wrong length field fails the case as well as wrong
  // data.
  Stream bytes;
};

// gtest finds this overload through the namespace of RecordCase, so it has to stay beside the
// type. It prints the name in place of a dump of the object's bytes.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class XlsRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(XlsRecords, AppendsTheDocumentedBytes) {
  Stream out;
  GetParam().append(out);
  EXPECT_EQ(Hex(out), Hex(GetParam().bytes)) << GetParam().name << " record differs";
}

// Expected NUMBER record for row 1, column 2, so cases using it must append at that cell. The
// length 0x0E is 14: two bytes each for row, column and format, then eight for the value. It takes
// bits instead of a double so that a NaN can be stated exactly.
Stream NumberBytes(std::uint64_t bits) {
  Stream bytes = {0x03, 0x02, 0x0E, 0x00, 0x01, 0x00, 0x02, 0x00, 0x0F, 0x00};
  // Lowest byte first: 2019.0 is 0x409F8C0000000000 and ends the record as 00 00 00 00 00 8C 9F
  // 40.
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return bytes;
}

// A NaN with 0x123 in its low bits. Writing some other NaN would lose them, and comparing doubles
// could not show it, as a NaN is unequal even to itself.
constexpr std::uint64_t kNanWithPayload = 0x7FF8000000000123;

INSTANTIATE_TEST_SUITE_P(
    Biff8, XlsRecords,
    ::testing::Values(
        RecordCase{"BOF of the globals",
                   [](Stream& out) { biff::AppendBof(out, biff::SubstreamType::kGlobals); },
                   {0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00, 0xBB, 0x0D, 0xCC, 0x07, 0x00, 0x00, 0x00, 0x00,
                    0x06, 0x00, 0x00, 0x00}},
        RecordCase{"BOF of a worksheet",
                   [](Stream& out) { biff::AppendBof(out, biff::SubstreamType::kWorksheet); },
                   {0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x10, 0x00, 0xBB, 0x0D, 0xCC, 0x07, 0x00, 0x00, 0x00, 0x00,
                    0x06, 0x00, 0x00, 0x00}},
        RecordCase{"EOF", [](Stream& out) { biff::AppendEof(out); }, {0x0A, 0x00, 0x00, 0x00}},
        RecordCase{"CODEPAGE", [](Stream& out) { biff::AppendCodePage(out); }, {0x42, 0x00, 0x02, 0x00, 0xB0, 0x04}},
        RecordCase{"NUMBER 2019 at row 1, column 2",
                   [](Stream& out) { biff::AppendNumber(out, 1, 2, 2019); },
                   NumberBytes(std::bit_cast<std::uint64_t>(2019.0))},
        RecordCase{"NUMBER keeps the bits of a NaN",
                   [](Stream& out) { biff::AppendNumber(out, 1, 2, std::bit_cast<double>(kNanWithPayload)); },
                   NumberBytes(kNanWithPayload)},
        RecordCase{"NUMBER -infinity",
                   [](Stream& out) { biff::AppendNumber(out, 1, 2, -std::numeric_limits<double>::infinity()); },
                   NumberBytes(0xFFF0000000000000)},
        RecordCase{"LABELSST string 5 at row 3, column 4",
                   [](Stream& out) { biff::AppendLabelSst(out, 3, 4, 5); },
                   {0xFD, 0x00, 0x0A, 0x00, 0x03, 0x00, 0x04, 0x00, 0x0F, 0x00, 0x05, 0x00, 0x00, 0x00}},
        RecordCase{"BOUNDSHEET with a Latin-1 name, position patched",
                   [](Stream& out) {
                     const auto at = biff::AppendBoundSheet(out, u"Data");
                     biff::PatchBoundSheetPosition(out, at, 0x01020304);
                   },
                   {0x85, 0x00, 0x0C, 0x00, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x04, 0x00, 'D', 'a', 't', 'a'}},
        RecordCase{"BOUNDSHEET with a name beyond Latin-1",
                   [](Stream& out) { biff::AppendBoundSheet(out, u"\u6F22"); },
                   {0x85, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x22, 0x6F}},
        RecordCase{"SST of a compressed and a UTF-16 string",
                   [](Stream& out) {
                     const std::vector<std::u16string> strings = {u"ab", u"\u00E9\u6F22"};
                     biff::AppendSst(out, strings, 3);
                   },
                   {0xFC, 0x00, 0x14, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00,
                    0x00, 'a', 'b', 0x02, 0x00, 0x01, 0xE9, 0x00, 0x22, 0x6F}},
        RecordCase{"EXTSST of one bucket",
                   [](Stream& out) {
                     const std::vector<biff::SstPlace> places = {{100, 12}, {105, 17}};
                     biff::AppendExtSst(out, places);
                   },
                   {0xFF, 0x00, 0x0A, 0x00, 0x08, 0x00, 0x64, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00}},
        RecordCase{"DIMENSIONS",
                   [](Stream& out) { biff::AppendDimensions(out, 0, 5, 0, 9); },
                   {0x00, 0x02, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00,
                    0x00, 0x00}},
        RecordCase{"FILEPASS with XOR obfuscation",
                   [](Stream& out) { biff::AppendFilePass(out, 0x1234, 0x5678); },
                   {0x2F, 0x00, 0x06, 0x00, 0x00, 0x00, 0x34, 0x12, 0x78, 0x56}}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return "Case" + std::to_string(info.index); });

TEST(XlsRecords, StandardGlobalsHoldFourFontsTwentyOneXfsAndTheBuiltInStyles) {
  Stream out;
  biff::AppendStandardGlobals(out);
  std::map<std::uint16_t, int> counts;
  std::vector<Record> xfs;
  for (const Record& record : Records(out)) {
    ++counts[record.id];
    if (record.id == biff::kXfId) xfs.push_back(record);
  }
  EXPECT_EQ(
      counts,
      (std::map<std::uint16_t, int>{
          {biff::kCodePageId, 1}, {biff::kWindow1Id, 1}, {biff::kFontId, 4}, {biff::kXfId, 21}, {biff::kStyleId, 6}}))
      << "records of the standard globals differ";
  ASSERT_EQ(xfs.size(), 21u);
  for (std::size_t i = 0; i < xfs.size(); ++i) {
    const bool style = (xfs[i].data[4] & 0x04) != 0;
    EXPECT_EQ(style, i != biff::kDefaultCellXf) << "XF " << i << " has the wrong type";
  }
}

// The parts of a SST as a reader sees them: record id and size, in order.
std::vector<std::pair<std::uint16_t, std::size_t>> Layout(const Stream& stream) {
  // Sizes exclude the record headers. Going through Records also checks the lengths against the
  // stream and the record limit.
  std::vector<std::pair<std::uint16_t, std::size_t>> layout;
  for (const Record& record : Records(stream)) layout.emplace_back(record.id, record.data.size());
  return layout;
}

TEST(XlsRecords, SstGoesOnInContinueRecordsRepeatingTheOptionFlags) {
  struct SplitCase {
    const char* name;
    std::vector<std::u16string> strings;
    std::vector<std::pair<std::uint16_t, std::size_t>> layout;
    Stream continue_head;
  };
  // clang-format off
  const std::vector<SplitCase> cases = {
      {"a compressed string split in two", {std::u16string(9000, u'a')},
       {{biff::kSstId, 8224}, {biff::kContinueId, 1 + 787}}, {0x00, 'a', 'a'}},
      {"a UTF-16 string split between characters", {std::u16string(5000, u'\u6F22')},
       {{biff::kSstId, 8223}, {biff::kContinueId, 1 + 2 * 894}}, {0x01, 0x22, 0x6F}},
      {"a string header that would not fit starts the CONTINUE record",
       {std::u16string(8211, u'a'), u"xyz"},
       {{biff::kSstId, 8222}, {biff::kContinueId, 6}}, {0x03, 0x00, 0x00, 'x', 'y', 'z'}},
      {"a surrogate pair is not split",
       {std::u16string(4210, u'a'),
        [] {
          std::u16string text = u"b";
          for (int i = 0; i < 3000; ++i) text += u"\U0001F600";
          return text;
        }()},
       {{biff::kSstId, 8222}, {biff::kContinueId, 1 + 2 * (6001 - 1999)}}, {0x01, 0x3D, 0xD8, 0x00, 0xDE}},
      {"a string that would touch three records starts a CONTINUE record and touches two",
       {std::u16string(8000, u'a'), std::u16string(16000, u'b')},
       {{biff::kSstId, 8011}, {biff::kContinueId, 8224}, {biff::kContinueId, 1 + 7779}},
       {0x80, 0x3E, 0x00, 'b'}},
  };
  // clang-format on
  for (const SplitCase& split : cases) {
    Stream out;
    biff::AppendSst(out, split.strings, static_cast<std::uint32_t>(split.strings.size()));
    EXPECT_EQ(Layout(out), split.layout) << split.name << ": records differ";
    const auto records = Records(out);
    if (records.size() < 2) continue;
    const Stream& continued = records[1].data;
    const Stream head(continued.begin(), continued.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                 continued.size(), split.continue_head.size())));
    EXPECT_EQ(Hex(head), Hex(split.continue_head)) << split.name << ": CONTINUE record starts wrongly";
  }
}

TEST(XlsRecords, SstPlacesPointAtEachStringsHeader) {
  Stream out = {0xAA, 0xBB};  // the SST does not start the stream
  const std::vector<std::u16string> strings = {std::u16string(8300, u'a'), u"second", u"third"};
  const auto places = biff::AppendSst(out, strings, 3);
  ASSERT_EQ(places.size(), 3u);
  const std::vector<std::pair<std::uint32_t, std::uint16_t>> expected = {
      {2 + 4 + 8, 4 + 8}, {2 + 4 + 8224 + 4 + 1 + 87, 4 + 1 + 87}, {2 + 4 + 8224 + 4 + 1 + 87 + 9, 4 + 1 + 87 + 9}};
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(std::make_pair(places[i].stream_position, places[i].record_offset), expected[i])
        << "string " << i << " is placed wrongly";
    const std::size_t length = out[places[i].stream_position] | out[places[i].stream_position + 1] << 8;
    EXPECT_EQ(length, strings[i].size()) << "string " << i << ": no string header at its place";
  }
}

}  // namespace
}  // namespace parvane
