/*
 * Reads byte ranges of an open file with pread against one shared budget, and decodes integers
 * from the bytes. read() is read_some() with short results refused; the decoders check no bounds.
 */
#include "pictures/byte_source.h"

#include <unistd.h>

#include <cerrno>

namespace vantorel::pictures {

std::optional<std::string> ByteSource::read_some(std::uint64_t offset, std::size_t length) {
  if (offset >= size_) return std::string();
  // Cannot underflow, as offset is below size_ here. With size_ 100, offset 90 and length 24,
  // length becomes 10, and only those 10 are charged.
  if (length > size_ - offset) length = static_cast<std::size_t>(size_ - offset);
  if (length > budget_) return std::nullopt;
  budget_ -= length;
  std::string bytes(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got =
        ::pread(fd_, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // End of file or an error keeps the bytes read so far; the budget is not refunded.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

std::optional<std::string> ByteSource::read(std::uint64_t offset, std::size_t length) {
  auto bytes = read_some(offset, length);
  if (!bytes || bytes->size() != length) return std::nullopt;
  return bytes;
}

namespace {
std::uint32_t byte(const std::string& bytes, std::size_t at) {
  // Without the cast, a byte such as 0xFF could sign-extend into the higher bits.
  return static_cast<unsigned char>(bytes[at]);
}
}  // namespace

std::uint16_t be16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(byte(b, at) << 8 | byte(b, at + 1));
}
std::uint32_t be32(const std::string& b, std::size_t at) {
  return byte(b, at) << 24 | byte(b, at + 1) << 16 | byte(b, at + 2) << 8 | byte(b, at + 3);
}
std::uint64_t be64(const std::string& b, std::size_t at) {
  // Widened first, since shifting a 32-bit value by 32 is undefined.
  return std::uint64_t{be32(b, at)} << 32 | be32(b, at + 4);
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(byte(b, at) | byte(b, at + 1) << 8);
}
std::uint32_t le24(const std::string& b, std::size_t at) {
  return byte(b, at) | byte(b, at + 1) << 8 | byte(b, at + 2) << 16;
}
std::uint32_t le32(const std::string& b, std::size_t at) {
  return byte(b, at) | byte(b, at + 1) << 8 | byte(b, at + 2) << 16 | byte(b, at + 3) << 24;
}

}  // namespace vantorel::pictures
