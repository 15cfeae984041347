// Purchases through the desktop pay stand-in and our game server while replies are lost, held and
// repeated and the game is killed at random moments; in the end every order the server holds as paid
// is delivered exactly once. QM_CHAOS_PURCHASES sets the number of purchases (50 by default; the
// long run is 1000), QM_CHAOS_SEED replays a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "data/tables/table_manager.h"
#include "e2e/game_fixture.h"
#include "engine/log.h"
#include "engine/native_messages.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_rect.h"
#include "engine/web/web_client.h"
#include "runtime/pay_manager.h"
#include "screens/meta/main_shop_dialog.h"
#include "screens/meta/shipping_dialog.h"
#include "server/server_fixture.h"
#include "support/faulty_proxy.h"
#include "support/ui_driver.h"
#include "ui/main_waiting_dialog.h"

namespace {

using qmtest::FaultyProxy;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

struct Figures {
  int purchases = 0;
  int restarts = 0;
  int missedCollected = 0;
  int payLost = 0, payDelayed = 0, payDuplicated = 0;
  // Counted on the proxy's threads.
  std::atomic<int> httpLost = 0, httpDelayed = 0, httpDuplicated = 0;
};

// The deliveries the game logged ("delivered order <id> (...)"), by order id, and the last lines of
// the log for a failure to show, from any thread. The log stays off the console unless QM_CHAOS_LOG
// is set.
class DeliveryLedger {
 public:
  DeliveryLedger() {
    engine::Log::SetConsoleEnabled(EnvNumber("QM_CHAOS_LOG", 0) != 0);
    sink_ = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) {
      static constexpr std::string_view kMark = "delivered order ";
      std::lock_guard lock(mutex_);
      recent_.emplace_back(line.substr(0, 300));
      if (recent_.size() > kRecent) recent_.pop_front();
      const auto at = line.find(kMark);
      if (at == std::string_view::npos) return;
      std::string_view rest = line.substr(at + kMark.size());
      ++byOrder_[std::string(rest.substr(0, rest.find(' ')))];
    });
  }
  ~DeliveryLedger() {
    engine::Log::RemoveSink(sink_);
    engine::Log::SetConsoleEnabled(true);
  }
  std::map<std::string, int> ByOrder() {
    std::lock_guard lock(mutex_);
    return byOrder_;
  }
  std::string Recent() {
    std::lock_guard lock(mutex_);
    std::string out = "\nlast log lines:\n";
    for (const auto& line : recent_) out += "  " + line + "\n";
    return out;
  }

 private:
  int sink_ = 0;
  std::mutex mutex_;
  std::map<std::string, int> byOrder_;
  static constexpr std::size_t kRecent = 60;
  std::deque<std::string> recent_;
};

class PurchaseChaosTest : public qmtest::GameTest {
 protected:
  static constexpr double kIdleFrame = 0.1;
  // How long a purchase may take, game time, before it counts as stuck (the pay time-out is 60 s,
  // the order check 30 s).
  static constexpr double kPurchaseLimit = 200.0;

  PurchaseChaosTest()
      : seed_(EnvNumber("QM_CHAOS_SEED", std::random_device{}())),
        rng_(seed_),
        proxyRng_(seed_ * 2654435761u + 1),
        proxy_(fx_.server->port(), [this](const std::string& path) { return PlanExchange(path); }) {}

  // ---- faults ---------------------------------------------------------------------------------

  // The order calls, and the stand-in's recording of a paid order, are spoiled one in four.
  FaultyProxy::Decision PlanExchange(const std::string& path) {
    FaultyProxy::Decision d;
    const bool orderCall = path.ends_with("/get_orders_data") || path.ends_with("/get_order_data") ||
                           path.ends_with("/mark_order") || path.ends_with("/create_order");
    if (!chaos_ || !orderCall) return d;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double roll = u(proxyRng_);
    if (roll < 0.06) {
      d.fault = FaultyProxy::Fault::Lose;
      ++figures_.httpLost;
    } else if (roll < 0.18) {
      d.fault = u(proxyRng_) < 0.5 ? FaultyProxy::Fault::DelayBefore : FaultyProxy::Fault::DelayAfter;
      d.seconds = 0.2 + 12.0 * u(proxyRng_);
      ++figures_.httpDelayed;
    } else if (roll < 0.25) {
      d.fault = FaultyProxy::Fault::Duplicate;
      d.secondReply = u(proxyRng_) < 0.5;
      ++figures_.httpDuplicated;
    }
    return d;
  }

  struct HeldAnswer {
    double at;
    std::string object, method, argument;
  };

  // The stand-in's pay answers: lost, held (some past the 60 s pay time-out) or sent twice.
  void RouteAnswer(std::string object, std::string method, std::string argument) {
    if (!chaos_ || object != "PayManager") {
      engine::NativeMessages::Post(std::move(object), std::move(method), std::move(argument));
      return;
    }
    const double roll = Uniform(0, 1);
    if (roll < 0.08) {
      ++figures_.payLost;
    } else if (roll < 0.16) {
      ++figures_.payDelayed;
      held_.push_back({Now() + Uniform(0.5, 90.0), std::move(object), std::move(method), std::move(argument)});
    } else if (roll < 0.24) {
      ++figures_.payDuplicated;
      held_.push_back({Now() + Uniform(0.0, 90.0), object, method, argument});
      engine::NativeMessages::Post(std::move(object), std::move(method), std::move(argument));
    } else {
      engine::NativeMessages::Post(std::move(object), std::move(method), std::move(argument));
    }
  }

  void PostDueAnswers() {
    const double now = Now();
    for (auto it = held_.begin(); it != held_.end();) {
      if (it->at > now) {
        ++it;
        continue;
      }
      engine::NativeMessages::Post(it->object, it->method, it->argument);
      it = held_.erase(it);
    }
  }

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }
  double Now() { return clock().MonotonicSeconds(); }

  // ---- the game's runs ------------------------------------------------------------------------

  // One frame. While a reply is on its way from the server the frame is short and real time is let
  // pass; otherwise (nothing out, or only what the proxy holds) time runs on in longer frames.
  void Tick() {
    engine::WebClient* web = engine::WebClient::IfMade();
    const bool awaitingServer = web && web->InFlight() > proxy_.Held();
    Step(1, awaitingServer ? kFrame : kIdleFrame);
    proxy_.SetNow(Now());
    PostDueAnswers();
    if (restartAt_ && Now() >= *restartAt_) Restart();
    if (awaitingServer) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }

  // A fresh run on the same data folder and server database, up to the hall with the player logged in.
  void BootToHall() {
    ++run_;
    UseOrigin(proxy_.Origin());
    Boot();
    DesktopNativePlugin::Get().SetOnScreen(false);
    DesktopNativePlugin::Get().SetAnswerRoute(
        [this](std::string o, std::string m, std::string a) { RouteAnswer(std::move(o), std::move(m), std::move(a)); });
    const bool up = qmtest::PollUntil(
        [&] {
          // The hall may already have pop-ups over it (a missed purchase, the daily bonus) by the
          // time the login is through; the player deals with them later.
          GameRuntime* runtime = GameRuntime::InstanceIfExists();
          return runtime && runtime->GetAccount().IsLogin() && HallIsOpen();
        },
        [this] {
          Step();
          proxy_.SetNow(Now());
        },
        60.0);
    if (!up)
      bootFailure_ = "run " + std::to_string(run_) + " did not reach the logged-in hall (top: " + TopName() + ")";
  }

  // A kill at a random moment: nothing saved beyond what is written, what was in flight is gone
  // (the exchanges the proxy holds go on into closed connections). Some held pay answers reach the
  // next run, as a pay platform delivers a pending result again at the next start.
  void Restart() {
    restartAt_.reset();
    ++figures_.restarts;
    Kill();
    proxy_.ReleaseAll();
    std::erase_if(held_, [this](const HeldAnswer&) { return Chance(0.5); });
    BootToHall();
  }

  void ArmRestart(double withinSeconds) { restartAt_ = Now() + Uniform(0.0, withinSeconds); }

  // ---- the player -----------------------------------------------------------------------------

  static bool HallIsOpen() {
    UIManager* ui = UIManager::InstanceIfExists();
    for (int i = 0; ui && i < ui->DialogCount(); ++i) {
      if (dynamic_cast<MainDialog*>(ui->GetTop(i))) return true;
    }
    return false;
  }

  static bool Ready(GameDialogBase* d) { return d && !d->IsOpening && !d->IsClosing && d->IsTouchEnabled(); }

  void TapCenter(engine::GameObject* go) {
    if (go) driver_.Tap(qmtest::UIDriver::CenterOf(go));
  }

  // What a player does with a pop-up in the way: a missed purchase is collected, anything else
  // closed. Steps one frame.
  void Tend() {
    GameDialogBase* top = Top();
    if (Ready(top)) {
      if (auto* ship = dynamic_cast<ShippingDialog*>(top)) {
        if (ship->View() && ship->View()->collectButton.Get()) {
          ++figures_.missedCollected;
          TapCenter(ship->View()->collectButton->gameObject());
        }
      } else if (!dynamic_cast<MainDialog*>(top) && !dynamic_cast<MainShopDialog*>(top)) {
        for (engine::Button* b : top->gameObject()->GetComponentsInChildren<engine::Button>()) {
          const std::string& name = b->gameObject()->name();
          if (b->interactable() && (name == "CloseButton" || name == "closeButton" || name == "Close")) {
            TapCenter(b->gameObject());
            break;
          }
        }
      }
    }
    Tick();
  }

  // Goes to the hall or the shop tab and waits until it takes touches; false when it does not.
  template <class Page, class Event, class... Args>
  bool GoTo(Args... args) {
    const int run = run_;
    EventManager::GlobalSend(Event::Create(args...));
    for (double until = Now() + 30.0; Now() < until;) {
      if (run_ != run) return false;
      GameDialogBase* top = Top();
      if (dynamic_cast<Page*>(top) && Ready(top) && MainWaitingDialog::WaitingDepth() == 0) return true;
      Tend();
    }
    return false;
  }
  bool GoToHall() { return GoTo<MainDialog, SceneEvents::SwitchToGameHallDialog>(ShiftDir::None, false); }
  bool GoToShop() { return GoTo<MainShopDialog, SceneEvents::SwitchToMainShopDialog>(ShiftDir::None); }

  // Stays in the hall for a while: its order check runs half a second after it opens.
  void VisitHall(double seconds) {
    if (!GoToHall()) return;
    for (double until = Now() + seconds; Now() < until;) Tend();
  }

  // One purchase of a random coin pack, from the tap to its end (delivered, failed, timed out), or
  // to a restart. False (with the reason in `stuck_`) when it never ends.
  bool Buy() {
    const int run = run_;
    auto* shop = dynamic_cast<MainShopDialog*>(Top());
    if (!shop) return true;
    std::vector<ShopCoinsItemView*> rows;
    for (const auto& item : shop->items) {
      if (auto* row = item.Get() ? item->GetComponent<ShopCoinsItemView>() : nullptr) rows.push_back(row);
    }
    if (rows.empty()) {
      stuck_ = "the shop shows no coin pack";
      return false;
    }
    ShopCoinsItemView* row = rows[static_cast<std::size_t>(Uniform(0, static_cast<double>(rows.size()) - 1e-9))];
    const double kind = Uniform(0, 1);
    DesktopNativePlugin::Get().ScriptPayAnswer(kind < 0.85 ? "1" : kind < 0.95 ? "2" : "0,declined");
    shop->gameObject()->GetComponentInChildren<engine::ScrollRect>()->SetVerticalNormalizedPosition(0.0f);
    Step(2);
    if (Chance(0.15)) ArmRestart(20.0);
    ++figures_.purchases;
    TapCenter(row->PayButton->gameObject());

    engine::Ref<MainShopDialog> shopRef(shop);
    const double tapped = Now();
    // When each of the conditions that hold a purchase open was last seen.
    double lastPaying = -1, lastOwes = -1, lastCovered = -1;
    for (const double until = Now() + kPurchaseLimit;; Tick()) {
      if (run_ != run) return true;
      PayManager* pay = PayManager::InstanceIfExists();
      const bool paying = pay && pay->Paying();
      const bool owes = shopRef.Get() && (shopRef->OwesWaiting() || shopRef->checkShipp);
      const bool covered = MainWaitingDialog::WaitingDepth() != 0;
      if (!paying && !owes && !covered) return true;
      if (paying) lastPaying = Now() - tapped;
      if (owes) lastOwes = Now() - tapped;
      if (covered) lastCovered = Now() - tapped;
      if (Now() >= until) break;
    }
    PayManager* pay = PayManager::InstanceIfExists();
    stuck_ = "purchase " + std::to_string(figures_.purchases) + " never ended (" + std::to_string(Now() - tapped) +
             " s; last seen paying at " + std::to_string(lastPaying) + " s, shop waiting at " +
             std::to_string(lastOwes) + " s, overlay up at " + std::to_string(lastCovered) + " s; run " +
             std::to_string(run) + " -> " + std::to_string(run_) + "): Paying " + std::to_string(pay && pay->Paying()) +
             ", overlay count " + std::to_string(MainWaitingDialog::WaitingDepth()) + ", shop holds the overlay " +
             std::to_string(shopRef.Get() && shopRef->OwesWaiting()) + ", shop checks the order " +
             std::to_string(shopRef.Get() && shopRef->checkShipp) + ", top " + TopName() + ledger_.Recent();
    return false;
  }

  // ---- what the server and the player's data say ----------------------------------------------

  std::vector<Order> ServerOrders() {
    const Account& account = GameRuntime::Instance()->GetAccount();
    auto reply =
        fx_.Post("get_orders_data",
                 {{"userId", account.UserId()}, {"clientId", "desktop"}, {"authorCode", account.AuthorCode()}});
    std::vector<Order> orders;
    if (reply.is_object() && reply["code"] == 0 && reply["data"].is_array()) {
      for (const auto& item : reply["data"]) {
        Order o;
        const Nivra::Json j = Nivra::Json::parse(item.dump());
        if (o.FromJSON(&j)) orders.push_back(o);
      }
    }
    return orders;
  }

  static std::map<std::string, int> CoinsByProduct() {
    std::map<std::string, int> coins;
    for (const auto& row : TableManager::Instance().GetIapStore().entries()) coins[row->ProdId()] = row->CoinNum();
    return coins;
  }

  struct Coins {
    int balance = 0, iap = 0, producedElsewhere = 0, consumed = 0;
  };
  static Coins CoinsHeld() {
    UserData& user = GameRuntime::Instance()->GetUserData();
    Statistics& stats = user.GetStatistics();
    Coins c;
    c.balance = user.Coin();
    auto it = stats.coin_get_detail.find("get_coin_iap");
    c.iap = it == stats.coin_get_detail.end() ? 0 : it->second;
    c.producedElsewhere = stats.total_produced_coin - c.iap;
    c.consumed = stats.total_consumed_coin;
    return c;
  }

  std::string Seed() const { return "QM_CHAOS_SEED=" + std::to_string(seed_); }

  std::uint64_t seed_;
  std::mt19937_64 rng_;
  std::mt19937_64 proxyRng_;
  qmtest::ServerFixture fx_;
  FaultyProxy proxy_;
  DeliveryLedger ledger_;
  qmtest::UIDriver driver_{[this] { Step(); }};
  Figures figures_;
  std::deque<HeldAnswer> held_;
  std::optional<double> restartAt_;
  std::atomic<bool> chaos_ = true;
  int run_ = 0;
  std::string bootFailure_;
  std::string stuck_;
};

TEST_F(PurchaseChaosTest, EveryPaidOrderIsDeliveredExactlyOnce) {
  const int target = static_cast<int>(EnvNumber("QM_CHAOS_PURCHASES", 50));
  SCOPED_TRACE(Seed());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(fx_.ok);

  BootToHall();
  ASSERT_TRUE(bootFailure_.empty()) << bootFailure_;
  const Coins before = CoinsHeld();

  while (figures_.purchases < target) {
    ASSERT_TRUE(bootFailure_.empty()) << bootFailure_;
    if (Chance(0.2)) {
      if (Chance(0.1)) ArmRestart(5.0);
      VisitHall(Uniform(1.0, 4.0));
    }
    if (!GoToShop()) continue;
    ASSERT_TRUE(Buy()) << stuck_;
  }

  // The storm is over: the last answers lost, one more restart, and the hall checks the orders
  // until the server holds none unpaid for.
  chaos_ = false;
  held_.clear();
  restartAt_.reset();
  Restart();
  ASSERT_TRUE(bootFailure_.empty()) << bootFailure_;
  auto undelivered = [this] {
    int n = 0;
    for (const Order& o : ServerOrders()) n += o.state == 0 ? 1 : 0;
    return n;
  };
  for (int visit = 0; visit < 40 && undelivered() > 0; ++visit) {
    GoToShop();
    VisitHall(3.0);
  }
  for (double until = Now() + 5.0; Now() < until;) Tend();
  // Counted as the next run reads them from disk.
  Kill();
  BootToHall();
  ASSERT_TRUE(bootFailure_.empty()) << bootFailure_;

  const std::vector<Order> orders = ServerOrders();
  const std::map<std::string, int> coinsOf = CoinsByProduct();
  const std::map<std::string, int> deliveries = ledger_.ByOrder();
  int paid = 0, marked = 0, delivered = 0, doubles = 0, lost = 0, expectedCoins = 0;
  std::vector<std::string> problems;
  for (const Order& o : orders) {
    ++paid;
    marked += o.state == 1 ? 1 : 0;
    auto it = coinsOf.find(o.prodId);
    expectedCoins += it == coinsOf.end() ? 0 : it->second;
    const int times = deliveries.contains(o.orderId) ? deliveries.at(o.orderId) : 0;
    delivered += times > 0 ? 1 : 0;
    if (times > 1) {
      ++doubles;
      problems.push_back(o.orderId + " delivered " + std::to_string(times) + " times");
    }
    if (times == 0) {
      ++lost;
      problems.push_back(o.orderId + " paid, never delivered (server state " + std::to_string(o.state) + ")");
    }
  }
  for (const auto& [id, times] : deliveries) {
    if (std::none_of(orders.begin(), orders.end(), [&](const Order& o) { return o.orderId == id; })) {
      problems.push_back(id + " delivered, not paid");
    }
  }
  const Coins after = CoinsHeld();
  const int iapCoins = after.iap - before.iap;
  const int balanceFromIap = (after.balance - before.balance) - (after.producedElsewhere - before.producedElsewhere) +
                             (after.consumed - before.consumed);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf(
      "purchase chaos %s: %d purchases, %d restarts; pay answers lost %d, delayed %d, duplicated %d; order "
      "replies lost %d, delayed %d, duplicated %d; %d orders paid, %d delivered, %d marked, %d double, %d lost; "
      "%d missed-purchase pop-ups collected; coins from purchases %d (expected %d); %.1f s\n",
      Seed().c_str(), figures_.purchases, figures_.restarts, figures_.payLost, figures_.payDelayed,
      figures_.payDuplicated, figures_.httpLost.load(), figures_.httpDelayed.load(), figures_.httpDuplicated.load(),
      paid, delivered, marked, doubles, lost, figures_.missedCollected, iapCoins, expectedCoins, seconds);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(doubles, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(marked, paid) << "every delivered order is marked on the server";
  EXPECT_GT(paid, 0);
  EXPECT_EQ(iapCoins, expectedCoins) << "coins granted for purchases against the paid orders";
  EXPECT_EQ(balanceFromIap, expectedCoins) << "the coin balance against the paid orders";
}

}  // namespace
