/*
 * Fills numbered placeholders for table errors; ErrorReader builds the message through Format and
 * attaches the line.
 */
#include "data/tables/table_exception.h"

#include <vector>

#include "core/string_format.h"

std::string TableException::Format(std::string_view format, std::initializer_list<std::string_view> args) {
  // StringFormat is given owned strings, so each view is copied first.
  std::vector<std::string> values;
  values.reserve(args.size());
  for (std::string_view arg : args) values.emplace_back(arg);
  return StringFormat(format, values);
}

TableException TableException::ErrorReader(std::string_view format, std::initializer_list<std::string_view> args,
                                           int line) {
  return TableException(Format(format, args), line);
}
