/*
 * Runs one purchase at a time and sees that paid orders are delivered and reported to the server.
 * A payment goes from the Pay event to the platform and ends in OnPayCallback, through a native
 * message or the timeout. Separately, CheckReplenishment fetches the player's orders, sends
 * undelivered ones to the shipping dialog and re-marks those already granted here. DeliverOrder
 * grants goods, records the order in the user data and saves before the server is told. That
 * record, serverDelivered and unsavedOrders together keep an order from being granted twice.
 */
#include "runtime/pay_manager.h"

#include <optional>
#include <string>
#include <utility>

#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/iap_events.h"
#include "core/netwrok_manager.h"
#include "data/account_events.h"
#include "data/project_config.h"
#include "engine/log.h"
#include "platform/native_plugin.h"
#include "platform/platform.h"
#include "runtime/game_runtime.h"
#include "runtime/game_server_calls.h"
#include "runtime/grant_ledger.h"
#include "data/player_scene_events.h"

namespace {

constexpr const char* kTag = "PayManager";

// The identity of the order calls; the server answers orders only with the player's authorization,
// so before the login there is none to send (an id of -1 and an empty code are refused).
std::optional<GameServerCalls::Json> OrderBody(const std::string* orderId) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime || !runtime->GetAccount().IsLogin()) return std::nullopt;
  GameServerCalls::Json body = GameServerCalls::IdentityBody(runtime->GetAccount(), true);
  // GetOrderData and MarkOrder name one order; CheckReplenishment passes null and sends the
  // identity alone.
  if (orderId) body["orderId"] = *orderId;
  return body;
}

}  // namespace

void PayManager::Init() {
  // A second set of listeners would handle each Pay event twice, and the second attempt would be
  // refused as already in progress.
  if (inited) return;
  inited = true;
  GetEventComp()->Listen<IapEvents::Pay>([this](const IapEvents::Pay& e) {
    Pay(e.price, e.prodCount, e.prodId, e.productName, e.userId, e.gameId, e.payType, e.callback, e.cpOrderId);
  });
  GetEventComp()->Listen<AccountEvents::SyncAccountSuccess>([this](const AccountEvents::SyncAccountSuccess&) {
    // The flag is cleared before the check runs, because CheckReplenishment sets it again if the
    // player is still not logged in.
    if (std::exchange(checkAfterLogin, false)) CheckReplenishment();
  });
}

void PayManager::Pay(const std::string& price, const std::string& prodCount, const std::string& prodId,
                     const std::string& productName, const std::string& userId, const std::string& gameId,
                     const std::string& payType, PayCallback cb, const std::string& orderId) {
  // A debug build answers every purchase itself and does not reach the platform.
  if constexpr (ProjectConfig::DEBUG_IAP) {
    StartCoroutine(DebugPay(std::move(cb)));
    return;
  }
  DoPay(price, prodCount, prodId, productName, userId, gameId, payType, std::move(cb), orderId);
}

// The callback is taken by value so that the coroutine owns it during the wait.
engine::Task PayManager::DebugPay(PayCallback cb) {
  co_await engine::WaitForSeconds(1.0);
  if (cb) cb(true, "debug success", Reason::NO_LOGIN);
}

void PayManager::DoPay(const std::string& price, const std::string& prodCount, const std::string& prodId,
                       const std::string& productName, const std::string& userId, const std::string& gameId,
                       const std::string& payType, PayCallback cb, const std::string&) {
  engine::Log::Info(kTag, "start pay");
  // Refused before any state changes, so no timer starts and a running payment is not disturbed.
  if (userId == "-1") {
    if (cb) cb(false, "no login", Reason::NO_LOGIN);
    return;
  }
  if (paying) {
    // Ignoring it would leave the caller's waiting overlay up for good: only one payment runs.
    engine::Log::Warning(kTag, "a payment is already running; this one is refused");
    if (cb) cb(false, "payment in progress", Reason::PAY_FAILED);
    return;
  }
  // The new id lets CheckPayTimeout tell whether its payment is still the running one.
  cpOrderId = GameUtils::GenUUID();
  callback = std::move(cb);
  // The id, callback, flag and timer are all in place before the platform is called. A result that
  // arrives inside that call would otherwise be dropped by OnPayCallback.
  paying = true;
  // A result that never comes must not hold every later purchase (and the waiting overlay) for good.
  timeoutTask.Cancel();
  timeoutTask = StartCoroutine(CheckPayTimeout(cpOrderId));
  const std::vector<std::string> args{price, prodCount, prodId, productName, userId, gameId, payType, cpOrderId};
  if (Platform* platform = Platform::Instance()) {
    platform->Pay(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
  } else if (INativeObject* activity = NativePlugin::Activity()) {
    // With neither a platform nor an activity nothing is sent, and the timeout ends the payment as
    // failed.
    activity->Call("Pay", args);
  }
}

engine::Task PayManager::CheckPayTimeout(std::string orderId) {
  co_await engine::WaitForSecondsRealtime(timeout);
  // The id check matters when this payment has ended and another has begun: an old timer must not
  // fail the new one. The leading "0" makes the message a failure with reason PAY_FAILED.
  if (paying && cpOrderId == orderId) OnPayCallback("0,time out");
}

PayManager::Reason PayManager::ReasonOf(const std::string& msg) {
  if (msg.empty()) return Reason::PAY_FAILED;
  const char c = msg[0];
  // The digits '2' to '5' map to the enum values 4 to 7, so a message starting with '3' gives 5.
  // The enum values and these codes have to change together.
  if (c >= '2' && c <= '5') return static_cast<Reason>(c - '2' + 4);
  return Reason::PAY_FAILED;
}

void PayManager::OnPayCallback(const std::string& msg) {
  const bool success = !msg.empty() && msg[0] == '1';
  // Only the first result of a payment counts; a repeated one, or one that comes after the
  // timeout, is dropped here.
  if (!paying) return;
  paying = false;
  timeoutTask.Cancel();
  if (!success) engine::Log::Warning(kTag, "pay failed: " + msg);
  // The callback is taken out of the field before it is called, so it runs once and may start a
  // new payment that stores its own.
  if (auto cb = std::exchange(callback, nullptr)) cb(success, cpOrderId, ReasonOf(msg));
}

void PayManager::OnNativeMessage(std::string_view method, std::string_view argument) {
  if (method == "OnPayCallback") OnPayCallback(std::string(argument));
  else engine::Log::Warning(kTag, "unknown native message " + std::string(method));
}

// ---- orders ---------------------------------------------------------------------------------------

void PayManager::GetOrderData(const std::string& orderId, OrderCallback cb) {
  auto body = OrderBody(&orderId);
  if (!body) {
    // The caller gets its answer at once, before this method returns, whereas a sent request
    // answers later.
    if (cb) cb(false, Order{});
    return;
  }
  GameServerCalls::Post(GameServerCalls::Url(ProjectConfig::GET_ORDER_DATA_PATH), *body,
                        [cb = std::move(cb)](bool ok, const std::string& text, const auto&) {
                          if (ok) engine::Log::Info(kTag, "get_order_data reply: " + text);
                          auto data = NetwrokManager::ReplyData(ok, text);
                          std::string bad;
                          // An order exists only if the reply was usable and every needed field
                          // could be read; otherwise the name of the failing field lands in bad
                          // for the log.
                          std::optional<Order> order = data ? Order::FromServerJSON(*data, &bad) : std::nullopt;
                          if (ok && !order) {
                            engine::Log::Warning(kTag, "get_order_data reply unusable" +
                                                           (bad.empty() ? std::string() : ": its " + bad + " does not read"));
                          }
                          // Success means a readable order, not just a reply: an ok reply that
                          // does not parse is reported as false with an empty order.
                          if (cb) cb(order.has_value(), order.value_or(Order{}));
                        });
}

void PayManager::MarkOrder(const std::string& orderId) {
  auto body = OrderBody(&orderId);
  if (!body) {
    // The order stays open on the server: the first check after the login marks it again.
    engine::Log::Warning(kTag, "order " + orderId + " is not marked before the login");
    return;
  }
  // The reply is only logged. If marking fails, the order stays at state 0 on the server, and a
  // later CheckReplenishment finds it in the shipped record and marks it again.
  GameServerCalls::Post(
      GameServerCalls::Url(ProjectConfig::MARK_ORDER_PATH), *body, [](bool ok, const std::string& text, const auto&) {
        engine::Log::Info(kTag, std::string(ok ? "mark_order reply: " : "mark_order failed: ") + text);
      });
}

void PayManager::CheckReplenishment() {
  // A check asked for while one is running is dropped, not queued.
  if (checking) return;
  auto body = OrderBody(nullptr);
  if (!body) {
    // The SyncAccountSuccess listener set up in Init picks this up and runs the check then.
    checkAfterLogin = true;
    return;
  }
  checking = true;
  // The reply may arrive after this object is gone, so the lambda holds a reference it can test
  // instead of a plain this.
  engine::Ref<PayManager> self(this);
  GameServerCalls::Post(GameServerCalls::Url(ProjectConfig::GET_ORDERS_DATA_PATH), *body,
                        [self](bool ok, const std::string& text, const auto&) {
                          PayManager* manager = self.Get();
                          if (!manager) return;
                          // Cleared before every early return below; otherwise one failed reply
                          // would block all later checks.
                          manager->checking = false;
                          if (!ok) return;
                          engine::Log::Info(kTag, "get_orders_data reply: " + text);
                          auto data = NetwrokManager::ReplyData(ok, text);
                          if (!data || !data->is_array()) {
                            engine::Log::Warning(kTag, "get_orders_data reply unusable");
                            return;
                          }
                          GameRuntime* runtime = GameRuntime::InstanceIfExists();
                          if (!runtime) return;
                          UserData& user = runtime->GetUserData();
                          std::vector<Order> toDeliver;
                          for (const auto& item : *data) {
                            engine::Log::Info(kTag, "check order:" + item.dump());
                            std::string bad;
                            std::optional<Order> read = Order::FromServerJSON(item, &bad);
                            if (!read) {
                              engine::Log::Warning(kTag, "an order of the reply is refused: its " + bad +
                                                             " does not read");
                              // One unreadable order does not hold up the others in the reply.
                              continue;
                            }
                            const Order& order = *read;
                            if (order.state == 0) {
                              engine::Log::Info(kTag, "un shipp");
                              // State 0 means the server still counts the order as open. If the
                              // goods were already granted here, only the marking is repeated; if
                              // not, the order is collected for delivery unless the server has
                              // reported it delivered during this run.
                              if (user.HasShippedOrder(order.orderId)) manager->MarkOrderOnceSaved(order.orderId);
                              else if (!manager->serverDelivered.contains(order.orderId)) toDeliver.push_back(order);
                            } else if (order.state == 1) {
                              // The id is remembered before the local record is removed. Without
                              // it, a shipping dialog opened earlier could deliver the order
                              // again, as DeliverOrder would find no record.
                              manager->serverDelivered.insert(order.orderId);
                              if (user.HasShippedOrder(order.orderId)) user.RmoveShippedOrder(order.orderId);
                            }
                          }
                          // All open orders go out together, so one reply opens at most one
                          // dialog.
                          if (!toDeliver.empty()) manager->DoShipments(std::move(toDeliver));
                        });
}

void PayManager::DoShipments(std::vector<Order> orders) {
  GetEventComp()->Send(SceneEvents::OpenShippingDialog::Create(std::move(orders)));
}

bool PayManager::WasDelivered(const std::string& orderId) const {
  // The set is needed beside the shipped record, because the record is removed once the server
  // confirms the order.
  if (serverDelivered.contains(orderId)) return true;
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  return runtime && runtime->GetUserData().HasShippedOrder(orderId);
}

bool PayManager::DeliverOrder(const Order& order, const std::function<void()>& grantGoods) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  // An order without an id could not be recognised the next time, so nothing is granted for it.
  if (!runtime || order.orderId.empty()) return false;
  UserData& user = runtime->GetUserData();
  if (serverDelivered.contains(order.orderId)) {
    engine::Log::Info(kTag, "order " + order.orderId + " is delivered on the server; nothing granted");
    return false;
  }
  if (!user.HasShippedOrder(order.orderId)) {
    // The goods are granted and the order recorded before the save below, so user data changed by
    // the grant and the record reach the disk in the same file. If the app is killed before that,
    // both are missing and the order can be delivered again.
    if (grantGoods) grantGoods();
    Order shipped = order;
    shipped.state = 1;
    user.AddShippedOrder(shipped);
    engine::Log::Info(kTag, "delivered order " + order.orderId + " (" + order.prodId + ")");
    // Must come before MarkOrderOnceSaved, which skips the save and tells the server at once for
    // an id not in this set.
    unsavedOrders.insert(order.orderId);
    MarkOrderOnceSaved(order.orderId);
    return true;
  }
  engine::Log::Info(kTag, "order " + order.orderId + " was delivered before; marked again");
  MarkOrderOnceSaved(order.orderId);
  // True is returned only when goods were granted by this very call, so a repeated delivery
  // reports false even though the order is marked again.
  return false;
}

// The server forgets an order it has marked, so it is told only once the delivery is on disk: an
// order whose save was refused is left open there and the next order check offers it again after a
// kill. The data stays dirty and the saving logic keeps trying in the meantime.
void PayManager::MarkOrderOnceSaved(const std::string& orderId) {
  // An id missing from the set needs no save here: its record was saved earlier in this run or
  // came with the loaded user data.
  if (unsavedOrders.contains(orderId)) {
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    if (!runtime || !runtime->GetUserData().SaveToFile(GameRuntime::GetUserDataFilePath())) {
      engine::Log::Warning(kTag, "order " + orderId + " is not saved yet; the server is not told");
      return;
    }
    unsavedOrders.erase(orderId);
    // Noted only after the save has succeeded, so a refused save leaves no entry for the order.
    GrantLedger::Note("order " + orderId);
  }
  MarkOrder(orderId);
}
