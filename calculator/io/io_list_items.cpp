/*
 * Splits one line of text into words, strips the delimiters from a CIF value, and checks that a
 * record's numbers read whole. The number check runs on the items that the splitter returns, so
 * its field numbers follow the same rules for quotes, commas and slashes. No state is kept between
 * calls.
 */
#include "io_list_items.h"

#include "calc_shell.h"
#include "latx_string_utilities.h"

namespace calc_io {

std::vector<std::string> list_items(std::string_view line, std::string_view quotes, bool slash_ends) {
  const std::string_view separators = slash_ends ? " ,\t/" : " ,\t";
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t')) ++i;
    // Runs of separators were skipped together, so "1,,2" gives two items and no empty one between
    // them.
    if (i >= line.size() || (slash_ends && line[i] == '/')) break;
    if (quotes.find(line[i]) != std::string_view::npos) {
      const char q = line[i];
      const std::size_t end = line.find(q, i + 1);
      items.emplace_back(line.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
      // A quote left open takes the rest of the line as its item and ends the loop.
      i = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      std::size_t end = std::min(line.find_first_of(separators, i), line.size());
      const auto glued = [&] {
        return end + 1 < line.size() && line[end] == '/' && std::string_view(" ,\t").find(line[end + 1]) == std::string_view::npos &&
               latx_string_utilities::begins_as_number(line.substr(i, end - i));
      };
      // In "1/0 5" the first cut falls at the slash; "1" begins as a number and "0" follows, so
      // the item grows to "1/0". In "Fe/2" the item stays "Fe", and the slash then ends the list.
      if (slash_ends && glued()) end = std::min(line.find_first_of(" ,\t", end), line.size());
      items.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return items;
}

std::string unquoted_CIF_text(std::string_view value) {
  const std::size_t first = value.find_first_not_of(" \t"), last = value.find_last_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::string_view v = value.substr(first, last - first + 1);
  auto trimmed = [](std::string_view t) {
    const std::size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
    return a == std::string_view::npos ? std::string() : std::string(t.substr(a, b - a + 1));
  };
  if (v.size() >= 6 && (v.starts_with("'''") || v.starts_with("\"\"\""))) {
    const std::size_t end = v.find(v.substr(0, 3), 3);
    return trimmed(v.substr(3, end == std::string_view::npos ? std::string_view::npos : end - 3));
  }
  if (v[0] == '\'' || v[0] == '"') {
    // 'O1'A' gives O1'A: the second quote has a letter after it and is passed over.
    for (std::size_t end = v.find(v[0], 1); end != std::string_view::npos; end = v.find(v[0], end + 1))
      if (end + 1 == v.size() || v[end + 1] == ' ' || v[end + 1] == '\t') return trimmed(v.substr(1, end - 1));
    return trimmed(v.substr(1));
  }
  return std::string(v);
}

std::optional<List_Fault> number_list_fault(const std::string& text, int n, int needed, bool integer_first,
                                            std::string_view quotes) {
  const std::vector<std::string> items = list_items(text, quotes);
  for (int k = 0; k < n; ++k) {
    // With three values needed, "1 2" runs out at k = 2 and reports field 4.
    if (k >= int(items.size())) return k < needed ? std::optional<List_Fault>(List_Fault{"", k + 2}) : std::nullopt;
    const std::string& word = items[std::size_t(k)];
    float x = 0.0f;
    int i = 0;
    const bool read = integer_first && k == 0 ? calc_shell::read_int(word, i) : calc_shell::read_real(word, x);
    if (read) continue;
    // Past the needed values, "1.2.3" is still a fault, while "note" ends the check without one.
    if (k < needed || latx_string_utilities::begins_as_number(word)) return List_Fault{word, k + 2};
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace calc_io
