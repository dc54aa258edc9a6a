// The run of Corrinta: its start, the settings of the control file or the
// console questions, the files, the reading, and the sequence of the
// reduction up to its closing messages.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>

#include "corrinta_reduction.h"
#include "latx_console_messages.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace corrinta_reduction {

namespace cc = corrinta_control;
namespace lsu = latx_string_utilities;
namespace lcs = latx_crystallographic_symmetry;
namespace rf = runtime_format;
namespace ru = runtime_units;

void screen(std::string_view text) { ru::write_line(Screen_Unit, text); }
void listing(std::string_view text) { ru::write_line(Listing_Unit, text); }
void stop_message(std::string_view text) {
  screen(text);
  if (ru::unit_opened(Listing_Unit)) listing(text);
}

void stop_run(int status) { throw Run_Stop{status}; }
void stop_run_keeping_outputs() { throw Run_Stop{.status = 1, .outputs_kept = true}; }

void reset_run() {
  settings = Reduction_Control_Type{};
  cell = Cell_Type{};
  control_file_given = false;
  control_file_name.clear();
  line_buffer = std::string(132, ' ');
  index_change = false;
  raw_reflection_table.deallocate();
  reflection_count = 0;
  real_indices = false;
  sxd_format = std::string(50, ' ');
  sxd_vectors.clear();
  space_group = Space_Group_Type{};
  domain_group = Space_Group_Type{};
  group_k = Group_K_Type{};
  group_of.deallocate();
  independent_reflection_table.deallocate();
  independent_count = 0;
  absent_count = 0;
  statistics = Equivalence_Statistics{};
  twin_form_written = false;
  twin_rejected_count = 0;
  twin_rejected_sum = 0.0f;
  zero_vector_count = 0;
}

namespace {

std::string trimmed(std::string_view text) { return lsu::trim(text); }

// The next line of a unit, whole: the names of lines 2 and 3 may hold 256
// characters; false at the end of the file or on a failure.
bool next_line(int unit, std::string& line) { return ru::read_line(unit, line) == runtime_iostat::iostat_ok; }

// The next line of the control file after its title, each tab a blank: a
// tab before a keyword or between its values is white space, as a blank is.
bool next_control_line(std::string& line) {
  if (!next_line(Control_Unit, line)) return false;
  std::replace(line.begin(), line.end(), '\t', ' ');
  return true;
}

// The name of the reflection file or the output code: the line from column 7,
// leading blanks removed. A line that begins with its keyword (INPFIL,
// OUTFIL) after blanks is read from the keyword, as the line without them.
std::string positional_value(const std::string& line, std::string_view key) {
  const std::string adjusted = lsu::adjustl(line);
  return trimmed(lsu::adjustl(cc::from_column(cc::line_key(adjusted) == key ? adjusted : line, 7)));
}

// Stops the run on a control-file line whose values cannot be read.
[[noreturn]] void control_value_error(int line_number, std::string_view key, std::string_view needed) {
  stop_message(" => Error in the control file " + control_file_name + ", line " + std::to_string(line_number) + ": " +
               trimmed(key) + " needs " + std::string(needed));
  stop_run();
}

// Stops the run on a control-file line whose values are read but cannot stand.
[[noreturn]] void control_value_fault(int line_number, std::string_view key, std::string_view fault) {
  stop_message(" => Error in the control file " + control_file_name + ", line " + std::to_string(line_number) + ": " +
               trimmed(key) + ": " + std::string(fault));
  stop_run();
}

// True when every quantity of the cell is a finite number and its volumes are
// above 0: an edge of 1e20 A is a finite number whose square is none, and
// the metric, the frames and every length computed from them would be lost.
bool computable_cell(const Cell_Type& c) {
  const auto finite = [](const auto& m) {
    return std::all_of(m.e.begin(), m.e.end(), [](float x) { return std::isfinite(x); });
  };
  return finite(c.GD) && finite(c.GR) && finite(c.Cr_Orth_cel) && finite(c.Orth_Cr_cel) && finite(c.BL_M) &&
         finite(c.BL_Minv) && std::isfinite(c.volume) && std::isfinite(c.rec_volume) && c.volume > 0.0f &&
         c.rec_volume > 0.0f;
}

}  // namespace

std::string wavelength_fault(float wavelength) {
  // sin(theta)/lambda of the shortest reciprocal vector: 1 / (2 d) of the
  // largest spacing (the vectors of indices up to 3 hold it for any cell that
  // is not extremely oblique)
  float smallest = std::numeric_limits<float>::infinity();
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l)
        if (h != 0 || k != 0 || l != 0)
          smallest = std::min(smallest, latx_reflections_utilities::hs_r(vec3<float>{float(h), float(k), float(l)}, cell));
  if (!(wavelength * smallest > 1.0f)) return {};
  return "a wavelength of " + lsu::trim(rf::free_form(wavelength)) +
         " A is longer than twice the largest spacing of the cell (" + lsu::trim(rf::free_form(1.0f / smallest)) +
         " A): no reflection lies within the limiting sphere";
}

namespace {

// Builds the space group of the symbol, or stops the run with the reason it cannot be built.
void build_space_group(const std::string& symbol, Space_Group_Type& group) {
  if (lsu::is_blank(symbol)) {
    stop_message(" => No space group given (keyword SPGR): the equivalent reflections cannot be merged");
    stop_run();
  }
  lcs::Set_SpaceGroup(trimmed(symbol), group);
  if (lcs::err_symm || group.Multiplicity < 1) {
    stop_message(" => Space group " + trimmed(symbol) + ": " + trimmed(lsu::adjustl(lcs::err_symm_mess)));
    stop_run();
  }
}

// Step 4: the settings of the control file after its title.
void read_control_settings() {
  std::string line;
  int line_number = 1;
  int wave_line = 0, cell_line = 0;  // the lines of the last WAVE and CELL
  for (int n = 2; n <= 3; ++n) {
    if (!next_control_line(line)) {
      screen(" => Error in the control file " + control_file_name + ": it ends before line " + std::to_string(n) +
             ", which names the " + (n == 2 ? "reflection file" : "output code"));
      stop_run();
    }
    line_number = n;
    std::string& name = n == 2 ? settings.input_file : settings.output_code;
    const std::string value = positional_value(line, n == 2 ? "INPFI" : "OUTFI");
    // a longer name cut to what the setting holds would name another file
    if (value.size() > name.size())
      control_value_fault(n, n == 2 ? "INPFIL" : "OUTFIL",
                          "the name has " + std::to_string(value.size()) + " characters, more than the " +
                              std::to_string(name.size()) + " it may hold");
    lsu::set_text(name, value, 256);
  }
  screen(" => Name of the input file: " + trimmed(settings.input_file));
  screen(" => Code of the output file: " + trimmed(settings.output_code));
  settings.hkl_type = 1;
  settings.warn = 0.25f;
  while (next_control_line(line)) {
    ++line_number;
    lsu::set_text(line_buffer, line, 132);
    const std::string text = lsu::trim(lsu::adjustl(line));
    if (!text.empty() && text[0] == '!') continue;
    const std::string key = cc::line_key(text);
    const std::string_view value = cc::from_column(text, 6);
    if (key == "KVEC ") {
      if (!cc::read_reals(value, settings.kvec)) {
        stop_message(" => Error reading the propagation vector");
        stop_message(" => Line " + std::to_string(line_number) + " of " + control_file_name + ": " + text);
        stop_run();
      }
      settings.kvec_given = true;
    } else if (key == "TRANS") {
      if (!cc::read_matrix(cc::from_column(text, 7), settings.trans)) control_value_error(line_number, key, "9 numbers");
      settings.trans_given = true;
      index_change = true;
    } else if (key == "SCALE") {
      if (!cc::read_reals(value, std::span<float>(&settings.scale, 1))) control_value_error(line_number, key, "a number");
      // a scale of 0 leaves no intensity to merge, and a negative one gives negative sigmas
      if (!(settings.scale > 0.0f)) control_value_error(line_number, key, "a scale factor above 0");
      settings.scale_given = true;
      scale_line = line_number;
    } else if (key == "STATI") {
      settings.statistics = true;
    } else if (key == "SPGR ") {
      lsu::set_text(settings.space_group, lsu::adjustl(value), 20);
    } else if (key == "EPSIL") {
      if (!cc::read_reals(value, std::span<float>(&settings.epsilon, 1))) control_value_error(line_number, key, "a number");
      settings.epsilon_given = true;
    } else if (key == "NFRDL") {
      settings.friedel = false;
    } else if (key == "CELL ") {
      std::array<float, 6> p{};
      if (!cc::read_reals(value, p)) control_value_error(line_number, key, "6 numbers (a, b, c, alpha, beta, gamma)");
      settings.cell_lengths = {p[0], p[1], p[2]};
      settings.cell_angles = {p[3], p[4], p[5]};
      if (const std::string fault = latx_crystal_metrics::cell_fault(settings.cell_lengths, settings.cell_angles); !fault.empty())
        control_value_fault(line_number, key, fault);
      latx_crystal_metrics::set_crystal_cell(settings.cell_lengths, settings.cell_angles, cell);
      if (!computable_cell(cell))
        control_value_fault(line_number, key, "the metric of this cell is beyond the range of a real number");
      settings.cell_given = true;
      cell_line = line_number;
    } else if (key == "WAVE ") {
      if (!cc::read_reals(value, std::span<float>(&settings.wavelength, 1)))
        control_value_error(line_number, key, "a number");
      if (!(settings.wavelength >= std::numeric_limits<float>::min()))
        control_value_error(line_number, key, "a wavelength above 0, within the range of a real");
      settings.wavelength_given = true;
      wave_line = line_number;
    } else if (key == "HKL_T") {
      if (!cc::read_integer(value, settings.hkl_type)) control_value_error(line_number, key, "an integer");
      if (settings.hkl_type < 0 || settings.hkl_type > 9)
        control_value_fault(line_number, key, "the type of reflection file is one of 0 to 9");
    } else if (key == "WARN ") {
      if (!cc::read_reals(value, std::span<float>(&settings.warn, 1))) control_value_error(line_number, key, "a number");
    } else if (key == "POWDE") {
      settings.powder = true;
    } else if (key == "TWIN ") {
      const cc::line_source source = [&](std::string& l) {
        if (!next_control_line(l)) return false;
        ++line_number;
        lsu::set_text(line_buffer, l, 132);
        return true;
      };
      const std::string error = cc::read_twin_law(source, settings.twin_law, cc::Reader::console);
      // A twin law that cannot be read is not reduced without: the run stops.
      if (!error.empty()) {
        latx_console_messages::Error_Message(error);
        screen(" => Line " + std::to_string(line_number) + " of " + control_file_name + ": " + trimmed(line_buffer));
        stop_run();
      }
      settings.twin = true;
    } else if (key == "DOMAI") {
      settings.k_domains = true;
    }
  }
  // The twin law's UB matrix takes the wavelength of the run, wherever the WAVE line stands.
  if (settings.twin && settings.twin_law.ub_given) settings.twin_law.twin_wavelength = settings.wavelength;
  if (settings.cell_given && settings.wavelength_given) {
    const std::string fault = wavelength_fault(settings.wavelength);
    if (!fault.empty()) control_value_fault(std::max(wave_line, cell_line), "WAVE ", fault);
  }
  build_space_group(settings.space_group, space_group);
}

// An answer line of the console.
std::string answer() {
  std::string line;
  if (ru::read_line(Keyboard_Unit, line) != runtime_iostat::iostat_ok) line.clear();
  return line;
}

// Reads values in free format from the console, over as many lines as they take.
template <class... Items>
bool console_values(Items&&... items) {
  const rf::record_source source = [](std::string& line) {
    return ru::read_line(Keyboard_Unit, line) == runtime_iostat::iostat_ok;
  };
  return rf::read_list(source, items...) == runtime_iostat::iostat_ok;
}

bool yes(const std::string& text) { return !text.empty() && (text[0] == 'y' || text[0] == 'Y'); }

// Asks a question whose answer y or Y asks for numbers in free format; false on any other answer.
template <std::size_t N>
bool ask_numbers(const char* question, const char* prompt, std::array<float, N>& values, const char* what) {
  ru::write_no_advance(Screen_Unit, question);
  if (!yes(answer())) return false;
  ru::write_no_advance(Screen_Unit, prompt);
  if (!console_values(std::span<float>(values))) {
    stop_message(std::string(" => Error reading the ") + what);
    stop_run();
  }
  return true;
}

// Step 5: the console questions.
void ask_settings() {
  ru::write_no_advance(Screen_Unit, " => Give the name of the input file: ");
  lsu::set_text(settings.input_file, answer(), 256);
  ru::write_no_advance(Screen_Unit, " => Give the code of the output file (xx for xx.out,xx.int): ");
  lsu::set_text(settings.output_code, answer(), 256);
  settings.kvec_given = ask_numbers(" => Is there a propagation vector?:", " => Give the propagation vector: ",
                                    settings.kvec, "propagation vector");
  std::array<float, 9> m{};
  if (ask_numbers(" => Do you want to change the indexation?:", " => Give the transformation matrix (by rows):", m,
                  "transformation matrix")) {
    settings.trans = cc::matrix_by_rows(m);
    settings.trans_given = index_change = true;
  }
  ru::write_no_advance(Screen_Unit,
                       " => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 sigma twotheta, .. -2): ");
  int type = 0;
  if (!console_values(type)) {
    stop_message(" => Error reading the kind of the reflection file");
    stop_run();
  }
  settings.hkl_type = type;
  settings.warn = 0.25f;
}

// Opens a file of the run; stops with the message of a missing file when it
// is not there, and with the reason (a directory, no permission) when it is
// there but cannot be read.
void open_for_reading(int unit, const std::string& name) {
  std::string message;
  if (ru::open(unit, name, {.status = "old", .action = "read"}, &message) != 0) {
    stop_message(ru::inquire_file(name).exists ? " => File: " + name + " cannot be read: " + message
                                               : " => File: " + name + " not found!");
    stop_run();
  }
}

void create_output(int unit, const std::string& name) {
  std::string message;
  if (ru::open(unit, name, {.status = "replace", .action = "write"}, &message) != 0) {
    stop_message(" => The file " + name + " cannot be written: " + message);
    stop_run();
  }
}

// The first phase: settings, files and reading.
void read_phase() {
  if (runtime_system::command_argument_count() >= 1) {
    std::string code = runtime_system::get_command_argument(1);
    code = code.substr(0, code.find(' '));
    if (!code.empty()) {
      control_file_name = code + ".red";
      open_for_reading(Control_Unit, control_file_name);
      std::string title;
      if (!next_line(Control_Unit, title)) {
        stop_message(" => Error in the control file " + control_file_name + ": it is empty");
        stop_run();
      }
      lsu::set_text(settings.title, title, 132);
      lsu::set_text(line_buffer, title, 132);
      control_file_given = true;
    }
  }
  if (!control_file_given) lsu::set_text(settings.title, " Data reduction on the file: ", 132);
  for (const char* line : Banner) screen(line);
  raw_reflection_table.allocate(latx::bounds{1, Max_Reflections});
  if (control_file_given)
    read_control_settings();
  else
    ask_settings();
  if (settings.epsilon_given) {
    latx_math_general::set_epsg(settings.epsilon);
    screen(rf::format_line("(a,f8.4)", " => Epsilon for integer/real comparisons set to: ", settings.epsilon));
  } else {
    settings.epsilon = 0.01f;
    latx_math_general::set_epsg(settings.epsilon);
    screen(rf::format_line("(a,f8.4)", " => Default value of Epsilon for integer/real comparisons : ", 0.01f));
  }
  open_for_reading(Input_Unit, trimmed(settings.input_file));
  if (!settings.scale_given) settings.scale = 1.0f;
  const std::string code = trimmed(settings.output_code);
  create_output(Listing_Unit, code + ".out");
  create_output(Reflex_Unit, code + ".int");
  create_output(Reject_Unit, code + ".rej");
  reflection_count = 0;
  read_reflections();
  const std::string count = rf::format_line("(a,i6)", " => Total number of reflections read: ", reflection_count);
  screen(count);
  if (reflection_count < 3) {
    listing(count);
    stop_message(" => The number of reflections is TOO LOW! ... there is a problem!");
    stop_message(" => Last read line: " + trimmed(line_buffer));
    std::error_code error;
    if (std::filesystem::file_size(trimmed(settings.input_file), error) == 0 && !error)
      stop_message(" => The file " + trimmed(settings.input_file) + " is empty");
    stop_run_keeping_outputs();
  }
}

// The statistics line of the listing and the screen.
std::string statistics_text() {
  return settings.statistics ? " => Statistical errors are considered for sigmas of average intensisites (propagation "
                               "error formula)"
                             : " => Statistics is NOT considered for sigmas of average intensities: exp. variance "
                               "weighted with 1/sigmas^2";
}

// Steps 3 and 4 of the second half: the scale, and the settings that the listing reports.
void scale_and_settings() {
  if (settings.scale_given) {
    // Checked whole before the listing tells of it: a scaled intensity beyond
    // the range whose squares a real holds, or one or a sigma below the
    // smallest normal real (whose weight 1/sigma**2 overflows), stops the run.
    for (int i = 1; i <= reflection_count; ++i) {
      const Raw_Reflection_Type& r = raw_reflection_table(i);
      const float intensity = r.intensity * settings.scale, sigma = r.sigma * settings.scale;
      const bool beyond = !(std::abs(intensity) <= Max_Intensity && std::abs(sigma) <= Max_Intensity);
      const bool below = (r.intensity != 0.0f && !(std::abs(intensity) >= std::numeric_limits<float>::min())) ||
                         !(std::abs(sigma) >= std::numeric_limits<float>::min()) ||
                         !std::isfinite(1.0f / (sigma * sigma));
      if (beyond || below)
        control_value_fault(scale_line, "SCALE",
                            "the scale factor " + lsu::trim(lsu::adjustl(rf::format_line("(es12.4)", settings.scale))) +
                                (beyond ? " takes intensities beyond " +
                                              lsu::trim(lsu::adjustl(rf::format_line("(es8.1)", Max_Intensity))) +
                                              ": the run stops"
                                        : " takes intensities or sigmas below the range of a real: the run stops"));
    }
    const bool fixed = settings.scale >= 1.0e-3f;
    listing(rf::format_line_widened(fixed ? "(a,f8.4,a)" : "(a,es12.4,a)", " => A scale factor ", settings.scale,
                                    " has been applied to intensities and sigmas "));
    for (int i = 1; i <= reflection_count; ++i) {
      Raw_Reflection_Type& r = raw_reflection_table(i);
      r.intensity *= settings.scale;
      r.sigma *= settings.scale;
    }
  }
  if (real_indices) {
    listing(" => hkl indices will be treated as real numbers ");
    screen(" => hkl indices will be treated as real numbers ");
  }
  if (settings.kvec_given) listing(rf::format_line("(a,3f8.4)", " => Input propagation vector: ", settings.kvec));
  listing(statistics_text());
  screen(statistics_text());
  if (!settings.trans_given) return;
  const mat3<float>& m = settings.trans;
  listing(" => Input indices trasformed with matrix: ");
  const char* const left[] = {"         (Hnew)     (", "         (Knew)  =  (", "         (Lnew)     ("};
  const char* const right[] = {" )   (Hold)", " )   (Kold)", " )   (Lold)"};
  for (int i = 1; i <= 3; ++i)
    listing(rf::format_line("(a,3f7.2,a)", left[i - 1], m(i, 1), m(i, 2), m(i, 3), right[i - 1]));
  if (settings.kvec_given) {
    settings.kvec = latx_math_3d::matmul(m, settings.kvec);
    listing(rf::format_line("(a,3f8.4)", " => Transformed propagation vector: ", settings.kvec));
  }
}

// Steps 5 to 8: the space group, the cell, the twin law, the Friedel law and the group of k.
void symmetry_setup() {
  if (!control_file_given) {
    ru::write_no_advance(Screen_Unit, " => Give the symbol (H-M,Hall,number) of the space group: ");
    lsu::set_text(settings.space_group, lsu::adjustl(answer()), 20);
    build_space_group(settings.space_group, space_group);
  }
  listing("");
  listing(" => Input Space Group Symbol: " + trimmed(settings.space_group));
  const bool full = true;
  lcs::write_spacegroup(space_group, Listing_Unit, &full);
  if (settings.cell_given) latx_crystal_metrics::write_crystal_cell(cell, Listing_Unit);
  if (settings.twin) {
    set_twin_law(Listing_Unit, settings.cell_given ? &cell : nullptr);
    if (settings.twin_law.spg_given && settings.twin_law.twin_read) {
      build_space_group(settings.twin_law.domain_space_group, domain_group);
      listing("");
      listing("     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES");
      listing("     ==========================================================================");
      lcs::write_spacegroup(domain_group, Listing_Unit, &full);
    }
  }
  if (space_group.Centre_Kind == 1 && !control_file_given) {
    screen(" => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): ");
    const std::string reply = answer();
    if (!reply.empty() && (reply[0] == 'n' || reply[0] == 'N')) settings.friedel = false;
  }
  if (settings.kvec_given) {
    latx_kvector_groups::Build_Group_Of_K(settings.kvec, space_group, group_k);
    latx_kvector_groups::Write_Group_K(group_k, Listing_Unit);
  }
}

void treatment_title() {
  listing("");
  if (settings.trans_given) {
    listing("    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE");
    listing("    " + std::string(74, '='));
  } else {
    listing("    DETAILED TREATMENT OF REFLECTIONS USING INDICES AS IN DATA COLLECTION");
    listing("    " + std::string(69, '='));
  }
  listing("");
  listing(settings.kvec_given
              ? "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma      h   k   l   iv       "
                "Numor    2Theta"
              : "      No   h   k   l  NEqv   Ini   Fin     <Inten>       Sigma       Numor    2Theta");
}

void closing_messages() {
  const std::string code = trimmed(settings.output_code);
  screen(" => Program finished O.K.!, look in output files!");
  screen("           Output  file: " + code + ".out");
  screen("           Reflex  file: " + code + ".int");
  screen("           Reject  file: " + code + ".rej");
  screen(" ");
  screen("  => Press <cr> to finish ....");
  answer();
}

}  // namespace

int Corrinta_Main() {
  reset_run();
  try {
    read_phase();
    order_by_two_theta();
    screen(" => Reflections ordered by ascending two-theta O.K.!");
    write_listing_head();
    scale_and_settings();
    symmetry_setup();
    treatment_title();
    average_equivalents();
    equivalence_statistics();
    write_reflection_file();
    write_summary();
    closing_messages();
  } catch (const Run_Stop& stop) {
    if (stop.outputs_kept) {
      ru::close_all_units();
      return stop.status;
    }
    // The reflection and rejection files of a refused run are left as they
    // were; its listing, which ends with the reason of the stop, is kept.
    ru::abandon_unit(Reflex_Unit);
    ru::abandon_unit(Reject_Unit);
    ru::close(Listing_Unit);
    ru::abandon_all_units();
    return stop.status;
  }
  return 0;
}

}  // namespace corrinta_reduction
