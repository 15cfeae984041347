/*
 * Shows a title and a long text that starts scrolled to its first line. The scene event leads to
 * Init, which needs the view already set, sizes the scroll content to the text and corrects the
 * scroll position a frame later.
 */
#include "screens/meta/common_rule_dialog.h"

#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/invariant.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "ui/common_top_layer.h"

void CommonRuleDialog::SetView(ViewBase* view) { view_ = dynamic_cast<CommonRuleView*>(view); }

void CommonRuleDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::OpenCommonRuleDialog*>(&request)) {
    Init(open->title, open->content);
  }
}

void CommonRuleDialog::Init(const std::string& title, const std::string& content) {
  TopBarHold::Push(this, TopFlags::NONE);
  CommonRuleView* v = view_.Get();
  QM_ENSURE(v);
  if (v->titleText) v->titleText->SetText(title);
  // Wired before the text is looked at, so a view without a content text can still be closed.
  if (v->closeButton) v->closeButton->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  engine::Text* text = v->contentText.Get();
  if (!text) return;
  text->SetText(content);
  engine::ScrollRect* scroll = text->gameObject()->GetComponentInParent<engine::ScrollRect>();
  // Must follow SetText, because the fitted height depends on the new text.
  kit::FitContentToText(scroll, text);
  // The content's new height is laid out by the next frame: scroll to the first line then.
  engine::Ref<engine::ScrollRect> scrollRef(scroll);
  // The callback holds an engine reference, not a raw pointer, and checks it, as the scroll view
  // may be gone by then.
  MonoBehaviourExt::Delay(this, 0, [scrollRef] {
    if (engine::ScrollRect* s = scrollRef.Get()) s->SetVerticalNormalizedPosition(1.0f);
  });
}

void CommonRuleDialog::OnCloseButtonClick() { CloseDialog(); }
