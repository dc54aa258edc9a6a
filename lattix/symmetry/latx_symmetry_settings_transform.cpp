// A space group in a new setting: the text of a setting transformation, the
// group with real rotations in an arbitrary cell (NS_Space_Group_Type), the
// group rebuilt from transformed generators, and the copy of a transformed
// group back into a Space_Group_Type.
//
// With P the transformation matrix (columns the new basis vectors) and p the
// new origin, an operator (R, t) becomes (P^-1 R P, P^-1 (t - (I - R) p)), its
// translation reduced into [0, 1).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace strings = latx_string_utilities;
using latx_string_utilities::assign_text;
using latx_string_utilities::trim;

constexpr float text_tolerance = 0.0002f;   // coordinates in texts and sums of components
constexpr float centre_tolerance = 0.0006f; // a centre of symmetry at the origin
constexpr int max_candidates = 192;         // candidate centring vectors

// ------------------------------------------------------------- small algebra

bool columns_are_basis(std::optional<std::string_view> code) {
  return code && (code->substr(0, 2) == "IT" || code->substr(0, 2) == "it");
}

mat3<float> transpose(const mat3<float>& m) {
  mat3<float> t{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t(i, j) = m(j, i);
  return t;
}

// P, the matrix whose columns are the new basis vectors.
mat3<float> basis_matrix(const mat3<float>& m, std::optional<std::string_view> code) {
  return columns_are_basis(code) ? m : transpose(m);
}

template <class A, class B>
mat3<float> product(const A& a, const B& b) {
  mat3<float> c{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) c(i, j) += static_cast<float>(a(i, k)) * static_cast<float>(b(k, j));
  return c;
}

vec3<float> product(const mat3<float>& a, const vec3<float>& v) {
  vec3<float> w{};
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) w[i - 1] += a(i, k) * v[k - 1];
  return w;
}

vec3<float> reduced(const vec3<float>& v) {
  const latx::barray1<float> r = latx_math_general::modulo_lat(v);
  return {r(1), r(2), r(3)};
}

float component_sum(const vec3<float>& v) { return v[0] + v[1] + v[2]; }

float distance(const vec3<float>& a, const vec3<float>& b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

mat3<int> rounded(const mat3<float>& m) {
  mat3<int> r{};
  for (std::size_t i = 0; i < 9; ++i) r.e[i] = static_cast<int>(std::lround(m.e[i]));
  return r;
}

bool equal_within_tolerance(const mat3<float>& a, const mat3<float>& b) {
  for (std::size_t i = 0; i < 9; ++i)
    if (std::fabs(a.e[i] - b.e[i]) > latx_math_general::epsg) return false;
  return true;
}

using latx_math_3d::column;

// The change of setting, x' = P^-1 (x - p), acting on operators.
struct setting_change {
  mat3<float> p{};      // P
  mat3<float> p_inv{};  // P^-1
  vec3<float> origin{};

  mat3<float> rotation(const mat3<int>& r) const { return product(product(p_inv, r), p); }

  vec3<float> translation(const Sym_Oper_Type& op) const {
    vec3<float> shift = op.Transl;
    for (int i = 1; i <= 3; ++i) {
      float ip = origin[i - 1];
      for (int j = 1; j <= 3; ++j) ip -= static_cast<float>(op.Rot_Mat(i, j)) * origin[j - 1];
      shift[i - 1] -= ip;
    }
    return reduced(product(p_inv, shift));
  }
};

// Inverts P; false when it is singular.
bool make_change(const mat3<float>& m, const vec3<float>& origin, std::optional<std::string_view> code,
                 setting_change& c) {
  c.p = basis_matrix(m, code);
  c.origin = origin;
  int status = 0;
  latx_math_3d::matrix_inverse(c.p, c.p_inv, status);
  return status == 0;
}

// ---------------------------------------------------- centring of the new cell

struct candidate_list {
  int count = 0;
  latx::barray2<float> vectors = latx::barray2<float>(latx::bounds{1, 3}, latx::bounds{1, max_candidates});

  void add(const vec3<float>& v) {
    if (count == max_candidates) return;
    ++count;
    for (int i = 1; i <= 3; ++i) vectors(i, count) = v[i - 1];
  }
  bool holds(const vec3<float>& v) const {
    for (int j = 1; j <= count; ++j)
      if (distance(column(vectors, j), v) < text_tolerance) return true;
    return false;
  }
};

// Old lattice points inside the new cell: the source centrings, the old basis
// vectors and, for a cell det times larger, the points P^-1 (i, j, k).
candidate_list centring_candidates(const Space_Group_Type& g, const setting_change& c, int nd) {
  candidate_list list;
  for (int l = 2; l <= g.Num_Latt; ++l) {
    const vec3<float> v = reduced(product(c.p_inv, column(g.Latt_trans, l)));
    if (component_sum(v) >= text_tolerance) list.add(v);
  }
  for (int j = 1; j <= 3; ++j) {
    const vec3<float> v = reduced({c.p_inv(1, j), c.p_inv(2, j), c.p_inv(3, j)});
    if (component_sum(v) >= text_tolerance) list.add(v);
  }
  if (nd < 1) return list;
  const int limit = list.count + nd - 1;
  for (int i = 0; i < nd; ++i)
    for (int j = 0; j < nd; ++j)
      for (int k = 0; k < nd; ++k) {
        if (list.count >= limit || list.count == max_candidates) return list;
        if (i == 0 && j == 0 && k == 0) continue;
        const vec3<float> v =
            reduced(product(c.p_inv, vec3<float>{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)}));
        if (component_sum(v) >= text_tolerance && !list.holds(v)) list.add(v);
      }
  return list;
}

// ------------------------------------------------------ Setting_Change_NonConv

// The transformation text followed by " det:" and the determinant.
std::string setting_text_with_det(const std::string& text, float det) {
  return trim(text) + " det: " + runtime_format::format_line("(f6.2)", det);
}

// The lattice of the new cell: its letter, translations and centring text,
// also left as the module's current lattice.
void set_new_lattice(const Space_Group_Type& g, const setting_change& c, int nd, NS_Space_Group_Type& n) {
  candidate_list list = centring_candidates(g, c, nd);
  std::string letter(1, 'P');
  get_centring_vectors(list.count, list.vectors, letter);
  latsym(letter, list.count, &list.vectors);
  assign_text(n.Latt_Symb, letter);
  assign_text(n.Bravais_Symb, g.Bravais_Symb.substr(0, 1) + letter);
  n.Num_Latt = Num_Latt_Pts;
  n.Latt_trans.allocate(latx::bounds{1, 3}, latx::bounds{1, Num_Latt_Pts});
  for (int j = 1; j <= Num_Latt_Pts; ++j)
    for (int i = 1; i <= 3; ++i) n.Latt_trans(i, j) = Latt_Vectors(i, j);
  assign_text(n.Centring_Text, centring_text(std::clamp(Latt_Code, 1, 8)));
}

// The fields taken over from the source, the setting text and the centre text.
void copy_source_fields(const Space_Group_Type& g, const std::string& setting, NS_Space_Group_Type& n) {
  n.Cryst_Sys = g.Cryst_Sys;
  assign_text(n.Setting_Info, setting);
  if (n.Centre_Kind == 1) {
    assign_text(n.Centre_Info, "Acentric");
  } else {
    std::string centre;
    strings::frac_trans_2dig(n.Centre_Pos, centre);
    assign_text(n.Centre_Info, "Centric, -1 at " + trim(centre));
  }
  n.Num_Gener = g.Num_Gener;
  n.PG_Symb = g.PG_Symb;
  n.Laue_Symb = g.Laue_Symb;
  n.SG_Num = g.SG_Num;
}

// The reduced operators of the new setting, rotations repeated only once.
void take_reduced_operators(const Space_Group_Type& g, const setting_change& c,
                            std::vector<NS_Sym_Oper_Type>& taken) {
  mat3<float> first{};
  std::copy(g.SymOp(1).Rot_Mat.e.begin(), g.SymOp(1).Rot_Mat.e.end(), first.e.begin());
  taken.push_back({first, g.SymOp(1).Transl});
  for (int k = 2; k <= g.Num_Red_Ops; ++k) {
    const mat3<float> r = c.rotation(g.SymOp(k).Rot_Mat);
    const bool repeated = std::any_of(taken.rbegin(), taken.rend(),
                                      [&](const NS_Sym_Oper_Type& o) { return equal_within_tolerance(o.Rot_Mat, r); });
    if (!repeated) taken.push_back({r, c.translation(g.SymOp(k))});
  }
}

// Centre kind and position of the new setting; the factor of the multiplicity.
int place_centre(const Space_Group_Type& g, const setting_change& c, NS_Space_Group_Type& n) {
  if (g.Centre_Kind == 1) {
    n.Centre_Kind = 1;
    return 1;
  }
  const vec3<float> t = c.translation(g.SymOp(g.Num_Red_Ops + 1));
  if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= centre_tolerance) {
    n.Centre_Kind = 2;
    n.Centre_Pos = {0.0f, 0.0f, 0.0f};
  } else {
    n.Centre_Kind = 0;
    n.Centre_Pos = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
  }
  return 2;
}

// The operators: reduced ones, their inversion partners, then each centring.
void fill_operators(const std::vector<NS_Sym_Oper_Type>& taken, NS_Space_Group_Type& n) {
  const int nr = static_cast<int>(taken.size());
  for (int k = 1; k <= nr; ++k) n.SymOp(k) = taken[k - 1];
  int m = nr;
  if (n.Centre_Kind != 1) {
    for (int k = 1; k <= nr; ++k) {
      NS_Sym_Oper_Type& o = n.SymOp(nr + k);
      for (std::size_t i = 0; i < 9; ++i) o.Rot_Mat.e[i] = -taken[k - 1].Rot_Mat.e[i];
      for (int i = 0; i < 3; ++i) o.Transl[i] = 2.0f * n.Centre_Pos[i] - taken[k - 1].Transl[i];
      o.Transl = reduced(o.Transl);
    }
    m = 2 * nr;
  }
  for (int l = 2; l <= n.Num_Latt; ++l)
    for (int k = 1; k <= m; ++k) {
      NS_Sym_Oper_Type& o = n.SymOp((l - 1) * m + k);
      o.Rot_Mat = n.SymOp(k).Rot_Mat;
      const vec3<float> t = n.SymOp(k).Transl;
      o.Transl = reduced({t[0] + n.Latt_trans(1, l), t[1] + n.Latt_trans(2, l), t[2] + n.Latt_trans(3, l)});
    }
  std::string text;
  for (int k = 1; k <= n.Multiplicity; ++k) {
    get_symsymbr(n.SymOp(k).Rot_Mat, n.SymOp(k).Transl, text);
    assign_text(n.SymopSymb(k), text);
  }
}

// The generalised symbol from the lattice, the centre and the first operators.
void set_generalised_symbol(NS_Space_Group_Type& n) {
  std::vector<std::string> gens;
  auto add = [&](std::string_view s) { gens.push_back(strings::fit_width(trim(s), 60)); };
  const std::string letter(trim(n.Latt_Symb));
  if (n.Centre_Kind == 2) add("-" + letter);
  else add(letter);
  if (n.Centre_Kind == 0) add(n.SymopSymb(n.Num_Red_Ops + 1));
  if (n.Num_Red_Ops >= 1 && n.Num_Red_Ops <= 3 && n.Multiplicity >= 2) add(n.SymopSymb(2));
  if (n.Num_Red_Ops >= 4) {
    add(n.SymopSymb(2));
    add(n.SymopSymb(3));
  }
  std::string symbol;
  get_gensymb_from_gener(gens, static_cast<int>(gens.size()), symbol);
  assign_text(n.GenHall_Symb, symbol);
}

// The symbols: "From:" and the source ones, or the packed source symbol for the identity.
void set_symbols(const Space_Group_Type& g, bool identity, const std::string& packed, NS_Space_Group_Type& n) {
  assign_text(n.Hall_Symb, "From:" + trim(g.Hall_Symb));
  assign_text(n.HM_Symb, "From:" + trim(g.HM_Symb));
  if (identity) assign_text(n.HM_Symb, packed);
  else if (n.SG_Num == 0) assign_text(n.HM_Symb, "From:" + packed);
}

bool is_identity(const mat3<float>& p) {
  return equal_within_tolerance(p, mat3<float>{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
}

// ----------------------------------------------------------- similar_transf_sg

std::vector<std::string> centring_generators(char letter) {
  switch (letter) {
    case 'A': return {"x,y+1/2,z+1/2"};
    case 'B': return {"x+1/2,y,z+1/2"};
    case 'C': return {"x+1/2,y+1/2,z"};
    case 'I': return {"x+1/2,y+1/2,z+1/2"};
    case 'F': return {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"};
    case 'R': return {"x+2/3,y+1/3,z+1/3"};
    default: return {};
  }
}

// The lattice letter of the new cell, its centring found from the old lattice points.
char new_lattice_letter(const Space_Group_Type& g, const setting_change& c, int det) {
  candidate_list list = centring_candidates(g, c, det >= 2 ? det : 0);
  std::string letter(1, 'P');
  get_centring_vectors(list.count, list.vectors, letter);
  if (letter == "Z") {
    if (list.count == 0) return 'P';
    max_conv_lattice_type(list.count, list.vectors, letter);
  }
  return letter.front();
}

std::string operator_text(const mat3<int>& r, const vec3<float>& t) {
  std::string s;
  get_symsymbi(r, t, s);
  return strings::fit_width(s, 40);
}

// The texts of the transformed reduced operators; false when a rotation is
// not integral in the new basis, which then keeps no lattice of the group.
bool add_transformed_generators(const Space_Group_Type& g, const setting_change& c, std::vector<std::string>& gens) {
  for (int k = 2; k <= g.Num_Red_Ops; ++k) {
    const mat3<float> r = c.rotation(g.SymOp(k).Rot_Mat);
    latx::barray2<float> rb(3, 3);
    std::copy(r.e.begin(), r.e.end(), rb.begin());
    if (!latx_math_general::zbelongm(rb)) return false;
    gens.push_back(operator_text(rounded(r), c.translation(g.SymOp(k))));
  }
  return true;
}

// The group has a pure translation that is no lattice translation of its letter.
bool has_foreign_translation(const Space_Group_Type& g) {
  for (int k = 1; k <= g.Multiplicity; ++k) {
    std::string symbol;
    symmetry_symbol_str(g.SymOp(k).Rot_Mat, g.SymOp(k).Transl, symbol);
    if (strings::adjustl(symbol).starts_with('t') && !lattice_trans(g.SymOp(k).Transl, g.Latt_Symb)) return true;
  }
  return false;
}

}  // namespace

void get_setting_info(const mat3<float>& Transform_Matrix, const vec3<float>& Origin_Shift, std::string& Setting_Text,
                      std::optional<std::string_view> Setting_Code) {
  const mat3<float> w = columns_are_basis(Setting_Code) ? transpose(Transform_Matrix) : Transform_Matrix;
  std::string text;
  for (int i = 1; i <= 3; ++i) {
    std::string row;
    for (int k = 1; k <= 3; ++k) {
      if (w(i, k) == 0.0f) continue;
      std::string s;
      strings::get_fraction_2dig(w(i, k), s);
      const bool first = row.empty();
      if (std::fabs(std::fabs(w(i, k)) - 1.0f) <= text_tolerance) s = w(i, k) < 0.0f ? "-" : (first ? "" : "+");
      else if (first && !s.empty() && s.front() == '+') s.erase(0, 1);
      const char letter = "xyz"[k - 1];
      const std::size_t slash = s.find('/');
      const std::size_t digits = s.find_first_not_of("+-");
      if (slash == std::string::npos) s += letter;
      else if (s.substr(digits, slash - digits) == "1") s[digits] = letter;
      else s.insert(slash, 1, letter);
      row += s;
    }
    text += row.empty() ? "0" : row;
    if (i < 3) text += ", ";
  }
  text = trim(strings::pack_string(text));
  text = "a'=" + text;
  text.insert(text.find(',') + 1, " b'=");
  text.insert(text.rfind(',') + 1, " c'=");
  std::replace(text.begin(), text.end(), 'x', 'a');
  std::replace(text.begin(), text.end(), 'y', 'b');
  std::replace(text.begin(), text.end(), 'z', 'c');
  std::string origin;
  strings::frac_trans_2dig(Origin_Shift, origin);
  strings::set_text(Setting_Text, text + "  -> Origin: " + trim(strings::fit_width(origin, 22)));
}

void Setting_Change_NonConv(const mat3<float>& Transform_Matrix, const vec3<float>& Origin_Shift,
                            const Space_Group_Type& Space_Group, NS_Space_Group_Type& New_Group,
                            std::optional<std::string_view> Setting_Code) {
  New_Group = NS_Space_Group_Type{};
  init_err_symm();
  std::string setting;
  get_setting_info(Transform_Matrix, Origin_Shift, setting, Setting_Code);
  setting = strings::fit_width(setting, 180);
  const std::string packed(trim(strings::pack_string(Space_Group.HM_Symb)));
  const float det = latx_math_3d::determ_a_r(Transform_Matrix);
  setting = setting_text_with_det(setting, det);
  setting_change c;
  if (!make_change(Transform_Matrix, Origin_Shift, Setting_Code, c)) {
    set_err_symm("Inversion Matrix Failed on: Setting_Change_NonConv");
    return;
  }
  set_new_lattice(Space_Group, c, det > 1.0f ? static_cast<int>(std::lround(det)) : 0, New_Group);
  std::vector<NS_Sym_Oper_Type> taken;
  take_reduced_operators(Space_Group, c, taken);
  const int nr = static_cast<int>(taken.size());
  const int factor = place_centre(Space_Group, c, New_Group);
  New_Group.Multiplicity = New_Group.Num_Latt * nr * factor;
  New_Group.Num_Red_Ops = nr;
  New_Group.SymOp.allocate(latx::bounds{1, New_Group.Multiplicity});
  New_Group.SymopSymb = blank_texts(New_Group.Multiplicity, 50);
  copy_source_fields(Space_Group, setting, New_Group);
  fill_operators(taken, New_Group);
  set_symbols(Space_Group, is_identity(c.p), packed, New_Group);
  set_generalised_symbol(New_Group);
}

void similar_transf_sg(const mat3<float>& Transform_Matrix, const vec3<float>& Origin_Shift,
                       const Space_Group_Type& Space_Group, Space_Group_Type& New_Group,
                       std::optional<std::string_view> Setting_Code, std::optional<std::string_view> Forced_Lattice) {
  New_Group = Space_Group_Type{};
  err_symm = false;
  std::string setting;
  get_setting_info(Transform_Matrix, Origin_Shift, setting, Setting_Code);
  setting = strings::fit_width(setting, 80);
  const std::string packed(trim(strings::pack_string(Space_Group.HM_Symb)));
  const int det = static_cast<int>(latx_math_3d::determ_a_r(Transform_Matrix));
  setting_change c;
  if (!make_change(Transform_Matrix, Origin_Shift, Setting_Code, c)) {
    set_err_symm("Inversion Matrix Failed on: similar_SG");
    return;
  }
  const char letter = Forced_Lattice ? strings::fit_width(*Forced_Lattice, 1).front()
                                     : new_lattice_letter(Space_Group, c, det);
  // Every operator of the group is kept: the centring of the new lattice,
  // the transformed reduced operators and the inversion, their translations
  // reduced into the new cell. The group they make in the new cell is the
  // transformed group when it has as many operators per volume as the
  // given one and no pure translation beyond those of its letter; else the
  // letter cannot describe its lattice.
  std::vector<std::string> gens = centring_generators(letter);
  for (std::string& s : gens) s = strings::fit_width(s, 40);
  if (!add_transformed_generators(Space_Group, c, gens)) {
    set_err_symm("Rotations not integral in the new basis on: similar_SG");
    return;
  }
  if (Space_Group.Centre_Kind != 1) {
    const Sym_Oper_Type& inversion = Space_Group.SymOp(Space_Group.Num_Red_Ops + 1);
    vec3<float> t = c.translation(inversion);
    if (lattice_trans(t, std::string(1, letter))) t = {0.0f, 0.0f, 0.0f};
    gens.push_back(operator_text(inversion.Rot_Mat, t));
  }
  Set_SpaceGroup(" ", New_Group, std::span<const std::string>(gens), static_cast<int>(gens.size()), "GEN");
  if (err_symm) {
    New_Group = Space_Group_Type{};
    return;
  }
  const float volume = std::fabs(latx_math_3d::determ_a_r(Transform_Matrix));
  const float expected = static_cast<float>(Space_Group.Multiplicity) * volume;
  if (std::fabs(static_cast<float>(New_Group.Multiplicity) - expected) > 0.01f || has_foreign_translation(New_Group)) {
    New_Group = Space_Group_Type{};
    set_err_symm("The lattice of the new basis has no symbol (" + std::string(1, letter) + ") on: similar_SG");
    return;
  }
  std::string from = "From(" + packed + ")";
  if (Forced_Lattice) from += " Lat:" + std::string(1, letter);
  assign_text(New_Group.HM_Symb, from);
  // A group of the table takes its symbol as the record built from the
  // generators holds it (P 1 21/c 1), not in the table's capitals.
  if (internal::hallsymb_and_setting(New_Group, nullptr) > 0) internal::record_case(New_Group.HM_Symb);
  assign_text(New_Group.Setting_Info, setting);
}

void copy_ns_spg_to_spg(const NS_Space_Group_Type& NS_Group, Space_Group_Type& Space_Group) {
  Space_Group = Space_Group_Type{};
  init_err_symm();
  for (int k = 1; k <= NS_Group.Multiplicity; ++k)
    for (const float r : NS_Group.SymOp(k).Rot_Mat.e)
      if (const float hundred = 100.0f * std::fabs(r); hundred > 0.5f && hundred < 99.5f) {
        set_err_symm("No copy was possible for SpgN to Spg ");
        return;
      }
  Space_Group.SG_Num = NS_Group.SG_Num;
  Space_Group.HM_Symb = NS_Group.HM_Symb;
  Space_Group.Hall_Symb = NS_Group.Hall_Symb;
  Space_Group.GenHall_Symb = NS_Group.GenHall_Symb;
  Space_Group.Cryst_Sys = NS_Group.Cryst_Sys;
  Space_Group.Laue_Symb = NS_Group.Laue_Symb;
  Space_Group.PG_Symb = NS_Group.PG_Symb;
  Space_Group.Setting_Choice = NS_Group.Setting_Choice;
  Space_Group.Setting_Info = NS_Group.Setting_Info;
  Space_Group.Latt_Symb = NS_Group.Latt_Symb;
  Space_Group.Bravais_Symb = NS_Group.Bravais_Symb;
  Space_Group.Num_Latt = NS_Group.Num_Latt;
  Space_Group.Latt_trans = NS_Group.Latt_trans;
  Space_Group.Centring_Text = NS_Group.Centring_Text;
  Space_Group.Centre_Info = NS_Group.Centre_Info;
  Space_Group.Centre_Kind = NS_Group.Centre_Kind;
  Space_Group.Centre_Pos = NS_Group.Centre_Pos;
  Space_Group.Num_Red_Ops = NS_Group.Num_Red_Ops;
  Space_Group.Multiplicity = NS_Group.Multiplicity;
  Space_Group.Num_Gener = NS_Group.Num_Gener;
  Space_Group.SymopSymb = NS_Group.SymopSymb;
  if (!NS_Group.SymOp.allocated()) return;
  Space_Group.SymOp.allocate(latx::bounds{1, NS_Group.Multiplicity});
  for (int k = 1; k <= NS_Group.Multiplicity; ++k)
    Space_Group.SymOp(k) = {rounded(NS_Group.SymOp(k).Rot_Mat), NS_Group.SymOp(k).Transl};
}

}  // namespace latx_crystallographic_symmetry
