#pragma once

// The template "Dialogs/Shipping_Dialog": a panel with the title, the coin layout (the pack's
// picture, its coins, the no-ads mark) and the bundle layout (coins, energy, three hint boosters,
// the no-ads mark), the collect button and the close button.
class ShippingDialogTemplate {
 public:
  static void Register();
};
