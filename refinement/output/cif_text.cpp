// The texts of CIF values and data-block names, as the CIF writers of the
// run write them.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "final_output.h"
#include "latx_string_utilities.h"

namespace final_output {

namespace lsu = latx_string_utilities;

namespace {

bool cif_blank(char c) { return c == ' ' || c == '\t'; }

// Whether the quote q closes no quoted value early inside the text: a quote
// closes a value only where a blank follows it.
bool quote_holds(std::string_view text, char q) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == q && cif_blank(text[i + 1])) return false;
  return true;
}

std::string quoted(std::string_view text) {
  const char q = text.find('\'') == std::string_view::npos || !quote_holds(text, '"') ? '\'' : '"';
  return q + std::string(text) + q;
}

// A word that CIF would read as something else than a plain value.
bool needs_quotes(std::string_view text) {
  if (std::any_of(text.begin(), text.end(), cif_blank)) return true;
  if (std::string_view("_#$'\"[];").find(text.front()) != std::string_view::npos) return true;
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* reserved : {"data_", "save_", "loop_", "global_", "stop_"})
    if (lower.starts_with(reserved)) return true;
  return false;
}

}  // namespace

std::string Cif_Text(std::string_view text) {
  const std::string t = lsu::trim(lsu::adjustl(text));
  if (t.empty()) return "?";
  return needs_quotes(t) ? quoted(t) : t;
}

std::string Cif_Quoted(std::string_view text) {
  const std::string t = lsu::trim(lsu::adjustl(text));
  return t.empty() ? "?" : quoted(t);
}

std::string Cif_Block_Name(std::string_view file_name) {
  std::string name(file_name);
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  for (char& c : name)
    if (std::isspace(static_cast<unsigned char>(c)) || !std::isprint(static_cast<unsigned char>(c))) c = '_';
  return name.empty() ? "phase" : name;
}

}  // namespace final_output
