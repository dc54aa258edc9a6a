// Listing sections and tables of the final output: weight fractions and the
// Bragg R-factor table, correlations, final parameters, the sequential
// summary, the dimension listing and the time-of-flight resolution export.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "control_model.h"
#include "cycle_report.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_string_utilities.h"
#include "lsq_state.h"
#include "reflection_lists.h"
#include "run_control.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;

int tof_unit = -1;                 // unit of TOF_irf_file.irf while it is open
std::vector<std::string> tof_rows; // table lines of the current bank, written with their count at its end
bool tof_bank_open = false;        // a bank header written whose table is not
float tof_last_d = 0.0f;           // d-spacing of the last line written

bool magnetic_only(int j) { return std::abs(Phases(j).Jbt) == 1 || std::abs(Phases(j).Jbt) == 5; }

// The factor by which the scale of a phase exceeds that of the same structure
// as a crystal phase: 1, or, for a modulated phase, whose squared structure
// factors leave out the square of the centring and centre multiplier, that square.
double scale_multiplier(int j) {
  const Phase_Type& ph = Phases(j);
  if (std::abs(ph.Jbt) != 15) return 1.0;
  const double q = std::max(ph.Space_Group.Num_Latt, 1) * std::max(ph.Cen, 1);
  return q * q;
}

}  // namespace

// ---------------------------------------------------------------- weight fractions

// Hill & Howard (1987): W_j = S_j Z_j M_j V_j / sum over the phases of S Z M V,
// with ZM the cell-content mass ATZ and the Brindley factor dividing each term;
// the scale S that of the structure as a crystal phase.
void Weight_Fractions(int p) {
  double sum = 0.0, q = 0.0;
  std::vector<double> x(NPHT + 1, 0.0), w(NPHT + 1, 0.0);
  const int nph = Job_Options.Nph;
  for (int j = 1; j <= nph; ++j) {
    if (magnetic_only(j)) continue;
    Phase_Pattern_Type& pp = Phase_Patterns(j, p);
    if (pp.Brind < 1.0e-4f) pp.Brind = 1.0f;
    const int m = std::abs(Phases(j).Jbt);
    if (pp.Cont == 1 && (Phases(j).Jbt == 0 || m == 3 || m == 4 || m == 6 || m == 10 || m == 15)) {
      const auto& vol = Lsq_Phase_Patterns(j, p).Vol_Pat;
      const double s = pp.Prof_Par(Slot_Scale);
      x[j] = s / scale_multiplier(j) * vol(1) * Phases(j).ATZ / pp.Brind;
      w[j] = (s != 0.0 ? vol(3) / (s * s) : 0.0) + (vol(1) != 0.0f ? vol(2) / (double(vol(1)) * vol(1)) : 0.0);
    }
    sum += x[j];
    q += w[j] * x[j] * x[j];
  }
  if (sum < 1.0e-11) sum = 1.0;
  for (int j = 1; j <= nph; ++j) {
    Wfrac(j) = static_cast<float>(100.0 * x[j] / sum);
    Wfrac_Sigma(j) = static_cast<float>(Wfrac(j) * std::sqrt(std::abs(w[j] + q / (sum * sum))));
  }
}

void R_Factor_Table(int p) {
  const std::string bar = "     -----------------------------------------------------";
  const auto both = [&](std::string_view format, const auto&... items) {
    put(Listing_Unit, format, items...);
    put(Summary_Unit, format, items...);
  };
  both("(/,A)", bar);
  both("(A,I3)", "     BRAGG R-Factors and weight fractions for Pattern #", p);
  both("(A)", bar);
  const bool rpa = Job_Options.Rpa >= 1 && runtime_units::unit_opened(Rpa_Unit);
  for (int j = 1; j <= Job_Options.Nph; ++j) {
    const Phase_Pattern_Type& pp = Phase_Patterns(j, p);
    if (std::abs(pp.Irf) == 4) continue;
    const std::string name = latx_string_utilities::trim(Phases(j).Phase_Name);
    const float vol = Lsq_Phase_Patterns(j, p).Vol_Pat(1);
    if (magnetic_only(j)) {
      both("(/,' => Phase:',I3,5X,A,/,' => Magnetic R-factor: ',G10.3)", j, name, R_Bragg_Final(j, p));
    } else {
      both("(/,' => Phase:',I3,5X,A,/,' => Bragg R-factor: ',G10.3,'   Vol:',F9.3,'(',F6.3,')  Fract(%): ',F7.2,"
           "'(',F5.2,')',/,' => Rf-factor=',G10.3,'         ATZ:',F16.3,'   Brindley: ',F7.4)",
           j, name, R_Bragg_Final(j, p), vol, std::sqrt(std::abs(Lsq_Phase_Patterns(j, p).Vol_Pat(2))), Wfrac(j),
           Wfrac_Sigma(j), RF_Final(j, p), Phases(j).ATZ, pp.Brind);
    }
    if (rpa)
      put(Rpa_Unit, "('BRAG',I1,2F9.3,4F12.3)", j, R_Bragg_Final(j, p), RF_Final(j, p), vol, Wfrac(j), Phases(j).ATZ,
          pp.Brind);
  }
}

// ---------------------------------------------------------------- correlations

void Correlation_Listing() {
  const int n = Job_Options.N_Refined;
  if (n < 2 || Job_Options.Mat == 0) return;
  const auto& A = work_arrays::RJAC;
  if (Job_Options.Mat == 3) {
    put(Listing_Unit, "(/,A,/)", " ==> Inverse of the LSQ matrix and final list of shifts:");
    std::vector<int> numbers(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) numbers[k - 1] = k;
    put(Listing_Unit, "(4X,50I11)", numbers);
    std::string row = "(i4,   g11.3,g14.3)";
    row.replace(4, 3, runtime_format::format_line("(I3)", n));
    for (int k = 1; k <= n; ++k) {
      std::vector<float> values(static_cast<std::size_t>(n));
      for (int j = 1; j <= n; ++j) values[j - 1] = A(k, j);
      put(Listing_Unit, row, k, values, work_arrays::VX(k));
    }
  }
  put(Listing_Unit, "(/,/,A)", " => Parameters with Correlation greater that 50% ==>");
  for (int j = 1; j <= n - 1; ++j) {
    for (int i = j + 1; i <= n; ++i) {
      const double q = double(A(i, i)) * A(j, j);
      if (q == 0.0) continue;
      double c = 100.0 * A(j, i) / std::sqrt(std::abs(q));
      if (q < 0.0) c = -c;
      const int r = static_cast<int>(c < 0.0 ? c - 0.5 : c + 0.5);
      if (r > 50)
        put(Listing_Unit, "(A,A,A,A,I4,A)", " -> Correlation of parameter: ", work_arrays::NAMPAR(j), "      with: ",
            work_arrays::NAMPAR(i) + "  -> ", r, "%");
    }
  }
}

// ---------------------------------------------------------------- final parameters

// Per refined parameter, 1..n: whether it is an angle of a rigid group that
// the model holds in radians, listed in degrees as the control file and the
// cycle listing give it.
std::vector<bool> angles_in_radians(int n) {
  std::vector<bool> angle(static_cast<std::size_t>(std::max(n, 0)) + 1, false);
  for (int h = 1; h <= Job_Options.Nph; ++h)
    for (int N = Atom_Offset(h) + 1; N <= Atom_Offset(h) + Phases(h).Nat; ++N)
      for (int k = 7; k <= 15; ++k) {
        const int p = Atoms(N).Atom_Lcode(k);
        if (p >= 1 && p <= n && lsq_report::Angle_In_Radians(h, N, k)) angle[static_cast<std::size_t>(p)] = true;
      }
  return angle;
}

void Final_Parameter_Table() {
  if (std::abs(Job_Options.Cry) == 3) {
    put(Listing_Unit, "(/,5X,A)", std::string(87, '-'));
    put(Listing_Unit, "(5X,A)", " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:");
    put(Listing_Unit, "(5X,A,/)", std::string(87, '-'));
  } else {
    put(Listing_Unit, "(/,5X,A)", std::string(65, '-'));
    put(Listing_Unit, "(5X,A)", " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
    put(Listing_Unit, "(5X,A,/)", std::string(65, '-'));
  }
  constexpr double Degrees = 57.29577951308232;
  const std::vector<bool> angle = angles_in_radians(Job_Options.N_Refined);
  for (int j = 1; j <= Job_Options.N_Refined; ++j) {
    const double c = angle[static_cast<std::size_t>(j)] ? Degrees : 1.0;
    put(Listing_Unit, "(5X,A,I4,A,A,G18.8,A,G18.8,A)", " ->  Parameter number ", j, " : ", work_arrays::NAMPAR(j),
        static_cast<float>(work_arrays::VALX(j) * c), "( +/-", static_cast<float>(work_arrays::SVALX(j) * c), " )");
  }
}

void Write_Seq_Block() {
  auto& jo = Job_Options;
  runtime_units::open_options options;
  if (jo.Rpa == -3) {
    options.status = "replace";
    options.position = "rewind";
  } else {
    options.status = "unknown";
    options.position = "append";
  }
  options.action = "write";
  if (runtime_units::open(Seq_Unit, Code_Name() + ".seq", options) != 0) {
    run_messages::Output_Not_Written(" => Error opening the file: " + Code_Name() + ".seq", Code_Name() + ".seq");
    return;
  }
  if (jo.Rpa == -3) jo.Rpa = -2;
  const int n = jo.N_Refined;
  runtime_units::write_line(Seq_Unit, "NEW_REFINEMENT       " + latx_string_utilities::trim(run_files::Data_File_Name(1)));
  put(Seq_Unit, "(A,I5)", "NUMPAR ", n);
  put(Seq_Unit, "(A,I5)", "N_PATT ", run_dimensions::NUM_PATT);
  put(Seq_Unit, "(A,I5)", "NPHASE ", jo.Nph);
  {
    std::vector<float> temps;
    std::vector<int> flags;
    for (int i = 1; i <= run_dimensions::NUM_PATT; ++i) {
      temps.push_back(Patterns(i).Temp);
      flags.push_back(Patterns(i).Temp_Flag);
    }
    // (the 2X of the record is added here: a format's trailing blanks end no record)
    std::string line = runtime_format::format_line("(A,I5)", "PARVAL ", run_control::Sequential_Run_Count) + "  ";
    for (std::size_t i = 0; i < temps.size(); ++i) {
      if (i > 0 && i % 25 == 0) {
        runtime_units::write_line(Seq_Unit, line);
        line.clear();
      }
      line += runtime_format::format_line("(F10.4,I9)", temps[i], flags[i]);
    }
    runtime_units::write_line(Seq_Unit, line);
  }
  put(Seq_Unit, "(A,G17.6)", "GLOBAL_CHI_2 ", lsq_state::Chi2);
  for (int k = 1; k <= jo.Nph; ++k) {
    const auto& vol = Lsq_Phase_Patterns(k, 1).Vol_Pat;
    put(Seq_Unit, "(I6,A,2G18.8)", k, "         R_Bragg(%):", R_Bragg_Final(k, 1), RF_Final(k, 1));
    put(Seq_Unit, "(I6,A,2G18.8)", k, "   Unit_Cell_Volume:", vol(1), std::sqrt(std::abs(vol(2))));
    put(Seq_Unit, "(I6,A,2G18.8)", k, "    Weight_Fraction:", Wfrac(k), Wfrac_Sigma(k));
  }
  for (int j = 1; j <= n; ++j) {
    const float v = work_arrays::VALX(j), s = work_arrays::SVALX(j);
    if (s > 2.0f * std::abs(v))
      put(Seq_Unit, "(I6,A,2G18.8)", j, work_arrays::NAMPAR(j), 0.0f, std::abs(v));
    else
      put(Seq_Unit, "(I6,A,2G18.8)", j, work_arrays::NAMPAR(j), v, s);
  }
  runtime_units::close(Seq_Unit);
}

// ---------------------------------------------------------------- dimensions

void List_Dimensions(int unit) {
  const auto line = [&](std::string_view name, long long value, std::string_view text) {
    std::string label = std::string(name);
    label.resize(8, ' ');
    put(unit, "(A,I8,A)", "    " + label + "= ", value, text);
  };
  const std::string bar66 = " " + std::string(66, '-'), bar58 = " " + std::string(58, '-');
  put(unit, "(/,A)", bar66);
  put(unit, "(A,I2)", " => Number of bytes for floating point variables:", 4);
  put(unit, "(A)", " => Dimensions of dynamic allocated arrays in this run of Quarvel:");
  put(unit, "(A,/)", bar66);
  put(unit, "(A,I9,A,/)", " => Total approximate array memory (dynamic + static): ",
      static_cast<long long>(static_cast<std::uint32_t>(work_arrays::Memory_Estimate)), " bytes");
  line("MaxPOINT", run_dimensions::MaxPOINT, " Max.num. of points(+int. Inten.)/diffraction pattern       ");
  line("MaxREFLT", run_dimensions::MaxREFLX, " Max.num. of reflections/diffraction pattern               ");
  line("MaxPARAM", run_dimensions::MaxPARAM, " Max.num. of refinable parameters                          ");
  line("MaxOVERL", run_dimensions::MaxOVERL, " Max.num. of overlapping reflections                       ");
  put(unit, "(/,A)", bar58);
  put(unit, "(A,I2)", " => Number of bytes for floating point arrays:", 4);
  put(unit, "(A)", " => Dimensions of fixed arrays in this release of Quarvel:");
  put(unit, "(A,/)", bar58);
  struct Fixed {
    const char* name;
    int value;
    const char* text;
  };
  static const Fixed fixed[] = {
      {"NPATT", 80, " Max.num. of powder diffraction patterns                    "},
      {"NATS", 830, " Max.num. of atoms (all kind) in asymmetric unit            "},
      {"MPAR", 1800, " Max.num. of non atomic parameters/phase                    "},
      {"IEXCL", 30, " Max.num. of excluded regions                               "},
      {"IBACP", 277, " Max.num. of background points for interpolation            "},
      {"NPHT", 16, " Max.num. of phases                                         "},
      {"NMAGM", 8, " Max.num. of rotation-matrices sets for magnetic structure  "},
      {"NBASIS", 12, " Max.num. of basis functions associated to a single atom    "},
      {"NIREPS", 9, " Max.num. of irreducible representations to be combined     "},
      {"N_EQ", 384, " Max.num. of user-supplied symmetry operators/propagation vectors"},
      {"NGL", 300, " Max.num. of global parameters/diffraction pattern          "},
      {"N_LINC", 30, " Max.num. of global linear restraints                        "},
      {"NAT_P", 64, " Max.num. of atomic parameters per atom                     "},
      {"NCONST", 500, " Max.num. of slack constraints per phase                    "},
      {"N_SPE", 16, " Max.num. of different chemical species                     "},
      {"N_FORM", 60, " Max.num. of scattering factor values in a table            "},
      {"NPR", 150, " Max.num. of points defining a numerical profile            "},
      {"INPR", 25, " Max.num. of different numerical peak shapes                "},
      {"NPRC", 150, " Max.num. of terms in the table for correcting intensities  "},
      {"NSOL", 10, " Max.num. of solutions to be stored in Montecarlo searchs   "}};
  for (const Fixed& f : fixed) line(f.name, f.value, f.text);
}

// ---------------------------------------------------------------- time-of-flight export

namespace {

// The profile that reads the table of pattern p back: that of its phases
// (profile 10 read by 9, whose peaks its columns give), or 9 when they differ.
int reading_profile(int p) {
  int profile = 0;
  for (int k = 1; k <= Job_Options.Nph; ++k) {
    const Phase_Pattern_Type& pp = Phase_Patterns(k, p);
    if (pp.Cont != 1 || Phases(k).Nvk != 0 || std::abs(Phases(k).Jbt) == 10) continue;
    const int npr = pp.Npr == 10 ? 9 : pp.Npr;
    if (npr != 7 && npr != 9 && npr != 13) continue;
    if (profile != 0 && profile != npr) return 9;
    profile = npr;
  }
  return profile == 0 ? 9 : profile;
}

// The moderator constant Kappa of the profile-13 phases of pattern p, which
// the table's ALFBE line carries; false when the phases give different ones.
bool common_kappa(int p, float& kappa) {
  bool found = false;
  for (int k = 1; k <= Job_Options.Nph; ++k) {
    const Phase_Pattern_Type& pp = Phase_Patterns(k, p);
    if (pp.Cont != 1 || pp.Npr != 13) continue;
    const float value = pp.Prof_Par(Slot_Asy4);
    if (found && value != kappa) return false;
    kappa = value;
    found = true;
  }
  return found;
}

// Whether a phase of profile 10 forms the peaks of pattern p.
bool made_by_profile_10(int p) {
  for (int k = 1; k <= Job_Options.Nph; ++k)
    if (Phase_Patterns(k, p).Cont == 1 && Phase_Patterns(k, p).Npr == 10) return true;
  return false;
}

int bank_pattern = 0;  // the pattern of the bank being written

}  // namespace

// The file's second line names the profile that reads every bank back, when
// the banks share one.
void Tof_Export_Start() {
  latx_string_utilities::get_logunit(tof_unit);
  if (tof_unit < 1 || !Open_Replace(tof_unit, "TOF_irf_file.irf")) {
    tof_unit = -1;
    return;
  }
  int profile = 0;
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    if (!Tof_Export(p) || Head.Patt_Flag(p) != 1) continue;
    const int reader = reading_profile(p);
    profile = profile == 0 || profile == reader ? reader : -1;
  }
  put(tof_unit, "(A)", "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  if (profile > 0)
    put(tof_unit, "(A,I0,A)", "! To be used with function NPROF=", profile, " in Quarvel (Res=5)");
  else
    put(tof_unit, "(A)", "! To be used with the function NPROF of its bank in Quarvel (Res=5)");
}

void Tof_Export_Bank(int p) {
  tof_rows.clear();
  tof_last_d = 0.0f;
  if (tof_unit < 1) return;
  tof_bank_open = true;
  const Pattern_Type& pat = Patterns(p);
  put(tof_unit, "(A,I2)", "! ----------------------------------------------------  Bank", p);
  bank_pattern = p;
  const int profile = reading_profile(p);
  put(tof_unit, "(A)", profile == 7 ? "!  Type of profile function: pseudo-Voigt"
                       : profile == 13 ? "!  Type of profile function: moderator pulse * pseudo-Voigt"
                                       : "!  Type of profile function: back-to-back expon * pseudo-Voigt");
  if (made_by_profile_10(p))
    put(tof_unit, "(A)", "!  Made by profile 10, for a job of profile 9: the Shift column places its peaks");
  put(tof_unit, "(A,I4)", "NPROF", profile);
  put(tof_unit, "(A)", "!       Tof-min(us)       step      Tof-max(us)");
  // the numbers of these lines are read between blanks: a field wider where a value would not fit after one
  Put_Readable(tof_unit, "(A,3F14.5)", "TOFRG", pat.Thmin, pat.Step, pat.Thmax);
  put(tof_unit, "(A)", "!             Zero        Dtt1              Dtt2");
  Put_Readable(tof_unit, "(A,3F14.5)", "ZD2TOF", pat.Glb_Par(1), pat.Dtt1_Eff, pat.Dtt2_Eff);
  put(tof_unit, "(A)", "!     TOF-TWOTH of the bank");
  // the angle itself: slot 9 holds 2 sin(theta) once read, the angle only after a rewrite of the control file
  put(tof_unit, "(A,F12.3)", "TWOTH", pat.Bank_2Theta);
  float kappa = 0.0f;
  if (profile == 13) {
    if (common_kappa(p, kappa)) {
      put(tof_unit, "(A)", "!  Kappa of the moderator pulse (the rates are the list's)");
      put(tof_unit, "(A)", "!           alph0         beta0         alph1         Kappa");
      Put_Readable(tof_unit, "(A,4F14.5)", "ALFBE", 0.0f, 0.0f, 0.0f, kappa);
    } else {
      put(tof_unit, "(A)", "!  The phases give different Kappa: each phase of the reading job keeps its own");
    }
  }
  put(tof_unit, "(A,I2)",
      "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #", p);
}

// A row gives what the profile reading the table back (Res 5, the control
// file's widths, exponentials, Zero, Dtt1 and Dtt2 at 0) takes from it to
// form the reflection's peak: its Gaussian variance, Lorentzian width,
// rates and the time beyond Zero + Dtt1 d + Dtt2 d^2 of the bank's ZD2TOF
// line. Profiles 7, 9 and 13 place a peak at that time; profile 10 at its
// mix of the epithermal and the thermal times (REFS 2), which profile 9
// reads back from the shift. The rates are the peak's whole rates: profile
// 13 reads them as its own when the phase's constants are 0, the bank's
// ALFBE line giving its Kappa.
void Tof_Export_Line(int p, int o, int r) {
  if (tof_unit < 1) return;
  const Pattern_Type& pat = Patterns(p);
  const int npr = Phase_Patterns(o, p).Npr;
  const float d = work_arrays::REFS(r, 4, p);
  const double dd = d;
  const float shift = npr == 10 ? static_cast<float>(work_arrays::REFS(r, 2, p) -
                                                     (pat.Glb_Par(1) + pat.Dtt1_Eff * dd + pat.Dtt2_Eff * dd * dd))
                                : 0.0f;
  if (d - tof_last_d > 0.001f) {
    tof_rows.push_back(Readable_Line("(F12.5,5F14.5)", d, work_arrays::HALFG(r, p), work_arrays::HALFL(r, p),
                                     work_arrays::REFS(r, 5, p), work_arrays::REFS(r, 6, p), shift));
    tof_last_d = d;
  }
}

namespace {

// The table of the bank: its keyword with the count of its rows, as the
// resolution-file reader takes it, then the rows.
void write_table() {
  put(tof_unit, "(A,I6)", "LIST_SIG_GAM_ALF_BET_SHIFT", static_cast<int>(tof_rows.size()));
  for (const std::string& row : tof_rows) runtime_units::write_line(tof_unit, row);
  tof_rows.clear();
  tof_bank_open = false;
}

}  // namespace

void Tof_Export_End() {
  if (tof_unit < 1) return;
  const int rows = static_cast<int>(tof_rows.size());
  write_table();
  put(tof_unit, "(A)", "END");
  const int profile = reading_profile(bank_pattern);
  put(Listing_Unit, "(/,A,I2,A,I0,A,I0,A)", " => TOF_irf_file.irf, bank", bank_pattern, ": a lookup list of ", rows,
      " rows for a job of profile ", profile, " (Res 5)");
  if (made_by_profile_10(bank_pattern))
    put(Listing_Unit, "(A)", " => A job of profile 10 does not read it: profile 10 takes its rates from its exponentials alone");
}

// A bank left without its end (a search run, which leaves the main pass after
// its first pattern) keeps its table.
void Tof_Export_Close() {
  if (tof_unit >= 1) {
    if (tof_bank_open) write_table();
    runtime_units::close(tof_unit);
  }
  tof_unit = -1;
}

}  // namespace final_output
