// SPDX-License-Identifier: MIT
#include <string>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/workbook/xlsx_test_package.h"
#include "workbook/file_error.h"
#include "workbook/xlsx/ooxml_escapes.h"
#include "workbook/xlsx/xml_scanner.h"

namespace parvane {
namespace {

// The tokens as one line: <name a=v>, "text", </name>.
std::string Tokens(ByteSource& source) {
  // The part name given here is the one XlsxScannerErrors expects back from FileError::place().
  XmlScanner scanner(source, "test.xlsx", "part.xml");
  std::string out;
  // Leaves only through the End token or an exception from next(), which passes through to the
  // caller.
  for (;;) {
    switch (scanner.next()) {
      case XmlScanner::Token::StartElement:
        // Start tags are printed with local_name() and end tags with name(), so `<x:b/>` comes out
        // as `<b></x:b>` and a single table row checks both accessors.
        out += "<" + std::string(scanner.local_name());
        for (const XmlAttribute& a : scanner.attributes())
          out += " " + std::string(a.name) + "=" + std::string(a.value);
        out += ">";
        break;
      case XmlScanner::Token::EndElement: out += "</" + std::string(scanner.name()) + ">"; break;
      case XmlScanner::Token::Text: out += "\"" + std::string(scanner.text()) + "\""; break;
      case XmlScanner::Token::End: return out;
    }
  }
}

// One row: `what` names the case, `xml` is the input, and `tokens` is the exact line Tokens() must
// give for it.
struct TokenCase {
  const char* what;
  const char* xml;
  const char* tokens;
};

class XlsxScannerTokens : public ::testing::TestWithParam<TokenCase> {};

// Runs each document through two sources. From memory a token can lie whole in the buffer; byte by
// byte, each token longer than one byte is split between reads, so state lost at a refill shows up
// as a difference from the same expected line.
TEST_P(XlsxScannerTokens, ReadsTheSameWholeAndByteByByte) {
  const TokenCase& c = GetParam();
  MemorySource whole(c.xml);
  EXPECT_EQ(Tokens(whole), c.tokens) << c.what << ", read from memory";
  // A fresh source is needed because reading uses one up: OneByteSource drops each byte it hands
  // out.
  testing::OneByteSource trickle(c.xml);
  EXPECT_EQ(Tokens(trickle), c.tokens) << c.what << ", read a byte at a time";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxScannerTokens, ::testing::Values(
    TokenCase{"declaration and empty element", "<?xml version=\"1.0\"?><a/>", "<a></a>"},
    TokenCase{"attributes in both quotes", "<a x=\"1\" y='two'/>", "<a x=1 y=two></a>"},
    TokenCase{"five entities", "<a>&lt;&gt;&amp;&quot;&apos;</a>", "<a>\"<>&\"'\"</a>"},
    TokenCase{"character references", "<a>&#65;&#x42;&#x20AC;&#x1F600;</a>", "<a>\"AB\xE2\x82\xAC\xF0\x9F\x98\x80\"</a>"},
    TokenCase{"entity in an attribute", "<a v=\"&lt;&amp;\"/>", "<a v=<&></a>"},
    TokenCase{"prefixed names", "<x:a xmlns:x=\"u\"><x:b/></x:a>", "<a xmlns:x=u><b></x:b></x:a>"},
    TokenCase{"comment and processing instruction skipped", "<a><!-- c --><?pi x?>t</a>", "<a>\"t\"</a>"},
    TokenCase{"CDATA as text", "<a><![CDATA[<b>&amp;]]></a>", "<a>\"<b>&amp;\"</a>"},
    TokenCase{"line ends become newlines", "<a>x\r\ny\rz</a>", "<a>\"x\ny\nz\"</a>"},
    TokenCase{"spaces in tags", "<a  x = \"1\" ></a >", "<a x=1></a>"},
    TokenCase{"byte order mark", "\xEF\xBB\xBF<a/>", "<a></a>"},
    TokenCase{"text around the root is whitespace", "\n<a>\n  <b/>\n</a>\n", "<a>\"\n  \"<b></b>\"\n\"</a>"}), testing::NamedByWhat{});
// clang-format on

struct ErrorCase {
  const char* what;
  // Taken as a C string, so the input ends at the first NUL: the UTF-16 row hands over its byte
  // order mark and one '<'.
  const char* xml;
  // Compared with the whole of problem(), so any change to the scanner's wording has to be made in
  // the table too.
  const char* problem;
};

class XlsxScannerErrors : public ::testing::TestWithParam<ErrorCase> {};

// The message must not depend on how the bytes arrive. This matters most for input that ends
// early, where the scanner has to tell "no more yet" from "no more at all".
TEST_P(XlsxScannerErrors, RefusesWithTheProblemNamedWholeAndByteByByte) {
  const ErrorCase& c = GetParam();
  MemorySource whole(c.xml);
  testing::OneByteSource trickle(c.xml);
  // The casts give both pointers one common type, which the braced list needs to be deduced.
  for (ByteSource* source : {static_cast<ByteSource*>(&whole), static_cast<ByteSource*>(&trickle)}) {
    const char* how = source == &whole ? "read from memory" : "read a byte at a time";
    try {
      // The tokens read before the error are thrown away; only the exception counts.
      Tokens(*source);
      // ADD_FAILURE rather than FAIL, which would return from the test and leave the second source
      // untried.
      ADD_FAILURE() << c.what << ", " << how << ": read without an error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.problem(), c.problem) << c.what << ", " << how;
      EXPECT_EQ(e.place(), "part.xml") << c.what << ", " << how << ": the error does not name the part";
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxScannerErrors, ::testing::Values(
    ErrorCase{"mismatched end tag", "<si><t>x</si>", "malformed XML: end tag </si> does not match <t>"},
    ErrorCase{"unclosed element", "<a><b>", "malformed XML: the part ends inside <b>"},
    ErrorCase{"ends inside a tag", "<a><b x=\"1", "malformed XML: the part ends inside a tag"},
    ErrorCase{"ends inside a comment", "<a><!-- x", "malformed XML: the part ends inside a tag"},
    ErrorCase{"ends on short bad markup, which only the end tells from a comment begun", "<a><!x",
              "malformed XML: bad markup after '<!'"},
    ErrorCase{"unknown entity", "<a>&nbsp;</a>", "malformed XML: bad entity &nbsp;"},
    ErrorCase{"unterminated entity", "<a>&amp</a>", "malformed XML: bad entity &amp"},
    ErrorCase{"character reference to NUL", "<a>&#0;</a>", "malformed XML: bad entity &#0;"},
    ErrorCase{"DOCTYPE", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", "a DTD is not allowed"},
    ErrorCase{"two roots", "<a/><b/>", "malformed XML: more than one root element"},
    ErrorCase{"text outside the root", "<a/>junk", "malformed XML: text outside the root element"},
    ErrorCase{"end tag first", "</a>", "malformed XML: end tag </a> without a start tag"},
    ErrorCase{"duplicate attribute", "<a x=\"1\" x=\"2\"/>", "malformed XML: duplicate attribute x"},
    ErrorCase{"unquoted attribute", "<a x=1/>", "malformed XML: attribute x is not quoted"},
    ErrorCase{"'<' in attribute", "<a x=\"<\"/>", "malformed XML: '<' in an attribute value"},
    ErrorCase{"no root", "  ", "malformed XML: the part has no root element"},
    ErrorCase{"UTF-16", "\xFF\xFE<\0a\0/\0>\0", "the part is not UTF-8 encoded"}), testing::NamedByWhat{});
// clang-format on

TEST(XlsxScannerBounds, RefusesNestingPastItsBound) {
  std::string xml;
  // `<=` opens one element more than the bound: 257 for the 256 named in the expected message. No
  // end tags follow, so a scanner without the bound would reach the end and report an unclosed
  // element instead.
  for (std::size_t i = 0; i <= kMaxXmlDepth; ++i) xml += "<a>";
  MemorySource source(xml);
  try {
    Tokens(source);
    FAIL() << "a file nested past the bound was read";
  } catch (const FileError& e) {
    EXPECT_EQ(e.problem(), "malformed XML: elements nested deeper than 256");
  }
}

TEST(XlsxScannerBounds, HoldsATextLongerThanItsReadBuffer) {
  // 3 MiB and 7 bytes, 3145735 in all; the odd 7 keeps the length from being a multiple of a
  // power-of-two buffer size.
  const std::string long_text(3 * 1024 * 1024 + 7, 'q');
  const std::string xml = "<a>" + long_text + "</a>";
  MemorySource source(xml);
  XmlScanner scanner(source, "test.xlsx", "part.xml");
  // ASSERT stops the test here, since text() would say nothing useful if the scanner were on
  // another token.
  ASSERT_EQ(scanner.next(), XmlScanner::Token::StartElement);
  ASSERT_EQ(scanner.next(), XmlScanner::Token::Text);
  // Only the lengths are compared, which keeps megabytes of 'q' out of a failure message.
  EXPECT_EQ(scanner.text().size(), long_text.size()) << "a text longer than one read came cut";
}

// A reader's fast path takes tags straight from buffered(); the tokenizer must go on from there
// as if it had read them itself: the same open elements, the same checks of the end tags.
struct DirectCase {
  const char* what;
  const char* xml;    // starts with a root, then "<b k='v'>" taken directly
  const char* after;  // the tokens next() reads after it, or the error it gives
};

// The rows cover what the scanner must remember about a tag it did not read itself: that it is
// open, what it is called, and that it still needs closing.
class XlsxScannerDirect : public ::testing::TestWithParam<DirectCase> {};

// Reads the root with next(), ensures and takes "<b k='v'>" directly, then the rest with next().
std::string AfterDirectStart(ByteSource& source) {
  constexpr std::string_view kTag = "<b k='v'>";
  XmlScanner scanner(source, "test.xlsx", "part.xml");
  try {
    // Failed steps come back as plain strings that match no table row, so the caller's EXPECT_EQ
    // fails and prints which step went wrong.
    if (scanner.next() != XmlScanner::Token::StartElement) return "no root";
    // With OneByteSource the 9 bytes of the tag need several reads, so ensure() has to come before
    // buffered() is looked at.
    if (!scanner.direct().ensure(kTag.size())) return "ensure failed";
    // A prefix test, because the buffer may already hold more than the tag.
    if (!scanner.direct().buffered().starts_with(kTag)) return "buffered() does not start with the tag";
    scanner.direct().take_start_tag(kTag.size(), 1);
    // Depth 2 is the root plus the `<b>` just taken; the end tag checks that follow rely on both
    // values.
    if (scanner.depth() != 2 || scanner.direct().open_name() != "b")
      return "the direct start tag left the depth or name wrong";
    std::string out;
    for (;;) {
      const XmlScanner::Token token = scanner.next();
      if (token == XmlScanner::Token::End) return out;
      if (token == XmlScanner::Token::EndElement) out += "</" + std::string(scanner.name()) + ">";
      if (token == XmlScanner::Token::StartElement) out += "<" + std::string(scanner.name()) + ">";
      if (token == XmlScanner::Token::Text) out += "\"" + std::string(scanner.text()) + "\"";
    }
  } catch (const FileError& e) {
    // Drops the tokens collected so far, so a failing row expects the message alone.
    return e.problem();
  }
}

// Each source gets its own scanner inside AfterDirectStart, so nothing carries over from the first
// run to the second.
TEST_P(XlsxScannerDirect, GoesOnAsIfItHadReadTheTag) {
  const DirectCase& c = GetParam();
  MemorySource whole(c.xml);
  EXPECT_EQ(AfterDirectStart(whole), c.after) << c.what << ", read from memory";
  testing::OneByteSource trickle(c.xml);
  EXPECT_EQ(AfterDirectStart(trickle), c.after) << c.what << ", read one byte at a time";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxScannerDirect, ::testing::Values(
    DirectCase{"its end tag closes it", "<a><b k='v'>t</b></a>", "\"t\"</b></a>"},
    DirectCase{"a wrong end tag is named against it", "<a><b k='v'></c></a>",
               "malformed XML: end tag </c> does not match <b>"},
    DirectCase{"the part may not end inside it", "<a><b k='v'>", "malformed XML: the part ends inside <b>"}),
    testing::NamedByWhat{});
// clang-format on

TEST(XlsxScannerDirectEdges, EnsureStopsAtTheEndAndWhileAnEndIsPending) {
  // An empty element is reported as a start and then an end, though its bytes are consumed once.
  // Between the two, direct access must offer nothing, or a caller could take bytes before the end
  // of `<a/>` has been reported.
  MemorySource source("<a/>");
  XmlScanner scanner(source, "test.xlsx", "part.xml");
  // All four bytes are still unread here, so false means "not now" as well as "no more input".
  EXPECT_FALSE(scanner.direct().ensure(1)) << "ensure() before the first token should not claim bytes";
  ASSERT_EQ(scanner.next(), XmlScanner::Token::StartElement);
  EXPECT_TRUE(scanner.direct().buffered().empty()) << "bytes handed out while the end of <a/> is pending";
  EXPECT_FALSE(scanner.direct().ensure(1)) << "ensure() claimed bytes while the end of <a/> is pending";
  ASSERT_EQ(scanner.next(), XmlScanner::Token::EndElement);
  EXPECT_FALSE(scanner.direct().ensure(1)) << "ensure() claimed bytes past the end of the part";
}

struct EscapeCase {
  const char* text;
  const char* expected;
};

class XlsxUnderscoreEscapes : public ::testing::TestWithParam<EscapeCase> {};

// A decoded character is not scanned again: in `_x005F_x0041_` the first seven characters become
// "_" and the remaining `x0041_` is kept as it stands, giving `_x0041_`. Surrogate halves in
// neighbouring escapes are joined, so D83D and DE00 make U+1F600, while a lone half becomes
// U+FFFD. Text that does not have the form of an escape passes through unchanged.
TEST_P(XlsxUnderscoreEscapes, DecodeToUtf8) {
  // AppendUnescapedText adds to the string it is given, so `out` must start empty for the
  // comparison to hold.
  std::string out;
  AppendUnescapedText(GetParam().text, out);
  EXPECT_EQ(out, GetParam().expected) << "decoding '" << GetParam().text << "'";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, XlsxUnderscoreEscapes, ::testing::Values(
    EscapeCase{"a_x000D_b", "a\rb"},
    EscapeCase{"_x0041__x0042_", "AB"},
    EscapeCase{"_x005F_x0041_", "_x0041_"},
    EscapeCase{"_x20ac_", "\xE2\x82\xAC"},
    EscapeCase{"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
    EscapeCase{"_xD83D_", "\xEF\xBF\xBD"},
    EscapeCase{"snake_case_x12", "snake_case_x12"},
    EscapeCase{"_xZZZZ_", "_xZZZZ_"}), testing::NamedByText{});
// clang-format on

}  // namespace
}  // namespace parvane
