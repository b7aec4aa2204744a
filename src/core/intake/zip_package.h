// File: zip_package.h
//
// Bounded read access to a ZIP package held in memory (the container of every OOXML file).
// Entry names are only ever looked up inside the archive: they never become file-system paths.
//
// Hostile packages are contained by limits on the entry count and on the bytes actually
// inflated (per entry and for the whole package), checked while inflating, so a header that
// lies about sizes cannot make us allocate or work past them. Encrypted entries, damaged
// archives and missing entries are failures; the error text is for logs and tests only,
// readers replace it with their own user message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/util/result.h"

struct zip;

namespace quillo::intake {

struct ZipLimits {
  // Real OOXML packages hold tens to a few thousand parts; far more is a crafted archive.
  std::size_t maxEntries = 20000;
  // Large enough for the main part of a book-length document with heavy run formatting (such
  // parts stay in the tens of megabytes), small enough that a zip bomb stops early.
  std::size_t maxEntryBytes = 128u << 20;
  // All parts read from one package together.
  std::size_t maxTotalBytes = 512u << 20;
};

class ZipPackage {
 public:
  // The package refers to `bytes`, which must outlive it.
  static Result<ZipPackage> open(std::span<const std::uint8_t> bytes, ZipLimits limits = {});

  ZipPackage(ZipPackage&&) noexcept;
  ZipPackage& operator=(ZipPackage&&) noexcept;
  ~ZipPackage();

  // Entry names compare case-insensitively, as OOXML part names do.
  bool contains(std::string_view name) const;
  // The whole inflated entry.
  Result<std::string> read(std::string_view name);

 private:
  struct Closer {
    void operator()(zip* archive) const;
  };
  ZipPackage(zip* archive, ZipLimits limits);

  std::unique_ptr<zip, Closer> archive_;
  ZipLimits limits_;
  std::size_t inflated_ = 0;
};

}  // namespace quillo::intake
