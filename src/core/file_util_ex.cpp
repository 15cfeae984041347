#include "core/file_util_ex.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "core/encryptor_decryptor.h"
#include "core/json_text.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "framework/content_hash.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

fs::path WithSuffix(const fs::path& path, const char* suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}

FileUtilEx::SaveCrashHook g_saveCrashHook = nullptr;

// The files this process wrote or read whole, as they were then. A save trusts such a file as the
// next backup without reading it again when it wrote it or its checksum held; any change since
// (size, time, or another file moved in), or a file read without a checksum, goes through the full
// check.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool trusted = false;
};

std::optional<FileStamp> StampOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

std::mutex g_knownMutex;
std::unordered_map<std::string, FileStamp>& KnownFiles() {
  static std::unordered_map<std::string, FileStamp> files;
  return files;
}

void Remember(const fs::path& path, bool trusted) {
  auto stamp = StampOf(path);
  if (stamp) stamp->trusted = trusted;
  std::lock_guard lock(g_knownMutex);
  if (stamp) KnownFiles()[path.string()] = *stamp;
  else KnownFiles().erase(path.string());
}

void Forget(const fs::path& path) {
  std::lock_guard lock(g_knownMutex);
  KnownFiles().erase(path.string());
}

bool KnownTrusted(const fs::path& path) {
  auto stamp = StampOf(path);
  if (!stamp) return false;
  std::lock_guard lock(g_knownMutex);
  auto it = KnownFiles().find(path.string());
  if (it == KnownFiles().end()) return false;
  const FileStamp& known = it->second;
  return known.trusted && known.device == stamp->device && known.inode == stamp->inode && known.size == stamp->size &&
         known.modified.tv_sec == stamp->modified.tv_sec && known.modified.tv_nsec == stamp->modified.tv_nsec;
}

// The size the file had when this process last wrote or read it; 0 for one it does not know.
std::size_t KnownSize(const fs::path& path) {
  std::lock_guard lock(g_knownMutex);
  auto it = KnownFiles().find(path.string());
  return it == KnownFiles().end() ? 0 : static_cast<std::size_t>(it->second.size);
}

// Saved files whose last write was refused (a full disk, a read-only folder): the tree that did not
// reach the disk and the refusals in a row. The savers retry every second, so only the first refusal
// of a streak is logged in full; the write that gets through again says how many went before it.
struct Refused {
  Nivra::Json tree;
  bool encrypt = true;
  int streak = 0;
};
std::mutex g_refusedMutex;
std::unordered_map<std::string, Refused>& RefusedFiles() {
  static std::unordered_map<std::string, Refused> files;
  return files;
}

void NoteRefused(const fs::path& path, const Nivra::Json& tree, bool encrypt, const std::string& error) {
  int streak = 0;
  {
    std::lock_guard lock(g_refusedMutex);
    Refused& refused = RefusedFiles()[path.string()];
    refused.tree = tree;
    refused.encrypt = encrypt;
    streak = ++refused.streak;
  }
  if (streak == 1) engine::Log::Error("Failed to save file: " + path.string() + ", error: " + error);
}

void NoteSaved(const fs::path& path) {
  int streak = 0;
  {
    std::lock_guard lock(g_refusedMutex);
    auto it = RefusedFiles().find(path.string());
    if (it == RefusedFiles().end()) return;
    streak = it->second.streak;
    RefusedFiles().erase(it);
  }
  engine::Log::Info("Saved " + path.string() + " again after " + std::to_string(streak) + " failed writes");
}

// The checksum closes the root object as its last member, so a game that does not know it reads
// the file as before (the key names no member), and the sum covers the stored text before it, not a
// text written anew: ,"__checksum":"<32 hex digits>"} after the members.
constexpr std::string_view kChecksumMember = "__checksum";
constexpr std::string_view kChecksumKey = "\"__checksum\":\"";
constexpr std::size_t kChecksumDigits = 32;
constexpr std::size_t kChecksumTail = kChecksumKey.size() + kChecksumDigits + 2;  // digits, then "}

std::string Checksum(std::string_view plain) { return Nivra::ContentHash(plain).ToString(); }

// The plain text in buffer[from..] of an object root gets its checksum as the last member; other
// roots go as they are.
void CloseWithChecksum(std::string& buffer, std::size_t from) {
  const std::string_view text = std::string_view(buffer).substr(std::min(from, buffer.size()));
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return;
  const std::string sum = Checksum(text);
  const bool empty = text.size() == 2;
  buffer.pop_back();
  if (!empty) buffer += ',';
  buffer.append(kChecksumKey).append(sum).append("\"}");
}

// A file's tree, and whether a checksum vouched for it (false: the file names none, as files
// written before the checksum do).
struct Loaded {
  Nivra::Json tree;
  bool checked = false;
};

// Checks the checksum member of a parsed root against the stored text; the member goes from the
// tree. The member is the one the JSON reads as "__checksum", however its name is written: the
// parser alone says which member it is. It must be the root's last member, written in the one form
// the writer closes with, so the text before it is exactly the rest of the tree (a second member of
// that name would stand earlier: the parser keeps a repeated name in its first place).
bool CheckChecksum(std::string_view text, Nivra::Json& tree, std::string* error) {
  const auto last = std::prev(tree.end());
  // Where the closing member starts when it is written as the writer writes it.
  const std::size_t tail = text.size() > kChecksumTail ? text.size() - kChecksumTail : 0;
  const std::string_view sum = tail > 0 ? text.substr(tail + kChecksumKey.size(), kChecksumDigits) : "";
  const bool closing = tail > 0 && last.key() == kChecksumMember && last.value().is_string() &&
                       last.value().get_ref<const std::string&>() == sum &&
                       text.substr(tail, kChecksumKey.size()) == kChecksumKey && text.ends_with("\"}") &&
                       (text[tail - 1] == ',' || text[tail - 1] == '{');
  if (!closing) {
    *error = "the checksum member is not the one closing the saved object";
    return false;
  }
  std::string plain(text.substr(0, text[tail - 1] == ',' ? tail - 1 : tail));
  plain += '}';
  if (Checksum(plain) != sum) {
    *error = "the checksum does not match the saved text";
    return false;
  }
  tree.erase(last);
  return true;
}

// One file's tree, without any fallback; the reason in *error on failure. The whole stored text is
// read once, by the JSON reader, and its checksum member found in the tree it gives.
std::optional<Loaded> LoadOne(const fs::path& path, bool decrypt, std::string* error = nullptr) {
  std::string ignored;
  if (!error) error = &ignored;
  engine::ReadFileError readError;
  auto bytes = engine::ReadFile(path, engine::MAX_DATA_FILE_BYTES, &readError);
  if (!bytes) {
    *error = readError.reason;
    return std::nullopt;
  }
  std::string_view text(*bytes);
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  std::optional<std::string> unscrambled;
  if (decrypt) {
    unscrambled =
        XOREncryption::EncryptorDecryptor::EncryptDecryptUtf8(text, XOREncryption::EncryptorDecryptor::SaveMask());
    if (!unscrambled) {
      *error = "the text is not valid UTF-8";
      return std::nullopt;
    }
    text = *unscrambled;
  }
  std::optional<Nivra::Json> tree = JsonText::Parse(text, error);
  if (!tree) return std::nullopt;
  if (!tree->is_object() || !tree->contains(kChecksumMember)) return Loaded{std::move(*tree), false};
  if (!CheckChecksum(text, *tree, error)) return std::nullopt;
  return Loaded{std::move(*tree), true};
}

// A file as the player's data: a checked one, or one without a checksum where no checked copy
// lies beside it as its backup. Only a genuinely older install has none: where the game has
// already written checked files, a file that names no checksum (its member renamed or dropped)
// is damage, and the backup reads in its place.
std::optional<Loaded> LoadBesideBackup(const fs::path& path, bool decrypt, std::string* error = nullptr) {
  std::optional<Loaded> loaded = LoadOne(path, decrypt, error);
  if (!loaded || loaded->checked) return loaded;
  const std::optional<Loaded> backup = LoadOne(FileUtilEx::BackupPath(path), decrypt);
  if (!backup || !backup->checked) return loaded;
  if (error) *error = "the file has no checksum while its backup has one";
  return std::nullopt;
}

// Moves a file aside for good: the next save must neither read it as the previous copy nor make it
// the backup. An older file already aside under that name gives way.
void MoveAside(const fs::path& path, const fs::path& aside) {
  Forget(path);
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    engine::Log::Warning("Could not set " + path.string() + " aside: " + ec.message());
  } else {
    engine::Log::Warning("Set " + path.string() + " aside as " + aside.string());
  }
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool MatchWildcard(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool EndsWithAny(const std::string& text, const std::vector<std::string>& suffixes) {
  for (const auto& s : suffixes)
    if (!s.empty() && text.ends_with(s)) return true;
  return false;
}

bool ContainsAny(const std::string& text, const std::vector<std::string>& parts) {
  for (const auto& s : parts)
    if (!s.empty() && text.find(s) != std::string::npos) return true;
  return false;
}

void Search(const fs::path& dir, const std::string& pattern, const std::vector<std::string>& exceptPaths,
            const std::vector<std::string>& exceptFiles, std::vector<std::string>& out) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory(ec)) {
      if (!ContainsAny(name, exceptPaths)) Search(entry.path(), pattern, exceptPaths, exceptFiles, out);
    } else if (MatchWildcard(name, pattern) && !EndsWithAny(name, exceptFiles)) {
      out.push_back(entry.path().string());
    }
  }
}

}  // namespace

fs::path FileUtilEx::BackupPath(const fs::path& path) { return WithSuffix(path, ".bak"); }

bool FileUtilEx::WriteJSON(const fs::path& path, const Nivra::Json* root, bool encrypt) {
  if (!root) return false;
  return WriteJSON(path, *root, encrypt);
}

bool FileUtilEx::WriteJSON(const fs::path& given, const Nivra::Json& root, bool encrypt) {
  // The previous file and its backup are those of the folder the game holds, wherever it is now.
  const std::optional<fs::path> followed = engine::Storage::Follow(given);
  if (!followed) {
    NoteRefused(given, root, encrypt, "the data folder was deleted while the game ran");
    return false;
  }
  const fs::path& path = *followed;
  if (path != given) {
    // The file's refused tree under its old name gives way to this one, kept under the present name.
    std::lock_guard lock(g_refusedMutex);
    RefusedFiles().erase(given.string());
  }
  // One buffer: the mark, the text and its checksum written after it, scrambled where they stand.
  // It starts at about the size this file had, so a large document is not copied as it grows.
  std::string bytes;
  const std::size_t expected = KnownSize(path);
  bytes.reserve(expected + expected / 8 + 256);
  bytes.append(kBom);
  JsonText::DumpTo(root, bytes);
  CloseWithChecksum(bytes, kBom.size());
  if (encrypt) {
    // Dump always yields valid UTF-8, so the scrambler cannot refuse it.
    (void)XOREncryption::EncryptorDecryptor::EncryptDecryptUtf8InPlace(bytes, kBom.size(),
                                                                       XOREncryption::EncryptorDecryptor::SaveMask());
  }

  // The new file is written and flushed first; only then does the previous one become the backup
  // and the new one take its place, so a crash at any moment leaves a readable file or backup.
  auto keepPrevious = [&] {
    if (g_saveCrashHook && g_saveCrashHook(SaveStep::NewFileFlushed)) return false;
    if (Exists(path)) {
      // A damaged file goes aside instead of replacing a good backup.
      const bool good = KnownTrusted(path) || LoadBesideBackup(path, encrypt).has_value();
      Forget(path);
      std::error_code ec;
      fs::rename(path, good ? BackupPath(path) : BadPath(path), ec);
      if (ec) engine::Log::Warning("Could not keep the previous " + path.string() + ": " + ec.message());
    }
    return !(g_saveCrashHook && g_saveCrashHook(SaveStep::PreviousKept));
  };
  std::string error;
  if (!engine::AtomicWriteFile(path, bytes, engine::FileAccess::OwnerOnly, &error, keepPrevious)) {
    NoteRefused(path, root, encrypt, error);
    return false;
  }
  Remember(path, true);
  NoteSaved(path);
  return true;
}

std::optional<Nivra::Json> FileUtilEx::ReadJSON(const fs::path& given, bool decrypt, ReadReport* report) {
  ReadReport ignored;
  if (!report) report = &ignored;
  *report = {};
  const std::optional<fs::path> followed = engine::Storage::Follow(given);
  if (!followed) return std::nullopt;
  const fs::path& path = *followed;
  const fs::path backup = BackupPath(path);
  if (Exists(path)) {
    std::string error;
    Forget(path);
    if (auto loaded = LoadBesideBackup(path, decrypt, &error)) {
      Remember(path, loaded->checked);
      report->source = ReadReport::Source::Main;
      return std::move(loaded->tree);
    }
    report->mainDamaged = true;
    engine::Log::Error("Failed to load file: " + path.string() + ", error: " + error);
  } else if (!Exists(backup)) {
    return std::nullopt;
  }
  if (!Exists(backup)) return std::nullopt;
  std::string error;
  if (auto loaded = LoadOne(backup, decrypt, &error)) {
    engine::Log::Warning("Read the backup " + backup.string() + " in place of " + path.string());
    report->source = ReadReport::Source::Backup;
    return std::move(loaded->tree);
  }
  report->backupDamaged = true;
  engine::Log::Error("Failed to load file: " + backup.string() + ", error: " + error);
  // Neither copy reads: both go aside, so the saves that follow rotate neither of them away.
  if (report->mainDamaged) SetAside(path);
  MoveAside(backup, WithSuffix(backup, ".bad"));
  return std::nullopt;
}

void FileUtilEx::SetAside(const fs::path& given) {
  const std::optional<fs::path> path = engine::Storage::Follow(given);
  if (path && Exists(*path)) MoveAside(*path, BadPath(*path));
}

fs::path FileUtilEx::BadPath(const fs::path& path) { return WithSuffix(path, ".bad"); }

void FileUtilEx::SetSaveCrashHookForTesting(SaveCrashHook hook) { g_saveCrashHook = hook; }

std::size_t FileUtilEx::FailingSaves() {
  std::lock_guard lock(g_refusedMutex);
  return RefusedFiles().size();
}

bool FileUtilEx::SaveRefused(const fs::path& given) {
  const std::optional<fs::path> followed = engine::Storage::Follow(given);
  std::lock_guard lock(g_refusedMutex);
  const auto& refused = RefusedFiles();
  return refused.count(given.string()) != 0 || (followed && refused.count(followed->string()) != 0);
}

void FileUtilEx::ForgetFailedSavesForTesting() {
  std::lock_guard lock(g_refusedMutex);
  RefusedFiles().clear();
}

std::size_t FileUtilEx::RetryFailedSaves() {
  std::vector<std::pair<std::string, Refused>> due;
  {
    std::lock_guard lock(g_refusedMutex);
    due.assign(RefusedFiles().begin(), RefusedFiles().end());
  }
  for (const auto& [path, refused] : due) (void)WriteJSON(path, refused.tree, refused.encrypt);
  return FailingSaves();
}

void FileUtilEx::DelFile(const fs::path& given) {
  const std::optional<fs::path> followed = engine::Storage::Follow(given);
  if (!followed) return;
  const fs::path& filePath = *followed;
  Forget(filePath);
  {
    // A file that is gone has nothing left to save.
    std::lock_guard lock(g_refusedMutex);
    RefusedFiles().erase(filePath.string());
    RefusedFiles().erase(given.string());
  }
  std::error_code ec;
  fs::remove(filePath, ec);
  fs::remove(BackupPath(filePath), ec);
}

// ---- plain file helpers ------------------------------------------------------------------------

std::string FileUtilEx::JoinPath(const std::string& path, const std::string& fileName) {
  std::string joined = (fs::path(path) / fileName).string();
  for (auto& c : joined)
    if (c == '\\') c = '/';
  return joined;
}

bool FileUtilEx::CheckFileExits(const fs::path& path) { return Exists(path); }

void FileUtilEx::MakeDirs(const fs::path& path, bool pathIsFile) {
  // A folder under the data folder's old name would bring that name back for another copy to take.
  const std::optional<fs::path> dir = engine::Storage::Follow(pathIsFile ? path.parent_path() : path);
  if (!dir || dir->empty()) return;
  std::error_code ec;
  fs::create_directories(*dir, ec);
}

bool FileUtilEx::SaveFile(const std::string& path, const std::string& fileName, std::string_view datas) {
  return SaveFile(fs::path(JoinPath(path, fileName)), datas);  // makes the (joined) folder
}

bool FileUtilEx::SaveFile(const fs::path& filePath, std::string_view datas) {
  MakeDirs(filePath, true);
  std::string error;
  if (!engine::AtomicWriteFile(filePath, datas, engine::FileAccess::OwnerOnly, &error)) {
    engine::Log::Error("Failed to save file: " + filePath.string() + ", error: " + error);
    return false;
  }
  return true;
}

void FileUtilEx::DelFile(const std::string& path, const std::string& fileName) {
  std::error_code ec;
  fs::remove(JoinPath(path, fileName), ec);
}

std::optional<std::string> FileUtilEx::LoadFile(const std::string& path, const std::string& fileName) {
  return engine::ReadFile(JoinPath(path, fileName));
}

bool FileUtilEx::CopyFile(const std::string& srcPath, const std::string& destPath, const std::string& fileName) {
  const std::string out = JoinPath(destPath, fileName);
  const std::string in = JoinPath(srcPath, fileName);
  engine::Log::Info("outPutFilePath===" + out);
  engine::Log::Info("inPutFilePath===" + in);
  auto bytes = engine::ReadFile(in, engine::ANY_FILE_SIZE);
  if (!bytes) {
    engine::Log::Error("Failed to load file: " + in + ", error: cannot read the file");
    return false;
  }
  return SaveFile(fs::path(out), *bytes);
}

void FileUtilEx::DirectoryCopy(const fs::path& sourceDirName, const fs::path& destDirName,
                               const std::vector<std::string>& exceptFiles, bool overWrite) {
  std::error_code ec;
  fs::create_directories(destDirName, ec);
  for (const auto& entry : fs::directory_iterator(sourceDirName, ec)) {
    const fs::path target = destDirName / entry.path().filename();
    if (entry.is_directory(ec)) {
      DirectoryCopy(entry.path(), target, exceptFiles, overWrite);
    } else if (!EndsWithAny(target.string(), exceptFiles) && (overWrite || !Exists(target))) {
      if (auto bytes = engine::ReadFile(entry.path(), engine::ANY_FILE_SIZE)) SaveFile(target, *bytes);
    }
  }
}

std::optional<std::string> FileUtilEx::ReadString(const fs::path& filePath, EncodeType) {
  auto bytes = engine::ReadFile(filePath);
  if (bytes && std::string_view(*bytes).starts_with(kBom)) bytes->erase(0, kBom.size());
  return bytes;
}

bool FileUtilEx::WriteString(const fs::path& filePath, std::string_view content, EncodeType encodeType) {
  std::string bytes;
  if (encodeType == EncodeType::UTF8BOM) bytes.append(kBom);
  bytes.append(content);
  return SaveFile(filePath, bytes);
}

std::vector<std::string> FileUtilEx::SearchFiles(const fs::path& path, const std::string& searchPattern,
                                                 const std::vector<std::string>& exceptPaths,
                                                 const std::vector<std::string>& exceptFiles) {
  std::vector<std::string> out;
  // "*.*" names every file, also those without a dot.
  const std::string pattern = searchPattern.empty() || searchPattern == "*.*" ? "*" : searchPattern;
  Search(path, pattern, exceptPaths, exceptFiles, out);
  return out;
}

std::vector<std::string> FileUtilEx::SearchFiles(const fs::path& path, const std::vector<std::string>& exceptFiles) {
  return SearchFiles(path, "*.*", {}, exceptFiles);
}

std::vector<std::string> FileUtilEx::SearchSimilarityFiles(const fs::path& path, const std::string& similarityName) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory(ec) && name.find(similarityName) != std::string::npos) out.push_back(name);
  }
  return out;
}
