#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "core/singleton.h"
#include "platform/desktop/analytics_sink.h"

// The analytics facades. Event parameters and properties are ordered JSON objects of text keys to
// values (integers, floats, texts; date-times as AnalyticsValue::Date texts).
namespace AnalyticsValue {
using Map = nlohmann::ordered_json;
// A 32-bit float as the JSON number of its shortest text form (1.1f stays 1.1, not 1.100000023841858).
Map Float(float value);
// "yyyy-MM-dd HH:mm:ss" of the instant in UTC.
std::string Date(const DateTime& value);
// "{width}x{height}" of the screen in pixels.
std::string ScreenSize();
// A value's text form as the plug-in and the attribution SDK take it ("True"/"False" for flags).
std::string Text(const Map& value);
}  // namespace AnalyticsValue

// The plug-in's analytics report: every event with the common keys, as one JSON object of texts.
class GAManager : public Singleton<GAManager> {
 public:
  using Map = AnalyticsValue::Map;
  static inline std::int64_t globalSeq = 0;

  static void LogEvent(const std::string& name, const std::optional<Map>& parameters = std::nullopt);

 private:
  // The report being built; emptied before and after every report.
  static inline std::vector<std::pair<std::string, std::string>> param;
  static void AddParam(const std::string& key, std::string value);
};

// The product-analytics facade over its stand-in sink "product_analytics".
class TAManager : public Singleton<TAManager> {
 public:
  using Map = AnalyticsValue::Map;

  void Init();
  void OnUserLogin(const std::string& uid);
  void OnUserLogout();
  void Track(const std::string& eventName, bool all_base_event);
  void Track(const std::string& eventName, const Map& properties, bool all_base_event);
  void UserSet(const Map& properties);
  void Flush();

  int seq = 0;
  AnalyticsSink& sink() { return sink_; }

 private:
  AnalyticsSink sink_{"product_analytics"};
};

// The install-attribution facade over its stand-in sink "attribution".
class AppsFlyerManager : public Singleton<AppsFlyerManager> {
 public:
  static constexpr const char* CALLBACK_OBJECT = "AppsFlyerManager";

  void Init(const std::function<void()>& onCompleted);
  void SetCustomerUserId(int userId);
  // The SDK's own device id, made once per data folder.
  std::string GetAFDeviceId();
  // The SDK's rich event: every value as text.
  void LogEvent(const std::string& name, const AnalyticsValue::Map& parameters);
  void Flush() { sink_.Flush(); }

  bool IsStarted() const { return started_; }
  AnalyticsSink& sink() { return sink_; }

 private:
  AnalyticsSink sink_{"attribution"};
  std::string deviceId_;
  bool started_ = false;
};

// The app-analytics service facade over its stand-in sink "app_analytics": user properties only.
class AppAnalyticsManager : public Singleton<AppAnalyticsManager> {
 public:
  void SetUserProperty(const std::string& key, const std::string& value);
  AnalyticsSink& sink() { return sink_; }

 private:
  AnalyticsSink sink_{"app_analytics"};
};

// Events reported once per device: a flag in the preferences store is set before the report.
class NewcomerTracker : public Singleton<NewcomerTracker> {
 public:
  using Map = AnalyticsValue::Map;
  static void TrackEventOnce(const std::string& eventName, const std::optional<Map>& parameters = std::nullopt,
                             bool withFullBaseBI = false, const std::optional<std::string>& flagName = std::nullopt);
  static void TrackEventOnceByTA(const std::string& eventName, const std::optional<Map>& parameters = std::nullopt,
                                 bool withFullBaseBI = false,
                                 const std::optional<std::string>& flagName = std::nullopt);
};
