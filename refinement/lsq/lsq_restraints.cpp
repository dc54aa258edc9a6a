/*
 * Calculates the restrained quantities of the model and adds them to the normal equations as
 * weighted observations. For each phase, Soft_Restraints clears the counts and runs the distance,
 * angle and moment routines, which form a calculated value, a residual and a weight. They hand
 * derivatives by atom slot to add_atom_terms, which turns them into derivatives by refined
 * parameter through the atom's codes and adds them to lsq_state. Linear restraints need no
 * geometry: their coefficients are already the derivatives. The agreement figures of the soft
 * restraints gather as sums and become means at the end of each routine.
 */
#include "lsq_restraints.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "control_model.h"
#include "latx_math_general.h"
#include "lsq_state.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace lsq_restraints {

namespace {

using control_model::Atoms;
using control_model::Job_Options;
using control_model::Phases;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// The images of (x, y, z) of the 36 rotations.
constexpr std::array<const char*, 36> Rotation_Texts = {
    "x,y,z",    "-x,-y,z",   "-x,y,-z",   "x,-y,-z",  "z,x,y",     "z,-x,-y",  "-z,-x,y",    "-z,x,-y",
    "y,z,x",    "-y,z,-x",   "y,-z,-x",   "-y,-z,x",  "y,x,-z",    "-y,-x,-z", "y,-x,z",     "-y,x,z",
    "x,z,-y",   "-x,z,y",    "-x,-z,-y",  "x,-z,y",   "z,y,-x",    "z,-y,x",   "-z,y,x",     "-z,-y,-x",
    "x,y,z",    "-y,x-y,z",  "-x+y,-x,z", "-x,-y,z",  "y,-x+y,z",  "x-y,x,z",  "y,x,-z",     "x-y,-y,-z",
    "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"};

// Reads the text letter by letter: a sign is held until the next letter, which puts it in the
// column of that letter, and a comma starts the next row. "-x+y,-x,z" gives the rows (-1 1 0), (-1
// 0 0) and (0 0 1). The text may hold only x, y, z, signs and commas, since another character,
// even a blank, would give a column outside 1..3.
mat3<int> parse_rotation(const char* text) {
  mat3<int> r{};
  int row = 1, sign = 1;
  for (const char* c = text; *c; ++c) {
    if (*c == ',') {
      ++row;
      sign = 1;
    } else if (*c == '-') {
      sign = -1;
    } else if (*c == '+') {
      sign = 1;
    } else {
      r(row, *c - 'x' + 1) = sign;
      sign = 1;
    }
  }
  return r;
}

// Parsed once at start-up. Rotation n sits at index n - 1, hence the std::abs(n) - 1 wherever the
// table is read.
const std::array<mat3<int>, 36> Rotations = [] {
  std::array<mat3<int>, 36> table{};
  for (int n = 0; n < 36; ++n) table[n] = parse_rotation(Rotation_Texts[n]);
  return table;
}();

vec3<float> operator-(const vec3<float>& a, const vec3<float>& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3<float> operator+(const vec3<float>& a, const vec3<float>& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
vec3<float> scaled(float f, const vec3<float>& a) { return {f * a[0], f * a[1], f * a[2]}; }
// Component by component, not a scalar product; with the cell lengths it turns fractional
// differences into lengths along the axes.
vec3<float> times(const vec3<float>& a, const vec3<float>& b) { return {a[0] * b[0], a[1] * b[1], a[2] * b[2]}; }

// The metric of a phase's cell angles.
struct Metric {
  // Cosines of the cell angles. The cell lengths are left out, so the vectors given to the
  // functions below must already be measured in lengths along the axes.
  float ca, cb, cg;
  // P(e): the metric product
  vec3<float> P(const vec3<float>& e) const {
    // Product with the symmetric matrix that has 1 on the diagonal and the cosines off it. For
    // cell angles of 90 degrees the cosines vanish and e comes back unchanged.
    return {e[0] + e[1] * cg + e[2] * cb, e[1] + e[0] * cg + e[2] * ca, e[2] + e[0] * cb + e[1] * ca};
  }
  vec3<float> Q(const vec3<float>& e) const { return {e[0] + e[1] * cg, e[1] + e[2] * ca, e[2] + e[0] * cb}; }
  float dot(const vec3<float>& a, const vec3<float>& b) const {
    const vec3<float> p = P(b);
    return a[0] * p[0] + a[1] * p[1] + a[2] * p[2];
  }
  float norm(const vec3<float>& e) const { return std::sqrt(dot(e, e)); }
};

Metric metric_of(int ph) {
  const auto& cell = control_model::Cells.Phase_Cell(ph);
  using latx_math_general::cosd_sp;
  return {cosd_sp(cell.angles[0]), cosd_sp(cell.angles[1]), cosd_sp(cell.angles[2])};
}

vec3<float> lengths_of(int ph) { return control_model::Cells.Phase_Cell(ph).lengths; }

// The fractional coordinates, held in slots 1 to 3; the same slot numbers go to add_atom_terms as
// its first slot.
vec3<float> position(int atom) {
  const auto& a = Atoms(atom).Atom_Par;
  return {a(1), a(2), a(3)};
}

// s R x + t for operator number n.
vec3<float> image(int n, const vec3<float>& x, const vec3<float>& t) {
  // n must have passed Operator_In_Table, because 0 would index before the table. The sign of n
  // acts on the rotated point but not on t: n = -2 gives (x, y, -z) + t.
  const mat3<int>& r = Rotations[std::abs(n) - 1];
  const float s = n < 0 ? -1.0f : 1.0f;
  vec3<float> y{};
  for (int i = 1; i <= 3; ++i)
    y[i - 1] = s * (r(i, 1) * x[0] + r(i, 2) * x[1] + r(i, 3) * x[2]) + t[i - 1];
  return y;
}

// s R^T g for operator number n.
vec3<float> back_transformed(int n, const vec3<float>& g) {
  // The transpose carries a derivative by the image back to one by the original atom: y = s R x +
  // t changes with x by s R, and t drops out.
  const mat3<int>& r = Rotations[std::abs(n) - 1];
  const float s = n < 0 ? -1.0f : 1.0f;
  vec3<float> y{};
  for (int j = 1; j <= 3; ++j) y[j - 1] = s * (r(1, j) * g[0] + r(2, j) * g[1] + r(3, j) * g[2]);
  return y;
}

// Adds one atom's terms: derivatives g with respect to its slots first..first+2.
void add_atom_terms(int atom, int first, const vec3<float>& g, float w, float delta, int npar) {
  const auto& atm = Atoms(atom);
  for (int i = 0; i < 3; ++i) {
    // A slot whose number lies outside 1..npar belongs to no refined parameter and adds nothing.
    const int ni = atm.Atom_Lcode(first + i);
    if (ni < 1 || ni > npar) continue;
    // Chain rule: the value moves by Atom_Code for a unit change of its parameter.
    const float gi = atm.Atom_Code(first + i) * g[i];
    lsq_state::Add_Vector_Element(ni, w * delta * gi);
    for (int j = 0; j < 3; ++j) {
      const int nj = atm.Atom_Lcode(first + j);
      // Only the upper triangle is filled. Two slots tied to one parameter pass this test in both
      // orders, which supplies the cross terms: with multipliers 1 and g = (0.6, 0.8, 0), the
      // diagonal gets w (0.36 + 0.48 + 0.48 + 0.64) = w 1.4^2.
      if (nj < 1 || nj > npar || nj < ni) continue;
      lsq_state::Add_Matrix_Element(ni, nj, w * gi * (atm.Atom_Code(first + j) * g[j]));
    }
  }
}

// k is the number of the restraint within its phase; the message is brought to exactly 80
// characters.
void warn_skipped(const char* kind, int k) {
  std::string line = runtime_format::format_line("(a,i3,a)", kind, k, " not applied!");
  line.resize(80, ' ');
  run_messages::Put_Message(line);
}

// Dis_Used is only incremented here, so Soft_Restraints must have set it to zero. Dis_Chi2 and
// Dis_Rms are cleared before the early return, which leaves zeros for a phase without distance
// restraints.
void distances(int ph, float chi2, int npar) {
  using namespace lsq_state;
  const auto& phase = Phases(ph);
  Dis_Chi2(ph) = 0.0f;
  Dis_Rms(ph) = 0.0f;
  if (phase.Dis == 0) return;
  const Metric m = metric_of(ph);
  const vec3<float> L = lengths_of(ph);
  for (int k = 1; k <= phase.Dis; ++k) {
    const auto& r = phase.Dist_Restraints(k);
    // A restraint skipped here does not count in Dis_Used, and its Dis_Calc entry is not written.
    if (r.Dist_Atom1 == 0 || r.Dist_Atom2 == 0 || !Operator_In_Table(r.Dist_Int)) {
      warn_skipped(" => Warning distance constraint: ", k);
      continue;
    }
    // The difference is taken in fractional coordinates and then scaled by the cell lengths, as
    // Metric expects: 0.2 along an axis of length 5 becomes 1.0.
    const vec3<float> e = times(L, position(r.Dist_Atom1) - image(r.Dist_Int, position(r.Dist_Atom2), r.Dist_Vec));
    const float d = m.norm(e);
    Dis_Calc(ph, k) = d;
    Dis_Used(ph) += 1;
    const float delta = r.Dist_Value - d;
    // With chi2 = 2 and a sigma of 0.02 the weight is 5000, so a residual of 0.01 adds 0.5 to the
    // Chi2 sum.
    const float w = chi2 / (r.Dist_Sigma * r.Dist_Sigma);
    Dis_Chi2(ph) += w * delta * delta;
    Dis_Rms(ph) += delta * delta;
    if (d == 0.0f) continue;  // coinciding positions: no finite derivative
    // From d^2 = e.P(e) the derivative of d by e is P(e)/d; the factor L converts it to the
    // fractional coordinates of atom 1.
    const vec3<float> g1 = scaled(1.0f / d, times(L, m.P(e)));
    add_atom_terms(r.Dist_Atom1, 1, g1, w, delta, npar);
    // Atom 2 enters e with a minus sign and through its operator, so its derivative is negated and
    // carried back.
    add_atom_terms(r.Dist_Atom2, 1, scaled(-1.0f, back_transformed(r.Dist_Int, g1)), w, delta, npar);
  }
  // Sums become a mean and a root mean square; the test avoids a division by zero when every
  // restraint was skipped.
  if (Dis_Used(ph) > 0) {
    Dis_Chi2(ph) /= static_cast<float>(Dis_Used(ph));
    Dis_Rms(ph) = std::sqrt(Dis_Rms(ph) / static_cast<float>(Dis_Used(ph)));
  }
}

void angles(int ph, float chi2, int npar) {
  using namespace lsq_state;
  const auto& phase = Phases(ph);
  if (phase.Ang == 0) return;
  const Metric m = metric_of(ph);
  const vec3<float> L = lengths_of(ph);
  for (int k = 1; k <= phase.Ang; ++k) {
    const auto& r = phase.Ang_Restraints(k);
    if (r.Ang_Atom1 == 0 || r.Ang_Atom2 == 0 || r.Ang_Atom3 == 0 || !Operator_In_Table(r.Ang_Int[0]) ||
        !Operator_In_Table(r.Ang_Int[1])) {
      warn_skipped(" => Warning angle constraint: ", k);
      continue;
    }
    const int n1 = r.Ang_Int[0], n2 = r.Ang_Int[1];
    // The second index of Ang_Vec selects the translation: 1 for atom 2, 2 for atom 3.
    const vec3<float> t1{r.Ang_Vec(1, 1), r.Ang_Vec(2, 1), r.Ang_Vec(3, 1)};
    const vec3<float> t2{r.Ang_Vec(1, 2), r.Ang_Vec(2, 2), r.Ang_Vec(3, 2)};
    const vec3<float> x2 = image(n1, position(r.Ang_Atom2), t1);
    const vec3<float> x3 = image(n2, position(r.Ang_Atom3), t2);
    // Both edges start at the image of atom 2, the vertex. Atom 1 is used as it stands, while
    // atoms 2 and 3 each have an operator and a translation of their own.
    const vec3<float> e1 = times(L, position(r.Ang_Atom1) - x2), e2 = times(L, x3 - x2);
    const float d1 = m.norm(e1), d2 = m.norm(e2);
    const float cos_t = m.dot(e1, e2) / (d1 * d2);
    // The angle is in degrees, so the target and its sigma are in degrees too.
    const float theta = latx_math_general::acosd_sp(cos_t);
    Ang_Calc(ph, k) = theta;
    Ang_Used(ph) += 1;
    const float delta = r.Ang_Value - theta;
    const float w = chi2 / (r.Ang_Sigma * r.Ang_Sigma);
    Ang_Chi2(ph) += w * delta * delta;
    Ang_Rms(ph) += delta * delta;
    // Rounding can bring cos_t just past 1 in size; the absolute value keeps the root real.
    const float sin_t = std::sqrt(std::abs(1.0f - cos_t * cos_t));
    if (sin_t == 0.0f || d1 == 0.0f || d2 == 0.0f) continue;  // straight or degenerate: no finite derivative
    const float k12 = -1.0f / (d1 * d2 * sin_t), k1 = cos_t / (2.0f * d1 * d1 * sin_t),
                k2 = cos_t / (2.0f * d2 * d2 * sin_t);
    const vec3<float> h1 = times(L, scaled(k12, m.Q(e2)) + scaled(k1, m.P(e1)));
    const vec3<float> h3 = times(L, scaled(k12, m.Q(e1)) + scaled(k2, m.P(e2)));
    add_atom_terms(r.Ang_Atom1, 1, h1, w, delta, npar);
    // Moving all three points together leaves the angle as it is, so the vertex takes minus the
    // sum of the two end terms, carried back through its own operator n1.
    add_atom_terms(r.Ang_Atom2, 1, scaled(-1.0f, back_transformed(n1, h1 + h3)), w, delta, npar);
    add_atom_terms(r.Ang_Atom3, 1, back_transformed(n2, h3), w, delta, npar);
  }
  if (Ang_Used(ph) > 0) {
    Ang_Chi2(ph) /= static_cast<float>(Ang_Used(ph));
    Ang_Rms(ph) = std::sqrt(Ang_Rms(ph) / static_cast<float>(Ang_Used(ph)));
  }
}

void moments(int ph, float chi2, int npar) {
  using namespace lsq_state;
  const auto& phase = Phases(ph);
  if (phase.Mom_Restr == 0) return;
  const Metric m = metric_of(ph);
  const int offset = control_model::Atom_Offset(ph);
  const int jbt = phase.Jbt;
  // For these values of Jbt, slots 6 to 8 hold three moment components; otherwise slot 6 alone is
  // taken as the magnitude.
  const bool components = jbt == 1 || jbt == 10 || jbt == 15;
  for (int i = offset + 1; i <= offset + phase.Nat; ++i) {
    const auto& atm = Atoms(i);
    if (atm.N_t == 0 || atm.N_t == 2) continue;
    for (int k = 1; k <= phase.Mom_Restr; ++k) {
      const auto& r = phase.Mom_Restraints(k);
      // Only the first two characters are compared, so one restraint acts on every atom of the
      // phase that matches and Mom_Used counts atom and restraint pairs: one key matching four
      // atoms counts 4.
      if (r.Mom_Key.compare(0, 2, atm.Atom, 0, 2) != 0) continue;
      const float w = chi2 / (r.Mom_Sigma * r.Mom_Sigma);
      Mom_Used(ph) += 1;
      float calc;
      vec3<float> g{};
      if (components) {
        const vec3<float> mom{atm.Atom_Par(6), atm.Atom_Par(7), atm.Atom_Par(8)};
        // No cell lengths enter here: the components are already magnitudes along the axes, and
        // only the angles between these matter.
        calc = m.norm(mom);
        // A zero moment has no direction, so g stays zero: the residual still counts in the
        // agreement, but the equations receive nothing that could move the moment.
        if (calc > 0.0f) g = scaled(1.0f / calc, m.P(mom));
      } else {
        calc = atm.Atom_Par(6);
        g = {1.0f, 0.0f, 0.0f};
      }
      const float delta = r.Mom_Value - calc;
      Mom_Chi2(ph) += w * delta * delta;
      Mom_Rms(ph) += delta * delta;
      if (components) {
        add_atom_terms(i, 6, g, w, delta, npar);
      } else {
        // With a single slot the derivative is just its multiplier, so one vector element and one
        // diagonal element are the whole contribution.
        const int n = atm.Atom_Lcode(6);
        if (n >= 1 && n <= npar) {
          const float gm = atm.Atom_Code(6);
          lsq_state::Add_Vector_Element(n, w * delta * gm);
          lsq_state::Add_Matrix_Element(n, n, w * gm * gm);
        }
      }
    }
  }
  if (Mom_Used(ph) > 0) {
    Mom_Chi2(ph) /= static_cast<float>(Mom_Used(ph));
    Mom_Rms(ph) = std::sqrt(Mom_Rms(ph) / static_cast<float>(Mom_Used(ph)));
  }
}

}  // namespace

// The sign of n is dropped, so the caller applies the inversion itself; n must be a number that
// Operator_In_Table accepts.
mat3<int> Rotation_Table(int n) { return Rotations[std::abs(n) - 1]; }

bool Operator_In_Table(int n) { return n != 0 && std::abs(n) <= static_cast<int>(Rotations.size()); }

std::string Rotation_Text(int n) {
  if (!Operator_In_Table(n)) return {};
  const std::string text = Rotation_Texts[std::abs(n) - 1];
  if (n > 0) return text;
  // the inversion changes the sign of every term
  std::string out;
  // True at the start of each of the three images, where a leading plus is implied. "x-y,x,z"
  // becomes "-x+y,-x,-z": the bare x gains a minus, and the inner minus turns into a plus.
  bool term_start = true;
  for (const char c : text) {
    if (term_start && c != '-' && c != '+') out += '-';
    if (c == '-')
      out += term_start ? "" : "+";
    else if (c == '+')
      out += '-';
    else
      out += c;
    term_start = c == ',';
  }
  return out;
}

// Writes only Lin_Calc and Lin_Chi2 and leaves the normal equations alone, so the values can be
// refreshed by themselves. Lin_Chi2 stays a sum, unlike the means of the soft restraints.
void Linear_Restraint_Values(float chi2) {
  lsq_state::Lin_Chi2 = 0.0f;
  for (int i = 1; i <= Job_Options.NLI; ++i) {
    auto& r = control_model::Lin_Restraints(i);
    r.Lin_Calc = 0.0f;
    for (int j = 1; j <= r.Lin_N_Coef; ++j)
      if (const int p = r.Lin_Par(j); p >= 1 && p <= Job_Options.N_Refined)
        r.Lin_Calc += r.Lin_Coef(j) * work_arrays::VALX(p);
    const float delta = r.Lin_Value - r.Lin_Calc;
    lsq_state::Lin_Chi2 += chi2 / (r.Lin_Sigma * r.Lin_Sigma) * delta * delta;
  }
}

void Linear_Restraints(float chi2) {
  const int nli = Job_Options.NLI, npar = Job_Options.N_Refined;
  // Must come first, since the residuals below are taken from Lin_Calc.
  Linear_Restraint_Values(chi2);
  for (int i = 1; i <= nli; ++i) {
    const auto& r = control_model::Lin_Restraints(i);
    auto param = [&](int j) { return r.Lin_Par(j); };
    auto in_range = [&](int p) { return p >= 1 && p <= npar; };
    const float delta = r.Lin_Value - r.Lin_Calc;
    const float w = chi2 / (r.Lin_Sigma * r.Lin_Sigma);
    for (int j = 1; j <= r.Lin_N_Coef; ++j) {
      const int p = param(j);
      if (!in_range(p)) continue;
      lsq_state::Add_Vector_Element(p, r.Lin_Coef(j) * w * delta);
      for (int k = 1; k <= r.Lin_N_Coef; ++k) {
        const int q = param(k);
        // All pairs of terms are visited but only the upper triangle is stored. Coefficients 1 and
        // -1 on parameters 4 and 7 add w to (4,4) and (7,7) and -w to (4,7).
        if (in_range(q) && q >= p) lsq_state::Add_Matrix_Element(p, q, w * r.Lin_Coef(j) * r.Lin_Coef(k));
      }
    }
  }
}

// The counts, and the sums of the angles and moments, are cleared here because the routines below
// only add to them; without this they would carry over from the previous call. A phase without
// restraints of a kind keeps the zeros.
void Soft_Restraints(float chi2) {
  using namespace lsq_state;
  const int npar = Job_Options.N_Refined;
  for (int ph = 1; ph <= Job_Options.Nph; ++ph) {
    Mom_Used(ph) = 0;
    Mom_Chi2(ph) = Mom_Rms(ph) = 0.0f;
    Dis_Used(ph) = 0;
    Ang_Used(ph) = 0;
    Ang_Chi2(ph) = Ang_Rms(ph) = 0.0f;
    distances(ph, chi2, npar);
    angles(ph, chi2, npar);
    moments(ph, chi2, npar);
  }
}

}  // namespace lsq_restraints
