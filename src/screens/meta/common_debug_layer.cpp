/*
 * Runs the developer's debug panel: a list of key and value lines, a frame rate label and a column
 * of command buttons. Code elsewhere reports through DEBUG, which only sends events; the listeners
 * set up in Awake turn them into lines, and a log sink adds error lines. Lines live in logDict and
 * reach the screen only through UpdateDict, so a change by SetLine must be followed by it. Opening
 * the panel with Show starts the list afresh, while an exception opens it with its lines kept.
 */
#include "screens/meta/common_debug_layer.h"

#include <algorithm>
#include <cmath>

#include "core/ads_events.h"
#include "core/ai_events.h"
#include "core/debug_events.h"
#include "core/event_manager.h"
#include "core/game_events.h"
#include "core/game_event_component.h"
#include "core/page_tracker.h"
#include "core/scene_events.h"
#include "core/template_kit.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/base_puzzle_data.h"
#include "data/project_config.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "data/tables/table_manager.h"
#include "engine/ascii.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/platform.h"
#include "runtime/ad_manager.h"
#include "runtime/bg_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/remote_asset_manager.h"
#include "screens/meta/shop_delivery.h"

namespace {

// The "add energy" command's units, one icon each.
constexpr int kDebugEnergy = 10;
// The themes the art has: the theme switch goes round them.
constexpr int kThemeCount = 4;

std::string Udid() {
  Platform* platform = Platform::Instance();
  return platform ? platform->GetUDID() : std::string();
}

// Does nothing when the object has no CanvasGroup.
void SetAlpha(engine::GameObject* go, float alpha) {
  if (auto* group = go->GetComponent<engine::CanvasGroup>()) group->SetAlpha(alpha);
}

}  // namespace

// ---- DEBUG ----

void DEBUG::INFO(const std::string& key, const std::string& value, bool print) {
  // Needs no pointer to the layer, so it can be called from code that doesn't know whether the
  // panel was loaded. With print set, the layer also writes the line to the log.
  EventManager::Instance()->Send(DebugEvents::DebugSetValue::Create(key, value, print));
}

// The key is matched as a part of the line's key, not as a whole: clearing "User" drops "UserID"
// and "UserDataVersion" together.
void DEBUG::CLEAR(const std::string& key) { EventManager::Instance()->Send(DebugEvents::DebugClearValue::Create(key)); }

void DEBUG::ERROR(const std::string& value) {
  EventManager::Instance()->Send(DebugEvents::DebugException::Create(value));
}

// ---- the layer ----

void CommonDebugLayer::Load() {
  // It resets data and gives coins: never in a player's build.
  if (ProjectConfig::BUILD_MODE != BuildMode::Debug || !ProjectConfig::HAS_DEBUG) {
    engine::Log::Info("debug", "the debug panel exists in Debug builds only");
    return;
  }
  UIManager::Instance()->LoadFloatLayer(PATH, ORDER);
}

// The order matters at the end: the buttons are made before their container is fitted to its
// content, and Hide closes the panel once everything is in place. The base Awake runs first,
// before the event component is asked for.
void CommonDebugLayer::Awake() {
  FloatLayerBase::Awake();
  ClearLog();
  auto events = GetEventComp();
  events->Listen<DebugEvents::DebugSetValue>([this](const DebugEvents::DebugSetValue& e) {
    if (e.printToConsole) engine::Log::Info("DEBUG INFO: " + e.key + " " + e.value);
    SetLine(e.key, e.value);
    UpdateDict();
  });
  events->Listen<DebugEvents::DebugClearValue>([this](const DebugEvents::DebugClearValue& e) {
    std::erase_if(logDict, [&](const auto& line) { return line.first.find(e.key) != std::string::npos; });
    UpdateDict();
  });
  events->Listen<DebugEvents::DebugException>(
      [this](const DebugEvents::DebugException& e) { PrintException(e.value); });
  // Our log has no exception level: an error line that reports an exception (a task that threw)
  // stands for one and opens the panel with it. Other error lines are routine in a developer's run
  // (an offline bundle, a placeholder sprite): they are kept under "error" without covering the game.
  engine::Ref<CommonDebugLayer> self(this);
  // The sink belongs to the log, not to this object, so it holds a Ref and tests it: a line logged
  // after the layer has gone is ignored. The id is kept for OnDestroy to take the sink out again.
  logSink_ = engine::Log::AddSink([self](engine::LogLevel level, std::string_view line) {
    if (!self || level != engine::LogLevel::Error) return;
    if (line.find("exception") != std::string_view::npos) {
      self->HandleException(std::string(line), "", static_cast<int>(level));
    } else {
      // One fixed key means that a new error replaces the previous one instead of making the list
      // longer.
      self->SetLine("error", std::string(line));
      self->UpdateDict();
    }
  });
  InitButtons();
  // The copies are siblings of the template, so it is their common parent that must grow to hold
  // them.
  if (buttonTemplate) kit::FitHeight(buttonTemplate->gameObject()->parent()->transformAs<engine::RectTransform>());
  Hide();
  if (debugButton) debugButton->onClick().AddListener([this] { OnDebugButtonClick(); });
}

void CommonDebugLayer::OnDestroy() {
  // Zero stands for no sink, so a second call finds nothing left to remove.
  if (logSink_) engine::Log::RemoveSink(logSink_);
  logSink_ = 0;
}

// Looks the key up in order and overwrites its value in place, so a line that is updated keeps its
// position; an unknown key goes to the end. Only the data changes here, not the label.
void CommonDebugLayer::SetLine(const std::string& key, const std::string& value) {
  for (auto& line : logDict) {
    if (line.first == key) {
      line.second = value;
      return;
    }
  }
  logDict.emplace_back(key, value);
}

void CommonDebugLayer::Show() {
  // The hide commands leave the layer's alpha at 0, so opening the panel must bring it back.
  SetAlpha(gameObject(), 1.0f);
  if (panel) panel->SetActive(true);
  ClearLog();
}

void CommonDebugLayer::Hide() {
  if (panel) panel->SetActive(false);
  // Stops the ActionTest chain, so that its remaining steps don't go on writing lines behind a
  // closed panel.
  actionTest_.Kill(false);
}

void CommonDebugLayer::OnDebugButtonClick() {
  if (panel && panel->activeSelf()) Hide();
  else Show();
}

void CommonDebugLayer::RefreshLocalTime() {
  // Takes the time from GameRuntime, the object that the day, hour and minute commands shift, so
  // the line follows them. The caller still has to call UpdateDict.
  SetLine("LocalTime", GameRuntime::Instance()->GetUtcNow().ToLocalTime().ToGeneralString());
}

// Drops the whole list, reported values and errors included, and puts back the basic lines with
// fresh values. The order of the calls is the order on screen.
void CommonDebugLayer::ClearLog() {
  GameRuntime* runtime = GameRuntime::Instance();
  logDict.clear();
  SetLine("BuildMode", ProjectConfig::BUILD_MODE == BuildMode::Debug ? "Debug" : "Release");
  SetLine("Version", ProjectConfig::APP_VERSION);
  SetLine("UDID", Udid());
  SetLine("IsLogin", runtime->GetAccount().IsLogin() ? "True" : "False");
  SetLine("UserID", std::to_string(runtime->GetAccount().UserId()));
  SetLine("UserDataVersion", std::to_string(runtime->GetUserData().Version()));
  SetLine("GroupId", std::to_string(runtime->GetUserData().GroupId()));
  SetLine("Server", ProjectConfig::BASE_SERVER_URL());
  RefreshLocalTime();
  UpdateDict();
}

// Rebuilds the full text from the list each time, one "key: value" line per entry. Without a label
// only the buffer is updated.
void CommonDebugLayer::UpdateDict() {
  strBuf.clear();
  for (const auto& [key, value] : logDict) strBuf += key + ": " + value + "\n";
  if (logLabel) logLabel->SetText(strBuf);
}

// With an empty stack trace, as the log sink passes it, the message goes on alone without a
// trailing line break. The level is not used.
void CommonDebugLayer::HandleException(const std::string& condition, const std::string& stackTrace, int) {
  PrintException(stackTrace.empty() ? condition : condition + "\n" + stackTrace);
}

void CommonDebugLayer::PrintException(const std::string& msg) {
  SetLine("error", msg);
  UpdateDict();
  // Activates the panel directly instead of through Show, because Show calls ClearLog and would
  // wipe the error that was just stored.
  if (panel) panel->SetActive(true);
}

void CommonDebugLayer::UpdateFPS() {
  if (!fpsLabel) return;
  // A zero frame time (the first frame, a paused clock) has no rate to show.
  const double dt = engine::Time::unscaledDeltaTime();
  // Uses the unscaled frame time, so the speed commands don't distort the figure. A frame of
  // 0.0167 s gives 59.9 and shows as 60.
  fpsLabel->SetText(dt > 0 ? "FPS: " + std::to_string(static_cast<int>(std::lround(1.0 / dt))) : "FPS: -");
}

// Level 0 gives a scale of 0.1, level 1 gives 0.6 and level 2 gives 1.1. The added 0.1 keeps the
// lowest level slow but moving, where a plain product would stop the time.
void CommonDebugLayer::ApplySpeed() { engine::Time::SetTimeScale(speedLevel * 0.5 + 0.1); }

void CommonDebugLayer::NextSpeed() {
  // Held at the top level; pressing again there just applies the same scale once more. PrevSpeed
  // does the same at 0.
  speedLevel = std::min(speedLevel + 1, MAX_SPEED_LEVEL);
  ApplySpeed();
}

void CommonDebugLayer::PrevSpeed() {
  speedLevel = std::max(speedLevel - 1, 0);
  ApplySpeed();
}

// Clones the template next to itself, so the buttons are added in the order of the calls. The copy
// is switched on explicitly, whatever state the template is in, and its label is looked for among
// inactive children too. Without a template no command is added.
void CommonDebugLayer::AddButton(const std::string& text, std::function<void()> callback) {
  if (!buttonTemplate) return;
  engine::GameObject* original = buttonTemplate->gameObject();
  engine::GameObject* copy = engine::Resources::Instantiate(*original, original->parent()->transform());
  if (!copy) return;
  copy->SetActive(true);
  if (auto* label = copy->GetComponentInChildren<engine::Text>(true)) label->SetText(text);
  if (auto* button = copy->GetComponent<engine::Button>()) button->onClick().AddListener(std::move(callback));
}

// The commands run long after this method returns, so the runtime and bus pointers that they
// capture must outlive the buttons. The ad and remote asset managers are instead looked up at each
// press and may be absent.
void CommonDebugLayer::InitButtons() {
  GameRuntime* runtime = GameRuntime::Instance();
  EventManager* bus = EventManager::Instance();
  AddButton("\u6e05\u7a7a\u6570\u636e", [runtime, bus] {  // clear data
    // The data is reset before the hall is opened and the UI is told to update, so that what is
    // drawn next reads the cleared values.
    runtime->GetUserData().ResetGameData();
    UIManager::Instance()->ClearAllDialogs(false);
    bus->Send(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, true));
    bus->Send(UIEvents::UpdateUIImmediately::Create());
  });
  AddButton("\u6e05\u7a7aLog", [this] { ClearLog(); });
  AddButton("GetUDID", [] { DEBUG::INFO("UDID", Udid(), true); });
  AddButton("ABTest++", [runtime] {
    // The tables and the puzzles both depend on the group, so both are loaded again for the new
    // number, the tables first.
    const int group = runtime->GetUserData().IncreaseGroupId();
    DEBUG::INFO("GroupId", std::to_string(group), true);
    TableManager::Instance().LoadTables(TableManager::ResourceLoadFunc(group));
    PuzzleManager::Instance()->Init(group, nullptr, nullptr);
  });
  AddButton("\u91d1\u5e01\u6e05\u96f6", [runtime, bus] {  // coins to zero
    runtime->GetUserData().ClearCoin();
    bus->Send(UIEvents::UpdateCoinUI::Create(0, UIEvents::UpdateCoinUI::UpdateType::Immediately, false));
  });
  AddButton("\u52a01000\u91d1\u5e01", [runtime] {  // add 1000 coins
    UserData& data = runtime->GetUserData();
    // Read before AddCoin, since the coin animation needs the old total to count from and the new
    // one to count to.
    const int from = data.Coin();
    const int to = data.AddCoin(1000, "debug");
    runtime->FlyCoinCommon(from, to, 10, engine::Vector3{}, nullptr, false);
  });
  AddButton("DebugInfo", [this] {
    if (debugInfoRoot) debugInfoRoot->SetActive(!debugInfoRoot->activeSelf());
  });
  AddButton("\u6d4b\u8bd5\u673a\u5668\u4eba", [bus] {  // test robot
    bool running = false;
    // The question is asked by event and answered through the callback. The flag is a local
    // captured by reference, so the answer must come before Send returns; without one it stays
    // false and auto play is started.
    bus->Send(AIEvents::CurrentAutoPlayState::Create([&running](bool state) { running = state; }));
    if (running) bus->Send(AIEvents::StopAutoPlay::Create());
    else bus->Send(AIEvents::StartAutoPlay::Create());
  });
  AddButton("\u52a0\u901f", [this] { NextSpeed(); });
  AddButton("\u51cf\u901f", [this] { PrevSpeed(); });
  AddButton("\u52a01\u5929", [this, runtime] {
    runtime->AddDebugDay(1);
    // Shifting the clock doesn't touch the list, so the line is set anew and then drawn. The hour
    // and minute commands do the same.
    RefreshLocalTime();
    UpdateDict();
  });
  AddButton("\u52a01\u5c0f\u65f6", [this, runtime] {
    runtime->AddDebugHour(1);
    RefreshLocalTime();
    UpdateDict();
  });
  AddButton("\u52a01\u5206\u949f", [this, runtime] {
    runtime->AddDebugMinutes(1);
    RefreshLocalTime();
    UpdateDict();
  });
  AddButton("\u63d2\u9875\u5e7f\u544a", [] {  // interstitial
    if (AdManager* ads = AdManager::Instance()) ads->CheckShowInterstitialAd([](bool) {});
  });
  AddButton("Banner", [] {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // One button for both directions: what is showing decides whether the banner is hidden or
    // shown.
    if (ads->IsBannerShowing()) ads->CheckHideBannerAd();
    else ads->CheckShowBannerAd(ads->BannerHeight);
  });
  AddButton("\u6fc0\u52b1\u89c6\u9891", [] {  // rewarded video
    AdManager* ads = AdManager::Instance();
    if (ads && ads->RewardedAdAvaliable()) ads->ShowRewardedAd([] {});
  });
  AddButton("\u9690\u85cfUI", [this] {  // hide UI
    UIManager::Instance()->Hide();
    Hide();
    // Closing the panel leaves the rest of the layer visible; zero alpha takes that away as well.
    SetAlpha(gameObject(), 0.0f);
  });
  AddButton("\u663e\u793aUI", [this] {  // show UI
    UIManager::Instance()->Show();
    SetAlpha(gameObject(), 1.0f);
  });
  AddButton("\u4ec5\u9690\u85cfDebug", [this] {  // hide debug only
    Hide();
    SetAlpha(gameObject(), 0.0f);
  });
  AddButton("\u589e\u52a0\u53bb\u5e7f\u544a\u8ba1\u6570",
            [bus] { bus->Send(AdsEvents::AddAdsCountForRemoveAds::Create()); });
  AddButton("ActionTest", [this] {
    // A timed chain bound to the layer, dropped when the panel is hidden.
    auto buffer = std::make_shared<std::string>("\n");
    // Pressing again drops the chain in progress, so two of them never write to the same line at
    // once.
    actionTest_.Kill(false);
    actionTest_ = engine::Tweens::CreateSequence(this);
    // The steps fire about 1, 2 and 3 seconds after the start, in scaled or unscaled time as the
    // sequence runs. They share one buffer, kept alive by the shared pointer, so the line grows:
    // after the second step it holds "Event 1" and "Event 2".
    for (int i = 1; i <= 3; ++i) {
      actionTest_.AppendInterval(1.0f).AppendCallback([buffer, i] {
        *buffer += "Event " + std::to_string(i) + "\n";
        DEBUG::INFO("ActionTest", *buffer, true);
      });
    }
  });
  AddButton("OTA\u8d44\u6e90\u72b6\u6001", [] {  // remote bundle state
    std::vector<std::string> names;
    std::vector<bool> downloaded;
    // Asks only for an existing manager, so looking at the state doesn't create one. Without it
    // the names stay empty and the loop adds nothing.
    if (RemoteAssetManager* remote = RemoteAssetManager::InstanceIfExists()) remote->GetAssetsState(names, downloaded);
    std::string text = "\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The two lists are matched by index; a name with no entry in the second list counts as not
      // downloaded.
      text += std::to_string(i + 1) + " " + names[i] + " " +
              (i < downloaded.size() && downloaded[i] ? "\u5df2\u4e0b\u8f7d" : "\u672a\u4e0b\u8f7d") + "\n";
    }
    DEBUG::INFO("ota", text, true);
  });
  AddButton("Clean OTA", [] {
    if (RemoteAssetManager* remote = RemoteAssetManager::InstanceIfExists()) remote->ClearAllCacheAssets();
  });
  AddButton("\u7edf\u8ba1\u4fe1\u606f", [runtime] {  // statistics
    std::string text = "\n";
    for (const auto& [name, value] : runtime->GetAllUserProps(true).items()) {
      text += name + " : " + (value.is_string() ? value.get<std::string>() : value.dump()) + "\n";
    }
    DEBUG::INFO("User\u8868", text, true);
  });
  AddButton("UI\u7edf\u8ba1", [] {  // UI statistics
    std::string text = "\n\u505c\u7559\u65f6\u957f\n";
    for (const auto& [page, seconds] : PageTracker::TotalPageStayDurations()) {
      text += "stay_" + engine::AsciiLower(page) + "_duration : " + std::to_string(seconds) + "\n";
    }
    text += "\u6253\u5f00\u6b21\u6570\n";
    for (const auto& [page, times] : PageTracker::TotalPageOpenTimes()) {
      // A page "Shop" opened three times reads "open_shop_times : 3".
      text += "open_" + engine::AsciiLower(page) + "_times : " + std::to_string(times) + "\n";
    }
    DEBUG::INFO("UI\u7edf\u8ba1", text, true);
  });
  AddButton("Stack\u89e3\u9501\u5168\u90e8", [runtime] {  // unlock all Stack levels
    const int last = PuzzleManager::Instance()->GetMaxLevel(PuzzleType::MainStack);
    // The record may be missing, in which case nothing is unlocked.
    if (PuzzleRecord* record = runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack)) {
      record->PassLevel(last);
      record->UnlockTill(last, 0);
      record->SetLevel(last);
    }
  });
  AddButton("\u89e3\u9501\u5168\u90e8\u80cc\u666f\u56fe", [runtime] {  // unlock all backgrounds
    for (const auto& row : TableManager::Instance().GetBackground().entries()) {
      // Table entries can be null and are skipped.
      if (row) runtime->GetUserData().GetSkinRecord().AddSkin(row->Id());
    }
  });
  AddButton("\u589e\u52a0\u4f53\u529b", [runtime] {  // add energy
    // The ten units are the player's before their icons fly; the last landing tells who listens.
    for (int i = 0; i < kDebugEnergy; ++i) runtime->GetUserData().AddEnergy(1, "rv");
    runtime->RefreshEnergy();
    ShopDelivery::FlyEnergy(engine::Vector3{}, kDebugEnergy, 1.0f,
                            [] { EventManager::GlobalSend(GameEvents::OnGetEnergy::Create("debug")); });
  });
  AddButton("\u5207\u6362\u4e3b\u9898", [] {  // switch theme
    BGManager* bg = BGManager::Instance();
    // Goes round the themes: from theme 3 the next is (3 + 1) % 4 = 0. The event comes after the
    // switch, so listeners that ask for the theme get the new one.
    bg->SetDebugThemeId((bg->CurrentBgInfo().themeId + 1) % kThemeCount);
    EventManager::GlobalSend<UIEvents::ThemeChanged>();
  });
}
