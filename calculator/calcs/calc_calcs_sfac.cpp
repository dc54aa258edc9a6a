// Structure factors, Bragg angles, Lorentz-polarisation factors and
// intensities of the generated reflections, by the library's structure-factor
// routines on the current atoms.
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "calc_calcs.h"
#include "calc_calcs_text.h"
#include "calc_geometry.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "latx_structure_factors.h"
#include "runtime_units.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace lru = latx_reflections_utilities;
namespace lsf = latx_structure_factors;

namespace {

constexpr float pi_sp = 3.1415927f;

using text::f;
using text::i;
float sind(float x) { return std::sin(x * pi_sp / 180.0f); }
float cosd(float x) { return std::cos(x * pi_sp / 180.0f); }

// The phase of a + ib in degrees, in (-180, 180]. atan2 gives -0 and -180 for
// an imaginary part of -0, and a vanishing negative one (the rounding of a
// part that is 0) gives an angle within half the last written decimal below
// 0: each is the angle 0 or 180 it stands for.
float phase_degrees(float a, float b) {
  const float phase = std::atan2(b, a) * 180.0f / pi_sp;
  if (phase <= -180.0f) return 180.0f;
  return phase <= 0.0f && phase > -0.5e-5f ? 0.0f : phase;
}

// The library atom list of the current atoms; occupancies scaled by the site
// multiplicity over the general one.
void build_library_atoms(latx_atoms::Atom_List_Type& atoms) {
  const auto& sg = cs::current_space_group;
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
    r.occ = float(r.site_mult) * a.occ / float(std::max(1, sg.Multiplicity));
  }
}

// One line of the structure-factor table; the 2θ column only for a 2θ range.
void write_structure_factor_line(int n, const Structure_Factor_Line& r, bool two_theta_range, bool electrons) {
  std::string line = i(n, 5) + "   " + i(r.h[0], 4) + i(r.h[1], 4) + i(r.h[2], 4) + "  " + i(r.mult, 5);
  if (two_theta_range) line += f(r.two_theta, 14, 5);
  line += f(r.s, 14, 5) + f(0.5f / r.s, 14, 5) + f(r.f, 14, 5) + f(r.phase, 14, 5) + f(r.a, 14, 5) + f(r.b, 14, 5);
  if (two_theta_range && !electrons) line += f(r.lp, 14, 3) + f(r.f * r.f, 14, 3) + "   " + f(r.relative, 10, 3);
  else line += f(r.f * r.f, 14, 3);
  sh::write_screen_and_log(lsu::trim(line));
}

// The structure-factor set-up's failure (a species without form factors or
// a Fermi length) is said and counted, and the calculation ends.
bool structure_factors_failed() {
  if (!lsf::sf_error) return false;
  sh::write_screen_and_log("");
  sh::write_screen_and_log("  !! " + lsu::trim(lsf::sf_error_text) + " !!");
  sh::write_screen_and_log("");
  calc_shell::count_refused_request();
  return true;
}

}  // namespace

void calcul_LP_Xrays(float two_theta, float& lp) {
  const float t = 0.5f * two_theta, c2 = cosd(two_theta);
  lp = (1.0f + 0.79f * c2 * c2) / (2.0f * sind(t) * sind(t) * cosd(t));
}

void calcul_LP_neutrons(float two_theta, float& lp) {
  const float t = 0.5f * two_theta;
  lp = 1.0f / (2.0f * sind(t) * sind(t) * cosd(t));
}

// The scattering tables that the set-up lists when the structure factors are
// listed: written to a file of their own in the temporary folder, then copied
// to the screen and the log and removed.
constexpr int sfac_unit = 25;

struct Tables_Listing {
  std::optional<int> unit;
  std::filesystem::path file;
  explicit Tables_Listing(bool wanted) {
    if (!wanted) return;
    std::error_code ec;
    file = std::filesystem::temp_directory_path(ec) / ("tabulon_sfac_" + std::to_string(getpid()) + ".txt");
    if (!ec && runtime_units::open(sfac_unit, file.string()) == 0) unit = sfac_unit;
  }
  void show() {
    if (!unit) return;
    runtime_units::close(sfac_unit);
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) sh::write_screen_and_log(line.substr(0, 256));
    in.close();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    unit.reset();
  }
  ~Tables_Listing() {
    if (!unit) return;
    runtime_units::abandon_unit(sfac_unit);
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

void structure_factor_stage(float s_min, float s_max, int max_reflections) {
  cs::Hkl_Generation& g = cs::hkl_generation;
  const auto& sg = cs::current_space_group;
  latx_atoms::Atom_List_Type atoms;
  build_library_atoms(atoms);
  latx_crystal_metrics::Cell_Type cell;
  const auto& p = cs::current_cell.par;
  latx_crystal_metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  lru::Reflection_List_Type list;
  lru::hkl_uni_refllist(cell, sg, true, s_min, s_max, "s", std::max(1, max_reflections), list);
  const bool neutrons = cs::current_beam.beam_neutrons, electrons = cs::current_beam.beam_electrons;
  const char* mode = neutrons ? "NUC" : electrons ? "ELE" : "XRA";
  const char* letter = neutrons ? "N" : electrons ? "E" : "X";
  const float lambda = cs::current_wavelength;
  Tables_Listing tables(cs::results_output && g.out);
  if (neutrons || electrons) {
    lsf::Setup_Structure_Factors(list, atoms, sg, mode, std::nullopt, tables.unit);
    if (!lsf::sf_error) lsf::Calc_Structure_Factors(atoms, sg, list, mode);
    if (!lsf::sf_error) lsf::Setup_Form_Factors(atoms, mode);
  } else {
    lsf::Setup_Structure_Factors(list, atoms, sg, mode, lambda, tables.unit);
    if (!lsf::sf_error) lsf::Calc_Structure_Factors(atoms, sg, list);
    if (!lsf::sf_error) lsf::Setup_Form_Factors(atoms, mode, lambda);
  }
  tables.show();
  if (structure_factors_failed()) return;
  const bool table = cs::results_output && g.out;
  const bool two_theta_range = g.range == cs::Hkl_Range::two_theta;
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
    out.phase = phase_degrees(out.a, out.b);
    if (two_theta_range) {
      const float x = lambda * r.s;
      float tt = x * x < 1.0f ? 2.0f * std::atan(x / std::sqrt(1.0f - x * x)) * 180.0f / pi_sp : 180.0f;
      tt += cs::shift_2th[0] + cs::shift_2th[1] * cosd(tt) + cs::shift_2th[2] * sind(tt);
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
    if (table) write_structure_factor_line(int(n) + 1, r, two_theta_range, electrons);
    write_PM2K_addPeak(int(n) + 1, r.h, two_theta_range && !electrons ? r.relative / 100.0f : -999.0f);
  }
  if (two_theta_range && g.pattern) {
    if (!table) sh::write_screen_and_log("     ... calculation of powder diffraction profiles ...");
    create_diffraction_pattern(neutrons ? "n" : "x", lambda, g.x_min, g.x_max, sf_reflections);
  }
  close_PM2K_file();
}

void calcul_SFAC_hkl() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "calcul_SFAC_hkl");
  auto framed = [](const std::string& m) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log(m);
    sh::write_screen_and_log("");
  };
  sf_hkl_reflections.clear();
  if (cs::nb_atoms <= 0) return sh::refuse_request("  !! No input atoms !!");
  latx_crystallographic_symmetry::Space_Group_Type sg;
  sh::set_group_of_symbol(lsu::trim(cs::current_space_group_symbol), sg);
  // Without a group or a cell there is nothing to compute the factors in.
  if (sg.Multiplicity <= 0) return sh::refuse_request("  !! No defined space group !!");
  if (!sh::flag("CELL")) return sh::refuse_request(" CELL parameters (in A) are mandatory parameters for this calculation !");
  cs::current_space_group = sg;
  if (calc_geometry::cell_volume < 0.1f) calc_geometry::volume_calculation("out");
  latx_crystal_metrics::Cell_Type cell;
  const auto& p = cs::current_cell.par;
  latx_crystal_metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  calc_geometry::calcul_reciprocal_cell();
  const bool neutrons = cs::current_beam.beam_neutrons, electrons = cs::current_beam.beam_electrons;
  const bool wave = sh::flag("WAVE") && cs::current_wavelength > 0.0f;
  const float lambda = cs::current_wavelength;
  sh::write_screen_and_log("");
  sh::write_screen_and_log(neutrons ? "    . Structure factor calculation (neutrons)"
                           : electrons ? "    . Structure factor calculation (electrons)"
                                       : "    . Structure factor calculation (X-rays)");
  sh::write_screen_and_log("      ----------------------------------------");
  sh::write_screen_and_log("");
  if (wave) sh::write_screen_and_log("     . Wavelength : " + f(lambda, 10, 5));
  latx_atoms::Atom_List_Type atoms;
  build_library_atoms(atoms);
  // The reflections added since the last listing (each SF_HKL line of a file
  // run line by line its own), or the whole list when none was added.
  const int first = cs::nb_sf_hkl_listed < cs::nb_sf_hkl ? cs::nb_sf_hkl_listed + 1 : 1;
  for (int n = first; n <= cs::nb_sf_hkl; ++n) {
    const vec3<float>& given = cs::sf_hkl_list(n);
    const vec3<int> h{int(given[0]), int(given[1]), int(given[2])};
    const vec3<float> hr{float(h[0]), float(h[1]), float(h[2])};
    if (lru::hkl_absentr(hr, sg)) {
      framed(" Reflection (" + i(h[0], 3) + i(h[1], 3) + i(h[2], 3) + ") is absent in the current space group !");
      cs::nb_sf_hkl_listed = n;
      continue;
    }
    if (h[0] == 0 && h[1] == 0 && h[2] == 0) {
      framed(" Reflection (  0  0  0) has no Bragg angle: it is skipped !");
      cs::nb_sf_hkl_listed = n;
      continue;
    }
    float q = 0.0f, d = 0.0f, s = 0.0f;
    calc_geometry::calcul_dstar_hkl(hr, q, d, s);
    float tt = 0.0f;
    if (wave) {
      const float x = lambda / (2.0f * d);
      tt = x * x < 1.0f ? 2.0f * std::atan(x / std::sqrt(1.0f - x * x)) * 180.0f / pi_sp : 180.0f;
      tt += cs::shift_2th[0] + cs::shift_2th[1] * cosd(tt) + cs::shift_2th[2] * sind(tt);
    }
    // The band of reflections around s; the requested one is its member of
    // the same set of equivalents, which takes the requested indices: the
    // factor listed is that of the reflection asked for (an equivalent
    // differs in phase, -1 -1 -1 of P n n n:1 having 90 where 1 1 1 has 270).
    const float s_lo = 0.99f * s, s_hi = 1.01f * s;
    const int capacity = reflection_capacity(s_hi);
    lru::Reflection_List_Type band;
    lru::hkl_uni_refllist(cell, sg, true, s_lo, s_hi, "s", capacity, band);
    for (int e = 1; e <= band.nref; ++e)
      if (lru::hkl_equivi(band.Ref(e).h, h, sg, true)) band.Ref(e).h = h;
    if (neutrons || electrons) {
      const char* mode = neutrons ? "NUC" : "ELE";
      lsf::Setup_Structure_Factors(band, atoms, sg, mode);
      if (!lsf::sf_error) lsf::Calc_Structure_Factors(atoms, sg, band, mode);
    } else {
      lsf::Setup_Structure_Factors(band, atoms, sg);
      if (!lsf::sf_error) lsf::Calc_Structure_Factors(atoms, sg, band);
    }
    if (structure_factors_failed()) return;
    if (n == first) {
      sh::write_screen_and_log("");
      sh::write_screen_and_log(
          wave ? "           H   K   L   Mult      2Theta     SinTh/Lda         dspc         |Fc|"
                 "         Phase          F-Real        F-Imag       |Fc|^2"
               : "           H   K   L   Mult   SinTh/Lda          dspc         |Fc|         Phase"
                 "          F-Real        F-Imag       |Fc|^2");
      sh::write_screen_and_log("");
    }
    bool listed = false;
    for (int e = 1; e <= band.nref; ++e) {
      const lru::Reflection_Record_Type& r = band.Ref(e);
      if (r.h != h) continue;
      listed = true;
      Structure_Factor_Line line;
      line.h = r.h;
      line.mult = r.mult;
      line.s = r.s;
      line.f = r.f_calc;
      line.phase = r.phase;
      line.a = r.a;
      line.b = r.b;
      line.two_theta = tt;
      sf_hkl_reflections.push_back(line);
      std::string text = i(n, 5) + "   " + i(r.h[0], 4) + i(r.h[1], 4) + i(r.h[2], 4) + i(r.mult, 5);
      if (wave) text += f(tt, 14, 5);
      text += f(r.s, 14, 5) + f(0.5f / r.s, 14, 5) + f(r.f_calc, 14, 5) + f(r.phase, 14, 5) + f(r.a, 14, 5) +
              f(r.b, 14, 5) + f(r.f_calc * r.f_calc, 14, 3);
      sh::write_screen_and_log(lsu::trim(text));
    }
    // A reflection the band misses is named, not passed over in silence.
    if (!listed)
      sh::refuse_request(" Reflection (" + i(h[0], 3) + i(h[1], 3) + i(h[2], 3) + ") : no structure factor could be computed !");
    cs::nb_sf_hkl_listed = n;
  }
  sh::write_screen_and_log("");
}

}  // namespace calc_calcs
