/*
 * Works out the time left from the clock at every tick instead of adding up tick lengths, so late
 * ticks and pauses cause no drift. Init and OnEnable both write the text at once and then start
 * the loop. UpdateTime writes the text, detects the end and fires the action, whether it was
 * called by the loop or from outside.
 */
#include "ui/expiration_timer.h"

#include <cmath>
#include <cstdio>

#include "data/localization_manager.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"

std::string ExpirationTimer::Format(double remainingSeconds, bool showHour) {
  // For 3725.9 s the total is 3725, giving "01:02:05", or "62:05" without hours, since 1 * 60 + 2
  // = 62.
  const long long total = remainingSeconds > 0 ? static_cast<long long>(std::floor(remainingSeconds)) : 0;
  const long long hours = total / 3600;
  const long long minutes = (total / 60) % 60;
  const long long seconds = total % 60;
  char buffer[48];
  if (showHour) {
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", hours, minutes, seconds);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", hours * 60 + minutes, seconds);
  }
  return buffer;
}

void ExpirationTimer::Init(DateTime endTime_, std::function<void()> onComplete_, bool showHour_, bool useServerTime_,
                           std::string tid_) {
  endTime = endTime_;
  onComplete = std::move(onComplete_);
  showHour = showHour_;
  useServerTime = useServerTime_;
  tid = std::move(tid_);
  runFlag = true;
  // Runs before the loop starts: an end already reached clears runFlag here, and StartCountdown
  // then starts nothing unless the action re-armed the timer.
  UpdateTime();
  StartCountdown();
}

void ExpirationTimer::StopTiming() {
  runFlag = false;
  countdown.Cancel();
}

void ExpirationTimer::OnEnable() {
  if (!runFlag) return;
  UpdateTime();
  StartCountdown();
}

void ExpirationTimer::StartCountdown() {
  // Ends the earlier loop first, so repeated Init or OnEnable calls do not leave two of them
  // ticking.
  StopAllCoroutines();
  if (runFlag && gameObject()->activeInHierarchy()) countdown = StartCoroutine(Countdown());
}

engine::Task ExpirationTimer::Countdown() {
  while (runFlag) {
    co_await engine::WaitForSecondsRealtime(0.1);
    UpdateTime();
  }
}

void ExpirationTimer::UpdateTime() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  const DateTime now = !runtime        ? DateTime::UtcNow()
                       : useServerTime ? runtime->GetServerTimeUTC()
                                       : runtime->GetUtcNow();
  const double remaining = endTime.SecondsSince(now);
  Write(Format(remaining, showHour));
  if (remaining > 0) return;
  // Re-armed from inside the action to a time already reached: keep counting, look again next tick.
  if (completing) return;
  // Cleared before the action runs, so an Init called inside the action can set it again and keep
  // the countdown going.
  runFlag = false;
  if (!onComplete) return;
  completing = true;
  // The copy stays alive while it runs, even if the action calls Init and so replaces onComplete.
  auto action = onComplete;
  action();
  completing = false;
}

void ExpirationTimer::Write(const std::string& time) {
  engine::Text* text = timeText.Get();
  if (!text) return;
  LocalizationManager* l10n = tid.empty() ? nullptr : LocalizationManager::Instance();
  text->SetText(l10n ? l10n->TranslateFormat(tid, {time}) : time);
}
