/*
 * Turns picture files into sprites and pixel arrays into PNG files, and shrinks pixel arrays in
 * memory. A load goes through ReadPicture, which reads the file and calls Decode, and then
 * SpriteOf; the asynchronous one does the first part in the background and the second on the main
 * thread. Decode and EncodePng reach SDL2_image through Pictures, and both flip the rows, since
 * SDL surfaces start at the top. They hand failures back as text, which the file-level functions
 * log.
 */
#include "engine/render/image_codec.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "engine/log.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"

#if QM_WINDOW
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/lazy_library.h"
#endif

namespace engine {

namespace {
constexpr const char* kTag = "Render";
}

#if QM_WINDOW

namespace {

// The codec is opened with the first picture decoded or written: a headless run decodes none.
struct PictureApi {
  // decltype does not evaluate its operand, so the signatures come from the SDL_image header
  // without linking against the functions.
  decltype(&IMG_Load_RW) LoadRW;
  decltype(&IMG_SavePNG_RW) SavePngRW;
};

// The static initialiser runs once even when several threads decode their first picture together,
// and its outcome is kept: after a failure each later call fails too, without another try. The
// error text is set on every failing call.
const PictureApi* Pictures(std::string* error) {
  static const PictureApi* const api = []() -> const PictureApi* {
    static LazyLibrary library("picture codec", {"libSDL2_image-2.0.so.0", "libSDL2_image.so"});
    static PictureApi img{};
    library.Bind(img.LoadRW, "IMG_Load_RW");
    library.Bind(img.SavePngRW, "IMG_SavePNG_RW");
    return library.ok() ? &img : nullptr;
  }();
  if (!api && error) *error = "the picture codec library is missing";
  return api;
}

}  // namespace

bool ImageCodec::Decode(const std::vector<std::uint8_t>& bytes, DecodedImage* out, std::string* error) {
  if (bytes.empty()) {
    if (error) *error = "no bytes";
    return false;
  }
  const PictureApi* img = Pictures(error);
  if (!img) return false;
  // The stream reads straight from bytes without copying them; the 1 passed below has SDL_image
  // close it, whether or not decoding succeeds.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* loaded = rw ? img->LoadRW(rw, 1) : nullptr;
  if (!loaded) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // Files decode to various surface formats, such as palettes or 24-bit; after the conversion each
  // pixel is one 32-bit word that can be copied as it is.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    if (error) *error = SDL_GetError();
    return false;
  }
  out->width = rgba->w;
  out->height = rgba->h;
  // Appended row by row rather than sized first: a page is megabytes, and zeroing it only to
  // overwrite it costs as much as the copy.
  out->pixels.clear();
  out->pixels.reserve(static_cast<std::size_t>(rgba->w) * rgba->h);
  // RGBA8888 is 0xRRGGBBAA in a native 32-bit word; files store the top row first, we the bottom.
  SDL_LockSurface(rgba);
  for (int y = rgba->h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgba->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * rgba->pitch);
    out->pixels.insert(out->pixels.end(), row, row + rgba->w);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

std::vector<std::uint8_t> ImageCodec::EncodePng(int width, int height, const std::vector<std::uint32_t>& pixels,
                                                std::string* error) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
    if (error) *error = "pixels do not match the size";
    return {};
  }
  const PictureApi* img = Pictures(error);
  if (!img) return {};
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888);
  if (!s) {
    if (error) *error = SDL_GetError();
    return {};
  }
  SDL_LockSurface(s);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * s->pitch);
    // With height 4, surface row 0 takes pixel row 3 and surface row 3 takes pixel row 0.
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * width), width, row);
  }
  SDL_UnlockSurface(s);
  std::vector<std::uint8_t> bytes;
  // Encode into a growing memory buffer through a custom stream.
  struct Sink {
    std::vector<std::uint8_t>* bytes;
  } sink{&bytes};
  SDL_RWops* out = SDL_AllocRW();
  out->hidden.unknown.data1 = &sink;
  out->size = [](SDL_RWops*) -> Sint64 { return -1; };
  // The sink only appends, so the position reported is its end, whatever offset is asked for.
  out->seek = [](SDL_RWops* ctx, Sint64, int) -> Sint64 {
    return static_cast<Sint64>(static_cast<Sink*>(ctx->hidden.unknown.data1)->bytes->size());
  };
  out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  out->write = [](SDL_RWops* ctx, const void* p, size_t size, size_t num) -> size_t {
    auto* b = static_cast<Sink*>(ctx->hidden.unknown.data1)->bytes;
    const auto* c = static_cast<const std::uint8_t*>(p);
    b->insert(b->end(), c, c + size * num);
    // SDL counts objects here, not bytes: 4 objects of 2 bytes append 8 bytes and return 4.
    return num;
  };
  out->close = [](SDL_RWops* ctx) -> int {
    SDL_FreeRW(ctx);
    return 0;
  };
  // The 1 has the call close the stream, which frees it through the close function above; sink and
  // bytes are locals that outlive it.
  int rc = img->SavePngRW(s, out, 1);
  SDL_FreeSurface(s);
  if (rc != 0) {
    if (error) *error = SDL_GetError();
    return {};
  }
  return bytes;
}

#else

bool ImageCodec::Decode(const std::vector<std::uint8_t>&, DecodedImage*, std::string* error) {
  if (error) *error = "built without the picture codec";
  return false;
}

std::vector<std::uint8_t> ImageCodec::EncodePng(int, int, const std::vector<std::uint32_t>&, std::string* error) {
  if (error) *error = "built without the picture codec";
  return {};
}

#endif

namespace {

// Set on the main thread while reads may run on others.
std::mutex g_readHookMutex;
ImageCodec::ReadHook g_readHook;

// Reads and decodes a picture file; false with the log line's text. Runs on any thread.
bool ReadPicture(const std::string& path, DecodedImage* img, std::string* problem) {
  ImageCodec::ReadHook hook;
  {
    // Copied under the lock and called outside it, so a slow hook holds up no other reader and a
    // hook may itself set the hook.
    std::lock_guard lock(g_readHookMutex);
    hook = g_readHook;
  }
  if (hook) hook(path);
  auto text = ReadFile(path, ANY_FILE_SIZE);
  if (!text) {
    *problem = "No picture at " + path;
    return false;
  }
  std::string error;
  if (!ImageCodec::Decode(std::vector<std::uint8_t>(text->begin(), text->end()), img, &error)) {
    *problem = "Picture " + path + " does not decode: " + error;
    return false;
  }
  return true;
}

// Gives the pixels away, so img must not be read for them afterwards. The name is the file's stem:
// "ui/coin.png" becomes "coin".
std::shared_ptr<Sprite> SpriteOf(const std::string& path, DecodedImage& img) {
  return Sprite::FromPixels(std::filesystem::path(path).stem().string(), img.width, img.height, std::move(img.pixels));
}

}  // namespace

void ImageCodec::SetReadHookForTesting(ReadHook hook) {
  std::lock_guard lock(g_readHookMutex);
  g_readHook = std::move(hook);
}

std::shared_ptr<Sprite> ImageCodec::LoadSprite(const std::string& path) {
  DecodedImage img;
  std::string problem;
  if (!ReadPicture(path, &img, &problem)) {
    Log::Warning(kTag, problem);
    return nullptr;
  }
  return SpriteOf(path, img);
}

std::shared_ptr<AsyncLoad<std::shared_ptr<Sprite>>> ImageCodec::LoadSpriteAsync(const std::string& path) {
  auto load = std::make_shared<AsyncLoad<std::shared_ptr<Sprite>>>();
  const int work = Resources::RunInBackground([load, path]() -> std::function<void()> {
    // Shared, because std::function needs a copyable callable and the picture has to pass from the
    // background step to the main-thread step without copying its pixels.
    auto img = std::make_shared<DecodedImage>();
    std::string problem;
    const bool ok = ReadPicture(path, img.get(), &problem);
    // The sprite is made and the load marked done on the main thread, where its reader looks.
    return [load, path, img, ok, problem] {
      if (ok) {
        load->result = SpriteOf(path, *img);
      } else {
        Log::Warning(kTag, problem);
      }
      // Set last, and after a failure too, so that whoever sees done finds the result settled: a
      // sprite or null.
      load->done = true;
    };
  });
  // Captures only the work number: holding load here would make it own itself and never be freed.
  load->finishNow = [work] { Resources::FinishBackground(work); };
  return load;
}

std::vector<std::uint32_t> ImageCodec::Shrink(const std::vector<std::uint32_t>& rgba, int width, int height, int factor,
                                              int* outWidth, int* outHeight) {
  factor = std::max(1, factor);
  // Rounded up so that leftover pixels get a block: width 5 by factor 2 gives (5 + 1) / 2 = 3
  // blocks, the last one pixel wide. Each block thus covers at least one pixel, and count is not 0
  // in the divisions below.
  const int w = std::max(1, (width + factor - 1) / factor);
  const int h = std::max(1, (height + factor - 1) / factor);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  // Too few pixels for the stated size leave the result all zeros, still at the shrunk size.
  if (width > 0 && height > 0 && rgba.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    for (int by = 0; by < h; ++by) {
      for (int bx = 0; bx < w; ++bx) {
        // Opaque red 0xFF0000FF beside transparent green 0x00FF0000 in one block: weighted red is
        // 255 * 255 and alpha 255, so red comes out 255 and green 0; the mean alpha is 255 / 2 =
        // 127, and the block becomes 0xFF00007F.
        std::uint64_t plain[3] = {0, 0, 0}, weighted[3] = {0, 0, 0}, alpha = 0;
        std::uint64_t count = 0;
        for (int y = by * factor; y < std::min(height, (by + 1) * factor); ++y) {
          const std::uint32_t* row = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
          for (int x = bx * factor; x < std::min(width, (bx + 1) * factor); ++x) {
            const std::uint32_t p = row[x];
            const std::uint64_t a = p & 0xFFu;
            for (int c = 0; c < 3; ++c) {
              const std::uint64_t v = (p >> (24 - 8 * c)) & 0xFFu;
              plain[c] += v;
              weighted[c] += v * a;
            }
            alpha += a;
            ++count;
          }
        }
        std::uint32_t p = static_cast<std::uint32_t>(alpha / count);
        for (int c = 0; c < 3; ++c) {
          // A block with no ink at all keeps its plain mean colour.
          const std::uint64_t v = alpha > 0 ? weighted[c] / alpha : plain[c] / count;
          p |= static_cast<std::uint32_t>(v) << (24 - 8 * c);
        }
        out[static_cast<std::size_t>(by) * static_cast<std::size_t>(w) + static_cast<std::size_t>(bx)] = p;
      }
    }
  }
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
  return out;
}

bool ImageCodec::WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
  std::string error;
  auto bytes = EncodePng(width, height, pixels, &error);
  // A finished PNG has at least its signature, so no bytes means failure.
  if (bytes.empty()) {
    Log::Error(kTag, "PNG for " + path + " could not be made: " + error);
    return false;
  }
  if (!AtomicWriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       FileAccess::Shared, &error)) {
    Log::Error(kTag, "PNG " + path + " could not be written: " + error);
    return false;
  }
  return true;
}

}  // namespace engine
