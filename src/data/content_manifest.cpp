/*
 * Reads the manifest of built content and compares tables and streaming files with it. Load
 * fetches the text and Parse turns it into two maps, refusing a malformed tree as a whole. The
 * checks hash what they are given and return an empty string for a match or the reason for a
 * mismatch. On the building side, AddTable and AddFile fill the same maps with the same hash, and
 * ToText writes them in the form Parse reads.
 */
#include "data/content_manifest.h"

#include "core/json_text.h"
#include "engine/mapped_file.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "framework/content_hash.h"

namespace {

std::string HashOf(std::string_view bytes) { return Nivra::ContentHash(bytes).ToString(); }

}  // namespace

std::optional<ContentManifest> ContentManifest::Load(std::string* error) {
  const std::optional<std::string> text = engine::Resources::LoadText(RESOURCE_PATH);
  if (!text) {
    if (error) *error = std::string("the built content manifest \"") + RESOURCE_PATH + "\" is missing";
    return std::nullopt;
  }
  return Parse(*text, error);
}

std::optional<ContentManifest> ContentManifest::Parse(std::string_view text, std::string* error) {
  std::string reason;
  const std::optional<Nivra::Json> json = JsonText::Parse(text, &reason);
  const auto fail = [error](std::string why) -> std::optional<ContentManifest> {
    if (error) *error = "the built content manifest does not read: " + why;
    return std::nullopt;
  };
  if (!json || !json->is_object()) return fail(json ? "not an object" : reason);
  ContentManifest manifest;
  // An absent "tables" key is accepted and leaves the map empty; CheckTable then reports a table
  // as not in the manifest.
  if (const auto it = json->find("tables"); it != json->end()) {
    if (!it->is_object()) return fail("\"tables\" is not an object");
    for (const auto& [group, tables] : it->items()) {
      if (!tables.is_object()) return fail("group " + group + " is not an object");
      for (const auto& [name, entry] : tables.items()) {
        const auto hash = entry.find("hash");
        const auto rows = entry.find("rows");
        // The order matters: the iterators are compared with end() before they are dereferenced. A
        // row count of -1 or 1.5 is refused, as it is not an unsigned number.
        if (!entry.is_object() || hash == entry.end() || !hash->is_string() || rows == entry.end() ||
            !rows->is_number_unsigned()) {
          return fail("table " + group + "/" + name + " has no hash and row count");
        }
        manifest.tables_[group][name] = {hash->get<std::string>(), rows->get<std::size_t>()};
      }
    }
  }
  if (const auto it = json->find("files"); it != json->end()) {
    if (!it->is_object()) return fail("\"files\" is not an object");
    for (const auto& [name, hash] : it->items()) {
      if (!hash.is_string()) return fail("file " + name + " has no hash");
      manifest.files_[name] = hash.get<std::string>();
    }
  }
  return manifest;
}

std::string ContentManifest::CheckTable(int group, const std::string& table, std::string_view text,
                                        std::size_t rows) const {
  // Groups are keyed by decimal text because JSON object keys are strings, so group 1 is looked up
  // as "1".
  const auto g = tables_.find(std::to_string(group));
  const auto entry = g == tables_.end() ? nullptr : [&]() -> const TableEntry* {
    const auto t = g->second.find(table);
    return t == g->second.end() ? nullptr : &t->second;
  }();
  if (!entry) return "not in the built content manifest";
  // Compared before hashing, which spares the hash on a mismatch and gives a more telling reason,
  // such as "98 rows where the build made 100".
  if (rows != entry->rows) {
    return std::to_string(rows) + " rows where the build made " + std::to_string(entry->rows);
  }
  if (HashOf(text) != entry->hash) return "the text differs from the one built";
  return {};
}

std::function<std::string(const std::string&, std::string_view, std::size_t)> ContentManifest::TableCheck(
    int group) const {
  return [this, group](const std::string& table, std::string_view text, std::size_t rows) {
    std::string damaged = CheckTable(group, table, text, rows);
    // An empty result must stay empty, since it means a match; adding the prefix would turn it
    // into an error.
    return damaged.empty() ? damaged : "Load " + table + " error as " + damaged;
  };
}

std::string ContentManifest::CheckStreamingFile(const std::string& name) const {
  const auto it = files_.find(name);
  if (it == files_.end()) return "not in the built content manifest";
  // Hashed where it lies: the loader reads it again, into the tree it builds.
  const auto path = engine::Storage::StreamingAssetsPath() / name;
  const auto mapped = engine::MappedFile::Open(path);
  const std::optional<std::string> read = mapped ? std::nullopt : engine::ReadFile(path, engine::ANY_FILE_SIZE);  // an empty file
  if (!mapped && !read) return "missing";
  // The view points into the mapping or into the string read, so both must stay alive until the
  // hash is taken.
  const std::string_view bytes = mapped ? mapped->bytes() : std::string_view(*read);
  if (HashOf(bytes) != it->second) return "its bytes differ from the ones built";
  return {};
}

void ContentManifest::AddTable(int group, const std::string& table, std::string_view text, std::size_t rows) {
  tables_[std::to_string(group)][table] = {HashOf(text), rows};
}

void ContentManifest::AddFile(const std::string& name, std::string_view bytes) { files_[name] = HashOf(bytes); }

std::string ContentManifest::ToText() const {
  // Both keys start as empty objects, so a manifest without files still writes "files" as an
  // object, which Parse requires when the key is present.
  Nivra::Json json = {{"tables", Nivra::Json::object()}, {"files", Nivra::Json::object()}};
  for (const auto& [group, tables] : tables_) {
    for (const auto& [name, entry] : tables) json["tables"][group][name] = {{"hash", entry.hash}, {"rows", entry.rows}};
  }
  for (const auto& [name, hash] : files_) json["files"][name] = hash;
  // The entries come from sorted maps, so the same content gives the same text whatever order it
  // was added in.
  return json.dump(1);
}
