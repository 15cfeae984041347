/*
 * Answers whether a feature is on; a missing row counts as off, and so does any value but 1.
 */
#include "runtime/feature_manager.h"

#include "data/tables/table_manager.h"

bool FeatureManager::HasComboSystem() {
  auto row = TableManager::Instance().GetFeatureByID(1);
  return row && row->HasCombo() == 1;
}

bool FeatureManager::HasLock() {
  auto row = TableManager::Instance().GetFeatureByID(1);
  return row && row->HasLock() == 1;
}
