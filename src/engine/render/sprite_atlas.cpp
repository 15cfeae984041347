/*
 * Finds sprites by atlas and name, loading an atlas from the Sprites folder when it is first asked
 * for and caching it in an engine service. A bare sprite name goes through the index to an atlas
 * name, then through Get and GetSprite; a name that leads nowhere ends at one shared placeholder.
 * LoadFromAssets adds page regions, then vector descriptions, then loose PNG files, and a later
 * sprite replaces an earlier one of the same name. PNG pages are only measured during loading, and
 * an AtlasPage decodes them when pixels are wanted. An entry that cannot be used is skipped while
 * the rest of its atlas still loads.
 */
#include "engine/render/sprite_atlas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <tuple>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/image_codec.h"
#include "engine/render/vector_sprite.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"

namespace engine {

namespace {

constexpr const char* kTag = "Render";

// ClearAll empties the atlases and the index only. The reported names and the placeholder stay, so
// a sprite already logged as missing is not logged again after it.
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
  // Filled with an empty map before the file is read: a missing or broken index then counts as
  // loaded, and is not read again on each lookup until ClearAll resets it.
  index.emplace();
  const auto file = std::filesystem::path(Storage::StreamingAssetsPath()) / "Sprites" / "index.json";
  auto text = ReadFile(file, ANY_FILE_SIZE);
  if (!text) return *index;
  // The last argument turns parse exceptions off. Broken text gives a discarded value, which is
  // not an object and so ends in the error below.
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
      // Checks are 8 pixels wide: (9, 9) gives 1 + 1 = 2, even and magenta, while (9, 3) gives 1 +
      // 0 = 1, odd and white. The frame wins over both.
      const bool check = ((x / 8) + (y / 8)) % 2 == 0;
      pixels[static_cast<std::size_t>(y) * kSize + x] = frame ? 0x202020FFu : check ? 0xFF00FFFFu : 0xFFFFFFFFu;
    }
  }
  auto sprite = Sprite::FromPixels("missing", kSize, kSize, std::move(pixels));
  sprite->SetBorder({4, 4, 4, 4});
  return sprite;
}

// A region of a decoded page as a sprite's own pixels (rect from the page's top-left corner).
std::vector<std::uint32_t> CutRegion(const DecodedImage& page, int x, int y, int w, int h) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(w) * h);
  // Page rows are bottom-up; the rect counts from the top.
  for (int row = 0; row < h; ++row) {
    // In a page 100 rows tall, a rect with y = 10 and h = 20 starts at stored row 100 - 10 - 20 =
    // 70 and ends at row 89. The result is bottom-up like the page. The rect must lie inside the
    // page, as nothing is checked here.
    const auto first = page.pixels.begin() + static_cast<std::ptrdiff_t>(page.height - y - h + row) * page.width + x;
    pixels.insert(pixels.end(), first, first + w);
  }
  return pixels;
}

// When the file itself cannot be read, this returns false without writing to `error`; only the
// decoder fills it.
bool DecodePage(const std::filesystem::path& file, DecodedImage* page, std::string* error) {
  auto bytes = ReadFile(file, ANY_FILE_SIZE);
  return bytes && ImageCodec::Decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), page, error);
}

// The width and height a PNG file's header gives, without decoding it.
std::optional<std::pair<int, int>> PngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Just enough of the file: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 each
  // of width and height. A shorter file is refused.
  unsigned char head[24] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(std::begin(kSignature), std::end(kSignature), head) ||
      std::string_view(reinterpret_cast<char*>(head + 12), 4) != "IHDR") {
    return std::nullopt;
  }
  // PNG numbers are stored highest byte first, so the bytes 0, 0, 4, 0 read as 1024 whatever the
  // machine's own byte order.
  auto be32 = [&](int at) {
    return (static_cast<std::uint32_t>(head[at]) << 24) | (static_cast<std::uint32_t>(head[at + 1]) << 16) |
           (static_cast<std::uint32_t>(head[at + 2]) << 8) | head[at + 3];
  };
  const std::uint32_t w = be32(16), h = be32(20);
  // The upper limit keeps the casts to int from turning negative.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

// A packed page decoded the first time one of its sprites is asked for its pixels (the first draw,
// or an alpha hit test): a run that draws nothing never decodes it. The decoded page is cut into
// every sprite still waiting for its first pixels and freed at once; a sprite that gave its pixels
// back to the renderer later gets its own region alone.
class AtlasPage final : public SpritePixelSource {
 public:
  AtlasPage(std::string atlas, std::filesystem::path file, int width, int height)
      : atlas_(std::move(atlas)), file_(std::move(file)), width_(width), height_(height) {}

  // The sprite must exist before its region can be added, because the region is found again by the
  // sprite's address.
  void AddRegion(const std::shared_ptr<Sprite>& sprite, int x, int y, int w, int h) {
    regions_.push_back({sprite.get(), sprite, x, y, w, h, false});
  }

  // The rect is handed out as it was given, counted from the page's top-left corner, along with
  // the page size needed to turn it into texture coordinates.
  bool RegionOf(const Sprite& sprite, Region* region) const override {
    for (const auto& r : regions_) {
      if (r.key != &sprite) continue;
      *region = {r.x, r.y, r.w, r.h, width_, height_};
      return true;
    }
    return false;
  }

  // Gives the whole page without marking any region as given. An empty result means there is no
  // usable page.
  std::vector<std::uint32_t> Picture() override {
    DecodedImage page;
    if (!Decode(&page)) return {};
    // Every region lies inside a page of the size the header gave; any other page is no use.
    if (page.width != width_ || page.height != height_) return {};
    return std::move(page.pixels);
  }

  std::vector<std::uint32_t> Load(const Sprite& want) override {
    DecodedImage page;
    if (!Decode(&page)) return {};
    std::vector<std::uint32_t> wanted;
    // One decode serves the whole page. The asking sprite gets its pixels as the return value,
    // while the others still waiting are filled through SetPixels.
    for (Placed& r : regions_) {
      // Written as a subtraction so that x + w cannot overflow.
      if (r.x > page.width - r.w || r.y > page.height - r.h) continue;  // the header lied
      if (r.key == &want) {
        wanted = CutRegion(page, r.x, r.y, r.w, r.h);
      } else if (auto sprite = r.sprite.lock(); sprite && !r.given && !sprite->pixelsLoaded()) {
        sprite->SetPixels(CutRegion(page, r.x, r.y, r.w, r.h));
      }
      // Marks regions whose sprite has had its chance at pixels. With A, B and C on a page, Load
      // for A also fills B and C. If B later drops its pixels, another Load for A leaves B empty,
      // and B gets them back only by asking itself. Without the mark, each reload would refill
      // every sprite that had given its pixels up.
      r.given = r.given || r.key == &want || !r.sprite.expired();
    }
    return wanted;
  }

 private:
  bool Decode(DecodedImage* page) {
    // A failure is final: the page is not tried again, which keeps a bad file from being read and
    // logged at every draw.
    if (failed_) return false;
    std::string error;
    if (DecodePage(file_, page, &error)) return true;
    failed_ = true;
    Log::Error(kTag, "Sprite atlas " + atlas_ + ": page " + file_.string() + " unreadable " + error);
    return false;
  }

  struct Placed {
    // The key is only compared, never followed. The sprite is held weakly because the sprites are
    // made with a shared pointer to this page, and a strong one back would keep both alive for
    // good.
    const Sprite* key;
    std::weak_ptr<Sprite> sprite;
    int x, y, w, h;
    bool given;
  };
  std::string atlas_;
  std::filesystem::path file_;
  int width_, height_;
  std::vector<Placed> regions_;
  bool failed_ = false;
};

// A picture file that is one sprite, decoded whenever its pixels are wanted.
class PictureFile final : public SpritePixelSource {
 public:
  explicit PictureFile(std::filesystem::path file) : file_(std::move(file)) {}

  // Keeps no pixels, so each successful call decodes the file anew. The first failure sticks, and
  // later calls return nothing without touching the file.
  std::vector<std::uint32_t> Load(const Sprite& sprite) override {
    if (failed_) return {};
    DecodedImage picture;
    std::string error;
    if (!DecodePage(file_, &picture, &error)) {
      failed_ = true;
      Log::Error(kTag, "Picture " + file_.string() + " unreadable " + error);
      return {};
    }
    // The sprite's size was taken from the header when it was made, and its pixels have to match
    // it. The file may also have changed since then.
    if (picture.width != static_cast<int>(sprite.size().x) || picture.height != static_cast<int>(sprite.size().y)) {
      failed_ = true;
      Log::Error(kTag, "Picture " + file_.string() + " is not of the size its header gave");
      return {};
    }
    return std::move(picture.pixels);
  }

 private:
  std::filesystem::path file_;
  bool failed_ = false;
};

// The sprites of a packed page: each region is a sprite of its own, so slicing and filtering never
// bleed into a neighbour. A PNG page is only sized here and decoded on first use; another picture
// format is decoded now.
void LoadPage(SpriteAtlas& atlas, const std::filesystem::path& file, const nlohmann::json& list) {
  // Which of the two is in use depends on the file: `deferred` is set for a PNG, otherwise
  // `decoded` holds the pixels for the length of this call.
  std::shared_ptr<AtlasPage> deferred;
  DecodedImage decoded;
  int width = 0, height = 0;
  if (auto size = PngSize(file)) {
    std::tie(width, height) = *size;
    deferred = std::make_shared<AtlasPage>(atlas.name(), file, width, height);
  } else {
    std::string error;
    if (!DecodePage(file, &decoded, &error)) {
      Log::Error(kTag, "Sprite atlas " + atlas.name() + ": page " + file.string() + " unreadable " + error);
      return;
    }
    width = decoded.width;
    height = decoded.height;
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
    // On a page 256 wide, a region of width 64 may start at 192 at most. Testing w and h for being
    // positive first keeps the subtractions within range.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > width - w || y > height - h) {
      Log::Error(kTag, "Sprite " + atlas.name() + "/" + it.key() + " skipped: its rect leaves the page");
      continue;
    }
    std::shared_ptr<Sprite> sprite;
    if (deferred) {
      sprite = Sprite::Deferred(it.key(), w, h, deferred);
      deferred->AddRegion(sprite, x, y, w, h);
    } else {
      sprite = Sprite::FromPixels(it.key(), w, h, CutRegion(decoded, x, y, w, h));
    }
    // The border is optional. If it is missing, or is not four numbers, the sprite is still added,
    // only without one.
    const auto border = it.value().value("border", nlohmann::json::array());
    if (border.is_array() && border.size() == 4 &&
        std::all_of(border.begin(), border.end(), [](const auto& v) { return v.is_number(); })) {
      sprite->SetBorder(
          {border[0].get<float>(), border[1].get<float>(), border[2].get<float>(), border[3].get<float>()});
    }
    atlas.Add(std::move(sprite));
  }
}

}  // namespace

std::unique_ptr<EngineService> MakeAtlasesService() { return std::make_unique<AtlasesState>(); }

// Reads just the header, so a file with a good header and damaged contents is noticed only when
// its pixels are wanted. Unlike Find, this gives nullptr on failure and not the placeholder.
std::shared_ptr<Sprite> SpriteAtlas::DeferredPicture(const std::filesystem::path& file, std::string name) {
  const auto size = PngSize(file);
  if (!size) {
    Log::Error(kTag, "Picture " + file.string() + " is missing or no PNG");
    return nullptr;
  }
  return Sprite::Deferred(std::move(name), size->first, size->second, std::make_shared<PictureFile>(file));
}

namespace {

// The placeholder for a sprite nobody holds, logged the first time it is asked for.
std::shared_ptr<Sprite> Missing(const std::string& key) {
  // The insert succeeds only for a key not seen before, which limits the log to one line per
  // missing sprite even when it is asked for every frame.
  if (State().reported.insert(key).second) Log::Error(kTag, "Sprite " + key + " not found; showing the placeholder");
  return SpriteAtlas::Placeholder();
}

}  // namespace

std::shared_ptr<Sprite> SpriteAtlas::Placeholder() {
  auto& placeholder = State().placeholder;
  if (!placeholder) placeholder = MakePlaceholder();
  return placeholder;
}

// Get returns an atlas even when nothing could be loaded, so its result needs no null test here.
std::shared_ptr<Sprite> SpriteAtlas::Find(const std::string& atlasName, std::string_view spriteName) {
  if (auto sprite = Get(atlasName)->GetSprite(spriteName)) return sprite;
  return Missing(atlasName + "/" + std::string(spriteName));
}

// A name absent from the index is reported as it is. One that is listed but not in its atlas is
// reported as "atlas/name", which tells the two cases apart in the log.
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
  // Refused and empty atlases are stored too, so a bad name costs one attempt and not one per
  // lookup.
  atlases[name] = atlas;
  return atlas;
}

// Takes the place of any atlas already registered under the name and reads nothing from disk;
// later calls of Get return this one. Code holding the old atlas keeps it.
std::shared_ptr<SpriteAtlas> SpriteAtlas::Create(const std::string& name) {
  std::shared_ptr<SpriteAtlas> atlas(new SpriteAtlas(name));
  Atlases()[name] = atlas;
  return atlas;
}

// Only the cache lets go: atlases and sprites still held elsewhere stay valid, and the next lookup
// loads fresh ones.
void SpriteAtlas::ClearAll() {
  Atlases().clear();
  Index().reset();
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view spriteName) const {
  auto it = sprites_.find(spriteName);
  return it == sprites_.end() ? nullptr : it->second;
}

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
  // The null test lets loaders pass on a failed result directly. Naming the sprite beside
  // std::move is fine, since that is only a cast and the pointer is emptied inside the assignment,
  // after the name was read.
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
  // Tells an atlas that does not exist from one with faulty contents: a description file that
  // fails to parse still counts as found, as it has logged its own error.
  bool found = false;
  if (auto text = ReadFile(root / (name_ + ".json"), ANY_FILE_SIZE)) {
    found = true;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    auto list = j.is_object() ? j.find("sprites") : j.end();
    if (!j.is_object() || list == j.end() || !list->is_object()) {
      Log::Error(kTag, "Sprite atlas " + name_ + ": descriptions are not a {\"sprites\": {...}} object");
    } else {
      auto texture = j.find("texture");
      if (texture != j.end()) {
        // The page name comes from the file, so it must pass the same test as an atlas name and
        // cannot point outside the folder.
        if (texture->is_string() && SafeName(texture->get<std::string>())) {
          LoadPage(*this, root / texture->get<std::string>(), *list);
        } else {
          Log::Error(kTag, "Sprite atlas " + name_ + ": page name refused");
        }
      }
      for (auto it = list->begin(); it != list->end(); ++it) {
        // An entry with a rect belongs to the page, even if LoadPage skipped it, and is not tried
        // as a vector description.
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
  // With an error code, a folder that is not there simply reads as false instead of throwing; an
  // atlas may well have only a description file.
  std::error_code ec;
  fs::path folder = root / name_;
  if (fs::is_directory(folder, ec)) {
    found = true;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      if (e.path().extension() == ".png") files.push_back(e.path());
    }
    // Directory order is unspecified. Sorting makes the order of adding, and so which sprite wins
    // a shared name, the same on every run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) Add(ImageCodec::LoadSprite(f.string()));
  }
  if (!found) Log::Warning(kTag, "Sprite atlas " + name_ + " not found under " + root.string());
}

}  // namespace engine
