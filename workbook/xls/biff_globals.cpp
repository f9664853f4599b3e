// SPDX-License-Identifier: MIT
#include "workbook/xls/biff_globals.h"

#include <unordered_map>

#include "workbook/file_error.h"
#include "workbook/xls/biff_bof.h"
#include "workbook/xls/biff_format.h"
#include "workbook/xls/biff_sst.h"
#include "workbook/xls/biff_text.h"

namespace parvane::biff {
namespace {

// The code page a BIFF5 workbook without a CODEPAGE record was written in: Excel's own default.
constexpr std::uint16_t kWindows1252 = 1252;

// WSBOOL's flag of a dialog sheet, which is a worksheet in BOUNDSHEET and BOF alike.
constexpr std::uint8_t kWsBoolDialogFlag = 0x10;

bool IsCellRecord(std::uint16_t id) {
  switch (id) {
    case kNumberId:
    case kLabelSstId:
    case kLabelId:
    case kRStringId:
    case kRkId:
    case kMulRkId:
    case kFormulaId:
    case kBoolErrId:
    case kBlankId:
    case kMulBlankId: return true;
    default: return false;
  }
}

class GlobalsReader {
 public:
  GlobalsReader(std::span<const std::uint8_t> stream, const std::filesystem::path& file)
      : stream_(stream), file_(file) {}

  Globals Read() {
    RecordCursor cursor(stream_, 0, file_);
    const auto first = cursor.Next();
    if (!first) throw ReadError(file_, "", "the workbook stream is empty");
    const Bof bof = ReadBof(file_, *first);
    constexpr auto kGlobalsType = static_cast<std::uint16_t>(SubstreamType::kGlobals);
    if (bof.type != kGlobalsType) {
      Fail(file_, *first,
           "the workbook stream does not start with the workbook globals (substream type " + std::to_string(bof.type) +
               ", expected " + std::to_string(kGlobalsType) + ")");
    }
    globals_.version = bof.version;
    bool ended = false;
    while (const auto record = cursor.Next()) {
      if (record->id == kEofId) {
        ended = true;
        break;
      }
      switch (record->id) {
        case kFilePassId: throw ReadError(file_, "", "the workbook is password-protected");
        case kCodePageId: ReadCodePage(*record); break;
        case kBoundSheetId: bound_sheets_.push_back(*record); break;
        case kSstId: ReadSst(*record, cursor); break;
        default: break;
      }
    }
    if (!ended) throw ReadError(file_, "workbook globals", "the globals end without an EOF record");
    if (globals_.version == Version::kBiff5) OpenCodePage();
    for (const Record& record : bound_sheets_) ReadBoundSheet(record);
    return std::move(globals_);
  }

 private:
  void ReadCodePage(const Record& record) {
    RequireAtLeast(file_, record, 2);
    code_page_ = Le16(record.data, 0);
    code_page_record_ = record;
  }

  void OpenCodePage() {
    // UTF-16, which only BIFF8 can mean: other spreadsheet programs read a BIFF5 workbook
    // claiming it as Windows-1252.
    const std::uint16_t wanted = code_page_ == kUtf16CodePage ? kWindows1252 : code_page_;
    globals_.code_page = CodePageDecoder::Open(wanted);
    if (!globals_.code_page) {
      Fail(file_, code_page_record_, "code page " + std::to_string(code_page_) + " is not supported");
    }
  }

  void ReadSst(const Record& sst, RecordCursor& cursor) {
    globals_.shared_strings = ReadSharedStringTable(cursor.WithContinues(sst), file_);
  }

  void ReadBoundSheet(const Record& record) {
    RequireAtLeast(file_, record, kBoundSheetNameAt);
    const std::size_t offset = Le32(record.data, 0);
    if (record.data[kBoundSheetTypeAt] != kBoundSheetWorksheet) return;
    std::string name = ReadText(file_, record, kBoundSheetNameAt, 1, globals_.text_coding());
    if (IsWorksheet(record, name, offset)) globals_.worksheets.push_back(SheetPlace{std::move(name), offset});
  }

  // Whether the substream at `offset` is a worksheet: its BOF says so and no WSBOOL record
  // before its cells marks it as a dialog sheet. Known per offset, so that however many
  // BOUNDSHEET records name one place it is looked at once.
  bool IsWorksheet(const Record& bound_sheet, const std::string& name, std::size_t offset) {
    if (const auto known = worksheet_at_.find(offset); known != worksheet_at_.end()) return known->second;
    RecordCursor cursor(stream_, offset, file_);
    const auto bof = offset < stream_.size() ? cursor.Next() : std::nullopt;
    if (!bof || !IsBof(*bof)) {
      Fail(file_, bound_sheet,
           "sheet '" + name + "' starts at offset " + std::to_string(offset) + ", where there is no BOF record");
    }
    bool worksheet = ReadBof(file_, *bof).type == static_cast<std::uint16_t>(SubstreamType::kWorksheet);
    while (worksheet) {
      const auto record = cursor.Next();
      if (!record || record->id == kEofId || IsBof(*record) || record->id == kDimensionsId ||
          IsCellRecord(record->id)) {
        break;
      }
      if (record->id == kWsBoolId) {
        RequireAtLeast(file_, *record, 1);
        worksheet = (record->data[0] & kWsBoolDialogFlag) == 0;
        break;
      }
    }
    worksheet_at_.emplace(offset, worksheet);
    return worksheet;
  }

  std::span<const std::uint8_t> stream_;
  const std::filesystem::path& file_;
  Globals globals_;
  std::vector<Record> bound_sheets_;
  std::uint16_t code_page_ = kWindows1252;
  Record code_page_record_;
  std::unordered_map<std::size_t, bool> worksheet_at_;
};

}  // namespace

Globals ReadGlobals(std::span<const std::uint8_t> stream, const std::filesystem::path& file) {
  return GlobalsReader(stream, file).Read();
}

}  // namespace parvane::biff
