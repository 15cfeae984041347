#pragma once

#include <string>

#include "core/logic_base.h"
#include "runtime/analytics_managers.h"

// Turns the screens' analytics requests (BIEvents) into named analytics events: every one goes to
// the attribution SDK and the plug-in's report, most also to the product analytics.
class BILogic : public LogicBase {
 public:
  // Sends one event to the sinks, as every handler does.
  static void Report(const std::string& name, const AnalyticsValue::Map& parameters, bool toProductAnalytics);
  // Our log has no exception entries; kept as the one place such a text would go.
  static void LogException(const std::string& /*text*/) {}

 protected:
  void registerEvents() override;
};
