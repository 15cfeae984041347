// The request body envelope's cipher: Base64 text decodes only in its one canonical form, a text
// that deciphers enciphers back to itself, and any bytes survive the trip through the envelope.
#include "framework/body_cipher.h"
#include "fuzz_support.h"

using Nivra::BodyCipher;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Quiet();
  const std::string_view input = qmfuzz::Text(data, size);
  const auto key = BodyCipher::SHIPPED_KEY;
  const auto iv = BodyCipher::SHIPPED_IV;

  if (auto bytes = BodyCipher::Base64Decode(input)) {
    if (BodyCipher::Base64Encode(*bytes) != input) qmfuzz::Fail("Base64 accepted a text that is not canonical");
  }
  if (auto plain = BodyCipher::DecryptFromBase64(input, key, iv)) {
    if (BodyCipher::EncryptToBase64(*plain, key, iv) != input) qmfuzz::Fail("deciphered text does not encipher back");
  }
  auto sealed = BodyCipher::EncryptToBase64(input, key, iv);
  if (!sealed) qmfuzz::Fail("the shipped key cannot encipher");
  auto opened = BodyCipher::DecryptFromBase64(*sealed, key, iv);
  if (!opened || *opened != input) qmfuzz::Fail("envelope round trip");
  return 0;
}
