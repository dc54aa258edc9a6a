// The Hall symbol of a space group from the operators of its reduced set:
// the operators whose rotation is one of nineteen axis matrices (or minus one)
// become Hall generators (order, axis, translation letters), a few of them are
// kept and ordered in the Hall manner, and the text is looked up in the
// settings table, which then gives the group's number and symbols.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace strings = latx_string_utilities;
namespace tables = latx_symmetry_tables;
using latx_string_utilities::assign_text;
using latx_string_utilities::trim;
using internal::negated;
using internal::reduced;
using internal::twelfths;
using internal::group_key;
using namespace latx_math_3d::vector_arithmetic;

constexpr char apostrophe = '\'';
constexpr char double_quote = '"';

// One Hall generator: order (negative for improper rotations), axis
// character, principal direction of a diagonal axis and translation characters.
struct Hall_Gener_Type {
  int Gen_Order = 0;
  char Gen_Axis = ' ';
  char Gen_Dir = ' ';
  std::string Gen_Transl = std::string(3, ' ');
};

// A matrix from its rows.
constexpr mat3<int> from_rows(std::array<int, 9> r) { return {{r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]}}; }

struct axis_matrix {
  mat3<int> rotation;
  int order;
  char axis;
  char direction;
};

// The recognised rotations; within each order they are tried in this order.
const std::array<axis_matrix, 19> axis_matrices{{
    {from_rows({1, 0, 0, 0, -1, 0, 0, 0, -1}), 2, 'x', ' '},           // x,-y,-z
    {from_rows({-1, 0, 0, 0, 1, 0, 0, 0, -1}), 2, 'y', ' '},           // -x,y,-z
    {from_rows({-1, 0, 0, 0, -1, 0, 0, 0, 1}), 2, 'z', ' '},           // -x,-y,z
    {from_rows({-1, 0, 0, 0, 0, -1, 0, -1, 0}), 2, apostrophe, 'x'},   // -x,-z,-y
    {from_rows({0, 0, -1, 0, -1, 0, -1, 0, 0}), 2, apostrophe, 'y'},   // -z,-y,-x
    {from_rows({0, -1, 0, -1, 0, 0, 0, 0, -1}), 2, apostrophe, 'z'},   // -y,-x,-z
    {from_rows({-1, 0, 0, 0, 0, 1, 0, 1, 0}), 2, double_quote, 'x'},   // -x,z,y
    {from_rows({0, 0, 1, 0, -1, 0, 1, 0, 0}), 2, double_quote, 'y'},   // z,-y,x
    {from_rows({0, 1, 0, 1, 0, 0, 0, 0, -1}), 2, double_quote, 'z'},   // y,x,-z
    {from_rows({1, 0, 0, 0, 0, -1, 0, 1, -1}), 3, 'x', ' '},           // x,-z,y-z
    {from_rows({-1, 0, 1, 0, 1, 0, -1, 0, 0}), 3, 'y', ' '},           // -x+z,y,-x
    {from_rows({0, -1, 0, 1, -1, 0, 0, 0, 1}), 3, 'z', ' '},           // -y,x-y,z
    {from_rows({0, 0, 1, 1, 0, 0, 0, 1, 0}), 3, '*', ' '},             // z,x,y
    {from_rows({1, 0, 0, 0, 0, -1, 0, 1, 0}), 4, 'x', ' '},            // x,-z,y
    {from_rows({0, 0, 1, 0, 1, 0, -1, 0, 0}), 4, 'y', ' '},            // z,y,-x
    {from_rows({0, -1, 0, 1, 0, 0, 0, 0, 1}), 4, 'z', ' '},            // -y,x,z
    {from_rows({1, 0, 0, 0, 1, -1, 0, 1, 0}), 6, 'x', ' '},            // x,y-z,y
    {from_rows({0, 0, 1, 0, 1, 0, -1, 0, 1}), 6, 'y', ' '},            // z,y,-x+z
    {from_rows({1, -1, 0, 1, 0, 0, 0, 0, 1}), 6, 'z', ' '},            // x-y,x,z
}};

// Translation letters in the order tried, vectors in twelfths.
struct translation_letter {
  char letter;
  vec3<int> t;
};
constexpr std::array<translation_letter, 8> translation_letters{{
    {'n', {6, 6, 6}}, {'a', {6, 0, 0}}, {'b', {0, 6, 0}}, {'c', {0, 0, 6}},
    {'d', {3, 3, 3}}, {'u', {3, 0, 0}}, {'v', {0, 3, 0}}, {'w', {0, 0, 3}},
}};

// Centring vectors of a lattice letter, in twelfths, in the order tried.
std::vector<vec3<int>> centring_twelfths(char letter) {
  switch (letter) {
    case 'A': return {{0, 6, 6}};
    case 'B': return {{6, 0, 6}};
    case 'C': return {{6, 6, 0}};
    case 'I': return {{6, 6, 6}};
    case 'R': return {{8, 4, 4}, {4, 8, 8}};
    case 'F': return {{6, 6, 0}, {6, 0, 6}, {0, 6, 6}};
    default: return {};
  }
}

constexpr int max_generators = 4;

bool is_recognised(const mat3<int>& r) {
  return std::any_of(axis_matrices.begin(), axis_matrices.end(), [&](const axis_matrix& a) {
    return r == a.rotation || r == negated(a.rotation);
  });
}

int sum(const vec3<int>& t) { return t[0] + t[1] + t[2]; }

// The translation with the smallest component sum among t and t less each
// centring vector (components reduced into 0..11); an earlier one wins a tie.
vec3<int> reduced_by_centring(const vec3<int>& t, char lattice) {
  vec3<int> best = t;
  for (const vec3<int>& v : centring_twelfths(lattice)) {
    const vec3<int> c = reduced(t - v);
    if (sum(c) < sum(best)) best = c;
  }
  return best;
}

// Spells the translation t (twelfths) in up to three letters from position
// first of chars; a remainder that no letter covers is dropped.
void spell_translation(vec3<int> t, std::string& chars, int first) {
  for (int pos = first; pos < 3 && sum(t) != 0; ++pos) {
    const auto fits = std::find_if(translation_letters.begin(), translation_letters.end(), [&](const auto& l) {
      return l.t[0] <= t[0] && l.t[1] <= t[1] && l.t[2] <= t[2];
    });
    if (fits == translation_letters.end()) return;
    chars[pos] = fits->letter;
    for (int i = 0; i < 3; ++i) t[i] -= fits->t[i];
  }
}

// Writes a screw digit for a 3- or 6-fold rotation about x, y or z whose
// translation lies along its axis, and takes that component off t.
void screw_digit(int order, char axis, vec3<int>& t, std::string& chars) {
  if ((order != 3 && order != 6) || axis < 'x' || axis > 'z') return;
  const int along = axis - 'x';
  for (int i = 0; i < 3; ++i)
    if (i != along && t[i] != 0) return;
  const int v = t[along];
  char digit = ' ';
  if (order == 3) digit = v == 4 ? '1' : v == 8 ? '2' : ' ';
  else digit = v == 2 ? '1' : v == 4 ? '2' : v == 8 ? '4' : v == 10 ? '5' : ' ';
  if (digit == ' ') return;
  chars[0] = digit;
  t[along] = 0;
}

// Counters by absolute order of the first n recognised rotations.
struct order_counts {
  std::array<int, 7> c{};
  int& operator[](int order) { return c[std::abs(order)]; }
};

order_counts count_orders(const std::vector<Sym_Oper_Type>& ops, int n) {
  order_counts counts;
  for (int j = 0; j < n; ++j)
    if (ops[j].Rot_Mat != mat3<int>{}) ++counts[axes_rotation(ops[j].Rot_Mat)];
  return counts;
}

// Moves the recognised operators to the front, highest order first; returns their number.
int sort_by_order(std::vector<Sym_Oper_Type>& ops, order_counts& counts) {
  int p = 0;
  for (int k = 6; k >= 1; --k) {
    if (counts[k] == 0) continue;
    for (std::size_t j = 0; j < ops.size(); ++j)
      if (ops[j].Rot_Mat != mat3<int>{} && std::abs(axes_rotation(ops[j].Rot_Mat)) == k) std::swap(ops[j], ops[p++]);
  }
  return p;
}

// The candidate generator of an operator: order, axis and translation characters.
Hall_Gener_Type classify(const Sym_Oper_Type& op, char lattice) {
  Hall_Gener_Type g;
  g.Gen_Order = axes_rotation(op.Rot_Mat);
  for (const axis_matrix& a : axis_matrices) {
    if (a.order != std::abs(g.Gen_Order)) continue;
    if (op.Rot_Mat == (g.Gen_Order > 0 ? a.rotation : negated(a.rotation))) {
      g.Gen_Axis = a.axis;
      g.Gen_Dir = a.direction;
      break;
    }
  }
  vec3<int> t = reduced_by_centring(reduced(twelfths(op.Transl)), lattice);
  screw_digit(std::abs(g.Gen_Order), g.Gen_Axis, t, g.Gen_Transl);
  spell_translation(t, g.Gen_Transl, 0);
  return g;
}

// True when the operator is taken as a Hall generator of a group with R
// recognised operators and the order counts c.
bool is_selected(const Hall_Gener_Type& g, int R, order_counts& c) {
  const int n = std::abs(g.Gen_Order);
  const char a = g.Gen_Axis;
  const bool diagonal = a == apostrophe || a == double_quote;
  if (R == 1) return true;
  if (c[6] > 0 && n == 6) return a == 'z';
  if (c[6] > 0 && n == 2) return diagonal && g.Gen_Dir == 'z';
  if (c[4] > 0) return (n == 4 && a == 'z') || (n == 3 && a == '*') || (n == 2 && a == 'x');
  if (c[3] > 0) return (n == 3 && (a == 'z' || a == '*')) || (n == 2 && (a == 'z' || a == 'x' || diagonal));
  if (c[3] == 0 && c[4] == 0 && c[6] == 0 && c[2] > 0 && n == 2) return a == 'z' || a == 'x';
  return false;
}

// Of an apostrophe and a double-quote record, keeps the double quote unless
// the apostrophe axis is the diagonal perpendicular to z.
void drop_second_diagonal(std::vector<Hall_Gener_Type>& gens) {
  if (gens.size() <= 1) return;
  int y = -1;
  int z = -1;
  for (int k = 0; k < static_cast<int>(gens.size()); ++k) {
    if (gens[k].Gen_Axis == apostrophe) y = k;
    if (gens[k].Gen_Axis == double_quote) z = k;
  }
  if (y < 0 || z < 0) return;
  gens.erase(gens.begin() + (gens[y].Gen_Dir == 'z' ? z : y));
}

int abs_order(const Hall_Gener_Type& g) { return std::abs(g.Gen_Order); }

// Moves record from to position to (0-based, to > from), the records between moving up.
void move_back(std::vector<Hall_Gener_Type>& gens, int from, int to) {
  std::rotate(gens.begin() + from, gens.begin() + from + 1, gens.begin() + to + 1);
}

// Puts the two leading records in the Hall order: higher order first, z first on a tie.
void order_leading_pair(std::vector<Hall_Gener_Type>& gens, int W, int U) {
  if (W < U || (W == U && gens[1].Gen_Axis == 'z')) std::swap(gens[0], gens[1]);
}

void order_records(std::vector<Hall_Gener_Type>& gens) {
  if (gens.size() == 2) {
    order_leading_pair(gens, abs_order(gens[0]), abs_order(gens[1]));
  } else if (gens.size() == 3) {
    if (abs_order(gens[0]) == 1 || abs_order(gens[0]) == 3) move_back(gens, 0, 2);
    const int W = abs_order(gens[0]);
    if (abs_order(gens[1]) == 1 || abs_order(gens[1]) == 3) std::swap(gens[1], gens[2]);
    order_leading_pair(gens, W, abs_order(gens[1]));
  } else if (gens.size() == 4) {
    for (int pos = 0; pos < 3; ++pos)
      if (abs_order(gens[pos]) == 1) move_back(gens, pos, 3);
    for (int pos = 0; pos < 2; ++pos)
      if (abs_order(gens[pos]) == 3) move_back(gens, pos, 2);
    order_leading_pair(gens, abs_order(gens[0]), abs_order(gens[1]));
  }
}

// The axis character written for record k (from 1), or none.
bool axis_written(const std::vector<Hall_Gener_Type>& gens, int k) {
  const Hall_Gener_Type& g = gens[k - 1];
  const int n = abs_order(g);
  switch (k) {
    case 1: return g.Gen_Axis != 'z';
    case 2:
      if (n == 1) return false;
      if (n != 2) return true;
      if (abs_order(gens[0]) == 2 || abs_order(gens[0]) == 4) return g.Gen_Axis != 'x';
      if (abs_order(gens[0]) == 3 || abs_order(gens[0]) == 6) return g.Gen_Axis != apostrophe;
      return false;
    case 3: return n != 3 && n != 1;
    default: return false;
  }
}

std::string composed(std::string hall, const std::vector<Hall_Gener_Type>& gens) {
  for (int k = 1; k <= static_cast<int>(gens.size()); ++k) {
    const Hall_Gener_Type& g = gens[k - 1];
    hall += ' ' + std::to_string(g.Gen_Order);
    if (axis_written(gens, k) && g.Gen_Axis != ' ') hall += g.Gen_Axis;
    hall += trim(g.Gen_Transl);
  }
  // A centric lattice part carries the inversion, so one improper generator
  // may be written proper; an acentric text keeps every sign.
  if (hall.front() == '-' && std::count(hall.begin(), hall.end(), '-') > 1) hall.erase(hall.rfind('-'), 1);
  return hall;
}

// The settings-table row whose Hall symbol is the first 16 characters of hall; 0 when none.
int table_row(const std::string& hall) { return tables::spgr_row_of_hall(std::string_view(hall).substr(0, 16), true); }

// A Hall symbol as the record's 16-character field holds it: acentric ones
// after a blank where the blank leaves room ("P 32 2c (0 0 -1)" fills the
// field without it); empty for a text longer than the field, whose first 16
// characters would name another group or none (" P 2b 2bc 3auv -1b").
std::string field_hall(std::string_view hall_text) {
  constexpr std::size_t width = 16;
  std::string hall = trim(latx_string_utilities::adjustl(hall_text));
  if (hall.size() > width) return {};
  if (hall.front() != '-' && hall.size() < width) hall.insert(0, " ");
  return hall;
}

// Centring vectors of a lattice letter, null vector first; for Z those of the
// record; none for an unknown letter.
std::vector<vec3<float>> centring_of(const Space_Group_Type& SpG, char lattice) {
  using internal::vector_a, internal::vector_b, internal::vector_c, internal::vector_i, internal::vector_r1,
      internal::vector_r2;
  const vec3<float> null{};
  switch (lattice) {
    case 'P': return {null};
    case 'A': return {null, vector_a};
    case 'B': return {null, vector_b};
    case 'C': return {null, vector_c};
    case 'I': return {null, vector_i};
    case 'R': return {null, vector_r1, vector_r2};
    case 'F': return {null, vector_c, vector_b, vector_a};
    default: break;
  }
  std::vector<vec3<float>> vectors;
  if (SpG.Latt_trans.allocated())
    for (int j = SpG.Latt_trans.lbound(2); j <= SpG.Latt_trans.ubound(2) && j <= SpG.Num_Latt; ++j)
      vectors.push_back({SpG.Latt_trans(1, j), SpG.Latt_trans(2, j), SpG.Latt_trans(3, j)});
  return vectors;
}

// The key of the record's group: the reduced set, its inversion partners and
// the centring of its lattice.
internal::group_key key_of_record(const Space_Group_Type& SpG, const std::vector<Sym_Oper_Type>& reduced_set) {
  const char lattice = SpG.Latt_Symb.empty() ? ' ' : SpG.Latt_Symb.front();
  const std::vector<vec3<float>> centring = centring_of(SpG, lattice);
  if (centring.empty()) return {};
  std::vector<Sym_Oper_Type> ops = reduced_set;
  if (SpG.Centre_Kind != 1)
    for (const Sym_Oper_Type& op : reduced_set)
      ops.push_back(internal::inversion_partner(op, SpG.Centre_Kind, SpG.Centre_Pos));
  return internal::key_of_group(ops, centring);
}

}  // namespace

namespace internal {

void fill_from_setting(Space_Group_Type& SpG, int h) {
  const tables::Spgr_Row_View s = tables::spgr_row(h);
  SpG.SG_Num = s.Spg_Num;
  assign_text(SpG.HM_Symb, s.Spg_HM);
  assign_text(SpG.Hall_Symb, s.Spg_Hall);
  std::string laue = SpG.Laue_Symb, point_group = SpG.PG_Symb;
  get_laue_str(s.Laue_Num, laue);
  get_pointgroup_str(s.PG_Num, point_group);
  assign_text(SpG.Laue_Symb, laue);
  assign_text(SpG.PG_Symb, point_group);
  assign_text(SpG.Setting_Choice, s.Setting_Code);
  for (int i = 1; i <= 3; ++i) {
    SpG.Asym_Unit(i, 1) = static_cast<float>(s.Asu_24[i - 1]) / 24.0f;
    SpG.Asym_Unit(i, 2) = static_cast<float>(s.Asu_24[i + 2]) / 24.0f;
  }
}

int hallsymb_and_setting(Space_Group_Type& SpG, std::string* Hall) {
  const int n = std::clamp(SpG.Num_Red_Ops, 0, SpG.SymOp.allocated() ? SpG.SymOp.ubound(1) : 0);
  std::vector<Sym_Oper_Type> ops(SpG.SymOp.begin(), SpG.SymOp.begin() + n);
  const char lattice = SpG.Latt_Symb.empty() ? ' ' : SpG.Latt_Symb.front();
  const std::string lattice_part = (SpG.Centre_Kind == 2 ? "-" : "") + std::string(1, lattice);
  const group_key key = key_of_record(SpG, ops);
  std::vector<Hall_Gener_Type> gens;
  if (SpG.Centre_Kind == 0) {
    vec3<int> t{};
    for (int i = 0; i < 3; ++i) t[i] = static_cast<int>(std::lround(24.0f * SpG.Centre_Pos[i]));
    Hall_Gener_Type inversion{-1, 'z', ' ', std::string(3, ' ')};
    spell_translation(reduced_by_centring(t, lattice), inversion.Gen_Transl, 0);
    gens.push_back(inversion);
  }
  for (Sym_Oper_Type& op : ops)
    if (!is_recognised(op.Rot_Mat)) op.Rot_Mat = mat3<int>{};
  order_counts counts = count_orders(ops, n);
  const int R = sort_by_order(ops, counts);
  if (R == 0) gens.push_back({1, 'z', ' ', std::string(3, ' ')});
  counts = count_orders(ops, R);
  if (counts[6] != 0) counts[3] = 0;
  for (int j = 0; j < R; ++j) {
    if (counts[axes_rotation(ops[j].Rot_Mat)] == 0) continue;
    const Hall_Gener_Type g = classify(ops[j], lattice);
    if (!is_selected(g, R, counts)) continue;
    if (R != 1 && static_cast<int>(gens.size()) == max_generators) {
      set_err_symm(" Error in generators");
      return 0;
    }
    gens.push_back(g);
  }
  drop_second_diagonal(gens);
  order_records(gens);
  std::string hall = composed(lattice_part, gens);
  const int by_text = table_row(hall);
  if (hall.front() != '-') hall.insert(0, " ");
  // The row whose group the record holds names it, whatever the text composed.
  const int row = setting_of_group(key, lattice, by_text);
  if (row > 0) {
    fill_from_setting(SpG, row);
    assign_text(SpG.Hall_Symb, field_hall(tables::spgr_row(row).Spg_Hall));
  } else {
    assign_text(SpG.Hall_Symb, !key.empty() && key_of_hall(hall) == key ? field_hall(hall) : std::string());
    assign_text(SpG.HM_Symb, "Unknown");
    assign_text(SpG.Setting_Choice, "User-provided generators ");
  }
  if (Hall) latx_string_utilities::set_text(*Hall, hall);
  return row;
}

}  // namespace internal

void get_hallsymb_from_gener(Space_Group_Type& SpG, std::string* Hall) { internal::hallsymb_and_setting(SpG, Hall); }

}  // namespace latx_crystallographic_symmetry
