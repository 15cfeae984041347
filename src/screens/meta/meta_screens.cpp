#include "screens/meta/meta_screens.h"

#include "screens/meta/rewarded_ad_templates.h"

void MetaScreens::Register() {
  RewardedAdTemplates::Register();
}
