// Small lookups and platform shortcuts of the runtime object.
#include <charconv>
#include <unordered_set>

#include "core/game_event_component.h"
#include "core/ui_events.h"
#include "data/localization_manager.h"
#include "data/project_config.h"
#include "data/tables/table_manager.h"
#include "engine/ascii.h"
#include "engine/log.h"
#include "engine/open_url.h"
#include "platform/platform.h"
#include "runtime/game_runtime.h"

namespace {

constexpr const char* TAG = "Lookups";

// Reads one colour channel, or gives nothing when the text is not a whole number from 0 to 255. A
// single leading plus is cut off first because std::from_chars does not accept one. The end
// pointer must reach the end of the text, so "12a" is refused although from_chars reads 12 from
// it; an overflowing number is refused through ec.
std::optional<int> ColorPart(std::string_view text) {
  text = engine::AsciiTrim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 255) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Splits the text at its dots and turns each channel into a share of 255: "255.51.0" gives red
// 1.0, green 0.2, blue 0 and alpha 1. Blank text or a count of parts other than three, such as
// "255.51", gives white without a log line; a part that ColorPart refuses gives white too, but is
// logged.
engine::Color GameRuntime::ParseColor(const std::string& colorStr) {
  const engine::Color white(1.0f, 1.0f, 1.0f, 1.0f);
  if (engine::AsciiTrim(colorStr).empty()) return white;
  std::vector<std::string_view> parts;
  std::string_view rest = colorStr;
  while (true) {
    auto dot = rest.find('.');
    parts.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (parts.size() != 3) return white;
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    auto part = ColorPart(parts[static_cast<std::size_t>(i)]);
    if (!part) {
      // One line per bad text: a background asked for every frame must not flood the log.
      static std::unordered_set<std::string> logged;
      if (logged.insert(colorStr).second) {
        engine::Log::Warning(TAG, "colour \"" + colorStr + "\" is not three integers 0..255; white is used");
      }
      return white;
    }
    rgb[i] = *part;
  }
  return engine::Color(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
}

// An unknown id falls back to the row with id 1, so the id in the result can differ from bgId. The
// result is null when that row is missing too.
std::shared_ptr<BGInfo> GameRuntime::GetBackgroundInfo(int bgId) const {
  const TableManager& tables = TableManager::Instance();
  auto row = tables.GetBackgroundByID(bgId);
  if (!row) row = tables.GetBackgroundByID(1);
  if (!row) return nullptr;
  auto info = std::make_shared<BGInfo>();
  info->id = row->Id();
  info->resourceName = row->Resource();
  info->color = ParseColor(row->Color());
  info->ota = row->Ota() == 1;
  info->bundle = row->OtaBundle();
  info->name = row->LandscapeName();
  info->themeColor = info->color;
  info->squareColorIndex = row->SquareColor();
  info->themeId = row->ThemeId();
  return info;
}

void GameRuntime::ShareDefault() {
  Platform* platform = Platform::Instance();
  LocalizationManager* loc = LocalizationManager::Instance();
  if (!platform || !loc) return;
  ShareObject share;
  share.type = 0;
  share.title = loc->Translate("TID_CODE_SHARE_TITLE");
  share.content = loc->TranslateFormat("TID_CODE_SHARE_CONTENT", {ProjectConfig::SHARE_URL_ANDROID(), std::string()});
  share.url = ProjectConfig::SHARE_URL;
  platform->NativeShare(share);
}

void GameRuntime::OpenWebPage(const std::string& url) {
  if (engine::OpenURL(url)) return;
  GetEventComp()->Send(
      UIEvents::ShowPromptText::Create(Localized(PAGE_NOT_OPENED_KEY, "No web browser was found to open this page.")));
}

void GameRuntime::RateUs() {
  if (Platform* platform = Platform::Instance()) platform->RateApp(ProjectConfig::APP_ID);
}

// The callback may run twice: first with the local picture, which is null when no avatar hook is
// set, and again through getNetImage for a Facebook login that uses its own picture. It must
// therefore accept null and a second call.
void GameRuntime::GetUserProfilePhoto(RuntimeHooks::SpriteCallback callback) {
  if (!callback) return;
  std::shared_ptr<engine::Sprite> avatar;
  if (RuntimeHooks::getAvatarSprite)
    avatar = RuntimeHooks::getAvatarSprite("avatar" + std::to_string(userData->AvatarId()));
  callback(avatar);
  if (account.mLoginType() == Account::facebook && userData->UseFbAvatar() && RuntimeHooks::getNetImage) {
    RuntimeHooks::getNetImage(account.AvatarUrl(), callback);
  }
}

// A level without a config row counts as having the ad; with a row, only the value 1 does.
bool GameRuntime::HasIntertAfterAd(int level) {
  auto row = TableManager::Instance().GetLevelConfigGpByID(level);
  return !row || row->IntertAfterAd() == 1;
}

// Follows the same rule as HasIntertAfterAd: no row means yes.
bool GameRuntime::HasBannerAd(int level) {
  auto row = TableManager::Instance().GetLevelConfigGpByID(level);
  return !row || row->LevelBannerAd() == 1;
}
