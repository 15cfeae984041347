#pragma once

#include "data/tables/table_level_config_gp.h"

struct TableLevelConfigIosDef : TableLevelConfigColumns {
  static constexpr const char* TAB_FILE_DATA = "level_config_ios";
};

// Ad switches by level for the iOS build (loaded, no reader).
class TableLevelConfigIos final : public TableBase<TableLevelConfigIosDef> {};
