/*
 * Loads and shows rewarded, interstitial and banner ads by text calls to the plug-in's activity,
 * and tracks them with flags that the incoming native messages change. Once the ad box reports
 * that it is initialized, both video formats are requested, each watched by a coroutine that asks
 * again while nothing is loaded. A show keeps the caller's callback until a close, a playback
 * error or a time-out ends it, and the game's audio is switched off and on again by events.
 * Banners have their own load, retry and visibility state.
 */
#include "runtime/ad_manager.h"

#include <cmath>
#include <utility>

#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_events.h"
#include "core/game_utils.h"
#include "core/property_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/project_config.h"
#include "engine/log.h"
#include "engine/ui/screen.h"
#include "platform/native_plugin.h"
#include "platform/platform.h"
#include "runtime/ads_logic.h"
#include "runtime/game_runtime.h"

namespace {

constexpr const char* kTag = "AdManager";
// The canvas reference width, for a scene without a root canvas yet.
constexpr float kReferenceCanvasWidth = 1080.0f;

float CanvasWidth() {
  UIManager* ui = UIManager::InstanceIfExists();
  // A missing UI or a zero width falls back to the reference width, which also keeps
  // CanvasToPixels from dividing by zero.
  float width = ui ? ui->GetScreenSize().x : 0.0f;
  return width > 0.0f ? width : kReferenceCanvasWidth;
}

}  // namespace

void AdManager::Init() {
  engine::Log::Info(kTag, "android Banner height:" + std::to_string(BannerHeight));
  activity = NativePlugin::Activity();
  // The activity is fetched anew on each Init, but the steps below run only once.
  if (inited) return;
  inited = true;
  adBoxServer = ProjectConfig::ADBOX_SERVER_URL();
  adBoxDebug = ProjectConfig::BUILD_MODE == BuildMode::Debug ? "true" : "false";
  StartAdBox();
  GetEventComp()->DefineProperty<PropertyEvents::RewardedAdAvaliable>(
      [this] { return PropertyEvents::RewardedAdAvaliable::Create(rewardedAdAvaliable); });
}

void AdManager::StartAdBox() {
  // Both paths send the same method and arguments to the activity; the direct one serves when no
  // Platform instance exists. The arguments come from Init, so RestartAdBox can reuse them.
  if (Platform* platform = Platform::Instance()) {
    platform->InitAdbox(adBoxServer, adBoxDebug);
  } else {
    Call("initAdBox", {adBoxServer, adBoxDebug});
  }
}

void AdManager::Call(const std::string& method, const std::vector<std::string>& args) {
  // Fetched on demand for a call made before Init; if there is still no activity, the call is
  // dropped.
  if (!activity) activity = NativePlugin::Activity();
  if (activity) activity->Call(method, args);
}

bool AdManager::RemovedForever() const {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  return runtime && runtime->GetUserData().RemoveAdsForever();
}

bool AdManager::TimedRemovalRunning() const {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return false;
  UserData& data = runtime->GetUserData();
  // An expiry found here is announced to the UI at once and counts as no removal running.
  if (AdsLogic::CheckRemoveAdsExpiration(data)) {
    const_cast<AdManager*>(this)->GetEventComp()->Send<UIEvents::RefreshRemoveAdsUI>();
    return false;
  }
  return data.RemoveAdsWithTime();
}

int AdManager::CanvasToPixels(int height) const {
  // Scales canvas units to screen pixels and cuts off the fraction: on a 2160-pixel screen with a
  // 1080-unit canvas, a height of 50 becomes 100.
  return static_cast<int>(static_cast<float>(engine::Screen::width()) / CanvasWidth() * static_cast<float>(height));
}

float AdManager::GetBottomSafeArea() const {
  // The reverse scale, applied to the strip between the safe area's yMax and the screen height.
  // With the same widths, a height of 2400 and a yMax of 2340 leave 60 pixels, or 30 canvas units.
  return CanvasWidth() / static_cast<float>(engine::Screen::width()) *
         (static_cast<float>(engine::Screen::height()) - engine::Screen::safeArea().yMax());
}

// Changes go through here because the property only reads the field; listeners learn of a new
// value from this notification.
void AdManager::SetRewardedAdAvaliable(bool value) {
  rewardedAdAvaliable = value;
  GetEventComp()->NotifyProperty<PropertyEvents::RewardedAdAvaliable>();
}

void AdManager::SetIsBannerShowing(bool value) {
  isBannerShowing = value;
  GetEventComp()->Send(UIEvents::UpdateBannerState::Create(value));
}

void AdManager::SetAudioByAd(bool on) {
  // Remembered so that OnDestroy can turn the audio back on if the manager goes away during an ad.
  audioMutedByAd = !on;
  if (on) showTimeoutCoroutine.Cancel();
  GetEventComp()->Send(GameEvents::UpdateAudioByAd::Create(on));
}

void AdManager::ArmShowTimeout() {
  // The timer of an earlier show must not give up the one starting now.
  showTimeoutCoroutine.Cancel();
  showTimeoutCoroutine = StartCoroutine(ShowTimeout());
}

engine::Task AdManager::ShowTimeout() {
  co_await engine::WaitForSecondsRealtime(AD_SHOW_TIMEOUT);
  engine::Log::Warning(kTag, "the ad box never closed the ad; giving it up");
  rewardedShowing = false;
  isEarned = false;
  // The callback is dropped without being run, so a close arriving afterwards has no reward to
  // hand over.
  rewardedCompleted = nullptr;
  // The given-up interstitial is spent as a close would spend it; kept as loaded, it would never be
  // replaced and the next show would ask the box for it again.
  if (interstitialShowing) EndInterstitial(false);
  else SetAudioByAd(true);
}

// ---- rewarded video -------------------------------------------------------------------------------

void AdManager::ShowRewardedAd(std::function<void()> onCompleted) {
  if (!rewardedvideoLoaded) return;
  rewardedCompleted = std::move(onCompleted);
  // Spent before the call, so a repeated request returns at the check above, without its callback
  // being run, until another video has loaded.
  rewardedvideoLoaded = false;
  isEarned = false;
  rewardedShowing = true;
  Call("ShowRewardedVideo");
  SetAudioByAd(false);
  ArmShowTimeout();
  SetRewardedAdAvaliable(false);
}

void AdManager::LoadRewardedVideo() {
  // Armed before the request, so that a failure reported during the call can replace this wait
  // with the one for failed loads instead of being overwritten by it.
  ArmWatchdog(Format::Rewarded, LoadingDelay);
  Call("LoadRewardedVideo");
}

void AdManager::onRewardedVideoLoadSuccess() {
  rewardedvideoLoaded = true;
  if (!rewardedAdAvaliable) SetRewardedAdAvaliable(true);
}

void AdManager::onRewardedVideoLoadFailure(const std::string& error) {
  rewardedvideoLoaded = false;
  engine::Log::Warning(kTag, "rewarded video load failed: " + error);
  ArmWatchdog(Format::Rewarded, LoadFailedDelay);
}

// Only marks the reward as earned; it is handed over when the video closes.
void AdManager::onRewardedVideoCompleted() { isEarned = true; }

void AdManager::onRewardedVideoPlaybackError() {
  rewardedvideoLoaded = false;
  rewardedShowing = false;
  isEarned = false;
  // A playback error forfeits the reward, even one already marked as earned, and a new video is
  // requested straight away.
  rewardedCompleted = nullptr;
  SetRewardedAdAvaliable(false);
  LoadRewardedVideo();
  SetAudioByAd(true);
}

void AdManager::onRewardedVideoClosed() {
  SetAudioByAd(true);
  rewardedShowing = false;
  if (!isEarned) {
    rewardedCompleted = nullptr;
    return;
  }
  isEarned = false;
  // Emptied before it runs, so a reward that starts another video does not have that video's
  // callback wiped. The count below is reported for earned videos only.
  if (auto reward = std::exchange(rewardedCompleted, nullptr)) reward();
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->AddRvCountToServer();
}

// ---- interstitial ---------------------------------------------------------------------------------

void AdManager::CheckShowInterstitialAd(std::function<void(bool)> onCompleted) {
  if (RemovedForever()) {
    if (onCompleted) onCompleted(false);
    return;
  }
  // While the flag is off, each request checks the timed removal; once that has ended the flag is
  // set and later requests skip the check.
  if (!isIntertitialAdEnabled) {
    if (TimedRemovalRunning()) {
      if (onCompleted) onCompleted(false);
      return;
    }
    isIntertitialAdEnabled = true;
  }
  if (!interstitialAdLoaded) {
    engine::Log::Info(kTag, "no interstitial loaded");
    if (onCompleted) onCompleted(false);
    return;
  }
  onInterstitialAdComplete = std::move(onCompleted);
  // Tells ShowTimeout which kind of show it is giving up. The audio is not muted here but when the
  // box reports the ad as shown.
  interstitialShowing = true;
  Call("ShowInsterstitialAd");
  ArmShowTimeout();
}

void AdManager::LoadInterstitialAd() {
  // With ads removed for good no new watchdog is armed, so when a watchdog calls this, the chain
  // of interstitial requests ends.
  if (RemovedForever()) return;
  ArmWatchdog(Format::Interstitial, LoadingDelay);
  Call("LoadInterstitialAd");
}

void AdManager::onInterstitialLoaded() {
  engine::Log::Info(kTag, "interstitial loaded");
  interstitialAdLoaded = true;
}

void AdManager::onInterstitialFailed(const std::string& error) {
  engine::Log::Warning(kTag, "interstitial load failed: " + error);
  ArmWatchdog(Format::Interstitial, LoadFailedDelay);
}

void AdManager::onInterstitialShown() { SetAudioByAd(false); }

void AdManager::EndInterstitial(bool shown) {
  interstitialShowing = false;
  // Cleared before the next request, because a load answered within that call sets it again.
  interstitialAdLoaded = false;
  LoadInterstitialAd();
  if (auto done = std::exchange(onInterstitialAdComplete, nullptr)) done(shown);
  SetAudioByAd(true);
}

void AdManager::onInterstitialPlaybackError(const std::string& message) {
  engine::Log::Warning(kTag, "interstitial playback failed: " + message);
  EndInterstitial(false);
}

void AdManager::onInterstitialClosed() { EndInterstitial(true); }

// ---- watchdogs and the ad box ---------------------------------------------------------------------

void AdManager::ArmWatchdog(Format format, double seconds) {
  // One handle per format, so re-arming one leaves the other's wait untouched.
  engine::TaskHandle& handle = format == Format::Rewarded ? rewardedAdCoroutine : interstialAdCoroutine;
  handle.Cancel();
  handle = StartCoroutine(Watchdog(format, seconds));
}

engine::Task AdManager::Watchdog(Format format, double seconds) {
  for (;;) {
    co_await engine::WaitForSecondsRealtime(seconds);
    bool loaded = format == Format::Rewarded ? rewardedvideoLoaded : interstitialAdLoaded;
    // A loaded ad keeps the watch going. That is how a rewarded video is replaced after it was
    // shown: the close handler requests nothing, and the next tick finds the flag down.
    if (loaded) continue;
    // The new request arms a new watchdog, which stops this one.
    if (format == Format::Rewarded) LoadRewardedVideo();
    else LoadInterstitialAd();
    co_return;
  }
}

void AdManager::onInitializationSuccess() {
  adBoxInited = true;
  LoadInterstitialAd();
  LoadRewardedVideo();
}

void AdManager::onInitializationFailed() {
  initAdBoxCoroutine.Cancel();
  initAdBoxCoroutine = StartCoroutine(RestartAdBox());
}

engine::Task AdManager::RestartAdBox() {
  while (!adBoxInited) {
    co_await engine::WaitForSecondsRealtime(ADBOX_RESTART_DELAY);
    // Initialization may have succeeded during the wait; without this second check the box would
    // be started once more.
    if (adBoxInited) break;
    StartAdBox();
  }
}

// ---- banner ---------------------------------------------------------------------------------------

void AdManager::CheckShowBannerAd(int height) {
  // The height comes in canvas units, whereas ShowBannerAd takes pixels.
  if (RemovedForever() || !bannerAdAvaliable) return;
  ShowBannerAd(CanvasToPixels(height));
}

void AdManager::ShowBannerAd(int pixels) {
  SetIsBannerShowing(true);
  Call("ShowBanner", {std::to_string(pixels)});
}

void AdManager::CheckHideBannerAd() {
  if (bannerAdAvaliable && isBannerShowing) HideBannerAd();
}

void AdManager::HideBannerAd() {
  SetIsBannerShowing(false);
  CreateAndLoadBannerAd();
  Call("HideBanner");
}

void AdManager::CreateAndLoadBannerAd() {
  // bannerLoading allows one request at a time; it stays set until the box reports that the banner
  // loaded or failed.
  if (RemovedForever() || bannerLoading) return;
  bannerLoading = true;
  Call("LoadBanner", {std::to_string(CanvasToPixels(BannerHeight))});
}

void AdManager::onBannerLoaded() {
  bannerLoading = false;
  bannerAdAvaliable = true;
}

void AdManager::onBannerFailed(const std::string& message) {
  engine::Log::Warning(kTag, "banner load failed: " + message);
  // Must be cleared before the retry, whose request would otherwise return at the bannerLoading
  // check.
  bannerLoading = false;
  loadBannerCoroutine.Cancel();
  loadBannerCoroutine = StartCoroutine(RetryBanner());
}

engine::Task AdManager::RetryBanner() {
  while (!GameUtils::IsNetValid()) co_await engine::WaitForSecondsRealtime(1.0);
  // A request still unanswered after the delay is not repeated, since CreateAndLoadBannerAd
  // returns while one is under way.
  while (!bannerAdAvaliable) {
    co_await engine::WaitForSecondsRealtime(BANNER_RETRY_DELAY);
    CreateAndLoadBannerAd();
  }
  co_await engine::NextFrame();
}

void AdManager::SetAdboxUserId(const std::string& id) { Call("SetAdBoxUserId", {id}); }

// ---- messages -------------------------------------------------------------------------------------

void AdManager::OnNativeMessage(std::string_view method, std::string_view argument) {
  const std::string arg(argument);
  if (method == "onInitializationSuccess") onInitializationSuccess();
  else if (method == "onInitializationFailed") onInitializationFailed();
  else if (method == "onRewardedVideoLoadSuccess") onRewardedVideoLoadSuccess();
  else if (method == "onRewardedVideoLoadFailure") onRewardedVideoLoadFailure(arg);
  else if (method == "onRewardedVideoCompleted") onRewardedVideoCompleted();
  else if (method == "onRewardedVideoPlaybackError") onRewardedVideoPlaybackError();
  else if (method == "onRewardedVideoClosed") onRewardedVideoClosed();
  else if (method == "onInterstitialLoaded") onInterstitialLoaded();
  else if (method == "onInterstitialFailed") onInterstitialFailed(arg);
  else if (method == "onInterstitialShown") onInterstitialShown();
  else if (method == "onInterstitialPlaybackError") onInterstitialPlaybackError(arg);
  else if (method == "onInterstitialClosed") onInterstitialClosed();
  else if (method == "onBannerLoaded") onBannerLoaded();
  else if (method == "onBannerFailed") onBannerFailed(arg);
  else if (method == "onSplashChannelInitializationSuccess" || method == "onSplashChannelInitializationFailed" ||
           method == "onRewardedVideoStarted" || method == "onInterstitialClicked" || method == "onBannerClicked") {
  } else {
    // Known messages that need no action are caught by the empty branch above, so only
    // unrecognized names are logged.
    engine::Log::Warning(kTag, "unknown native message " + std::string(method));
  }
}

void AdManager::OnDestroy() {
  // The ad layer is going away with the manager: the music must not stay off.
  if (audioMutedByAd) {
    // The event goes straight to the bus, and only if one still exists, since the bus may be gone
    // before this object.
    if (EventManager* bus = EventManager::InstanceIfExists()) bus->Send(GameEvents::UpdateAudioByAd::Create(true));
  }
  Singleton<AdManager>::OnDestroy();
}
