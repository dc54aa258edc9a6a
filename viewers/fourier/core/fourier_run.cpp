// The run of fourier: its record, command line, files, banners, the fixed
// order of its steps and their end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "fourier_internal.h"
#include "fourier_run.h"
#include "fourier_words.h"
#include "latx_console_messages.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace fourier_run {

namespace {

namespace lsu = latx_string_utilities;
using fourier_words::first_name_dot;
using runtime_format::format_line;

constexpr int Standard_Input = 5;
const std::string border = " !" + std::string(75, '*') + "!";

bool listing_open = false;

std::string trim(std::string_view text) { return lsu::trim(text); }

// Asks on standard output and reads the answer, left-adjusted; blank at the end of the input.
std::string ask(std::string_view prompt) {
  runtime_units::write_no_advance(Screen_Unit, prompt);
  std::string answer;
  if (runtime_units::read_line(Standard_Input, answer) != runtime_iostat::iostat_ok) return {};
  return trim(lsu::adjustl(answer));
}

// The name up to and including that dot (the whole name and a dot when it has none).
std::string name_to_first_dot(const std::string& name) {
  const auto dot = first_name_dot(name);
  return dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
}

// The 63-character field of the date line.
std::string date_field() {
  const auto now = runtime_system::date_and_time().values;
  std::string field(63, ' ');
  const std::string date = format_line("(a,i2.2,a,i2.2,a,i4.4)", "Date: ", now[2], "/", now[1], "/", now[0]);
  const std::string time = format_line("(a,i2.2,a,i2.2,a,i2.2)", "Time: ", now[4], ":", now[5], ":", now[6]);
  field.replace(0, date.size(), date);
  field.replace(49, time.size(), time);
  return field;
}

void put(int unit, std::string_view line) { runtime_units::write_line(unit, line); }

// The grid that a cell edge asks for: four points an angstrom.
int edge_grid(float edge) { return latx::saturated_int(edge * 4.0f + 0.5f); }

// Derives the grid along one axis from the cell edge and the largest index.
int derived_grid(float edge, int hmax) {
  int n = edge_grid(edge);
  if (n <= 2 * hmax) n = 2 * hmax + 1;
  return power_of_two_grid(n);
}

// What set the grid along axis c: the GRID line, the cell edge, or the
// largest index, which a grid must exceed twice (its file, line and column).
std::string grid_cause(int c) {
  const std::string axis(1, "abc"[c]), index(1, "hkl"[c]);
  if (run.grid_kept)
    return "as the GRID line of " + trim(run.input_file) + " gives it";
  if (run.hkl_max_line[c] == 0 || edge_grid(run.cell.lengths[c]) > 2 * run.hkl_max[c])
    return "from the cell edge " + axis + " = " + trim(runtime_format::free_form(run.cell.lengths[c])) +
           " of the CELL line of " + trim(run.input_file);
  return "to exceed twice |" + index + "| = " + std::to_string(run.hkl_max[c]) + " at line " +
         std::to_string(run.hkl_max_line[c]) + ", column " + std::to_string(run.hkl_max_column[c]) + " of " +
         trim(run.reflection_file);
}

// Whether every value of the map is a finite number.
bool finite_map() {
  return std::all_of(run.rho.begin(), run.rho.end(), [](float v) { return std::isfinite(v); });
}

// True when the densities of the map fit the listing, which writes its peaks in F10.4 and its
// extremes in F12.3: a density beyond them is no density of a crystal, but that of amplitudes,
// a scale or an F000 out of all measure.
bool listable_map() {
  const auto fits = [](float v) {
    return runtime_format::format_line("(f10.4)", v).find('*') == std::string::npos;
  };
  return fits(run.rho_max) && fits(run.rho_min);
}

}  // namespace

// ---------------------------------------------------------------- messages

int message_unit() { return listing_open ? Listing_Unit : Screen_Unit; }

// An error reaches the terminal as well as the listing: its line, and the
// notes that follow it to explain it, go to standard error too.
void run_failure(std::string_view text) {
  latx_console_messages::Error_Message(text, message_unit());
  std::fprintf(stderr, " => Message Error: %.*s\n", static_cast<int>(text.size()), text.data());
  run.run_error = true;
}

void run_note(std::string_view text) {
  latx_console_messages::Info_Message(text, message_unit());
  if (run.run_error) std::fprintf(stderr, " => %.*s\n", static_cast<int>(text.size()), text.data());
}

int power_of_two_grid(int n) {
  if (n > max_grid) return n;
  int p = 8;
  while (p < n) p *= 2;
  return p;
}

// ---------------------------------------------------------------- the run

void init_fourier_run() {
  run = Fourier_Run_Type{};
  latx_atoms::Allocate_Atom_List(max_atoms, run.atoms);
  run.atoms.natoms = 0;
  run.reflections.allocate(latx::bounds{1, max_reflections});
  listing_open = false;
}

void read_command_line() {
  run.run_error = false;
  const int nargs = runtime_system::command_argument_count();
  bool listing_given = false;
  if (nargs == 0) {
    write_start_banner();
    run.input_file = ask(" Input Data File (.inp): ");
    if (run.input_file.empty()) {
      run.run_error = true;
      return;
    }
    run.output_file = ask(" Output Data File (.out): ");
    if (run.output_file.empty()) {
      run.run_error = true;
      return;
    }
    listing_given = true;
  } else if (nargs <= 2) {
    run.input_file = trim(lsu::adjustl(runtime_system::get_command_argument(1)));
    if (run.input_file.empty()) {
      run.run_error = true;
      return;
    }
    if (nargs == 2) {
      run.output_file = trim(lsu::adjustl(runtime_system::get_command_argument(2)));
      listing_given = true;
    }
  } else {
    run_failure("Wrong arguments in command line");
    return;
  }
  const auto dot = first_name_dot(run.input_file);
  std::string code;
  if (dot != std::string::npos) {
    code = run.input_file.substr(0, dot);
  } else {
    code = run.input_file;
    run.input_file += ".inp";
  }
  run.map_code = run.pdb_code = code;
  const std::string stem = name_to_first_dot(run.input_file);
  if (!listing_given) run.output_file = stem + "fout";
  else if (first_name_dot(run.output_file) == std::string::npos) run.output_file += ".fout";
  run.peaks_file = stem + "pks";
  run.binary_file = stem + "bin";
  run.reflection_file = stem + "fou";
}

void open_run_files() {
  run.run_error = false;
  // A name that stands for something else than a file (a folder) exists but
  // cannot be opened: that is said with the reason.
  if (!runtime_units::inquire_file(run.input_file).exists) {
    run_failure("Input Control File does not exist: " + trim(run.input_file));
    return;
  }
  std::string reason;
  if (runtime_units::open(Input_Unit, run.input_file, {.status = "old", .position = "rewind", .action = "read"},
                          &reason) != runtime_iostat::iostat_ok) {
    run_failure("Opening the Input Control File: " + trim(run.input_file) + " (" + trim(reason) + ")");
    return;
  }
  if (runtime_units::open(Listing_Unit, run.output_file, {.status = "replace", .action = "write"}, &reason) !=
      runtime_iostat::iostat_ok) {
    run_failure("Opening the Output File: " + trim(run.output_file) + " (" + trim(reason) + ")");
    return;
  }
  listing_open = true;
  // The lines the library writes into the listing give a number too wide for its field whole.
  runtime_io::set_listing_unit(Listing_Unit);
  write_start_banner(Listing_Unit);
}

void write_start_banner(int unit) {
  put(unit, border);
  put(unit, " !****  FOURIER MAPS CALCULATION PROGRAM " + run.version_text.substr(0, 32) + "****!");
  put(unit, " !****  " + lsu::fit_width("Fourier maps of the Quarvel suite", 49) + "Release:  " +
                run.version_text.substr(32, 5) + " ****!");
  put(unit, " !****  " + lsu::fit_width("Densities by FFT, peaks and exports of the maps", 63) + "  ****!");
  put(unit, " !****  " + date_field() + "  ****!");
  put(unit, border);
  put(unit, " ");
}

void write_end_banner(int unit) {
  if (run.run_error) write_start_banner(unit);
  put(unit, " ");
  put(unit, format_line("(7x,a,f8.2,a)", "Cpu Time: ", run.cpu_end - run.cpu_start, " secs"));
  put(unit, " ");
  put(unit, std::string(7, ' ') +
                (run.run_error ? "Fourier Program finished in Error" : "Fourier Program finished OK"));
  put(unit, " ");
  put(unit, border);
  put(unit, " !****  " + lsu::fit_width(run.title_line, 63) + "  ****!");
  put(unit, " !****  " + date_field() + "  ****!");
  put(unit, " !****" + std::string(67, ' ') + "****!");
  put(unit, border);
}

void set_limits_and_grid() {
  float smallest = 0.0f, largest = 0.0f;
  for (int c = 0; c < 3; ++c) run.hkl_limits[c] = {0, 0};
  for (int r = 1; r <= run.nref; ++r) {
    const Fourier_Reflection& f = run.reflections(r);
    const std::array<int, 3> h{f.h, f.k, f.l};
    for (int c = 0; c < 3; ++c) {
      if (r == 1 || h[c] < run.hkl_limits[c][0]) run.hkl_limits[c][0] = h[c];
      if (r == 1 || h[c] > run.hkl_limits[c][1]) run.hkl_limits[c][1] = h[c];
    }
    if (r == 1 || f.s < smallest) smallest = f.s;
    if (r == 1 || f.s > largest) largest = f.s;
  }
  if (run.have_refl == 1) {
    run.s_min = std::max(run.s_min, smallest);
    run.s_max = run.s_max == 0.0f ? largest : std::min(run.s_max, largest);
  } else {
    run.s_min = smallest;
    run.s_max = largest;
  }
  for (int c = 0; c < 3; ++c)
    run.hkl_max[c] = std::max(std::abs(run.hkl_limits[c][0]), run.hkl_limits[c][1]);
  bool derive = run.have_grid == 0;
  if (!derive)
    for (int c = 0; c < 3 && !derive; ++c)
      if (run.grid[c] <= 2 * run.hkl_max[c]) {
        run_note("Modifying your Grid dimensions: Grid > 2 H max");
        derive = true;
      }
  for (int c = 0; c < 3; ++c)
    run.grid[c] = derive ? derived_grid(run.cell.lengths[c], run.hkl_max[c]) : power_of_two_grid(run.grid[c]);
  run.grid_kept = !derive;
}

void check_and_read_data() {
  run.run_error = false;
  if (run.have_cell == 0) {
    run_failure("You must provide cell parameters");
    run_note("No CELL line in " + trim(run.input_file));
    return;
  }
  if (run.have_spgr == 0) {
    run_failure("You must provide the symbol of the Space Group");
    run_note("No SPGR line in " + trim(run.input_file));
    return;
  }
  if (run.file_kind == 2 || run.file_kind == 3) {
    if (!runtime_units::unit_opened(Atom_Unit)) {
      run_failure("Reading the Atom File...");
      run_note("The FILE ATOM line of " + trim(run.input_file) + " names no atom file");
      return;
    }
    read_atom_file();
    if (run.run_error) return;
  }
  if (run.have_atoms == 1)
    for (int i = 1; i <= run.atoms.natoms; ++i) {
      latx_atoms::Atom_Record_Type& atom = run.atoms.atoms(i);
      atom.occ = latx_crystallographic_symmetry::get_occ_site(atom.x, run.spg);
      atom.site_mult = latx_crystallographic_symmetry::get_multip_pos(atom.x, run.spg);
    }
  if (run.have_four == 0) {
    run_failure("You need give the type of Fourier synthesis");
    run_note("No FOURIER line in " + trim(run.input_file));
    return;
  }
  if (run.mem_map) return;
  if (run.file_kind != 1 && run.file_kind != 3) {
    run_failure("You must provide a Reflections File");
    run_note("No FILE FOU line in " + trim(run.input_file) + ", or its file cannot be read");
    return;
  }
  read_reflection_file();
  if (run.run_error) return;
  set_limits_and_grid();
  for (int c = 0; c < 3; ++c)
    if (run.grid[c] > max_grid) {
      run_failure("The FFT grid must be a power of two from 8 to 1048576 along each axis");
      run_note("The grid along " + std::string(1, "abc"[c]) + " would be " + std::to_string(run.grid[c]) +
               " points: see the GRID and CELL lines of " + trim(run.input_file));
      return;
    }
  const long long points = 1LL * run.grid[0] * run.grid[1] * run.grid[2];
  if (points > max_map_points) {
    run_failure("The map of " + std::to_string(run.grid[0]) + " x " + std::to_string(run.grid[1]) + " x " +
                std::to_string(run.grid[2]) + " points is beyond the " + std::to_string(max_map_points) +
                " points that a map may hold");
    const int c = static_cast<int>(std::max_element(run.grid.begin(), run.grid.end()) - run.grid.begin());
    run_note("The grid along " + std::string(1, "abc"[c]) + " is " + std::to_string(run.grid[c]) + " points, " +
             grid_cause(c));
  }
}

void deallocate_fourier_arrays() {
  run.rho.deallocate();
  run.peaks.deallocate();
  run.map_ready = false;
}

void close_run_files() {
  for (const int unit : {Input_Unit, Reflection_Unit, Atom_Unit, Peaks_Unit, Binary_Unit, Mem_Unit})
    runtime_units::close(unit);
  if (listing_open) runtime_units::close(Listing_Unit);
  runtime_io::set_listing_unit(Listing_Unit, false);
  listing_open = false;
}

int fourier_main() {
  init_fourier_run();
  read_command_line();
  run.cpu_start = static_cast<float>(runtime_system::cpu_time());
  if (!run.run_error) open_run_files();
  if (!run.run_error) read_fourier_input();
  if (!run.run_error) check_and_read_data();
  if (!run.run_error) {
    if (run.mem_map) read_mem_density();
    else calculate_density_map();
  }
  if (!run.run_error && !finite_map()) {
    run_failure("The density map holds values that are not finite numbers: no map is written");
    run_note("The values of " + trim(run.mem_map ? run.mem_file : run.reflection_file) + ", with the scale and F000 of " +
             trim(run.input_file) + ", go beyond the range of a real");
    run.map_ready = false;
  } else if (!run.run_error && !listable_map()) {
    run_failure("The density map reaches values beyond what the listing writes (F10.4): no map is written");
    if (!run.mem_map && run.largest_value_line > 0)
      run_note("The largest value of " + trim(run.reflection_file) + ", " +
               trim(runtime_format::free_form(run.largest_value)) + ", is at line " +
               std::to_string(run.largest_value_line) + ", column " + std::to_string(run.largest_value_column) +
               "; see too the scale and F000 of " + trim(run.input_file));
    else
      run_note("The values of " + trim(run.mem_map ? run.mem_file : run.reflection_file) + ", with the scale and F000 of " +
               trim(run.input_file) + ", give densities from " + trim(runtime_format::free_form(run.rho_min)) + " to " +
               trim(runtime_format::free_form(run.rho_max)));
    run.map_ready = false;
  }
  const bool computed = !run.run_error && run.map_ready;
  if (!run.run_error && run.do_scan == 1) search_peaks();
  if (!run.run_error) write_fourier_listing(Listing_Unit);
  // The files of the map only once the listing is through: a refused run leaves them as they were.
  if (!run.run_error && run.do_scan == 1) write_peaks_file();
  if (!run.run_error && run.write_binary == 1) write_binary_map();
  if (computed && !run.run_error) write_map_exports();
  // A job that failed leaves no export of an earlier run beside its listing.
  if (run.run_error && listing_open) remove_stale_exports();
  deallocate_fourier_arrays();
  run.cpu_end = static_cast<float>(runtime_system::cpu_time());
  if (listing_open) write_end_banner(Listing_Unit);
  const bool failed = run.run_error;
  close_run_files();
  return failed ? 1 : 0;
}

}  // namespace fourier_run
