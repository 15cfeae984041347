#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableStackChapterDef {
  static constexpr const char* TAB_FILE_DATA = "stack_chapter";
  using Key = int;
  enum _ID { INVLAID_INDEX = -1, ID_ID, ID_NAME, ID_BEGIN_SECTION, ID_END_SECTION, MAX_RECORD };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    const std::string& Name() const { return _name; }
    int BeginSection() const { return _beginSection; }
    int EndSection() const { return _endSection; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    std::string _name;
    int _beginSection = 0;
    int _endSection = 0;
  };
};

// Chapters of the Stack level map, each a range of section ids.
class TableStackChapter final : public TableBase<TableStackChapterDef> {};
