#include "io_list_items.h"

namespace calc_io {

std::vector<std::string> list_items(std::string_view line, std::string_view quotes) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == '/') break;
    if (quotes.find(line[i]) != std::string_view::npos) {
      const char q = line[i];
      const std::size_t end = line.find(q, i + 1);
      items.emplace_back(line.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
      i = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      const std::size_t end = line.find_first_of(" ,\t/", i);
      items.emplace_back(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end == std::string_view::npos ? line.size() : end;
    }
  }
  return items;
}

}  // namespace calc_io
