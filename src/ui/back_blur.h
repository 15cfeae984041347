#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Image;
}  // namespace engine

// The blur behind a pop-up: when it wakes it takes a copy of the frame under its pop-up (drawn with
// the pop-up itself hidden) and shows it on its image, shrunk by `size` and stretched back, which
// smears the screen behind. `size` may change while the pop-up shows; the picture follows it once
// per change. Runs without pixels (headless) keep the image as the template made it. Under a pop-up
// that lies over its own, the picture is not drawn: that pop-up's picture and the mask dim the screen once.
// The picture hides the mask under it, so it carries the darkness the mask has in each frame (its
// fade, the opacity its pop-up asked for or the one a pop-up below set): the world beside the canvas,
// which only the mask dims, stays as dark as the canvas.
class BackBlur final : public engine::Component {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  // The shrink factor of the copy (1: sharp); below 1 counts as 1.
  float size = 8.0f;
  // The value last written; negative before the first.
  float usedSize = -1.0f;

  // Writes `size` unless `checkEqual` is set and it equals the value last written.
  void SetSize(float value, bool checkEqual);
  int sizeWrites() const { return sizeWrites_; }
  bool hasFrame() const { return !frame_.empty(); }

  void Awake() override;
  void LateUpdate() override;

  // The blur as a pop-up frame's first child: a full-screen image, dimmed as the mask behind pop-ups
  // dims, that draws only once it holds a picture (so a run without pixels shows nothing).
  static void AddBehind(engine::GameObject* popupRoot);

  // The mean of each `factor` x `factor` block of an RGBA picture (row 0 at the bottom), as
  // engine::ImageCodec::Shrink takes it; the edge blocks take what is left. Factor below 1 counts as 1.
  static std::vector<std::uint32_t> Shrink(const std::vector<std::uint32_t>& rgba, int width, int height, int factor,
                                           int* outWidth, int* outHeight);

 private:
  void CaptureFrameBelow();
  // The picture's tint: the frame behind as the mask over it now would dim it.
  static engine::Color MaskShade();
  // A pop-up above this one takes the mask, which dims what this picture shows: it is not drawn then.
  bool UnderMask() const;

  // The image it draws on: our stand-in for the blur material.
  engine::Ref<engine::Image> material;
  std::vector<std::uint32_t> frame_;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  int sizeWrites_ = 0;
};
