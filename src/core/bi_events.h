/*
 * Defines one class per analytics event, holding the values that event reports. A class with
 * values has a static Create that obtains the object from GameEventBase, fills in the fields and
 * hands it to the caller in a unique_ptr. That Create hides the base's argument-free one, so the
 * values cannot be forgotten; events without values keep the inherited function. Enumerations
 * travel as numbers and become text through the ToString overloads, whose tables rely on the
 * numbering here, so both must change together.
 */
#pragma once

#include <memory>
#include <string>

#include "core/game_event_base.h"

// Analytics requests, reported by the analytics logic. Each class's `type` is its analytics event name, a
// contract with the analytics back ends; it is no field and no parameter of Create. Events sent before the
// analytics logic listens reach nobody.

namespace BIEvents {

// `duration`: seconds of loading.
class LogLoadingEnd : public GameEventBase<LogLoadingEnd> {
 public:
  static constexpr const char* type = "loading_end";

  float duration = 0.0f;

  static std::unique_ptr<LogLoadingEnd> Create(float duration) {
    // The qualified name is needed: a plain Create() would find only this class's own function,
    // which wants a duration.
    auto e = GameEventBase::Create();
    e->duration = duration;
    return e;
  }
};

// Has no values to carry, so it declares no Create and relies on the one inherited from
// GameEventBase.
class LogEnterMain : public GameEventBase<LogEnterMain> {
 public:
  static constexpr const char* type = "enter_main";
};

class LogEnterMap : public GameEventBase<LogEnterMap> {
 public:
  static constexpr const char* type = "enter_map";
  // The numbers are positions in ToString's table, so SPELL (2) gives "SPELL". A new mode goes at
  // the end here and at the end of that table.
  enum class Mode { CROSS = 0, CONNECT = 1, SPELL = 2, STACK = 3 };

  // The braces give 0, which is CROSS, so a mode that was never set looks like a real one. Create
  // avoids this by requiring it.
  Mode mode{};

  static std::unique_ptr<LogEnterMap> Create(Mode mode) {
    auto e = GameEventBase::Create();
    e->mode = mode;
    return e;
  }
};

// The game mode is told by the class itself, not by a field. Using the wrong one of the four
// level-enter classes still compiles, since each takes a single int, but reports under another
// event name.
class LogCrossEnterLevel : public GameEventBase<LogCrossEnterLevel> {
 public:
  static constexpr const char* type = "cross_enter_level";

  int lv = 0;

  static std::unique_ptr<LogCrossEnterLevel> Create(int level) {
    auto e = GameEventBase::Create();
    e->lv = level;
    return e;
  }
};

class LogConnectEnterLevel : public GameEventBase<LogConnectEnterLevel> {
 public:
  static constexpr const char* type = "connect_enter_level";

  int lv = 0;

  static std::unique_ptr<LogConnectEnterLevel> Create(int lv) {
    auto e = GameEventBase::Create();
    e->lv = lv;
    return e;
  }
};

class LogSpellEnterLevel : public GameEventBase<LogSpellEnterLevel> {
 public:
  static constexpr const char* type = "spell_enter_level";

  int lv = 0;

  static std::unique_ptr<LogSpellEnterLevel> Create(int lv) {
    auto e = GameEventBase::Create();
    e->lv = lv;
    return e;
  }
};

class LogStackEnterLevel : public GameEventBase<LogStackEnterLevel> {
 public:
  static constexpr const char* type = "stack_enter_level";

  int lv = 0;

  static std::unique_ptr<LogStackEnterLevel> Create(int lv) {
    auto e = GameEventBase::Create();
    e->lv = lv;
    return e;
  }
};

// `costTime`: seconds spent; `hint1` to `hint3`: the hints used of each kind.
class LogCrossPassLevel : public GameEventBase<LogCrossPassLevel> {
 public:
  static constexpr const char* type = "cross_pass_level";

  int lv = 0;
  int costTime = 0;
  int hint1 = 0;
  int hint2 = 0;
  int hint3 = 0;

  // The five ints can be swapped without the compiler noticing. Create(12, 95, 1, 0, 2) means
  // level 12 in 95 seconds with one hint of the first kind, none of the second and two of the
  // third.
  static std::unique_ptr<LogCrossPassLevel> Create(int lv, int costTime, int hint1, int hint2, int hint3) {
    auto e = GameEventBase::Create();
    e->lv = lv;
    e->costTime = costTime;
    e->hint1 = hint1;
    e->hint2 = hint2;
    e->hint3 = hint3;
    return e;
  }
};

// Fields and argument order are those of LogCrossPassLevel; only the event name differs.
class LogConnectPassLevel : public GameEventBase<LogConnectPassLevel> {
 public:
  static constexpr const char* type = "connect_pass_level";

  int lv = 0;
  int costTime = 0;
  int hint1 = 0;
  int hint2 = 0;
  int hint3 = 0;

  static std::unique_ptr<LogConnectPassLevel> Create(int lv, int costTime, int hint1, int hint2, int hint3) {
    auto e = GameEventBase::Create();
    e->lv = lv;
    e->costTime = costTime;
    e->hint1 = hint1;
    e->hint2 = hint2;
    e->hint3 = hint3;
    return e;
  }
};

// Carries two hint counts, not three, in line with SPELL_HINT1 and SPELL_HINT2 in LogCoinCost, so
// its Create takes four ints.
class LogSpellPassLevel : public GameEventBase<LogSpellPassLevel> {
 public:
  static constexpr const char* type = "spell_pass_level";

  int lv = 0;
  int costTime = 0;
  int hint1 = 0;
  int hint2 = 0;

  static std::unique_ptr<LogSpellPassLevel> Create(int lv, int costTime, int hint1, int hint2) {
    auto e = GameEventBase::Create();
    e->lv = lv;
    e->costTime = costTime;
    e->hint1 = hint1;
    e->hint2 = hint2;
    return e;
  }
};

// Back to three hint counts, in line with STACK_HINT1 to STACK_HINT3 in LogCoinCost.
class LogStackPassLevel : public GameEventBase<LogStackPassLevel> {
 public:
  static constexpr const char* type = "stack_pass_level";

  int lv = 0;
  int costTime = 0;
  int hint1 = 0;
  int hint2 = 0;
  int hint3 = 0;

  static std::unique_ptr<LogStackPassLevel> Create(int lv, int costTime, int hint1, int hint2, int hint3) {
    auto e = GameEventBase::Create();
    e->lv = lv;
    e->costTime = costTime;
    e->hint1 = hint1;
    e->hint2 = hint2;
    e->hint3 = hint3;
    return e;
  }
};

class LogSocialLogin : public GameEventBase<LogSocialLogin> {
 public:
  static constexpr const char* type = "social_login";
  // A type of its own although LogSocialLogOut has the same names: scoped enumerations do not
  // convert into each other, so a login reason cannot slip into a log-out event.
  enum class Reason { FB = 0, APPLE = 1 };

  Reason reason{};

  static std::unique_ptr<LogSocialLogin> Create(Reason reason) {
    auto e = GameEventBase::Create();
    e->reason = reason;
    return e;
  }
};

class LogSocialLogOut : public GameEventBase<LogSocialLogOut> {
 public:
  static constexpr const char* type = "social_logout";
  // A login provider added to LogSocialLogin::Reason has to be added here and to this
  // enumeration's own table as well before its log-out can be reported.
  enum class Reason { FB = 0, APPLE = 1 };

  Reason reason{};

  static std::unique_ptr<LogSocialLogOut> Create(Reason reason) {
    auto e = GameEventBase::Create();
    e->reason = reason;
    return e;
  }
};

// `num`: coins gained.
class LogCoinGet : public GameEventBase<LogCoinGet> {
 public:
  static constexpr const char* type = "coin_get";
  enum class Reason {
    DAILY_REWARD = 0,
    RV = 1,
    SECTION_REWARD = 2,
    COIN_CHAR = 3,
    EXTRA_WORD = 4,
    SOCIAL_LOGIN = 5,
    IAP = 6
  };

  int num = 0;
  Reason reason{};

  // The amount is stored as given, with no check for zero or a negative number.
  static std::unique_ptr<LogCoinGet> Create(int num, Reason reason) {
    auto e = GameEventBase::Create();
    e->num = num;
    e->reason = reason;
    return e;
  }
};

// `num`: coins spent.
class LogCoinCost : public GameEventBase<LogCoinCost> {
 public:
  static constexpr const char* type = "coin_cost";
  // Numbers do not run in steps of three per mode, because spell has only two hints: STACK_HINT1
  // is 8, not 9. Name the enumerator instead of computing it from mode and hint.
  enum class Reason {
    CROSS_HINT1 = 0,
    CROSS_HINT2 = 1,
    CROSS_HINT3 = 2,
    CONNECT_HINT1 = 3,
    CONNECT_HINT2 = 4,
    CONNECT_HINT3 = 5,
    SPELL_HINT1 = 6,
    SPELL_HINT2 = 7,
    STACK_HINT1 = 8,
    STACK_HINT2 = 9,
    STACK_HINT3 = 10,
    ENERGY = 11
  };

  int num = 0;
  Reason reason{};

  // The amount is kept unchanged, so spending 50 coins is passed as 50, not -50; the event name
  // alone tells it from a gain in LogCoinGet.
  static std::unique_ptr<LogCoinCost> Create(int num, Reason reason) {
    auto e = GameEventBase::Create();
    e->num = num;
    e->reason = reason;
    return e;
  }
};

class LogInsertAd : public GameEventBase<LogInsertAd> {
 public:
  static constexpr const char* type = "insert_ad";
  enum class Reason { LVIN = 0, LVOUT = 1 };

  Reason reason{};

  static std::unique_ptr<LogInsertAd> Create(Reason reason) {
    auto e = GameEventBase::Create();
    e->reason = reason;
    return e;
  }
};

class LogRewardAd : public GameEventBase<LogRewardAd> {
 public:
  // Differs from the class name, so neither name can be derived from the other.
  static constexpr const char* type = "rv_ad";
  enum class Reason { LV_GET_COINS = 0, PANEL_GET_COINS = 1, GET_ENERGY = 2 };

  Reason reason{};

  static std::unique_ptr<LogRewardAd> Create(Reason reason) {
    auto e = GameEventBase::Create();
    e->reason = reason;
    return e;
  }
};

// Without a reason field, unlike LogInsertAd and LogRewardAd, so the inherited Create is enough.
class LogBannerAd : public GameEventBase<LogBannerAd> {
 public:
  static constexpr const char* type = "banner_ad";
};

// The reasons start at 1.
class LogTapBtn : public GameEventBase<LogTapBtn> {
 public:
  static constexpr const char* type = "tap_btn";
  // ToString subtracts 1 from these numbers before its lookup; starting them at 0 would mean
  // dropping that subtraction too.
  enum class Reason {
    SETTING = 1,
    CROSS_LEVELS = 2,
    CONNECT_LEVELS = 3,
    SPELL_LEVELS = 4,
    STACK_LEVELS = 5,
    DIC = 6,
    WORD_DIC = 7,
    PF_CG_ALL = 8,
    PF_CG_AVA = 9,
    PF_CG_NAME = 10,
    EXTRA_BTN = 11,
    SHOP = 12
  };

  // The default is 0, which is no enumerator here, so ToString gives "" until a reason is set.
  Reason reason{};

  static std::unique_ptr<LogTapBtn> Create(Reason reason) {
    auto e = GameEventBase::Create();
    e->reason = reason;
    return e;
  }
};

class LogTapTab : public GameEventBase<LogTapTab> {
 public:
  static constexpr const char* type = "tap_tab";
  // Shares names with other enumerations but not numbers: SHOP is 2 here, 12 in LogTapBtn and 0 in
  // LogUIOpen. Never cast from one to another.
  enum class Reason { MAIN = 0, SKIN = 1, SHOP = 2, PROFILE = 3 };

  Reason reason{};

  static std::unique_ptr<LogTapTab> Create(Reason reason) {
    auto e = GameEventBase::Create();
    e->reason = reason;
    return e;
  }
};

// `id`: the day's reward id.
class LogDailyReward : public GameEventBase<LogDailyReward> {
 public:
  static constexpr const char* type = "daily_reward";

  int id = 0;

  static std::unique_ptr<LogDailyReward> Create(int id) {
    auto e = GameEventBase::Create();
    e->id = id;
    return e;
  }
};

// The button is identified by the class alone, which is why this and LogTapRvCoinGameBtn are
// separate types without fields.
class LogTapRvCoinBtn : public GameEventBase<LogTapRvCoinBtn> {
 public:
  static constexpr const char* type = "tap_rv_coin_btn";
};

class LogTapRvCoinGameBtn : public GameEventBase<LogTapRvCoinGameBtn> {
 public:
  static constexpr const char* type = "tap_rv_coin_game_btn";
};

// Boosters gained. Create takes the reason first.
class GetItem : public GameEventBase<GetItem> {
 public:
  static constexpr const char* type = "get_item";
  enum class Reason { IAP = 0 };

  int hint1 = 0;
  int hint2 = 0;
  int hint3 = 0;
  Reason reason{};

  // LogCoinGet and LogCoinCost take their reason last, so copying a call from them needs
  // reordering; the distinct enumeration type makes the compiler catch it. The three counts after
  // it are plain ints and are not protected that way.
  static std::unique_ptr<GetItem> Create(Reason reason, int hint1, int hint2, int hint3) {
    auto e = GameEventBase::Create();
    e->hint1 = hint1;
    e->hint2 = hint2;
    e->hint3 = hint3;
    e->reason = reason;
    return e;
  }
};

// `id`: the shop item id; `prod_id`: the store product id.
class IAPStart : public GameEventBase<IAPStart> {
 public:
  static constexpr const char* type = "iap_start";

  int id = 0;
  std::string prod_id;
  // There is no currency field beside the price; the number stands alone.
  float price = 0.0f;

  // The product id is taken by value and then moved into the event, so a caller that passes a
  // temporary or a moved string pays for no copy.
  static std::unique_ptr<IAPStart> Create(int id, std::string prod_id, float price) {
    auto e = GameEventBase::Create();
    e->id = id;
    e->prod_id = std::move(prod_id);
    e->price = price;
    return e;
  }
};

// Its reason is also the third value of IapEvents::Pay's callback.
class IAPFinish : public GameEventBase<IAPFinish> {
 public:
  static constexpr const char* type = "iap_finish";
  enum class Reason {
    // Success is 0 and thus also the default of the reason field; Create asks for the reason so
    // that a failure is not left reading as SUCC.
    SUCC = 0,
    PAY_FAILED = 1,
    DATA_ERROR = 2,
    CHECK_ORDER_TIME_OUT = 3,
    PAY_CANCEL = 4,
    GOOGLE_PAY_GET_BILLING_POINT_FAILED = 5,
    GOOGLE_PAY_QUERY_SKU_FAILED = 6,
    GOOGLE_PAY_QEURYSKU_SERVICE_CONNECT_FAILED = 7,
    NO_LOGIN = 8
  };

  int id = 0;
  std::string prod_id;
  float price = 0.0f;
  Reason reason{};

  // Repeats the id, product and price of IAPStart ahead of the outcome. These are the only link
  // between the two events: no field numbers the individual purchase.
  static std::unique_ptr<IAPFinish> Create(int id, std::string prod_id, float price, Reason reason) {
    auto e = GameEventBase::Create();
    e->id = id;
    e->prod_id = std::move(prod_id);
    e->price = price;
    e->reason = reason;
    return e;
  }
};

// A purchase delivered afterwards, from a waiting order.
class IAPBudan : public GameEventBase<IAPBudan> {
 public:
  static constexpr const char* type = "iap_budan";

  int id = 0;
  std::string prod_id;
  float price = 0.0f;

  // Takes the same three values as IAPStart and no reason.
  static std::unique_ptr<IAPBudan> Create(int id, std::string prod_id, float price) {
    auto e = GameEventBase::Create();
    e->id = id;
    e->prod_id = std::move(prod_id);
    e->price = price;
    return e;
  }
};

class LogUIOpen : public GameEventBase<LogUIOpen> {
 public:
  static constexpr const char* type = "ui_open";
  enum class Reason { SHOP = 0, SKIN = 1 };

  Reason reason{};

  static std::unique_ptr<LogUIOpen> Create(Reason reason) {
    auto e = GameEventBase::Create();
    e->reason = reason;
    return e;
  }
};

// `pic_id`: the skin chosen.
class LogSkinChange : public GameEventBase<LogSkinChange> {
 public:
  static constexpr const char* type = "skin_change";

  int pic_id = 0;

  static std::unique_ptr<LogSkinChange> Create(int pic_id) {
    auto e = GameEventBase::Create();
    e->pic_id = pic_id;
    return e;
  }
};

// The enumerator's name, as the analytics events carry it ("LV_GET_COINS", "STACK"); "" for a value
// outside the enumeration.
const char* ToString(LogEnterMap::Mode value);
// The argument's type selects the table. An enumeration without an overload here does not compile,
// as scoped enumerations do not turn into int by themselves.
const char* ToString(LogSocialLogin::Reason value);
const char* ToString(LogSocialLogOut::Reason value);
const char* ToString(LogCoinGet::Reason value);
const char* ToString(LogCoinCost::Reason value);
const char* ToString(LogInsertAd::Reason value);
const char* ToString(LogRewardAd::Reason value);
const char* ToString(LogTapBtn::Reason value);
const char* ToString(LogTapTab::Reason value);
const char* ToString(GetItem::Reason value);
const char* ToString(IAPFinish::Reason value);
const char* ToString(LogUIOpen::Reason value);

}  // namespace BIEvents
