// The group of a phase given by its listed operators (the operator lines of a
// control file): the list, its inversion partners and its centring copies
// spelt out and taken as they are, the record then taken from the group the
// phase's symbol names or the group the operators generate when either holds
// the same operators.
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace lsu = latx_string_utilities;

// The centring vectors of the current lattice, without the null one.
std::vector<vec3<float>> centring_vectors() {
  std::vector<vec3<float>> v;
  for (int j = 2; j <= Num_Latt_Pts; ++j) v.push_back(latx_math_3d::column(Latt_Vectors, j));
  return v;
}

// True when two records hold the same operators, translations taken modulo
// the lattice, in whatever order.
bool same_operators(const Space_Group_Type& a, const Space_Group_Type& b) {
  if (a.Multiplicity != b.Multiplicity) return false;
  const auto same = [](const Sym_Oper_Type& p, const Sym_Oper_Type& q) {
    if (!(p.Rot_Mat == q.Rot_Mat)) return false;
    for (int i = 0; i < 3; ++i) {
      const float d = p.Transl[i] - q.Transl[i];
      if (std::abs(d - std::round(d)) > 1.0e-4f) return false;
    }
    return true;
  };
  for (int i = 1; i <= a.Multiplicity; ++i) {
    bool found = false;
    for (int j = 1; j <= b.Multiplicity && !found; ++j) found = same(a.SymOp(i), b.SymOp(j));
    if (!found) return false;
  }
  return true;
}

// The record of a group whose operators were taken as they are: the group the
// symbol names, when it holds these operators, or else the group these
// operators generate, gives the record that the group's symbol gives (its
// reduced set in its order, its multiplicity, its centre); failing both, the
// record stays as it is. The current lattice stays the one the operators gave.
void take_group_record(std::string_view symbol, Space_Group_Type& group, const std::vector<std::string>& generators) {
  const std::string letter = Latt_Letter;
  const int code = Latt_Code, points = Num_Latt_Pts;
  const latx::barray2<float> vectors = Latt_Vectors;
  const bool hexagonal = Hexa_Flag;
  Space_Group_Type by_symbol;
  Set_SpaceGroup(symbol, by_symbol);
  if (!err_symm && by_symbol.SG_Num > 0 && same_operators(group, by_symbol)) {
    group = std::move(by_symbol);
  } else {
    Space_Group_Type generated;
    Set_SpaceGroup(symbol, generated, std::span<const std::string>(generators), static_cast<int>(generators.size()),
                   "GEN");
    // The listed operators were no generators: the symbol that lists what
    // generated the record (every operator, its centring copies among them)
    // is none of the group's.
    generated.GenHall_Symb.assign(generated.GenHall_Symb.size(), ' ');
    if (!err_symm && same_operators(group, generated)) group = std::move(generated);
  }
  init_err_symm();
  Latt_Letter = letter;
  Latt_Code = code;
  Num_Latt_Pts = points;
  Latt_Vectors = vectors;
  Hexa_Flag = hexagonal;
}

// The texts that build the record: the operators, their inversion partners
// when cen is 2 and their copies by the centring vectors (generators: the
// inversion and the centring translations added).
std::vector<std::string> group_texts(std::span<const Listed_Operator> ops, int cen, bool generators,
                                     const std::vector<vec3<float>>& centring) {
  std::vector<std::string> texts;
  if (generators) {
    for (const Listed_Operator& op : ops) texts.push_back(lsu::trim(op.text));
    if (cen == 2) texts.push_back("-x,-y,-z");
    for (const vec3<float>& c : centring) {
      std::string t(50, ' ');
      get_symsymbi(latx_math_3d::identity3<int>(), c, t);
      texts.push_back(lsu::trim(t));
    }
    return texts;
  }
  std::vector<Listed_Operator> base(ops.begin(), ops.end());
  if (cen == 2)
    for (const Listed_Operator& op : ops) {
      Listed_Operator inverse = op;
      for (int& e : inverse.rotation.e) e = -e;
      for (float& t : inverse.translation) t = t == 0.0f ? 0.0f : 1.0f - t;
      base.push_back(inverse);
    }
  std::vector<vec3<float>> shifts{{0.0f, 0.0f, 0.0f}};
  shifts.insert(shifts.end(), centring.begin(), centring.end());
  for (const vec3<float>& c : shifts)
    for (const Listed_Operator& op : base) {
      vec3<float> t{};
      for (int i = 0; i < 3; ++i) t[i] = std::fmod(op.translation[i] + c[i] + 10.0f, 1.0f);
      std::string text(50, ' ');
      get_symsymbi(op.rotation, t, text);
      texts.push_back(lsu::trim(text));
    }
  return texts;
}

}  // namespace

void Set_Listed_SpaceGroup(std::string_view symbol, std::span<const Listed_Operator> ops, int cen, bool generators,
                           Space_Group_Type& group) {
  latsym(symbol);
  if (err_symm) latsym("P");
  const std::vector<vec3<float>> centring = centring_vectors();
  const std::vector<std::string> texts = group_texts(ops, cen, generators, centring);
  Set_SpaceGroup(symbol, group, std::span<const std::string>(texts), static_cast<int>(texts.size()),
                 generators ? "GEN" : "FIX");
  if (err_symm || generators) return;
  take_group_record(symbol, group, group_texts(ops, cen, true, centring));
}

}  // namespace latx_crystallographic_symmetry
