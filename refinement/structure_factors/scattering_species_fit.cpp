// The fit of analytic form-factor coefficients to tabulated entries, and the
// helpers that gather, set and locate the refined parameters of one phase.
#include <algorithm>
#include <cmath>
#include <functional>

#include "control_model.h"
#include "latx_bounded_array.h"
#include "scattering_species.h"
#include "work_arrays.h"

namespace scattering_species {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;

constexpr int Fit_Parameters = 10;
constexpr int Fit_Iterations = 3;

// The points of the current fit: x = s^2, y = f.
struct Fit_Points {
  latx::barray1<float> x = latx::barray1<float>(cm::Sf_Table_Points);
  latx::barray1<float> y = latx::barray1<float>(cm::Sf_Table_Points);
  // Zero until a fit has loaded points; the misfit and its gradient are then zero too.
  int m = 0;
};
Fit_Points fit;

// Number of amplitude and exponent pairs for m points: 4 points give 2 pairs, 5 give 3, and 9 or
// more give 5. With no points the integer division gives 0 and the model is empty.
int terms(int m) { return (std::min(m, 9) + 1) / 2; }

double model(const latx::barray1<float>& p, int J, double x) {
  double f = 0.0;
  for (int j = 1; j <= J; ++j) f += p(2 * j - 1) * std::exp(-p(2 * j) * x);
  return f;
}

double misfit(const latx::barray1<float>& p) {
  double F = 0.0;
  const int J = terms(fit.m);
  for (int k = 1; k <= fit.m; ++k) {
    const double r = fit.y(k) - model(p, J, fit.x(k));
    F += r * r;
  }
  return F;
}

double dot(const latx::barray1<double>& a, const latx::barray1<double>& b, int n) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += a(i) * b(i);
  return s;
}

// Returns all ten components in double precision, so callers may use it for any n up to
// Fit_Parameters.
latx::barray1<double> gradient_at(const latx::barray1<float>& p) {
  latx::barray1<float> g(Fit_Parameters);
  Form_Factor_Fit_Gradient(p, g);
  latx::barray1<double> d(Fit_Parameters);
  for (int i = 1; i <= Fit_Parameters; ++i) d(i) = g(i);
  return d;
}

}  // namespace

void Form_Factor_Fit_Gradient(const latx::barray1<float>& par, latx::barray1<float>& grad) {
  // Slots above the last fitted pair keep a zero gradient, so the minimisation leaves those
  // parameters where they started.
  grad.fill(0.0f);
  const int J = terms(fit.m);
  for (int j = 1; j <= J; ++j) {
    double ga = 0.0, gb = 0.0;
    for (int k = 1; k <= fit.m; ++k) {
      const double r = fit.y(k) - model(par, J, fit.x(k));
      const double e = std::exp(-par(2 * j) * fit.x(k));
      // With r = y - f, the derivative of r squared is -2 r e for the amplitude and +2 r a x e for
      // the exponent, the sign turning because the exponent enters as -b x.
      ga += -2.0 * r * e;
      gb += 2.0 * r * par(2 * j - 1) * fit.x(k) * e;
    }
    grad(2 * j - 1) = static_cast<float>(ga);
    grad(2 * j) = static_cast<float>(gb);
  }
}

void Form_Factor_Fit_Misfit(const latx::barray1<float>& par, float& F) { F = static_cast<float>(misfit(par)); }

// Variable-metric descent: H approximates the inverse second-derivative matrix and is improved
// from the change of parameters and gradient after each step. n must not exceed Fit_Parameters,
// the length of the gradient. The early return leaves par at the last accepted point.
void Form_Factor_Fit_Minimise(latx::barray1<float>& par, int iterations, int n) {
  if (iterations <= 0) return;
  latx::barray2<double> H(n, n);
  // With the unit matrix the first direction is plain steepest descent.
  for (int i = 1; i <= n; ++i) H(i, i) = 1.0;
  latx::barray1<double> g = gradient_at(par);
  auto at = [&](const latx::barray1<double>& d, double t) {
    // Works on a copy, so par stays the base point of the step until the iteration ends.
    latx::barray1<float> q = par;
    for (int i = 1; i <= n; ++i) q(i) = static_cast<float>(par(i) + t * d(i));
    return q;
  };
  for (int it = 1; it <= iterations; ++it) {
    latx::barray1<double> d(n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) d(i) -= H(i, j) * g(j);
    const double F0 = misfit(par), g0 = dot(g, d, n);
    if (g0 >= 0.0) return;  // no descent along d: the minimum is reached
    // The first trial step is capped at 1: F0 = 1 and g0 = -8 give t = 0.25. A zero misfit has a
    // zero gradient and has already returned above, so t is positive for the division below.
    double t = std::min(1.0, std::abs(2.0 * F0 / g0));
    const latx::barray1<float> trial = at(d, t);
    const double F1 = misfit(trial), g1 = dot(gradient_at(trial), d, n);
    const double z = g0 + g1 + 3.0 * std::abs(F0 - F1) / t;
    // The clamp keeps rounding or an unfavourable trial from giving the root a negative argument.
    const double w = std::sqrt(std::max(0.0, z * z - g0 * g1));
    const double denominator = g1 - g0 + 2.0 * w;
    // A zero denominator leaves the trial step length as it is.
    if (denominator != 0.0) t *= 1.0 - (g1 + w - z) / denominator;
    const latx::barray1<float> moved = at(d, t);
    const latx::barray1<double> g_new = gradient_at(moved);
    latx::barray1<double> dp(n), dg(n), Hdg(n);
    for (int i = 1; i <= n; ++i) {
      // Taken from the stored single-precision values rather than from t * d, so the update of H
      // sees the step that was really made.
      dp(i) = static_cast<double>(moved(i)) - par(i);
      dg(i) = g_new(i) - g(i);
    }
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) Hdg(i) += H(i, j) * dg(j);
    const double dpdg = dot(dp, dg, n), dgHdg = dot(dg, Hdg, n);
    // Both corrections divide by these products; if either is zero, H is kept for the next
    // iteration. Each correction is symmetric, so H stays symmetric.
    if (dpdg != 0.0 && dgHdg != 0.0)
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) H(i, j) += dp(i) * dp(j) / dpdg - Hdg(i) * Hdg(j) / dgHdg;
    par = moved;
    g = g_new;
  }
}

int Fit_Form_Factor_Coeffs(int s, int m, int p) {
  // A negative count becomes 0, and the upper limit keeps the points inside the arrays of the fit.
  fit.m = std::clamp(m, 0, cm::Sf_Table_Points - 1);
  for (int k = 1; k <= fit.m; ++k) {
    fit.x(k) = SPE_ENTRY_S(k, p) * SPE_ENTRY_S(k, p);
    fit.y(k) = SPE_ENTRY_F(k, p);
  }
  latx::barray1<float> par(Fit_Parameters);
  const int q = std::min(fit.m, 9);
  // Starts from 1, 2, 3 and so on. The pairs must differ at the start, since equal pairs would get
  // equal gradients and move together as one term.
  for (int i = 1; i <= q; ++i) par(i) = static_cast<float>(i);
  Form_Factor_Fit_Minimise(par, Fit_Iterations, Fit_Parameters);
  if (std::abs(par(3)) <= 1e-10f) par(3) = -1e-6f;
  for (int i = 1; i <= 9; ++i) SPE_FF(i, s, p) = par(i);
  SPE_FF(10, s, p) = par(1) + par(3) + par(5) + par(7) + par(9);
  return s;
}

// ------------------------------------------------------------ parameter helpers

namespace {

// One refinable place: its value, parameter number and multiplier.
struct Place {
  // A reference into the model itself, so a visitor that assigns to it changes the refined value
  // in place.
  float& value;
  int number;
  float multiplier;
  int atom, slot, part;  // where it is: (atom row, slot, 0), (0, profile slot, 0) or (0, domain, population)
};

enum class Group { atoms, profile, domains };

// Calls visit for every place of the phase in the group, in order.
void walk(Group group, int pattern, int phase, int atom_offset, int atom_count,
          const std::function<void(const Place&)>& visit) {
  switch (group) {
    case Group::atoms:
      for (int a = atom_offset + 1; a <= atom_offset + atom_count; ++a) {
        cm::Atom_Type& atom = cm::Atoms(a);
        for (int j = 1; j <= cm::Atom_Slots; ++j)
          visit({atom.Atom_Par(j), atom.Atom_Lcode(j), atom.Atom_Code(j), a, j, 0});
      }
      break;
    case Group::profile: {
      cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, pattern);
      for (int j = 1; j <= cm::Prof_Slots; ++j) visit({kp.Prof_Par(j), kp.Prof_Lcode(j), kp.Prof_Code(j), 0, j, 0});
      break;
    }
    case Group::domains: {
      const int set = cm::Phases(phase).Dom_Set;
      // A phase whose set number is outside the valid range simply contributes no populations.
      if (set < 1 || set > cm::Max_Dom_Sets) break;
      cm::Mag_Domain_Type& d = cm::Mag_Domains(set);
      for (int i = 1; i <= std::min(d.N_Dom, cm::Max_Domains); ++i)
        for (int k = 1; k <= 2; ++k)
          visit({d.Pop(k, i), static_cast<int>(d.Pop_Lcode(k, i)), d.Pop_Code(k, i), 0, i, k});
      break;
    }
  }
}

void walk_all(int pattern, int phase, int atom_offset, int atom_count, const std::function<void(const Place&)>& visit) {
  // This order decides which place counts as the first occurrence of a parameter.
  for (Group group : {Group::atoms, Group::profile, Group::domains})
    walk(group, pattern, phase, atom_offset, atom_count, visit);
}

bool in_range(int n, const latx::barray1<int>& a) { return n >= a.lbound(1) && n <= a.ubound(1); }

}  // namespace

void Gather_Phase_Parameters(int pattern, int phase, int atom_offset, int atom_count) {
  wa::IANA.fill(0);
  walk_all(pattern, phase, atom_offset, atom_count, [](const Place& place) {
    const int n = place.number;
    // Number 0 marks a place that is not refined. The flag test makes the first place win when
    // several share a number.
    if (n == 0 || !in_range(n, wa::IANA) || wa::IANA(n) != 0) return;
    wa::IANA(n) = 1;
    wa::DVX(n) = place.value;
  });
}

void Set_Parameter_Value(int pattern, int phase, int atom_offset, int atom_count, int n, float value) {
  wa::IANA.fill(0);
  // Checked after the clearing, so a rejected number still leaves IANA all zero.
  if (n == 0 || !in_range(n, wa::IANA)) return;
  walk_all(pattern, phase, atom_offset, atom_count, [&](const Place& place) {
    if (place.number != n) return;
    if (wa::IANA(n) == 0) {
      wa::IANA(n) = 1;
      wa::DERIV(n) = place.value;
      wa::SHF(n) = value - place.value;
      place.value = value;
    } else {
      // Relies on the shift stored at the first occurrence. If that place went from 1.0 to 1.5, a
      // later one with multiplier 0.5 moves by 0.25. The multiplier of the first place is not
      // used.
      place.value += place.multiplier * wa::SHF(n);
    }
  });
}

// Takes atom_count before atom_offset, the reverse of the other two helpers; both are plain
// integers, so a swapped call still compiles.
void Map_Parameter_Locations(int pattern, int phase, int atom_count, int atom_offset, int n_refined,
                             latx::barray1<int>& count, latx::barray2<int>& where_atom,
                             latx::barray2<int>& where_slot, latx::barray2<int>& where_part) {
  count.fill(0);
  where_atom.fill(0);
  where_slot.fill(0);
  where_part.fill(0);
  const int room = where_atom.extent(1);
  for (int i = 1; i <= n_refined && i <= count.ubound(1); ++i) {
    const int n = wa::ILI(i);
    if (n == 0) continue;
    for (Group group : {Group::atoms, Group::profile, Group::domains}) {
      int found = 0;
      walk(group, pattern, phase, atom_offset, atom_count, [&](const Place& place) {
        if (place.number != n) return;
        ++found;
        // Places beyond the rows of the lists are still counted but not stored, so the size of
        // count(i) can exceed the number of rows filled.
        if (found > room) return;
        where_atom(where_atom.lbound(1) + found - 1, i) = place.atom;
        where_slot(where_slot.lbound(1) + found - 1, i) = place.slot;
        where_part(where_part.lbound(1) + found - 1, i) = place.part;
      });
      if (found == 0) continue;
      count(i) = group == Group::domains ? -found : found;
      // The first group with a match ends the search, so a parameter shared by an atom and a
      // profile slot is reported for the atoms alone.
      break;
    }
  }
}

}  // namespace scattering_species
