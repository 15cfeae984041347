/*
 * Shows one answer blank: an underline, a frame, the answer text and a letter count. SetAnswer
 * places and fills it, and the three state methods then show or hide the underline, text and frame
 * independently. Text and frame can change at once or through an animation clip.
 */
#include "modes/spell/blank_view.h"

#include "engine/animation/animation.h"
#include "engine/clone_map.h"
#include "engine/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

void SetWidth(engine::Graphic* graphic, float width) {
  if (!graphic) return;
  engine::RectTransform* rt = graphic->rectTransform();
  rt->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, width);
}

// Length in characters, not bytes.
int CharCount(const std::string& text) {
  int n = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "né" is three bytes but
    // counts as 2.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

void BlankView::RemapReferences(const engine::CloneMap& map) {
  map.Remap(offsetTrans, answerText, underline, rect, lettersNumText, rectAnim, answerAnim);
}

void BlankView::SetAnswer(int viewId, engine::Vector3 pos, engine::Vector3 offset, float width,
                          const std::string& answer) {
  id = viewId;
  // The offset is subtracted, so the point at that offset inside the view lands on pos: x 100 with
  // offset 30 puts the view at 70.
  transform()->SetLocalPosition({pos.x - offset.x, pos.y - offset.y, pos.z - offset.z});
  SetWidth(underline.Get(), width - 6);
  SetWidth(rect.Get(), width - 6);
  if (answerText) answerText->SetText(answer);
  if (lettersNumText) lettersNumText->SetText(std::to_string(CharCount(answer)));
}

void BlankView::SetUnderlineState(bool visible) {
  if (underline) underline->gameObject()->SetActive(visible);
}

void BlankView::SetAnswerState(bool visible, bool immediately) {
  if (!answerText) return;
  answerText->gameObject()->SetActive(visible);
  // Only showing is animated; hiding takes effect at once.
  if (visible && !immediately && answerAnim) {
    answerAnim->Rewind(ANSWER_OPEN_ANIM);
    answerAnim->Play(ANSWER_OPEN_ANIM);
  }
}

void BlankView::SetRectState(bool visible, bool immediately) {
  if (!rect) return;
  if (immediately || !rectAnim) {
    rect->gameObject()->SetActive(visible);
    return;
  }
  // The frame is active for closing too, since its clip must be able to play.
  rect->gameObject()->SetActive(true);
  const char* clip = visible ? RECT_OPEN_ANIM : RECT_CLOSE_ANIM;
  rectAnim->Rewind(clip);
  rectAnim->Play(clip);
}
