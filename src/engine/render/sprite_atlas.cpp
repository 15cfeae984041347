#include "engine/render/sprite_atlas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/image_codec.h"
#include "engine/render/vector_sprite.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"

namespace engine {

namespace {

constexpr const char* kTag = "Render";

struct AtlasesState final : EngineService {
  std::map<std::string, std::shared_ptr<SpriteAtlas>> atlases;
  // Sprite name -> atlas name, read from Sprites/index.json on first use.
  std::optional<std::map<std::string, std::string, std::less<>>> index;
  std::set<std::string, std::less<>> reported;  // missing sprites already logged
  std::shared_ptr<Sprite> placeholder;
};

AtlasesState& State() { return Engine::Get().service<AtlasesState>(ServiceId::Atlases); }

std::map<std::string, std::shared_ptr<SpriteAtlas>>& Atlases() { return State().atlases; }

std::optional<std::map<std::string, std::string, std::less<>>>& Index() { return State().index; }

const std::map<std::string, std::string, std::less<>>& LoadedIndex() {
  auto& index = Index();
  if (index) return *index;
  index.emplace();
  const auto file = std::filesystem::path(Storage::StreamingAssetsPath()) / "Sprites" / "index.json";
  auto text = ReadFile(file);
  if (!text) return *index;
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  auto list = j.is_object() ? j.find("sprites") : j.end();
  if (list == j.end() || !list->is_object()) {
    Log::Error(kTag, "Sprite index " + file.string() + " is not a {\"sprites\": {...}} object");
    return *index;
  }
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it.value().is_string()) (*index)[it.key()] = it.value().get<std::string>();
  }
  return *index;
}

// Atlas names are plain file names: nothing that could leave the Sprites folder.
bool SafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

// Magenta and white checks with a dark frame: nobody mistakes it for art. Its border keeps the frame
// thin when an image slices it.
std::shared_ptr<Sprite> MakePlaceholder() {
  constexpr int kSize = 32;
  std::vector<std::uint32_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool frame = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
      const bool check = ((x / 8) + (y / 8)) % 2 == 0;
      pixels[static_cast<std::size_t>(y) * kSize + x] = frame ? 0x202020FFu : check ? 0xFF00FFFFu : 0xFFFFFFFFu;
    }
  }
  auto sprite = Sprite::FromPixels("missing", kSize, kSize, std::move(pixels));
  sprite->SetBorder({4, 4, 4, 4});
  return sprite;
}

// The sprites of a packed page: each region is cut out into a sprite of its own, so slicing and
// filtering never bleed into a neighbour.
void LoadPage(SpriteAtlas& atlas, const std::filesystem::path& file, const nlohmann::json& list) {
  auto bytes = ReadFile(file);
  DecodedImage page;
  std::string error;
  if (!bytes || !ImageCodec::Decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), &page, &error)) {
    Log::Error(kTag, "Sprite atlas " + atlas.name() + ": page " + file.string() + " unreadable " + error);
    return;
  }
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it.value().is_object() || !it.value().contains("rect")) continue;  // a vector description
    const auto& rect = it.value()["rect"];
    if (!rect.is_array() || rect.size() != 4 ||
        !std::all_of(rect.begin(), rect.end(), [](const auto& v) { return v.is_number_integer(); })) {
      Log::Error(kTag, "Sprite " + atlas.name() + "/" + it.key() + " skipped: its rect is not four whole numbers");
      continue;
    }
    const int x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > page.width - w || y > page.height - h) {
      Log::Error(kTag, "Sprite " + atlas.name() + "/" + it.key() + " skipped: its rect leaves the page");
      continue;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    // Page rows are bottom-up; the rect counts from the top.
    for (int row = 0; row < h; ++row) {
      const int pageRow = page.height - y - h + row;
      std::copy_n(page.pixels.begin() + static_cast<std::ptrdiff_t>(pageRow) * page.width + x, w,
                  pixels.begin() + static_cast<std::ptrdiff_t>(row) * w);
    }
    auto sprite = Sprite::FromPixels(it.key(), w, h, std::move(pixels));
    const auto border = it.value().value("border", nlohmann::json::array());
    if (border.is_array() && border.size() == 4 &&
        std::all_of(border.begin(), border.end(), [](const auto& v) { return v.is_number(); })) {
      sprite->SetBorder({border[0].get<float>(), border[1].get<float>(), border[2].get<float>(), border[3].get<float>()});
    }
    atlas.Add(std::move(sprite));
  }
}

}  // namespace

std::unique_ptr<EngineService> MakeAtlasesService() { return std::make_unique<AtlasesState>(); }

namespace {

// The placeholder for a sprite nobody holds, logged the first time it is asked for.
std::shared_ptr<Sprite> Missing(const std::string& key) {
  if (State().reported.insert(key).second) Log::Error(kTag, "Sprite " + key + " not found; showing the placeholder");
  return SpriteAtlas::Placeholder();
}

}  // namespace

std::shared_ptr<Sprite> SpriteAtlas::Placeholder() {
  auto& placeholder = State().placeholder;
  if (!placeholder) placeholder = MakePlaceholder();
  return placeholder;
}

std::shared_ptr<Sprite> SpriteAtlas::Find(const std::string& atlasName, std::string_view spriteName) {
  if (auto sprite = Get(atlasName)->GetSprite(spriteName)) return sprite;
  return Missing(atlasName + "/" + std::string(spriteName));
}

std::shared_ptr<Sprite> SpriteAtlas::Find(std::string_view spriteName) {
  const auto& index = LoadedIndex();
  auto it = index.find(spriteName);
  return it == index.end() ? Missing(std::string(spriteName)) : Find(it->second, spriteName);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Get(const std::string& name) {
  auto& atlases = Atlases();
  if (auto it = atlases.find(name); it != atlases.end()) return it->second;
  std::shared_ptr<SpriteAtlas> atlas(new SpriteAtlas(name));
  if (SafeName(name)) {
    atlas->LoadFromAssets();
  } else {
    Log::Warning(kTag, "Sprite atlas name refused: " + name);
  }
  atlases[name] = atlas;
  return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Create(const std::string& name) {
  std::shared_ptr<SpriteAtlas> atlas(new SpriteAtlas(name));
  Atlases()[name] = atlas;
  return atlas;
}

void SpriteAtlas::ClearAll() {
  Atlases().clear();
  Index().reset();
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view spriteName) const {
  auto it = sprites_.find(spriteName);
  return it == sprites_.end() ? nullptr : it->second;
}

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
  if (sprite) sprites_[sprite->name()] = std::move(sprite);
}

std::vector<std::string> SpriteAtlas::spriteNames() const {
  std::vector<std::string> out;
  for (const auto& [n, s] : sprites_) out.push_back(n);
  return out;
}

void SpriteAtlas::LoadFromAssets() {
  namespace fs = std::filesystem;
  fs::path root = fs::path(Storage::StreamingAssetsPath()) / "Sprites";
  bool found = false;
  if (auto text = ReadFile(root / (name_ + ".json"))) {
    found = true;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    auto list = j.is_object() ? j.find("sprites") : j.end();
    if (!j.is_object() || list == j.end() || !list->is_object()) {
      Log::Error(kTag, "Sprite atlas " + name_ + ": descriptions are not a {\"sprites\": {...}} object");
    } else {
      auto texture = j.find("texture");
      if (texture != j.end()) {
        if (texture->is_string() && SafeName(texture->get<std::string>())) {
          LoadPage(*this, root / texture->get<std::string>(), *list);
        } else {
          Log::Error(kTag, "Sprite atlas " + name_ + ": page name refused");
        }
      }
      for (auto it = list->begin(); it != list->end(); ++it) {
        if (it.value().contains("rect")) continue;
        std::string error;
        auto spec = VectorSprite::Parse(it.value().dump(), &error);
        if (!spec) {
          Log::Error(kTag, "Sprite " + name_ + "/" + it.key() + " skipped: " + error);
          continue;
        }
        Add(VectorSprite::Draw(it.key(), *spec));
      }
    }
  }
  std::error_code ec;
  fs::path folder = root / name_;
  if (fs::is_directory(folder, ec)) {
    found = true;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      if (e.path().extension() == ".png") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) Add(ImageCodec::LoadSprite(f.string()));
  }
  if (!found) Log::Warning(kTag, "Sprite atlas " + name_ + " not found under " + root.string());
}

}  // namespace engine
