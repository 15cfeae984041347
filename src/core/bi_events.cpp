/*
 * Turns the enumerators of the analytics events into the names those events carry. Each ToString
 * overload keeps a constant table and passes it with the enumerator's number to one shared lookup,
 * so a name's position in its table is the whole mapping: reordering a table or renumbering an
 * enumeration changes what is reported. The pointers returned refer to string literals, which live
 * as long as the program and must not be freed.
 */
#include "core/bi_events.h"

#include <cstddef>

namespace BIEvents {

namespace {

template <std::size_t N>
const char* NameAt(const char* const (&names)[N], int value) {
  // N is deduced from the table, so a longer table widens the accepted range by itself. The lower
  // bound is tested too, because an enumeration can hold a negative number after a cast.
  return value >= 0 && value < static_cast<int>(N) ? names[value] : "";
}

}  // namespace

const char* ToString(LogEnterMap::Mode value) {
  static const char* const names[] = {"CROSS", "CONNECT", "SPELL", "STACK"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(LogSocialLogin::Reason value) {
  static const char* const names[] = {"FB", "APPLE"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(LogSocialLogOut::Reason value) {
  static const char* const names[] = {"FB", "APPLE"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(LogCoinGet::Reason value) {
  static const char* const names[] = {"DAILY_REWARD", "RV", "SECTION_REWARD", "COIN_CHAR", "EXTRA_WORD",
                                      "SOCIAL_LOGIN", "IAP"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(LogCoinCost::Reason value) {
  // Spell has two hints and the others three, so "STACK_HINT1" sits at position 8, matching its
  // enumerator.
  static const char* const names[] = {"CROSS_HINT1",   "CROSS_HINT2",   "CROSS_HINT3", "CONNECT_HINT1",
                                      "CONNECT_HINT2", "CONNECT_HINT3", "SPELL_HINT1", "SPELL_HINT2",
                                      "STACK_HINT1",   "STACK_HINT2",   "STACK_HINT3", "ENERGY"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(LogInsertAd::Reason value) {
  static const char* const names[] = {"LVIN", "LVOUT"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(LogRewardAd::Reason value) {
  static const char* const names[] = {"LV_GET_COINS", "PANEL_GET_COINS", "GET_ENERGY"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(LogTapBtn::Reason value) {
  static const char* const names[] = {"SETTING",      "CROSS_LEVELS", "CONNECT_LEVELS", "SPELL_LEVELS",
                                      "STACK_LEVELS", "DIC",          "WORD_DIC",       "PF_CG_ALL",
                                      "PF_CG_AVA",    "PF_CG_NAME",   "EXTRA_BTN",      "SHOP"};
  // These enumerators start at 1 while the table starts at 0: SETTING (1) reads position 0 and
  // SHOP (12) position 11. A value of 0 becomes -1 and gives "".
  return NameAt(names, static_cast<int>(value) - 1);
}

const char* ToString(LogTapTab::Reason value) {
  static const char* const names[] = {"MAIN", "SKIN", "SHOP", "PROFILE"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(GetItem::Reason value) {
  static const char* const names[] = {"IAP"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(IAPFinish::Reason value) {
  // Position 0 is the success name; the outcomes after it follow IAPFinish::Reason number by
  // number, up to NO_LOGIN at 8.
  static const char* const names[] = {"SUCC",
                                      "PAY_FAILED",
                                      "DATA_ERROR",
                                      "CHECK_ORDER_TIME_OUT",
                                      "PAY_CANCEL",
                                      "GOOGLE_PAY_GET_BILLING_POINT_FAILED",
                                      "GOOGLE_PAY_QUERY_SKU_FAILED",
                                      "GOOGLE_PAY_QEURYSKU_SERVICE_CONNECT_FAILED",
                                      "NO_LOGIN"};
  return NameAt(names, static_cast<int>(value));
}

const char* ToString(LogUIOpen::Reason value) {
  static const char* const names[] = {"SHOP", "SKIN"};
  return NameAt(names, static_cast<int>(value));
}

}  // namespace BIEvents
