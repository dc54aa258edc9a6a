// The run driver of the stacking-fault program: start-up, the input file and
// the listing, the set-up of the layer problem in the engine, one calculation
// (simulation or refinement) with its output files, and the end of the job.
#include "faults_run.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "faults_engine.h"
#include "faults_input.h"
#include "faults_output.h"
#include "faults_refine.h"
#include "latx_optimization_lsq.h"
#include "latx_random_deviates.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace faults_run {

namespace fe = faults_engine;
namespace fi = faults_input;
namespace fo = faults_output;
namespace fr = faults_refine;
namespace lsq = latx_optimization_lsq;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;
using runtime_format::list_directed;

namespace {

constexpr int output_unit = 21;  // the .dat, .prf, .flts and .tdw files, one at a time

void say(std::string_view line) { runtime_units::write_line(fe::screen_unit, line); }

// The output name of the run with the extension, its folder whole: the base
// name itself when replacing files, otherwise the numbered base of the listing.
std::string output_name(std::string_view extension, bool& status) {
  if (fe::replace_files) {
    std::string name;
    fe::MAKE_OUTPUT_FILE_NAME(fi::file_code, name, extension, status, true);
    return name;
  }
  return lsu::trim(fi::out_code) + std::string(extension);
}

// Opens an output file on output_unit, replacing an old one.
bool open_output(const std::string& name) {
  if (runtime_units::open(output_unit, name, {.status = "replace", .action = "write"}) == runtime_iostat::iostat_ok)
    return true;
  say(" => The file " + name + " cannot be created");
  return false;
}

// Closes output_unit, committing its file; false when the file could not be
// written (the end of the job names it).
bool close_output() { return runtime_units::close(output_unit) == runtime_iostat::iostat_ok; }

// Copies the refined input file of an earlier run onto the base input file.
bool restore_refined_input() {
  const std::string from = lsu::trim(fi::file_code) + "_new.flts", to = lsu::trim(fi::file_code) + ".flts";
  const int in = 30, out = 31;
  if (runtime_units::open(in, from, {.status = "old", .position = "rewind", .action = "read"}) !=
      runtime_iostat::iostat_ok) {
    say(" => The file " + from + " cannot be opened");
    return false;
  }
  if (runtime_units::open(out, to, {.status = "replace", .action = "write"}) != runtime_iostat::iostat_ok) {
    runtime_units::close(in);
    say(" => The file " + to + " cannot be created");
    return false;
  }
  std::string line;
  while (runtime_units::read_line(in, line) == runtime_iostat::iostat_ok)
    runtime_units::write_line(out, lsu::fit_width(line, 256));
  runtime_units::close(in);
  runtime_units::close(out);
  return true;
}

// The front end's settings that the parameter report lists.
void fill_report_settings() {
  fe::report_settings_type& s = fe::report_settings;
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  s.scale_factor = r.Scale_Factor;
  s.bckg_level = r.bckg_level;
  lsu::assign_text(s.opt_method, fi::opt_cond.method);
  s.mxfun = fi::opt_cond.mxfun;
  s.eps = fi::opt_cond.eps;
  s.iout = fi::opt_cond.iout;
  s.acc = fi::opt_cond.acc;
  s.corrmax = fi::lsq_cond.corrmax;
  s.maxfun = fi::lsq_cond.ncyc;
  s.tol = fi::lsq_cond.tol;
  s.nprint = fi::lsq_cond.nprint;
  s.boxp = fi::lsq_cond.percent;
  s.boxp_given = fi::lsq_cond.constr;
  lsu::assign_text(s.data_file, fi::pattern_file);
  lsu::assign_text(s.data_format, fi::file_format);
  s.n_excl = std::min(fi::n_excl, static_cast<int>(s.excl_lo.size()));
  for (int e = 1; e <= s.n_excl; ++e) {
    s.excl_lo(e) = fi::excl_lo(e);
    s.excl_hi(e) = fi::excl_hi(e);
  }
}

// The diffraction symmetry: evaluated when not declared, checked otherwise.
bool diffraction_symmetry(bool& status, bool& declared) {
  if (fe::sym_group == fe::UNKNOWN) {
    declared = false;
    fe::sym_group = fe::GET_SYM(status);
    if (!status) return false;
    say(" => Diffraction point symmetry is " + lsu::fit_width(fe::point_group_symbol, 12));
    if (fe::sym_group != 1) {
      const double tolerance = fe::max_deviation > 0.0 ? 1.0 / fe::max_deviation : 1.0e6;
      say(format_line("(A,I6)", "    to within a tolerance of one part in ",
                      static_cast<int>(std::lround(std::min(tolerance, 999999.0)))));
    }
  } else {
    declared = true;
    fe::CHK_SYM(status);
  }
  return status;
}

// The values of a .dat file, eight a line in fields of 12 columns written by
// value_field. A value that would fill its field to the first column (or
// beyond, as asterisks) runs into the one before it for a reader of numbers
// separated by blanks: it is written in the same 12 columns as ES12.5.
std::string dat_values(const char* value_field) {
  std::string text;
  for (int i = 1; i <= fe::n_points; ++i) {
    std::string field = format_line(value_field, sim_pattern(i));
    if (field.front() != ' ') field = format_line("(ES12.5)", sim_pattern(i));
    text += field;
    if (i % 8 == 0 && i < fe::n_points) text += '\n';
  }
  return text;
}

// The .dat file of a powder pattern or streak: a name record, the range and the values.
// The name record follows the .dat name, known only here.
template <class NameRecord>
void write_dat(const NameRecord& name_record, std::string_view range_record, const char* value_field, bool& status) {
  fi::out_name = output_name(".dat", status);
  if (!open_output(fi::out_name)) {
    status = false;
    return;
  }
  runtime_units::write_line(output_unit, name_record());
  runtime_units::write_line(output_unit, range_record);
  if (fe::n_points > 0) runtime_units::write_line(output_unit, dat_values(value_field));
  if (!close_output()) status = false;
}

// A simulated count of the given mean. The library's Poisson deviate is a
// 32-bit count; a mean near or past its range (a large SCALEF) takes the
// normal approximation mu + sqrt(mu) g in a real, which at such means is the
// Poisson distribution to far better than a count's last digit.
float poisson_count(float mean) {
  constexpr float count_range = 1.0e9f;
  if (!(mean > count_range)) return static_cast<float>(latx_random_deviates::random_Poisson(mean));
  float g = 0.0f;
  latx_random_deviates::random_normal_method(2, g);
  return static_cast<float>(static_cast<double>(mean) + std::sqrt(static_cast<double>(mean)) * g);
}

void simulate_powder(bool& status) {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  say(" => Calculating powder diffraction pattern");
  fe::GOSPEC(fi::input_name, fi::out_name, status);
  if (!status) {
    // Without a spectrum, or without the broadening asked for, there is no pattern to write.
    say(" => The powder pattern cannot be calculated: no pattern file is written");
    return;
  }
  sim_pattern.allocate(latx::bounds{1, std::max(fe::n_points, 1)});
  for (int i = 1; i <= fe::n_points; ++i) {
    const auto mean = static_cast<float>(r.bckg_level + static_cast<double>(r.Scale_Factor) * fr::calc_intensity(i));
    sim_pattern(i) = poisson_count(mean);
  }
  write_dat([] { return list_directed("!", fi::out_name); },
            format_line("(3F12.4)", fi::range_min, fi::range_step, fi::range_max), "(F12.2)", status);
}

void simulate_streak(bool& status) {
  say(" => Calculating intensity along a streak");
  fe::CALC_POWDER_PROFILE(fi::input_name, fi::out_name, status);
  if (!status) return;
  sim_pattern.allocate(latx::bounds{1, std::max(fe::n_points, 1)});
  for (int i = 1; i <= fe::n_points; ++i) {
    const double I = fi::unbroaden ? fr::unbroadened_intensity(i) : fr::calc_intensity(i);
    // A point without intensity has no logarithm; it is written as 0.
    sim_pattern(i) = I > 0.0 ? static_cast<float>(20.0 + std::log(I)) : 0.0f;
  }
  // A blank keeps the name apart from the indices that follow it.
  write_dat([] { return list_directed("!", fi::out_name, " h = ", fe::h_streak, "k = ", fe::k_streak); },
            format_line("(I3,F10.4,I3)", fe::l0_streak, fe::dl_streak, fe::l1_streak), "(F12.5)", status);
}

// The refined quantities as a state vector of their own, for the final
// table: each entry under its own name, with its final value and the
// deviation of its parameter times its multiplier, and listed under the
// number of that parameter, which the lines of the quantities it drives
// share. A parameter that drives several quantities, or one through a
// multiplier other than 1, has a value of no quantity itself.
lsq::LSQ_State_Vector_Type refined_quantities(const fi::Struct_Input_Type& r) {
  lsq::LSQ_State_Vector_Type q;
  q.npar = r.n_ref;
  for (int j = 1; j <= r.n_ref; ++j) {
    const int p = r.ref_pnum(j);
    lsu::assign_text(q.nampar(j), lsu::trim(r.ref_name(j)));
    q.value(j) = r.ref_val(j);
    q.sigma(j) = std::abs(fr::eng_ref_mult(j)) * fi::lsq_state.sigma(p);
    q.multiplier(j) = fr::eng_ref_mult(j);
    q.code(j) = static_cast<std::int16_t>(p);
  }
  return q;
}

void refine(bool& status) {
  fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  say(" => Start LMA refinement");
  for (int k = 1; k <= fi::n_par; ++k) fr::par_prev(k) = r.par_val(k);
  const int m = fr::obs_pattern.npts;
  float chi2 = 0.0f;
  std::string message;
  // The solver raises a limit of evaluations below 5 per parameter for its run; the refined input
  // file gives the MAXFUN that was read.
  const int maxfun_read = fi::lsq_cond.ncyc;
  fr::eval_failed = false;
  lsq::init_err_lsq();
  lsq::lm_dif(fr::LMA_COST, m, fi::lsq_cond, fi::lsq_state, chi2, message);
  // A fit that the solver refused (no parameter refined, fewer points than
  // parameters) gives its reason both as its message and as the module's;
  // a singular matrix at its end is a warning of a fit that ran.
  if (lsq::lsq_error && lsu::trim(message) == lsu::trim(lsq::lsq_error_message)) {
    say(" => " + lsu::trim(message));
    say(" => The refinement cannot be made: no result is written");
    fi::lsq_cond.ncyc = maxfun_read;
    status = false;
    return;
  }
  if (fr::eval_failed) {
    // The fit stopped at parameters without a pattern: it has no result to report or write.
    say(" => The refinement is stopped: the pattern cannot be calculated at the parameters of one of its steps;"
        " no result is written");
    fi::lsq_cond.ncyc = maxfun_read;
    status = false;
    return;
  }
  for (int k = 1; k <= fi::n_par; ++k) par_shift(k) = fi::lsq_state.value(k) - r.par_val(k);
  for (int j = 1; j <= r.n_ref; ++j) r.ref_val(j) += fr::eng_ref_mult(j) * par_shift(r.ref_pnum(j));
  fr::STORE_REFINED_VALUES(std::span<const float>(r.ref_val.data(), static_cast<std::size_t>(r.n_ref)));
  // The last evaluation of the solver may have been a trial or a Jacobian column:
  // the profile written is calculated again at the final values.
  bool calculated = true;
  fr::CALC_PATTERN(std::span<const float>(r.ref_val.data(), static_cast<std::size_t>(r.n_ref)), calculated);
  if (!calculated) {
    // Without a pattern at the final values there is no refined result to report or write.
    say(" => The pattern of the refined model cannot be calculated: no profile or refined input file is written");
    fi::lsq_cond.ncyc = maxfun_read;
    status = false;
    return;
  }
  // The fit is reported once its final values are known to give a pattern.
  const lsq::LSQ_State_Vector_Type quantities = refined_quantities(r);
  std::vector<int> parameters;
  for (int j = 1; j <= r.n_ref; ++j) parameters.push_back(r.ref_pnum(j));
  lsq::info_lsq_lm_vs(chi2, fe::screen_unit, fi::lsq_cond, quantities, parameters);
  lsq::info_lsq_lm_vs(chi2, fe::listing_unit, fi::lsq_cond, quantities, parameters);
  fi::lsq_cond.ncyc = maxfun_read;
  say(" => " + lsu::trim(message));
  std::vector<float> residuals(static_cast<std::size_t>(std::max(m, 1)));
  fr::CALC_RESIDUALS(fr::obs_pattern, residuals, fr::eval_chi2, fr::eval_rfactor);

  fi::out_name = output_name(".prf", status);
  if (status && open_output(fi::out_name)) {
    fo::WRITE_PRF_FILE(fr::obs_pattern, output_unit);
    status = close_output();
  } else {
    if (status) say(" => The output file .prf cannot be created");
    status = false;
  }
  if (status) {
    std::string code = lsu::trim(fi::file_code);
    if (const std::size_t at = code.find("_new"); at != std::string::npos) code.erase(at);
    if (open_output(code + "_new.flts")) {
      fo::WRITE_INPUT_FILE(r, output_unit, fi::lsq_state);
      status = close_output();
    } else {
      status = false;
    }
  } else {
    say(" => The output file .flts cannot be created");
  }
}

// The calculation chosen by the CALCULATION section.
void calculate(bool& status) {
  if (fi::calc_mode == fe::SIMULATION) {
    say(" => Start simulation");
    // The aberrations move the calculated pattern onto the observed angles of a
    // refinement; a simulation has none, and is calculated without them.
    if (fi::aber_present) {
      const char* unused = " => ABERRATIONS: the zero shift, sycos and sysin are not used by a simulation";
      say(unused);
      runtime_units::write_line(fe::listing_unit, unused);
    }
    if (fe::sim_type == fe::POWDER)
      simulate_powder(status);
    else if (fe::sim_type == fe::SADP)
      fe::WRITE_SADP_OUTPUT(fi::input_name, fi::out_name, status);
    else if (fe::sim_type == fe::STREAK)
      simulate_streak(status);
    else
      say(" => Unknown function type.");
  } else if (fi::calc_mode == fe::LMA) {
    refine(status);
  } else {
    say(" => Problems reading mode ");
  }
}

// The files of the stacked crystal; false when one of them is not written
// (a viewer file of a crystal that could not be built is not kept).
bool viewer_files() {
  if (!fi::tdw_seq) return true;
  bool status = true;
  fi::out_name = output_name(".tdw", status);
  if (!open_output(fi::out_name)) return false;
  if (!fo::WRITE_STACKED_CRYSTAL(output_unit)) {
    runtime_units::abandon_unit(output_unit);
    return false;
  }
  return close_output();
}

// The end of the job: its outcome and the CPU time, on the screen and in the listing.
int end_job(bool finished, bool status) {
  bool normal = finished && status;
  // A result file whose writing failed kept what it held before: the job says
  // so and does not end as a normal one.
  for (const runtime_units::write_failure& failure : runtime_units::take_write_failures()) {
    say(" => Error writing the file: " + failure.name + " (" + failure.reason + ")");
    normal = false;
  }
  say(normal ? " => FAULTS ended normally...." : " => FAULTS was terminated abnormally!");
  const double t = runtime_system::cpu_time() - cpu_start;
  const int minutes = static_cast<int>(t / 60.0);
  const double seconds = (t / 60.0 - minutes) * 60.0;
  const std::string time =
      format_line("(A,I4,A,F8.4,A)", " => Total CPU-time: ", minutes, " minutes and ", seconds, " seconds");
  say(time);
  if (runtime_units::unit_opened(fe::listing_unit)) runtime_units::write_line(fe::listing_unit, time);
  fe::Wait_Enter_To_Finish();
  runtime_units::close_all_units();
  return normal ? 0 : 1;
}

// The end of a job whose input is refused: the reader's error with its line.
int refuse_input() {
  // A reader that reported on the screen has left ERR_TEXT as it was.
  const std::string line = fi::ERR_LINE > 0 ? ", line " + std::to_string(fi::ERR_LINE) : std::string();
  const std::string text = fi::ERR_FLAG != 0 ? lsu::trim(fi::ERR_TEXT) : "the input is refused for the reason above";
  say(" => ERROR in " + lsu::trim(fi::input_name) + line + ": " + text);
  fe::Wait_Enter_To_Finish();
  return end_job(false, false);
}

// The folder of data.sfc: QUARVEL when it is set and not blank; otherwise the
// working folder when the file is there, else the suite's data folder (the
// install's, or the build tree's).
std::string suite_folder() {
  if (const std::optional<std::string> quarvel = runtime_system::get_environment_variable("QUARVEL");
      quarvel && !lsu::is_blank(*quarvel))
    return *quarvel;
  if (runtime_system::file_exists("data.sfc")) return {};
  return runtime_system::suite_data_directory();
}

}  // namespace

std::string SFC_PATH(std::string_view value) {
  const std::string folder = lsu::trim(value);
  if (folder.empty()) return "data.sfc";
  // Either separator ends a folder name; the system's own joins one to its file.
  if (folder.back() == '\\' || folder.back() == '/') return folder + "data.sfc";
  return folder + "/data.sfc";
}

std::string FILE_CODE(std::string_view input_name) {
  const std::string name(input_name);
  const std::size_t own = fe::FILE_NAME_START(name);
  if (const std::size_t at = name.find("_new", own); at != std::string::npos) return name.substr(0, at);
  const std::size_t dot = name.find('.', own);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

int faults_main() {
  fe::pi = std::acos(-1.0);
  fe::two_pi = 2.0 * fe::pi;
  fe::deg2rad = fe::pi / 180.0;
  fe::rad2deg = 180.0 / fe::pi;
  fe::input_unit = 5;
  sfc_name = SFC_PATH(suite_folder().substr(0, 256));
  lsu::assign_text(fe::sfc_path, sfc_name);

  std::string name;
  const bool from_command_line = runtime_system::command_argument_count() >= 1;
  if (from_command_line) name = runtime_system::get_command_argument(1);
  fe::WRITE_BANNER();
  if (!from_command_line) {
    runtime_units::write_no_advance(fe::screen_unit, " => Enter the complete name of the structure input file: ");
    if (runtime_units::read_line(5, name) != runtime_iostat::iostat_ok) {
      say("");
      say(" => The input ended before the name of an input file was given: nothing is done");
      return 1;
    }
  }
  fi::input_name = lsu::trim(lsu::adjustl(name));
  cpu_start = runtime_system::cpu_time();

  if (runtime_units::open(fe::sfc_unit, sfc_name, {.status = "old", .position = "rewind", .action = "read"}) !=
      runtime_iostat::iostat_ok) {
    say(" => The scattering-factor file " + sfc_name + " cannot be opened. It is the text file data.sfc of the");
    say("    suite's folder (QUARVEL), one line per atom label: the label in columns 1-4, the X-ray");
    say("    form factor a1 b1 a2 b2 a3 b3 a4 b4 c in nine fields of 11 columns (5-103), the neutron");
    say("    scattering length in columns 104-114 and Z in columns 115-117");
    return end_job(false, false);
  }
  fi::file_code = FILE_CODE(fi::input_name);
  const bool refined_input = fi::input_name.find("_new", fe::FILE_NAME_START(fi::input_name)) != std::string::npos;
  if (refined_input && !restore_refined_input()) return end_job(false, false);

  bool status = true;
  fi::READ_INPUT_FILE(fi::input_name, status);
  // An input that cannot be read at all leaves no listing behind.
  if (!status && fi::n_flts_lines == 0) return refuse_input();

  bool named = false;
  fe::MAKE_OUTPUT_FILE_NAME(fi::file_code, fi::out_name, ".out", named, fe::replace_files);
  fi::out_code = fi::out_name.substr(0, fi::out_name.find(".out"));
  fe::out_base = fi::out_code;
  if (!named || runtime_units::open(fe::listing_unit, fi::out_name, {.status = "replace", .action = "write"}) !=
                    runtime_iostat::iostat_ok) {
    say(" => The listing file " + fi::out_name + " cannot be created");
    return end_job(false, false);
  }
  fe::WRITE_BANNER(fe::listing_unit);

  // The input read in part is not handed on: its counts may be beyond the engine's arrays.
  if (fi::ERR_FLAG != 0 || !status) return refuse_input();
  // A layer sequence of the viewer commands that cannot be read is refused
  // before anything is calculated, not found out when the viewer file is due.
  for (int i = 1; i <= fi::n_tdw_cmd; ++i)
    if (!fo::SEQUENCE_READABLE(fi::tdw_cmd(i))) {
      say(" => ERROR in " + lsu::trim(fi::input_name) + ": the sequence of layers of TDW_CMD cannot be read: " +
          lsu::trim(fi::tdw_cmd(i)));
      return end_job(false, false);
    }
  if (const std::string fault = fo::SEQUENCE_FAULT(fi::STRUCT_INPUT.nlayers); fi::tdw_seq && !fault.empty()) {
    say(" => ERROR in " + lsu::trim(fi::input_name) + ": " + fault);
    return end_job(false, false);
  }
  say(" => Structure input file read in");
  fr::COPY_INPUT_TO_ENGINE(fi::STRUCT_INPUT);

  // Without the scattering factors of every atom type nothing can be calculated: the run ends here.
  if (!fe::READ_SCATT_FACTORS()) return end_job(false, false);
  fr::SET_REFINED_KINDS();
  if (fi::calc_mode != fe::SIMULATION && !fr::READ_OBSERVED_DATA()) return end_job(false, false);

  bool declared = false;
  if (!diffraction_symmetry(status, declared)) return end_job(false, status);
  status = fe::GET_G();
  if (!status) return end_job(false, status);
  if (fi::random_seq) {
    status = fe::GETLAY();
    if (!status) return end_job(false, status);
  }
  fe::RECIP_CELL_CONSTANTS();
  fe::INIT_LAYER_FACTORS();
  // Stacking probabilities that cannot be prepared (non-physical uncertainty
  // factors, a layer count beyond the power method) leave nothing to calculate.
  fe::OPTIMZ(fi::input_name, status);
  if (!status) {
    say(" => The stacking of the layers cannot be prepared: nothing is calculated");
    return end_job(false, false);
  }
  fill_report_settings();
  fe::DUMP(fi::input_name, fe::listing_unit);
  fe::CHECK_ATOM_OVERLAP();
  fe::SCALE_LAYER_COORDS();

  calculate(status);
  // The files of the stacked crystal only from a calculation that ended well.
  if (status) status = viewer_files();
  return end_job(true, status);
}

}  // namespace faults_run
