#pragma once
// The layout the harnesses read their input in, and its writer for the corpus maker.
//
// An input is a sequence of items: single bytes (choices), little-endian 16-bit numbers,
// and pieces (a 16-bit little-endian length, then that many bytes, cut at the input's
// end). Reading past the end gives zeros and empty pieces, so every input is valid.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zv::fuzz {

class FuzzInput {
 public:
  explicit FuzzInput(std::span<const std::uint8_t> data) : data_(data) {}

  bool empty() const { return at_ >= data_.size(); }
  std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
  std::uint16_t le16() {
    const std::uint8_t low = byte();
    return static_cast<std::uint16_t>(low | byte() << 8);
  }
  std::span<const std::uint8_t> piece() {
    const std::size_t wanted = le16();
    const std::size_t length = std::min(wanted, data_.size() - std::min(at_, data_.size()));
    const auto result = empty() ? std::span<const std::uint8_t>{} : data_.subspan(at_, length);
    at_ += length;
    return result;
  }
  std::span<const std::uint8_t> rest() {
    const auto result = empty() ? std::span<const std::uint8_t>{} : data_.subspan(at_);
    at_ = data_.size();
    return result;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

class FuzzInputWriter {
 public:
  FuzzInputWriter& byte(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  FuzzInputWriter& le16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
  }
  // Pieces longer than 65535 bytes are cut there.
  FuzzInputWriter& piece(std::span<const std::uint8_t> value) {
    const std::size_t length = std::min<std::size_t>(value.size(), 0xFFFF);
    le16(static_cast<std::uint16_t>(length));
    bytes_.insert(bytes_.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
    return *this;
  }
  FuzzInputWriter& rest(std::span<const std::uint8_t> value) {
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace zv::fuzz
