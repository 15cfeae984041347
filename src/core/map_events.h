/*
 * An event here is a small carrier for one id. Its Create takes an instance from GameEventBase,
 * writes the id into it and passes ownership to the caller as a unique_ptr. The Orrel selections
 * are separate types, so their ids travel apart from those of the plain chapter and level events.
 */
#pragma once

#include <memory>

#include "core/game_event_base.h"

// Level-map selections (nobody sends or hears them at present).

namespace MapEvents {

class ChapterSelected : public GameEventBase<ChapterSelected> {
 public:
  int chapterId = 0;

  // The id is assigned on every call because a pooled instance may still hold the one from its
  // previous use.
  static std::unique_ptr<ChapterSelected> Create(int chapterId) {
    auto e = GameEventBase::Create();
    e->chapterId = chapterId;
    return e;
  }
};

class SectionSelected : public GameEventBase<SectionSelected> {
 public:
  int sectionId = 0;

  static std::unique_ptr<SectionSelected> Create(int sectionId) {
    auto e = GameEventBase::Create();
    e->sectionId = sectionId;
    return e;
  }
};

class LevelSelected : public GameEventBase<LevelSelected> {
 public:
  int levelId = 0;

  static std::unique_ptr<LevelSelected> Create(int levelId) {
    auto e = GameEventBase::Create();
    e->levelId = levelId;
    return e;
  }
};

class OrrelChapterSelected : public GameEventBase<OrrelChapterSelected> {
 public:
  int chapterId = 0;

  static std::unique_ptr<OrrelChapterSelected> Create(int chapterId) {
    auto e = GameEventBase::Create();
    e->chapterId = chapterId;
    return e;
  }
};

class OrrelLevelSelected : public GameEventBase<OrrelLevelSelected> {
 public:
  int levelId = 0;

  static std::unique_ptr<OrrelLevelSelected> Create(int levelId) {
    auto e = GameEventBase::Create();
    e->levelId = levelId;
    return e;
  }
};

}  // namespace MapEvents
