#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/hash128.h"

namespace Nivra {

// The content hash a bundle is published under: the first 128 bits of the SHA-256 of its bytes. The
// manifest carries it, so a downloaded or cached bundle can be checked before it is used.
Hash128 ContentHash(std::span<const std::uint8_t> bytes);
Hash128 ContentHash(std::string_view bytes);

}  // namespace Nivra
