// The parameter report: the readable listing of the whole problem, the cell,
// the radiation and instrument, the layers with their atoms and scattering
// data, the composition, the stacking, the transitions and the calculation,
// written into the run's listing.
#include <cmath>
#include <string>
#include <vector>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"

namespace faults_engine {

namespace lsu = latx_string_utilities;
using detail::say;

namespace {

// Ties the unit of the listing to the two ways of writing: line puts out the text as it stands,
// format edits its items under a Fortran-style format.
struct report {
  int unit;
  void line(std::string_view text) const { runtime_units::write_line(unit, text); }
  template <class... Items>
  void format(std::string_view fmt, const Items&... items) const {
    runtime_io::write_formatted(unit, fmt, items...);
  }
};

// GAUSS and PV_GSS share a name, as do LORENTZ and PV_LRN; the parameters printed by
// write_instrument tell them apart, a single width against u, v and w. An unknown type gives an
// empty text, never a null pointer.
const char* broadening_name(int type) {
  switch (type) {
    case NONE: return "NONE";
    case GAUSS:
    case PV_GSS: return "GAUSSIAN";
    case LORENTZ:
    case PV_LRN: return "LORENTZIAN";
    case PS_VGT: return "PSEUDO-VOIGT";
    default: return "";
  }
}

void write_instrument(const report& r) {
  // A80 sets the name at the right end of 80 columns, so it stands far from its label.
  r.format("(1X,A,A80)", "radiation type = ",
           radiation_kind == X_RAY ? "X-RAY " : radiation_kind == NEUTRON ? "NEUTRON " : "ELECTRON ");
  r.format("(1X,A,3G12.5)", "Wavelength lambda = ", lambda, lambda2, ratio);
  r.format("(1X,A,A12)", "Diffraction point group symmetry specified = ", point_group_symbol);
  // The tolerance is held as a fraction and printed in percent, 0.01 as 1 %, and only when the
  // symmetry group is left unknown.
  if (sym_group == UNKNOWN)
    r.format("(1X,A,G12.5,A)", "Tolerance on intensities in symmetry evaluation = +/-", 100.0 * tolerance, " %");
  r.format("(1X,A,A80)", "Instrumental broadening to be simulated = ", broadening_name(broadening_type));
  // The parameters follow the type: one width for the plain shapes, six values for PS_VGT, three
  // for PV_GSS and PV_LRN, and none for NONE.
  switch (broadening_type) {
    case GAUSS:
    case LORENTZ: r.format("(1X,A,G12.5)", "Full width half-maximum = ", fwhm); break;
    case PS_VGT:
      r.line(" Pseudo-Voigt parameters:   u,       v,       w,       x,      Dg,          Dl");
    {
      // Dg and Dl are sizes that may be large (100000, the usual "no size
      // broadening"): each in 13 columns, as 4 blanks and 9 columns give a
      // value that fits there, and with an exponent beyond 8 digits.
      const auto size_format = [](double v) { return std::fabs(v) < 9.9e7 ? "1X,F12.3" : "1X,ES12.5"; };
      // The format is put together at run time because each size picks its own edit: sizes of
      // 100000 and 2e8 give (21X,4(2X,F7.3),1X,F12.3,1X,ES12.5).
      r.format(std::string("(21X,4(2X,F7.3),") + size_format(prof_dg) + "," + size_format(prof_dl) + ")", prof_u,
               prof_v, prof_w, prof_x, prof_dg, prof_dl);
    }
      break;
    case PV_GSS:
    case PV_LRN:
      r.line(broadening_type == PV_GSS ? " Gaussian parameters:      u,       v,       w"
                                       : " Lorentzian parameters:    u,       v,       w");
      r.format("(21X,3(2X,F7.3))", prof_u, prof_v, prof_w);
      break;
    default: break;
  }
  if (broadening_type != NONE)
    r.line(ignore_origin ? "   Intensity near origin will be ignored" : "   Intensity near origin will be included");
}

// The composition lines of one table of sums, types 1..last.
void write_composition(const report& r, const double* sums, int last, double divisor, const char* fmt) {
  // Types count from 1, so sums[0] is unused and the array needs last + 1 elements. The caller's
  // format must take four items: indent, name, colon and value.
  for (int t = 1; t <= last; ++t) r.format(fmt, std::string(23, ' '), atom_type_name(t), ":", sums[t] / divisor);
}

// k is the atom within fundamental layer j; the atom arrays take the two in this order.
void write_atom(const report& r, int k, int j) {
  r.line("");
  r.format("(1X,A,I3,A,I2,A,A,A)", "ATOM number", atom_serial(k, j), " in layer", j, " is '", atom_label(k, j), "'");
  r.line("    x_rel        y_rel        z_rel          DW          Occ");
  r.format("(1X,5G13.5)", atom_pos(1, k, j), atom_pos(2, k, j), atom_pos(3, k, j), atom_B(k, j), atom_occupancy(k, j));
  // Scattering data are kept per atom type, not per atom, so atoms of one type repeat the same
  // rows.
  const int t = atom_type_index(k, j);
  if (radiation_kind == X_RAY || radiation_kind == ELECTRON) {
    r.line(radiation_kind == X_RAY ? " X-ray scattering factor data Ai, Bi" : " Electron scattering factor data Ai, Bi and Z");
    r.format("(5G13.5)", xray_coeff(1, t), xray_coeff(2, t), xray_coeff(3, t), xray_coeff(4, t), xray_coeff(5, t));
    // Both rows end the same nine coefficients; the one for electrons adds atom_z and so needs the
    // extra I4.
    if (radiation_kind == X_RAY)
      r.format("(4G13.5)", xray_coeff(6, t), xray_coeff(7, t), xray_coeff(8, t), xray_coeff(9, t));
    else
      r.format("(4G13.5,I4)", xray_coeff(6, t), xray_coeff(7, t), xray_coeff(8, t), xray_coeff(9, t), atom_z(t));
  } else if (radiation_kind == NEUTRON) {
    r.line(" Neutron scattering factor data");
    r.format("(G13.5)", neutron_length(t));
  } else {
    // Goes to the messages instead of the report, and the listing carries on with the next atom.
    say(" ERROR: Illegal radiation type in DUMP");
  }
}

void write_layers(const report& r) {
  r.line("");
  // Several layer types may share one structure: layer_unique names the fundamental layer a type
  // is a copy of, and the atoms are listed below for fundamental layers only.
  for (int i = 1; i <= n_layer_types; ++i) {
    r.format("(1X,A,I4,A,I4)", "LAYER ", i, " is equivalent to fundamental LAYER ", layer_unique(i));
    r.format("(1X,A,G12.5)", "   Existence probability = ", layer_prob(i));
  }
  r.line("");
  // One element more than there are types, for indexing from 1. It gathers the contribution of
  // each fundamental layer and is printed after the loop.
  double crystal[max_atom_types + 1] = {};
  for (int j = 1; j <= n_unique_layers; ++j) {
    r.format("(1X,A,I4)", "fundamental LAYER ", j);
    r.format("(1X,A,A80)", "symmetry = ", layer_symmetry(j) == CENTRO ? "CENTROSYMMETRIC " : "NONE ");
    r.line(" LAYER composition is:");
    double sums[max_atom_types + 1] = {};
    int last = 0;
    // A centrosymmetric layer lists one atom of each pair related by the centre, so an entry
    // counts twice: an occupancy of 0.5 adds 1.0.
    const double weight = layer_symmetry(j) == CENTRO ? 2.0 : 1.0;
    for (int k = 1; k <= layer_atom_count(j); ++k) {
      const int t = atom_type_index(k, j);
      sums[t] += weight * atom_occupancy(k, j);
      // last is the highest type number in the layer, not the number of types: a layer with types
      // 1 and 3 also prints type 2, as 0.00.
      last = std::max(last, t);
    }
    write_composition(r, sums, last, 1.0, "(A,A,A,F7.2)");
    // The layer counts in the crystal as often as the layer types that are copies of it occur.
    double existence = 0.0;
    // If types 1 and 3 are the copies of layer j, with probabilities 0.3 and 0.2, existence is
    // 0.5. A fundamental layer without copies adds nothing to crystal.
    for (int i = 1; i <= n_layer_types; ++i)
      if (layer_unique(i) == j) existence += layer_prob(i);
    for (int t = 1; t <= n_atom_types; ++t) crystal[t] += existence * sums[t];
    r.line("");
    for (int k = 1; k <= layer_atom_count(j); ++k) write_atom(r, k, j);
    r.line("");
  }
  if (!explicit_seq) {
    r.line("");
    r.line(" Average crystal composition is:");
    // Dividing by the total turns amounts into fractions: 1 and 3 give 0.2500 and 0.7500. When the
    // total is 0 the divisor is 1, which avoids a division by zero.
    double total = 0.0;
    for (int t = 1; t <= n_atom_types; ++t) total += crystal[t];
    write_composition(r, crystal, n_atom_types, total > 0.0 ? total : 1.0, "(A,A,A,F7.4)");
    r.line("");
  }
}

void write_stacking(const report& r) {
  r.line("");
  r.line(" STACKING");
  // recursive is asked first, so explicit_seq counts only without it; with neither flag the
  // heading stands alone.
  if (recursive) {
    r.line(" Stacking is to be treated RECURSIVELY by FAULTS.");
    if (infinite)
      r.line(" Number of layers along the fault direction is INFINITE");
    else
      r.format("(1X,A,I5,A)", "There are ", detail::layer_count(), " layers along the fault direction");
  } else if (explicit_seq) {
    // random_seq and semirandom_seq refine explicit_seq, and random_seq wins if both are set.
    r.line(random_seq       ? " Sequencing is defined RANDOMLY by FAULTS."
           : semirandom_seq ? " Sequencing is defined SEMIRANDOMLY by FAULTS."
                            : " Sequencing is defined EXPLICITLY by the user.");
    // Limited to max_sequence so that the loop below reads no entry beyond it; the heading gives
    // the limited number.
    const int N = std::min(detail::layer_count(), max_sequence);
    r.format("(1X,A,I4,A)", "Sequence for ", N, " layers is:");
    // Gathered into one list so that a single write can reuse the format: 60 layers come out as
    // lines of 25, 25 and 10 numbers.
    std::vector<int> sequence;
    for (int m = 1; m <= N; ++m) sequence.push_back(layer_sequence(m));
    if (!sequence.empty()) r.format("(1X,25I3)", sequence);
  }
}

void write_transitions(const report& r) {
  const int n = n_layer_types;
  r.line("");
  r.line("");
  r.line(" TRANSITIONS");
  r.line(" Layer stacking probabilities and stacking vectors.");
  r.line("   i  j |   alpha_ij      Rx_ij        Ry_ij        Rz_ij");
  r.line("   -----|-------------------------------------------------");
  // i is the layer left and j the one that follows, but the arrays take the target first, as
  // trans_vector(3, to, from) does in examine_cycle. Exchanging the indices would print the
  // transposed table.
  for (int i = 1; i <= n; ++i) {
    r.line("        |");
    for (int j = 1; j <= n; ++j)
      r.format("(1X,2I3,A,4(1X,G12.5))", i, j, " |", trans_prob(j, i), trans_vector(1, j, i), trans_vector(2, j, i),
               trans_vector(3, j, i));
  }
  r.line("");
  r.line(" Anisotropic Layer stacking 'UNCERTAINTY' FACTORS.");
  r.line("   i  j |     C11      C22      C33      C12      C13      C23");
  r.line("   -----|-------------------------------------------------------");
  // Same index order as in the table above; the three diagonal terms come before the mixed ones,
  // as in the heading.
  for (int i = 1; i <= n; ++i) {
    r.line("        |");
    for (int j = 1; j <= n; ++j)
      r.format("(1X,2I3,A,6(1X,F8.3))", i, j, " |", C11(j, i), C22(j, i), C33(j, i), C12(j, i), C13(j, i), C23(j, i));
  }
}

void write_calculation(const report& r) {
  const report_settings_type& s = report_settings;
  r.line("");
  r.line("");
  r.line(" CALCULATION  ");
  switch (calc_type) {
    case SIMULATION:
      r.line(" SIMULATION");
      // A simulation other than POWDER is printed as a selected-area pattern, with the settings
      // that GETSAD and WRTSAD work from.
      if (sim_type == POWDER) {
        r.line(" ! Range of powder pattern:th2_min, th2_max, d_theta;   Scale_Factor and Background Level");
        r.format("(A,3F10.4,A,G14.5,A,F10.4)", "POWDER", th2_min, th2_max, d_theta, "    ScaleF ", s.scale_factor,
                 "   Bckg_Level ", s.bckg_level);
      } else {
        r.line(" !Selected Area Diffraction Pattern:: i_plane, l_upper, loglin, brightness");
        r.format("(A,I7,F11.4,I7,F10.4)", "SADP", i_plane, l_upper, loglin, brightness);
      }
      break;
    case LOCAL_OPTIMIZER:
      r.format("(A,A)", " LOCAL_OPTIMIZER   ", s.opt_method);
      r.format("(A,I4)", " MXFUN  ", s.mxfun);
      r.format("(A,F10.4)", " EPS  ", s.eps);
      r.format("(A,I2)", " IOUT  ", s.iout);
      r.format("(A,F10.7)", " ACC  ", s.acc);
      break;
    case LMA:
      r.line(" LMA");
      // BOXP appears only if it was given; the other settings of this method are printed whatever
      // they hold.
      if (s.boxp_given) r.format("(A,F5.2)", " BOXP    ", s.boxp);
      r.format("(A,I4)", " CORRMAX    ", s.corrmax);
      r.format("(A,I4)", " MAXFUN     ", s.maxfun);
      r.format("(A,F10.4)", " TOL     ", s.tol);
      r.format("(A,I2)", " Nprint     ", s.nprint);
      break;
    // An unknown type is reported in the messages, and the return below then leaves out the
    // experimental part.
    default: say("ERROR writing *.dmp file: Problem with calculation section"); break;
  }
  r.line("");
  r.line("");
  // Only the two fitting methods go on to the measured data.
  if (calc_type != LOCAL_OPTIMIZER && calc_type != LMA) return;
  r.line("  ");
  r.line(" EXPERIMENTAL");
  r.format("(A,A)", " FILE  ", s.data_file);
  if (s.n_excl > 0) {
    r.format("(A,I2)", " EXCLUDED_REGIONS  ", s.n_excl);
    // One line for each region, its lower and upper limit; the regions count from 1.
    for (int e = 1; e <= s.n_excl; ++e) r.format("(2F10.4)", s.excl_lo(e), s.excl_hi(e));
  }
  r.format("(A,A)", " FFORMAT  ", s.data_format);
}

}  // namespace

void DUMP(std::string_view infile, int unit) {
  const report r{unit};
  const std::string dashes = " ---------------------------------------------------------------------";
  r.line("");
  r.line(dashes);
  r.line(" Writing input data parameter read in file " + lsu::trim(infile));
  r.line(dashes);
  r.line("");
  r.line("TITLE:");
  r.line(lsu::fit_width(report_settings.title, 132));
  r.format("(1X,A40,I4)", "Number of layers = ", n_layer_types);
  r.format("(1X,A40,I4)", "Number of unique layers = ", n_unique_layers);
  r.format("(1X,A40,I4)", "Number of different atom types = ", n_atom_types);
  // cell_gamma is held in radians, as the sines and cosines in GETSPC need it, and printed in
  // degrees.
  r.format("(A,3F12.6,F12.2)", " cell_a,      cell_b,      cell_c,      cell_gamma ", cell_a, cell_b, cell_c,
           cell_gamma * rad2deg);
  if (finite_lateral) {
    // A width of 10000 or more is not printed.
    if (diameter_a < 10000.0) {
      r.format("(1X,A,A,A,F9.2,A)", "layer characteristic ", "width along a", " = ", diameter_a, " Angstroms");
      if (diameter_b < 10000.0)
        r.format("(1X,A,A,A,F9.2,A)", "layer characteristic ", "width along b", " = ", diameter_b, " Angstroms");
    }
  } else {
    // Infinite width is announced in the messages as well as in the report; a finite one goes into
    // the report alone.
    say(" => Layers are to be treated as having infinite lateral width.");
    r.line(" Layers are to be treated as having infinite lateral width.");
  }
  write_instrument(r);
  write_layers(r);
  write_stacking(r);
  write_transitions(r);
  write_calculation(r);
}

}  // namespace faults_engine
