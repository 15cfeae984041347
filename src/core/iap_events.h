#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/bi_events.h"
#include "core/game_event_base.h"
#include "engine/object.h"
#include "engine/ui/text.h"

// Purchase requests. The purchase logic runs a callback at once or when the answer arrives; the sender never
// reads the event after Send.

namespace IapEvents {

// `priceText`: the screen's text element that shows the price.
class IapTrySetLocalizedPriceString : public GameEventBase<IapTrySetLocalizedPriceString> {
 public:
  int id = 0;
  engine::Ref<engine::Text> priceText;

  static std::unique_ptr<IapTrySetLocalizedPriceString> Create(int id, engine::Ref<engine::Text> priceText) {
    auto e = GameEventBase::Create();
    e->id = id;
    e->priceText = std::move(priceText);
    return e;
  }
};

class IapBuyProduct : public GameEventBase<IapBuyProduct> {
 public:
  int id = 0;
  std::string slot;

  static std::unique_ptr<IapBuyProduct> Create(int id, std::string slot) {
    auto e = GameEventBase::Create();
    e->id = id;
    e->slot = std::move(slot);
    return e;
  }
};

class IapRestore : public GameEventBase<IapRestore> {
 public:
};

class IapSuccess : public GameEventBase<IapSuccess> {
 public:
  int id = 0;

  static std::unique_ptr<IapSuccess> Create(int id) {
    auto e = GameEventBase::Create();
    e->id = id;
    return e;
  }
};

// A purchase through the native pay platform. `callback` gets (success, message, reason). Create takes the
// shop's order of arguments: the order id comes last.
class Pay : public GameEventBase<Pay> {
 public:
  std::string cpOrderId;
  std::string price;
  std::string prodCount;
  std::string prodId;
  std::string productName;
  std::string userId;
  std::string gameId;
  std::string payType;
  std::function<void(bool, std::string, BIEvents::IAPFinish::Reason)> callback;

  static std::unique_ptr<Pay> Create(std::string price, std::string prodCount, std::string prodId,
                                     std::string productName, std::string userId, std::string gameId,
                                     std::string payType,
                                     std::function<void(bool, std::string, BIEvents::IAPFinish::Reason)> callback,
                                     std::string cpOrderId) {
    auto e = GameEventBase::Create();
    e->cpOrderId = std::move(cpOrderId);
    e->price = std::move(price);
    e->prodCount = std::move(prodCount);
    e->prodId = std::move(prodId);
    e->productName = std::move(productName);
    e->userId = std::move(userId);
    e->gameId = std::move(gameId);
    e->payType = std::move(payType);
    e->callback = std::move(callback);
    return e;
  }
};

}  // namespace IapEvents
