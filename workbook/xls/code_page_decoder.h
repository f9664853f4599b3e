// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace parvane {

// Decodes 8-bit texts of one Windows code page (an Excel 5/95 workbook's CODEPAGE record) to UTF-8.
class CodePageDecoder {
 public:
  // Nothing when this system cannot decode the code page.
  static std::optional<CodePageDecoder> Open(std::uint16_t code_page);

  ~CodePageDecoder();
  CodePageDecoder(CodePageDecoder&&) noexcept;
  CodePageDecoder& operator=(CodePageDecoder&&) noexcept;

  std::uint16_t code_page() const { return code_page_; }

  // Appends the text to `out`; false when a byte (or byte sequence) means nothing in the code page.
  bool Append(std::span<const std::uint8_t> text, std::string& out) const;

 private:
  struct Handle;
  CodePageDecoder(std::uint16_t code_page, std::unique_ptr<Handle> handle);

  std::uint16_t code_page_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace parvane
