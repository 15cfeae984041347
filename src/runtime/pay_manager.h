#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/bi_events.h"
#include "core/singleton.h"
#include "data/order.h"
#include "engine/native_messages.h"
#include "engine/task.h"

// Takes a store purchase to the native pay platform and reconciles the orders the game server keeps.
// One payment is out at a time; its result comes back as the native message "OnPayCallback" to this
// object ("PayManager"), or as a time-out after `timeout` seconds, armed when the payment starts.
// Delivery goes through DeliverOrder, which records the order with the goods in one save before the
// server is told, so a kill at any point neither loses nor repeats a delivery. The order calls carry
// the player's identity and are sent only once logged in; an order check asked for before that runs
// after the login.
class PayManager : public Singleton<PayManager>, public engine::INativeMessageReceiver {
 public:
  using Reason = BIEvents::IAPFinish::Reason;
  using PayCallback = std::function<void(bool success, std::string result, Reason reason)>;
  using OrderCallback = std::function<void(bool ok, const Order& order)>;

  float timeout = 60.0f;

  void Init();
  void Pay(const std::string& price, const std::string& prodCount, const std::string& prodId,
           const std::string& productName, const std::string& userId, const std::string& gameId,
           const std::string& payType, PayCallback callback, const std::string& cpOrderId = {});
  void DoPay(const std::string& price, const std::string& prodCount, const std::string& prodId,
             const std::string& productName, const std::string& userId, const std::string& gameId,
             const std::string& payType, PayCallback callback, const std::string& cpOrderId = {});
  void OnPayCallback(const std::string& msg);

  void GetOrderData(const std::string& orderId, OrderCallback callback);
  void MarkOrder(const std::string& orderId);
  void CheckReplenishment();
  void DoShipments(std::vector<Order> orders);
  void GetOrdersData() {}

  // Delivers a paid order once: an order already in the player's record is only marked again.
  // Otherwise `grantGoods` adds the goods to the player's data, the order is recorded beside them and
  // both are saved at once; the server is told only when that write reached the disk. True when the
  // goods were granted now.
  bool DeliverOrder(const Order& order, const std::function<void()>& grantGoods);

  // Whether the order is delivered: recorded in the player's data, or reported delivered by the
  // server in this run (its record is dropped then, see CheckReplenishment).
  bool WasDelivered(const std::string& orderId) const;

  bool Paying() const { return paying; }
  bool Checking() const { return checking; }
  const std::string& CpOrderId() const { return cpOrderId; }

  // Reason of a native pay result message.
  static Reason ReasonOf(const std::string& msg);

  void OnNativeMessage(std::string_view method, std::string_view argument) override;

 private:
  engine::Task CheckPayTimeout(std::string orderId);
  engine::Task DebugPay(PayCallback callback);
  // "mark_order", once the order's delivery is on disk (saving again first when it was refused).
  void MarkOrderOnceSaved(const std::string& orderId);

  bool inited = false;
  bool checking = false;
  // An order check asked for before the login, run once the account has synced.
  bool checkAfterLogin = false;
  bool paying = false;
  std::string cpOrderId;
  PayCallback callback;
  engine::TaskHandle timeoutTask;
  // Orders the server reported delivered in this run. A list of missed orders read before that
  // report (a pop-up still working through it) must not hand them out again once the record is gone.
  std::unordered_set<std::string> serverDelivered;
  // Orders delivered in memory whose save has not been seen to reach the disk.
  std::unordered_set<std::string> unsavedOrders;
};
