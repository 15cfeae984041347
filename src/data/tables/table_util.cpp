/*
 * Looks up row 1 of the game config on each call.
 */
#include "data/tables/table_util.h"

#include "data/tables/table_manager.h"

TableGameConfig::EntryPtr TableUtil::GameConfig() { return TableManager::Instance().GetGameConfigByID(1); }
