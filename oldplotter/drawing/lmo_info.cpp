// The information windows of lumeo.
#include "lmo_info.h"

#include "lmo_mous.h"
#include "lmo_prf_cif.h"
#include "lmo_plot.h"
#include "lmo_text.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <array>
#include <string>
#include <vector>

namespace lmo_info {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;

namespace {

// Builds the title from the kind of data and the X space: constant wavelength data in space 3
// gives "Constant wavelength data: plot in d(A) space". In space 1 the name of the axis depends on
// the kind of data, so the table is used from space 2 on.
std::string window_title() {
  static const std::array<const char*, 5> spaces = {"2theta (deg.)", "Q(A-1)", "d(A)", "sinTheta/lambda (A-1)",
                                                    "1/d (A-1)"};
  // Kept between calls: an X space outside 1 to 5 returns the title made last, or an empty one if
  // none was made yet.
  static std::string last;
  const int s = lp::X_space;
  if (s < 1 || s > 5) return last;
  std::string kind = lp::cw_data ? "Constant wavelength data: plot in "
                     : lp::tof_data ? "Time of flight data: plot in "
                     : lp::ed_data  ? "Energy dispersive data: plot in "
                                    : "";
  if (kind.empty()) return last = "Data file infos:";
  if (s == 1)
    last = kind + (lp::cw_data ? "2theta (deg.)" : lp::tof_data ? "t.o.f. (microsec.)" : "energy (KeV)") + " space:";
  else
    last = kind + spaces[s - 1] + " space";
  return last;
}

// The display name of a pattern's format from the table of its kind.
std::string format_name(int format) {
  // Tables are counted from 1. A number outside the table gives an empty name, which cut() later
  // turns into blanks.
  const auto entry = [&](const latx::barray1<lp::format_entry>& table, int k) {
    return k >= 1 && k <= table.extent(1) ? table(k).text : std::string();
  };
  // Each family of formats is shifted to start at entry 1 of its own table: 100 reads entry 1 and
  // 106 entry 7 of prof_fit_file, 51 reads entry 1 of the raw data table. Other numbers index the
  // general table directly.
  if (format >= 100 && format <= 106) return entry(lp::prof_fit_file, format - 99);
  if (format >= 201 && format <= 204) return entry(lp::MIC_file, format - 200);
  if (format >= 51 && format <= 58) return entry(lp::lumeo_raw_data_file, format - 50);
  return entry(lp::lumeo_data_file, format);
}

// Cuts or pads to exactly n bytes, so that the columns after it stay aligned: "abc" with n = 5
// gives "abc" and two blanks.
std::string cut(const std::string& text, std::size_t n) {
  std::string t = text.substr(0, n);
  t.resize(n, ' ');
  return t;
}

// The column header of the reflections' window: by the file plotted, its plot type and X space.
std::string reflection_header() {
  namespace lf = lmo_file;
  static const std::array<const char*, 5> positions = {" number  Bragg position     ", " number  Q (\u00c5-1)            ",
                                                       " number  d (\u00c5)              ",
                                                       " number  sinTheta/lambda    ", " number  1/d (\u00c5-1)          "};
  // Returned unchanged for a format with no header of its own or an X space outside 1 to 5, so the
  // header made last stays in use.
  static std::string last;
  const int s = lp::X_space;
  const int format = lp::current_format;
  if (format == 101) {
    // The tests go from the most particular plot to the general one: the single-crystal and g(r)
    // headers do not depend on the X space, so they are settled before its range is checked.
    if (lf::sc_plot) {
      if (lf::f2_vs_f2_plot) return last = " number   F2obs        F2calc    (h k l)       phase    kx  ky  kz";
      if (lf::stl_axis)
        return last = " number   sinTheta/lambda       F2obs        F2calc    (h k l)       phase    kx  ky  kz";
      return last = " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
    }
    if (lf::gr_profile) return last = " number  distance r(A)";
    if (s < 1 || s > 5) return last;
    // The wave_id column is added in 2theta only, that is when X_space is 1.
    return last = std::string(positions[s - 1]) + "(h k l)       phase    kx  ky  kz" + (s == 1 ? "     wave_id" : "");
  }
  if (format == 102 || format == 103 || format == 105) {
    if (s < 1 || s > 5) return last;
    last = std::string(positions[s - 1]) + "(h k l)       phase";
    if (format == 102) last += "     wave_id";
    // The F2 columns appear only when pattern 4 has points.
    if (format == 105 && lp::nombre_de_points(4) > 0) last += "     F2_obs     F2_calc     F_phase";
    return last;
  }
  return last;
}

// Appends a line to a picking window, opened first under its title.
void append_info(int& window, const std::string& title, const std::string& line) {
  // The caller's handle is updated through the reference, so a window the user has closed is
  // opened again at the next line. The title is used only at that moment; an open window keeps the
  // one it was created with.
  if (!sk::window_exists(window)) {
    window = sk::create_window({.title = title,
                                .x = 0.4,
                                .y = 0.0,
                                .width = 0.57,
                                .height = 0.15,
                                .style = sk::WindowScrollingText,
                                .icon = sk::load_icon("lumeo_icon"),
                                .font = sk::select_font("courier", 8)});
    sk::capture_mouse_events(window, lmo_mous::drag_proc, sk::MouseTextMark);
  }
  sk::write_scroll_line(window, line);
  sk::set_foreground(window);
}

}  // namespace

// Returns 32 characters in every case, blanks when the reflection has no vector or its phase or
// vector number is outside the table, so that text after it in a list stays in its column.
std::string propagation_vector_text(const lp::reflection_record& r) {
  if (r.kvec_index < 1 || r.phase < 1 || r.phase > lp::vecteur_k.extent(1) || r.kvec_index > lp::vecteur_k.extent(2))
    return std::string(32, ' ');
  std::string text = lp::vecteur_k(r.phase, r.kvec_index);
  text.resize(32, ' ');
  return text;
}

// The header is worked out at each call, which also refreshes the one remembered by
// reflection_header, but it shows only if the window has to be opened.
void affichage_info_reflexions(const std::string& line) {
  append_info(reflection_info_window, reflection_header(), line);
}

// Has its own window and a fixed header, so these lines never mix with those of the other
// reflections.
void affichage_info_reflexions_pmf(const std::string& line) {
  append_info(pmf_info_window,
              " number  Bragg position     Integr_int.     FWHM(\u00b0)        Eta         HG(\u00b0)"
              "        HL(\u00b0)     betaG(\u00b0)     betaL(\u00b0)      beta(\u00b0)",
              line);
}

// The window is destroyed and built again rather than added to, because its title and all its rows
// depend on the patterns and the X space of the moment.
void display_file_infos() {
  if (sk::window_exists(file_infos_window)) sk::destroy_window(file_infos_window);
  file_infos_window = sk::create_window({.title = window_title(),
                                         .x = 0.1,
                                         .y = 0.0,
                                         .width = 0.8,
                                         .height = 0.15,
                                         .style = sk::WindowScrollingText,
                                         .icon = sk::load_icon("lumeo_icon"),
                                         .font = sk::select_font("courier", 8)});
  sk::capture_mouse_events(file_infos_window, lmo_mous::drag_proc, sk::MouseTextMark);
  sk::write_scroll_line(file_infos_window,
                        rf::format_line("(6X,A,5X,A,13X,A,11X,A,3(13X,A))", "File_name", "data_format", "points", "Ymin",
                                        "Ymax", "Xmin", "Xmax"));
  sk::write_scroll_line(file_infos_window, "   ");
  for (int i = 1; i <= lp::nb_patterns; ++i) {
    const int format = lp::data_file_features(i).format_number;
    // A pattern read without a title is shown by its short file name; both are brought to 12
    // characters to keep the columns.
    const std::string title = cut(lp::data_file_features(i).title.empty() ? lp::data_file_features(i).short_name
                                                                          : lp::data_file_features(i).title,
                                  12);
    const std::string name = cut(format_name(format), 22);
    const int n = lp::nombre_de_points(i);
    // Formats outside the raw data (51 to 58), profile (100 to 106) and 201-and-above groups count
    // as plain, and their rows end with a fifth number, the sum of the Y values.
    const bool plain = !(format >= 51 && format <= 58) && !(format >= 100 && format <= 106) && !(format >= 201);
    std::string line;
    if (plain) {
      // Summed in double precision, since adding thousands of floats one by one would lose the
      // small values; it is reduced to float only for printing.
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) sum += lp::Y(k, i);
      line = rf::format_line("(1X,I3,2X,A,2X,A,2X,I6,5(2X,F15.5))", i, title, name, n, lp::Ymin(i), lp::Ymax(i),
                             lp::Xmin(i), lp::Xmax(i), static_cast<float>(sum));
    } else {
      line = rf::format_line("(1X,I3,2X,A,2X,A,2X,I6,4(2X,F15.5))", i, title, name, n, lp::Ymin(i), lp::Ymax(i),
                             lp::Xmin(i), lp::Xmax(i));
    }
    sk::write_scroll_line(file_infos_window, line);
  }
  sk::set_foreground(file_infos_window);
}

void warning_no_file() { macros::warning_no_file(); }

namespace {

// Sets the common place and size of the list windows. It does not connect the mouse: each caller
// does so after storing the handle.
int list_window(const std::string& title) {
  return sk::create_window({.title = title,
                            .x = 0.6,
                            .y = 0.05,
                            .width = 0.4,
                            .height = 0.3,
                            .style = sk::WindowScrollingText,
                            .icon = sk::load_icon("lumeo_icon")});
}

// Appends a list under its header to the points window, opened when missing.
void write_points(const std::string& title, const std::string& header, int n, const std::string& format,
                  const std::vector<const std::vector<float>*>& columns) {
  // Peak lists and point selections share points_window. A new list is added below the earlier
  // ones, and the title stays that of the list that opened the window.
  if (!sk::window_exists(points_window)) {
    points_window = list_window(title);
    sk::capture_mouse_events(points_window, lmo_mous::drag_proc, sk::MouseTextMark);
  }
  sk::write_scroll_line(points_window, " ");
  sk::write_scroll_line(points_window, header);
  // A column shorter than n prints 0.0 for the missing rows instead of reading past its end.
  const auto value = [](const std::vector<float>* column, int i) {
    return i < static_cast<int>(column->size()) ? (*column)[i] : 0.0f;
  };
  // The number of columns chooses the call, so the format passed must have one integer field and
  // as many real fields as there are columns. Rows are numbered from 1, while the vectors start at
  // 0.
  for (int i = 0; i < n; ++i)
    sk::write_scroll_line(points_window, columns.size() == 3
                                             ? rf::format_line(format, i + 1, value(columns[0], i), value(columns[1], i),
                                                               value(columns[2], i))
                                             : rf::format_line(format, i + 1, value(columns[0], i), value(columns[1], i)));
}

}  // namespace

// Does nothing at all while auto_peak_list is set, so the stored number of background points is
// left as it was too. Otherwise the old window is replaced and shows only the present list.
void write_background_window(int n) {
  if (lmo_mous::auto_peak_list) return;
  if (sk::window_exists(background_window)) sk::destroy_window(background_window);
  background_window = list_window("Background points:");
  sk::capture_mouse_events(background_window, lmo_mous::drag_proc, sk::MouseTextMark);
  sk::write_scroll_line(background_window, " ");
  sk::write_scroll_line(background_window, "!         background_position   background_value");
  // The rows stop at the size of background_X, even if n is larger; background_Y is read at the
  // same index and must be at least as long.
  for (int i = 0; i < n && i < static_cast<int>(lmo_mous::background_X.size()); ++i)
    sk::write_scroll_line(background_window, rf::format_line("(2X,I3,2(2X,F12.5))", i + 1, lmo_mous::background_X[i],
                                                             lmo_mous::background_Y[i]));
  // Records n as the count of background points, so this routine changes shared state as well as
  // showing it.
  lmo_mous::nb_background_points = n;
}

// Adds one ready-made line to the window that write_peaks_window also uses. The blank first line
// is written only when the window is opened here.
void write_peaks_window_line(const std::string& line) {
  if (!sk::window_exists(points_window)) {
    points_window = list_window("Automatic peaks search results:");
    sk::capture_mouse_events(points_window, lmo_mous::drag_proc, sk::MouseTextMark);
    sk::write_scroll_line(points_window, " ");
  }
  sk::write_scroll_line(points_window, line);
}

// The three vectors are passed by address and read during the call, row by row, so index i must
// mean the same peak in each of them.
void write_peaks_window(int n) {
  write_points("Automatic peaks search results:", "! peak    peak_position   peak_intensity   background", n,
               "(2X,I3,3(2X,F12.5))", {&lmo_mous::position_pic, &lmo_mous::intensite_pic, &lmo_mous::background_pic});
}

void write_selected_points_window(int n) {
  write_points("Points selection:", "! peak    peak_position   peak_intensity", n, "(2X,I3,2(2X,F12.5))",
               {&lmo_mous::select_point_X, &lmo_mous::select_point_Y});
}

// Serves for showing, refreshing and hiding: the old window always goes first and its handle is
// zeroed, and a new one is made only when the switch is on.
void write_filenames_in_a_window() {
  if (sk::window_exists(filenames_window)) sk::destroy_window(filenames_window);
  filenames_window = 0;
  if (!filenames_window_on) return;
  filenames_window = sk::create_window({.title = "Filenames",
                                        .x = 0.01,
                                        .y = 0.01,
                                        .width = 0.35,
                                        .height = 0.3,
                                        .style = sk::WindowScrollingText,
                                        .icon = sk::load_icon("lumeo_icon"),
                                        .font = sk::select_font("courier", 8)});
  sk::write_scroll_line(filenames_window, " ");
  sk::write_scroll_line(filenames_window, "> List of data filenames :");
  sk::write_scroll_line(filenames_window, " ");
  for (int i = 1; i <= lp::nb_patterns; ++i) {
    // The colour applies to the text written next, so it is set before each line: the first
    // pattern gets its own colour and the following ones return to 0.
    sk::redefine_window(filenames_window, {.text_colour = i == 1 ? 0xFF : 0});
    // Each pattern by its title, or by its file when it was read without one, as the plot names it.
    sk::write_scroll_line(filenames_window, rf::format_line("(I6,2A)", i, ". ", lmo_text::curve_legend(i)));
    sk::update_window(filenames_window);
  }
}

// The switch is flipped first, because the menu mark, the log line and the window all follow its
// new value.
void filenames_window_command() {
  filenames_window_on = !filenames_window_on;
  // The menu entry may not be found; the switch and the window then change without a mark.
  if (sk::MenuItemRecord* item = menu_module::menu_item(804))
    sk::update_menu_item(*item, filenames_window_on ? sk::MenuItemChecked : sk::MenuItemEnabled);
  if (lp::write_log_file)
    menu_module::write_log_file(filenames_window_on ? "> Write files names in a window"
                                                    : "> Don't write files names in a window");
  // Opens the window or removes it, according to the switch just changed.
  write_filenames_in_a_window();
}

}  // namespace lmo_info
