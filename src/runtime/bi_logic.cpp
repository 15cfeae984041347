/*
 * Binds each analytics event type to a function that turns its fields into a parameter map.
 * registerEvents does this through On, which wraps the parameter function in a listener. When an
 * event arrives, the listener builds the map and hands it to Report with the event's own type
 * name, and Report passes both on to the sinks. The flag given at registration decides whether the
 * product analytics get the event too. Nothing is stored between events.
 */
#include "runtime/bi_logic.h"

#include "core/bi_events.h"
#include "core/game_event_component.h"

using namespace BIEvents;
using Map = AnalyticsValue::Map;

namespace {

// `params` is a plain function pointer, so it accepts the templates below or a lambda without
// captures. Callers have to spell out E, since it cannot be deduced from a lambda.
template <class E>
void On(EventRegistrar holder, bool toProductAnalytics, Map (*params)(const E&)) {
  holder->Listen<E>(
      [toProductAnalytics, params](const E& e) { BILogic::Report(E::type, params(e), toProductAnalytics); });
}

template <class E>
Map None(const E&) {
  return Map::object();
}

template <class E>
Map Level(const E& e) {
  Map m = Map::object();
  m["lv"] = e.lv;
  return m;
}

template <class E>
Map Reason(const E& e) {
  Map m = Map::object();
  m["reason"] = ToString(e.reason);
  return m;
}

template <class E>
Map Coins(const E& e) {
  Map m = Map::object();
  m["num"] = e.num;
  m["reason"] = ToString(e.reason);
  return m;
}

// "lv", "cost_time", then "<prefix>_hint1".. for the hint counts the mode has.
template <class E>
Map Pass(const E& e, const char* prefix, std::initializer_list<int> hints) {
  Map m = Map::object();
  m["lv"] = e.lv;
  m["cost_time"] = e.costTime;
  int i = 1;
  // Numbers follow list order from 1, and zeros are sent too: prefix "cross" with {2, 0, 1} gives
  // cross_hint1 = 2, cross_hint2 = 0, cross_hint3 = 1. Reordering the list would therefore change
  // what each reported key means.
  for (int count : hints) m[std::string(prefix) + "_hint" + std::to_string(i++)] = count;
  return m;
}

template <class E>
Map Purchase(const E& e) {
  Map m = Map::object();
  m["id"] = e.id;
  m["prod_id"] = e.prod_id;
  m["price"] = AnalyticsValue::Float(e.price);
  return m;
}

}  // namespace

// A manager without an instance is skipped, so the event is lost for that sink alone and the
// others still get it.
void BILogic::Report(const std::string& name, const Map& parameters, bool toProductAnalytics) {
  if (AppsFlyerManager* af = AppsFlyerManager::Instance()) af->LogEvent(name, parameters);
  GAManager::LogEvent(name, parameters);
  if (toProductAnalytics) {
    if (TAManager* ta = TAManager::Instance()) ta->Track(name, parameters, true);
  }
}

void BILogic::registerEvents() {
  EventRegistrar h = GetEventComp();
  On<LogLoadingEnd>(h, true, [](const LogLoadingEnd& e) {
    Map m = Map::object();
    m["duration"] = AnalyticsValue::Float(e.duration);
    return m;
  });
  On<LogEnterMain>(h, true, None<LogEnterMain>);
  On<LogEnterMap>(h, true, [](const LogEnterMap& e) {
    Map m = Map::object();
    m["mode"] = ToString(e.mode);
    return m;
  });
  On<LogCrossEnterLevel>(h, true, Level<LogCrossEnterLevel>);
  On<LogConnectEnterLevel>(h, true, Level<LogConnectEnterLevel>);
  On<LogSpellEnterLevel>(h, true, Level<LogSpellEnterLevel>);
  On<LogStackEnterLevel>(h, true, Level<LogStackEnterLevel>);
  On<LogCrossPassLevel>(h, true, [](const LogCrossPassLevel& e) {
    return Pass(e, "cross", {e.hint1, e.hint2, e.hint3});
  });
  On<LogConnectPassLevel>(h, true, [](const LogConnectPassLevel& e) {
    return Pass(e, "connect", {e.hint1, e.hint2, e.hint3});
  });
  On<LogSpellPassLevel>(h, true, [](const LogSpellPassLevel& e) { return Pass(e, "spell", {e.hint1, e.hint2}); });
  On<LogStackPassLevel>(h, true, [](const LogStackPassLevel& e) {
    return Pass(e, "stack", {e.hint1, e.hint2, e.hint3});
  });
  // Coin changes, button and tab taps and UI openings pass false, which keeps them out of
  // TAManager.
  On<LogCoinGet>(h, false, Coins<LogCoinGet>);
  On<LogCoinCost>(h, false, Coins<LogCoinCost>);
  On<LogTapRvCoinBtn>(h, false, None<LogTapRvCoinBtn>);
  On<LogTapRvCoinGameBtn>(h, false, None<LogTapRvCoinGameBtn>);
  On<LogRewardAd>(h, true, Reason<LogRewardAd>);
  On<LogInsertAd>(h, true, Reason<LogInsertAd>);
  On<LogTapTab>(h, false, Reason<LogTapTab>);
  On<LogTapBtn>(h, false, Reason<LogTapBtn>);
  On<LogUIOpen>(h, false, Reason<LogUIOpen>);
  On<LogSkinChange>(h, true, [](const LogSkinChange& e) {
    Map m = Map::object();
    m["pic_id"] = e.pic_id;
    return m;
  });
  On<LogSocialLogin>(h, true, Reason<LogSocialLogin>);
  On<LogSocialLogOut>(h, true, Reason<LogSocialLogOut>);
  On<IAPStart>(h, true, Purchase<IAPStart>);
  On<IAPFinish>(h, true, [](const IAPFinish& e) {
    // Starts from the same map as IAPStart, so both report the purchase under equal keys, and adds
    // the reason.
    Map m = Purchase(e);
    m["reason"] = ToString(e.reason);
    return m;
  });
  On<IAPBudan>(h, true, Purchase<IAPBudan>);
}
