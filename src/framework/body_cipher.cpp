#include "framework/body_cipher.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <memory>

namespace Nivra {

namespace {

constexpr std::size_t kBlock = 16;

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// The cipher, looked up once: handed EVP_aes_128_cbc(), OpenSSL 3 looks the algorithm up again
// among its providers on every set-up, under their locks, which cost more than deciphering a small
// envelope. Kept for the life of the process.
const EVP_CIPHER* Aes128Cbc() {
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
  static const EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  if (fetched) return fetched;
#endif
  return EVP_aes_128_cbc();
}

// One pass of AES-128-CBC over input; false on any cipher error.
bool Run(bool encrypt, std::string_view input, std::string_view key, std::string_view iv, std::string& out,
         std::string* error) {
  if (key.size() != kBlock || iv.size() != kBlock) return Fail(error, "the body key and vector must be 16 bytes");
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return Fail(error, "cipher context unavailable");
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx.get(), Aes128Cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) {
    return Fail(error, "cipher set-up failed");
  }
  out.resize(input.size() + kBlock);
  int written = 0;
  int tail = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1) {
    return Fail(error, "cipher update failed");
  }
  if (EVP_CipherFinal_ex(ctx.get(), dst + written, &tail) != 1) {
    return Fail(error, encrypt ? "cipher final failed" : "wrong key or damaged padding");
  }
  out.resize(static_cast<std::size_t>(written + tail));
  return true;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each Base64 character, 0xff for any other byte.
struct SextetTable {
  unsigned char value[256];
  constexpr SextetTable() : value() {
    for (unsigned char& v : value) v = 0xff;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  }
};
constexpr SextetTable kSextets;

}  // namespace

// Both directions write straight into a buffer sized once: the envelope of a player's save is
// some tens of kilobytes, and every request passes through here.
std::string BodyCipher::Base64Encode(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* dst = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned n = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    dst[0] = kAlphabet[(n >> 18) & 63];
    dst[1] = kAlphabet[(n >> 12) & 63];
    dst[2] = kAlphabet[(n >> 6) & 63];
    dst[3] = kAlphabet[n & 63];
    dst += 4;
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned n = in[i] << 16;
    if (rest == 2) n |= in[i + 1] << 8;
    dst[0] = kAlphabet[(n >> 18) & 63];
    dst[1] = kAlphabet[(n >> 12) & 63];
    if (rest == 2) dst[2] = kAlphabet[(n >> 6) & 63];
  }
  return out;
}

std::optional<std::string> BodyCipher::Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return std::string();
  int pad = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
  std::string out(text.size() / 4 * 3 - static_cast<std::size_t>(pad), '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const std::size_t whole = text.size() - (pad ? 4 : 0);
  // A byte outside the alphabet has its high bit set in the table, so one test per group finds it.
  for (std::size_t i = 0; i < whole; i += 4) {
    unsigned a = kSextets.value[in[i]], b = kSextets.value[in[i + 1]], c = kSextets.value[in[i + 2]],
             d = kSextets.value[in[i + 3]];
    if ((a | b | c | d) & 0x80) return std::nullopt;
    unsigned n = (a << 18) | (b << 12) | (c << 6) | d;
    dst[0] = static_cast<unsigned char>(n >> 16);
    dst[1] = static_cast<unsigned char>(n >> 8);
    dst[2] = static_cast<unsigned char>(n);
    dst += 3;
  }
  if (pad) {
    const unsigned char* last = in + whole;
    unsigned a = kSextets.value[last[0]], b = kSextets.value[last[1]];
    unsigned c = pad == 2 ? 0 : kSextets.value[last[2]];
    if ((a | b | c) & 0x80) return std::nullopt;
    unsigned n = (a << 18) | (b << 12) | (c << 6);
    // Only the canonical text of the bytes is accepted: the bits the padding hides must be zero.
    if ((pad == 1 && (n & 0xff) != 0) || (pad == 2 && (n & 0xffff) != 0)) return std::nullopt;
    dst[0] = static_cast<unsigned char>(n >> 16);
    if (pad == 1) dst[1] = static_cast<unsigned char>(n >> 8);
  }
  return out;
}

std::optional<std::string> BodyCipher::EncryptToBase64(std::string_view plain, std::string_view key,
                                                       std::string_view iv, std::string* error) {
  std::string cipher;
  if (!Run(true, plain, key, iv, cipher, error)) return std::nullopt;
  return Base64Encode(cipher);
}

std::optional<std::string> BodyCipher::DecryptFromBase64(std::string_view base64, std::string_view key,
                                                         std::string_view iv, std::string* error) {
  auto cipher = Base64Decode(base64);
  if (!cipher) {
    if (error) *error = "not Base64";
    return std::nullopt;
  }
  if (cipher->empty() || cipher->size() % kBlock != 0) {
    if (error) *error = "cipher text is not whole blocks";
    return std::nullopt;
  }
  std::string plain;
  if (!Run(false, *cipher, key, iv, plain, error)) return std::nullopt;
  return plain;
}

}  // namespace Nivra
