// The control-file writer: its entry, the output file, the file head (title,
// job lines, file names, output flags) and the instrument, cycle and range
// lines of the patterns.
#include "control_writer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "codewords.h"
#include "control_model.h"
#include "control_reader.h"
#include "control_writer_internal.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace control_writer {

namespace detail {

// Takes both conditions: a file of several patterns never gets the one-line layout, and one
// pattern gets it only while Single_Layout holds. Write_Control_File settles Single_Layout before
// it writes the first line, so the functions below agree on the layout.
bool one_pattern_layout() { return run_dimensions::NUM_PATT == 1 && control_model::Head.Single_Layout; }

}  // namespace detail

namespace {

using namespace control_model;
using namespace detail;
namespace rd = run_dimensions;
namespace rf = run_files;
namespace wa = work_arrays;

// ---------------------------------------------------------------- file head

void write_weighting_line(int p) {
  const wa::Weighting_Record& w = wa::WGHT(p);
  put("(A,6F9.4,A)", "WGHT ", w.Wght_Coef, w.Wght_Refine ? "  refine" : "  fixed");
}

// The written Aut: 0 when a profile-matching phase calculates no intensities
// in some pattern; the number of refined parameters is then written 0 too.
// The editor keeps such a phase's Irf as read (the run, not the editor, has
// made its reflection file), so it keeps Aut as held as well: Aut 0 with no
// refined parameters would leave the next run refining nothing.
int written_aut() {
  // An Aut already held as 0 returns before the search, so N_Refined stays as it is.
  if (!Job_Options.Aut) return 0;
  if (For_Editor) return 1;
  for (int k = 1; k <= Job_Options.Nph; ++k)
    if (Phases(k).Jbt == 2)
      for (int p = 1; p <= rd::NUM_PATT; ++p)
        if (Phase_Patterns(k, p).Irf == 0) {
          // Clears the count in the model itself, not in a copy; one matching pattern is enough to
          // end the search.
          Job_Options.N_Refined = 0;
          return 0;
        }
  return 1;
}

// The counts of background points, excluded regions and resolution files of
// a job line: none in a job that is no powder profile (Cry not 0), whose file
// holds none of their lines (the reading takes them as 0).
int written_count(int n) { return Job_Options.Cry != 0 ? 0 : n; }

// The model keeps the size and the sign of Nba apart; they are joined again here. Nba 12 with
// Nba_Sign -1 is written as -12, and as 0 when Cry is not 0.
int written_nba(int p) { return written_count(Patterns(p).Nba_Sign == -1 ? -Patterns(p).Nba : Patterns(p).Nba); }

// The one-pattern layout puts 19 integers on a single line. The other layout splits them into 7
// for the job and 14 for each pattern, the two extra being Anm and Int. Labels and values are
// matched by position alone, so a field moved in one must be moved in the other.
void write_job_lines() {
  const Job_Options_Type& job = Job_Options;
  const int opt = job.Opt ? 1 : 0;
  const int aut = written_aut();
  if (one_pattern_layout()) {
    const Pattern_Type& p = Patterns(1);
    put("(A,A)", "!Job Npr Nph Nba Nex Nsc Nor Dum", " Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    put("(19I4)", p.Job, written_npr(1), job.Nph, written_nba(1), written_count(p.Nex), p.Nsc, p.Nor, written_dum(), p.Iwg,
        p.Ilo, written_ias(), written_count(p.Res), written_ste(1), job.Nre, job.Cry, p.Uni, p.Cor, opt, aut);
    if (p.Iwg == 3) write_weighting_line(1);
    return;
  }
  // The flags are formatted into a string first, so that trailing blanks can be trimmed before the
  // label is joined on. The span starts at element 1 and reads NUM_PATT consecutive integers.
  const std::string flags = runtime_format::format_line(
      "(A,I5,6X,90I2)", "NPATT  ", rd::NUM_PATT, std::span<const int>(&Head.Patt_Flag(1), rd::NUM_PATT));
  line(lsu::trim(flags) + " <- Flags for patterns (1:refined, 0: excluded)");
  put("(A,90F6.3)", "W_PAT  ", written_w_pat());
  line("!Nph Dum Ias Nre Cry Opt Aut");
  put("(17I4)", job.Nph, written_dum(), written_ias(), job.Nre, job.Cry, opt, aut);
  put("(A,A)", "!Job Npr Nba Nex Nsc Nor", " Iwg Ilo Res Ste Uni Cor Anm Int");
  for (int k = 1; k <= rd::NUM_PATT; ++k) {
    const Pattern_Type& p = Patterns(k);
    put("(14I4,A,I2)", p.Job, written_npr(k), written_nba(k), written_count(p.Nex), p.Nsc, p.Nor, p.Iwg, p.Ilo,
        written_count(p.Res), written_ste(k), p.Uni, p.Cor, p.Anm, written_int(k) ? 1 : 0, "  !-> Patt#:", k);
  }
  line("!");
  // The weighting lines come after the job lines of all patterns, not after each one's own. They
  // carry no pattern number, so their order alone tells whose they are.
  for (int k = 1; k <= rd::NUM_PATT; ++k)
    if (Patterns(k).Iwg == 3) write_weighting_line(k);
}

// In a sequential series of multi-pattern runs the number after the last "_"
// of a data-file name goes on to the next one (a name without one is kept).
void advance_data_file(int p) {
  // A reference into the run's file names: the new name stays after the writing, and a second call
  // would move on by one more.
  std::string& name = rf::Data_File_Name(p);
  const std::string t = lsu::trim(name);
  const std::size_t underscore = t.rfind('_');
  int n = 0;
  // The test for a missing underscore has to come first: npos + 1 wraps to 0, and the whole name
  // would be read as the number. The upper limit keeps n + 1 within nine digits.
  if (underscore == std::string::npos ||
      runtime_format::read_list(t.substr(underscore + 1), n) != runtime_iostat::iostat_ok || n < 0 ||
      n >= 999999999)
    return;
  // The new number is made from the value read, not from its text, so "scan_7" and "scan_007" both
  // go on to the same name.
  const std::string number = runtime_format::format_line(control_reader::Int_Format(n + 1), "", n + 1);
  lsu::assign_text(name, t.substr(0, underscore + 1) + number);
}

void write_file_names() {
  if (!Head.Single_Layout) {
    line("!File names of data(patterns) files");
    for (int p = 1; p <= rd::NUM_PATT; ++p) {
      // Advances the name before it is written below, so that the file names the next data set
      // rather than the one just used.
      if (Shell_Switches.Sequential_Mode == 1 && Shell_Switches.Multi_Pattern_Input) advance_data_file(p);
      // a series of one pattern names its data files itself: the file keeps its own line
      if (Shell_Switches.Sequential_Mode == 1 && !Shell_Switches.Multi_Pattern_Input &&
          !Series_Given.Data_File(p).empty())
        line(Series_Given.Data_File(p));
      else
        line(lsu::trim(rf::Data_File_Name(p)) + lsu::trim(rf::Data_File_Ext(p)));
    }
  }
  line("!");
  // a job that is no powder profile reads no resolution file
  if (Job_Options.Cry != 0) return;
  // Runs for both layouts, and writes a label and a name for each pattern with a nonzero Res, in
  // pattern order.
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (Patterns(p).Res != 0) {
      put("(A,I3)", "!  Resolution file for Pattern# ", p);
      line(lsu::trim(rf::Resolution_File_Name(p)));
    }
}

// The output flags as the file gives them: those of the model, or, in a
// sequential series, those that the series overrode for its jobs.
struct Output_Flags {
  int Mat, Pcr, Rpa, Sym, Sho;
};

Output_Flags output_flags() {
  const Job_Options_Type& job = Job_Options;
  const Series_Given_Type& given = Series_Given;
  Output_Flags flags = Shell_Switches.Sequential_Mode == 1
                           ? Output_Flags{given.Mat, given.Pcr, given.Rpa, given.Sym, given.Sho}
                           : Output_Flags{job.Mat, job.Pcr, job.Rpa, job.Sym, job.Sho};
  // Applies to both sources of the flags. The change is made in the local copy, so the model or
  // the series still holds -3.
  if (flags.Rpa == -3) flags.Rpa = -2;
  return flags;
}

// Ipr Ppl Ioc Ls1 Ls3 Hkl Fou Ana of pattern k, as output_flags gives them.
std::array<int, 8> pattern_flags(int k) {
  // Follows the same switch as output_flags, so that the job's flags and the patterns' flags come
  // from one source.
  if (Shell_Switches.Sequential_Mode == 1) return Series_Given.Pattern_Flags(k);
  const Pattern_Type& p = Patterns(k);
  // The callers unpack these eight values by position; a changed order here needs the same change
  // in both structured bindings of write_output_flags.
  return {p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls3, p.Hkl, p.Fou, p.Ana};
}

// Writes 17 flags, on one line or as 6 for the job and 11 for each pattern. NLI, Prf and Ins are
// taken from the model even in a sequential series, which overrides the flags of output_flags and
// pattern_flags.
void write_output_flags() {
  const Output_Flags job = output_flags();
  const int NLI = Job_Options.NLI;
  if (one_pattern_layout()) {
    const Pattern_Type& p = Patterns(1);
    const auto [Ipr, Ppl, Ioc, Ls1, Ls3, Hkl, Fou, Ana] = pattern_flags(1);
    put("(A,A)", "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3", " NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    put("(17I4)", Ipr, Ppl, Ioc, job.Mat, job.Pcr, Ls1, written_ls2(1), Ls3, NLI, p.Prf, p.Ins, job.Rpa, job.Sym, Hkl, Fou,
        job.Sho, Ana);
    // Tests the Ipr that was just written, which may be the series' value, and not the one in the
    // model, so that the name line goes with the number in the file.
    if (Ipr == -2) {
      line("!  File name (or filecode) of the *.spr file containing profile points information");
      line(Pattern_Inputs(1).Spr_File);
    }
  } else {
    line("!Mat Pcr NLI Rpa Sym Sho");
    put("(6I4)", job.Mat, job.Pcr, NLI, job.Rpa, job.Sym, job.Sho);
    line("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
    for (int k = 1; k <= rd::NUM_PATT; ++k) {
      const Pattern_Type& p = Patterns(k);
      const auto [Ipr, Ppl, Ioc, Ls1, Ls3, Hkl, Fou, Ana] = pattern_flags(k);
      put("(11I4,A,I2)", Ipr, Ppl, Ioc, Ls1, written_ls2(k), Ls3, p.Prf, p.Ins, Hkl, Fou, Ana, "  !-> Patt#:", k);
      // The name line stands directly under its own pattern's flags, before those of the next
      // pattern.
      if (Ipr == -2) {
        line("!  File name of the *.spr file containing profile points information");
        line(Pattern_Inputs(k).Spr_File);
      }
    }
  }
  line("!");
}

// ------------------------------------------------------- instrument lines

void write_pattern_commands(const Pattern_Type& pat, bool closing) {
  // VARY gets a comment line before it, FIX does not. The closing "!" is written on request, even
  // when the pattern has neither command.
  if (pat.Has_Vary) {
    line("!");
    line(lsu::trim(pat.Vary_Line));
  }
  if (pat.Has_Fix) line(lsu::trim(pat.Fix_Line));
  if (closing) line("!");
}

// The corrections share one parameter array: slots 1-12 hold the detector efficiency, 13-40 the
// absorption and 41-100 the incident spectrum. A block is written when its selector asks for it,
// in the order spectrum, absorption, efficiency.
void write_laue_block(int p) {
  const Pattern_Type& pat = Patterns(p);
  const Pattern_Input_Type& in = Pattern_Inputs(p);
  if (in.Inc_Spect == 0 && in.Abs_Model == 0 && in.Det_Eff == 0) {
    line("!   Information about Monochromatic multiphasic single crystals");
    line("! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  } else {
    line("!   Information about Laue patterns");
    line("! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  }
  put("(4I10,3F17.5)", in.Laue_Sets, in.Inc_Spect, in.Abs_Model, in.Det_Eff, pat.Thmin, pat.Thmax, in.Delta_SinT_L);
  line("!   List of Intensity files:");
  // The bound keeps the loop inside the array of names when Laue_Sets is larger than its extent.
  for (int j = 1; j <= std::min(in.Laue_Sets, in.Int_File.extent(1)); ++j) line("     " + lsu::trim(in.Int_File(j)));
  if (pat.Has_Vary) {
    line("!");
    line(lsu::trim(pat.Vary_Line));
  }
  if (pat.Has_Fix) {
    line(lsu::trim(pat.Fix_Line));
    line("!");
  }
  // Inc_Spect is both a selector and a count: 1 means coefficients, 2 a file, and another positive
  // number the points of a histogram.
  const int n = in.Inc_Spect;
  if (n == 1) {
    line("!");
    line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    line("!   Lambda_min     Lambda_max    Lambda_norm");
    put("(3F15.5)", in.Lambda_min, in.Lambda_max, in.Lambda_norm);
    line("!");
    // Ten rows of six slots: row 0 writes slots 41-46 and row 9 writes 95-100, which makes the 60
    // values.
    for (int row = 0; row < 10; ++row) put("(6F12.5)", slots(pat.Glb_Par, 41 + 6 * row, 6));
  } else if (n == 2) {
    line("! The incident spectrum is fixed and stored in the file below");
    line("W_HISTOGRAM  " + lsu::trim(in.Histogram_File));
    line("!");
  } else if (n != 0) {
    line("!");
    line("! Histogram coefficients for interpolating the incident spectrum ");
    line("!    Wavelength         Flux             Code");
    // Point j pairs position j with slot 40 + j, and the loop stops at the last slot of the array.
    // A negative count writes the heading and no points.
    for (int j = 1; j <= std::min(n, Glb_Slots - 40); ++j)
      put("(2F15.5,F15.2)", pat.Bck_Pos(j), pat.Glb_Par(40 + j), pat.Glb_Code(40 + j));
  }
  if (in.Abs_Model == 1) {
    line("!");
    line("! Coefficients for modelling the absorption correction");
    line("! A, B, C, D coefficients (exponential) and codes");
    // Slots 13-16 have their codewords written under them. The two sets of twelve that follow,
    // 17-28 and 29-40, are written as values alone.
    put("(4F12.5)", slots(pat.Glb_Par, 13, 4));
    put("(4F12.2)", slots(pat.Glb_Code, 13, 4));
    line("! Absorption Chebychev coefficients for horizontal variable ");
    line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    put("(6F12.5)", slots(pat.Glb_Par, 17, 6));
    put("(6F12.5)", slots(pat.Glb_Par, 23, 6));
    line("! Absorption Chebychev coefficients for vertical variable ");
    put("(6F12.5)", slots(pat.Glb_Par, 29, 6));
    put("(6F12.5)", slots(pat.Glb_Par, 35, 6));
    line("!");
  } else if (in.Abs_Model == 2) {
    line("!");
    line("! Absorption Coefficients for pseudo-spherical correction ");
    put("(6F12.5)", slots(pat.Glb_Par, 13, 6));
    put("(6F12.2)", slots(pat.Glb_Code, 13, 6));
  }
  if (in.Det_Eff == 1) {
    line("!");
    line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    if (pat.Job == 0 || pat.Job == 2) line("! The First coefficient is the synchrotron polarisation: rho ");
    put("(6F12.5)", slots(pat.Glb_Par, 1, 6));
    put("(6F12.5)", slots(pat.Glb_Par, 7, 6));
  }
}

void write_wavelength_block(int p) {
  const Pattern_Type& pat = Patterns(p);
  // This line has no field for Ratio_Neg or Iabscor, so a minus sign carries them: a ratio of 0.5
  // with Ratio_Neg 1 is written as -0.5, and muR is negated in the same way when Iabscor is 4.
  const float ratio = pat.Ratio_Neg == 1 ? -pat.Lambda_Ratio(2) : pat.Lambda_Ratio(2);
  const float mur = pat.Iabscor == 4 ? -pat.muR(1) : pat.muR(1);
  put("(A,A,I2)", "! Lambda1  Lambda2    Ratio",
      "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#", p);
  put("(2F9.6,F9.5,F9.3,3F8.4,F8.2,1X,F9.4,F8.4)", pat.Lambda(1), pat.Lambda(2), ratio, pat.Bkpos, written_wdt(p),
      pat.Cthm, mur, pat.AsyLim, pat.Rpolarz, written_mur2(p));
  write_pattern_commands(pat, true);
}

void write_tof_block(int p) {
  const Pattern_Type& pat = Patterns(p);
  put("(A,I3)", "!  Bkpos        Wdt    Iabscor for Pattern#", p);
  // Iabscor has a field of its own here, so no sign has to stand for it.
  put("(F12.3,F8.2,I6)", pat.Bkpos, pat.Wdt, pat.Iabscor);
  write_pattern_commands(pat, false);
}

void write_instrument_lines() {
  const int cry = Job_Options.Cry;
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    const Pattern_Type& pat = Patterns(p);
    // An integrated pattern has no instrument lines unless its Uni is 10. The Laue block is chosen
    // before Cry is tested, so it is written for any Cry, while the other two kinds need Cry 0.
    if (pat.Int && pat.Uni != 10) continue;
    if (pat.Uni == 10) write_laue_block(p);
    else if (cry != 0) continue;
    else if (pat.Uni == 1 || pat.Uni == 2) write_tof_block(p);
    else write_wavelength_block(p);
  }
}

// The format of the cycle line, `rest` laying out what follows its six
// fields: Eps in F5.2, or for the editor in the decimals (up to 6) that keep
// the file's own, as an Eps below 0.001 that the reading takes for 0.01.
std::string cycle_format(std::string_view rest) {
  // The field grows with the decimals, leaving three columns for sign, one digit and point. For
  // the editor an Eps of 0.0005 needs 4 decimals and gets F7.4; a run writes it in F5.2, as 0.00.
  const int decimals = For_Editor ? Kept_Decimals(Job_Options.Eps, 2) : 2;
  const std::string eps = "F" + std::to_string(decimals + 3) + "." + std::to_string(decimals);
  return "(I3,1X," + eps + ",1X,4(F5.2,1X)" + std::string(rest) + ")";
}

// In the one-pattern layout the limits share the line with the cycle values; otherwise each
// pattern has a limit line of its own. The form follows Uni.
void write_cycle_lines() {
  const Job_Options_Type& j = Job_Options;
  const std::string head = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
  if (one_pattern_layout()) {
    const Pattern_Type& p = Patterns(1);
    switch (p.Uni) {
      case 1:
        put("(A,A)", head, "    TOF-min      <Step>       TOF-max ");
        put(cycle_format(",3f12.4"), j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl, p.Thmin, p.Step, p.Thmax);
        break;
      case 10:
        line(head);
        // Six values and no limits: write_laue_block has already written Thmin and Thmax for this
        // pattern.
        put(cycle_format(",3f12.4"), j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl);
        break;
      case 0:
        put("(A,A)", head, "     Thmin       Step       Thmax    PSD    Sent0");
        put(cycle_format(",f11.4,f11.6,f11.4,2F8.3"), j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl, p.Thmin,
            p.Step, p.Thmax, p.PSD, p.Sent0);
        break;
      case 2:
        put("(A,A)", head, "      Emin       <Step>       Emax    ");
        put(cycle_format(",f11.4,f11.6,f11.4"), j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl, p.Thmin, p.Step,
            p.Thmax);
        break;
      default:
        line(head);
        put(cycle_format(""), j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl);
    }
  } else {
    line(head);
    put(cycle_format(""), j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl);
    for (int k = 1; k <= rd::NUM_PATT; ++k) {
      const Pattern_Type& p = Patterns(k);
      // Such a pattern gets no limit line, and neither does one with Uni 10, which matches no
      // branch below.
      if (integrated_as_read(k)) continue;
      if (p.Uni == 1) {
        put("(A,I2)", "!    TOF-min      <Step>       TOF-max  -> Patt#:", k);
        put("(3F12.4)", p.Thmin, p.Step, p.Thmax);
      } else if (p.Uni == 0) {
        put("(A,I2)", "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:", k);
        put("(F11.4,F11.6,F11.4,2F8.3)", p.Thmin, p.Step, p.Thmax, p.PSD, p.Sent0);
      } else if (p.Uni == 2) {
        put("(A,I2)", "!      Emin      <Step>       Emax    -> Patt#:", k);
        put("(F11.4,F11.6,F11.4,2F8.3)", p.Thmin, p.Step, p.Thmax);
      }
    }
  }
  line("!");
}

// Step 1: the output unit; false when CODE.new cannot be opened.
bool open_output(bool on_opened_unit) {
  if (on_opened_unit || Job_Options.Pcr == 1) {
    Output_Unit = 1;
    // Writing starts again from the top of the unit. A failed rewind is taken to mean that the
    // unit is not open.
    if (runtime_units::rewind(1) == runtime_iostat::iostat_ok) return true;
    lsu::findfmt_error = 100;
    // Starts from an empty message block, so that no line of an earlier error stays beside this
    // one.
    lsu::findfmt_messages = lsu::Message_Lines_Type{};
    lsu::findfmt_messages.nlines = 1;
    lsu::findfmt_messages.lines[0] = lsu::fit_width("Error writing the control file: unit 1 is not open", 132);
    return false;
  }
  Output_Unit = New_File_Unit;
  const std::string name = lsu::trim(rf::codfil) + ".new";
  runtime_units::open_options options;
  options.status = "unknown";
  // The rewind is tried only after a successful open; a failure of either one ends in the error
  // below.
  if (runtime_units::open(New_File_Unit, name, options) == runtime_iostat::iostat_ok &&
      runtime_units::rewind(New_File_Unit) == runtime_iostat::iostat_ok)
    return true;
  lsu::findfmt_error = 100;
  lsu::findfmt_messages = lsu::Message_Lines_Type{};
  lsu::findfmt_messages.nlines = 1;
  lsu::findfmt_messages.lines[0] = lsu::fit_width("Error opening file: " + name, 132);
  return false;
}

}  // namespace

// The key is the address of the value. The note is lost to a copy, and it must be cleared before
// that storage goes to another value, which would otherwise take over the deviation.
void Note_Standard_Deviation(const float& value, float esd) { Standard_Deviations[&value] = std::abs(esd); }

void Clear_Standard_Deviations() { Standard_Deviations.clear(); }

int Kept_Decimals(double x, int fewest) {
  // Tells whether y, which is x shifted by the decimals tried, is a whole number to within 0.001.
  const auto kept = [](double y) { return std::abs(y - std::round(y)) <= 1e-3; };
  // Tries one decimal more until the shifted value is whole: 1.2345 from 2 gives 123.45, 1234.5,
  // then 12345, so 4. A value such as 1/3 stops at 6, and one that is not finite keeps the fewest.
  int decimals = fewest;
  while (decimals < 6 && std::isfinite(x) && !kept(x * std::pow(10.0, decimals))) ++decimals;
  return decimals;
}

void Write_Control_File(bool for_editor) {
  Write_Failed = false;
  // Set before the file is opened and written, because written_aut, cycle_format and the atom
  // block read it.
  For_Editor = for_editor;
  // The error state is already set, and the model has not been changed yet.
  if (!open_output(for_editor)) return;
  // Has to come before the first call of one_pattern_layout, or the head and the later blocks
  // could follow different layouts.
  if (rd::NUM_PATT == 1 && Head.Title.compare(0, 4, "COMM") != 0) Head.Single_Layout = false;
  line(lsu::trim(Head.Title));
  if (Calc.Chi2_Current > 0.0f) put("(A,G14.4)", "! Current global Chi2 (Bragg contrib.) = ", Calc.Chi2_Current);
  if (one_pattern_layout())
    put("(A,A,A,A)", "! Files => DAT-file: ", lsu::trim(rf::Data_File_Name(1)) + lsu::trim(rf::Data_File_Ext(1)),
        ",  PCR-file: ", lsu::trim(rf::codfil));
  For_Each_Pattern([](Pattern_Type& pat) { pat.Nsc_Abs = iabs(pat.Nsc); });
  // Has to come before any line that shows a codeword.
  if (Job_Options.Codes_Decoded) codewords::Parameters_To_Codes();
  write_job_lines();
  write_file_names();
  write_output_flags();
  write_instrument_lines();
  write_cycle_lines();
  write_background_and_globals();
  // Both counters run on through all phases: the atom blocks take the next SASH or orbital record
  // from them. Phases must therefore be written in order, each going on where the one before
  // stopped.
  int sash_counter = 0, orbital_counter = 0;
  for (int k = 1; k <= Job_Options.Nph; ++k) write_phase_block(k, sash_counter, orbital_counter);
  write_file_tail();
  // The name is asked for while the unit is still open, since closing it breaks the link between
  // unit and file.
  const std::string name = runtime_units::inquire_unit(Output_Unit).name;
  // Unit 1 is left open for the caller. A failed close of the new file counts as a failed writing,
  // because the finished file takes its place at that moment.
  if (Output_Unit == New_File_Unit && runtime_units::close(New_File_Unit) != runtime_iostat::iostat_ok)
    Write_Failed = true;
  // A failure at any record is reported once, here at the end.
  if (Write_Failed) {
    lsu::findfmt_error = 100;
    lsu::findfmt_messages = lsu::Message_Lines_Type{};
    lsu::findfmt_messages.nlines = 1;
    lsu::findfmt_messages.lines[0] = lsu::fit_width("Error writing the control file: " + name, 132);
  }
}

}  // namespace control_writer
