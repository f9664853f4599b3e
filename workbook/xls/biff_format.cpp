// SPDX-License-Identifier: MIT
#include "workbook/xls/biff_format.h"

namespace parvane::biff {

// Maps a record id to the name that error messages print. The names are string literals, so a
// returned view stays valid for the whole run.
std::string_view RecordName(std::uint16_t id) {
  switch (id) {
    case kBofId: return "BOF";
    case kEofId: return "EOF";
    case kCodePageId: return "CODEPAGE";
    case kFilePassId: return "FILEPASS";
    case kBoundSheetId: return "BOUNDSHEET";
    case kSstId: return "SST";
    case kContinueId: return "CONTINUE";
    case kDimensionsId: return "DIMENSION";
    case kNumberId: return "NUMBER";
    case kLabelSstId: return "LABELSST";
    case kLabelId: return "LABEL";
    case kRStringId: return "RSTRING";
    case kRkId: return "RK";
    case kMulRkId: return "MULRK";
    case kFormulaId: return "FORMULA";
    case kStringId: return "STRING";
    case kBoolErrId: return "BOOLERR";
    case kBlankId: return "BLANK";
    case kMulBlankId: return "MULBLANK";
    case kWsBoolId: return "WSBOOL";
    case kArrayId: return "ARRAY";
    case kShrFmlaId: return "SHRFMLA";
    case kTableId: return "TABLE";
    // These share the name of kBofId, so the name alone does not tell the versions apart.
    case kBiff2BofId:
    case kBiff3BofId:
    case kBiff4BofId: return "BOF";
    // Ids such as kFontId land here, and RecordPlace then prints the number instead.
    default: return {};
  }
}

}  // namespace parvane::biff
