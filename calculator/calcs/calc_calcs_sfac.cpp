// Structure factors, Bragg angles, Lorentz-polarisation factors and
// intensities of the generated reflections, by the library's structure-factor
// routines on the current atoms.
#include <cmath>
#include <complex>
#include <cstdio>

#include "calc_calcs.h"
#include "calc_geometry.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "latx_structure_factors.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace lru = latx_reflections_utilities;
namespace lsf = latx_structure_factors;

namespace {

constexpr float pi_sp = 3.1415927f;

std::string f(float v, int w, int d) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*f", w, d, static_cast<double>(v));
  return b;
}

std::string i(int v, int w) {
  char b[32];
  std::snprintf(b, sizeof b, "%*d", w, v);
  return b;
}

float sind(float x) { return std::sin(x * pi_sp / 180.0f); }
float cosd(float x) { return std::cos(x * pi_sp / 180.0f); }

}  // namespace

void calcul_LP_Xrays(float two_theta, float& lp) {
  const float t = 0.5f * two_theta, c2 = cosd(two_theta);
  lp = (1.0f + 0.79f * c2 * c2) / (2.0f * sind(t) * sind(t) * cosd(t));
}

void calcul_LP_neutrons(float two_theta, float& lp) {
  const float t = 0.5f * two_theta;
  lp = 1.0f / (2.0f * sind(t) * sind(t) * cosd(t));
}

void structure_factor_stage(float s_min, float s_max, int max_reflections) {
  cs::Hkl_Generation& g = cs::hkl_generation;
  const auto& sg = cs::current_space_group;
  // The library atom list of the current atoms.
  latx_atoms::Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(cs::nb_atoms, atoms);
  for (int n = 1; n <= cs::nb_atoms; ++n) {
    const cs::Atom_Entry& a = cs::current_atoms(n);
    latx_atoms::Atom_Record_Type& r = atoms.atoms(n);
    r.label = lsu::fit_width(lsu::trim(a.label), 20);
    r.chem_symbol = lsu::fit_width(a.type.substr(0, 2), 2);
    r.scat_symbol = lsu::fit_width(a.type, 4);
    r.x = a.x;
    r.biso = a.biso;
    r.site_mult = latx_crystallographic_symmetry::get_multip_pos(a.x, sg);
    r.occ = float(r.site_mult) * a.occ / float(sg.Multiplicity);
  }
  latx_crystal_metrics::Cell_Type cell;
  const auto& p = cs::current_cell.par;
  latx_crystal_metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  lru::Reflection_List_Type list;
  lru::hkl_uni_refllist(cell, sg, true, s_min, s_max, "s", std::max(1, max_reflections), list);
  const bool neutrons = cs::current_beam.beam_neutrons, electrons = cs::current_beam.beam_electrons;
  const char* mode = neutrons ? "NUC" : electrons ? "ELE" : "XRA";
  const char* letter = neutrons ? "N" : electrons ? "E" : "X";
  const float lambda = cs::current_wavelength;
  if (neutrons || electrons) {
    lsf::Setup_Structure_Factors(list, atoms, sg, mode);
    lsf::Calc_Structure_Factors(atoms, sg, list, mode);
    lsf::Setup_Form_Factors(atoms, mode);
  } else {
    lsf::Setup_Structure_Factors(list, atoms, sg, mode, lambda);
    lsf::Calc_Structure_Factors(atoms, sg, list);
    lsf::Setup_Form_Factors(atoms, mode, lambda);
  }
  const bool table = cs::results_output && g.out;
  const bool two_theta_range = g.range_2theta;
  if (table) {
    if (two_theta_range)
      sh::write_screen_and_log(
          std::string("           H   K   L   Mult        2Theta     SinTh/Lda          dspc          |Fc|") +
          (electrons ? "         Phase        F-Real        F-Imag        |Fc|^2"
                     : "         Phase        F-Real        F-Imag           Lp         |Fc|^2       I/Imax"));
    else
      sh::write_screen_and_log(
          "           H   K   L   Mult     SinTh/Lda          dspc          |Fc|         Phase"
          "        F-Real        F-Imag        |Fc|^2");
    sh::write_screen_and_log("");
  }
  sf_reflections.assign(static_cast<std::size_t>(list.nref), {});
  float imax = 0.0f;
  for (int n = 1; n <= list.nref; ++n) {
    lru::Reflection_Record_Type& r = list.Ref(n);
    float f2 = 0.0f;
    std::complex<float> F{};
    lsf::Calc_SF_Hkl("P", letter, r.h, r.s * r.s, atoms, sg, f2, nullptr, &F);
    Structure_Factor_Line& out = sf_reflections[std::size_t(n - 1)];
    out.h = r.h;
    out.mult = r.mult;
    out.s = r.s;
    out.f = std::sqrt(f2);
    out.a = F.real();
    out.b = F.imag();
    out.phase = std::atan2(out.b, out.a) * 180.0f / pi_sp;
    if (two_theta_range) {
      const float x = lambda * r.s;
      float tt = x * x < 1.0f ? 2.0f * std::atan(x / std::sqrt(1.0f - x * x)) * 180.0f / pi_sp : 180.0f;
      tt += shift_2theta[0] + shift_2theta[1] * cosd(tt) + shift_2theta[2] * sind(tt);
      out.two_theta = tt;
      if (!electrons) {
        if (neutrons) calcul_LP_neutrons(tt, out.lp);
        else calcul_LP_Xrays(tt, out.lp);
        out.intensity = float(r.mult) * f2 * out.lp;
        imax = std::max(imax, out.intensity);
      }
    }
  }
  for (std::size_t n = 0; n < sf_reflections.size(); ++n) {
    Structure_Factor_Line& r = sf_reflections[n];
    r.relative = imax > 0.0f ? 100.0f * r.intensity / imax : 0.0f;
    if (!table) continue;
    std::string line = i(int(n) + 1, 5) + "   " + i(r.h[0], 4) + i(r.h[1], 4) + i(r.h[2], 4) + "  " + i(r.mult, 5);
    if (two_theta_range) line += f(r.two_theta, 14, 5);
    line += f(r.s, 14, 5) + f(0.5f / r.s, 14, 5) + f(r.f, 14, 5) + f(r.phase, 14, 5) + f(r.a, 14, 5) + f(r.b, 14, 5);
    if (two_theta_range && !electrons) line += f(r.lp, 14, 3) + f(r.f * r.f, 14, 3) + "   " + f(r.relative, 10, 3);
    else line += f(r.f * r.f, 14, 3);
    sh::write_screen_and_log(lsu::trim(line));
  }
  if (two_theta_range && g.pattern) {
    if (!table) sh::write_screen_and_log("     ... calculation of powder diffraction profiles ...");
    create_diffraction_pattern(neutrons ? "n" : "x", lambda, g.x_min, g.x_max, sf_reflections);
  }
}

}  // namespace calc_calcs
