#pragma once
// Reads parts of one open file by offset, within a budget of bytes for the whole header read:
// however a file is made, reading its header never takes more than the budget.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vantorel::pictures {

class ByteSource {
 public:
  // A reader of the file open as `fd` (which it does not own), `size` bytes long.
  ByteSource(int fd, std::uint64_t size, std::size_t budget = kDefaultBudget)
      : fd_(fd), size_(size), budget_(budget) {}

  // Enough for every header the reader looks at: marker and chunk headers, one EXIF block
  // of at most 64 KiB, an ICO directory, a HEIF container's meta box.
  static constexpr std::size_t kDefaultBudget = std::size_t{8} << 20;

  std::uint64_t size() const { return size_; }
  int fd() const { return fd_; }

  // Exactly `length` bytes at `offset`; nothing when the file is shorter, on a read error, or
  // when the budget would be passed.
  std::optional<std::string> read(std::uint64_t offset, std::size_t length);
  // Up to `length` bytes at `offset`, fewer at the end of the file.
  std::optional<std::string> read_some(std::uint64_t offset, std::size_t length);

 private:
  int fd_;
  std::uint64_t size_;
  std::size_t budget_;
};

// Numbers stored in either byte order, from a text of bytes; the caller checks the length.
std::uint16_t be16(const std::string& bytes, std::size_t at);
std::uint32_t be32(const std::string& bytes, std::size_t at);
std::uint64_t be64(const std::string& bytes, std::size_t at);
std::uint16_t le16(const std::string& bytes, std::size_t at);
std::uint32_t le24(const std::string& bytes, std::size_t at);
std::uint32_t le32(const std::string& bytes, std::size_t at);

}  // namespace vantorel::pictures
