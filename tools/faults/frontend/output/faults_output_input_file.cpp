// The refined input file: every section of the .flts file written back in
// the syntax of the reader, with the values the engine holds after the
// refinement and, under each line of refinable values, their codes.
#include <cmath>
#include <string>

#include "faults_engine.h"
#include "faults_input.h"
#include "faults_output.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace faults_output {

namespace fe = faults_engine;
namespace fi = faults_input;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

namespace {

// Lines of the file on one unit.
struct writer {
  // The unit has to be open already; the writer neither opens nor closes it, so every section
  // lands on it in call order.
  int unit;
  void line(std::string_view text) const { runtime_units::write_line(unit, text); }
  template <class... Items>
  void format(std::string_view form, const Items&... items) const {
    // The form is a Fortran-style edit list, so field widths decide the columns; a value line and
    // the code line below it must be changed together.
    line(format_line(form, items...));
  }
  void separator() const { line("  "); }
};

// The code of a multiplier m and parameter number p: sign(m) (10 p + |m|).
float combined(float m, int p) { return (m < 0.0f ? -1.0f : 1.0f) * (10.0f * static_cast<float>(p) + std::abs(m)); }

// The fractional coordinate of an engine position (held times 2 pi).
double fraction(double position) { return position / fe::two_pi; }

// Writes the radiation, the aberrations and the peak-shape line. The codes come from global slots
// 2 to 4 for the aberrations and 5 to 10 for the peak shape, the same slots that
// COMBINE_REFINEMENT_CODES fills. An unknown profile type clears ok, and the caller then writes no
// further section.
void write_instrumental(const writer& w, const fi::Struct_Input_Type& r, bool& ok) {
  w.line("INSTRUMENTAL  AND  SIZE  BROADENING");
  w.line("!type of radiation");
  // Only 0 and 1 are tested; any other radiation type is written as electron.
  w.line(r.rad_type == 0 ? " Radiation      X-RAY" : r.rad_type == 1 ? " Radiation      NEUTRON" : " Radiation      ELECTRON");
  w.line("!               lambda1    lambda2   ratio ");
  w.format("(A,3F10.4)", " Wavelength  ", r.lambda1, r.lambda2, r.ratio);
  w.line("!instrumental aberrations      zero      sycos     sysin");
  w.format("(A,3F10.4)", " Aberrations               ", r.zero_shift, r.sycos, r.sysin);
  w.format("(25X,3F10.2)", fi::glb_code(2), fi::glb_code(3), fi::glb_code(4));
  const std::string trim = r.trim_origin ? " TRIM" : "";
  const double U = fe::prof_u, V = fe::prof_v, W = fe::prof_w;
  const float x = fe::prof_x, Dg = fe::prof_dg, Dl = fe::prof_dl;
  // Slots 5 to 8 (u, v, w, x) take 12 columns and slots 9 and 10 (Dg, Dl) take 11, matching the
  // 4F12.6 and F11.2 fields of the value line. The 16 blanks put before the result equal the width
  // of each profile label, so every code stands right under its value.
  auto codes = [](int first, int last) {
    std::string text;
    for (int s = first; s <= last; ++s) text += format_line(s <= 8 ? "(F12.2)" : "(F11.2)", fi::glb_code(s));
    return text;
  };
  switch (r.profile_type) {
    case 3:
      w.line("!instr. broadening       u           v           w           x         Dg         Dl");
      w.line(format_line("(A,4F12.6,2F11.2)", " Pseudo-Voigt   ", U, V, W, x, Dg, Dl) + trim);
      w.line(std::string(16, ' ') + codes(5, 10));
      break;
    case 4:
      w.line("!instr. broadening       u           v           w           x         Dg");
      w.line(format_line("(A,4F12.6,F11.2)", "    Gaussian    ", U, V, W, x, Dg) + trim);
      w.line(std::string(16, ' ') + codes(5, 9));
      break;
    case 5:
      w.line("!instr. broadening       u           v           w           x         Dl");
      w.line(format_line("(A,4F12.6,F11.2)", "   Lorentzian   ", U, V, W, x, Dl) + trim);
      // This profile has Dl but no Dg, so slot 9 is left out and slot 10 follows slot 8 directly;
      // codes(5, 9) here would put the code of Dg under Dl.
      w.line(std::string(16, ' ') + codes(5, 8) + format_line("(F11.2)", fi::glb_code(10)));
      break;
    default:
      // The message goes to the screen unit, not into the file, which by now holds the lines up to
      // the aberration codes.
      runtime_units::write_line(fe::screen_unit,
                                " ERROR writing *.ftls file: Problem with instrumental parameters!");
      ok = false;
  }
}

// The blocks for the average cell, its space group and the viewer commands appear only when their
// flags are set; the cell, the symmetry, the number of layer types and the layer width are always
// written.
void write_structural(const writer& w, const fi::Struct_Input_Type& r) {
  w.separator();
  w.line(" STRUCTURAL  ");
  if (fi::calcavercell) {
    w.line("");
    w.line("!    Layers to be stacked to calculate the average cell ");
    w.format("(A,I2)", "CalcAverCell ", fi::n_aver_path);
    // The span starts at element 1 because these arrays count from 1, and it relies on the
    // elements lying next to each other in memory.
    w.line(format_line("(25I3)", std::span<const int>(&fi::aver_path(1), static_cast<std::size_t>(fi::n_aver_path))));
  }
  if (fi::avercell_given) {
    w.line("");
    w.line("!    Average cell parameters (for Bragg positions in PRF file) ");
    w.format("(A,6F12.5)", "AverCell ", fi::aver_cellp[0], fi::aver_cellp[1], fi::aver_cellp[2], fi::aver_angles[0],
             fi::aver_angles[1], fi::aver_angles[2]);
  }
  if (fi::spgr_given) {
    w.line("");
    w.line("!    Average Space Group (for Bragg positions in PRF file) ");
    // Fitting to 20 characters and then trimming limits the length of the symbol without leaving
    // padding at the end of the line.
    w.line("SpGR " + lsu::trim(lsu::fit_width(fi::aver_spg.HM_Symb, 20)));
    w.line("");
  }
  if (fi::tdw_seq) {
    w.line("");
    w.line("!    Tridraw commands ");
    w.line("");
    for (int i = 1; i <= fi::n_tdw_cmd; ++i) w.line("TDW_CMD  " + lsu::trim(fi::tdw_cmd(i)));
    w.line(" ");
  }
  w.line("!         a            b            c          gamma ");
  // The engine holds gamma in radians and the file takes degrees, so an angle held as 2.0944 is
  // written as 120.00.
  w.format("(A,3F12.6,F12.2)", " Cell  ", fe::cell_a, fe::cell_b, fe::cell_c, fe::cell_gamma * fe::rad2deg);
  w.format("(7X,4F12.2)", fi::glb_code(11), fi::glb_code(12), fi::glb_code(13), fi::glb_code(14));
  w.line("!Laue symmetry");
  w.line(" Symm  " + lsu::fit_width(fe::point_group_symbol, 12));
  w.line("!number of layer types");
  w.format("(A,I2)", " NLAYERS  ", fe::n_layer_types);
  w.line("!layer width");
  // Only a finite width has values to refine, so slots 15 and 16 are written in this branch alone.
  if (r.finite_width) {
    w.format("(A,2F10.2)", " Lwidth", fe::diameter_a, fe::diameter_b);
    w.format("(2F10.2)", fi::glb_code(15), fi::glb_code(16));
  } else {
    w.line(" Lwidth  Infinite");
  }
}

// Two counters run here: i is the layer type, k counts the fundamental layers met so far. Atoms,
// symmetry and atom codes are stored under k, the equivalence under i. With layers 1 and 3
// fundamental and layer 2 equal to 1, layer 3 takes its atoms from k = 2, and layer 2 is written
// only as a reference to layer 1.
void write_layers(const writer& w, const fi::Struct_Input_Type& r) {
  int k = 0;
  for (int i = 1; i <= fe::n_layer_types; ++i) {
    w.separator();
    if (r.layer_is_fund(i)) {
      ++k;
      w.format("(A,I6)", " LAYER", i);
      w.line("!Layer symmetry   ");
      w.line(" LSYM   " + lsu::fit_width(r.layer_symm(k) == 1 ? "CentroSymmetric" : "None", 80));
      w.line("");
      w.line("!Atom name   number   x         y         z         Biso      Occ  ");
      for (int j = 1; j <= r.layer_natoms(k); ++j) {
        // Positions are held times 2 pi, so each goes through fraction first: a held 3.14159 is
        // written as 0.50000.
        w.format("(A,A4,I9,5F10.5)", " Atom ", lsu::fit_width(fe::atom_label(j, k), 4), fe::atom_serial(j, k),
                 fraction(fe::atom_pos(1, j, k)), fraction(fe::atom_pos(2, j, k)), fraction(fe::atom_pos(3, j, k)),
                 fe::atom_B(j, k), fe::atom_occupancy(j, k));
        // The 19 blanks are the width of the keyword (6), the label (4) and the number (9) above,
        // so the five codes stand under x, y, z, Biso and occupancy in that order.
        w.format("(19X,5F10.2)", fi::atom_code(1, j, k), fi::atom_code(2, j, k), fi::atom_code(3, j, k),
                 fi::atom_code(4, j, k), fi::atom_code(5, j, k));
      }
    } else {
      // The number field widens with the layer number so that a blank stays between the keyword
      // and the digits: layer 2 gives "LAYER 2 = 1", while layer 12 needs three columns.
      const char* form = i < 10 ? "(A,I2,A,I2)" : i < 100 ? "(A,I3,A,I3)" : "(A,I6,A,I6)";
      w.format(form, " LAYER", i, " =", r.layer_equiv(i));
    }
  }
}

// An explicit stacking is written as semirandom, specific or random, tested in that order; a
// recursive one gives either INFINITE or a layer count. Only the finite recursive count has a code
// line, from slot 17.
void write_stacking(const writer& w, const fi::Struct_Input_Type& r) {
  w.separator();
  w.line(" STACKING");
  w.line("!stacking type");
  if (r.explicit_stacking) {
    w.line(" EXPLICIT ");
    if (r.seq_semirandom) {
      w.line("!number of layers");
      w.format("(A,F6.1)", " SEMIRANDOM ", fe::num_layers);
      w.format("(A,4I5)", " SEQ", r.seq_first, r.seq_last, r.seq_layer_a, r.seq_layer_b);
    } else if (r.seq_specific) {
      w.line(" SPECIFIC");
      // The count is held as a floating-point number, so it is rounded, not cut, before it serves
      // as a length. A count below 1 gives an empty line instead of a span, and a count above
      // max_sequence is limited to it so that the span stays inside the array.
      const long n = std::lround(r.num_layers);
      if (n < 1)
        w.line("");
      else
        w.line(format_line("(25I3)", std::span<const int>(&r.layer_seq(1), static_cast<std::size_t>(
                                                                               std::min<long>(n, fi::max_sequence)))));
    } else if (r.seq_random) {
      w.line("!number of layers");
      w.format("(A,F6.1)", " RANDOM ", fe::num_layers);
    }
  } else {
    w.line(" RECURSIVE");
    w.line("!number of layers");
    if (r.inf_thick) {
      w.line(" INFINITE");
    } else {
      w.format("(F6.1)", fe::num_layers);
      w.format("(F6.1)", fi::glb_code(17));
    }
  }
}

// Writes one LT and one FW pair of lines for every ordered pair of layer types, n times n in all.
// The target layer j is the first layer index and the origin i the second, so the probability of
// going from layer 1 to layer 2 is trans_prob(2, 1). Swapping them would transpose the stacking
// without any error.
void write_transitions(const writer& w) {
  w.separator();
  w.line(" TRANSITIONS");
  const int n = fe::n_layer_types;
  for (int i = 1; i <= n; ++i) {
    w.separator();
    w.separator();
    for (int j = 1; j <= n; ++j) {
      w.format("(A,I2,A,I2)", "!layer ", i, " to layer ", j);
      w.format("(A,4F12.6)", "LT ", fe::trans_prob(j, i), fe::trans_vector(1, j, i), fe::trans_vector(2, j, i),
               fe::trans_vector(3, j, i));
      // Codes 1 to 4 belong to the probability and the three vector components. The first field is
      // 15 wide because it also covers the three characters of the keyword above.
      w.format("(F15.2,3F12.2)", fi::trans_code(1, j, i), fi::trans_code(2, j, i), fi::trans_code(3, j, i),
               fi::trans_code(4, j, i));
      w.format("(A,6F12.6)", "FW ", fe::C11(j, i), fe::C22(j, i), fe::C33(j, i), fe::C12(j, i), fe::C13(j, i),
               fe::C23(j, i));
      // Codes 5 to 10 follow the order of the values above, C11, C22, C33, C12, C13, C23, with the
      // diagonal terms first.
      w.format("(F15.2,5F12.2)", fi::trans_code(5, j, i), fi::trans_code(6, j, i), fi::trans_code(7, j, i),
               fi::trans_code(8, j, i), fi::trans_code(9, j, i), fi::trans_code(10, j, i));
    }
  }
}

// Writes the keywords of the current calculation mode. An unknown mode reports on the screen,
// clears ok and returns before the Replace_Files line.
void write_calculation(const writer& w, const fi::Struct_Input_Type& r, bool& ok) {
  w.separator();
  w.line(" CALCULATION  ");
  switch (fi::calc_mode) {
    case fe::SIMULATION:
      w.line(" SIMULATION");
      if (fe::sim_type == fe::POWDER) {
        w.line(" ! Range of powder pattern:th2_min, th2_max, d_theta;   Scale_Factor and Background Level");
        w.format("(A,3F10.4,A,G14.5,A,F10.4)", "POWDER", fi::range_min, fi::range_max, fi::range_step, "    ScaleF ",
                 r.Scale_Factor, "   Bckg_Level ", r.bckg_level);
      } else if (fe::sim_type == fe::SADP) {
        w.line(" !Selected Area Diffraction Pattern: i_plane, l_upper, loglin, brightness");
        w.format("(A,I2,F10.4,I2,F10.4)", "SADP", fe::i_plane, fe::l_upper, fe::loglin, fe::brightness);
      } else if (fe::sim_type == fe::STREAK) {
        w.line(" !Streak calculation: adapt_quad, h_streak, k_streak, l0_streak, l1_streak, dl_streak");
        w.format("(A,I2,4I3,F10.4)", "STREAK", fe::adapt_quad, fe::h_streak, fe::k_streak, fe::l0_streak,
                 fe::l1_streak, fe::dl_streak);
      } else {
        w.line("Dedade cannot found what to write here. Please, provide CALCULATION section by yourself");
      }
      break;
    case fe::LOCAL_OPTIMIZER:
      w.line(" LOCAL_OPTIMIZER   " + lsu::fit_width(fi::opt_cond.method, 20));
      w.format("(A,I4)", " MXFUN  ", fi::opt_cond.mxfun);
      w.format("(A,F10.4)", " EPS  ", fi::opt_cond.eps);
      w.format("(A,I2)", " IOUT  ", fi::opt_cond.iout);
      w.format("(A,F10.7)", " ACC  ", fi::opt_cond.acc);
      break;
    case fe::LMA:
      w.line(" LMA");
      // The box percentage is written only for a constrained refinement, so the presence of the
      // keyword carries the flag.
      if (fi::lsq_cond.constr) w.format("(A,F5.2)", " BOXP    ", fi::lsq_cond.percent);
      w.format("(A,I4)", " Corrmax    ", fi::lsq_cond.corrmax);
      w.format("(A,I4)", " Maxfun     ", fi::lsq_cond.ncyc);
      w.format("(A,G14.6)", " Tol     ", fi::lsq_cond.tol);
      w.format("(A,I2)", " Nprint     ", fi::lsq_cond.nprint);
      break;
    default:
      runtime_units::write_line(fe::screen_unit, " ERROR writing *.ftls file: Problem with calculation section");
      ok = false;
      return;
  }
  if (fe::replace_files) w.line(" Replace_Files");
}

// Needed only by the modes that fit a measured pattern. The codes come from slot 1 for the scale
// factor, then from slot 18 on for the Chebychev coefficients, followed by the scales of the
// background patterns.
void write_experimental(const writer& w, const fi::Struct_Input_Type& r) {
  w.separator();
  w.line(" EXPERIMENTAL");
  w.line("!Filename                    Scale factor     code");
  w.format("(A,A20,G14.6,F9.2)", " File  ", lsu::fit_width(fi::pattern_file, 20), r.Scale_Factor, fi::glb_code(1));
  if (fi::expstreak) w.format("(A,2I3)", "EXPSTREAK", fe::h_streak, fe::k_streak);
  if (fi::n_excl != 0) {
    w.format("(A,I2)", " Excluded_Regions  ", fi::n_excl);
    for (int e = 1; e <= fi::n_excl; ++e) w.format("(2F10.4)", fi::excl_lo(e), fi::excl_hi(e));
  }
  w.line(" Fformat  " + lsu::fit_width(fi::file_format, 20));
  if (r.bgr_inter) {
    w.line("!Linear interpolation");
    w.line(" BgrInter    " + lsu::fit_width(fi::bgr_inter_file, 20));
  }
  if (r.bgr_cheb) {
    w.line("!Polynomial  Number of coefficients");
    w.format("(A,I2)", " BgrCheb          ", r.bgr_ncheb);
    w.line("!Chebychev Polynomial coefficients");
    const auto n = static_cast<std::size_t>(r.bgr_ncheb);
    w.line(format_line("(24F12.5)", std::span<const float>(&r.bgr_cheb_coef(1), n)));
    // With 6 coefficients these are slots 18 to 23.
    w.line(format_line("(24F12.2)", std::span<const float>(&fi::glb_code(18), n)));
  }
  w.line("!Number of background patterns");
  w.format("(A,I2)", " BgrNum ", r.bgr_num);
  if (r.bgr_patt) {
    bool any_hkl = false;
    // One pattern with an hkl file is enough to add that column to the heading, which is shared by
    // all pattern lines.
    for (int i = 1; i <= r.bgr_num; ++i) any_hkl = any_hkl || !lsu::is_blank(r.bgr_hkl_file(i));
    w.line(any_hkl ? "!Pattern file           Filename      Scale factor     code        hkl-file"
                   : "!Pattern file           Filename      Scale factor     code");
    for (int i = 1; i <= r.bgr_num; ++i) {
      const std::string name = lsu::trim(r.bgr_file(i));
      // The name is set to the right in 20 columns: a name of 7 characters gets 13 blanks in
      // front, and a longer one keeps its first 20 characters.
      const std::string field = name.size() >= 20 ? name.substr(0, 20) : std::string(20 - name.size(), ' ') + name;
      w.line(" BgrPatt    " + field +
             format_line("(G18.5,F10.2)", r.bgr_scale(i), fi::glb_code(17 + r.bgr_ncheb + i)) + "    " +
             lsu::trim(r.bgr_hkl_file(i)));
    }
  }
}

}  // namespace

// Works in place on the code arrays: parameter 3 with multiplier -0.5 becomes -30.5, and parameter
// number 0 leaves the multiplier as it is. A second run without splitting the codes again would
// take 30.5 for a multiplier and add the parameter number once more. The layer and atom counts
// come from STRUCT_INPUT, so the record being written must describe the same structure.
void COMBINE_REFINEMENT_CODES() {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  for (int s = 1; s <= fi::n_glb; ++s) fi::glb_code(s) = combined(fi::glb_code(s), fi::glb_pnum(s));
  // Atom codes exist per fundamental layer; an equivalent layer has none of its own.
  for (int l = 1; l <= r.n_fund_layers; ++l)
    for (int a = 1; a <= r.layer_natoms(l); ++a)
      for (int q = 1; q <= 5; ++q) fi::atom_code(q, a, l) = combined(fi::atom_code(q, a, l), fi::atom_pnum(q, a, l));
  for (int i = 1; i <= r.nlayers; ++i)
    for (int j = 1; j <= r.nlayers; ++j)
      for (int q = 1; q <= 10; ++q) fi::trans_code(q, j, i) = combined(fi::trans_code(q, j, i), fi::trans_pnum(q, j, i));
}

void WRITE_INPUT_FILE(const fi::Struct_Input_Type& record, int unit, const latx_optimization_lsq::LSQ_State_Vector_Type&) {
  // Has to come first, because the sections below print the code arrays directly and would
  // otherwise show bare multipliers.
  COMBINE_REFINEMENT_CODES();
  const writer w{unit};
  w.line("TITLE");
  w.line(lsu::fit_width(record.title, fi::line_width));
  w.separator();
  bool ok = true;
  write_instrumental(w, record, ok);
  // Stopping here leaves the file incomplete on the unit; the caller learns of it only through the
  // message on the screen.
  if (!ok) return;
  write_structural(w, record);
  write_layers(w, record);
  write_stacking(w, record);
  write_transitions(w);
  write_calculation(w, record, ok);
  if (!ok) return;
  // A simulation has no measured pattern to fit, so its file ends with the calculation section.
  if (fi::calc_mode == fe::LOCAL_OPTIMIZER || fi::calc_mode == fe::LMA) write_experimental(w, record);
}

}  // namespace faults_output
