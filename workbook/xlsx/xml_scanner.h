// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/byte_source.h"

namespace parvane {

namespace detail {
enum class TagStep;
struct TagAttribute;
}  // namespace detail

// The longest single token (a tag with its attributes, or one run of text) the scanner holds:
// a spreadsheet cell keeps at most 32,767 characters, which even as character references
// (10 bytes each) stays near 330 KB; 16 MiB leaves room for other writers and still caps memory.
inline constexpr std::size_t kMaxXmlTokenBytes = 16 * 1024 * 1024;
// SpreadsheetML nests about ten deep (worksheet, sheetData, row, c, is, r, t, plus extensions);
// 256 allows any real writer and stops a file made only to exhaust the element stack.
inline constexpr std::size_t kMaxXmlDepth = 256;
// The root elements real writers save carry a few dozen namespace declarations at most.
inline constexpr std::size_t kMaxXmlAttributes = 256;

struct XmlAttribute {
  std::string_view name;   // as written, with any prefix
  std::string_view value;  // entities and character references decoded
};

// A small strict pull tokenizer for the SpreadsheetML parts of a package, over a rolling buffer:
// elements, attributes, text (entities, character references and CDATA decoded); comments and
// processing instructions skipped; a DTD refused (so no entity is ever declared or expanded).
// Malformed input throws FileError(file, part, "malformed XML: ...").
// Everything a token hands out is valid only until the next call to next().
class XmlScanner {
 public:
  enum class Token { StartElement, EndElement, Text, End };

  XmlScanner(ByteSource& source, std::filesystem::path file, std::string part);

  // An empty element <a/> comes as StartElement then EndElement. Text may come in several
  // tokens (around comments or CDATA): collect until the element ends.
  Token next();

  std::string_view name() const { return name_; }
  // The name without its prefix: "x:row" -> "row".
  std::string_view local_name() const { return local_name_; }
  std::span<const XmlAttribute> attributes() const { return attributes_; }
  // The unprefixed attribute of this name, or nullptr.
  const XmlAttribute* attribute(std::string_view name) const;
  std::string_view text() const { return text_; }
  // Open elements, counting the one just started and not the one just ended.
  std::size_t depth() const { return open_ends_.size(); }

  // Reads past the rest of the element just started, whatever it holds.
  void skip_element();
  // Reads the text of the element just started up to and including its end tag (elements inside
  // it are skipped). Valid until the next call; the common <v>123</v> costs no copy.
  std::string_view element_text();

  class Direct;
  // The direct access a reader's fast path has to the buffer between tokens.
  Direct direct();

  [[noreturn]] void fail(const std::string& problem) const;
  const std::filesystem::path& file() const { return file_; }
  const std::string& part() const { return part_; }

 private:
  enum class Markup { Token, Skipped, NeedMore };

  bool refill();
  void start();
  Markup scan_markup(Token& token);
  Markup scan_end_tag(std::size_t at);
  Markup scan_start_tag(std::size_t at);
  std::string_view scan_tag_name(std::size_t begin, std::size_t& colon) const;
  [[noreturn]] void refuse_tag(detail::TagStep step, std::string_view name, std::string_view attribute) const;
  void keep_attribute(std::string_view tag, const detail::TagAttribute& attribute);
  void open_element(std::string_view name, std::size_t colon, bool empty);
  Markup scan_special(std::size_t at, Token& token);
  bool scan_text(Token& token);
  std::string_view decoded(std::string_view raw, bool special);
  bool quick_element_text(std::string_view& text);
  Token finish();
  [[noreturn]] void malformed(const std::string& what) const;

  ByteSource& source_;
  std::filesystem::path file_;
  std::string part_;

  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::uint64_t base_ = 0;  // offset of buffer_[0] in the part
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::exception_ptr failure_;  // what the source threw, thrown again at every later read
  bool started_ = false;
  bool root_seen_ = false;
  bool pending_end_ = false;

  std::string open_names_;
  std::vector<std::uint32_t> open_ends_;

  std::string_view name_;
  std::string_view local_name_;
  std::string_view text_;
  std::string text_scratch_;
  std::string element_scratch_;
  std::vector<XmlAttribute> attributes_;
  std::vector<std::string> attribute_scratch_;
};

// Direct access for a reader's fast path over shapes it knows, between tokens. The caller takes
// bytes only as whole elements, ignorable white space between elements, or a start or end tag it
// checked as the tokenizer would, so the open elements stay as they were; anything else it
// leaves to next(). Views stay valid until the next call to ensure() or to the scanner's next().
class XmlScanner::Direct {
 public:
  // What is read and not yet taken (nothing while an empty element's end is still to come, or
  // before the first token).
  std::string_view buffered() const {
    if (s_.pending_end_ || !s_.started_) return {};
    return std::string_view(s_.buffer_.get() + s_.pos_, s_.end_ - s_.pos_);
  }
  // Reads on until `n` bytes are buffered; false when the part ends first or `n` is past the
  // longest token.
  bool ensure(std::size_t n);
  // Takes `n` bytes of whole elements or white space, at most what is buffered.
  void take(std::size_t n) { s_.pos_ += n; }
  // Takes `n` bytes of whole elements that may run past what is buffered (the caller read them
  // elsewhere).
  void skip(std::uint64_t n);
  // Takes a start tag of `n` bytes whose name, `name_bytes` long, follows its '<'; the element
  // is then open as if next() had read it (and its attributes are not kept).
  void take_start_tag(std::size_t n, std::size_t name_bytes);
  // The innermost open element's name, as written.
  std::string_view open_name() const {
    const std::size_t begin = s_.open_ends_.size() >= 2 ? s_.open_ends_[s_.open_ends_.size() - 2] : 0;
    return std::string_view(s_.open_names_).substr(begin);
  }
  // Takes the end tag, `n` bytes, of the innermost open element, checked by the caller.
  void take_end_tag(std::size_t n);
  // Where buffered() begins, counted in bytes from the start of the part.
  std::uint64_t offset() const { return s_.base_ + s_.pos_; }

 private:
  friend class XmlScanner;
  explicit Direct(XmlScanner& scanner) : s_(scanner) {}

  XmlScanner& s_;
};

inline XmlScanner::Direct XmlScanner::direct() { return Direct(*this); }

// Decodes the five entities and character references of `raw` onto `out` and turns line ends
// into '\n' as XML has it; throws through `scanner.fail` on a bad entity.
void AppendXmlText(const XmlScanner& scanner, std::string_view raw, std::string& out);

}  // namespace parvane
