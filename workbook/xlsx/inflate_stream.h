// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>

#include "workbook/xlsx/byte_source.h"
#include "workbook/xlsx/zip_package.h"

namespace parvane {

// A package member unpacked as it is read: deflated or stored, counted here against `max_bytes`
// and against the size its zip headers declare (a member may be neither longer nor shorter, and
// one outgrowing either fails as soon as it does), its CRC-32 checked against the directory
// before the end is reported. Errors are FileErrors naming the member.
class InflateStream final : public ByteSource {
 public:
  enum class Mode {
    InCaller,     // inflate inside read(): small parts, no thread
    AheadThread,  // a worker inflates a few chunks ahead while the caller parses
  };

  InflateStream(const ZipPackage& package, const ZipMember& member, std::uint64_t max_bytes, Mode mode);
  // Stops and joins the worker, also when the caller leaves early on an exception.
  ~InflateStream() override;
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;

  std::size_t read(char* out, std::size_t capacity) override;
  // AheadThread lends from the chunks it inflates into.
  bool lends() const override;
  LentBytes lend(std::size_t most) override;
  void give_back(const LentBytes& lent) override;

 private:
  struct Inflater;
  struct Ahead;
  std::unique_ptr<Inflater> inflater_;
  std::unique_ptr<Ahead> ahead_;
};

}  // namespace parvane
