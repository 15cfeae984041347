#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources.h"

namespace engine {

class Sprite;

// PNG (and other SDL2_image formats) to and from pixels 0xRRGGBBAA with row 0 at the bottom, the
// layout sprites and textures use. Built on SDL2_image; without it (QM_WINDOW off) decoding and
// encoding fail with a log line.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

class ImageCodec {
 public:
  // False (and an error text) for bytes that are not a picture.
  static bool Decode(const std::vector<std::uint8_t>& bytes, DecodedImage* out, std::string* error = nullptr);
  static std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint32_t>& pixels,
                                             std::string* error = nullptr);
  // A sprite from a picture file, named after the file without its extension; nullptr (one log line)
  // when the file is missing or not a picture.
  static std::shared_ptr<Sprite> LoadSprite(const std::string& path);
  // The same sprite, read and decoded off the frame: the load is done at the start of a later frame
  // (Resources::RunInBackground), or at once by its finishNow, with a null sprite and one log line
  // where LoadSprite has them.
  static std::shared_ptr<AsyncLoad<std::shared_ptr<Sprite>>> LoadSpriteAsync(const std::string& path);
  // Test hook: called with the file's path by every picture read for a sprite, on the thread that
  // reads it, before the read. Empty by default.
  using ReadHook = std::function<void(const std::string& path)>;
  static void SetReadHookForTesting(ReadHook hook);
  // Writes the pixels as a PNG file through the atomic writer; false with a log line on failure.
  static bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
  // The picture `factor` times smaller each way: the mean of each factor x factor block (the edge
  // blocks take what is left), its colour weighted by alpha so that transparent pixels lend a block
  // no colour of theirs. Factor below 1 counts as 1 (a copy).
  static std::vector<std::uint32_t> Shrink(const std::vector<std::uint32_t>& rgba, int width, int height, int factor,
                                           int* outWidth, int* outHeight);
};

}  // namespace engine
