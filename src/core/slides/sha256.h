// File: sha256.h
//
// SHA-256 digests as 64 lower-case hexadecimal digits (nettle's implementation, which uses the
// processor's SHA instructions where it has them), fed in pieces.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quillo::slides {

class Sha256 {
 public:
  Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  void update(std::span<const std::uint8_t> bytes);
  // The digest of everything fed so far; the hasher starts again afterwards.
  std::string hexDigest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace quillo::slides
