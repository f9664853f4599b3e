// SPDX-License-Identifier: MIT
#include "workbook/xlsx/worksheet_fast_path.h"

namespace parvane::detail {
namespace {

// "</" and '>' around an end tag's name.
constexpr std::size_t kEndTagMarks = 3;

}  // namespace

// `bytes` is also written when the attributes end in Unknown or NeedMore, so it is a length to
// take only with Done.
Fast ReadFastRowStart(std::string_view view, FastTag& tag, std::size_t& bytes) {
  constexpr std::string_view kRow = "row";
  // Five bytes: '<', the name and the one byte after it.
  if (view.size() < kRow.size() + 2) return Fast::NeedMore;
  if (!StartsElement(view, kRow)) return Fast::Unknown;
  const char* p = view.data() + kRow.size() + 1;
  const char* stop = view.data() + view.size();
  const Fast result = ReadUsualRowAttributes(p, stop, tag) ? Fast::Done : ReadAnyAttributes(p, stop, tag);
  bytes = static_cast<std::size_t>(p - view.data());
  return result;
}

// A view shorter than the tightest form, six bytes for "</row>", gives NeedMore even if its bytes
// already differ; past that test the indexing below stays in range.
Fast ReadFastEndTag(std::string_view view, std::string_view name, std::size_t& bytes) {
  if (view.size() < name.size() + kEndTagMarks) return Fast::NeedMore;
  if (view[0] != '<' || view[1] != '/') return Fast::Unknown;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (view[i + 2] != name[i]) return Fast::Unknown;
  }
  const char* stop = view.data() + view.size();
  // XML allows white space before the '>', so "</row >" gives 7 bytes, while "</rows>" stops at
  // the 's' and is Unknown.
  const char* p = SkipSpace(view.data() + 2 + name.size(), stop);
  if (p >= stop) return Fast::NeedMore;
  if (*p != '>') return Fast::Unknown;
  bytes = static_cast<std::size_t>(p + 1 - view.data());
  return Fast::Done;
}

}  // namespace parvane::detail
