// SPDX-License-Identifier: MIT
#include "workbook/xlsx/zip_package.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "workbook/file_error.h"

namespace parvane {
namespace {

std::string ZipProblem(int code) {
  switch (code) {
    case ZIP_ER_NOZIP: return "not a zip package, or the file is truncated";
    case ZIP_ER_INCONS: return "the zip package is damaged";
    case ZIP_ER_CRC: return "the part is damaged (its checksum does not match)";
    case ZIP_ER_MEMORY: return "out of memory";
    case ZIP_ER_OPEN:
    case ZIP_ER_READ: return "the file cannot be read";
    default: break;
  }
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "the zip package cannot be read: " + text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A member name written with backslashes, as zip tools on Windows write one, in the package's
// '/' form; nothing for a name without backslashes or with a ".." part, which is never taken
// for a part of the package.
std::optional<std::string> SlashedName(std::string_view name) {
  if (name.find('\\') == std::string_view::npos) return std::nullopt;
  std::string slashed(name);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  for (std::size_t begin = 0; begin <= slashed.size();) {
    const std::size_t slash = std::min(slashed.find('/', begin), slashed.size());
    if (std::string_view(slashed).substr(begin, slash - begin) == "..") return std::nullopt;
    begin = slash + 1;
  }
  return slashed;
}

// The first member whose backslash name reads `name`, or -1.
zip_int64_t LocateWithBackslashes(zip* archive, std::string_view name) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* member = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (!member) continue;
    const std::optional<std::string> slashed = SlashedName(member);
    if (slashed && SameIgnoringCase(*slashed, name)) return i;
  }
  return -1;
}

}  // namespace

void ZipRawStream::Closer::operator()(zip_file* file) const { zip_fclose(file); }
void ZipPackage::Closer::operator()(zip* archive) const { zip_discard(archive); }

ZipRawStream::ZipRawStream(std::unique_ptr<zip_file, Closer> file, std::filesystem::path path, std::string member)
    : file_(std::move(file)), path_(std::move(path)), member_(std::move(member)) {}
ZipRawStream::ZipRawStream(ZipRawStream&&) noexcept = default;
ZipRawStream& ZipRawStream::operator=(ZipRawStream&&) noexcept = default;
ZipRawStream::~ZipRawStream() = default;

std::size_t ZipRawStream::read(std::uint8_t* out, std::size_t capacity) {
  const zip_int64_t n = zip_fread(file_.get(), out, capacity);
  if (n < 0) {
    const int code = zip_error_code_zip(zip_file_get_error(file_.get()));
    throw ReadError(path_, member_, ZipProblem(code == ZIP_ER_OK ? ZIP_ER_READ : code));
  }
  return static_cast<std::size_t>(n);
}

ZipPackage::ZipPackage(std::filesystem::path file, std::unique_ptr<std::vector<std::uint8_t>> bytes,
                       std::unique_ptr<zip, Closer> archive)
    : file_(std::move(file)), bytes_(std::move(bytes)), archive_(std::move(archive)) {}
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

ZipPackage ZipPackage::Open(const std::filesystem::path& path) {
  int code = ZIP_ER_OK;
  std::unique_ptr<zip, Closer> archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
  if (!archive) throw ReadError(path, "", ZipProblem(code));
  return ZipPackage(path, nullptr, std::move(archive));
}

ZipPackage ZipPackage::FromBytes(std::vector<std::uint8_t> bytes, const std::filesystem::path& name) {
  auto held = std::make_unique<std::vector<std::uint8_t>>(std::move(bytes));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(held->data(), held->size(), 0, &error);
  if (!source) {
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    throw ReadError(name, "", ZipProblem(code));
  }
  std::unique_ptr<zip, Closer> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    throw ReadError(name, "", ZipProblem(code));
  }
  zip_error_fini(&error);
  return ZipPackage(name, std::move(held), std::move(archive));
}

std::optional<ZipMember> ZipPackage::find(std::string_view name) const {
  const std::string key(name);
  zip_int64_t index = zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE);
  // Only where the name is not there as written, so a package holding both reads as others read it.
  if (index < 0) index = LocateWithBackslashes(archive_.get(), key);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
    throw ReadError(file_, key, ZipProblem(zip_error_code_zip(zip_get_error(archive_.get()))));
  }
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
    throw ReadError(file_, key, "the part is encrypted");
  }
  if (!(stat.valid & ZIP_STAT_COMP_METHOD) ||
      (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)) {
    throw ReadError(file_, key, "the part is packed in a way this program cannot unpack");
  }
  ZipMember member;
  member.index = static_cast<std::uint64_t>(index);
  member.name = key;
  member.deflated = stat.comp_method == ZIP_CM_DEFLATE;
  member.compressed_size = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
  member.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
  member.crc = (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0;
  return member;
}

ZipRawStream ZipPackage::open_raw(const ZipMember& member) const {
  std::unique_ptr<zip_file, ZipRawStream::Closer> file(
      zip_fopen_index(archive_.get(), member.index, ZIP_FL_COMPRESSED));
  if (!file) throw ReadError(file_, member.name, ZipProblem(zip_error_code_zip(zip_get_error(archive_.get()))));
  return ZipRawStream(std::move(file), file_, member.name);
}

bool LooksLikeZipPackage(std::span<const std::uint8_t> head) {
  constexpr std::array<std::uint8_t, 4> kLocalHeaderSignature = {'P', 'K', 0x03, 0x04};
  return head.size() >= kLocalHeaderSignature.size() &&
         std::equal(kLocalHeaderSignature.begin(), kLocalHeaderSignature.end(), head.begin());
}

}  // namespace parvane
