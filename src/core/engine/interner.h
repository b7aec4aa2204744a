// File: interner.h
//
// Maps texts to small integers so that the diff's hot loop compares integers, never strings.
// Equal texts (byte for byte) get equal ids; ids are dense from 0 in order of first sight.
// The table borrows the texts: they must outlive the interner.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillo::engine {

class Interner {
 public:
  explicit Interner(std::size_t expected = 0);
  std::uint32_t intern(std::string_view text);
  std::size_t size() const { return texts_.size(); }

 private:
  void grow();
  std::vector<std::string_view> texts_;
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> table_;  // open addressing, kEmpty or index into texts_
  std::size_t mask_ = 0;
};

}  // namespace quillo::engine
