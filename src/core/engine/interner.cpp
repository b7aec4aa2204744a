/*
 * Assigns dense ids to byte-identical texts through an open-addressed table with linear probing,
 * storing each text view and its hash in id order. The table size stays a power of two so mask_
 * replaces a modulo, and intern doubles it once more than half the slots are filled, which keeps
 * an empty slot for every probe to stop at.
 */
#include "core/engine/interner.h"

#include <cstring>

namespace quillo::engine {

namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

// 64-bit FNV-1a over 8-byte words with a final avalanche: fast on long lines and well mixed
// for the power-of-two table.
std::uint64_t hashText(std::string_view text) {
  // The length is mixed into the seed; memcpy reads eight bytes at a time without unaligned loads,
  // and the remaining tail bytes are folded one by one.
  std::uint64_t h = 0xcbf29ce484222325ull ^ text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    h = (h ^ word) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  for (; i < text.size(); ++i) {
    h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001b3ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

}  // namespace

Interner::Interner(std::size_t expected) {
  std::size_t capacity = 16;
  while (capacity < expected * 2) capacity *= 2;
  table_.assign(capacity, kEmpty);
  mask_ = capacity - 1;
  texts_.reserve(expected);
  hashes_.reserve(expected);
}

void Interner::grow() {
  const std::size_t capacity = table_.size() * 2;
  table_.assign(capacity, kEmpty);
  mask_ = capacity - 1;
  for (std::uint32_t id = 0; id < texts_.size(); ++id) {
    // Stored hashes are reused, so no text is hashed again.
    std::size_t at = hashes_[id] & mask_;
    while (table_[at] != kEmpty) at = (at + 1) & mask_;
    table_[at] = id;
  }
}

std::uint32_t Interner::intern(std::string_view text) {
  const std::uint64_t h = hashText(text);
  std::size_t at = h & mask_;
  while (table_[at] != kEmpty) {
    const std::uint32_t id = table_[at];
    if (hashes_[id] == h && texts_[id] == text) return id;
    at = (at + 1) & mask_;
  }
  const auto id = static_cast<std::uint32_t>(texts_.size());
  texts_.push_back(text);
  hashes_.push_back(h);
  table_[at] = id;
  if (texts_.size() * 2 > table_.size()) grow();
  return id;
}

}  // namespace quillo::engine
