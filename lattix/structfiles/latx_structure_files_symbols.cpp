// Hermann-Mauguin symbols as structure files write them: compact ("Fm-3m",
// "P21/c", "P4_2/mnm"), spaced ("P 42/m n m") or in between, with or without
// a setting suffix (":1", ":2", ":H", ":R"), brought to the spaced form of
// the settings table; and the groups that the readers build from a symbol.
#include <algorithm>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "latx_symmetry_tables.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
namespace tables = latx_symmetry_tables;

namespace {

// Readings of a symbol tried against the table before giving up.
constexpr std::size_t max_readings = 256;

// One lexical piece of a symbol: a letter, a digit, a digit written as a
// subscript ("_2"), the bar of a rotoinversion, a slash or a blank.
struct Piece {
  enum Kind { letter, digit, subscript, bar, slash, blank } kind;
  char c = ' ';
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The pieces of the body of a symbol after its lattice letter; false for a character no symbol holds.
bool pieces_of(std::string_view body, std::vector<Piece>& pieces) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == ' ' || c == '\t') {
      pieces.push_back({Piece::blank});
    } else if (is_letter(c)) {
      pieces.push_back({Piece::letter, lower(c)});
    } else if (is_digit(c)) {
      pieces.push_back({Piece::digit, c});
    } else if (c == '_' && i + 1 < body.size() && is_digit(body[i + 1])) {
      pieces.push_back({Piece::subscript, body[++i]});
    } else if (c == '-') {
      pieces.push_back({Piece::bar});
    } else if (c == '/') {
      pieces.push_back({Piece::slash});
    } else {
      return false;
    }
  }
  return true;
}

// Every way of grouping the pieces from k on into the parts of a symbol (a
// rotation "4", "-3", "42", a rotation with its plane "21/c", a plane "m"):
// a digit followed by a smaller one may be a screw rotation or two rotations.
void readings(const std::vector<Piece>& p, std::size_t k, std::vector<std::string>& parts,
              std::vector<std::vector<std::string>>& out) {
  if (out.size() >= max_readings) return;
  if (k == p.size()) {
    if (!parts.empty()) out.push_back(parts);
    return;
  }
  const auto with = [&](std::string part, std::size_t next) {
    parts.push_back(std::move(part));
    readings(p, next, parts, out);
    parts.pop_back();
  };
  // A slash (blanks around it allowed) joins the plane letter that follows to the last rotation.
  const auto plane_after = [&](std::size_t j, std::string rotation) {
    std::size_t s = j;
    while (s < p.size() && p[s].kind == Piece::blank) ++s;
    if (s >= p.size() || p[s].kind != Piece::slash) return with(std::move(rotation), j);
    ++s;
    while (s < p.size() && p[s].kind == Piece::blank) ++s;
    if (s < p.size() && p[s].kind == Piece::letter) with(rotation + "/" + p[s].c, s + 1);
  };
  const Piece& here = p[k];
  switch (here.kind) {
    case Piece::blank:
      return readings(p, k + 1, parts, out);
    case Piece::letter:
      return with(std::string(1, here.c), k + 1);
    case Piece::bar:
      if (k + 1 < p.size() && p[k + 1].kind == Piece::digit) with(std::string("-") + p[k + 1].c, k + 2);
      return;
    case Piece::digit: {
      const std::string rotation(1, here.c);
      if (k + 1 < p.size() && p[k + 1].kind == Piece::subscript) return plane_after(k + 2, rotation + p[k + 1].c);
      plane_after(k + 1, rotation);
      if (k + 1 < p.size() && p[k + 1].kind == Piece::digit && p[k + 1].c >= '1' && p[k + 1].c < here.c)
        plane_after(k + 2, rotation + p[k + 1].c);
      return;
    }
    case Piece::subscript:
    case Piece::slash:
      return;
  }
}

// True when the settings table holds the spaced symbol (letter case ignored),
// or the older symbol of an e-glide symbol.
bool in_settings_table(const std::string& spaced) {
  if (!tables::Spgr_Info.allocated()) tables::set_spgr_info();
  const std::string key = lsu::u_case(sym::Table_HM_Symbol(spaced));
  for (int h = 1; h <= tables::num_spgr_settings; ++h)
    if (lsu::equal_text(tables::Spgr_Info(h).Spg_HM, key)) return true;
  return false;
}

}  // namespace

bool Spaced_HM_Symbol(std::string_view symbol, std::string& spaced) {
  spaced.clear();
  std::string text = lsu::trim(lsu::adjustl(symbol));
  std::string suffix;
  if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
    suffix = lsu::u_case(lsu::trim(lsu::adjustl(text.substr(colon + 1))));
    text = lsu::trim(text.substr(0, colon));
  }
  if (text.empty() || std::string_view("PABCIFRpabcifr").find(text[0]) == std::string_view::npos) return false;
  std::vector<Piece> pieces;
  if (!pieces_of(std::string_view(text).substr(1), pieces)) return false;
  std::vector<std::string> parts;
  std::vector<std::vector<std::string>> found;
  readings(pieces, 0, parts, found);
  for (const std::vector<std::string>& reading : found) {
    std::string candidate(1, upper(text[0]));
    for (const std::string& part : reading) candidate += " " + part;
    if (!in_settings_table(candidate)) continue;
    spaced = suffix.empty() ? candidate : candidate + ":" + suffix;
    return true;
  }
  return false;
}

namespace detail {

std::string group_text(std::string_view text) {
  std::string spaced;
  return Spaced_HM_Symbol(text, spaced) ? spaced : lsu::trim(lsu::adjustl(text));
}

bool build_group(std::string_view symbol, Space_Group_Type& spg) {
  sym::Set_SpaceGroup(symbol, spg);
  if (!sym::err_symm && spg.Multiplicity > 0) return true;
  const std::string reason = sym::err_symm ? lsu::trim(lsu::adjustl(sym::err_symm_mess)) : "";
  const std::string why = reason.empty() ? "" : ": " + reason;
  return failure(" => The space group " + lsu::trim(symbol) + " cannot be built" + why);
}

}  // namespace detail

}  // namespace latx_structure_files
