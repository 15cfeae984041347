#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Sprite;

// A named set of sprites ("Common", "Map"), found by name. An atlas comes from the streaming assets'
// "Sprites/" folder: Sprites/<atlas>.json holds vector descriptions
// ({"sprites": {"button": {"shape": "roundedRect", ...}, ...}}) and regions of a packed page
// ({"texture": "<atlas>.png", "sprites": {"coin": {"rect": [x, y, w, h], "border": [l, b, r, t]}}},
// rect in page pixels from the top-left corner, border the nine-slice border in pixels); the folder
// Sprites/<atlas>/ holds PNG files, each a sprite named after its file. Code may also add sprites it
// draws itself.
class SpriteAtlas {
 public:
  // The sprite `spriteName` of the atlas `atlasName`, never null: a name no atlas holds is logged
  // once and answered with a shared placeholder that stands out on screen.
  static std::shared_ptr<Sprite> Find(const std::string& atlasName, std::string_view spriteName);
  // The same by sprite name alone, through the index of built sprites (Sprites/index.json:
  // {"sprites": {"<sprite>": "<atlas>"}}); sprite names are unique across the built atlases.
  static std::shared_ptr<Sprite> Find(std::string_view spriteName);
  static std::shared_ptr<Sprite> Placeholder();
  // A whole PNG file as one sprite named `name`, sized from the file's header and decoded the first
  // time its pixels are wanted (a headless run never decodes it); the renderer lets the pixels go
  // once it holds them, since they can be decoded again. nullptr, logged, when the file is missing or
  // not a PNG.
  static std::shared_ptr<Sprite> DeferredPicture(const std::filesystem::path& file, std::string name);

  // The atlas of that name, loaded on first use; an atlas with neither file is empty (one log line).
  static std::shared_ptr<SpriteAtlas> Get(const std::string& name);
  // An empty atlas registered under `name`, replacing any earlier one.
  static std::shared_ptr<SpriteAtlas> Create(const std::string& name);
  // Forgets every atlas (tests, or a change of the streaming-assets folder).
  static void ClearAll();

  const std::string& name() const { return name_; }
  // nullptr when the atlas has no such sprite.
  std::shared_ptr<Sprite> GetSprite(std::string_view spriteName) const;
  void Add(std::shared_ptr<Sprite> sprite);
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  std::vector<std::string> spriteNames() const;

 private:
  explicit SpriteAtlas(std::string name) : name_(std::move(name)) {}
  void LoadFromAssets();

  std::string name_;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

}  // namespace engine
