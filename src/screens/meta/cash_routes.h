#pragma once

#include <functional>
#include <string>

#include "engine/object.h"

// The cash-out entry rules every cash screen shares (the Info tab and the balance and reward
// pop-ups): the threshold prompt, the two routes and the rule popup. Amounts are whole cents.
class CashRoutes {
 public:
  // The threshold in whole dollars (cents / 100, truncated), as the texts show it.
  static int LimitDollars();
  // "{0:N2}" of cents / 100 in the device's culture: 2050 reads "20.50".
  static std::string FormatCents(int cent);
  // "TID_UI_CASH_DESCRIPTION" with the threshold in dollars.
  static std::string Description();

  // The gift-card route: nothing while refreshing; below the threshold the prompt; else the form.
  static void GiftCard(bool refreshing, int balance);
  // The PayPal route: nothing while refreshing; below the threshold the prompt; else the chooser,
  // whose choices run the caller's handlers (each checks that its screen still lives).
  static void Paypal(bool refreshing, int balance, std::function<void()> giftCardChoice,
                     std::function<void()> paypalChoice);
  // The PayPal route of a cash screen D (with `refreshing`, its balance, and the gift-card and GoPaypal
  // handlers): the chooser's choices run the screen's handlers while it still lives.
  template <class D>
  static void PaypalFrom(D* screen, int balance) {
    engine::Ref<D> self(screen);
    Paypal(
        screen->refreshing, balance,
        [self] {
          if (self) self->OnCashOutWithAmazonButtonClick();
        },
        [self] {
          if (self) self->GoPaypal();
        });
  }
  // The chooser's PayPal choice: below the threshold the prompt (whatever refreshing is); else the form.
  static void GoPaypal(int balance);
  // The cash rules in the rule popup (the caller plays its own sound).
  static void OpenRules();

 private:
  static void ShowBelowThresholdPrompt();
};
