/*
 * Opens a ZIP archive held in memory through libzip and inflates its entries in 64 KiB chunks,
 * under limits on entry count and inflated bytes. Each ZipPackage owns one read-only archive over
 * bytes the caller owns. another() opens a second archive over the same bytes that shares one
 * atomic counter, so every reader draws on a single package total. read, readPieces and stream all
 * go through inflate and differ only in the entry limit and in whether the chunks are collected.
 */
#include "core/ooxml/zip_package.h"

#include <zip.h>

#include <utility>

namespace quillo::ooxml {
namespace {

zip_t* openArchive(std::span<const std::uint8_t> bytes, std::string& reason) {
  zip_error_t error;
  zip_error_init(&error);
  // The final 0 tells libzip not to free the bytes, which stay the caller's.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    reason = "cannot create zip source";
    return nullptr;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    reason = std::string("not a zip package: ") + zip_error_strerror(&error);
    // libzip takes ownership of the source only when the open succeeds, so after a failed open it
    // is freed here.
    zip_source_free(source);
  }
  zip_error_fini(&error);
  return archive;
}

}  // namespace

void ZipPackage::Closer::operator()(zip* archive) const { zip_discard(archive); }

ZipPackage::ZipPackage(zip* archive, std::span<const std::uint8_t> bytes, ZipLimits limits,
                       std::shared_ptr<std::atomic<std::size_t>> inflated)
    : archive_(archive), bytes_(bytes), limits_(limits), inflated_(std::move(inflated)) {}
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

Result<ZipPackage> ZipPackage::open(std::span<const std::uint8_t> bytes, ZipLimits limits) {
  if (bytes.empty()) return fail("empty file");
  std::string reason;
  zip_t* archive = openArchive(bytes, reason);
  if (archive == nullptr) return fail(reason);
  // The package is built before the entry check, so a failure below releases the archive through
  // its destructor.
  ZipPackage package(archive, bytes, limits, std::make_shared<std::atomic<std::size_t>>(0));
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  if (entries < 0 || static_cast<std::uint64_t>(entries) > limits.maxEntries) {
    return fail("too many entries");
  }
  return package;
}

Result<ZipPackage> ZipPackage::another() const {
  std::string reason;
  zip_t* archive = openArchive(bytes_, reason);
  if (archive == nullptr) return fail(reason);
  return ZipPackage(archive, bytes_, limits_, inflated_);
}

bool ZipPackage::contains(std::string_view name) const {
  const std::string key(name);
  return zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS) >= 0;
}

bool ZipPackage::charge(std::size_t n) {
  std::size_t before = inflated_->load(std::memory_order_relaxed);
  do {
    if (before + n > limits_.maxTotalBytes) return false;
  } while (!inflated_->compare_exchange_weak(before, before + n, std::memory_order_relaxed));
  return true;
}

Result<Unit> ZipPackage::inflate(std::string_view name, std::size_t entryLimit,
                                 const std::function<void(std::span<const std::uint8_t>)>& sink) {
  const std::string key(name);
  const zip_int64_t index =
      zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
  if (index < 0) return fail("missing entry " + key);
  zip_file_t* file = zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) return fail("cannot open entry " + key);  // encrypted, unsupported method
  std::uint8_t buffer[64 * 1024];
  std::size_t taken = 0;
  std::string reason;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) {
      reason = "damaged entry " + key;
      break;
    }
    if (got == 0) break;
    const auto n = static_cast<std::size_t>(got);
    // The entry limit is checked first, so a chunk past it is never charged. Chunks already
    // charged and handed to the sink stay so when a later chunk fails.
    if (taken + n > entryLimit || !charge(n)) {
      reason = "entry too large " + key;
      break;
    }
    taken += n;
    sink(std::span<const std::uint8_t>(buffer, n));
  }
  // Every way out of the loop passes here, so an entry that was opened is closed.
  zip_fclose(file);
  if (!reason.empty()) return fail(reason);
  return Unit{};
}

Result<std::string> ZipPackage::read(std::string_view name) {
  std::string out;
  // The size in the header only sizes the first allocation; the limits apply to real bytes.
  const std::string key(name);
  zip_stat_t stat;
  // stat.size is what the header claims; it sizes the reservation only when it is within
  // maxEntryBytes.
  if (zip_stat(archive_.get(), key.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS, &stat) == 0 &&
      (stat.valid & ZIP_STAT_SIZE) && stat.size <= limits_.maxEntryBytes) {
    out.reserve(static_cast<std::size_t>(stat.size));
  }
  auto done = inflate(name, limits_.maxEntryBytes, [&](std::span<const std::uint8_t> piece) {
    out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  });
  if (!done) return fail(done.error());
  return out;
}

Result<Unit> ZipPackage::stream(std::string_view name,
                                const std::function<void(std::span<const std::uint8_t>)>& sink) {
  // Here the entry limit equals the package total, so only charge can stop a large entry.
  return inflate(name, limits_.maxTotalBytes, sink);
}

}  // namespace quillo::ooxml
