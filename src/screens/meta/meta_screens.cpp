/*
 * Registers the templates of the meta screens in one call, so that each can later be built from
 * its path. It has to run before the first of these screens is opened, since a path must be known
 * before it can be looked up.
 */
#include "screens/meta/meta_screens.h"

#include "screens/meta/cash_dialogs_template.h"
#include "screens/meta/cash_out_dialog_template.h"
#include "screens/meta/common_debug_layer_template.h"
#include "screens/meta/common_message_dialog_template.h"
#include "screens/meta/common_rule_dialog_template.h"
#include "screens/meta/connect_socail_dialog_template.h"
#include "screens/meta/daily_bonus_dialog_template.h"
#include "screens/meta/dictonary_dialog_template.h"
#include "screens/meta/extra_word_dialog_template.h"
#include "screens/meta/main_info_dialog_template.h"
#include "screens/meta/main_setting_dialog_template.h"
#include "screens/meta/main_skin_dialog_template.h"
#include "screens/meta/main_skin_display_dialog_template.h"
#include "screens/meta/nick_name_dialog_template.h"
#include "screens/meta/profile_photo_dialog_template.h"
#include "screens/meta/rate_us_dialog_template.h"
#include "screens/meta/rewarded_ad_templates.h"
#include "screens/meta/shipping_dialog_template.h"
#include "screens/meta/shop_template.h"
#include "screens/meta/user_agreement_dialog_template.h"
#include "screens/meta/user_info_dialog_template.h"

// A new meta template needs its include above and its call here; without the call its path stays
// unknown to the resources.
void MetaScreens::Register() {
  RewardedAdTemplates::Register();
  CommonMessageDialogTemplate::Register();
  CommonRuleDialogTemplate::Register();
  RateUsDialogTemplate::Register();
  UserAgreementDialogTemplate::Register();
  ConnectSocailDialogTemplate::Register();
  DailyBonusDialogTemplate::Register();
  DictonaryDialogTemplate::Register();
  ExtraWordDialogTemplate::Register();
  // The skins tab and the skin preview are separate templates with their own paths, so each needs
  // its own call.
  MainSkinDialogTemplate::Register();
  MainSkinDisplayDialogTemplate::Register();
  MainInfoDialogTemplate::Register();
  MainSettingDialogTemplate::Register();
  CashDialogTemplates::Register();
  CashOutDialogTemplates::Register();
  UserInfoDialogTemplate::Register();
  ProfilePhotoDialogTemplate::Register();
  NickNameDialogTemplate::Register();
  CommonDebugLayerTemplate::Register();
  ShopTemplate::Register();
  ShippingDialogTemplate::Register();
}
