#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/singleton.h"
#include "engine/native_messages.h"
#include "engine/task.h"

class INativeObject;

// Drives the native ad box: rewarded videos, interstitials and the banner. Loads and shows go out as
// activity calls; the box answers as native messages to this object ("AdManager"). Watchdog tasks keep
// the rewarded video and the interstitial loading; a banner failure starts a retry task.
//
// A reward runs only when the box reported completion before the close, at most once. While an ad
// shows the music is off; a close that never arrives is given up after AD_SHOW_TIMEOUT seconds of
// real time: the music comes back and the pending callback is dropped (an interstitial's with false);
// a given-up interstitial is spent as a closed one is, and the next one is asked for at once.
class AdManager : public Singleton<AdManager>, public engine::INativeMessageReceiver {
 public:
  static constexpr double AD_SHOW_TIMEOUT = 180.0;
  static constexpr double ADBOX_RESTART_DELAY = 5.0;
  static constexpr double BANNER_RETRY_DELAY = 15.0;

  int LoadFailedDelay = 5;
  int LoadingDelay = 60;
  int BannerHeight = 100;

  void Init();

  void ShowRewardedAd(std::function<void()> onCompleted);
  // Answers false at once when ads are removed for good, a timed removal runs (while the runtime has
  // switched interstitials off) or no interstitial is loaded; true after one was shown.
  void CheckShowInterstitialAd(std::function<void(bool)> onCompleted);
  void CheckShowBannerAd(int height);
  void ShowBannerAd(int pixels);
  void CheckHideBannerAd();
  void HideBannerAd();

  void LoadRewardedVideo();
  void LoadInterstitialAd();
  void CreateAndLoadBannerAd();
  void SetAdboxUserId(const std::string& id);
  float GetBottomSafeArea() const;

  bool IsInterstitialAdEnabled() const { return isIntertitialAdEnabled; }
  void SetIsInterstitialAdEnabled(bool value) { isIntertitialAdEnabled = value; }
  bool AdBoxInited() const { return adBoxInited; }
  bool RewardedAdAvaliable() const { return rewardedAdAvaliable; }
  bool InterstitialAdLoaded() const { return interstitialAdLoaded; }
  bool IsBannerAdAvaliable() const { return bannerAdAvaliable; }
  bool IsBannerShowing() const { return isBannerShowing; }
  bool BannerLoading() const { return bannerLoading; }
  // An ad is on screen and the music is off for it.
  bool AdShowing() const { return audioMutedByAd; }

  // Height in canvas units to pixels: screen pixels per canvas unit across, truncated.
  int CanvasToPixels(int height) const;

  void OnNativeMessage(std::string_view method, std::string_view argument) override;

  // ---- callbacks of the ad box ----
  void onInitializationSuccess();
  void onInitializationFailed();
  void onRewardedVideoLoadSuccess();
  void onRewardedVideoLoadFailure(const std::string& error);
  void onRewardedVideoCompleted();
  void onRewardedVideoPlaybackError();
  void onRewardedVideoClosed();
  void onInterstitialLoaded();
  void onInterstitialFailed(const std::string& error);
  void onInterstitialShown();
  void onInterstitialPlaybackError(const std::string& message);
  void onInterstitialClosed();
  void onBannerLoaded();
  void onBannerFailed(const std::string& message);

 protected:
  void OnDestroy() override;

 private:
  enum class Format { Rewarded, Interstitial };

  void Call(const std::string& method, const std::vector<std::string>& args = {});
  bool RemovedForever() const;
  // A timed removal still runs; one that has just ended is cleared (and the UI told).
  bool TimedRemovalRunning() const;
  void SetRewardedAdAvaliable(bool value);
  void SetIsBannerShowing(bool value);
  void ArmWatchdog(Format format, double seconds);
  void SetAudioByAd(bool on);
  void ArmShowTimeout();
  void EndInterstitial(bool shown);
  void StartAdBox();

  engine::Task Watchdog(Format format, double seconds);
  engine::Task RestartAdBox();
  engine::Task RetryBanner();
  engine::Task ShowTimeout();

  INativeObject* activity = nullptr;
  std::string adBoxServer;
  std::string adBoxDebug;
  bool inited = false;
  bool adBoxInited = false;
  bool rewardedAdAvaliable = false;
  bool isIntertitialAdEnabled = true;
  bool bannerAdAvaliable = false;
  bool rewardedvideoLoaded = false;
  bool isEarned = false;
  bool rewardedShowing = false;
  std::function<void()> rewardedCompleted;
  bool interstitialAdLoaded = false;
  bool interstitialShowing = false;
  std::function<void(bool)> onInterstitialAdComplete;
  bool bannerLoading = false;
  bool isBannerShowing = false;
  bool audioMutedByAd = false;
  engine::TaskHandle initAdBoxCoroutine;
  engine::TaskHandle rewardedAdCoroutine;
  engine::TaskHandle interstialAdCoroutine;
  engine::TaskHandle loadBannerCoroutine;
  engine::TaskHandle showTimeoutCoroutine;
};
