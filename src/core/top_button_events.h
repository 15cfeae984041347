#pragma once

#include <memory>
#include <string>

#include "core/game_event_base.h"

// Presses of the top bar's buttons. Every listening dialog hears every press; only the dialog whose tag is
// the event's `tag` reacts.

namespace TopButtonEvents {

// `tag`: the tag of the dialog that owns the top bar at the moment of the press.
class BackButtonClick : public GameEventBase<BackButtonClick> {
 public:
  std::string tag;

  static std::unique_ptr<BackButtonClick> Create(std::string tag) {
    auto e = GameEventBase::Create();
    e->tag = std::move(tag);
    return e;
  }
};

class SettingButtonClick : public GameEventBase<SettingButtonClick> {
 public:
  std::string tag;

  static std::unique_ptr<SettingButtonClick> Create(std::string tag) {
    auto e = GameEventBase::Create();
    e->tag = std::move(tag);
    return e;
  }
};

class MenuButtonClick : public GameEventBase<MenuButtonClick> {
 public:
  std::string tag;

  static std::unique_ptr<MenuButtonClick> Create(std::string tag) {
    auto e = GameEventBase::Create();
    e->tag = std::move(tag);
    return e;
  }
};

class TaskButtonClick : public GameEventBase<TaskButtonClick> {
 public:
  std::string tag;

  static std::unique_ptr<TaskButtonClick> Create(std::string tag) {
    auto e = GameEventBase::Create();
    e->tag = std::move(tag);
    return e;
  }
};

class HelpButtonClick : public GameEventBase<HelpButtonClick> {
 public:
  std::string tag;

  static std::unique_ptr<HelpButtonClick> Create(std::string tag) {
    auto e = GameEventBase::Create();
    e->tag = std::move(tag);
    return e;
  }
};

class MapButtonClick : public GameEventBase<MapButtonClick> {
 public:
  std::string tag;

  static std::unique_ptr<MapButtonClick> Create(std::string tag) {
    auto e = GameEventBase::Create();
    e->tag = std::move(tag);
    return e;
  }
};

}  // namespace TopButtonEvents
