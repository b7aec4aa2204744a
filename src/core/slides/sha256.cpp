/*
 * Keeps nettle's SHA-256 context behind a pointer to a private State, so the header needs no
 * nettle include. update feeds bytes in any number of pieces, hexDigest finishes them and encodes
 * the digest, and sha256Hex does both for a single buffer.
 */
#include "core/slides/sha256.h"

#include <nettle/sha2.h>

namespace quillo::slides {

struct Sha256::State {
  sha256_ctx context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { sha256_init(&state_->context); }
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) sha256_update(&state_->context, bytes.size(), bytes.data());
}

std::string Sha256::hexDigest() {
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&state_->context, sizeof digest, digest);  // also starts the context again
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * sizeof digest);
  for (const std::uint8_t byte : digest) {
    // The high nibble goes first, so byte 0xA5 gives 'a' then '5'.
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.hexDigest();
}

}  // namespace quillo::slides
