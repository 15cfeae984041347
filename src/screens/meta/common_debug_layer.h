#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/float_layer_base.h"
#include "engine/object.h"
#include "engine/tween/sequence.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The developer panel over every dialog, in Debug builds only: a toggle, the information lines, the
// frame rate and a column of commands on the player data, the clock, ads, bundles and the theme.
class CommonDebugLayer : public FloatLayerBase {
 public:
  static constexpr const char* PATH = "Dialogs/Common_Debug_Layer";
  static constexpr int ORDER = 30000;
  static constexpr int MAX_SPEED_LEVEL = 40;

  // Loads the layer (a Debug build only: elsewhere it logs and loads nothing).
  static void Load();

  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::Button> debugButton;
  // The hidden command button: each command is a copy of it beside it.
  engine::Ref<engine::Button> buttonTemplate;
  engine::Ref<engine::Text> logLabel;
  engine::Ref<engine::GameObject> debugInfoRoot;
  engine::Ref<engine::Text> fpsLabel;
  std::vector<std::pair<std::string, std::string>> logDict;
  std::string strBuf;
  int speedLevel = 0;

  void Show();
  void Hide();
  void OnDebugButtonClick();
  void ClearLog();
  void UpdateDict();
  void InitButtons();
  void AddButton(const std::string& text, std::function<void()> callback);
  void HandleException(const std::string& condition, const std::string& stackTrace, int logType);
  void PrintException(const std::string& msg);
  void UpdateFPS();
  void UpdateDebugInfo() { UpdateFPS(); }
  void NextSpeed();
  void PrevSpeed();
  // Adds or replaces a line.
  void SetLine(const std::string& key, const std::string& value);

 protected:
  void Awake() override;
  void Start() override { UpdateDict(); }
  void Update() override { UpdateFPS(); }
  void OnDestroy() override;

 private:
  void RefreshLocalTime();
  void ApplySpeed();
  int logSink_ = 0;
  engine::Sequence actionTest_;
};

// The static front through which any code posts a line to the panel, removes lines or reports an
// error. Without a panel the events reach no one.
struct DEBUG {
  static void INFO(const std::string& key, const std::string& value, bool print);
  static void CLEAR(const std::string& key);
  static void ERROR(const std::string& value);
};
