/*
 * Cuts a SHA-256 digest down to a Hash128; text goes through the same routine as raw bytes.
 */
#include "framework/content_hash.h"

#include <openssl/evp.h>

namespace Nivra {

Hash128 ContentHash(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  Hash128 h;
  // Digest byte 0 becomes the top byte of hi, so ToString prints the digest's first 32 hex digits.
  for (int i = 0; i < 8; ++i) {
    h.hi = (h.hi << 8) | digest[i];
    h.lo = (h.lo << 8) | digest[8 + i];
  }
  return h;
}

Hash128 ContentHash(std::string_view bytes) {
  return ContentHash(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace Nivra
