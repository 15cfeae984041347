#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jsd_utils.h"

// Saved files: JSON trees stored as a UTF-8 byte-order mark and the compact JSON text, scrambled
// unit by unit with the save mask (EncryptorDecryptor::SaveMask). Callers pass a full path: the
// persistent data folder followed by a name that begins with "/".
//
// Every write flushes the new file to a temporary first, then keeps the previous good file as
// <path>.bak and renames the new one into place, so a crash leaves either the old file, or the
// backup with the new file not yet in place. A read that finds the main file missing or
// unreadable falls back to that backup and logs that it did, so neither a crash mid-save nor a
// damaged file loses the player's progress. What is no regular file (a pipe, a device, a folder) or
// is larger than engine::MAX_DATA_FILE_BYTES reads as damaged, without waiting on it or reading it
// whole. A main file that no longer reads is kept as
// <path>.bad rather than overwritten; when neither copy reads, both go aside (<path>.bad and
// <path>.bak.bad). A previous file this process wrote or read, unchanged since, becomes the backup
// without being read again.
//
// An object root carries the checksum of its plain text as its last member ("__checksum", the
// member the JSON reader finds under that name however it is written); a text that does not match
// it, or whose checksum member is anything but exactly that closing member, reads as damaged. A
// file with no checksum member reads as an older file only while no checked backup lies beside
// it; otherwise it is damage, and the backup reads and stays. A file that failed or skipped the
// check never becomes the backup in place of a checked one.
class FileUtilEx {
 public:
  enum class EncodeType { UTF8 = 0, DEFAULT = 1, UTF8BOM = 2 };

  // Returns whether the file now holds the tree. The first failure of a file is logged as
  // "Failed to save file: {path}, error: {reason}"; its further failures in a row are only counted
  // (the savers retry every tick) until a write of it succeeds. A null root writes nothing (false,
  // no log).
  [[nodiscard]] static bool WriteJSON(const std::filesystem::path& path, const Nivra::Json& root, bool encrypt);
  [[nodiscard]] static bool WriteJSON(const std::filesystem::path& path, const Nivra::Json* root, bool encrypt);

  // Where a read found its tree, and which copies were damaged.
  struct ReadReport {
    enum class Source { None, Main, Backup };
    Source source = Source::None;
    bool mainDamaged = false;
    bool backupDamaged = false;
  };
  // The file's tree, or its backup's; nullopt when neither exists (no log) or neither reads
  // (logged as "Failed to load file: {path}, error: {reason}").
  static std::optional<Nivra::Json> ReadJSON(const std::filesystem::path& path, bool decrypt,
                                             ReadReport* report = nullptr);

  // For a reader that found the file's tree unfit to use: moves it aside as <path>.bad, so the
  // next read takes the backup and the next save keeps that backup.
  static void SetAside(const std::filesystem::path& path);

  // A refused save stays due: the tree that could not be written is kept until a write of the same
  // file succeeds (a retry, or a newer tree from its owner) or the file is deleted.
  // How many saved files have their last write refused (a full disk, a read-only folder); the game
  // tells the player while this is above zero.
  static std::size_t FailingSaves();
  // Whether this file's last write was refused and is still due.
  static bool SaveRefused(const std::filesystem::path& path);
  // Writes the kept trees again; returns how many are still refused.
  static std::size_t RetryFailedSaves();

  // Deletes the file and its backup; a missing file is no error.
  static void DelFile(const std::filesystem::path& filePath);

  static std::filesystem::path BackupPath(const std::filesystem::path& path);
  static std::filesystem::path BadPath(const std::filesystem::path& path);

  // Test hook: called at each step of a save; returning true stops the save there, as a crash at
  // that moment would.
  enum class SaveStep { NewFileFlushed, PreviousKept };
  using SaveCrashHook = bool (*)(SaveStep step);
  static void SetSaveCrashHookForTesting(SaveCrashHook hook);
  // Drops the kept refused trees (a test's data folder is gone with the test).
  static void ForgetFailedSavesForTesting();

  // ---- plain file helpers (folder + name joined with "/", backslashes turned to "/") ----------
  static bool CheckFileExits(const std::filesystem::path& path);
  static void MakeDirs(const std::filesystem::path& path, bool pathIsFile);
  static bool SaveFile(const std::string& path, const std::string& fileName, std::string_view datas);
  static bool SaveFile(const std::filesystem::path& filePath, std::string_view datas);
  static void DelFile(const std::string& path, const std::string& fileName);
  static std::optional<std::string> LoadFile(const std::string& path, const std::string& fileName);
  static bool CopyFile(const std::string& srcPath, const std::string& destPath, const std::string& fileName);
  static void DirectoryCopy(const std::filesystem::path& sourceDirName, const std::filesystem::path& destDirName,
                            const std::vector<std::string>& exceptFiles, bool overWrite);
  // DEFAULT is UTF-8 here: the platform's default text encoding.
  static std::optional<std::string> ReadString(const std::filesystem::path& filePath,
                                               EncodeType encodeType = EncodeType::UTF8);
  static bool WriteString(const std::filesystem::path& filePath, std::string_view content,
                          EncodeType encodeType = EncodeType::UTF8);
  // Files below path (recursively) matching searchPattern ("*" and "?" wildcards), skipping folders
  // whose name contains one of exceptPaths and files whose name ends with one of exceptFiles.
  static std::vector<std::string> SearchFiles(const std::filesystem::path& path, const std::string& searchPattern,
                                              const std::vector<std::string>& exceptPaths = {},
                                              const std::vector<std::string>& exceptFiles = {});
  static std::vector<std::string> SearchFiles(const std::filesystem::path& path,
                                              const std::vector<std::string>& exceptFiles);
  // The names of the files directly in path that contain similarityName.
  static std::vector<std::string> SearchSimilarityFiles(const std::filesystem::path& path,
                                                        const std::string& similarityName);

  static std::string JoinPath(const std::string& path, const std::string& fileName);
};
