/*
 * Keeps an editable line of text in step with its label and placeholder, and tracks whether it
 * takes the keyboard. Text set from code and text typed in Update both end in Apply, which cleans
 * and cuts the value, stores it, refreshes the visuals and then notifies. Focus comes from a
 * click, a selection or a direct call, and each way of ending it goes through
 * DeactivateInputField.
 */
#include "engine/ui/input_field.h"

#include "engine/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace engine {

std::unique_ptr<Component> InputField::Clone() const {
  std::unique_ptr<Component> copy = CloneAs(*this);
  if (auto* field = static_cast<InputField*>(copy.get())) field->focused_ = false;
  return copy;
}

void InputField::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(textComponent_, placeholder_, onValueChanged_, onEndEdit_);
}

void InputField::SetText(const std::string& value) { Apply(value, true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Apply(value, false); }

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = limit < 0 ? 0 : limit;
  Apply(text_, true);
}

void InputField::SetTextComponent(Text* t) {
  textComponent_ = t;
  UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* g) {
  placeholder_ = g;
  UpdateLabel();
}

void InputField::Apply(std::string value, bool notify) {
  std::erase_if(value, [](char c) { return c == '\n' || c == '\r'; });
  if (characterLimit_ > 0) value = Utf8Prefix(value, static_cast<std::size_t>(characterLimit_));
  // Unchanged text ends here, so a listener that sets the same value again from onValueChanged
  // does not loop.
  if (value == text_) return;
  text_ = std::move(value);
  UpdateLabel();
  if (notify) onValueChanged_.Invoke(text_);
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent_.Get()) t->SetText(text_);
  if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  focused_ = true;
  if (EventSystem::Get().currentSelectedGameObject() != gameObject()) {
    EventSystem::Get().SetSelectedGameObject(gameObject());
  }
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a nested call, such as OnDeselect during the same ending, returns
  // early and onEndEdit fires once.
  focused_ = false;
  onEndEdit_.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnSelect() {
  if (IsInteractable()) focused_ = true;
}
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  // Edits gather in a copy, so a frame with several characters raises onValueChanged at most once.
  std::string value = text_;
  bool submit = Input::GetKeyDown(KeyCode::Return);
  if (Input::GetKeyDown(KeyCode::Backspace) && !value.empty()) {
    auto cps = DecodeUtf8(value);
    value.resize(cps.back().byteIndex);
  }
  for (const auto& cp : DecodeUtf8(Input::inputString())) {
    if (cp.code == U'\b') {
      auto cps = DecodeUtf8(value);
      if (!cps.empty()) value.resize(cps.back().byteIndex);
    } else if (cp.code == U'\n' || cp.code == U'\r') {
      submit = true;
      break;
    } else if (cp.code >= 0x20 && cp.code != 0x7F) {
      // Skips one character rather than stopping, since a later backspace or return still counts:
      // with limit 3 and "abc", typing d, backspace, e gives "abe".
      if (characterLimit_ > 0 && Utf8Length(value) >= static_cast<std::size_t>(characterLimit_)) continue;
      AppendUtf8(value, cp.code);
    }
  }
  // Must precede the submit, because onEndEdit passes text_.
  Apply(value, true);
  if (submit) {
    DeactivateInputField();
    if (EventSystem::Get().currentSelectedGameObject() == gameObject())
      EventSystem::Get().SetSelectedGameObject(nullptr);
  }
}

}  // namespace engine
