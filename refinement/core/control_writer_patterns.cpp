// The control-file writer: background points, excluded regions, additional
// scattering factors, the number of refined parameters and the global
// parameters of every pattern (zero point or d-spacing constants,
// microabsorption, background profiles, Fourier window, background model).
#include <algorithm>
#include <string>

#include "control_model.h"
#include "control_writer.h"
#include "control_writer_internal.h"
#include "resolution_file.h"
#include "run_dimensions.h"

namespace control_writer::detail {

namespace {

using namespace control_model;
namespace rd = run_dimensions;

int signed_nba(const Pattern_Type& p) { return p.Nba_Sign == -1 ? -p.Nba : p.Nba; }

void write_points_and_regions(int p) {
  const Pattern_Type& pat = Patterns(p);
  const int nba = signed_nba(pat);
  // the points of a linear (Nba 2 and up) or spline (Nba -6 and below)
  // background, each with the codeword of its height, which the reader takes
  // for both
  if (nba < -5 || nba >= 2) {
    put("(A,I3)", "!2Theta/TOF/E(Kev)   Background  for Pattern#", p);
    for (int j = 1; j <= std::min(iabs(nba), rd::Max_Bck_Points); ++j)
      put("(2(1X,F14.4),F14.2)", pat.Bck_Pos(j), pat.Glb_Par(13 + j), pat.Glb_Code(13 + j));
    line("! ");
  }
  if (pat.Nex >= 1) {
    put("(A,I3)", "! Excluded regions (LowT  HighT) for Pattern#", p);
    for (int j = 1; j <= std::min(pat.Nex, rd::Max_Excl_Regions); ++j) put("(2F12.2)", pat.Excl_Low(j), pat.Excl_High(j));
    line("! ");
  }
}

void write_scattering_factors(int p) {
  const Pattern_Type& pat = Patterns(p);
  put("(A,I3)", "! Additional scattering factors for Pattern#", p);
  const bool neutrons = iabs(pat.Job) == 1 || iabs(pat.Job) == 3;
  for (int k = 1; k <= std::min(pat.Nsc_Abs, rd::Max_Sf_Species); ++k) {
    put("(A,1X,F10.5,1X,F10.5,I4)", pat.Sf_Name(k), pat.Sf_Re(k), pat.Sf_Im(k), pat.Sf_Type(k));
    if (pat.Nsc < 0) {
      // A table, as the reader takes one: none for an anomalous-only set or a scattering length,
      // and the end row only where the reader looks for it, after at most 58 rows.
      if (pat.Sf_Type(k) == 2 || (pat.Sf_Type(k) == 0 && neutrons)) continue;
      const int rows = std::clamp(pat.Sf_Count(k), 0, rd::Sf_Table_Points - 1);
      for (int j = 1; j <= rows; ++j) put("(F8.3,1X,F12.5)", pat.Sf_X(j, k), pat.Sf_Coef(j, k));
      if (rows < rd::Sf_Table_Points - 1) line("  -100.0");
    } else if (pat.Sf_Type(k) != 2 && (pat.Job == 0 || pat.Job == 2 || pat.Sf_Type(k) != 0 || iabs(pat.Job) == 4)) {
      put("(8(F12.5,1X),F12.5)", std::span<const float>(&pat.Sf_Coef(1, k), 9));
    }
  }
}

// The zero-point line of a pattern by its kind.
void write_zero_line(int p) {
  Pattern_Type& pat = Patterns(p);
  const resolution_file::Resolution_Type& irf = resolution_file::Resolution_Data(p);
  const latx::barray1<float>& v = pat.Glb_Par;
  const latx::barray1<float>& c = pat.Glb_Code;
  if (pat.Uni == 0) {
    put("(A,A,I2)", "!  Zero    Code    SyCos    Code   SySin", "    Code  Lambda     Code MORE ->Patt#", p);
    put("(3(F9.5,f7.1),f9.6,f8.2,i4)", v(1), c(1), v(2), c(2), v(3), c(3), v(9), c(9), pat.Patt_More);
    return;
  }
  if (pat.Uni != 1 && pat.Uni != 2) return;
  pat.Glb_Par(9) = pat.Bank_2Theta;
  // (the file's own bank while the one in use is the resolution file's)
  const float bank_written = as_given(pat.Bank_In_File, pat.Bank_2Theta);
  const bool tof = pat.Uni == 1;
  // the bank of the file's TWOTH, or the one in use when the file gives none
  const float bank_2theta = irf.Irf_Bank_Given ? irf.Irf_2Theta_Bank : pat.Bank_2Theta;
  if ((tof && pat.Res == 5) || (!tof && pat.Res != 0)) {
    line(tof ? "!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)"
             : "!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)");
    put("(A,4F14.5)", "!", irf.Irf_Zero + v(1), irf.Irf_Dtt1 + v(2), irf.Irf_Dtt2 + v(3), bank_2theta);
  } else if (tof && pat.Res == 6) {
    line("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
    put("(A,3F14.5)", "!", irf.Irf_Zero + v(1), irf.Irf_Dtt1 + v(2), bank_2theta);
  }
  // The line ends after the bank unless MORE asks for the microabsorption or
  // background-profile lines that follow: then the bank's code (always 0) and
  // MORE, in the fields where the reader takes them.
  const bool more = pat.Patt_More != 0;
  const std::string bank = more ? "   2ThetaBank    Code MORE -> Patt#" : "   2ThetaBank  -> Patt#";
  if (tof) {
    put("(A,A,A,I2)", "!    Zero    Code      Dtt1    Code", "      Dtt2    Code", bank, p);
    if (more)
      put("(3(F10.3,f8.2),f10.3,f8.2,i4)", v(1), c(1), v(2), c(2), v(3), c(3), bank_written, c(9), pat.Patt_More);
    else
      put("(3(F10.3,f8.2),f10.3,i4)", v(1), c(1), v(2), c(2), v(3), c(3), bank_written);
  } else {
    put("(A,A,A,I2)", "!    Zero    Code      StE1    Code", "      StE2    Code ", bank, p);
    if (more)
      put("(3(F10.5,f8.2),f10.3,f8.2,i4)", v(1), c(1), v(2), c(2), v(3), c(3), bank_written, c(9), pat.Patt_More);
    else
      put("(3(F10.5,f8.2),f10.3,i4)", v(1), c(1), v(2), c(2), v(3), c(3), bank_written);
  }
  if (tof && pat.Npr == 10) {
    // (a file of either time-of-flight kind may give the thermal constants the peaks add)
    if (pat.Res == 5 || pat.Res == 6) {
      line("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
      put("(A,5F14.5)", "!", irf.Irf_Zerot + v(4), irf.Irf_Dtt1t + v(5), irf.Irf_Dtt2t + v(6), irf.Irf_Xcross + v(7),
          irf.Irf_Wcross + v(8));
    }
    line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
    put("(5F14.4,/,5F14.2)", slots(v, 4, 5), slots(c, 4, 5));
  }
}

void write_background_model(int p) {
  const Pattern_Type& pat = Patterns(p);
  const int nba = signed_nba(pat);
  const latx::barray1<float>& v = pat.Glb_Par;
  const latx::barray1<float>& c = pat.Glb_Code;
  if (nba == -2) {
    line("!");
    // the window as typed, which a run takes whole: its next start takes it so
    const int decimals = Kept_Decimals(pat.Window_Fourier, 2);
    put("(F10." + std::to_string(decimals) + ",A,I3)", pat.Window_Fourier, "    Window for Fourier filtering for Pattern#",
        p);
  }
  std::string note = " ";
  switch (nba) {
    case -5: note = "  (Chebychev polynomials, up to 24 coefficients)"; break;
    case -4: note = "  (Fourier cosine series, up to 18 coefficients)"; break;
    case -3: note = "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)"; break;
    case -1: note = "  (Debye-like + Polynomial of 6th degree)"; break;
    case 0: note = "  (Polynomial of 6th degree)"; break;
    default: break;
  }
  const auto header = [&] { put("(A,I3,A)", "!   Background coefficients/codes  for Pattern#", p, lsu::trim(note)); };
  const auto group = [&](int first) { put("(6F12.3,/,6F12.2)", slots(v, first, 6), slots(c, first, 6)); };
  if (nba == 0 || nba == -1 || nba == -3) {
    header();
    group(14);
    if (nba == -3) group(20);
  } else if (nba == -4 || nba == -5) {
    line("!");
    header();
    group(14);
    group(20);
    group(26);
    if (nba == -5) group(32);
  } else if (nba == 1) {
    put("(A,I3)", "!   Background Tranf_coefficients/codes for Pattern#", p);
    put("(4F14.5,/,4F14.5)", slots(v, 14, 4), slots(c, 14, 4));
  }
  if (nba == -1) {
    put("(A,I3)", "!  Additional background coefficients/codes for Pattern#", p);
    group(26);
    group(32);
  }
}

void write_pattern_globals(int p) {
  const Pattern_Type& pat = Patterns(p);
  line("!");
  write_zero_line(p);
  if (pat.Patt_More == 1 || pat.Patt_More == 3) {
    line("!");
    put("(A,I3)", "! Microabsorption coefficients for Pattern#", p);
    line("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
    put("(3(F8.4,F8.2))", pat.Glb_Par(10), pat.Glb_Code(10), pat.Glb_Par(11), pat.Glb_Code(11), pat.Glb_Par(12),
        pat.Glb_Code(12));
  }
  if (pat.Patt_More == 2 || pat.Patt_More == 3) {
    const int n = std::clamp(pat.N_Add_Back, 0, 10);
    line("!");
    put("(A,I3)", "! Number and coefficients of profiles contributing to background of Pattern#", p);
    put("(I4,10F12.4)", pat.N_Add_Back, slots(pat.Glb_Par, 291, n));
    put("(4X,10F12.4)", slots(pat.Glb_Code, 291, n));
    if (!lsu::is_blank(pat.Add_Back_Id(1))) {
      line("! Codes of files containing additional background profiles");
      std::string ids;
      for (int j = 1; j <= n; ++j) ids += lsu::trim(pat.Add_Back_Id(j)) + "  ";
      put("(4X,10A)", ids);
    }
  }
  write_background_model(p);
}

}  // namespace

void write_background_and_globals() {
  const int cry = Job_Options.Cry;
  if (cry == 0)
    for (int p = 1; p <= rd::NUM_PATT; ++p) write_points_and_regions(p);
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (Patterns(p).Nsc != 0) write_scattering_factors(p);
  line("!");
  put("(I8,A)", Job_Options.N_Refined, "    !Number of refined parameters");
  if (cry == 0)
    for (int p = 1; p <= rd::NUM_PATT; ++p)
      if (!Patterns(p).Int) write_pattern_globals(p);
}

}  // namespace control_writer::detail
