#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Nivra {

// The cipher of the request body envelope: AES-128 in CBC mode with PKCS#7 padding over the text's
// bytes, written as standard Base64 with "=" padding. The key and the initialisation vector are 16
// bytes each (the deployment's body key, shared with the game server).
class BodyCipher {
 public:
  // The shipped body key and vector: the defaults of "httpBodyKey" and "httpBodyIv", which must match
  // content/deploy_settings.json. A deployment sets its own in that file.
  static constexpr std::string_view SHIPPED_KEY = "Qm7rLw2xPa9sKd4v";
  static constexpr std::string_view SHIPPED_IV = "Qm7rLw2xPa9sKd4v";

  // nullopt on any cipher error (a key or vector that is not 16 bytes); *error says why.
  static std::optional<std::string> EncryptToBase64(std::string_view plain, std::string_view key, std::string_view iv,
                                                    std::string* error = nullptr);
  // nullopt for text that is not Base64, a wrong key, or damaged padding.
  static std::optional<std::string> DecryptFromBase64(std::string_view base64, std::string_view key,
                                                      std::string_view iv, std::string* error = nullptr);

  // Standard Base64 with padding; decoding is strict (no line breaks, no missing padding,
  // only the canonical text of the bytes: the bits under the padding are zero).
  static std::string Base64Encode(std::string_view bytes);
  static std::optional<std::string> Base64Decode(std::string_view text);
};

}  // namespace Nivra
