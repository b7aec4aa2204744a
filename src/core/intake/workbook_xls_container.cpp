// The workbook stream of a legacy workbook, out of its OLE compound file.
//
// A compound file is a small FAT file system: a 512-byte header, sectors of 512 (version 3) or
// 4096 bytes (version 4), a FAT of sector chains found through the header's DIFAT (and DIFAT
// sectors beyond it), a directory of 128-byte entries whose siblings form a tree, and streams
// below the cutoff (4096 bytes) stored as 64-byte mini sectors inside the root's mini stream.
// Everything here comes from outside: every sector number is checked against the file, every
// chain is bounded by the number of sectors, and the directory walk visits each entry at most
// once, so a hostile file ends in a refusal, never in a loop, a large allocation or a leak.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/intake/workbook_xls.h"

namespace quillo::intake {
namespace {

constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kEntrySize = 128;
constexpr std::uint8_t kStorage = 1;
constexpr std::uint8_t kStream = 2;
constexpr std::uint8_t kRoot = 5;

std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

struct Entry {
  std::string name;  // ASCII names only; any other name is left empty (it never matches)
  std::uint8_t type = 0;
  std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  std::uint32_t start = kEndOfChain;
  std::uint64_t size = 0;
};

class CompoundFile {
 public:
  explicit CompoundFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  Result<std::vector<std::uint8_t>> workbookStream() {
    if (auto problem = readHeader()) return fail(*problem);
    if (auto problem = readFat()) return fail(*problem);
    if (auto problem = readDirectory()) return fail(*problem);
    const Entry* stream = topLevelStream();
    if (stream == nullptr) return fail("no workbook stream");
    // A stream cannot hold more than its file; a larger size is a lie of the directory.
    if (stream->size > bytes_.size()) return fail("workbook stream larger than the file");
    if (stream->size < miniCutoff_) return miniStream(*stream);
    return regularStream(stream->start, stream->size);
  }

 private:
  std::optional<std::string> readHeader() {
    if (bytes_.size() < kHeaderSize) return "compound file shorter than its header";
    const std::uint16_t shift = u16(bytes_, 0x1E);
    if (shift != 9 && shift != 12) return "unknown sector size";
    sectorSize_ = std::size_t{1} << shift;
    if (u16(bytes_, 0x20) != 6) return "unknown mini sector size";
    sectorCount_ = bytes_.size() > sectorSize_ ? (bytes_.size() - sectorSize_) / sectorSize_ : 0;
    // A last sector cut short still counts: writers do not always pad the file.
    if (bytes_.size() > sectorSize_ && (bytes_.size() - sectorSize_) % sectorSize_ != 0)
      ++sectorCount_;
    directoryStart_ = u32(bytes_, 0x30);
    miniCutoff_ = u32(bytes_, 0x38);
    miniFatStart_ = u32(bytes_, 0x3C);
    return std::nullopt;
  }

  // The bytes of sector `n`, possibly shorter than a sector at the end of the file.
  std::span<const std::uint8_t> sector(std::uint32_t n) const {
    const std::size_t at = (static_cast<std::size_t>(n) + 1) * sectorSize_;
    if (n >= sectorCount_ || at >= bytes_.size()) return {};
    return bytes_.subspan(at, std::min(sectorSize_, bytes_.size() - at));
  }

  std::optional<std::string> readFat() {
    // The FAT's sectors: 109 listed in the header, the rest in a chain of DIFAT sectors whose
    // last entry names the next one.
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) {
      const std::uint32_t n = u32(bytes_, 0x4C + i * 4);
      if (n <= kMaxRegularSector) fatSectors.push_back(n);
    }
    const std::size_t perDifat = sectorSize_ / 4 - 1;
    std::uint32_t difat = u32(bytes_, 0x44);
    for (std::size_t steps = 0; difat <= kMaxRegularSector; ++steps) {
      const auto bytes = sector(difat);
      if (bytes.size() != sectorSize_ || steps > sectorCount_) return "broken DIFAT chain";
      for (std::size_t i = 0; i < perDifat; ++i) {
        const std::uint32_t n = u32(bytes, i * 4);
        if (n <= kMaxRegularSector) fatSectors.push_back(n);
      }
      difat = u32(bytes, perDifat * 4);
    }
    if (fatSectors.size() > sectorCount_) return "more FAT sectors than the file holds";
    fat_.reserve(fatSectors.size() * (sectorSize_ / 4));
    for (const std::uint32_t n : fatSectors) {
      // Writers list a last FAT sector of free entries without writing it; one outside the
      // file is read as free, so any chain that needs it fails.
      const auto bytes = sector(n);
      std::size_t at = 0;
      for (; at + 4 <= bytes.size(); at += 4) fat_.push_back(u32(bytes, at));
      for (; at < sectorSize_; at += 4) fat_.push_back(kFree);
    }
    return std::nullopt;
  }

  // The sectors of the chain starting at `start`, in order; empty when the chain leaves the
  // file, runs in a circle or is longer than the file could hold.
  std::optional<std::vector<std::uint32_t>> chain(std::uint32_t start,
                                                  const std::vector<std::uint32_t>& table,
                                                  std::size_t limit) const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t n = start; n != kEndOfChain;) {
      if (n >= table.size() || n > kMaxRegularSector || out.size() >= limit) return std::nullopt;
      out.push_back(n);
      n = table[n];
    }
    return out;
  }

  std::optional<std::vector<std::uint8_t>> chainBytes(std::uint32_t start) const {
    const auto sectors = chain(start, fat_, sectorCount_);
    if (!sectors) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(sectors->size() * sectorSize_);
    for (const std::uint32_t n : *sectors) {
      const auto bytes = sector(n);
      if (bytes.empty()) return std::nullopt;
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
  }

  std::optional<std::string> readDirectory() {
    const auto directory = chainBytes(directoryStart_);
    if (!directory || directory->size() < kEntrySize) return "directory unreadable";
    const std::span<const std::uint8_t> all(*directory);
    for (std::size_t at = 0; at + kEntrySize <= all.size(); at += kEntrySize) {
      const auto raw = all.subspan(at, kEntrySize);
      Entry entry;
      entry.type = raw[0x42];
      const std::size_t nameBytes = std::min<std::size_t>(u16(raw, 0x40), 64);
      for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
        const std::uint16_t c = u16(raw, i);
        if (c == 0) break;
        if (c >= 0x80) {
          entry.name.clear();
          break;
        }
        entry.name.push_back(static_cast<char>(c));
      }
      entry.left = u32(raw, 0x44);
      entry.right = u32(raw, 0x48);
      entry.child = u32(raw, 0x4C);
      entry.start = u32(raw, 0x74);
      // Version 3 files keep only the low half; writers have left garbage in the high half.
      entry.size = sectorSize_ == 512
                       ? u32(raw, 0x78)
                       : (static_cast<std::uint64_t>(u32(raw, 0x7C)) << 32) | u32(raw, 0x78);
      entries_.push_back(std::move(entry));
    }
    if (entries_.front().type != kRoot) return "no root entry";
    return std::nullopt;
  }

  static bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  }

  // The workbook stream among the root's children (not inside a storage: an embedded object's
  // own workbook is not this file's). Excel 97 and later write "Workbook", Excel 5 and 95
  // "Book"; some writers change the case.
  const Entry* topLevelStream() const {
    std::vector<std::uint32_t> children;
    std::vector<bool> seen(entries_.size(), false);
    std::vector<std::uint32_t> pending{entries_.front().child};
    while (!pending.empty()) {
      const std::uint32_t n = pending.back();
      pending.pop_back();
      if (n >= entries_.size() || seen[n]) continue;
      seen[n] = true;
      children.push_back(n);
      pending.push_back(entries_[n].left);
      pending.push_back(entries_[n].right);
    }
    std::sort(children.begin(), children.end());
    for (const std::string_view wanted : {"Workbook", "Book"}) {
      for (const std::uint32_t n : children) {
        const Entry& entry = entries_[n];
        if (entry.type == kStream && sameNameIgnoringCase(entry.name, wanted)) return &entry;
      }
    }
    return nullptr;
  }

  Result<std::vector<std::uint8_t>> regularStream(std::uint32_t start, std::uint64_t size) const {
    auto bytes = chainBytes(start);
    if (!bytes || bytes->size() < size) return fail("workbook stream unreadable");
    bytes->resize(static_cast<std::size_t>(size));
    return std::move(*bytes);
  }

  Result<std::vector<std::uint8_t>> miniStream(const Entry& stream) const {
    constexpr std::size_t kMiniSector = 64;
    const Entry& root = entries_.front();
    const auto container = chainBytes(root.start);
    if (!container) return fail("mini stream unreadable");
    const auto miniFatBytes = chainBytes(miniFatStart_);
    if (!miniFatBytes) return fail("mini FAT unreadable");
    std::vector<std::uint32_t> miniFat;
    miniFat.reserve(miniFatBytes->size() / 4);
    for (std::size_t at = 0; at + 4 <= miniFatBytes->size(); at += 4)
      miniFat.push_back(u32(*miniFatBytes, at));
    const auto sectors = chain(stream.start, miniFat, container->size() / kMiniSector);
    if (!sectors) return fail("workbook stream unreadable");
    std::vector<std::uint8_t> out;
    out.reserve(sectors->size() * kMiniSector);
    for (const std::uint32_t n : *sectors) {
      const std::size_t at = static_cast<std::size_t>(n) * kMiniSector;
      if (at + kMiniSector > container->size()) return fail("workbook stream unreadable");
      out.insert(out.end(), container->begin() + static_cast<std::ptrdiff_t>(at),
                 container->begin() + static_cast<std::ptrdiff_t>(at + kMiniSector));
    }
    if (out.size() < stream.size) return fail("workbook stream unreadable");
    out.resize(static_cast<std::size_t>(stream.size));
    return out;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t sectorSize_ = 512;
  std::size_t sectorCount_ = 0;
  std::uint32_t directoryStart_ = kEndOfChain;
  std::uint32_t miniCutoff_ = 4096;
  std::uint32_t miniFatStart_ = kEndOfChain;
  std::vector<std::uint32_t> fat_;
  std::vector<Entry> entries_;
};

}  // namespace

bool isOleCompoundFile(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kOle[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return bytes.size() >= 8 && std::equal(kOle, kOle + 8, bytes.begin());
}

bool isBareBiffStream(std::span<const std::uint8_t> bytes) {
  // A BOF record: 09 00 (BIFF2), 09 02 (BIFF3), 09 04 (BIFF4), 09 08 (BIFF5 and 8).
  return bytes.size() >= 2 && bytes[0] == 0x09 &&
         (bytes[1] == 0x00 || bytes[1] == 0x02 || bytes[1] == 0x04 || bytes[1] == 0x08);
}

Result<std::vector<std::uint8_t>> biffStream(std::span<const std::uint8_t> bytes) {
  if (isBareBiffStream(bytes)) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  if (!isOleCompoundFile(bytes)) return fail("not a legacy workbook");
  return CompoundFile(bytes).workbookStream();
}

}  // namespace quillo::intake
