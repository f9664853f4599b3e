// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_file;

namespace parvane {

// A member as the zip's central directory describes it.
struct ZipMember {
  std::uint64_t index = 0;
  std::string name;
  bool deflated = false;  // otherwise stored
  std::uint64_t compressed_size = 0;
  // Unpacked, as the central directory declares it (zip64 and data-descriptor members too):
  // a bound the inflated bytes are held to, never a size to allocate.
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// A member's bytes as they lie in the package (deflated or stored), not yet inflated.
class ZipRawStream {
 public:
  ZipRawStream(ZipRawStream&&) noexcept;
  ZipRawStream& operator=(ZipRawStream&&) noexcept;
  ~ZipRawStream();

  // Up to `capacity` bytes; 0 at the member's end.
  std::size_t read(std::uint8_t* out, std::size_t capacity);

 private:
  friend class ZipPackage;
  struct Closer {
    void operator()(zip_file* file) const;
  };
  ZipRawStream(std::unique_ptr<zip_file, Closer> file, std::filesystem::path path, std::string member);

  std::unique_ptr<zip_file, Closer> file_;
  std::filesystem::path path_;
  std::string member_;
};

// The zip container of a package. Knows members and their raw bytes, nothing of XML.
class ZipPackage {
 public:
  static ZipPackage Open(const std::filesystem::path& path);
  static ZipPackage FromBytes(std::vector<std::uint8_t> bytes, const std::filesystem::path& name);

  ZipPackage(ZipPackage&&) noexcept;
  ZipPackage& operator=(ZipPackage&&) noexcept;
  ~ZipPackage();

  const std::filesystem::path& file() const { return file_; }

  // Part names compare without regard to case, as the package format has it. A member not
  // found under its '/' name is looked for written with backslashes ("xl\workbook.xml"), never
  // under a name with a ".." part. The member found carries `name`.
  std::optional<ZipMember> find(std::string_view name) const;

  // Throws FileError for an encrypted member or one packed other than stored or deflated.
  ZipRawStream open_raw(const ZipMember& member) const;

 private:
  struct Closer {
    void operator()(zip* archive) const;
  };
  ZipPackage(std::filesystem::path file, std::unique_ptr<std::vector<std::uint8_t>> bytes,
             std::unique_ptr<zip, Closer> archive);

  std::filesystem::path file_;
  // Held for zip_source_buffer, which reads the bytes in place.
  std::unique_ptr<std::vector<std::uint8_t>> bytes_;
  std::unique_ptr<zip, Closer> archive_;
};

// Whether `head`, a file's first bytes, starts as a zip package does: with a member's local header.
bool LooksLikeZipPackage(std::span<const std::uint8_t> head);

}  // namespace parvane
