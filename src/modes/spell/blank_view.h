#pragma once

#include <memory>
#include <string>

#include "core/component_base.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Animation;
class CloneMap;
class Image;
class Text;
class Transform;
}  // namespace engine

// One blank of the sentence: the underline of a blank still to come, the box of the current one and
// the answer once solved. Laid over the sentence text, where the answer itself is drawn transparent.
class BlankView : public ComponentBase {
 public:
  static constexpr const char* ANSWER_OPEN_ANIM = "anim_AnswerText_open";
  static constexpr const char* RECT_OPEN_ANIM = "anim_Rect_open";
  static constexpr const char* RECT_CLOSE_ANIM = "anim_Rect_close";

  // Moves to pos - offset; the underline and the box take width - 6; the counter shows the length.
  void SetAnswer(int id, engine::Vector3 pos, engine::Vector3 offset, float width, const std::string& answer);
  void SetUnderlineState(bool visible);
  void SetAnswerState(bool visible, bool immediately);
  void SetRectState(bool visible, bool immediately);
  int Id() const { return id; }

  // Further blanks are copies of the first.
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs(*this); }
  void RemapReferences(const engine::CloneMap& map) override;

  // ---- view, wired by the template ----
  engine::Ref<engine::Transform> offsetTrans;
  engine::Ref<engine::Text> answerText;
  engine::Ref<engine::Image> underline;
  engine::Ref<engine::Image> rect;
  engine::Ref<engine::Text> lettersNumText;
  engine::Ref<engine::Animation> rectAnim;
  engine::Ref<engine::Animation> answerAnim;

 private:
  int id = 0;
};
