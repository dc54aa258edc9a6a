// The global parameters of lumeo: allocation of the shared arrays, the
// start-up, the defaults and the reset.
#include "lumeo_params.h"

#include "latx_string_utilities.h"
#include "lmo_box_export.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_labels.h"
#include "lmo_box_lines.h"
#include "lmo_box_offsets.h"
#include "lmo_box_resolution.h"
#include "lmo_box_search.h"
#include "lmo_box_styles.h"
#include "lmo_file.h"
#include "lmo_fout.h"
#include "lmo_prf_cif.h"
#include "lmo_zoom.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "lumeo_settings.h"
#include "second_kit.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

namespace lumeo_params {

namespace {

// The notice of a windowed start when neither environment variable names a folder for the
// program's own files. Nothing is missing then: the programs it starts and the suite's data are
// found from where the suite is installed, and the settings are the folder's it starts in.
const std::string no_environment =
    " Neither LUMEO nor QUARVEL is set: Lumeo reads its settings (lumeo.set) from the folder it starts in, "
    "or takes its defaults when there is none there. Set LUMEO to a folder to keep lumeo.set, lumeo.dir "
    "and lumeo.log in it.";

// An unset variable and a blank one both come back as an empty string, so callers test only for
// empty.
std::string variable(const char* name) {
  return macros::trimmed(runtime_system::get_environment_variable(name).value_or(std::string()));
}

// A folder from the environment with one trailing separator removed.
std::string folder_variable(const char* name) {
  // The value is used as a base for join_path, which puts its own separator back: "/opt/lumeo/"
  // becomes "/opt/lumeo".
  std::string value = variable(name);
  if (!value.empty() && (value.back() == '\\' || value.back() == '/')) value.pop_back();
  return value;
}

// An empty path counts as absent without asking the system. read_dimensions relies on this for the
// ini file names, which may still have no value when they are tested.
bool exists(const std::string& path) { return !path.empty() && runtime_system::file_exists(path); }

// Elements are numbered from 1 to n, not from 0, and a negative n gives an empty range. A failed
// allocation ends the program in write_err, so callers have no result to check.
template <class T>
void allocate_one(latx::barray1<T>& array, int n, const char* name) {
  try {
    array.allocate(latx::bounds{1, std::max(n, 0)});
  } catch (const std::bad_alloc&) {
    write_err(name);
  }
}

// The first index runs to n and the second to m, both from 1. X and Y are made with the points
// first, so an element is X(point, pattern).
template <class T>
void allocate_two(latx::barray2<T>& array, int n, int m, const char* name) {
  try {
    array.allocate(latx::bounds{1, std::max(n, 0)}, latx::bounds{1, std::max(m, 0)});
  } catch (const std::bad_alloc&) {
    write_err(name);
  }
}

// Reads the value of a line "key = value ! comment" as an integer; false when there is none.
bool read_limit(const std::string& line, int& value) {
  // The text after the first '=' and before the next '!' is kept: "points = 20000 ! per pattern"
  // leaves " 20000 ". A line without '=' is read from its start.
  std::string text = line;
  if (const auto eq = text.find('='); eq != std::string::npos) text = text.substr(eq + 1);
  if (const auto bang = text.find('!'); bang != std::string::npos) text = text.substr(0, bang);
  if (macros::trimmed(text).empty()) return false;
  // The number is read into a local, so the caller's value changes only when the conversion
  // succeeds.
  int read = 0;
  if (runtime_format::read_list(text, read) != 0) return false;
  value = read;
  return true;
}

}  // namespace

// An empty directory gives the bare name, which is then relative to the working folder. An empty
// name gives the directory with its separator at the end; read_dimensions uses that to build
// last_dir.
std::string join_path(const std::string& directory, const std::string& name) {
  const std::string dir = macros::trimmed(directory);
  if (dir.empty()) return name;
  if (dir.back() == '/' || dir.back() == '\\') return dir + name;
  return dir + "/" + name;
}

// ---------------------------------------------------------------- arrays

void allocate_arrays() {
  // The sizes come from the limits that get_dimensions_arrays sets, so that must have run first.
  // Arrays with a plain number here have a fixed size that the settings file can't change. An
  // array added here must also be added to deallocate_arrays.
  const int np = Max_Patterns, nx = Max_Points;
  allocate_one(data_file_features, np, "data_file_features");
  allocate_one(lumeo_data_file, 16, "lumeo_data_file");
  allocate_one(lumeo_raw_data_file, 8, "lumeo_raw_data_file");
  allocate_one(prof_fit_file, 7, "prof_fit_file");
  allocate_one(MIC_file, 4, "MIC_file");
  allocate_one(MIC_Format_fichier, np, "MIC_Format_fichier");
  allocate_one(QV_Format, np, "QV_Format");
  allocate_one(nombre_de_points, np, "nombre_de_points");
  allocate_two(X, nx, np, "X");
  allocate_two(Y, nx, np, "Y");
  allocate_one(coef_mult_X, np, "coef_mult_X");
  allocate_one(coef_mult_Y, np, "coef_mult_Y");
  allocate_one(total_coef_mult_X, np, "total_coef_mult_X");
  allocate_one(total_coef_mult_Y, np, "total_coef_mult_Y");
  allocate_one(offset_X, np, "offset_X");
  allocate_one(offset_Y, np, "offset_Y");
  allocate_one(total_offset_X, np, "total_offset_X");
  allocate_one(total_offset_Y, np, "total_offset_Y");
  allocate_one(fit_point, nx, "fit_point");  // one per point of a pattern
  allocate_one(code, nx, "code(pat)");
  allocate_one(Xmin, np, "Xmin");
  allocate_one(Xmax, np, "Xmax");
  allocate_one(Ymin, np, "Ymin");
  allocate_one(Ymax, np, "Ymax");
  allocate_one(Diffractometer, np, "Diffractometer");
  allocate_one(Moniteur, np, "Moniteur");
  allocate_one(Step_size, np, "Step_size");
  allocate_one(longueur_d_onde, np, "longueur d'onde");
  allocate_one(p1, np, "p1");
  allocate_one(p2, np, "p2");
  allocate_one(Temperature, np, "Temperature");
  allocate_one(pattern_features, np, "pattern_features");
  allocate_one(pattern_features_in_setting_file, np, "pattern_features_in_setting_file");
  allocate_one(PRF_pattern_features, np, "PRF_attern_features");
  allocate_one(PRF_pattern_features_in_setting_file, np, "PRF_pattern_features_in_setting_file");
  allocate_one(PMF_pattern_features, np, "PMF_attern_features");
  allocate_one(PMF_pattern_features_in_setting_file, np, "PMF_pattern_features_in_setting_file");
  allocate_one(MIC_pattern_features, np, "MIC_pattern_features");
  allocate_one(MIC_pattern_features_in_setting_file, np, "MIC_pattern_features_in_setting_file");
  allocate_one(trace_pattern, np, "trace_pattern");
  allocate_one(trace_section, 7, "trace_section");
  allocate_one(H_ref, Max_Refl, "H_ref");
  allocate_one(angle_min_zone_exclue, 100, "angle_min_zone_exclue");
  allocate_one(angle_max_zone_exclue, 100, "angle_max_zone_exclue");
  allocate_two(vecteur_k, 16, 64, "vecteur_k");
  allocate_one(display_indices, 16, "display_indices");
  allocate_one(display_position, 16, "display_position");
  allocate_one(display_d, 16, "display_d");
  allocate_one(version, 20, "version");
  allocate_one(nb_dos_arg, 20, "nb_dos_arg");
  allocate_one(quarvel_progr, 12, "quarvel_progr");
  allocate_one(user_prog_name, 12, "user_prog_name");
  allocate_one(user_progr, 12, "user_progr");
  allocate_one(user_progr_help, 12, "user_progr_help");
  allocate_one(user_progr_link, 12, "user_progr_link");
  allocate_one(link_exe, 5, "link_exe");
  allocate_one(link_exe_help, 5, "link_exe_help");
  allocate_one(link_exe_log, 5, "link_exe_log");
  allocate_one(web_site_name, 5, "web_site_name");
  allocate_one(web_site_address, 5, "web_site_address");
  allocate_one(web_site_comment, 5, "web_site_comment");
  allocate_one(User_file_extension, 4, "User_file_extension");
  allocate_one(User_file_name, 4, "User_file_name");
  // The point arrays are cleared here because init_param, which gives the values per pattern their
  // defaults, leaves X and Y alone.
  X.fill(0.0f);
  Y.fill(0.0f);
}

// Work arrays with room for the points of one pattern. Most lengths follow Max_Points, so they
// have to be made again together with the main arrays whenever the limits are read again.
void allocate_tmp_arrays() {
  allocate_one(tmp_angle_min_zone_exclue, 100, "tmp_angle_min_zone_exclue");
  allocate_one(tmp_angle_max_zone_exclue, 100, "tmp_angle_max_zone_exclue");
  allocate_one(tmp_X, Max_Points, "tmp_X");
  allocate_one(tempo_X, Max_Points, "tempo_X");
  allocate_one(tmp_Y, Max_Points, "tmp_Y");
  allocate_one(tempo_Y, Max_Points, "tempo_Y");
  allocate_one(tmp_sigY, Max_Points, "tmp_sigY");
  allocate_one(tmp_int, Max_Points, "tmp_int");
}

// Releases what both allocation functions made. write_err calls it part of the way through an
// allocation, so it can meet arrays that hold nothing yet.
void deallocate_arrays() {
  // The fold calls deallocate on each argument in turn; the generic parameters let arrays of
  // different element types and of one or two dimensions share one call.
  const auto free = [](auto&... arrays) { (arrays.deallocate(), ...); };
  free(data_file_features, lumeo_data_file, lumeo_raw_data_file, prof_fit_file, MIC_file, MIC_Format_fichier, QV_Format,
       nombre_de_points, X, Y, coef_mult_X, coef_mult_Y, total_coef_mult_X, total_coef_mult_Y, offset_X, offset_Y,
       total_offset_X, total_offset_Y, fit_point, code, Xmin, Xmax, Ymin, Ymax, Diffractometer, Moniteur, Step_size,
       longueur_d_onde, p1, p2, Temperature, pattern_features, pattern_features_in_setting_file, PRF_pattern_features,
       PRF_pattern_features_in_setting_file, PMF_pattern_features, PMF_pattern_features_in_setting_file,
       MIC_pattern_features, MIC_pattern_features_in_setting_file, trace_pattern, trace_section, H_ref,
       angle_min_zone_exclue, angle_max_zone_exclue, vecteur_k, display_indices, display_position, display_d, version,
       nb_dos_arg, quarvel_progr, user_prog_name, user_progr, user_progr_help, user_progr_link, link_exe, link_exe_help,
       link_exe_log, web_site_name, web_site_address, web_site_comment, User_file_extension, User_file_name);
  // The three sigma arrays are released here too, although neither allocation function above
  // creates them.
  free(tmp_angle_min_zone_exclue, tmp_angle_max_zone_exclue, tmp_X, tempo_X, tmp_Y, tempo_Y, tmp_sigY, tmp_int, sigma,
       sigma_read, sigma_kind);
}

// Does not return: it shows the message, frees the arrays and exits with status 1. The allocation
// helpers depend on this, as they carry on without a test afterwards.
void write_err(const std::string& name) {
  macros::show_message(
      "! Problem to allocate memory for \"" + macros::trimmed(name) + "\" array: Program will be stop!",
      "Lumeo message: memory allocation: ");
  deallocate_arrays();
  std::exit(1);
}

// ---------------------------------------------------------------- start-up

void read_dimensions() {
  // Settles the folders first, then the settings file, and last the array limits read from it.
  // With LUMEO at /opt/lumeo and a lumeo.dir whose first line is /home/data, /home/data/lumeo.set
  // is tried first, then /opt/lumeo/lumeo.set. command_file_run must already be set, because it
  // decides whether the notice is shown.
  quarvel_dir = folder_variable("QUARVEL");
  quarvel_dir_defined = !quarvel_dir.empty();
  if (quarvel_dir_defined) quarvel_dir_file = join_path(quarvel_dir, "quarvel.dir");

  prog_dir = folder_variable("LUMEO");
  prog_dir_defined = !prog_dir.empty();
  if (!prog_dir_defined && quarvel_dir_defined) {
    prog_dir = quarvel_dir;
    prog_dir_defined = true;
  }
  // Start-up goes on without the program's folder, which nothing needs: a notice in the window;
  // a command file's run prints only what its job says.
  if (!prog_dir_defined && !command_file_run) macros::show_message(no_environment, "Lumeo message: ", false);

  // A bare name, hence the file of the folder the program starts in; it stays in force when no
  // folder is defined for the program.
  setting_file = "lumeo.set";
  // Until lumeo.dir names another, the working folder is the one the program started in.
  last_dir = join_path(runtime_system::current_directory(), "");
  if (prog_dir_defined) {
    lumeo_dir_file = join_path(prog_dir, "lumeo.dir");
    if (exists(lumeo_dir_file)) {
      std::ifstream in(lumeo_dir_file);
      // A lumeo.dir that exists but can't be opened ends the program, whereas a missing one just
      // leaves the start folder in use.
      if (!in) {
        macros::show_message(" Lumeo.dir file can not be open: please check the file properties !!", "Lumeo message: ");
        std::exit(1);
      }
      std::string line;
      // Only the first line, the folder, is used here; reinitialisation may write a file name and
      // a format below it. An empty file leaves last_dir at the start folder.
      if (std::getline(in, line)) {
        // A file with Windows line ends leaves a carriage return that would otherwise become part
        // of the folder's name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        last_dir = macros::left_adjusted(macros::trimmed(line));
        // The separator is needed because the file names below are appended directly. A blank line
        // leaves last_dir empty, and those names are then relative to the working folder.
        if (!last_dir.empty() && last_dir.back() != '/' && last_dir.back() != '\\') last_dir += "/";
      }
      setting_file = last_dir + "lumeo.set";
      celfind_ini_file = last_dir + "wcelfind04.ini";
      treor_ini_file = last_dir + "wtreor90.ini";
    }
  }
  if (!exists(setting_file) && prog_dir_defined) setting_file = join_path(prog_dir, "lumeo.set");
  if (!exists(celfind_ini_file))
    celfind_ini_file = prog_dir_defined ? join_path(prog_dir, "wcelfind04.ini") : no_environment;
  if (!exists(treor_ini_file)) treor_ini_file = prog_dir_defined ? join_path(prog_dir, "wtreor90.ini") : no_environment;
  // Must come last, since the limits are read from the settings file chosen above.
  get_dimensions_arrays();
}

void get_dimensions_arrays() {
  // The limits for points differ: 15000 without a settings file, 50000 when there is one that
  // gives no usable value. The arrays keep their old size until they are allocated again, so
  // reinitialisation frees them before calling this.
  if (!exists(setting_file)) {
    Max_Patterns = 15, Max_Points = 15000, Max_Refl = 6000;
    return;
  }
  // Set before the file is opened, so that the early return below, for an unreadable file or a
  // missing heading, leaves valid limits.
  Max_Patterns = 15, Max_Points = 50000, Max_Refl = 6000;
  std::ifstream in(setting_file);
  if (!in || !macros::recherche(in, "DIMENSIONS OF ARRAYS")) return;
  const std::array<int, 3> defaults = {15, 50000, 6000};
  std::array<int*, 3> limits = {&Max_Patterns, &Max_Points, &Max_Refl};
  // The lines after the heading are taken by position: patterns, points, reflections. The key in
  // front of '=' is not checked.
  for (int i = 0; i < 3; ++i) {
    std::string line;
    const bool read = static_cast<bool>(std::getline(in, line));
    // Each limit falls back on its own, and only the first 132 characters of a line count. Values
    // of 20, blank and 0 give 20 patterns, 50000 points and 6000 reflections.
    if (!read || !read_limit(line.substr(0, 132), *limits[i])) *limits[i] = defaults[i];
    // The arrays hold at least one pattern, one point and one reflection.
    if (*limits[i] < 1) *limits[i] = defaults[i];
  }
}

void init_param() {
  // Puts the shared state back to its defaults. The arrays must be allocated already, because the
  // loops below write to their elements up to Max_Patterns.
  lmo_box::diffractometer_choice = 0;
  lmo_box::peaks_search_type = 1;
  lmo_box::smoothing_iterations = 1;
  lmo_box::landscape = false;  // plot files on the upper half of a portrait page
  // The title of the plot the reset clears, and the legends kept from reader to reader: the next
  // file read gives its own.
  lmo_box0::main_legend.clear();
  lmo_box0::multi_columns = false;
  lmo_file::user_legends = false;
  lmo_file::y_legend_text.clear();
  // The curves are drawn with the settings' features until the user chooses others.
  lmo_box::user_styles = lmo_box::user_markers = lmo_box::user_pen_widths = lmo_box::user_colors = false;
  lmo_box::export_x_min = lmo_box::export_x_max = 0.0f;
  lmo_box::reset_column_dialogs();
  lmo_box::reset_label_dialogs();
  // No plot window of the user's: the next plot shows its data whole.
  lmo_zoom::zoom_on = false;
  lmo_box::focus_on = false;
  // A minimum above the maximum is an empty range, which can't be mistaken for a window set by the
  // user.
  lmo_zoom::zoom_x_min = lmo_zoom::zoom_y_min = 1.0e9f, lmo_zoom::zoom_x_max = lmo_zoom::zoom_y_max = -1.0e9f;
  quarvel_dir = folder_variable("QUARVEL");
  quarvel_dir_defined = !quarvel_dir.empty();
  if (quarvel_dir_defined) quarvel_dir_file = join_path(quarvel_dir, "quarvel.dir");
  // Only LUMEO names the program's folder from here on: the QUARVEL folder served at start-up to
  // find lumeo.dir and lumeo.set, but without LUMEO the program writes neither lumeo.dir nor its
  // other files there; the log and the last plot go to the working folder.
  prog_dir = folder_variable("LUMEO");
  prog_dir_defined = !prog_dir.empty();
  log_file_name = prog_dir_defined ? join_path(prog_dir, "lumeo.log") : "lumeo.log";

  command_line_plot = false;
  // Cleared here as part of the defaults, so start_store and reinitialisation both set the flag
  // again after the call.
  command_file_run = false;
  command_file_extension = ".cmd";
  current_file.clear();
  current_format = 1;
  nb_patterns = 0, extra_pattern = 0, selected_pattern = 0, chosen_pattern = 1;
  X_space = 1;
  cw_data = true, tof_data = false, ed_data = false;
  y_scale_linear = true, y_scale_sqrt = false, y_scale_log = false, y_scale_yq2 = false;
  // One scale flag is on at a time. linear_y and sigma_in_y_scale test the other three and treat
  // the linear scale as what remains, so switching scale means clearing the old flag as well.
  y_linear = true, y_sqrt = false, y_log = false, y_q2 = false;
  shift_x = shift_y = offset_x = 0.0f;
  prf_tics = {20.0f, 1.0f};
  prf_diff_shift = 0.1875f;
  wavelength_tolerance = 1.0e-6f;
  // Six pairs, the minimum at the even index and the maximum after it. They start reversed so that
  // a first value replaces both: min(1.0e9, 5) and max(-1.0e9, 5) each give 5.
  for (int i = 0; i < 6; ++i) plot_extrema[2 * i] = 1.0e9f, plot_extrema[2 * i + 1] = -1.0e9f;
  frame_limits = {-1.0f, -1.0f, -1.0f, -1.0f};
  instrm_scale = 1.0f;
  cell_volume = 1000.0f;
  seq_first_numor = seq_last_numor = -1;
  powder_toolbar_shown = 1;
  single_crystal_data = false;
  ok = true;
  ier = 0;

  for (int i = 1; i <= Max_Patterns; ++i) {
    data_file_features(i) = pattern_record{};
    MIC_Format_fichier(i) = 0;
    QV_Format(i) = -99;
    nombre_de_points(i) = 0;
    Diffractometer(i).clear();
    Moniteur(i) = Step_size(i) = longueur_d_onde(i) = p1(i) = Temperature(i) = 0.0f;
    Xmin(i) = 1.0e9f, Xmax(i) = -1.0e9f, Ymin(i) = 1.0e9f, Ymax(i) = -1.0e9f;
    trace_pattern(i) = 1;
    // Factors of 1 and offsets of 0 leave the points as they were read.
    coef_mult_X(i) = coef_mult_Y(i) = total_coef_mult_X(i) = total_coef_mult_Y(i) = 1.0f;
    offset_X(i) = offset_Y(i) = total_offset_X(i) = total_offset_Y(i) = 0.0f;
  }
  trace_section.fill(1);
  H_ref.fill(reflection_record{});
  reference_wavelengths = {1.540598f, 1.544390f, 0.709260f, 0.713540f, 1.788920f, 1.792850f, 1.936080f, 1.940020f};
  // Edges of 10 with right angles give a volume of 10 x 10 x 10 = 1000, the value of cell_volume
  // above; the two defaults have to change together.
  cell_parameters = {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f};
  for (int i = 1; i <= 30; ++i) angle_min_zone_exclue(i) = angle_max_zone_exclue(i) = 0.0f;
  // The titles are held by position, the empty ones included, so inserting or removing an entry
  // shifts the index of those after it.
  axis_titles = {"2 Theta (deg.)",
                 "t.o.f. (microsec.)",
                 "Energy (Kev)",
                 "Q (\u00c5-1)",
                 "d (\u00c5)",
                 "sinTheta / lambda (\u00c5-1)",
                 "s=1/d (\u00c5-1)",
                 "F2obs",
                 "F2calc",
                 "reflection number",
                 "File order",
                 "External parameter",
                 "Phi (deg.)",
                 "Omega (deg.)",
                 "Neutrons count (a.u.)",
                 "Intensity (arb. units)",
                 "Intensity (arb. units /s)",
                 "Bragg position",
                 "FWHM (\u00b0)",
                 "distance (\u00c5)",
                 "size (\u00c5)",
                 "strain (%% x10000)",
                 "Flipping ratio I+/I-",
                 "",
                 "Distance (r) (\u00c5)",
                 "G(r) * 1000",
                 "",
                 "d* (A-1)",
                 "Beta* x1000 (A-1)",
                 "beta* / d*2 (A)",
                 "(beta* / d*)2 ",
                 ""};
}

void start_store(bool command_file) {
  // Set before read_dimensions, which keeps its notice back for a command file's run.
  command_file_run = command_file;
  // The order matters: the limits give the arrays their sizes, and init_param then fills those
  // arrays.
  read_dimensions();
  allocate_arrays();
  allocate_tmp_arrays();
  init_param();
  // Set a second time because init_param has just cleared it.
  command_file_run = command_file;
}

void definition_couleurs() {
  // Copies the features kept from the settings file into those used for drawing. The settings must
  // have been read into the current arrays first, which is why reinitialisation calls this right
  // after read_lumeo_set.
  for (int i = 1; i <= Max_Patterns; ++i) pattern_features(i) = pattern_features_in_setting_file(i);
  PRF_pattern_features = PRF_pattern_features_in_setting_file;
  PMF_pattern_features = PMF_pattern_features_in_setting_file;
  for (int i = 1; i <= Max_Patterns; ++i) MIC_pattern_features(i) = MIC_pattern_features_in_setting_file(i);
}

void reinitialisation() {
  // The loop variable is a reference, so setting it to 0 clears the stored window number, even for
  // a window that is already gone.
  for (int& window : secondary_windows) {
    if (second_kit::window_exists(window)) second_kit::destroy_window(window);
    window = 0;
  }
  if (second_kit::window_exists(menu_module::main_window)) second_kit::release_mouse_events(menu_module::main_window);
  // Written before init_param, which would set current_format back to 1. Folder /data/, file a.dat
  // and format 3 give the lines "/data/", "a.dat" and "   3". Without LUMEO, prog_dir has been
  // empty since the last init_param and nothing is written.
  if (!macros::trimmed(last_dir).empty() && !macros::trimmed(prog_dir).empty()) {
    std::string text = macros::trimmed(last_dir) + "\n";
    if (!macros::trimmed(last_file).empty())
      text += macros::trimmed(last_file) + "\n" + runtime_format::format_line("(I4)", current_format) + "\n";
    // An empty reason means the file was written. A failure is reported and the reset goes on.
    if (const std::string reason = macros::write_whole_file(lumeo_dir_file, text); !reason.empty())
      macros::report_unwritten_file(lumeo_dir_file, reason, "Lumeo message: ");
  }
  menu_module::effacer_ecran();
  deallocate_arrays();
  // The limits are read again between freeing and allocating, so changed dimensions in the
  // settings file take effect at a reset without restarting the program.
  get_dimensions_arrays();
  allocate_arrays();
  allocate_tmp_arrays();
  // A command file that resets the program still runs without a window.
  const bool command_file = command_file_run;
  init_param();
  command_file_run = command_file;
  // No result file is loaded any more.
  {
    namespace lf = lmo_file;
    lf::result_file_loaded = lf::pmf_loaded = lf::fit_file_loaded = lf::prf_loaded = false;
    lf::jana_loaded = lf::rietan_loaded = lf::debvin_loaded = lf::cif_profile_loaded = lf::xnd_loaded = false;
    lf::fourth_curve = lf::xnd_hkl_file_present = lf::sc_plot = lf::gr_profile = false;
    lmo_box0::clear_result_kinds();
  }
  // Read after init_param, so that the values of the file replace the defaults and not the other
  // way round.
  lumeo_settings::read_lumeo_set(false);
  definition_couleurs();
  // No peak list is held for the exports any more.
  lmo_fout::position_pic.clear(), lmo_fout::intensite_pic.clear(), lmo_fout::background_pic.clear();
  // The hook is optional. It runs once the store has its defaults and settings back, and before
  // the status bar and menus are rebuilt.
  if (reset_hook) reset_hook();
  menu_module::general_status_bar();
  menu_module::redefinition_menus();
  menu_module::follow_screen_colour();
  if (second_kit::window_exists(menu_module::main_window))
    second_kit::redefine_window(menu_module::main_window, {.paint = menu_module::introduction_proc});
  menu_module::set_powder_toolbar();
}

double linear_y(double y, double x) {
  // Undoes the scale in force to give back the plain value. The square root scale keeps the sign,
  // so -3 returns -9; the logarithm is the natural one. In the last scale y was multiplied by x
  // squared: y = 12 at x = 2 returns 3, and at x = 0, where nothing can be divided, y returns
  // unchanged.
  if (y_sqrt) return y >= 0.0 ? y * y : -y * y;
  if (y_log) return std::exp(y);
  if (y_q2 && x != 0.0) return y / (x * x);
  return y;
}

double sigma_in_y_scale(double sigma, double y, double x) {
  // This scale multiplies a value by x squared, a constant factor at a given x, so sigma takes the
  // same factor and needs no spread.
  if (y_q2) return sigma * x * x;
  if (!y_sqrt && !y_log) return sigma;
  // The scales as they transform the values.
  const auto scaled = [](double v) {
    // Negative values keep their sign under the root, so an error bar reaching below zero still
    // has a lower end. For the logarithm, values up to 1.0e-5 count as 0.
    if (y_sqrt) return v > 0.0 ? std::sqrt(v) : -std::sqrt(std::fabs(v));
    return v > 1.0e-5 ? std::log(v) : 0.0;
  };
  // y is the value as plotted, while sigma is still in plain units, so y is first taken back to
  // its plain value v.
  const double v = linear_y(y, x), s = std::fabs(sigma);
  // Half the distance between the scaled ends of the bar, as these scales are not linear. On the
  // square root scale, y = 5 and sigma = 24 give v = 25, ends at 49 and 1, and 0.5 * (7 - 1) = 3.
  return 0.5 * (scaled(v + s) - scaled(v - s));
}

void windows_or_dos_version(int k) {
  // k is an index into version and nb_dos_arg, which hold 20 entries from 1. A mode beginning with
  // 'w', in either case, returns at once and leaves nb_dos_arg(k) as it was.
  const std::string mode = latx_string_utilities::l_case(version(k));
  if (!mode.empty() && mode[0] == 'w') return;
  const std::string text = macros::trimmed(mode);
  const std::size_t n = text.size();
  // Looks for one character in brackets at the very end; the length test keeps n - 3 from going
  // below zero. "dos(2)" gives 2, "dos(7)" is held to 3, and "dos(x)" gives 0. "dos(12)" does not
  // match and falls through to 0.
  if (n > 2 && text[n - 3] == '(' && text[n - 1] == ')') {
    const char digit = text[n - 2];
    const int count = (digit >= '0' && digit <= '9') ? digit - '0' : 0;
    nb_dos_arg(k) = std::clamp(count, 0, 3);
    return;
  }
  nb_dos_arg(k) = 0;
}

void get_tqv_working_directory() {
  // Whether the toolbar runs: a process whose program is named tqv, from the process table.
  bool running = false;
  std::error_code error;
  // With the error code, a /proc that can't be opened gives an empty loop instead of an exception,
  // and the toolbar then counts as not running.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    // Entries of /proc that are not processes have no comm file; their stream fails to open and
    // they are passed over.
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (comm && std::getline(comm, name) && (name == "tqv" || name == "tqv.exe")) {
      running = true;
      break;
    }
  }
  if (!running) return;
  const std::string home = variable("HOME");
  // Without HOME, join_path returns the bare ".qvs", so the file is looked for below the working
  // folder.
  std::ifstream in(join_path(join_path(home, ".qvs"), "tqv.set"));
  std::string line;
  // The first line with the key decides. When the file can't be opened or has no such line,
  // last_dir keeps its value.
  while (in && std::getline(in, line)) {
    line = macros::left_adjusted(macros::trimmed(line));
    if (line.find("LastDirectory =") != std::string::npos) {
      // The key "LastDirectory =" is 15 characters long, so the folder starts at index 15:
      // "LastDirectory = /home/data" gives "/home/data". A line that ends at the key makes
      // last_dir empty.
      last_dir = line.size() > 15 ? macros::left_adjusted(line.substr(15)) : std::string();
      return;
    }
  }
}

}  // namespace lumeo_params
