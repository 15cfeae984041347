#include "core/file_util_ex.h"

#include "core/encryptor_decryptor.h"
#include "core/json_text.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

fs::path WithSuffix(const fs::path& path, const char* suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}

// One file's tree, without any fallback; the reason in *error on failure.
std::optional<Nivra::Json> LoadOne(const fs::path& path, bool decrypt, std::string* error) {
  auto bytes = engine::ReadFile(path);
  if (!bytes) {
    *error = "cannot read the file";
    return std::nullopt;
  }
  std::string_view text(*bytes);
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  std::optional<std::string> plain;
  if (decrypt) {
    plain = XOREncryption::EncryptorDecryptor::EncryptDecryptUtf8(text, XOREncryption::EncryptorDecryptor::SaveMask());
    if (!plain) {
      *error = "the text is not valid UTF-8";
      return std::nullopt;
    }
    text = *plain;
  }
  return JsonText::Parse(text, error);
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

bool FileUtilEx::WriteJSON(const fs::path& path, const Nivra::Json& root, bool encrypt) {
  std::string text = JsonText::Dump(root);
  if (encrypt) {
    // Dump always yields valid UTF-8, so the scrambler cannot refuse it.
    text = XOREncryption::EncryptorDecryptor::EncryptDecryptUtf8(text, XOREncryption::EncryptorDecryptor::SaveMask())
               .value_or(std::string());
  }
  std::string bytes;
  bytes.reserve(kBom.size() + text.size());
  bytes.append(kBom);
  bytes.append(text);

  if (Exists(path)) {
    // Keep the last good file; a damaged one goes aside instead of replacing a good backup.
    std::string ignored;
    const bool good = LoadOne(path, encrypt, &ignored).has_value();
    std::error_code ec;
    fs::rename(path, good ? BackupPath(path) : WithSuffix(path, ".bad"), ec);
    if (ec) engine::Log::Warning("Could not keep the previous " + path.string() + ": " + ec.message());
  }
  std::string error;
  if (!engine::AtomicWriteFile(path, bytes, engine::FileAccess::OwnerOnly, &error)) {
    engine::Log::Error("Failed to save file: " + path.string() + ", error: " + error);
    return false;
  }
  return true;
}

std::optional<Nivra::Json> FileUtilEx::ReadJSON(const fs::path& path, bool decrypt) {
  const fs::path backup = BackupPath(path);
  if (Exists(path)) {
    std::string error;
    if (auto tree = LoadOne(path, decrypt, &error)) return tree;
    engine::Log::Error("Failed to load file: " + path.string() + ", error: " + error);
  } else if (!Exists(backup)) {
    return std::nullopt;
  }
  if (!Exists(backup)) return std::nullopt;
  std::string error;
  if (auto tree = LoadOne(backup, decrypt, &error)) {
    engine::Log::Warning("Read the backup " + backup.string() + " in place of " + path.string());
    return tree;
  }
  engine::Log::Error("Failed to load file: " + backup.string() + ", error: " + error);
  return std::nullopt;
}

void FileUtilEx::DelFile(const fs::path& filePath) {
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
  const fs::path dir = pathIsFile ? path.parent_path() : path;
  if (dir.empty()) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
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
  auto bytes = engine::ReadFile(in);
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
      if (auto bytes = engine::ReadFile(entry.path())) SaveFile(target, *bytes);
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
