// Listings of the current operators: the detailed matrices with the geometric
// kind of each operator, the SHELX LATT and SYMM cards and the one-line form
// of the current group; and the star of the propagation vector.
#include <algorithm>
#include <cmath>
#include <vector>

#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;

namespace {

void out(std::string_view line) { sh::write_screen_and_log(lsu::trim(line)); }

// A listing asked for with no operators to list: said, and a request of the
// run that could not be met.
void refuse(std::string_view line) {
  out(line);
  calc_shell::count_refused_request();
}

mat3<float> real_rotation(const mat3<int>& r) {
  mat3<float> R{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) R(i, j) = float(r(i, j));
  return R;
}

}  // namespace

// An operator (R, t) of rotation order n repeated n times is the pure
// translation (I, w_n) with w_n = (1 + R + ... + R^(n-1)) t; w_n / n, its
// intrinsic part, is the screw or glide part of the operator, the rest of t
// only places its element. The kind follows from the rotation and whether
// that part is a lattice translation, wherever the element lies and
// whatever the signs of t (-x,y-1/2,-z is a 2_1 screw axis, -x+1/2,-y,-z an
// inversion centre at 1/4,0,0, -x+2/3,-x+y+1/3,-z+1/3 a pure twofold axis).
void classify_symm_op(std::string& kind, const mat3<float>& R, const vec3<float>& t) {
  constexpr float eps = 0.0001f;
  const float d = determinant_3x3(R);
  if (std::fabs(d - 1.0f) > eps && std::fabs(d + 1.0f) > eps) {
    out("  Mat_det: " + rf::format_line("(F5.2)", d));
    kind = lsu::fit_width("No valid symmetry operation", 64);
    return;
  }
  const auto is = [&](const mat3<float>& A, float diagonal) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        if (std::fabs(A(i, j) - (i == j ? diagonal : 0.0f)) >= eps) return false;
    return true;
  };
  // The order n of R and the sum of the translations of the powers of (R, t).
  int n = 0;
  mat3<float> power = R;
  vec3<float> sum = t;
  for (int k = 1; k <= 6 && n == 0; ++k) {
    if (is(power, 1.0f)) n = k;
    else {
      vec3<float> next = t;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) next[std::size_t(i - 1)] += R(i, j) * sum[std::size_t(j - 1)];
      sum = next;
      power = matrix_product_3x3(power, R);
    }
  }
  const bool lattice_part = std::all_of(sum.begin(), sum.end(), [&](float s) {
    const float w = n > 0 ? s / float(n) : 0.0f;
    return std::fabs(w - std::round(w)) < eps;
  });
  const bool proper = std::fabs(d - 1.0f) < eps;
  const char* k;
  if (is(R, 1.0f)) k = std::all_of(t.begin(), t.end(), [&](float c) { return std::fabs(c) < eps; }) ? "Identity" : "Pure translation";
  else if (is(R, -1.0f)) k = "Inversion";
  else if (proper) k = lattice_part ? "Pure rotation" : "Screw axis";
  else if (n == 2) k = lattice_part ? "Rotoinversion" : "Glide plane";  // a mirror or a glide plane
  else k = "Rotoinversion";
  kind = lsu::fit_width(k, 64);
}

void write_symm_op_mat() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "write_symm_op_mat");
  out("");
  out("");
  if (sh::flag("SPGR")) {
    out("  >>> SYMMETRY OPERATORS FOR: " + sh::listed_group_name() + " <<<");
    out("      --------------------------------------------");
  } else {
    out("  >>> SYMMETRY OPERATORS: <<<");
    out("      ------------------");
  }
  out("");
  if (cs::nb_symm_op < 1)
    return refuse("   No space group is defined and no SYMM line has given an operator: there is no operator to list.");
  // A group of more operators than the list holds is listed as far as it holds them, said.
  if (const int not_held = group_operators_not_held(); not_held > 0) {
    out("   !! The group has " + std::to_string(cs::nb_group_symm_op + not_held) + " operators: the first " +
        std::to_string(cs::nb_group_symm_op) + " are listed, the " + std::to_string(not_held) +
        " after them are not held !!");
    out("");
  }
  for (int k = 1; k <= cs::nb_symm_op; ++k) {
    const cs::Symm_Op_Entry& op = cs::symm_op_list(k);
    const mat3<float> R = real_rotation(op.rot);
    const vec3<float>& t = op.transl;
    std::string kind;
    classify_symm_op(kind, R, t);
    const float d = determinant_3x3(R);
    out("");
    out("   . SYMM #" + rf::format_line("(I3)", k) + ":    " + lsu::fit_width(op.text[0], 12) +
        lsu::fit_width(op.text[1], 12) + lsu::fit_width(op.text[2], 12) + "       ==> " + lsu::trim(kind));
    out("     _det = " + rf::format_line("(F5.2)", d));
    out("");
    if (cs::symm_op_as_text) {
      std::string line = "      * Matrix (r+t): ";
      for (int i = 1; i <= 3; ++i)
        line += "  " + rf::format_line("(3F4.0,2X,F6.3)", R(i, 1), R(i, 2), R(i, 3), t[std::size_t(i - 1)]);
      out(line);
    }
    out(" ");
    out("       > rotational part:");
    for (int i = 1; i <= 3; ++i)
      out(std::string(10, ' ') + "|" + rf::format_line("(3F9.4)", R(i, 1), R(i, 2), R(i, 3)) + " |");
    out("");
    out("       > translational part:");
    out(std::string(10, ' ') + rf::format_line("(3F9.4)", t[0], t[1], t[2]));
    out("");
    const char* labels[3] = {" new_x = ", " new_y = ", " new_z = "};
    for (int i = 1; i <= 3; ++i)
      out("     " + std::string(labels[i - 1]) +
          rf::format_line("(F9.4,A,F9.4,A,F9.4,A,F9.4)", R(i, 1), " * x  + ", R(i, 2), " * y  + ", R(i, 3),
                          " * z  + ", t[std::size_t(i - 1)]));
    out("");
  }
  if (calc_cifout::create_archive_mode) calc_cifout::write_CIF_file("SPACE_GROUP");
}

void write_SHELX_symm_card() {
  if (cs::debug_state.level_3) sh::write_debug_trace(3, "write_SHELX_symm_card");
  const auto& g = cs::current_space_group;
  // Without a group (none given, or a refused one) there is no card to give.
  if (g.Multiplicity < 1) return refuse("   No space group is defined: no LATT or SYMM card.");
  const int nlatt = SHELX_Lattice_Number ? SHELX_Lattice_Number() : 0;
  out("   LATT " + rf::format_line("(I6)", nlatt) + "     ! Bravais " + g.Latt_Symb.substr(0, 1) + " " +
      (g.Centre_Kind == 2 ? "(centric)" : g.Centre_Kind == 0 ? "(centric, -1 off the origin)" : "(acentric)"));
  for (const std::string& text : shelx_symm_operators(g)) out("   SYMM " + text);
}

void write_symm_on_one_line() {
  if (cs::debug_state.level_3) sh::write_debug_trace(3, "write_symm_on_one_line\t ");
  const auto& g = cs::current_space_group;
  out("");
  out("   Symmetry operators (for Symmetry Calculator [Tabulo]):");
  out("");
  // Without a group the line would read as that of P 1.
  if (g.Multiplicity < 1) return refuse("   No space group is defined: no operators.");
  std::string text;
  for (int k = 2; k <= g.Num_Red_Ops; ++k) text += lsu::trim(g.SymopSymb(k)) + ";";
  if (!text.empty()) text.pop_back();
  if (text.size() > 512) text.resize(512);
  // The line leaves out the identity, the inversion and the centrings: a
  // group of those alone (P -1, I -1) has none to write.
  out(text.empty() ? "   none (the identity, the inversion through the origin and the centrings are left out)" : "   " + text);
}

void star_K() {
  if (cs::debug_state.level_3) sh::write_debug_trace(3, "star_K");
  const vec3<float>& k = cs::current_qvec;
  out("");
  out(" * Qvect : " + rf::format_line("(3F8.4)", k[0], k[1], k[2]));
  out("");
  out("  > K star:");
  out("");
  // k is a vector of the reciprocal lattice, a row that the rotations act on
  // from the right (k R), as they act on Miller indices: R k, the action on
  // coordinates, gives another star wherever the axes are not orthogonal.
  std::vector<vec3<float>> star(std::size_t(std::max(cs::nb_symm_op, 0)));
  for (int i = 1; i <= cs::nb_symm_op; ++i) {
    const mat3<int>& R = cs::symm_op_list(i).rot;
    for (int c = 1; c <= 3; ++c)
      star[std::size_t(i - 1)][std::size_t(c - 1)] = k[0] * float(R(1, c)) + k[1] * float(R(2, c)) + k[2] * float(R(3, c));
  }
  for (int i = 1; i <= cs::nb_symm_op; ++i) {
    const vec3<float>& ki = star[std::size_t(i - 1)];
    bool repeat = false;
    for (int j = 1; j < i && !repeat; ++j) {
      const vec3<float>& kj = star[std::size_t(j - 1)];
      repeat = std::fabs(kj[0] - ki[0]) < 1e-4f && std::fabs(kj[1] - ki[1]) < 1e-4f && std::fabs(kj[2] - ki[2]) < 1e-4f;
    }
    if (repeat) continue;
    const std::string n = std::to_string(i);
    out(std::string(10, ' ') + "K" + n + std::string(3 - std::min<std::size_t>(3, n.size()), ' ') + " = [" +
        rf::format_line("(3(1X,F8.5))", ki[0], ki[1], ki[2]) + "]");
  }
  out("");
}

}  // namespace calc_calcs
