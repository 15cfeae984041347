#pragma once

#include <string>

#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;
class Text;

// A single-line text entry. A click focuses it; while focused it takes the keyboard text the
// platform queues (backspace deletes, return ends the edit). Editing ends, with onEndEdit, on return,
// on a press elsewhere or on DeactivateInputField. Line breaks are never kept, and text set from
// code is cut to the character limit (code points) too.
class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler, public IDeselectHandler {
 public:
  using TextEvent = UIEvent<const std::string&>;

  // Its text and settings, not the focus.
  std::unique_ptr<Component> Clone() const override;
  void RemapReferences(const CloneMap& map) override;

  const std::string& text() const { return text_; }
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  // 0: no limit.
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  Text* textComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Text* t);
  Graphic* placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* g);
  bool isFocused() const { return focused_; }

  TextEvent& onValueChanged() { return onValueChanged_; }
  TextEvent& onEndEdit() { return onEndEdit_; }

  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Apply(std::string value, bool notify);
  void UpdateLabel();

  std::string text_;
  int characterLimit_ = 0;
  Ref<Text> textComponent_;
  Ref<Graphic> placeholder_;
  bool focused_ = false;
  TextEvent onValueChanged_;
  TextEvent onEndEdit_;
};

}  // namespace engine
