/*
 * Shows one of three faces of a hint button. RefreshView writes both texts, then picks the face
 * from the numbers, and SetShowType switches the two roots to match.
 */
#include "screens/stack/booster_view.h"

#include <string>

#include "core/string_format.h"
#include "data/localization_manager.h"

void BoosterView::RefreshView(int price, int count) {
  SetPrice(price);
  SetCount(count);
  // With 2 held and a price of 100 the count shows; with 0 and 100 the price; with 0 and 0
  // neither.
  if (count > 0) {
    SetShowType(ShowType::ButtonWithCount);
  } else if (price > 0) {
    SetShowType(ShowType::ButtonWithPrice);
  } else {
    SetShowType(ShowType::OnlyButton);
  }
}

void BoosterView::SetPrice(int price) {
  if (!priceText) return;
  // The default culture serves when there is no localization manager or it has no current culture.
  NumberCulture culture;
  if (LocalizationManager* l10n = LocalizationManager::InstanceIfExists()) {
    if (l10n->CurrentCulture()) culture = *l10n->CurrentCulture();
  }
  priceText->SetText(CompositeFormat("{0:N0}", {FormatArg(price)}, culture).text);
}

void BoosterView::SetCount(int count) {
  if (countText) countText->SetText(std::to_string(count));
}

void BoosterView::SetShowType(ShowType type) {
  bool showPrice = false;
  bool showCount = false;
  switch (type) {
    case ShowType::OnlyButton: break;
    case ShowType::ButtonWithPrice: showPrice = true; break;
    case ShowType::ButtonWithCount: showCount = true; break;
    // Returns before showType_ is written, so CurrentShowType still matches the roots on screen.
    default: return;
  }
  showType_ = type;
  if (priceRoot) priceRoot->SetActive(showPrice);
  if (countRoot) countRoot->SetActive(showCount);
}

void BoosterView::PlayRemindAnim() {
  engine::Animation* clips = remindAnim.Get();
  if (!clips || !clips->clip()) return;
  clips->Rewind();
  clips->Play();
}
