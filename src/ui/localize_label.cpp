/*
 * Each SetText form finds or adds the label on the component's object, stores the key, records
 * which kind of argument came with it and asks for the translation. UpdateText is where key and
 * argument are read back, so a language change replays the latest call with the same values.
 */
#include "ui/localize_label.h"

#include <utility>

#include "data/localization_manager.h"
#include "engine/ascii.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"

LocalizeLabel* LocalizeLabel::GetOrCreate(engine::Component* comp, const std::string& text) {
  if (!comp) return nullptr;
  engine::GameObject* object = comp->gameObject();
  auto* label = object->GetComponent<LocalizeLabel>();
  if (!label) label = object->AddComponent<LocalizeLabel>();
  // Stored after the add: if Awake runs during it, the key is still empty and nothing is written
  // yet.
  label->orgText = text;
  return label;
}

LocalizeLabel* LocalizeLabel::SetText(engine::Component* comp, const std::string& text) {
  LocalizeLabel* label = GetOrCreate(comp, text);
  if (!label) return nullptr;
  // An argument left from an earlier call stays in its field but is no longer read.
  label->_paramType = ParamType::NONE;
  label->UpdateText();
  return label;
}

LocalizeLabel* LocalizeLabel::SetText(engine::Component* comp, const std::string& text, int param) {
  LocalizeLabel* label = GetOrCreate(comp, text);
  if (!label) return nullptr;
  label->_paramType = ParamType::INT;
  label->_intParam = param;
  label->UpdateText();
  return label;
}

LocalizeLabel* LocalizeLabel::SetText(engine::Component* comp, const std::string& text, float param) {
  LocalizeLabel* label = GetOrCreate(comp, text);
  if (!label) return nullptr;
  label->_paramType = ParamType::FLOAT;
  label->_floatParam = param;
  label->UpdateText();
  return label;
}

LocalizeLabel* LocalizeLabel::SetText(engine::Component* comp, const std::string& text, const std::string& param) {
  LocalizeLabel* label = GetOrCreate(comp, text);
  if (!label) return nullptr;
  label->_paramType = ParamType::STRING;
  label->_stringParam = param;
  label->UpdateText();
  return label;
}

LocalizeLabel* LocalizeLabel::SetText(engine::Component* comp, const std::string& text, std::vector<FormatArg> params) {
  LocalizeLabel* label = GetOrCreate(comp, text);
  if (!label) return nullptr;
  label->_paramType = ParamType::OBJECTS;
  label->_objectsParam = std::move(params);
  label->UpdateText();
  return label;
}

void LocalizeLabel::Awake() {
  // Only a key present at waking is trimmed; one passed to SetText later is used as given.
  orgText = std::string(engine::AsciiTrim(orgText));
  _label = GetComponent<engine::Text>();
  if (LocalizationManager* manager = LocalizationManager::Instance()) {
    _listenerId =
        manager->LanguangeChangeEvent.AddListener(this, [this](const std::string& lang) { OnLanguageChange(lang); });
  }
  UpdateText();
}

void LocalizeLabel::OnDestroy() {
  // At shutdown the manager may already be gone.
  if (LocalizationManager* manager = LocalizationManager::InstanceIfExists()) {
    manager->LanguangeChangeEvent.RemoveListener(_listenerId);
  }
}

void LocalizeLabel::OnLanguageChange(const std::string& /*lang*/) { UpdateText(); }

void LocalizeLabel::UpdateText() {
  engine::Text* label = _label.Get();
  // Before Awake has found the text element nothing can be written; the key and argument stay
  // stored, and Awake's own call writes them.
  if (!label || orgText.empty()) return;
  LocalizationManager* manager = LocalizationManager::Instance();
  if (!manager) return;
  std::string text;
  // The kind picks the one field to read. After a call with 5 and then one with "a", _intParam
  // still holds 5, but STRING selects _stringParam.
  switch (_paramType) {
    case ParamType::NONE: text = manager->Translate(orgText); break;
    case ParamType::INT: text = manager->Translate(orgText, FormatArg(_intParam)); break;
    case ParamType::FLOAT: text = manager->Translate(orgText, FormatArg(_floatParam)); break;
    case ParamType::STRING: text = manager->Translate(orgText, FormatArg(_stringParam)); break;
    case ParamType::OBJECTS: text = manager->Translate(orgText, _objectsParam); break;
  }
  label->SetText(std::move(text));
}
