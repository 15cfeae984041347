#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One config table as the registry sees it.
class TableInterface {
 public:
  virtual ~TableInterface() = default;

  // The table's name, which is also its file name.
  virtual std::string GetInstanceFile() const = 0;
  // Replaces every row with the rows of content; throws TableException on a bad row, keeping the
  // rows read before it.
  virtual void LoadTable(std::string_view content) = 0;
  virtual std::size_t Count() const = 0;
  // Empty, or why the loaded rows cannot serve the game (a row every reader expects is missing).
  virtual std::string CheckRequiredRows() const { return {}; }
};
