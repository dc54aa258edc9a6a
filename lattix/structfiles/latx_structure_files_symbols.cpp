// Hermann-Mauguin symbols as structure files write them: compact ("Fm-3m",
// "P21/c", "P4_2/mnm"), spaced ("P 42/m n m") or in between, with or without
// a setting suffix (":1", ":2", ":H", ":R"), brought to the spaced form of
// the settings table; and the groups that the readers build from a symbol.
#include <algorithm>
#include <cmath>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "latx_symmetry_tables.h"
#include "runtime_format.h"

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

bool build_group(std::string_view symbol, Space_Group_Type& spg, std::optional<std::string_view> mode) {
  sym::Set_SpaceGroup(symbol, spg, std::nullopt, std::nullopt, mode);
  if (!sym::err_symm && spg.Multiplicity > 0) return true;
  const std::string reason = sym::err_symm ? lsu::trim(lsu::adjustl(sym::err_symm_mess)) : "";
  const std::string why = reason.empty() ? "" : ": " + reason;
  return failure(" => The space group " + lsu::trim(symbol) + " cannot be built" + why);
}

bool translation_fraction(float t, int& k, int& d) {
  const double v = static_cast<double>(t) - std::floor(static_cast<double>(t));
  const auto fits = [&](int den, double tolerance) {
    const double n = std::round(v * den);
    if (std::fabs(v - n / den) > tolerance) return false;
    k = static_cast<int>(n) % den;
    d = den;
    return true;
  };
  for (int den : {1, 2, 3, 4, 6, 8, 12, 24})
    if (fits(den, 1.0e-3)) return true;
  for (int den = 1; den <= 1000; ++den)
    if (fits(den, 2.0e-6)) return true;
  return false;
}

namespace {

// Whether each component of the translation is a whole number of twelfths.
bool in_twelfths(const vec3<float>& t) {
  return std::all_of(t.begin(), t.end(), [](float v) {
    const double u = 12.0 * (static_cast<double>(v) - std::floor(static_cast<double>(v)));
    return std::fabs(u - std::round(u)) < 1.2e-2;
  });
}

// The translation as fractions of the cell, "(0,0,2/5)".
std::string fractions_text(const vec3<float>& t) {
  std::string text = "(";
  for (std::size_t i = 0; i < 3; ++i) {
    int k = 0, d = 0;
    const float v = t[i] - std::floor(t[i]);
    text += translation_fraction(v, k, d) ? (k == 0 ? "0" : std::to_string(k) + "/" + std::to_string(d))
                                          : lsu::trim(runtime_format::free_form(v));
    text += i < 2 ? "," : ")";
  }
  return text;
}

bool identity(const mat3<int>& r) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (r(i, j) != (i == j ? 1 : 0)) return false;
  return true;
}

}  // namespace

std::string lattice_translation_fault(std::span<const Sym_Oper_Type> group, std::span<const std::string> texts) {
  const auto finer = std::find_if(group.begin(), group.end(), [](const Sym_Oper_Type& op) {
    return identity(op.Rot_Mat) && !in_twelfths(op.Transl);
  });
  if (finer == group.end()) return {};
  const std::string rule = ", no translation of a crystal lattice in this cell (whole twelfths of its edges)";
  for (const std::string& given : texts) {
    const std::string text = lsu::trim(lsu::adjustl(given));
    Sym_Oper_Type op;
    sym::read_xsym(text, 1, op.Rot_Mat, &op.Transl);
    if (sym::err_symm) {
      sym::init_err_symm();
      continue;
    }
    // The operator to the power that makes its rotation the identity.
    Sym_Oper_Type power = op;
    int n = 1;
    for (; !identity(power.Rot_Mat) && n < 6; ++n) {
      Sym_Oper_Type next;
      for (int i = 1; i <= 3; ++i) {
        next.Transl[static_cast<std::size_t>(i - 1)] = power.Transl[static_cast<std::size_t>(i - 1)];
        for (int k = 1; k <= 3; ++k) {
          next.Transl[static_cast<std::size_t>(i - 1)] +=
              static_cast<float>(power.Rot_Mat(i, k)) * op.Transl[static_cast<std::size_t>(k - 1)];
          for (int j = 1; j <= 3; ++j) next.Rot_Mat(i, j) += power.Rot_Mat(i, k) * op.Rot_Mat(k, j);
        }
      }
      power = next;
    }
    if (!identity(power.Rot_Mat) || in_twelfths(power.Transl)) continue;
    const std::string repeated = n == 1 ? "" : " repeated " + std::to_string(n) + " times";
    return "The symmetry operator '" + text + "'" + repeated + " translates by " + fractions_text(power.Transl) +
           rule + ": it is an operator of no crystallographic space group";
  }
  return "The symmetry operators give the translation " + fractions_text(finer->Transl) + rule +
         ": they are operators of no crystallographic space group";
}

std::string lattice_translation_fault(const Space_Group_Type& spg, std::span<const std::string> texts) {
  std::vector<Sym_Oper_Type> group;
  for (int k = 1; k <= spg.Multiplicity; ++k) group.push_back(spg.SymOp(k));
  return lattice_translation_fault(group, texts);
}

}  // namespace detail

}  // namespace latx_structure_files
