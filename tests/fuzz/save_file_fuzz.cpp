// A save file and its backup read into the player data, the way the game starts. Input: one flag
// byte, then the main file's text, a zero byte, and the backup's text. The texts are stored with the
// byte-order mark and scrambled as the game writes them (so the fuzzer works on plain JSON), unless
// a flag asks for the raw bytes.
#include <filesystem>
#include <string>

#include "core/encryptor_decryptor.h"
#include "core/file_util_ex.h"
#include "data/user_data.h"
#include "engine/storage.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

enum Flags : std::uint8_t { kMain = 1, kBackup = 2, kMainRaw = 4, kBackupRaw = 8 };

// One folder for the whole run: every input rewrites the same two files in it.
const fs::path& Folder() {
  static const fs::path folder = qmfuzz::ScratchFolder("save");
  return folder;
}

void Put(const fs::path& path, bool present, bool raw, std::string_view text) {
  std::error_code ec;
  fs::remove(path, ec);
  if (!present) return;
  std::string bytes;
  if (raw) {
    bytes = text;
  } else {
    bytes = "\xEF\xBB\xBF";
    auto scrambled =
        XOREncryption::EncryptorDecryptor::EncryptDecryptUtf8(text, XOREncryption::EncryptorDecryptor::SaveMask());
    bytes += scrambled ? *scrambled : std::string(text);
  }
  if (!engine::AtomicWriteFile(path, bytes, engine::FileAccess::OwnerOnly, nullptr))
    qmfuzz::Fail("cannot write the input");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Begin();
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view rest = qmfuzz::Text(data + 1, size - 1);
  const std::size_t cut = rest.find('\0');
  const std::string_view mainText = rest.substr(0, cut);
  const std::string_view backupText = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

  const fs::path path = Folder() / "user_data";
  std::error_code ec;
  fs::remove(fs::path(path.string() + ".bad"), ec);
  Put(path, flags & kMain, flags & kMainRaw, mainText);
  Put(FileUtilEx::BackupPath(path), flags & kBackup, flags & kBackupRaw, backupText);

  UserData loaded;
  loaded.Init(path.string());
  Nivra::Json first = loaded.ToJSON();

  // What was loaded saves, and the saved file loads to the same data (a load counts changes, so
  // the version moves on).
  if (!loaded.SaveToFile(path.string())) qmfuzz::Fail("the loaded data did not save");
  UserData reloaded;
  reloaded.Init(path.string());
  Nivra::Json second = reloaded.ToJSON();
  first.erase("version");
  second.erase("version");
  if (second != first) qmfuzz::Fail("save file round trip:\n" + first.dump() + "\n" + second.dump());
  return 0;
}
