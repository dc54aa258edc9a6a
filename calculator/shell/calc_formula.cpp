// The chemical formula of a CHEM line, read as it was typed: its words apart
// (C6 H5 N O2, PB S O4) or run together (C6H5NO2, CuSO4), groups in
// parentheses with their multiplier (Ca3(PO4)2) and hydrates (CuSO4*5H2O).
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "calc_elements.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"

namespace calc_shell {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;

namespace {

using Species = std::vector<std::pair<std::string, float>>;

bool upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool lower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool letter(char c) { return upper(c) || lower(c); }

// The middle dot of a hydrate (UTF-8) written as '*'.
std::string with_plain_dots(std::string text) {
  const std::string dot = "\xC2\xB7";
  for (std::size_t p = text.find(dot); p != std::string::npos; p = text.find(dot, p)) text.replace(p, dot.size(), "*");
  return text;
}

// A formula word being read: the number of the formula's elements up to the
// one being read, where the reading is, and why it stopped (said already
// when the fault is a count refused).
struct Reading {
  std::string word;
  int field = 0;
  std::size_t at = 0;
  std::string fault;
  bool said = false;
  bool decimal_before_element = false;  // a count with a point ran into the next element
  char at_char() const { return at < word.size() ? word[at] : '\0'; }
  char next_char(std::size_t k = 1) const { return at + k < word.size() ? word[at + k] : '\0'; }
};

// A count at the reading position, of the element or group named: digits
// with at most one point between or before them (2, 0.5, .5) and an
// exponent (1E5); a point that no digit follows is no part of it (the
// hydrate point of CuSO4.H2O). 1 when there is none.
float count_here(Reading& r, const std::string& of) {
  const std::size_t from = r.at;
  // A sign before digits is no element: it is read with them and refused.
  if ((r.at_char() == '-' || r.at_char() == '+') && (digit(r.next_char()) || r.next_char() == '.')) ++r.at;
  while (digit(r.at_char())) ++r.at;
  if (r.at_char() == '.' && digit(r.next_char())) {
    ++r.at;
    while (digit(r.at_char())) ++r.at;
    if (letter(r.at_char()) || r.at_char() == '(') r.decimal_before_element = true;
  }
  if (r.at == from) return 1.0f;
  const char e = r.at_char(), after = r.next_char(), sign_then = r.next_char(2);
  if ((e == 'e' || e == 'E') && !lower(after) && (digit(after) || ((after == '+' || after == '-') && digit(sign_then)))) {
    r.at += digit(after) ? 1 : 2;
    while (digit(r.at_char())) ++r.at;
    r.decimal_before_element = false;
  }
  float count = 1.0f;
  const std::string field = std::to_string(r.field) + (of.empty() ? "" : " (" + of + ")");
  if (!read_count_of_atoms("CHEM", field, r.word.substr(from, r.at - from), count, "per formula unit"))
    r.fault = "has a count that is refused", r.said = true;
  return count;
}

void add(Species& to, const std::string& symbol, float count) {
  for (auto& [s, n] : to)
    if (lsu::u_case(s) == lsu::u_case(symbol)) return void(n += count);
  to.emplace_back(symbol, count);
}

Species read_items(Reading& r, bool in_group);

// One element and its count, or a group in parentheses and its multiplier.
void read_item(Reading& r, Species& to) {
  if (r.at_char() == '(') {
    ++r.at;
    const Species group = read_items(r, true);
    if (!r.fault.empty()) return;
    if (r.at_char() != ')') return void(r.fault = "opens a parenthesis that it does not close");
    ++r.at;
    const float multiplier = count_here(r, "");
    for (const auto& [s, n] : group) add(to, s, n * multiplier);
    return;
  }
  if (!upper(r.at_char())) {
    r.fault = r.at_char() == ')' ? "closes a parenthesis that it did not open"
              : lower(r.at_char()) ? "has a lower-case letter where an element begins (an upper-case letter)"
                                   : "has a character that is neither an element, a count nor a parenthesis";
    return;
  }
  const std::size_t from = r.at++;
  while (lower(r.at_char())) ++r.at;
  const std::string symbol = r.word.substr(from, r.at - from);
  ++r.field;
  const float count = count_here(r, lsu::u_case(symbol));
  add(to, symbol, count);
}

// The items up to the end of the word, a hydrate point or, in a group, its
// closing parenthesis; a hydrate part may begin with its multiplier (5H2O).
Species read_items(Reading& r, bool in_group) {
  Species items;
  while (r.fault.empty() && r.at < r.word.size() && !(in_group && r.at_char() == ')')) {
    if (r.at_char() == '*' || r.at_char() == '.') {
      ++r.at;
      const float multiplier = count_here(r, "");
      Species part;
      while (r.fault.empty() && r.at < r.word.size() && r.at_char() != '*' && r.at_char() != '.' &&
             !(in_group && r.at_char() == ')'))
        read_item(r, part);
      if (part.empty() && r.fault.empty()) r.fault = "has a hydrate point with no formula after it";
      for (const auto& [s, n] : part) add(items, s, n * multiplier);
    } else {
      read_item(r, items);
    }
  }
  return items;
}

// A word of one element and its count written in one case (PB, CL2, fe2,
// LR), as a keyword file in capitals writes a formula apart.
bool element_word(const std::string& word) {
  std::size_t n = 0;
  while (n < word.size() && letter(word[n])) ++n;
  if (n == 0 || n > 2 || (n == 2 && upper(word[0]) != upper(word[1]))) return false;
  for (std::size_t i = n; i < word.size(); ++i)
    if (!digit(word[i]) && word[i] != '.') return false;
  return true;
}

bool known(const std::string& symbol) { return calc_elements::match_symbol(symbol) > 0; }

// A count as the formula writes it: whole, or with the decimals it needs (5.5).
std::string count_text(float n) {
  if (n == static_cast<float>(static_cast<int>(n))) return rf::format_line("(I0)", static_cast<int>(n));
  std::string text = rf::format_line("(F0.2)", n);
  while (text.back() == '0') text.pop_back();
  return text.front() == '.' ? "0" + text : text;
}

// A symbol as the listings show it: Co, Cl.
std::string shown(const std::string& symbol) { return lsu::u_case(symbol.substr(0, 1)) + lsu::l_case(symbol.substr(1)); }

std::string species_text(const Species& species) {
  std::string text;
  for (const auto& [s, n] : species) text += (text.empty() ? "" : " ") + shown(s) + (n == 1.0f ? "" : count_text(n));
  return text;
}

bool any_lower(const std::string& text) {
  for (char c : text)
    if (lower(c)) return true;
  return false;
}

// A note where the word leaves its reading open: capitals run together,
// read as one element each (CO2 is C O2); a decimal count that runs into the
// next element (CuSO4.5H2O).
void note_reading(const std::string& word, const Species& read, bool decimal_before_element) {
  bool capitals_together = false;
  for (std::size_t i = 1; i < word.size(); ++i) capitals_together = capitals_together || (upper(word[i]) && upper(word[i - 1]));
  std::string why;
  if (capitals_together && !any_lower(word))
    why = " (an upper-case letter begins an element)";
  else if (decimal_before_element)
    why = " (a point between digits is a decimal point; a hydrate is written with * or in parentheses)";
  if (!why.empty()) write_screen_and_log("  > CHEM: " + word + " is read as " + species_text(read) + why);
}

}  // namespace

bool read_formula_words(const std::string& typed, std::vector<std::pair<std::string, float>>& species) {
  species.clear();
  calc_elements::fill_element_names_and_weights();
  std::vector<std::string> words;
  {
    // Blanks part the words but for those inside parentheses, which one group holds.
    const std::string text = with_plain_dots(typed);
    std::string word;
    int depth = 0;
    for (char c : text) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if ((c == ' ' || c == '\t') && depth <= 0) {
        if (!word.empty()) words.push_back(word), word.clear();
      } else if (c != ' ' && c != '\t') {
        word += c;
      }
    }
    if (!word.empty()) words.push_back(word);
  }
  // A count written apart after its symbol joins it (C 2.50 is C2.50).
  words = latx_structure_files::CIF_Formula_Words(words);
  // A formula of several words in capitals, each one element, is written
  // apart as a keyword file gives it (PB S O4): each word is its element.
  bool apart = words.size() >= 2 && !any_lower(typed);
  for (const std::string& word : words) apart = apart && element_word(word);
  for (const std::string& word : words) {
    if (digit(word[0]) || word[0] == '.' || word[0] == '-') {
      write_screen_and_log("   ... WRONG CHEMICAL FORMULA ...");
      write_screen_and_log("");
      count_refused_request();
      return false;
    }
    // Read by case, but for a word of one element whose letters the case
    // cannot part (fe2), or parts into letters that are no elements (FE, LR).
    Reading r;
    r.word = word;
    r.field = int(species.size());
    Species read;
    // A formula of one word in capitals that is one element and its count
    // (SI, PB, CO2) is that element, as a keyword file in capitals writes
    // one; said, with the way to write the elements its capitals also spell.
    const bool one_element_in_capitals = words.size() == 1 && !any_lower(typed) && element_word(word) &&
                                         known(word.substr(0, upper(word.size() > 1 ? word[1] : 'x') ? 2 : 1));
    bool whole = element_word(word) && (apart || !upper(word[0]) || one_element_in_capitals);
    if (!whole) {
      read = read_items(r, false);
      if (r.fault.empty() && r.at < word.size()) r.fault = "closes a parenthesis that it did not open";
      whole = r.fault.empty() && element_word(word) &&
              std::any_of(read.begin(), read.end(), [](const auto& e) { return !known(e.first); });
    }
    if (whole) {
      std::size_t n = 0;
      while (n < word.size() && letter(word[n])) ++n;
      r = Reading{};
      r.word = word;
      r.field = int(species.size()) + 1;
      r.at = n;
      read = {{word.substr(0, n), count_here(r, lsu::u_case(word.substr(0, n)))}};
    }
    if (!r.fault.empty()) {
      if (!r.said) write_read_error_line("CHEM", std::to_string(r.field + 1), word, r.fault);
      return false;
    }
    for (const auto& [s, n] : read)
      if (!(n >= 0.0f && n < 100000.0f)) {
        write_read_error_line("CHEM", std::to_string(species.size() + 1) + " (" + lsu::u_case(s) + ")", word,
                              "gives a count of atoms per formula unit outside 0 to 99999.99");
        return false;
      }
    if (!whole) note_reading(word, read, r.decimal_before_element);
    if (one_element_in_capitals && word.size() > 1 && upper(word[1]) && known(word.substr(0, 1)) &&
        known(word.substr(1, 1)))
      write_screen_and_log("  > CHEM: " + word + " is read as " + species_text(read) +
                           " (one element; the elements " + word.substr(0, 1) + " and " + word.substr(1) +
                           " are written apart: CHEM " + word.substr(0, 1) + " " + word.substr(1) + ")");
    // The symbols are kept in capitals, as the table holds them.
    for (const auto& [s, n] : read) species.emplace_back(lsu::u_case(s), n);
  }
  return true;
}

}  // namespace calc_shell
