#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Builds the Cross and Connect modes' level-clear screens and level maps (the shared frames in the
// mode's name) and their how-to-play pages: three pages each, turned by swipes or the arrows.
class WordLinkShellTemplates {
 public:
  static constexpr const char* CROSS_SETTLEMENT_PATH = "Dialogs/Main_Cross_Settlement_Dialog";
  static constexpr const char* CONNECT_SETTLEMENT_PATH = "Dialogs/Main_Connect_Settlement_Dialog";
  static constexpr const char* CROSS_MAP_PATH = "Dialogs/Main_Cross_Map_Dialog";
  static constexpr const char* CONNECT_MAP_PATH = "Dialogs/Main_Connect_Map_Dialog";
  static constexpr const char* CROSS_HOW_TO_PLAY_PATH = "Dialogs/Main_Cross_How_To_Play_Dialog";
  static constexpr const char* CONNECT_HOW_TO_PLAY_PATH = "Dialogs/Main_Connect_How_To_Play_Dialog";

  static void Register();

  static engine::GameObject* BuildCrossHowToPlay(engine::Transform* parent);
  static engine::GameObject* BuildConnectHowToPlay(engine::Transform* parent);
};
