#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// What the build made of the built-in content, so start-up can tell damaged content from good:
// each config table's text hash and row count per A/B group, and the hash of each file in the
// streaming assets the game reads whole (the level bundle). The build writes it as the text
// resource RESOURCE_PATH:
//   {"tables": {"<group>": {"<table>": {"hash": "<32 hex>", "rows": n}}}, "files": {"<name>": "<32 hex>"}}
class ContentManifest {
 public:
  static constexpr const char* RESOURCE_PATH = "content_manifest";

  // The built manifest of the streaming assets; nullopt (the reason in *error) when it is missing
  // or does not read.
  static std::optional<ContentManifest> Load(std::string* error = nullptr);
  static std::optional<ContentManifest> Parse(std::string_view text, std::string* error = nullptr);

  // Empty when the table's text and row count are the ones built; else what is wrong.
  std::string CheckTable(int group, const std::string& table, std::string_view text, std::size_t rows) const;
  // CheckTable for a table load of `group`, as the table registry asks it ("Load <table> error as
  // ..."); it refers to this manifest, which must outlive the load.
  std::function<std::string(const std::string&, std::string_view, std::size_t)> TableCheck(int group) const;
  // Empty when the streaming-assets file `name` holds the bytes built; else what is wrong.
  std::string CheckStreamingFile(const std::string& name) const;

  // ---- building (the content tools) ----
  void AddTable(int group, const std::string& table, std::string_view text, std::size_t rows);
  void AddFile(const std::string& name, std::string_view bytes);
  std::string ToText() const;

 private:
  struct TableEntry {
    std::string hash;
    std::size_t rows = 0;
  };
  std::map<std::string, std::map<std::string, TableEntry>> tables_;  // group -> table -> entry
  std::map<std::string, std::string> files_;                         // name -> hash
};
