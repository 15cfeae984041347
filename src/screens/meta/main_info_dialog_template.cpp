/*
 * Builds the Info page's tree in three bands, from top to bottom the profile header, the
 * remove-ads entry and the cash panel, and wires its parts into a MainInfoView as they are made.
 * The texts put in here are placeholders or fixed labels: the dialog overwrites nickname, user id,
 * level and balance when it opens. Parts that depend on a server answer or the ads state are
 * present in the tree from the start, and the dialog switches them on and off.
 */
#include "screens/meta/main_info_dialog_template.h"

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/meta/main_info_dialog.h"

using engine::GameObject;
using engine::TextAnchor;
using kit::Rect;

void MainInfoDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* MainInfoDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(MainInfoDialog::TEMPLATE_NAME, parent);
  // Added first so that each part can be stored in it as soon as it exists.
  auto* view = root->AddComponent<MainInfoView>();
  engine::Transform* r = root->transform();

  // ---- profile header ----
  GameObject* header = Rect("Header", r, {0, 520}, {960, 380});
  kit::Sprite(header, "panel");
  engine::Transform* h = header->transform();
  GameObject* avatarFrame = Rect("Avatar", h, {-310, 10}, {230, 230});
  kit::Sprite(avatarFrame, "cell_filled");
  view->headIconImage = kit::Sprite(Rect("Icon", avatarFrame->transform(), {0, 0}, {200, 200}), "avatar1");
  // A photo set later need not be square; it is fitted inside the 200 by 200 slot without
  // stretching.
  view->headIconImage->SetPreserveAspect(true);
  // The dot's centre is 100 from the frame's centre and its half-width 24, so it reaches 124 and
  // overhangs the 115 edge by 9.
  GameObject* redPoint = Rect("RedPoint", avatarFrame->transform(), {100, 100}, {48, 48});
  kit::Sprite(redPoint, "red_point");
  view->redPointGo = redPoint;
  // 540 wide about x = 110, the text begins at -160, 35 clear of the avatar's right edge at -195.
  view->nicknameText = kit::Label(Rect("Nickname", h, {110, 80}, {540, 80}), "body", "Player", TextAnchor::MiddleLeft);
  view->nicknameText->SetFontSize(52);
  view->userIdText = kit::Label(Rect("UserId", h, {110, 10}, {540, 56}), "caption", "UID: -1", TextAnchor::MiddleLeft);
  view->stackLevelText =
      kit::Label(Rect("StackLevel", h, {110, -60}, {540, 60}), "body", "1 Level", "grapeDark", TextAnchor::MiddleLeft);
  view->editButton = kit::IconButton("EditButton", h, {380, 120}, 100, "icon_edit", "button_round_blue");

  // Statistics of the dormant modes: kept in the tree, not shown by this page.
  GameObject* gameData = Rect("GameData", h, {110, -130}, {540, 60});
  view->gameDataTrans = gameData->transformAs<engine::RectTransform>();
  view->crossLevelText = kit::Label(Rect("Cross", gameData->transform(), {-180, 0}, {170, 50}), "caption", "");
  view->connectLevelText = kit::Label(Rect("Connect", gameData->transform(), {0, 0}, {170, 50}), "caption", "");
  view->spellLevelText = kit::Label(Rect("Spell", gameData->transform(), {180, 0}, {170, 50}), "caption", "");
  GameObject* combo = Rect("Combo", gameData->transform(), {0, -50}, {540, 50});
  view->comboItemGo = combo;
  view->comboNumText = kit::Label(Rect("Num", combo->transform(), {0, 0}, {540, 50}), "caption", "");
  GameObject* split = Rect("SplitLine", gameData->transform(), {0, -25}, {540, 3});
  kit::Fill(split, "inkSoft", 0.3f);
  view->comboItemSplitLineGo = split;
  // Switching off the parent hides the combo row and the split line with it, while the view's
  // references stay valid.
  gameData->SetActive(false);

  // ---- remove ads ----
  GameObject* noAds = Rect("NoAds", r, {0, 230}, {960, 160});
  kit::Sprite(noAds, "panel");
  kit::Label(Rect("Label", noAds->transform(), {-170, 0}, {560, 90}), "body", "No more ads", TextAnchor::MiddleLeft);
  engine::Button* noAdsButton =
      kit::SpriteButton("NoAdsButton", noAds->transform(), {270, 0}, {320, 112}, "button_pink");
  view->noAdsButton = noAdsButton;
  // Both labels take the same spot on the button, and the dialog leaves one of them showing.
  GameObject* off = Rect("Off", noAdsButton->transform(), {0, 6}, {280, 80});
  kit::Label(off, "button", "Remove");
  view->noAdsOffGo = off;
  GameObject* on = Rect("On", noAdsButton->transform(), {0, 6}, {280, 80});
  kit::Label(on, "button", "Removed");
  view->noAdsOnGo = on;

  // ---- cash panel ----
  GameObject* cash = Rect("Cash", r, {0, -250}, {960, 700});
  kit::Sprite(cash, "panel");
  // The panel's root, so one switch hides the whole cash section.
  view->balanceRoot = cash;
  engine::Transform* c = cash->transform();
  kit::Sprite(Rect("Ribbon", c, {0, 330}, {620, 130}), "ribbon");
  kit::Label(Rect("Title", c, {0, 340}, {520, 90}), "title", "Cash balance");
  view->ruleButton = kit::IconButton("RuleButton", c, {400, 240}, 96, "icon_help", "button_round_orange");

  // A gold halo behind the gift-card route while the balance reaches the threshold.
  GameObject* glow = Rect("AmazonEffects", c, {-220, -84}, {460, 170});
  // Made before the gift-card button so that the button draws on top. At 460 by 170 against 420 by
  // 130, it shows 20 units at either side.
  kit::Sprite(glow, "button", kit::Theme::Get().color("gold", 0.7f));
  glow->SetActive(false);
  view->amazonEffects = glow;

  GameObject* balanceGo = Rect("Balance", c, {0, 130}, {700, 140});
  view->balanceGo = balanceGo;
  view->balanceText = kit::CashFigure(balanceGo, 110, "title", 96, "gold");
  // Same centre as the balance, since one replaces the other.
  GameObject* waiting = Rect("Waiting", c, {0, 130}, {700, 120});
  kit::Label(waiting, "body", "Updating your balance...", "inkSoft");
  view->waitingGo = waiting;

  view->cashOutWithAmazonButton =
      kit::SpriteButton("GiftCardButton", c, {-220, -80}, {420, 130}, "button_orange", "Gift card");
  view->cashOutWithPaypalButton = kit::SpriteButton("PaypalButton", c, {220, -80}, {420, 130}, "button_blue", "PayPal");
  view->transactionsButton = kit::SpriteButton("HistoryButton", c, {0, -250}, {520, 110}, "button_grey", "History");

  root->AddComponent<MainInfoDialog>();
  return root;
}
