// The partial costs: agreement with diffraction data, geometric restraints,
// coordination numbers and anti-bump repulsion.
#include <array>
#include <cmath>
#include <vector>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_geometry.h"
#include "latx_math_3d.h"
#include "latx_refinement_codes.h"
#include "thermex_costs.h"
#include "thermex_observations.h"
#include "thermex_state.h"

namespace thermex_costs {

namespace {

using latx_math_3d::vec3;
using thermex_observations::Obs_Reflections;
using thermex_observations::Obs_Sum;
namespace rc = latx_refinement_codes;

// Scale between observed values summing to Obs_Sum and calculated ones summing to s.
float scale_for(double s) { return s > 1.0e-7 ? static_cast<float>(Obs_Sum / s) : 1.0f; }

// Atom n moved by a restraint's symmetry code (operator and lattice translation).
vec3<float> moved(int n, std::string_view code) {
  int op = 1;
  vec3<float> t{};
  latx_crystallographic_symmetry::read_symtrans_code(code, op, t);
  const auto& spg = thermex_state::SpG;
  // An operator number outside 1..Multiplicity falls back to operator 1, while the translation
  // read from the code is still applied.
  if (op < 1 || op > spg.Multiplicity) op = 1;
  vec3<float> x = latx_crystallographic_symmetry::applyso(spg.SymOp(op), thermex_state::Atoms.atoms(n).x);
  // The translation is added after the operator has acted, in fractional coordinates, so it shifts
  // the symmetry image and not the stored atom.
  for (int i = 0; i < 3; ++i) x[i] += t[i];
  return x;
}

vec3<float> position(int n) { return thermex_state::Atoms.atoms(n).x; }

// The first atom of a restraint is taken where it stands; Sym_Codes[k] belongs to Atom_Nums[k +
// 1], here and in the angle and torsion forms.
float distance_of(const rc::Dist_Restraint_Type& r) {
  return latx_geometry::Distance_Fractional(position(r.Atom_Nums[0]), moved(r.Atom_Nums[1], r.Sym_Codes[0]),
                                            thermex_state::Cell);
}

// The angle lies at the second atom: both vectors start at x2 and end at x1 and x3. They are
// differences of fractional coordinates, so the metric tensor of the cell has to go with them.
float angle_of(const rc::Angle_Restraint_Type& r) {
  const vec3<float> x1 = position(r.Atom_Nums[0]);
  const vec3<float> x2 = moved(r.Atom_Nums[1], r.Sym_Codes[0]);
  const vec3<float> x3 = moved(r.Atom_Nums[2], r.Sym_Codes[1]);
  const std::array<float, 3> u{x1[0] - x2[0], x1[1] - x2[1], x1[2] - x2[2]};
  const std::array<float, 3> v{x3[0] - x2[0], x3[1] - x2[1], x3[2] - x2[2]};
  latx::barray2<float> g(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) g(i, j) = thermex_state::Cell.GD(i, j);
  return latx_geometry::Vector_Angle_Real(u, v, g);
}

// Symmetry is applied to the fractional coordinates first and only the result is turned into
// Cartesian ones; the order matters because operators and translations refer to the cell axes.
float torsion_of(const rc::Torsion_Restraint_Type& r) {
  const auto cartesian = [](const vec3<float>& x) { return latx_math_3d::matmul(thermex_state::Cell.Cr_Orth_cel, x); };
  return latx_geometry::Dihedral_Angle(cartesian(position(r.Atom_Nums[0])),
                                       cartesian(moved(r.Atom_Nums[1], r.Sym_Codes[0])),
                                       cartesian(moved(r.Atom_Nums[2], r.Sym_Codes[1])),
                                       cartesian(moved(r.Atom_Nums[3], r.Sym_Codes[2])));
}

float weighted_square(float obs, float calc, float sigma) {
  if (!(sigma > 0.0f)) return 0.0f;
  const float d = (obs - calc) / sigma;
  return d * d;
}

// The restraint sum over a list; with atom > 0 only the restraints of that atom are recomputed.
template <class Record, class Value>
float restraint_sum(latx::barray1<Record>& list, int count, int atom, Value value) {
  // Calc_Value in the list serves as a cache. The sum runs over the whole list even for one atom,
  // so a call with atom > 0 is right only after a full pass, and only if no other atom has moved
  // since the values were stored.
  float cost = 0.0f;
  for (int i = 1; i <= count; ++i) {
    Record& r = list(i);
    bool recompute = atom <= 0;
    // A restraint counts as the atom's own in whichever place it appears, symmetry images
    // included, because the comparison is by atom number and ignores the code.
    for (int n : r.Atom_Nums) recompute = recompute || n == atom;
    if (recompute) r.Calc_Value = value(r);
    cost += weighted_square(r.Obs_Value, r.Calc_Value, r.Sigma);
  }
  return cost;
}

}  // namespace

// Here f_obs is on the scale of squared structure factors. With f_obs 40 and 60 and f_calc 2 and
// 4, the squares sum to 20, the scale is 100 / 20 = 5, the differences are 20 and 20, and the cost
// is 40 percent.
void Cost_F2obs_F2cal(float& cost) {
  double s = 0.0;
  for (int r = 1; r <= Obs_Reflections.nref; ++r) s += static_cast<double>(Obs_Reflections.Ref(r).f_calc) * Obs_Reflections.Ref(r).f_calc;
  Scale_Factor = scale_for(s);
  double sum = 0.0;
  for (int r = 1; r <= Obs_Reflections.nref; ++r) {
    const auto& ref = Obs_Reflections.Ref(r);
    sum += std::fabs(ref.f_obs - Scale_Factor * ref.f_calc * ref.f_calc);
  }
  cost = Obs_Sum > 0.0f ? static_cast<float>(100.0 * sum / Obs_Sum) : 0.0f;
}

// Same measure as for the squares, but f_obs is compared with f_calc to the first power, so the
// scale left in Scale_Factor is of another kind.
void Cost_Fobs_Fcal(float& cost) {
  double s = 0.0;
  for (int r = 1; r <= Obs_Reflections.nref; ++r) s += Obs_Reflections.Ref(r).f_calc;
  Scale_Factor = scale_for(s);
  double sum = 0.0;
  for (int r = 1; r <= Obs_Reflections.nref; ++r) {
    const auto& ref = Obs_Reflections.Ref(r);
    sum += std::fabs(ref.f_obs - Scale_Factor * ref.f_calc);
  }
  cost = Obs_Sum > 0.0f ? static_cast<float>(100.0 * sum / Obs_Sum) : 0.0f;
}

// Only the total of a group is observed, so the members are added up before the difference is
// taken. Members that point to the same reflection each add its f_calc.
void Cost_FoFc_Powder(float& cost) {
  double s = 0.0;
  for (int r = 1; r <= Obs_Reflections.nref; ++r) s += std::fabs(Obs_Reflections.Ref(r).f_calc);
  Scale_Factor = scale_for(s);
  const auto& groups = thermex_observations::Obs_Groups;
  double sum = 0.0;
  for (int g = 1; g <= groups.Group_Count; ++g) {
    const auto& group = groups.Groups(g);
    double calc = 0.0;
    for (int m = 1; m <= group.Member_Count; ++m) {
      const int r = group.Member_Refs(m);
      // A member whose reflection number lies outside the list contributes nothing to its group.
      if (r >= 1 && r <= Obs_Reflections.nref) calc += Obs_Reflections.Ref(r).f_calc;
    }
    sum += std::fabs(group.Gobs - Scale_Factor * calc);
  }
  cost = groups.Group_Count > 0 && Obs_Sum > 0.0f ? static_cast<float>(100.0 * sum / Obs_Sum) : 0.0f;
}

// Two passes are needed: the scale depends on the sum over the whole profile, so the unscaled
// intensities are kept in u until it is known.
void Cost_Powder_Profile(float& cost) {
  auto& profile = thermex_observations::Obs_Profile;
  const int n = profile.Points_In_Use;
  double u_sum = 0.0;
  std::vector<double> u(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 1; i <= n; ++i) {
    const auto& p = profile.Points(i);
    double s = 0.0;
    for (int k = 0; k < p.Ref_Count; ++k) {
      const int r = p.First_Ref + k;
      // Contributions from reflections beyond the current list are passed over; k still advances,
      // so the other coefficients stay paired with their reflections.
      if (r < 1 || r > Obs_Reflections.nref) continue;
      const double f = Obs_Reflections.Ref(r).f_calc;
      s += p.Coefficients[static_cast<std::size_t>(k)] * f * f;
    }
    u[static_cast<std::size_t>(i - 1)] = s;
    u_sum += s;
  }
  // The old scale cancels out, leaving Total_Intensity / u_sum: 500 over 250 gives 2. If the
  // product is not positive, the scale of the previous evaluation stays in use.
  if (u_sum * Scale_Factor > 0.0) Scale_Factor = static_cast<float>(Scale_Factor * profile.Total_Intensity / (Scale_Factor * u_sum));
  double abs_sum = 0.0;
  double chi2 = 0.0;
  for (int i = 1; i <= n; ++i) {
    auto& p = profile.Points(i);
    p.Ycalc = static_cast<float>(Scale_Factor * u[static_cast<std::size_t>(i - 1)]);
    const double d = p.Yobs - p.Ycalc;
    abs_sum += std::fabs(d);
    // The point's own variance is the default divisor. Scheme 1 uses one mean for the whole
    // profile; scheme 2 adds a term from the intensity: Yobs 90 and Ycalc 105 give y = 100 and h =
    // 400 plus the variance. Points whose h is not positive are left out of chi2.
    double h = p.Variance;
    if (thermex_state::Profile_Weight_Scheme == 1) h = profile.Mean_Variance;
    if (thermex_state::Profile_Weight_Scheme == 2) {
      const double y = (p.Yobs + 2.0 * p.Ycalc) / 3.0;
      h = 0.04 * y * y + p.Variance;
    }
    if (h > 0.0) chi2 += d * d / h;
  }
  // Unweighted, the cost is a percentage of the total intensity; weighted, it is chi2 per degree
  // of freedom, with a divisor of at least 1: 100 points and 12 refinable parameters divide by 88.
  if (!thermex_state::Profile_Weighting)
    cost = profile.Total_Intensity > 0.0f ? static_cast<float>(100.0 * abs_sum / profile.Total_Intensity) : 0.0f;
  else
    cost = static_cast<float>(chi2 / std::max(n - rc::Num_Refinable, 1));
}

// Atom 0 asks for every restraint to be recomputed, which also fills the stored values that the
// single-atom forms build on.
void Cost_Dis_Restr(float& cost) { Cost_Dis_Restr_Atom(0, cost); }
void Cost_Ang_Restr(float& cost) { Cost_Ang_Restr_Atom(0, cost); }
void Cost_Tor_Restr(float& cost) { Cost_Tor_Restr_Atom(0, cost); }

void Cost_Dis_Restr_Atom(int atom, float& cost) {
  cost = restraint_sum(rc::Dist_Restraints, rc::Num_Dist_Restraints, atom, distance_of);
}

void Cost_Ang_Restr_Atom(int atom, float& cost) {
  cost = restraint_sum(rc::Angle_Restraints, rc::Num_Angle_Restraints, atom, angle_of);
}

void Cost_Tor_Restr_Atom(int atom, float& cost) {
  cost = restraint_sum(rc::Torsion_Restraints, rc::Num_Torsion_Restraints, atom, torsion_of);
}

// Calculated coordinations are only read here, so they must be brought up to date in Bvs_Atoms
// before the call. Expected 6 and 4 against calculated 5 and 4 give s = 1, Coord_Norm = 10 and a
// cost of 10.
void Cost_Coordination(float& cost) {
  float s = 0.0f;
  for (int i = 1; i <= Bvs_Atoms.Num_Atoms; ++i) {
    const auto& a = Bvs_Atoms.Atoms(i);
    const float expected = a.free_vars[expected_coordination_slot];
    // Atoms with an expected coordination below 0.001 have no target and are skipped.
    if (expected >= 0.001f) s += std::fabs(expected - a.free_vars[calculated_coordination_slot]);
  }
  cost = s * Coord_Norm;
}

// Distances come from the neighbour table in Coordination_Info, which must match the current
// positions; nothing is recomputed here.
void Cost_Anti_Bump(float& cost) {
  cost = 0.0f;
  const auto& info = latx_geometry::Coordination_Info;
  for (int j = 1; j <= Bvs_Atoms.Num_Atoms && j <= info.Num_Atoms; ++j) {
    const std::string& a = Bvs_Atoms.Atoms(j).chem_symbol;
    for (int k = 1; k <= info.Neighbour_Count(j); ++k) {
      const int other = info.Neighbour_Index(k, j);
      // The neighbour number indexes the full atom list of thermex_state, while j runs over
      // Bvs_Atoms; a number outside the full list is ignored.
      if (other < 1 || other > thermex_state::Atoms.natoms) continue;
      const std::string& b = thermex_state::Atoms.atoms(other).chem_symbol;
      const float d = info.Neighbour_Distance(k, j);
      // Each matching relation adds (Dmin / d) to its power: Dmin 2.0, d 1.6 and power 4 give
      // 1.25^4, about 2.44. There is no cut at Dmin; at d = 4.0 the pair still adds 0.0625.
      for (int l = 1; l <= Anti_Bump_Count; ++l) {
        const std::string& s1 = Anti_Bump_Species1(l);
        const std::string& s2 = Anti_Bump_Species2(l);
        // The pair is of the relation's two species, in either order.
        if (((a == s1 && b == s2) || (a == s2 && b == s1)) && d > 0.0f)
          cost += std::pow(Anti_Bump_Dmin(l) / d, static_cast<float>(Anti_Bump_Power(l)));
      }
    }
  }
}

}  // namespace thermex_costs
