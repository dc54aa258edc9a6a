// The lines that end the rows of a CIF loop, text fields left open, and the
// search of an item outside the text fields.
#include <algorithm>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"

namespace latx_structure_files::detail {

namespace lsu = latx_string_utilities;

bool cif_loop_end(std::string_view line) {
  const std::string text = lsu::l_case(lsu::trim(lsu::adjustl(line)));
  return text.empty() || text.starts_with('_') || text.starts_with("loop_") || text.starts_with("data_") ||
         text.starts_with("save_");
}

int open_text_field(std::span<const std::string> lines, int first, int last) {
  int open = 0;
  for (int i = std::max(first, 1); i <= window_end(lines, last); ++i)
    if (lines[static_cast<std::size_t>(i - 1)].starts_with(';')) open = open == 0 ? i : 0;
  return open;
}

std::vector<bool> cif_text_field_lines(std::span<const std::string> lines, int last) {
  const int end = window_end(lines, last);
  std::vector<bool> inside(static_cast<std::size_t>(std::max(end, 0)), false);
  bool open = false;
  int opened = 0;
  for (int i = 1; i <= end; ++i) {
    const bool delimiter = lines[static_cast<std::size_t>(i - 1)].starts_with(';');
    inside[static_cast<std::size_t>(i - 1)] = open || delimiter;
    if (delimiter && !open) opened = i;
    if (delimiter) open = !open;
  }
  // A ";" line that no other closes ("; ?" as the value of a title, say) opens no text field:
  // the lines after it are the file's own, as they are read without one.
  if (open) std::fill(inside.begin() + (opened - 1), inside.end(), false);
  return inside;
}

namespace {

bool same_name(std::string_view a, std::string_view b) { return lsu::l_case(a) == lsu::l_case(b); }

// The values of a line as CIF reads them; a quote left open on it gives its
// blank-separated words, none of them quoted.
std::vector<Cif_Word> line_words(std::string_view line) {
  std::vector<Cif_Word> words;
  if (cif_words(line, words)) return words;
  words.clear();
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    const std::size_t from = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back({std::string(line.substr(from, i - from)), false, i});
  }
  return words;
}

// The position just after the item name on the line, where a word of it
// outside quotes is the name (letter case ignored); npos when none is, and on
// a comment line (its first non-blank character "#", or the "!" of the suite's
// own files).
std::size_t name_end(std::string_view line, std::string_view item) {
  const std::string text = lsu::adjustl(line);
  if (lsu::is_blank(text) || text[0] == '!' || text[0] == '#') return std::string_view::npos;
  const std::string name = lsu::trim(lsu::adjustl(item));
  for (const Cif_Word& w : line_words(line))
    if (!w.quoted && same_name(w.text, name)) return w.end;
  return std::string_view::npos;
}

// A word that is no value: an item name, or a reserved word of the syntax.
bool is_name_or_reserved(const Cif_Token& t) {
  if (t.quoted || t.text.empty()) return false;
  const std::string w = lsu::l_case(t.text);
  return w.starts_with('_') || w == "loop_" || w == "global_" || w == "stop_" || w.starts_with("data_") ||
         w.starts_with("save_");
}

}  // namespace

bool cif_line_holds(std::string_view line, std::string_view item) {
  return name_end(line, item) != std::string_view::npos;
}

std::vector<std::string> cif_blanks_for_tabs(std::span<const std::string> lines) {
  const std::vector<bool> inside = cif_text_field_lines(lines, static_cast<int>(lines.size()));
  std::vector<std::string> plain(lines.begin(), lines.end());
  for (std::size_t i = 0; i < plain.size(); ++i)
    if (i >= inside.size() || !inside[i]) std::replace(plain[i].begin(), plain[i].end(), '\t', ' ');
  return plain;
}

int find_cif_item(std::span<const std::string> lines, int first, int last, std::string_view item,
                  std::string& rest) {
  lsu::set_text(rest, "");
  const std::vector<bool> inside = cif_text_field_lines(lines, last);
  for (int i = std::max(first, 1); i <= static_cast<int>(inside.size()); ++i) {
    if (inside[static_cast<std::size_t>(i - 1)]) continue;
    // A tab is white space in CIF: the value after a tab is the item's as after a blank.
    std::string line = lines[static_cast<std::size_t>(i - 1)];
    std::replace(line.begin(), line.end(), '\t', ' ');
    const std::size_t end = name_end(line, item);
    if (end == std::string::npos) continue;
    rest = lsu::adjustl(line.substr(std::min(end, line.size())));
    return i;
  }
  return 0;
}

std::vector<Cif_Token> cif_tokens(std::span<const std::string> lines, int first, int last) {
  std::vector<Cif_Token> tokens;
  const int end = window_end(lines, last);
  const std::vector<bool> inside = cif_text_field_lines(lines, end);
  for (int i = std::max(first, 1); i <= end; ++i) {
    const std::string& raw = lines[static_cast<std::size_t>(i - 1)];
    if (inside[static_cast<std::size_t>(i - 1)]) {
      // A text field, from its opening ";" line to the one that closes it.
      if (!raw.starts_with(';')) continue;
      std::string text = lsu::trim(lsu::adjustl(raw.substr(1)));
      const int opened = i;
      for (; i < end && !lines[static_cast<std::size_t>(i)].starts_with(';'); ++i) {
        const std::string next = lsu::trim(lsu::adjustl(lines[static_cast<std::size_t>(i)]));
        text += text.empty() || next.empty() ? next : "\n" + next;
      }
      ++i;
      tokens.push_back({text, true, opened});
      continue;
    }
    std::string line = raw;
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (lsu::adjustl(line).starts_with('!')) continue;
    for (Cif_Word& w : line_words(line)) tokens.push_back({std::move(w.text), w.quoted, i});
  }
  return tokens;
}

Cif_Item cif_item(std::span<const std::string> lines, int first, int last, std::string_view item) {
  Cif_Item r;
  const std::vector<Cif_Token> t = cif_tokens(lines, first, last);
  const std::string name = lsu::trim(lsu::adjustl(item));
  const std::size_t n = t.size();
  const auto value_at = [&](std::size_t k) { return k < n && !is_name_or_reserved(t[k]); };
  for (std::size_t k = 0; k < n; ++k) {
    if (t[k].quoted) continue;
    if (same_name(t[k].text, "loop_")) {
      std::size_t j = k + 1;
      std::size_t column = n;
      for (; j < n && !t[j].quoted && t[j].text.starts_with('_'); ++j)
        if (column == n && same_name(t[j].text, name)) column = j;
      std::size_t v = j;
      while (value_at(v)) ++v;
      if (column < n) {
        r.line = t[column].line;
        r.in_loop = true;
        if (j + (column - k - 1) < v) r.value = t[j + (column - k - 1)], r.has_value = true;
        return r;
      }
      k = v - 1;
      continue;
    }
    if (!t[k].text.starts_with('_')) continue;
    if (!same_name(t[k].text, name)) {
      if (value_at(k + 1)) ++k;  // its value
      continue;
    }
    r.line = t[k].line;
    if (!value_at(k + 1)) return r;
    r.value = t[k + 1];
    r.has_value = true;
    // Another value on the same line: a value holding blanks written without its quotes.
    r.run_on = value_at(k + 2) && t[k + 2].line == r.value.line;
    return r;
  }
  return r;
}

}  // namespace latx_structure_files::detail
