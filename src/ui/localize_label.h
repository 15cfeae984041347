#pragma once

#include <string>
#include <vector>

#include "core/component_base.h"
#include "core/string_format.h"
#include "engine/object.h"

namespace engine {
class Component;
class Text;
}  // namespace engine

// Keeps the text element on its object translated: remembers a key (or plain text) and its
// arguments, writes the translation, and writes it again when the language changes. Screens set
// texts through the static SetText forms so that a later language change reaches every label.
//
// Lifetime: the language listener is owned by the label and removed when it is destroyed.
class LocalizeLabel : public ComponentBase {
 public:
  enum class ParamType { NONE = 0, INT = 1, FLOAT = 2, STRING = 3, OBJECTS = 4 };

  // The label on comp's object (added when missing) with `text` as its key; not updated yet.
  static LocalizeLabel* GetOrCreate(engine::Component* comp, const std::string& text);
  static LocalizeLabel* SetText(engine::Component* comp, const std::string& text);
  static LocalizeLabel* SetText(engine::Component* comp, const std::string& text, int param);
  static LocalizeLabel* SetText(engine::Component* comp, const std::string& text, float param);
  static LocalizeLabel* SetText(engine::Component* comp, const std::string& text, const std::string& param);
  static LocalizeLabel* SetText(engine::Component* comp, const std::string& text, std::vector<FormatArg> params);

  void UpdateText();
  void OnLanguageChange(const std::string& lang);

  // The key or plain text; a template may preset it before the label wakes.
  std::string orgText;
  ParamType paramType() const { return _paramType; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  ParamType _paramType = ParamType::NONE;
  engine::Ref<engine::Text> _label;
  int _intParam = 0;
  float _floatParam = 0.0f;
  std::string _stringParam;
  std::vector<FormatArg> _objectsParam;
  int _listenerId = 0;
};
