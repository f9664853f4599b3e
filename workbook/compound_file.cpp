// SPDX-License-Identifier: MIT
#include "workbook/compound_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>

#include "workbook/file_error.h"

namespace parvane {
namespace {

// Packs one stream into an OLE2 container, or takes one out, through libgsf. Both writers go
// through WriteInto and differ in the sink: a memory buffer whose bytes are copied out, or the
// caller's FILE. The reader checks the signature, opens the container and looks up the wanted
// names. libgsf objects are reference-counted GObjects, so each sits in a GsfOwner that drops its
// reference on return and on throw alike. The public functions call InitGsfOnce before they touch
// libgsf.
struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GsfOwner = std::unique_ptr<T, GObjectUnref>;

// A GError is a plain allocation, not a GObject, so it needs a deleter of its own.
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

constexpr std::array<unsigned char, 8> kCompoundFileSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// A file shorter than eight bytes lowers gcount and yields false; failing to open is what throws.
bool StartsWithSignature(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ReadError(path, "", "the file cannot be opened");
  std::array<unsigned char, kCompoundFileSignature.size()> head{};
  file.read(reinterpret_cast<char*>(head.data()), head.size());
  return file.gcount() == static_cast<std::streamsize>(head.size()) && head == kCompoundFileSignature;
}

// The local static makes the call run once, even when several threads arrive together.
void InitGsfOnce() {
  // gsf_init is not needed for the types used here with GLib >= 2.36, but it sets up libgsf's
  // own state (translations, endianness checks) and costs nothing once.
  static const bool initialised = [] {
    gsf_init();
    return true;
  }();
  (void)initialised;
}

// The reason of the first output in the chain that failed: a stdio sink reports errno as the code.
[[noreturn]] void ThrowFailure(std::initializer_list<GsfOutput*> outputs, const char* what) {
  // Order matters: callers list the sink first, so its system error wins over the follow-on errors
  // of the objects layered on it. Null entries are skipped, and when none holds an error the
  // result is EIO.
  for (GsfOutput* output : outputs) {
    const GError* error = output ? gsf_output_error(output) : nullptr;
    if (error == nullptr) continue;
    // Only a positive code in libgsf's own domain is taken as an errno; a code from another GError
    // domain has a different meaning and becomes EIO.
    const int code = error->domain == gsf_output_error_id() && error->code > 0 ? error->code : EIO;
    throw std::system_error(code, std::generic_category(), std::string(what) + ": " + error->message);
  }
  throw std::system_error(EIO, std::generic_category(), what);
}

void WriteInto(GsfOutput* sink, std::string_view stream_name, std::span<const std::uint8_t> stream) {
  GsfOwner<GsfOutfile> outfile(gsf_outfile_msole_new(sink));
  if (!outfile) ThrowFailure({sink}, "cannot start the compound file");
  // A string_view need not end in a null byte, which the C interface requires.
  const std::string name(stream_name);
  // FALSE asks for a stream; TRUE would create a directory.
  GsfOwner<GsfOutput> child(gsf_outfile_new_child(outfile.get(), name.c_str(), FALSE));
  if (!child) ThrowFailure({sink, GSF_OUTPUT(outfile.get())}, "cannot add the stream");
  if (!gsf_output_write(child.get(), stream.size(), stream.data())) {
    ThrowFailure({sink, GSF_OUTPUT(outfile.get()), child.get()}, "cannot write the stream");
  }
  // Closing runs from the inside out: the stream must be complete before the container writes its
  // allocation tables and directory, and the sink is flushed last.
  if (!gsf_output_close(child.get())) ThrowFailure({sink, child.get()}, "cannot close the stream");
  if (!gsf_output_close(GSF_OUTPUT(outfile.get()))) {
    ThrowFailure({sink, GSF_OUTPUT(outfile.get())}, "cannot finish the compound file");
  }
  if (!gsf_output_is_closed(sink) && !gsf_output_close(sink)) ThrowFailure({sink}, "cannot flush the file");
}

}  // namespace

std::vector<std::uint8_t> CompoundFileBytes(std::string_view stream_name, std::span<const std::uint8_t> stream) {
  InitGsfOnce();
  GsfOwner<GsfOutput> memory(gsf_output_memory_new());
  if (!memory) throw std::bad_alloc();
  WriteInto(memory.get(), stream_name, stream);
  // The buffer belongs to the memory output, so its bytes are copied before `memory` is released.
  const auto size = static_cast<std::size_t>(gsf_output_size(memory.get()));
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
  return bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}

std::optional<CompoundStream> ReadCompoundFileStream(const std::filesystem::path& path,
                                                     std::span<const std::string_view> names) {
  InitGsfOnce();
  if (!StartsWithSignature(path)) throw ReadError(path, "", "not a compound file");
  GError* raw_error = nullptr;
  GsfOwner<GsfInput> input(gsf_input_stdio_new(path.c_str(), &raw_error));
  std::unique_ptr<GError, GErrorFree> error(raw_error);
  if (!input) throw ReadError(path, "", "the file cannot be opened");
  // `error` now owns the earlier GError, and GLib expects the location to be null before it is
  // passed again.
  raw_error = nullptr;
  GsfOwner<GsfInfile> infile(gsf_infile_msole_new(input.get(), &raw_error));
  error.reset(raw_error);
  if (!infile) throw ReadError(path, "", "corrupt compound file");
  // The caller's order decides, not the file's: for names {A, B} and a file holding both, A is
  // returned.
  for (const std::string_view name : names) {
    const std::string wanted(name);
    GsfOwner<GsfInput> stream(gsf_infile_child_by_name(infile.get(), wanted.c_str()));
    if (!stream) continue;
    const gsf_off_t size = gsf_input_size(stream.get());
    // Every byte of a stream lies in some sector of the file: a longer stream reuses sectors,
    // which only a damaged or crafted file does.
    if (size < 0 || size > gsf_input_size(input.get())) throw ReadError(path, wanted, "corrupt compound file");
    // Allocated after the size check, so a damaged length cannot request a buffer larger than the
    // file itself.
    CompoundStream found{wanted, std::vector<std::uint8_t>(static_cast<std::size_t>(size))};
    // An empty stream counts as found, with no bytes; the read is skipped because a null result
    // would be taken for corruption.
    if (size > 0 && gsf_input_read(stream.get(), found.bytes.size(), found.bytes.data()) == nullptr) {
      throw ReadError(path, wanted, "corrupt compound file");
    }
    return found;
  }
  return std::nullopt;
}

void WriteCompoundFile(std::FILE* file, std::string_view stream_name, std::span<const std::uint8_t> stream) {
  InitGsfOnce();
  // TRUE means keep open, so closing the sink leaves `file` to the caller.
  GsfOwner<GsfOutput> sink(gsf_output_stdio_new_FILE("", file, TRUE));
  if (!sink) throw std::system_error(EIO, std::generic_category(), "cannot write the file");
  WriteInto(sink.get(), stream_name, stream);
}

}  // namespace parvane
