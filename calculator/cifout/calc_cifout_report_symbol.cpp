// The Hermann-Mauguin symbol of the report as typeset text: the translation
// of each screw axis as a subscript, and in LaTeX each rotoinversion
// overlined. A symbol written without blanks between its axes (P4322,
// Fm-3m) is read as the one written with them: its digits are split into
// axes by the number of directions and the kinds of axes that a space-group
// symbol holds.
#include <optional>

#include "calc_cifout.h"

namespace calc_cifout {

namespace {

// One axis of the symbol: its rotation order (0 for a glide or mirror
// letter alone), whether it is a rotoinversion, the place of its screw digit
// in the text (npos for none), and whether a "/" and a letter follow it.
struct Symbol_Axis {
  int order = 0;
  bool bar = false, slash = false;
  std::size_t bar_at = std::string::npos, order_at = std::string::npos, screw_at = std::string::npos;
};

bool is_plane_letter(char c) { return std::string_view("abcdemn").find(char(std::tolower(static_cast<unsigned char>(c)))) != std::string_view::npos; }
bool is_order(char c) { return c == '1' || c == '2' || c == '3' || c == '4' || c == '6'; }

bool two_fold(const Symbol_Axis& a) { return a.order == 2 && !a.bar; }
bool plane(const Symbol_Axis& a) { return a.order == 0; }
bool three_fold(const Symbol_Axis& a) { return a.order == 3 && a.screw_at == std::string::npos && !a.slash; }
bool one_fold(const Symbol_Axis& a) { return a.order == 1 && !a.bar; }

// Whether the axes after the lattice letter make a space-group symbol: one
// direction; two of a cubic group (2 or a plane, then 3 or -3) or of a
// rhombohedral lattice (3 or -3, then 2 or a plane); three of a cubic group
// (3 or -3 between them), of a trigonal one (3 first and one 1 after it),
// of a monoclinic one in its full form (two 1s), or of an orthorhombic,
// tetragonal or hexagonal one (twofold axes and planes after the first).
bool valid_symbol(const std::vector<Symbol_Axis>& axes, bool rhombohedral) {
  auto side = [](const Symbol_Axis& a) { return plane(a) || (a.order == 2 && !a.bar); };
  if (rhombohedral)
    for (const Symbol_Axis& a : axes)
      if (a.order == 3 && a.screw_at != std::string::npos) return false;
  if (axes.size() == 1) return true;
  if (axes.size() == 2) {
    if (axes[1].order == 3 && axes[1].screw_at == std::string::npos && !axes[1].slash)
      return plane(axes[0]) || two_fold(axes[0]);
    return rhombohedral && three_fold(axes[0]) && side(axes[1]);
  }
  if (axes.size() != 3) return false;
  const Symbol_Axis &first = axes[0], &second = axes[1], &third = axes[2];
  if (second.order == 3)
    return three_fold(second) && (plane(first) || (first.order == 4 && !first.slash) || (first.order == 2 && !first.bar)) &&
           (plane(third) || (third.order == 2 && !third.bar && third.screw_at == std::string::npos));
  const int ones = one_fold(first) + one_fold(second) + one_fold(third);
  if (first.order == 3) return ones == 1 && !one_fold(first) && (one_fold(second) ? side(third) : side(second));
  if (ones == 2) return side(one_fold(first) ? (one_fold(second) ? third : second) : first);
  return ones == 0 && (plane(first) || ((first.order == 2 || first.order == 4 || first.order == 6) && !(first.order == 2 && first.bar))) &&
         side(second) && side(third);
}

// Every reading of the characters from p on as axes, a blank ending an axis;
// the first reading that makes a symbol is kept (any reading without
// checked), a screw digit tried before the axis that the digit would begin.
bool read_axes(const std::string& text, std::size_t p, bool rhombohedral, bool checked, std::vector<Symbol_Axis>& axes) {
  while (p < text.size() && text[p] == ' ') ++p;
  if (p >= text.size()) return !checked || valid_symbol(axes, rhombohedral);
  Symbol_Axis axis;
  std::size_t q = p;
  if (is_plane_letter(text[q])) {
    axes.push_back(axis);
    if (read_axes(text, q + 1, rhombohedral, checked, axes)) return true;
    axes.pop_back();
    return false;
  }
  if (text[q] == '-') axis.bar = true, axis.bar_at = q++;
  if (q >= text.size() || !is_order(text[q])) return false;
  axis.order_at = q;
  axis.order = text[q++] - '0';
  // With a screw digit (an order below that of the axis) or without it.
  for (const bool screw : {true, false}) {
    Symbol_Axis a = axis;
    std::size_t r = q;
    if (screw) {
      if (a.bar || r >= text.size() || !std::isdigit(static_cast<unsigned char>(text[r])) || text[r] == '0' ||
          text[r] - '0' >= a.order)
        continue;
      a.screw_at = r++;
    }
    if (r + 1 < text.size() && text[r] == '/' && is_plane_letter(text[r + 1]) && (a.order == 2 || a.order == 4 || a.order == 6))
      a.slash = true, r += 2;
    axes.push_back(a);
    if (read_axes(text, r, rhombohedral, checked, axes)) return true;
    axes.pop_back();
  }
  return false;
}

// The characters of a typeset symbol that are the symbol's own, with their
// places in it: markup of HTML (tags, and entities as one blank) and of
// LaTeX (commands, braces, "~" as a blank) left out.
struct Plain_Symbol {
  std::string text;
  std::vector<std::size_t> at;
};
Plain_Symbol plain_symbol(const std::string& symbol) {
  Plain_Symbol plain;
  for (std::size_t i = 0; i < symbol.size(); ++i) {
    const char c = symbol[i];
    if (c == '<' || c == '&') {
      const std::size_t end = symbol.find(c == '<' ? '>' : ';', i);
      if (end == std::string::npos) break;
      if (c == '&') plain.text += ' ', plain.at.push_back(i);
      i = end;
    } else if (c == '\\') {
      while (i + 1 < symbol.size() && std::isalpha(static_cast<unsigned char>(symbol[i + 1]))) ++i;
    } else if (c == '{' || c == '}') {
    } else {
      plain.text += c == '~' ? ' ' : c;
      plain.at.push_back(i);
    }
  }
  return plain;
}

// The axes of a symbol read as a space-group symbol; of a text that reads as
// none, its axes as written (a screw digit wherever one may stand); none for
// a text of other characters.
std::optional<std::vector<Symbol_Axis>> symbol_axes(const std::string& plain) {
  std::size_t p = plain.find_first_not_of(' ');
  if (p == std::string::npos || !std::isalpha(static_cast<unsigned char>(plain[p]))) return std::nullopt;
  const bool rhombohedral = plain[p] == 'R' || plain[p] == 'r';
  // A setting or origin choice after ":" is no part of the axes.
  const std::string axes_text = plain.substr(0, plain.find(':'));
  for (const bool checked : {true, false}) {
    std::vector<Symbol_Axis> axes;
    if (read_axes(axes_text, p + 1, rhombohedral, checked, axes)) return axes;
  }
  return std::nullopt;
}

}  // namespace

void space_group_subscripts(std::string& symbol, bool html, bool latex) {
  const Plain_Symbol plain = plain_symbol(symbol);
  const auto axes = symbol_axes(plain.text);
  if (!axes || !(html || latex)) return;
  // The replacements from the end of the text, so that the places before
  // them stay where they are.
  struct Form {
    std::size_t at, length;
    std::string text;
  };
  std::vector<Form> forms;
  for (const Symbol_Axis& a : *axes) {
    if (a.screw_at != std::string::npos) {
      const std::size_t at = plain.at[a.screw_at];
      const std::string digit(1, symbol[at]);
      forms.push_back({at, 1, html ? "<sub>" + digit + "</sub>" : "\\sb{" + digit + "}"});
    }
    // "-4" becomes "\overline{4}".
    if (a.bar && latex) {
      const std::size_t minus = plain.at[a.bar_at], digit = plain.at[a.order_at];
      forms.push_back({minus, digit - minus + 1, "\\overline{" + std::string(1, symbol[digit]) + "}"});
    }
  }
  for (auto f = forms.rbegin(); f != forms.rend(); ++f) symbol.replace(f->at, f->length, f->text);
}

}  // namespace calc_cifout
