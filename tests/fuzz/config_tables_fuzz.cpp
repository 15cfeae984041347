// One config table's text, as the table bundle of an A/B group carries it. Input: one byte picks the
// table (in registration order), the rest is its text. A load that fails leaves a table the
// readers can still ask about its rows.
#include "data/tables/table_manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Quiet();
  if (size == 0) return 0;
  TableManager tables;
  const auto& all = tables.Tables();
  const std::string& name = all[data[0] % all.size()].first;
  const TableLoadResult result = tables.LoadOneTable(name, qmfuzz::Text(data + 1, size - 1));
  (void)result.Describe();
  const TableInterface* table = all[data[0] % all.size()].second;
  (void)table->Count();
  (void)table->CheckRequiredRows();
  return 0;
}
