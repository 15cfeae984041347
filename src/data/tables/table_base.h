#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/tables/table_cell_reader.h"
#include "data/tables/table_exception.h"
#include "data/tables/table_interface.h"

// The loader and lookups shared by every config table. Def supplies the table's name
// (TAB_FILE_DATA), its column enumeration _ID (ending in MAX_RECORD), its row class Entry
// (constructed from a TableCellReader) and its key type (int, or std::string for the string table).
//
// Text format: rows split at LF only (a CR stays in the last cell), empty rows skipped, cells split
// at TAB with no quoting, every row exactly MAX_RECORD cells, cell 0 the non-empty unique key.
//
// Rows are shared: a reader may keep a row past a reload, which replaces the table's rows but leaves
// the kept row alive and unchanged.
template <class Def>
class TableBase : public Def, public TableInterface {
 public:
  using Entry = typename Def::Entry;
  using Key = typename Def::Key;
  using EntryPtr = std::shared_ptr<Entry>;

  const std::vector<EntryPtr>& entries() const { return _entries; }
  EntryPtr GetEntryByID(const Key& id) const {
    auto it = _entryByID.find(id);
    return it == _entryByID.end() ? nullptr : it->second;
  }

  std::string GetInstanceFile() const override { return Def::TAB_FILE_DATA; }
  std::size_t Count() const override { return _entries.size(); }

  void LoadTable(std::string_view content) override {
    _entries.clear();
    _entryByID.clear();
    const std::string_view name = Def::TAB_FILE_DATA;
    int line = 0;
    std::size_t start = 0;
    while (start <= content.size()) {
      std::size_t end = content.find('\n', start);
      if (end == std::string_view::npos) end = content.size();
      std::string_view row = content.substr(start, end - start);
      start = end + 1;
      ++line;
      if (row.empty()) continue;

      std::vector<std::string> cells = SplitCells(row);
      if (cells[0].empty()) {
        throw TableException::ErrorReader("Read File {0} as key is Empty Fail!!!", {name}, line);
      }
      if (cells.size() != static_cast<std::size_t>(Def::MAX_RECORD)) {
        throw TableException::ErrorReader("Load {0}, {1} error as CodeSize:{2} not Equal DataSize:{3}",
                                          {cells[0], name, "MAX_RECORD", std::to_string(cells.size())}, line);
      }
      std::string keyText = cells[0];
      TableCellReader reader(name, std::move(cells), line);
      Key key = KeyOf(reader);
      auto entry = std::make_shared<Entry>(reader);  // takes the cells
      if (_entryByID.count(key) != 0) {
        throw TableException::ErrorReader("Load {0}, {1} error as key is Duplicate", {keyText, name}, line);
      }
      _entryByID.emplace(std::move(key), entry);
      _entries.push_back(std::move(entry));
    }
  }

 protected:
  std::vector<EntryPtr> _entries;
  std::unordered_map<Key, EntryPtr> _entryByID;

 private:
  static std::vector<std::string> SplitCells(std::string_view row) {
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(Def::MAX_RECORD));
    std::size_t start = 0;
    while (true) {
      std::size_t tab = row.find('\t', start);
      if (tab == std::string_view::npos) {
        cells.emplace_back(row.substr(start));
        break;
      }
      cells.emplace_back(row.substr(start, tab - start));
      start = tab + 1;
    }
    return cells;
  }

  static Key KeyOf(const TableCellReader& reader) {
    if constexpr (std::is_same_v<Key, std::string>) {
      return reader.Cells()[0];
    } else {
      return reader.Int(0);
    }
  }
};

// The check of the tables that every reader takes row 1 of without a fallback.
template <class Table>
std::string RequireRowOne(const Table& table) {
  if (table.GetEntryByID(1)) return {};
  return TableException::Format("Load {0} error as row 1 is missing", {table.GetInstanceFile()});
}
