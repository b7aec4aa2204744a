/*
 * Reads entries of a ZIP package held in memory, through libzip, with limits on the entry count,
 * on each entry's inflated size and on the inflated total. open checks the buffer and the count.
 * contains and read look entries up by name, case-insensitively. inflated_ carries the running
 * total across every read on one package.
 */
#include "core/intake/zip_package.h"

#include <zip.h>

#include <utility>

namespace quillo::intake {

// zip_discard closes the archive without writing anything back.
void ZipPackage::Closer::operator()(zip* archive) const { zip_discard(archive); }

ZipPackage::ZipPackage(zip* archive, ZipLimits limits) : archive_(archive), limits_(limits) {}
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

Result<ZipPackage> ZipPackage::open(std::span<const std::uint8_t> bytes, ZipLimits limits) {
  if (bytes.empty()) return fail("empty file");
  zip_error_t error;
  zip_error_init(&error);
  // A freep of 0 means libzip does not take or free the bytes, so the caller's buffer must outlive
  // the package.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    return fail("cannot create zip source");
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    std::string reason = zip_error_strerror(&error);
    // When zip_open_from_source fails, the source still belongs to the caller and is freed here.
    zip_source_free(source);
    zip_error_fini(&error);
    return fail("not a zip package: " + reason);
  }
  zip_error_fini(&error);
  ZipPackage package(archive, limits);
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  // The package is already built, so returning early releases the archive through its Closer.
  if (entries < 0 || static_cast<std::uint64_t>(entries) > limits.maxEntries) {
    return fail("too many entries");
  }
  return package;
}

bool ZipPackage::contains(std::string_view name) const {
  const std::string key(name);
  return zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS) >= 0;
}

Result<std::string> ZipPackage::read(std::string_view name) {
  const std::string key(name);
  const zip_int64_t index =
      zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
  if (index < 0) return fail("missing entry " + key);
  zip_file_t* file = zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) return fail("cannot open entry " + key);  // encrypted, unsupported method
  std::string out;
  // The size in the header only sizes the first allocation; the limits apply to real bytes.
  zip_stat_t stat;
  // A header size is used only to reserve memory, and only when it is within the per-entry limit.
  if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_SIZE) && stat.size <= limits_.maxEntryBytes) {
    out.reserve(static_cast<std::size_t>(stat.size));
  }
  char buffer[64 * 1024];
  bool ok = true;
  std::string reason;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) {
      ok = false;
      reason = "damaged entry " + key;
      break;
    }
    if (got == 0) break;
    const auto n = static_cast<std::size_t>(got);
    // Both limits are applied to bytes actually inflated before they are appended. inflated_ keeps
    // growing across entries.
    if (out.size() + n > limits_.maxEntryBytes || inflated_ + n > limits_.maxTotalBytes) {
      ok = false;
      reason = "entry too large " + key;
      break;
    }
    out.append(buffer, n);
    inflated_ += n;
  }
  // The entry is closed on every path, including when it fails, before the result is returned.
  zip_fclose(file);
  if (!ok) return fail(reason);
  return out;
}

}  // namespace quillo::intake
