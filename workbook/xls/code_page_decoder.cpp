// SPDX-License-Identifier: MIT
#include "workbook/xls/code_page_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <string_view>

namespace parvane {
namespace {

// glibc's name for each code page a CODEPAGE record may give; those glibc lacks (720, Arabic
// DOS) are left out and refused.
std::string_view IconvName(std::uint16_t code_page) {
  switch (code_page) {
    case 367: return "ASCII";
    case 437: return "CP437";
    case 737: return "CP737";
    case 775: return "CP775";
    case 850: return "CP850";
    case 852: return "CP852";
    case 855: return "CP855";
    case 857: return "CP857";
    case 858: return "CP858";
    case 860: return "CP860";
    case 861: return "CP861";
    case 862: return "CP862";
    case 863: return "CP863";
    case 864: return "CP864";
    case 865: return "CP865";
    case 866: return "CP866";
    case 869: return "CP869";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    // Excel's Macintosh Roman, under its Mac and its Excel 2.x numbers.
    case 10000:
    case 32768: return "MACINTOSH";
    // Excel 2.x's name for Windows-1252.
    case 32769: return "CP1252";
    default: return {};
  }
}

struct IconvClose {
  void operator()(iconv_t handle) const { iconv_close(handle); }
};

// Room made for iconv's output: no code page here needs more than three UTF-8 bytes per input
// byte; iconv says E2BIG and gets more room should one ever do.
constexpr std::size_t kMaxUtf8PerByte = 3;
constexpr std::size_t kOutputSlack = 16;

}  // namespace

struct CodePageDecoder::Handle {
  std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvClose> iconv;
};

std::optional<CodePageDecoder> CodePageDecoder::Open(std::uint16_t code_page) {
  const std::string_view name = IconvName(code_page);
  if (name.empty()) return std::nullopt;
  const iconv_t raw = iconv_open("UTF-8", std::string(name).c_str());
  if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  auto handle = std::make_unique<Handle>();
  handle->iconv.reset(raw);
  return CodePageDecoder(code_page, std::move(handle));
}

CodePageDecoder::CodePageDecoder(std::uint16_t code_page, std::unique_ptr<Handle> handle)
    : code_page_(code_page), handle_(std::move(handle)) {}
CodePageDecoder::~CodePageDecoder() = default;
CodePageDecoder::CodePageDecoder(CodePageDecoder&&) noexcept = default;
CodePageDecoder& CodePageDecoder::operator=(CodePageDecoder&&) noexcept = default;

bool CodePageDecoder::Append(std::span<const std::uint8_t> text, std::string& out) const {
  std::size_t plain = 0;
  while (plain < text.size() && text[plain] < 0x80) ++plain;
  // Every code page here keeps the ASCII bytes as they are, so most texts never reach iconv.
  if (plain == text.size()) {
    out.append(reinterpret_cast<const char*>(text.data()), text.size());
    return true;
  }
  iconv_t cd = handle_->iconv.get();
  // A text starts in the initial shift state, whatever the last one ended in.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
  std::size_t in_left = text.size();
  std::size_t used = out.size();
  while (in_left > 0) {
    out.resize(used + in_left * kMaxUtf8PerByte + kOutputSlack);
    char* put = out.data() + used;
    std::size_t out_left = out.size() - used;
    const std::size_t done = iconv(cd, &in, &in_left, &put, &out_left);
    used = static_cast<std::size_t>(put - out.data());
    // EILSEQ: a byte the code page leaves undefined; EINVAL: a multi-byte character cut off.
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out.resize(used);
      return false;
    }
  }
  out.resize(used);
  return true;
}

}  // namespace parvane
