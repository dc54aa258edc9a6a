// Search of reflection conditions: for every classical condition, whether the
// group makes all of the reflections that the condition forbids absent and
// holds the glide plane or screw axis that the condition names, and the
// numbered listing of the conditions that hold.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"

namespace latx_reflections_utilities {

namespace {

// The texts of the conditions, rows 1 to 62: the zonal conditions of rows 7
// to 39 and 59 to 60, the serial ones of rows 40 to 58 and 61 to 62. Rows 59
// to 62 are the glide planes and screw axes along the face diagonals of a
// centred cell of a tetragonal group (C 4 2 21, C -4 2b), whose glide or screw
// part is half the lattice vector (a+b)/2.
constexpr std::string_view condition_texts[ref_cond_rows] = {
    "(h k l)    h+k=2n : xy0 centred face (C)",                                          // 1
    "(h k l)    k+l=2n : 0yz centred face (A)",                                          // 2
    "(h k l)    h+l=2n : x0z centred face (B)",                                          // 3
    "(h k l)  h+k+l=2n : body centred (I)",                                              // 4
    "(h k l)  h,k,l same parity: all-face centred (F)",                                  // 5
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",                                    // 6
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",                 // 7
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",                 // 8
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",          // 9
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",         // 10
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",                 // 11
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",                 // 12
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",          // 13
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",         // 14
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",                 // 15
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",                 // 16
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",          // 17
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",         // 18
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",               // 19
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",               // 20
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",               // 21
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",               // 22
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",               // 23
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",               // 24
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",              // 25
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",              // 26
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",              // 27
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",              // 28
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",  // 29
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",              // 30
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",  // 31
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",              // 32
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",  // 33
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",              // 34
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",  // 35
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",              // 36
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",  // 37
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",              // 38
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",  // 39
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",                // 40
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",                // 41
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",                // 42
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",                // 43
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",                // 44
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",                // 45
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",                // 46
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",                // 47
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",                // 48
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",                // 49
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",                // 50
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",                // 51
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",           // 52
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",           // 53
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",           // 54
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",           // 55
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",           // 56
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",           // 57
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",           // 58
    "(  h  h  l)     h=2n : (1-10) glide plane with (a+b)/4 translation",                // 59
    "(  h -h  l)     h=2n : (110)  glide plane with (a-b)/4 translation",                // 60
    "(h h 0)      h=2n : screw axis // [110] with (a+b)/4 translation (21)",             // 61
    "(h -h 0)     h=2n : screw axis // [1-10] with (a-b)/4 translation (21)",            // 62
};

constexpr int running_limit = 6;  // every running index of a trial set takes -6..6

bool odd(int x) { return x % 2 != 0; }
bool not_4n(int x) { return x % 4 != 0; }
bool not_3n(int x) { return x % 3 != 0; }
bool not_6n(int x) { return x % 6 != 0; }

// The text begins with the literal.
bool begins(std::string_view text, std::string_view literal) {
  return text.substr(0, literal.size()) == literal;
}

// The groups for which a condition is tested. The d glides normal to the
// axes are tested in tetragonal groups too: an F cell of one has them
// (F -4 d 2, the F cell of I -4 2 d). The glide planes and screw axes along
// the face diagonals of rows 59 to 62 are tested in tetragonal groups alone:
// in a cubic group their absences are those of the F centring, and the
// listing would name two of the six diagonals.
enum class tested_for { all, mtoc, moc, otc, tc, t, c, h, h6 };

bool applies(tested_for kind, const Space_Group_Type& group) {
  const std::string_view sys = group.Cryst_Sys;
  const bool mono = begins(sys, "Monoclinic");
  const bool tetra = begins(sys, "Tetragonal");
  const bool ortho = begins(sys, "Orthorhombic");
  const bool cubic = begins(sys, "Cubic");
  const bool hexa = begins(group.Bravais_Symb, "h");
  switch (kind) {
    case tested_for::all:
      return true;
    case tested_for::mtoc:
      return mono || tetra || ortho || cubic;
    case tested_for::moc:
      return mono || ortho || cubic;
    case tested_for::otc:
      return ortho || tetra || cubic;
    case tested_for::tc:
      return tetra || cubic;
    case tested_for::t:
      return tetra;
    case tested_for::c:
      return cubic;
    case tested_for::h:
      return hexa;
    case tested_for::h6:
      return hexa && begins(group.Laue_Symb, "6/m");
  }
  return false;
}

// Conditions whose trial set is spanned by two running indices i, j: those of
// a glide plane, the reflections of its zone.
struct zonal_condition {
  int row;
  tested_for kind;
  vec3<int> (*index)(int i, int j);
  bool (*forbidden)(int i, int j);
};

// Conditions along one direction of reciprocal space, i times the direction:
// those of a screw axis of the given order. Rows first..last share the trial set.
struct serial_condition {
  int first;
  int last;
  tested_for kind;
  vec3<int> direction;
  int order;
  bool (*forbidden)(int i);
};

vec3<int> zone_0kl(int i, int j) { return {0, i, j}; }
vec3<int> zone_h0l(int i, int j) { return {i, 0, j}; }
vec3<int> zone_hk0(int i, int j) { return {i, j, 0}; }
vec3<int> zone_h_mh_l(int i, int j) { return {i, -i, j}; }
vec3<int> zone_mh_0_l(int i, int j) { return {-i, 0, j}; }
vec3<int> zone_hhl(int i, int j) { return {i, i, j}; }
vec3<int> zone_m2h_h_l(int i, int j) { return {-2 * i, i, j}; }
vec3<int> zone_h_m2h_l(int i, int j) { return {i, -2 * i, j}; }
vec3<int> zone_hkk(int i, int j) { return {i, j, j}; }
vec3<int> zone_hkh(int i, int j) { return {i, j, i}; }
vec3<int> zone_hk_mk(int i, int j) { return {i, j, -j}; }
vec3<int> zone_mh_k_h(int i, int j) { return {-i, j, i}; }

bool first_odd(int i, int) { return odd(i); }
bool second_odd(int, int j) { return odd(j); }
bool sum_odd(int i, int j) { return odd(i + j); }
bool sum_not_4n(int i, int j) { return not_4n(i + j); }
bool twice_first_plus_second_not_4n(int i, int j) { return not_4n(2 * i + j); }
bool first_plus_twice_second_not_4n(int i, int j) { return not_4n(i + 2 * j); }

constexpr zonal_condition zonal_conditions[] = {
    {7, tested_for::mtoc, zone_0kl, first_odd},
    {8, tested_for::mtoc, zone_0kl, second_odd},
    {9, tested_for::mtoc, zone_0kl, sum_odd},
    {10, tested_for::otc, zone_0kl, sum_not_4n},
    {11, tested_for::mtoc, zone_h0l, first_odd},
    {12, tested_for::mtoc, zone_h0l, second_odd},
    {13, tested_for::mtoc, zone_h0l, sum_odd},
    {14, tested_for::otc, zone_h0l, sum_not_4n},
    {15, tested_for::mtoc, zone_hk0, first_odd},
    {16, tested_for::mtoc, zone_hk0, second_odd},
    {17, tested_for::mtoc, zone_hk0, sum_odd},
    {18, tested_for::otc, zone_hk0, sum_not_4n},
    {19, tested_for::h, zone_h_mh_l, second_odd},
    {20, tested_for::h, zone_0kl, second_odd},
    {21, tested_for::h, zone_mh_0_l, second_odd},
    {22, tested_for::h, zone_hhl, second_odd},
    {23, tested_for::h, zone_m2h_h_l, second_odd},
    {24, tested_for::h, zone_h_m2h_l, second_odd},
    {25, tested_for::all, zone_hhl, second_odd},
    {26, tested_for::all, zone_hkk, first_odd},
    {27, tested_for::all, zone_hkh, second_odd},
    {28, tested_for::tc, zone_hhl, second_odd},
    {29, tested_for::tc, zone_hhl, twice_first_plus_second_not_4n},
    {30, tested_for::tc, zone_h_mh_l, second_odd},
    {31, tested_for::tc, zone_h_mh_l, twice_first_plus_second_not_4n},
    {32, tested_for::c, zone_hkk, first_odd},
    {33, tested_for::c, zone_hkk, first_plus_twice_second_not_4n},
    {34, tested_for::c, zone_hk_mk, first_odd},
    {35, tested_for::c, zone_hk_mk, first_plus_twice_second_not_4n},
    {36, tested_for::c, zone_hkh, second_odd},
    {37, tested_for::c, zone_hkh, twice_first_plus_second_not_4n},
    {38, tested_for::c, zone_mh_k_h, second_odd},
    {39, tested_for::c, zone_mh_k_h, twice_first_plus_second_not_4n},
    {59, tested_for::t, zone_hhl, first_odd},
    {60, tested_for::t, zone_h_mh_l, first_odd},
};

constexpr vec3<int> along_a{1, 0, 0}, along_b{0, 1, 0}, along_c{0, 0, 1}, along_ab{1, 1, 0}, along_a_mb{1, -1, 0};

constexpr serial_condition serial_conditions[] = {
    {40, 40, tested_for::mtoc, along_a, 2, odd},     {41, 41, tested_for::c, along_a, 4, odd},
    {42, 43, tested_for::c, along_a, 4, not_4n},     {44, 44, tested_for::mtoc, along_b, 2, odd},
    {45, 45, tested_for::c, along_b, 4, odd},        {46, 47, tested_for::c, along_b, 4, not_4n},
    {48, 48, tested_for::moc, along_c, 2, odd},      {49, 49, tested_for::tc, along_c, 4, odd},
    {50, 51, tested_for::tc, along_c, 4, not_4n},    {52, 52, tested_for::h, along_c, 6, odd},
    {53, 54, tested_for::h, along_c, 3, not_3n},     {55, 56, tested_for::h6, along_c, 6, not_3n},
    {57, 58, tested_for::h6, along_c, 6, not_6n},    {61, 61, tested_for::t, along_ab, 2, odd},
    {62, 62, tested_for::t, along_a_mb, 2, odd},
};

// The integral conditions: the reflections of the box -6..6 that each forbids.
bool breaks_integral(int row, int h, int k, int l) {
  switch (row) {
    case 1:
      return odd(h + k);
    case 2:
      return odd(k + l);
    case 3:
      return odd(h + l);
    case 4:
      return odd(h + k + l);
    case 5:
      return !((!odd(h) && !odd(k) && !odd(l)) || (odd(h) && odd(k) && odd(l)));
    default:
      return not_3n(-h + k + l);
  }
}

bool integral_holds(int row, const Space_Group_Type& group) {
  for (int h = -running_limit; h <= running_limit; ++h)
    for (int k = -running_limit; k <= running_limit; ++k)
      for (int l = -running_limit; l <= running_limit; ++l)
        if (breaks_integral(row, h, k, l) && !hkl_absenti({h, k, l}, group)) return false;
  return true;
}

// A reflection of a trial set, and whether the condition forbids it.
struct trial {
  vec3<int> h;
  bool forbidden;
};

std::vector<trial> zonal_trials(const zonal_condition& c) {
  std::vector<trial> trials;
  for (int i = -running_limit; i <= running_limit; ++i)
    for (int j = -running_limit; j <= running_limit; ++j) trials.push_back({c.index(i, j), c.forbidden(i, j)});
  return trials;
}

std::vector<trial> serial_trials(const serial_condition& c) {
  std::vector<trial> trials;
  for (int i = -running_limit; i <= running_limit; ++i)
    trials.push_back({{i * c.direction[0], i * c.direction[1], i * c.direction[2]}, c.forbidden(i)});
  return trials;
}

bool forbidden_all_absent(const std::vector<trial>& trials, const Space_Group_Type& group) {
  for (const trial& t : trials)
    if (t.forbidden && !hkl_absenti(t.h, group)) return false;
  return true;
}

int trace(const mat3<int>& r) { return r(1, 1) + r(2, 2) + r(3, 3); }

// A crystallographic rotation is known by its determinant and trace: a
// mirror has det -1 and trace 1; a proper rotation of order 2, 3, 4 or 6 has
// det 1 and trace -1, 0, 1 or 2.
bool is_mirror(const mat3<int>& r) { return latx_math_3d::determ_a_i(r) == -1 && trace(r) == 1; }

bool is_rotation_of_order(const mat3<int>& r, int order) {
  const int traces[] = {0, 0, -1, 0, 1, 0, 2};
  return latx_math_3d::determ_a_i(r) == 1 && trace(r) == traces[order];
}

// The group holds an operator (R, t), a lattice translation added, of the
// kind that the condition names whose own phases make exactly the forbidden
// reflections of the trial set absent: R keeps every reflection of the set,
// and h.t is not an integer for the forbidden ones alone. The absences alone
// do not tell the element: in P 1 21/c 1 the c glide makes 00l with l odd
// absent, as a 21 axis along c would; in C 1 2/c 1 the centring makes h0l
// with h odd absent, as an a glide would.
template <class Kind>
bool element_present(const std::vector<trial>& trials, const Space_Group_Type& group, Kind of_kind) {
  for (int n = 1; n <= group.Multiplicity; ++n) {
    const Sym_Oper_Type& op = group.SymOp(n);
    if (!of_kind(op.Rot_Mat)) continue;
    bool fits = true;
    for (const trial& t : trials) {
      const float phase = op.Transl[0] * float(t.h[0]) + op.Transl[1] * float(t.h[1]) + op.Transl[2] * float(t.h[2]);
      const bool absent_by_op = std::abs(phase - std::round(phase)) > refl_tolerance;
      if (hr_i(t.h, op.Rot_Mat) != t.h || absent_by_op != t.forbidden) {
        fits = false;
        break;
      }
    }
    if (fits) return true;
  }
  return false;
}

bool zonal_holds(const zonal_condition& c, const Space_Group_Type& group) {
  const std::vector<trial> trials = zonal_trials(c);
  return forbidden_all_absent(trials, group) && element_present(trials, group, is_mirror);
}

bool serial_holds(const serial_condition& c, const Space_Group_Type& group) {
  const std::vector<trial> trials = serial_trials(c);
  return forbidden_all_absent(trials, group) &&
         element_present(trials, group, [&](const mat3<int>& r) { return is_rotation_of_order(r, c.order); });
}

// The four heading lines of a section.
void write_heading(int unit, std::string_view title, std::string_view underline) {
  runtime_io::write_list(unit, " ");
  runtime_io::write_list(unit, title);
  runtime_io::write_list(unit, underline);
  runtime_io::write_list(unit, " ");
}

void write_condition(int unit, int row) {
  runtime_io::write_formatted(unit, "(5X,A,I2,2A)", "#", row, ": ", ref_cond_table(row));
}

void prepare_table() {
  if (ref_cond_ready) return;
  init_ref_cond();
  ref_cond_ready = true;
}

void write_all_sections(const Space_Group_Type& group, int unit) {
  integral_conditions(group, unit);
  glide_planes_conditions(group, unit);
  screw_axis_conditions(group, unit);
}

// The scratch file of the listing: in the system's temporary folder, named for
// the process, so that the working folder is never written and two programs
// never share it.
std::string scratch_name() {
  std::error_code ignored;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ignored);
  if (folder.empty()) folder = ".";
  return (folder / ("search_extin_" + std::to_string(::getpid()) + ".tmp")).string();
}
constexpr std::size_t read_buffer_width = 132;

// The text cut or blank-padded to width.
std::string fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

void init_ref_cond() {
  for (int row = 1; row <= ref_cond_rows; ++row)
    ref_cond_table(row) = fitted(std::string(condition_texts[row - 1]), 80);
}

void integral_conditions(const Space_Group_Type& group, std::optional<int> unit) {
  if (!unit) return;
  write_heading(*unit, " >>> Integral reflections conditions for centred lattices:",
                "----------------------------------------------------------");
  bool any = false;
  for (int row = 1; row <= 6; ++row)
    if (integral_holds(row, group)) {
      write_condition(*unit, row);
      any = true;
    }
  if (!any) runtime_io::write_list(*unit, "     =====>>> no general reflection condition");
}

void glide_planes_conditions(const Space_Group_Type& group, std::optional<int> unit) {
  if (!unit) return;
  write_heading(*unit, " >>> Zonal reflections conditions for glide planes:",
                "---------------------------------------------------");
  bool any = false;
  for (const zonal_condition& c : zonal_conditions)
    if (applies(c.kind, group) && zonal_holds(c, group)) {
      write_condition(*unit, c.row);
      any = true;
    }
  if (!any) runtime_io::write_list(*unit, "     =====>>> no zonal reflection condition");
}

void screw_axis_conditions(const Space_Group_Type& group, std::optional<int> unit) {
  if (!unit) return;
  write_heading(*unit, " >>> Serial reflections conditions for screw axes:",
                "---------------------------------------------------");
  bool any = false;
  for (const serial_condition& c : serial_conditions)
    if (applies(c.kind, group) && serial_holds(c, group)) {
      for (int row = c.first; row <= c.last; ++row) write_condition(*unit, row);
      any = true;
    }
  if (!any) runtime_io::write_list(*unit, "     =====>>> no serial reflection condition");
}

void search_extinctions_iunit(const Space_Group_Type& group, int unit) {
  prepare_table();
  write_all_sections(group, unit);
}

void search_extinctions_file(const Space_Group_Type& group, int& nlines,
                             latx::barray1<std::string>& filevar) {
  for (std::string& line : filevar) line.clear();
  nlines = 0;
  prepare_table();
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, scratch_name()) != runtime_iostat::iostat_ok) return;
  write_all_sections(group, unit);
  runtime_units::rewind(unit);
  latx::vec1 lines(filevar);
  std::string record;
  while (nlines < lines.size() && runtime_units::read_line(unit, record) == runtime_iostat::iostat_ok) {
    ++nlines;
    latx_string_utilities::set_text(lines(nlines), fitted(record, read_buffer_width));
  }
  runtime_units::close(unit, "delete");
}

}  // namespace latx_reflections_utilities
