#include "framework/body_cipher.h"

#include <gtest/gtest.h>

namespace {

using Nivra::BodyCipher;

constexpr const char* kKey = "Qm7rLw2xPa9sKd4v";

TEST(BodyCipher, MatchesAesCbcPkcs7Reference) {
  // Reference values from `openssl enc -aes-128-cbc -K <key> -iv <key> -base64`.
  struct Case {
    const char* plain;
    const char* base64;
  } cases[] = {
      {"{\"userId\":7,\"clientId\":\"c\"}", "8wL8hO7wDSW6HouCdDWcJ6VjH2JN/HDih+2qvz5FRsk="},
      {"x", "ohgGGhgjxDSTMlaB/Fwb7Q=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BodyCipher::EncryptToBase64(c.plain, kKey, kKey).value_or("?"), c.base64);
    EXPECT_EQ(BodyCipher::DecryptFromBase64(c.base64, kKey, kKey).value_or("?"), c.plain);
  }
}

TEST(BodyCipher, RoundTripsUtf8AndBlockSizedText) {
  for (std::string plain : {std::string("caf\xc3\xa9 \xe4\xb8\xad"), std::string(16, 'a'), std::string(1000, 'z')}) {
    auto sealed = BodyCipher::EncryptToBase64(plain, kKey, kKey);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(BodyCipher::DecryptFromBase64(*sealed, kKey, kKey).value_or("?"), plain);
  }
}

TEST(BodyCipher, RefusesBadKeysAndDamagedInput) {
  std::string error;
  EXPECT_FALSE(BodyCipher::EncryptToBase64("x", "short", kKey, &error));
  EXPECT_FALSE(error.empty());
  auto sealed = *BodyCipher::EncryptToBase64("{\"a\":1}", kKey, kKey);
  // A wrong key almost always breaks the padding; when it happens not to, the text is garbage, never the plain.
  auto wrong = BodyCipher::DecryptFromBase64(sealed, "0000000000000000", kKey);
  EXPECT_NE(wrong.value_or(""), "{\"a\":1}");
  for (const char* bad : {"", "not base64!", "abc", "ohgGGhgjxDSTMlaB/Fwb", "ohgGGhgjxDSTMlaB/Fwb7Q=", "YQ=="}) {
    EXPECT_FALSE(BodyCipher::DecryptFromBase64(bad, kKey, kKey)) << bad;
  }
}

TEST(BodyCipher, Base64RfcVectors) {
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(BodyCipher::Base64Encode(c.plain), c.encoded);
    EXPECT_EQ(BodyCipher::Base64Decode(c.encoded).value_or("?"), c.plain);
  }
  EXPECT_EQ(BodyCipher::Base64Encode(std::string("\xff\xfe", 2)), "//4=");
  // Non-canonical texts: set bits under the padding ("QR==" would read as "QQ==") are refused too.
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Z m9v", "Zm9v\n", "QR==", "Zh==", "Zm9=", "//5=", "Zm=v"}) {
    EXPECT_FALSE(BodyCipher::Base64Decode(bad)) << bad;
  }
}

}  // namespace
