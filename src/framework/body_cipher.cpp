#include "framework/body_cipher.h"

#include <openssl/evp.h>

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

// One pass of AES-128-CBC over input; false on any cipher error.
bool Run(bool encrypt, std::string_view input, std::string_view key, std::string_view iv, std::string& out,
         std::string* error) {
  if (key.size() != kBlock || iv.size() != kBlock) return Fail(error, "the body key and vector must be 16 bytes");
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return Fail(error, "cipher context unavailable");
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) {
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

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string BodyCipher::Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> BodyCipher::Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    unsigned n = 0;
    for (int j = 0; j < 4; ++j) {
      int v = j >= 4 - pad ? 0 : Sextet(text[i + j]);
      if (v < 0) return std::nullopt;
      n = (n << 6) | static_cast<unsigned>(v);
    }
    // Only the canonical text of the bytes is accepted: the bits the padding hides must be zero.
    if ((pad == 1 && (n & 0xff) != 0) || (pad == 2 && (n & 0xffff) != 0)) return std::nullopt;
    out += static_cast<char>((n >> 16) & 0xff);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(n & 0xff);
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
