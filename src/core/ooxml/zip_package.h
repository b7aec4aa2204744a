// File: zip_package.h
//
// Bounded read access to a ZIP package held in memory (the container of every OOXML file).
// Entry names are only ever looked up inside the archive: they never become file-system paths.
//
// Hostile packages are contained by limits on the entry count and on the bytes actually
// inflated (per entry and for the whole package), checked while inflating, so a header that
// lies about sizes cannot make us allocate or work past them. One package object is used by
// one thread at a time; readers on other threads each take their own with `another()`, which
// shares the package's budget of inflated bytes. Encrypted entries, damaged
// archives and missing entries are failures; the error text is for logs and tests only,
// readers replace it with their own user message.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/util/result.h"

struct zip;

namespace quillo::ooxml {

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
  // The inflated entry handed to `sink` in pieces, never held whole; bounded by the package's
  // total only, so large pictures can be hashed without holding them.
  Result<Unit> stream(std::string_view name,
                      const std::function<void(std::span<const std::uint8_t>)>& sink);

  // The inflated entry in pieces, bounded as `read` is (a part parsed as it inflates).
  Result<Unit> readPieces(std::string_view name,
                          const std::function<void(std::span<const std::uint8_t>)>& sink) {
    return inflate(name, limits_.maxEntryBytes, sink);
  }

  // Another reader of the same bytes for another thread, counting against the same total.
  Result<ZipPackage> another() const;

 private:
  struct Closer {
    void operator()(zip* archive) const;
  };
  ZipPackage(zip* archive, std::span<const std::uint8_t> bytes, ZipLimits limits,
             std::shared_ptr<std::atomic<std::size_t>> inflated);
  // Inflates the entry into `sink`; an entry past `entryLimit` bytes fails.
  Result<Unit> inflate(std::string_view name, std::size_t entryLimit,
                       const std::function<void(std::span<const std::uint8_t>)>& sink);
  // Counts `n` more inflated bytes; false once the package's total would pass its limit.
  bool charge(std::size_t n);

  std::unique_ptr<zip, Closer> archive_;
  std::span<const std::uint8_t> bytes_;
  ZipLimits limits_;
  std::shared_ptr<std::atomic<std::size_t>> inflated_;
};

}  // namespace quillo::ooxml
