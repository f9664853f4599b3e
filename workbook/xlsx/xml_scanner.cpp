// SPDX-License-Identifier: MIT
#include "workbook/xlsx/xml_scanner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "workbook/file_error.h"
#include "workbook/utf8.h"
#include "workbook/xlsx/xml_bytes.h"
#include "workbook/xlsx/xml_start_tag.h"

namespace parvane {
namespace {

// Bytes asked of the source per read; the buffer grows past this only for a longer token.
constexpr std::size_t kReadBytes = 1024 * 1024;
// An entity longer than this ("&#x0010FFFF;" is 12) is malformed; stop looking for its ';'.
constexpr std::size_t kMaxEntityBytes = 12;
// Largest code point XML allows.
constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

bool AllSpace(std::string_view text) { return std::all_of(text.begin(), text.end(), IsXmlSpace); }

// The surrogates 0xD800 to 0xDFFF, 0xFFFE, 0xFFFF and every control character but tab, line feed
// and carriage return fall outside these ranges, so a reference such as &#0; or &#xD800; is
// refused before it is written as UTF-8.
bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= kMaxCodePoint);
}

// The entity body between '&' and ';' as a character; false when it is none XML knows.
bool DecodeEntity(std::string_view body, std::string& out) {
  if (body == "lt") return out.push_back('<'), true;
  if (body == "gt") return out.push_back('>'), true;
  if (body == "amp") return out.push_back('&'), true;
  if (body == "quot") return out.push_back('"'), true;
  if (body == "apos") return out.push_back('\''), true;
  // Besides the five names, a body must be '#' and at least one more byte. "#x41" is read as hex
  // digits "41", code 0x41, and gives 'A'; "#65" gives the same through base 10. An uppercase 'X'
  // is left among the decimal digits and fails there.
  if (body.size() < 2 || body[0] != '#') return false;
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  std::uint32_t code = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  // The number must fill the whole body: "#12a" stops early at 'a' and fails, and a value past 32
  // bits comes back as an error rather than wrapped round.
  if (error != std::errc() || end != digits.data() + digits.size() || !IsXmlChar(code)) return false;
  AppendUtf8(code, out);
  return true;
}

}  // namespace

// One pass from left to right that never reads its own output again: "&amp;lt;" gives the four
// characters "&lt;", and "&#13;" leaves a real carriage return that the line-end rule does not
// touch.
void AppendXmlText(const XmlScanner& scanner, std::string_view raw, std::string& out) {
  std::size_t i = 0;
  while (i < raw.size()) {
    const char c = raw[i];
    if (c == '&') {
      const std::size_t semicolon = raw.find(';', i + 1);
      const std::string_view body =
          semicolon == std::string_view::npos ? raw.substr(i + 1) : raw.substr(i + 1, semicolon - i - 1);
      if (semicolon == std::string_view::npos || body.size() > kMaxEntityBytes || !DecodeEntity(body, out)) {
        // This throws, so the step past the semicolon below runs only when one was found. The
        // message quotes at most 12 bytes of the entity, however long the text after a stray '&'
        // is.
        scanner.fail("malformed XML: bad entity &" + std::string(body.substr(0, kMaxEntityBytes)) +
                     (semicolon == std::string_view::npos ? "" : ";"));
      }
      i = semicolon + 1;
    } else if (c == '\r') {
      out.push_back('\n');
      // "\r\n" counts as one line end and a lone "\r" as another, so "a\r\nb\rc" becomes
      // "a\nb\nc".
      i += (i + 1 < raw.size() && raw[i + 1] == '\n') ? 2 : 1;
    } else {
      const std::size_t next = raw.find_first_of("&\r", i);
      const std::size_t stop = next == std::string_view::npos ? raw.size() : next;
      out.append(raw.substr(i, stop - i));
      i = stop;
    }
  }
}

XmlScanner::XmlScanner(ByteSource& source, std::filesystem::path file, std::string part)
    : source_(source),
      file_(std::move(file)),
      part_(std::move(part)),
      buffer_(new char[kReadBytes]),
      capacity_(kReadBytes) {
  attributes_.reserve(kMaxXmlAttributes);
  // Reserved whole, so the views into these strings never move while a tag is being read.
  attribute_scratch_.resize(kMaxXmlAttributes);
}

void XmlScanner::fail(const std::string& problem) const { throw ReadError(file_, part_, problem); }
void XmlScanner::malformed(const std::string& what) const { fail("malformed XML: " + what); }

// `colon` is the index of the first ':' within `name`, or npos: "x:row" with 1 gives "row". It is
// passed in because the scan of a start tag has already met it.
static std::string_view LocalPart(std::string_view name, std::size_t colon) {
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Compares the name as written, prefix included, so asking for "id" does not find "r:id". The
// pointer leads into the list that the next start tag clears.
const XmlAttribute* XmlScanner::attribute(std::string_view name) const {
  for (const XmlAttribute& a : attributes_) {
    if (SameXmlName(a.name, name)) return &a;
  }
  return nullptr;
}

// Makes room, then appends one read to the buffer. True means new bytes came, false that the part
// has ended. Views into the buffer are dead after a call, as its bytes may have moved to the front
// or into a larger block; callers start again from pos_.
bool XmlScanner::refill() {
  // A failure of the source is met again at every later read: a fast path that asked for bytes
  // ahead of its need may leave the failure to the tokenizer, to meet where the bytes run out.
  if (failure_) std::rethrow_exception(failure_);
  if (eof_) return false;
  // Bytes already taken are dropped before any growth, so the buffer grows only when one
  // unfinished token fills it. base_ rises by what pos_ loses, which keeps base_ + pos_ the same
  // offset in the part.
  if (pos_ > 0) {
    base_ += pos_;
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == capacity_) {
    // The buffer doubles from 1 MiB through 2, 4 and 8 to 16 MiB, and a token that fills even that
    // is refused.
    if (capacity_ >= kMaxXmlTokenBytes) fail("an XML tag or text is longer than 16 MiB");
    const std::size_t grown = std::min(capacity_ * 2, kMaxXmlTokenBytes);
    std::unique_ptr<char[]> bigger(new char[grown]);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  std::size_t n = 0;
  try {
    n = source_.read(buffer_.get() + end_, capacity_ - end_);
  } catch (...) {
    failure_ = std::current_exception();
    throw;
  }
  // The steps above leave at least one byte of room, so a read of 0 bytes can be taken as the end
  // of the part and not as a full buffer.
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

void XmlScanner::start() {
  constexpr std::size_t kBomBytes = 3;
  // A source may give fewer than three bytes at a time, so reading goes on until a byte order mark
  // could be seen whole or the part ends.
  while (end_ < kBomBytes && refill()) {
  }
  started_ = true;
  const auto* b = reinterpret_cast<const unsigned char*>(buffer_.get());
  if (end_ >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
    fail("the part is not UTF-8 encoded");
  }
  if (end_ >= kBomBytes && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) pos_ = kBomBytes;
}

// Gives one token per call. Comments, processing instructions and white space outside the root go
// round the loop again, as does a token cut short by the buffer's end: it is scanned again from
// its first byte once more has been read.
XmlScanner::Token XmlScanner::next() {
  if (!started_) start();
  // The end of an empty element <a/> takes no bytes. The start tag left the element open, so only
  // the stack is popped here; name_ and local_name_ still hold its name for the EndElement.
  if (pending_end_) {
    pending_end_ = false;
    open_names_.resize(open_ends_.size() >= 2 ? open_ends_[open_ends_.size() - 2] : 0);
    open_ends_.pop_back();
    return Token::EndElement;
  }
  for (;;) {
    if (pos_ == end_ && !refill()) return finish();
    Token token = Token::End;
    if (buffer_[pos_] == '<') {
      Markup result = scan_markup(token);
      if (result == Markup::NeedMore && !refill()) {
        // Some markup cut short is told apart only once the part is known to end there ("<!x"
        // is bad markup, not the start of a comment), so it is read once more: the same bytes
        // then give the same error however they came in.
        result = scan_markup(token);
        if (result == Markup::NeedMore) malformed("the part ends inside a tag");
      }
      if (result == Markup::Token) return token;
    } else if (scan_text(token)) {
      return token;
    }
  }
}

// May move the buffer, so earlier views are lost. Because `n` is held to the longest token,
// refill() cannot meet its length limit here: fewer than `n` bytes are waiting whenever it is
// called.
bool XmlScanner::Direct::ensure(std::size_t n) {
  if (s_.pending_end_ || !s_.started_ || n > kMaxXmlTokenBytes) return false;
  while (s_.end_ - s_.pos_ < n) {
    if (!s_.refill()) return false;
  }
  return true;
}

// Makes the checks and stack changes that scan_start_tag() and open_element() make, but leaves
// pending_end_ alone, so the tag must not be an empty element's. Both checks come before any
// change of state.
void XmlScanner::Direct::take_start_tag(std::size_t n, std::size_t name_bytes) {
  if (s_.root_seen_ && s_.open_ends_.empty()) s_.malformed("more than one root element");
  if (s_.open_ends_.size() == kMaxXmlDepth) s_.malformed("elements nested deeper than 256");
  s_.root_seen_ = true;
  s_.name_ = std::string_view(s_.buffer_.get() + s_.pos_ + 1, name_bytes);
  s_.local_name_ = LocalPart(s_.name_, s_.name_.find(':'));
  s_.attributes_.clear();
  s_.open_names_.append(s_.name_);
  s_.open_ends_.push_back(static_cast<std::uint32_t>(s_.open_names_.size()));
  s_.pos_ += n;
}

void XmlScanner::Direct::take_end_tag(std::size_t n) {
  // The innermost name begins where the one before it ends. Inside <a><bc>, open_names_ is "abc"
  // and open_ends_ is {1, 3}: begin is 1 and the name is 2 bytes long.
  const std::size_t begin = s_.open_ends_.size() >= 2 ? s_.open_ends_[s_.open_ends_.size() - 2] : 0;
  s_.name_ = std::string_view(s_.buffer_.get() + s_.pos_ + 2, s_.open_names_.size() - begin);
  s_.local_name_ = LocalPart(s_.name_, s_.name_.find(':'));
  s_.open_names_.resize(begin);
  s_.open_ends_.pop_back();
  s_.pos_ += n;
}

void XmlScanner::Direct::skip(std::uint64_t n) {
  if (n <= s_.end_ - s_.pos_) {
    s_.pos_ += static_cast<std::size_t>(n);
    return;
  }
  // The buffered bytes count towards `n` and the source skips the rest. With base_ 1000, pos_ 10,
  // end_ 50 and n 100, 60 bytes are left to skip; base_ goes to 1050 and then 1110, which is the
  // old offset 1010 plus 100.
  n -= s_.end_ - s_.pos_;
  s_.base_ += s_.end_;
  s_.pos_ = 0;
  s_.end_ = 0;
  if (!s_.source_.skip(n)) s_.malformed("the part ends inside a tag");
  s_.base_ += n;
}

XmlScanner::Token XmlScanner::finish() {
  // The bytes may end only after the root element has been opened and closed. The error names the
  // innermost element still open.
  if (!open_ends_.empty()) {
    const std::size_t begin = open_ends_.size() >= 2 ? open_ends_[open_ends_.size() - 2] : 0;
    malformed("the part ends inside <" + open_names_.substr(begin) + ">");
  }
  if (!root_seen_) malformed("the part has no root element");
  return Token::End;
}

// Returns false both when more bytes were needed and when white space outside the root was passed
// over; next() goes on in either case. Text is handed out only once its '<' or the end of the part
// is seen, so an entity or "\r\n" is never split between two reads.
bool XmlScanner::scan_text(Token& token) {
  const char* begin = buffer_.get() + pos_;
  const char* stop = buffer_.get() + end_;
  const char* p = begin;
  bool special = false;
  while (p < stop && *p != '<') {
    special |= *p == '&' || *p == '\r';
    ++p;
  }
  if (p == stop && !eof_) {
    // The text may go on past what is buffered: read more and look again.
    refill();
    return false;
  }
  const std::string_view raw(begin, static_cast<std::size_t>(p - begin));
  pos_ += raw.size();
  if (open_ends_.empty()) {
    if (!AllSpace(raw)) malformed("text outside the root element");
    return false;
  }
  text_ = decoded(raw, special);
  token = Token::Text;
  return true;
}

// Text without '&' or '\r' is returned as a view into the buffer, with no copy. Other text is
// decoded into text_scratch_, which the next such text overwrites.
std::string_view XmlScanner::decoded(std::string_view raw, bool special) {
  if (!special) return raw;
  text_scratch_.clear();
  AppendXmlText(*this, raw, text_scratch_);
  return text_scratch_;
}

XmlScanner::Markup XmlScanner::scan_markup(Token& token) {
  if (pos_ + 1 >= end_) return Markup::NeedMore;
  const char c = buffer_[pos_ + 1];
  if (c == '/') {
    const Markup result = scan_end_tag(pos_);
    if (result == Markup::Token) token = Token::EndElement;
    return result;
  }
  if (c == '?' || c == '!') return scan_special(pos_, token);
  const Markup result = scan_start_tag(pos_);
  if (result == Markup::Token) token = Token::StartElement;
  return result;
}

// Changes nothing until the whole tag has been read and matched, so it can be run again after
// NeedMore.
XmlScanner::Markup XmlScanner::scan_end_tag(std::size_t at) {
  const char* b = buffer_.get();
  std::size_t q = at + 2;
  while (q < end_ && IsXmlNameChar(b[q])) ++q;
  const std::string_view name(b + at + 2, q - at - 2);
  while (q < end_ && IsXmlSpace(b[q])) ++q;
  // Must come before the name is compared: "</ro" at the buffer's end may be the start of
  // "</row>", not a mismatch.
  if (q >= end_) return Markup::NeedMore;
  if (b[q] != '>' || name.empty()) malformed("bad end tag </" + std::string(name) + ">");
  if (open_ends_.empty()) malformed("end tag </" + std::string(name) + "> without a start tag");
  const std::size_t begin = open_ends_.size() >= 2 ? open_ends_[open_ends_.size() - 2] : 0;
  const std::string_view open = std::string_view(open_names_).substr(begin);
  if (!SameXmlName(open, name)) {
    malformed("end tag </" + std::string(name) + "> does not match <" + std::string(open) + ">");
  }
  open_names_.resize(begin);
  open_ends_.pop_back();
  name_ = name;
  local_name_ = LocalPart(name, name.find(':'));
  pos_ = q + 1;
  return Markup::Token;
}

// Nothing is opened and pos_ stays put until the tag's end is found. After NeedMore the tag is
// read afresh, and the attributes gathered so far are cleared.
XmlScanner::Markup XmlScanner::scan_start_tag(std::size_t at) {
  const char* b = buffer_.get();
  if (!IsXmlNameStart(b[at + 1])) malformed("bad character after '<'");
  if (root_seen_ && open_ends_.empty()) malformed("more than one root element");
  std::size_t colon = std::string_view::npos;
  const std::string_view name = scan_tag_name(at + 1, colon);
  attributes_.clear();
  const char* p = name.data() + name.size();
  for (;;) {
    detail::TagAttribute attribute;
    const detail::TagStep step = detail::ScanTagStep(p, b + end_, attribute);
    if (step == detail::TagStep::NeedMore) return Markup::NeedMore;
    if (step == detail::TagStep::End || step == detail::TagStep::EmptyEnd) {
      open_element(name, colon, step == detail::TagStep::EmptyEnd);
      pos_ = static_cast<std::size_t>(p - b);
      return Markup::Token;
    }
    if (step != detail::TagStep::Attribute) refuse_tag(step, name, attribute.name);
    keep_attribute(name, attribute);
  }
}

std::string_view XmlScanner::scan_tag_name(std::size_t begin, std::size_t& colon) const {
  const char* b = buffer_.get();
  std::size_t q = begin;
  while (q < end_ && IsXmlNameChar(b[q])) {
    if (b[q] == ':' && colon == std::string_view::npos) colon = q - begin;
    ++q;
  }
  return std::string_view(b + begin, q - begin);
}

// malformed() does not return, so no case runs on into the next.
void XmlScanner::refuse_tag(detail::TagStep step, std::string_view name, std::string_view attribute) const {
  switch (step) {
    case detail::TagStep::BadSlash: malformed("bad tag <" + std::string(name) + ">");
    case detail::TagStep::NoValue: malformed("attribute " + std::string(attribute) + " has no value");
    case detail::TagStep::NotQuoted: malformed("attribute " + std::string(attribute) + " is not quoted");
    case detail::TagStep::LessThanInValue: malformed("'<' in an attribute value");
    default: malformed("bad attribute in <" + std::string(name) + ">");
  }
}

// Duplicates are found by the name as written, prefix included. A decoded value goes into the
// scratch string with the attribute's own index, so each stays valid beside the others; a value
// without entities remains a view into the buffer.
void XmlScanner::keep_attribute(std::string_view tag, const detail::TagAttribute& attribute) {
  for (const XmlAttribute& seen : attributes_) {
    if (SameXmlName(seen.name, attribute.name)) malformed("duplicate attribute " + std::string(attribute.name));
  }
  if (attributes_.size() == kMaxXmlAttributes) malformed("too many attributes in <" + std::string(tag) + ">");
  std::string_view value = attribute.raw;
  if (attribute.entity) {
    std::string& scratch = attribute_scratch_[attributes_.size()];
    scratch.clear();
    AppendXmlText(*this, attribute.raw, scratch);
    value = scratch;
  }
  attributes_.push_back(XmlAttribute{attribute.name, value});
}

// Names are stored end to end with the end of each kept apart: <x:row><c> gives "x:rowc" and {5,
// 6}. For an empty element the name is pushed too, and the following next() pops it.
void XmlScanner::open_element(std::string_view name, std::size_t colon, bool empty) {
  if (open_ends_.size() == kMaxXmlDepth) malformed("elements nested deeper than 256");
  open_names_.append(name);
  open_ends_.push_back(static_cast<std::uint32_t>(open_names_.size()));
  root_seen_ = true;
  name_ = name;
  local_name_ = LocalPart(name, colon);
  pending_end_ = empty;
}

XmlScanner::Markup XmlScanner::scan_special(std::size_t at, Token& token) {
  const std::string_view rest(buffer_.get() + at, end_ - at);
  constexpr std::string_view kComment = "<!--";
  constexpr std::string_view kCdata = "<![CDATA[";
  constexpr std::string_view kDoctype = "<!DOCTYPE";
  // scan_markup() has made sure that this second byte is buffered.
  if (rest[1] == '?') {
    const std::size_t close = rest.find("?>", 2);
    if (close == std::string_view::npos) return Markup::NeedMore;
    pos_ = at + close + 2;
    return Markup::Skipped;
  }
  // Until nine bytes are there, "<!" could still begin a CDATA section or a DOCTYPE. At the end of
  // the part the short rest is judged as it stands.
  if (rest.size() < kCdata.size() && !eof_) return Markup::NeedMore;
  if (rest.starts_with(kComment)) {
    // The search starts after the opening mark, so "<!-->" does not close itself.
    const std::size_t close = rest.find("-->", kComment.size());
    if (close == std::string_view::npos) return Markup::NeedMore;
    pos_ = at + close + 3;
    return Markup::Skipped;
  }
  if (rest.starts_with(kCdata)) {
    const std::size_t close = rest.find("]]>", kCdata.size());
    if (close == std::string_view::npos) return Markup::NeedMore;
    if (open_ends_.empty()) malformed("text outside the root element");
    // Inside CDATA '&' is an ordinary character, so the text is not sent through the entity
    // decoder.
    text_ = rest.substr(kCdata.size(), close - kCdata.size());
    pos_ = at + close + 3;
    token = Token::Text;
    return Markup::Token;
  }
  if (rest.starts_with(kDoctype) || rest.starts_with("<!ENTITY")) fail("a DTD is not allowed");
  malformed("bad markup after '<!'");
}

// Tries the element's text and end tag without reading more; needs an open element. On false
// nothing has been taken, so the caller can try again or use next().
bool XmlScanner::quick_element_text(std::string_view& text) {
  // The usual shape: one run of text, then the element's own end tag, both already buffered.
  const char* b = buffer_.get();
  std::size_t p = pos_;
  bool special = false;
  while (p < end_ && b[p] != '<') {
    special |= b[p] == '&' || b[p] == '\r';
    ++p;
  }
  const std::size_t begin = open_ends_.size() >= 2 ? open_ends_[open_ends_.size() - 2] : 0;
  const std::string_view open = std::string_view(open_names_).substr(begin);
  const std::size_t tag_end = p + 2 + open.size();
  // The length check comes first and keeps the later looks inside the buffer. For "123</v>" at 0,
  // p is 3 and tag_end is 6, where '>' must stand, and pos_ becomes 7. A child element, a comment
  // or "</v >" fails here and goes the general way.
  if (tag_end >= end_ || b[p + 1] != '/' || !SameXmlName(std::string_view(b + p + 2, open.size()), open) ||
      b[tag_end] != '>') {
    return false;
  }
  text = decoded(std::string_view(b + pos_, p - pos_), special);
  name_ = std::string_view(b + p + 2, open.size());
  local_name_ = LocalPart(name_, name_.find(':'));
  open_names_.resize(begin);
  open_ends_.pop_back();
  pos_ = tag_end + 1;
  return true;
}

std::string_view XmlScanner::element_text() {
  if (pending_end_) {
    next();
    return {};
  }
  std::string_view text;
  if (quick_element_text(text)) return text;
  // The first try may have failed only because the buffer ended within the element, so one more
  // read is worth a second try before the copying loop.
  if (!eof_ && refill() && quick_element_text(text)) return text;
  element_scratch_.clear();
  const std::size_t depth_at_start = depth();
  for (;;) {
    const Token token = next();
    if (token == Token::Text) {
      element_scratch_.append(text_);
      // Each token has its own limit, but their sum does not: many pieces parted by comments could
      // add up to far more. "12<!--x-->3" comes as two tokens and is joined to "123".
      if (element_scratch_.size() > kMaxXmlTokenBytes) fail("an XML tag or text is longer than 16 MiB");
    } else if (token == Token::StartElement) {
      // This takes the child's end tag as well, so the depth falls below its starting value only
      // at the element's own end.
      skip_element();
    } else if (depth() < depth_at_start) {
      return element_scratch_;
    }
  }
}

// Call it right after a StartElement, while that element counts in depth(). It works for <a/> too:
// the first next() gives the end still to come, and the loop stops.
void XmlScanner::skip_element() {
  const std::size_t depth_at_start = depth();
  while (depth() >= depth_at_start) {
    if (next() == Token::End) return;
  }
}

}  // namespace parvane
