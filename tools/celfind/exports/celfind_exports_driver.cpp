// The export driver: the control-file question, the instrument menu, the
// resolution file and the U, V, W of the user's own instrument, and the
// files of every solution of the condensed results.
#include <cmath>
#include <string>
#include <vector>

#include "celfind_console.h"
#include "celfind_exports.h"
#include "celfind_exports_internal.h"
#include "celfind_shared.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace celfind_exports {

using celfind_console::write_screen_line;
using latx_string_utilities::trim;
using namespace detail;

namespace {

// The order here is the numbering: choose_instrument_option shows entry row - 1 under the number
// row, and its switch gives the rows their meaning. An entry moved or inserted here needs the
// matching change there.
const char* const menu[9] = {"  Conventionnal powder diffractometer",
                             "  Synchrotron radiation",
                             "  my X-Ray diffractometer",
                             "  Q85 (Kelmark) l=2.343A",
                             "  Q84 (Kelmark) l=2.42A",
                             "  7M5 (Kelmark) l=1.225A",
                             "  J5Q (Vestrand) l=1.59A",
                             "  my neutron diffractometer",
                             "  Read IRF file"};

// The first word of a text, blanks before it skipped.
std::string first_word(const std::string& text) {
  // The blanks in front have to go first, since the cut is made at the first blank: "  neutron 1"
  // gives "neutron". A word with nothing after it is returned whole, because find then gives npos.
  // A blank text gives an empty word, which the callers test for.
  const std::string adjusted = trim(latx_string_utilities::adjustl(text));
  return adjusted.substr(0, adjusted.find(' '));
}

// The first real after the word in the line; false when none can be read.
bool real_after(const std::string& line, const char* lower, const char* upper, float& value) {
  // The length of the lower-case spelling serves for both, so the two spellings must be equally
  // long. In "GEOM psd 120.0" the read starts just after "psd" and gives 120.0. The argument value
  // is set after a successful read, so the caller's earlier number survives when no number follows
  // the word.
  std::size_t at = line.find(lower);
  std::size_t length = std::string(lower).size();
  if (at == std::string::npos) at = line.find(upper);
  if (at == std::string::npos) return false;
  float x = 0;
  if (runtime_format::read_list(line.substr(at + length), x) != runtime_iostat::iostat_ok) return false;
  value = x;
  return true;
}

// The test is on the beginning of the word, so "neutrons" passes for "neu". A mixed spelling such
// as "Neu" matches neither form.
bool starts(const std::string& word, const char* lower, const char* upper) {
  return word.rfind(lower, 0) == 0 || word.rfind(upper, 0) == 0;
}

// An answer of the instrument choice; at the end of the input the choice
// says so and ends with input_ended set.
bool instrument_answer(std::string& answer) {
  if (read_answer(answer)) return true;
  input_ended = true;
  write_screen_line("");
  write_screen_line(" => End of input: no answer to the question above, no PCR file is created");
  return false;
}

// The wavelength of the files of the solutions, when it is not WAVE, at which the peaks were
// indexed and their cells found, or when a resolution file gives none: said on the screen and
// at the end of the listing, where the cells of the files would pass for cells of that wavelength.
void say_solution_wavelength(const std::string& root, int instrument_code) {
  const celfind_shared::job_settings_type& js = celfind_shared::job_settings;
  const solution_wavelengths waves = wavelengths_of_solutions(instrument_code);
  const auto angstroms = [](float x) {
    return trim(latx_string_utilities::adjustl(runtime_format::format_line("(F10.5)", x)));
  };
  std::vector<std::string> said;
  // Code -1 stands for a resolution file. When that file gave no WAVE, the two wavelengths used in
  // its place are named, even if they agree with the one of the indexing.
  if (instrument_code == -1 && !waves.from_irf)
    said.push_back(" => The resolution file " + trim(irf_file) +
                   " gives no wavelength (WAVE): the control files take " + angstroms(waves.lambda1) + " and " +
                   angstroms(waves.lambda2) + " A of the input file");
  // The tolerance is relative, so that single-precision rounding does not raise the warning: at
  // WAVE = 1.54056 the two must differ by more than about 0.0000154.
  if (std::fabs(waves.lambda1 - js.WAVE) > 1.0e-5f * js.WAVE) {
    const std::string source = waves.from_irf              ? "the resolution file " + trim(irf_file)
                               : js.wave_line_given != 0 ? "the \"! WAVE:\" line of the input file"
                                                         : "the input file";
    said.push_back(" => WARNING: the control files take the wavelength " + angstroms(waves.lambda1) + " A of " +
                   source + ",");
    said.push_back("    where the peaks were indexed at WAVE = " + angstroms(js.WAVE) +
                   " A: the cells they hold are those of " + angstroms(js.WAVE) + " A");
  }
  if (said.empty()) return;
  write_screen_line("");
  for (const std::string& line : said) write_screen_line(line);
  runtime_units::open_options append;
  // The listing must already exist, and the position "append" puts the lines after its present
  // end. If it cannot be opened the function returns quietly; the same lines are on the screen by
  // then.
  append.status = "old";
  append.position = "append";
  append.action = "write";
  if (runtime_units::open(celfind_shared::OUT_UNIT, root + ".ind", append) != runtime_iostat::iostat_ok) return;
  runtime_units::write_line(celfind_shared::OUT_UNIT, "");
  for (const std::string& line : said) runtime_units::write_line(celfind_shared::OUT_UNIT, line);
  runtime_units::close(celfind_shared::OUT_UNIT);
}

}  // namespace

void ask_pcr_creation() {
  prompt(" => Create PCR input files for Quarvel? (y/n): ");
  std::string answer;
  if (!read_answer(answer)) {
    write_screen_line("");
    write_screen_line(" => End of input: no answer, no PCR file is created");
    create_PCR_input_file = false;
    return;
  }
  // An answer that does not begin with n or N counts as yes, the empty one included, while the end
  // of the input above counts as no.
  create_PCR_input_file = answer.empty() || (answer[0] != 'n' && answer[0] != 'N');
}

// The file is read in one pass, keyword by keyword, into the shared irf_parameters. The flags are
// cleared at the start but the numbers are not, so after a second load a number may still be that
// of the earlier file: test the found flags before using the values. The flag irf_complete is set
// at the row of resolution values, which ends the reading.
void load_irf_parameters() {
  irf_parameters_type& p = irf_parameters;
  p.jobt_found = p.thrg_found = p.cthm_found = p.rkk_found = p.geom_found = p.prof_found = p.asym_found =
      p.wave_found = p.irf_complete = false;
  if (!open_old(irf_unit, trim(irf_file))) return celfind_console::stop_on_file_error(irf_file, 0);
  std::string line;
  // The first line is read and dropped, so keywords count from the second line on. An empty file
  // shows up at the read of the loop, which then ends at once.
  runtime_units::read_line(irf_unit, line);
  while (runtime_units::read_line(irf_unit, line) == runtime_iostat::iostat_ok) {
    line = trim(latx_string_utilities::adjustl(line));
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    // A key is the first four characters and must be in capitals; what follows is its value. "WAVE
    // 1.54056 1.54439 0.5" gives the key "WAVE" and the value " 1.54056 1.54439 0.5".
    const std::string key = line.substr(0, 4);
    const std::string value = line.size() > 4 ? line.substr(4) : std::string();
    const auto read3 = [&](float& a, float& b, float& c, bool& found) {
      // The numbers go into locals first, so a line that cannot be read in full changes neither
      // the stored values nor the flag.
      float x = 0, y = 0, z = 0;
      if (runtime_format::read_list(value, x, y, z) == runtime_iostat::iostat_ok) a = x, b = y, c = z, found = true;
    };
    if (key == "JOBT") {
      const std::string word = first_word(value);
      if (word.empty()) {
        write_screen_line(" !! JOBT item not defined !!");
        continue;
      }
      // Neutrons are kind 1 and X-rays kind 0. Another word leaves the kind as it was.
      if (starts(word, "neu", "NEU")) p.radiation_kind = 1;
      if (starts(word, "xr", "XR")) p.radiation_kind = 0;
      p.jobt_found = true;
    } else if (key == "THRG") {
      read3(p.theta_min, p.theta_step, p.theta_max, p.thrg_found);
    } else if (key == "CTHM") {
      float x = 0;
      if (runtime_format::read_list(value, x) == runtime_iostat::iostat_ok) p.cthm = x, p.cthm_found = true;
    } else if (key.rfind("RKK", 0) == 0) {
      // This key has three letters and is matched by its beginning, but the value still starts
      // after the fourth character, so one character has to stand between the key and the number.
      float x = 0;
      if (runtime_format::read_list(value, x) == runtime_iostat::iostat_ok) p.rpolarz = x, p.rkk_found = true;
    } else if (key == "WAVE") {
      read3(p.irf_lambda1, p.irf_lambda2, p.irf_ratio, p.wave_found);
    } else if (key == "ASYM") {
      read3(p.asymmetry_values[0], p.asymmetry_values[1], p.asymmetry_values[2], p.asym_found);
    } else if (key == "PROF") {
      int code = 0;
      float x = 0, y = 0, z = 0;
      if (runtime_format::read_list(value, code, x, y, z) == runtime_iostat::iostat_ok) {
        p.profile_code = code;
        // Code 7 leaves profile_values alone, though its code is stored. The PROF line has to come
        // before the resolution values, because the row that ends the reading makes use of both
        // the code and these values.
        if (code != 7) p.profile_values = {x, y, z};
        p.prof_found = true;
      }
    } else if (key == "GEOM") {
      const std::string word = first_word(value);
      if (word.empty()) continue;
      p.geom_found = true;
      if (starts(word, "brag", "BRAG") || starts(word, "deby", "DEBY")) {
        p.geometry_code = 0;
      } else if (starts(word, "sync", "SYNC")) {
        p.geometry_code = 3;
        // A number after the word goes to rpolarz, the field that the RKK line fills too, so the
        // later of the two lines decides. The whole line is passed because real_after looks for
        // the word itself.
        if (real_after(line, "sync", "SYNC", p.rpolarz)) p.rkk_found = true;
      } else if (starts(word, "psd", "PSD")) {
        p.geometry_code = 1;
        // The number is optional, so the result is not tested: without one, psd_value keeps what
        // it held. TRMF below fills the same field.
        real_after(line, "psd", "PSD", p.psd_value);
      } else if (starts(word, "trmb", "TRMB")) {
        p.geometry_code = 2;
      } else if (starts(word, "trmf", "TRMF")) {
        p.geometry_code = 4;
        real_after(line, "trmf", "TRMF", p.psd_value);
      }
    } else {
      // A line with none of the keywords is taken as the six resolution values and ends the
      // reading, so keyword lines below it have no effect.
      std::array<float, 6> v{};
      if (runtime_format::read_list(line, v) == runtime_iostat::iostat_ok) p.resolution_values = v;
      // For the profile codes 5, 12 and 6 some values of the row give way to those of the PROF
      // line. "PROF 6 0.1 0.2 0.3" puts 0.2 in the fourth place and 0.3 in the fifth; codes 5 and
      // 12 replace the fourth alone.
      if (p.profile_code == 5 || p.profile_code == 12) p.resolution_values[3] = p.profile_values[1];
      if (p.profile_code == 6) {
        p.resolution_values[3] = p.profile_values[1];
        p.resolution_values[4] = p.profile_values[2];
      }
      p.irf_complete = true;
      break;
    }
  }
  runtime_units::close(irf_unit);
}

void ask_and_load_irf() {
  prompt(" => Enter the name of the IRF file: ");
  std::string answer;
  // At the end of the input irf_file and irf_parameters keep what they held.
  if (!instrument_answer(answer)) return;
  irf_file = trim(answer);
  load_irf_parameters();
}

// Two sources are tried in turn: lumeo.set in the folder named by LUMEO, then the keyboard.
// Success sets step_completed and failure does not touch it, so the caller must clear it before
// the call.
void get_uvw_parameters() {
  const std::string folder = trim(runtime_system::get_environment_variable("LUMEO").value_or(""));
  if (!folder.empty()) {
    std::string dir = folder;
    // One separator at the end is dropped, so "/opt/lumeo/" and "/opt/lumeo" lead to the same file
    // name.
    if (dir.back() == '\\' || dir.back() == '/') dir.pop_back();
    const std::string name = dir + "/lumeo.set";
    if (runtime_system::file_exists(name) && open_old(plotter_unit, name)) {
      std::string key = "MY RESOLUTION PARAMETERS (U,V,W", line;
      bool found = false;
      celfind_console::find_key_line(plotter_unit, key, found, line);
      bool taken = false;
      if (found) {
        while (runtime_units::read_line(plotter_unit, line) == runtime_iostat::iostat_ok) {
          // Lines that begin with "!" are passed over and the first other line decides. If it does
          // not hold three numbers the search ends there and the user is asked instead.
          if (!line.empty() && line[0] == '!') continue;
          float u = 0, v = 0, w = 0;
          if (runtime_format::read_list(line, u, v, w) == runtime_iostat::iostat_ok) {
            user_uvw = {u, v, w};
            taken = true;
          }
          break;
        }
      }
      runtime_units::close(plotter_unit);
      if (taken) {
        step_completed = true;
        return;
      }
    }
  }
  write_screen_line(" => Enter U,V,W instrumental resolution parameters: ");
  std::string answer;
  if (!instrument_answer(answer)) return;
  answer = answer.substr(0, 16);
  // An empty answer takes U = 0, V = 0 and W = 0.02. An unreadable one leaves user_uvw and
  // step_completed as they were, which choose_instrument_option takes as no choice.
  if (latx_string_utilities::is_blank(answer)) {
    user_uvw = {0.0f, 0.0f, 0.02f};
  } else {
    float u = 0, v = 0, w = 0;
    if (runtime_format::read_list(answer, u, v, w) != runtime_iostat::iostat_ok) return;
    user_uvw = {u, v, w};
  }
  step_completed = true;
}

// The code stays 0 until a choice is complete, and export_refinement_inputs writes nothing for 0.
// An unreadable answer or a number outside the menu ends that way.
void choose_instrument_option(bool& neutron_source, int& instrument_code) {
  neutron_source = false;
  instrument_code = 0;
  write_screen_line(" => Select the option among those below (give a number < 10, <cr>=1 ):");
  for (int row = 1; row <= 9; ++row)
    write_screen_line(std::string(9, ' ') + runtime_format::format_line("(I2)", row) + trim(menu[row - 1]));
  write_screen_line(" => Option:");
  std::string answer;
  if (!instrument_answer(answer)) return;
  int row = 1;
  if (!latx_string_utilities::is_blank(answer) &&
      runtime_format::read_list(answer, row) != runtime_iostat::iostat_ok)
    return;
  switch (row) {
    case 1: case 2: instrument_code = row; break;
    // Rows 4 to 7 become the codes 1 to 4, so row 6 gives 3. Row 3 gives 3 as well, without the
    // neutron flag: a code has its meaning only together with neutron_source.
    case 4: case 5: case 6: case 7: neutron_source = true, instrument_code = row - 3; break;
    case 3:
    case 8:
      step_completed = false;
      get_uvw_parameters();
      if (!step_completed) return;
      neutron_source = row == 8;
      instrument_code = row == 3 ? 3 : 5;
      break;
    case 9:
      ask_and_load_irf();
      if (celfind_shared::run_stopped || !irf_parameters.irf_complete) return;
      instrument_code = -1;
      break;
    default: break;
  }
}

void export_refinement_inputs(const std::string& input_name, int root_length) {
  // The question is left out when the settings file held the key, whatever its value.
  if (!pcr_setting_given) ask_pcr_creation();
  if (!create_PCR_input_file) return;
  bool neutron_source = false;
  int instrument_code = 0;
  // A resolution file already named takes the place of the menu; neutron_source then stays false.
  if (!latx_string_utilities::is_blank(irf_file)) {
    instrument_code = -1;
    load_irf_parameters();
  } else {
    choose_instrument_option(neutron_source, instrument_code);
  }
  if (celfind_shared::run_stopped || instrument_code == 0) return;
  const std::string root = trim(input_name.substr(0, static_cast<std::size_t>(root_length)));
  load_background_points(root);
  if (celfind_shared::run_stopped) return;
  std::string job_file, job_folder;
  celfind_console::split_file_path(input_name, job_file, job_folder);
  // The names of the control files are cut at the first dot, while root is cut at root_length. For
  // "lab6.run2.dat" the base is "lab6", and solution 3 goes to lab6_3.pcr in the folder of the
  // input file.
  const std::string job_base = trim(job_file.substr(0, job_file.find('.')));
  const std::string ucp = root + ".ucp";
  if (!open_old(celfind_shared::CONDENSED_UNIT, ucp)) return celfind_console::stop_on_file_error(ucp, 0);
  std::string line;
  int line_no = 0;
  const auto header_line = [&] {
    // Counting before the read lets the error message name the line that failed. The unit is
    // closed here on failure, so the callers can simply return.
    ++line_no;
    if (runtime_units::read_line(celfind_shared::CONDENSED_UNIT, line) == runtime_iostat::iostat_ok) return true;
    runtime_units::close(celfind_shared::CONDENSED_UNIT);
    celfind_console::stop_on_file_error(ucp, line_no);
    return false;
  };
  for (int i = 1; i <= 3; ++i)
    if (!header_line()) return;
  if (!header_line()) return;
  const std::size_t colon = line.find(':');
  // At most three characters after the colon are taken and their blanks removed, so " 2 " becomes
  // "2" before it is read into INSTRM of the shared job settings.
  std::string field = colon == std::string::npos ? std::string() : line.substr(colon + 1, 3);
  celfind_console::remove_character(field, ' ');
  if (colon == std::string::npos ||
      runtime_format::read_list(field, celfind_shared::job_settings.INSTRM) != runtime_iostat::iostat_ok) {
    runtime_units::close(celfind_shared::CONDENSED_UNIT);
    return celfind_console::stop_on_file_error(ucp, line_no);
  }
  // With the four lines read above, the header is 6 lines long, or 7 when the input file gave a
  // wavelength line. The count in write_cry_files must agree; one line off, and a header line
  // would pass for a solution or solution 1 would be lost.
  const int skipped = celfind_shared::job_settings.wave_line_given != 0 ? 3 : 2;
  for (int i = 1; i <= skipped; ++i)
    if (!header_line()) return;
  say_solution_wavelength(root, instrument_code);
  for (int n = 1; runtime_units::read_line(celfind_shared::CONDENSED_UNIT, line) == runtime_iostat::iostat_ok; ++n) {
    float volume = 0;
    read_solution_line(line, volume);
    const std::string number = std::to_string(n);
    const std::string pcr = job_folder + job_base + "_" + number + ".pcr";
    const std::string expo = job_folder + job_base + "_" + number + "_expo.in";
    // The space group is set before the files are written, since the EXPO questions offer it as
    // the default.
    system_to_space_group(solution_system, current_space_group);
    write_solution_pcr(pcr, neutron_source, instrument_code, "celfind");
    // Leaving by break, not by return, lets the close after the loop release the condensed file.
    if (celfind_shared::run_stopped) break;
    std::string file, folder;
    celfind_console::split_file_path(pcr, file, folder);
    write_screen_line("");
    write_screen_line(" ==> " + file + " file has been created (Quarvel input file)");
    if (create_expo_input_file) {
      step_completed = false;
      write_expo_input(expo, instrument_code);
      // Once the input has ended, the questions for the next solution could not be answered
      // either, so the loop stops. The control files written up to here remain.
      if (celfind_shared::run_stopped || input_ended) break;
      if (step_completed) {
        celfind_console::split_file_path(expo, file, folder);
        write_screen_line("");
        write_screen_line(" ==> " + file + " file has been created (EXPO input file)");
      }
    }
  }
  runtime_units::close(celfind_shared::CONDENSED_UNIT);
}

}  // namespace celfind_exports
