/*
 * Supplies events that carry a dialog's name and an in-memory record of pages. The record has two
 * static parts, the stack of open tags and a count of opens per tag. A push changes both, while a
 * pop touches only the stack, so the counts keep growing until ResetTracker.
 */
#pragma once

// Stand-ins for the event classes, the slide direction and the page tracker that the dialog stack
// feeds, until their own headers arrive. Same names and calls as theirs.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event_base.h"

enum class ShiftDir { None = 0, BottomToTop = 1, TopToBottom = 2, LeftToRight = 3, RightToLeft = 4, NoShift = 5 };

namespace UIEvents {

// Self is the concrete event class, handed on to GameEventBase so that Create returns that class
// and not this template.
template <class Self>
class DialogNameEvent : public GameEventBase<Self> {
 public:
  std::string dialogName;
  static std::unique_ptr<Self> Create(std::string dialogName) {
    auto e = GameEventBase<Self>::Create();
    e->dialogName = std::move(dialogName);
    return e;
  }
};
class DialogWillPush : public DialogNameEvent<DialogWillPush> {};
class DialogPushFinish : public DialogNameEvent<DialogPushFinish> {};
class DialogWillPop : public DialogNameEvent<DialogWillPop> {};
class DialogPopFinish : public DialogNameEvent<DialogPopFinish> {};

}  // namespace UIEvents

class PageTracker {
 public:
  static void PagePush(const std::string& tag) {
    Stack().push_back(tag);
    ++Opens()[tag];
  }
  // Removes the match nearest the bottom: with A, B, A pushed, popping A leaves B, A. An unknown
  // tag changes nothing, and the result is 0 in each case.
  static float PagePop(const std::string& tag) {
    auto& s = Stack();
    for (auto it = s.begin(); it != s.end(); ++it) {
      if (*it == tag) {
        s.erase(it);
        // The erase invalidates the iterator, so the loop must end here.
        break;
      }
    }
    return 0.0f;
  }
  static void PageClear() { Stack().clear(); }
  static std::map<std::string, int> TotalPageOpenTimes() { return Opens(); }
  // A live reference that later pushes and pops change, unlike the copy TotalPageOpenTimes
  // returns.
  static const std::vector<std::string>& PageStack() { return Stack(); }
  static void ResetTracker() {
    Stack().clear();
    Opens().clear();
  }

 private:
  static std::vector<std::string>& Stack() {
    static std::vector<std::string> s;
    return s;
  }
  static std::map<std::string, int>& Opens() {
    static std::map<std::string, int> m;
    return m;
  }
};
