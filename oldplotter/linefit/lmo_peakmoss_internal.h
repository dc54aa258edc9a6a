#pragma once
// What the sources of lumeo's constant-wavelength line fit share.

#include <array>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "latx_optimization_lsq.h"
#include "lumeo_params.h"
#include "runtime_units.h"
#include "second_kit.h"

namespace lmo_peakmoss {

// The units of the result files.
inline constexpr int unit_out = 7, unit_new = 8, unit_ref = 15, unit_irf = 16, unit_rst = 17, unit_ipc = 21,
                     unit_pmf = 22;

// A line of the log, when it is kept.
void log_line(const std::string& line);

// A message box, or in a command file a line on the standard error (a failure fails the run).
void message(const std::string& text, const std::string& title, bool failure = false);

void write_lines(int unit, const std::vector<std::string>& lines);

// Opens a result file of the fit on its unit; false, with the message naming the file and the
// reason (a failure of the run), when it cannot be written.
bool open_result(int unit, const std::string& name, const runtime_units::open_options& options);

// The path before the last "." of its file name; nothing when the name has none.
std::optional<std::string> before_last_point(const std::string& path);

// The result profile file of a data file: <name>_PF.PMF, <name>.PMF when the name ends in "_PF",
// lmo_PF.PMF without a ".".
std::string profile_file_name(const std::string& data_file);

// The plotter's data format of an INSTRM code of a parameter file (0 for the codes it cannot
// read), and the INSTRM code of a data format (-1 for the formats without one).
int format_of_inst(int inst);
int inst_of_format(int format);

// The title of a fit: the data file's title, or in file mode the data file's name.
std::string fit_title();
// The legend of the fitted pattern: its title, else its file's name (a time-of-flight fit's title lines).
std::string fit_legend();

// A line into a text window of the line fit, created at (x, 0.05) of the screen when it is not there.
void write_window_line(int& window, const std::string& title, double x, const std::string& line);

// The text of the first field of the main window's status bar.
void status_text(const std::string& text);

// A line of the result window "Constant wavelength data profile refinement:".
void window_line(const std::string& line);

// The intrinsic profile components of the fitted peaks into the result window and <code>_PF.IPC,
// which it closes; false when the widths cannot be split (the results stop there).
bool intrinsic_profile_components();

// The standard deviation of point i of pattern p: the one read, else that of the counts.
float sigma_of(int i, int p, float y);

// Puts pattern 1 in ascending X order, its standard deviations with it.
void sort_pattern_1();

// Loads the data of the fit into pattern 1; false when they cannot be read.
bool load_data();

// Appends the fitted window [from, to] to the excluded regions.
void keep_fitted_window(float from, float to);

// The width law of the fit at a 2theta position without the peak's own shift: Z / cos(theta)
// plus the Caglioti width sqrt(|(U tan + V) tan + W|), as the fit's model takes it.
float caglioti_width(float position);

// The backup parameter file old_peakmoss_CWL.pik of the values the dialog took.
void save_cwl_parameters();

// The significant lines of a parameter file, in order.
struct pik_reader {
  std::ifstream in;
  bool next(std::string& line);
};

// The message and log line of a parameter file that cannot be read; false.
bool fail_pik(const std::string& text);

// Rp, Rwp and Rexp in percent of a fit of nobs points with nfree refined parameters.
std::array<double, 3> agreement_factors(int nobs, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                                        const std::vector<float>& w, int nfree);

// For the life of the object, the refinement codes of the state vector number its free parameters
// 1, 2, ... in order, since the Marquardt solver files the name of each free parameter of its cycle
// listing at the place its code gives; the 0/1 flags that the dialogs and parameter files keep come
// back when it goes.
class ranked_codes {
 public:
  explicit ranked_codes(latx_optimization_lsq::LSQ_State_Vector_Type& v) : v_(v) {
    std::int16_t rank = 0;
    for (int k = 1; k <= v_.npar; ++k) {
      flags_.push_back(v_.code(k));
      if (v_.code(k) != 0) v_.code(k) = ++rank;
    }
  }
  ~ranked_codes() {
    for (int k = 1; k <= v_.npar; ++k) v_.code(k) = flags_[static_cast<std::size_t>(k - 1)];
  }
  ranked_codes(const ranked_codes&) = delete;
  ranked_codes& operator=(const ranked_codes&) = delete;

 private:
  latx_optimization_lsq::LSQ_State_Vector_Type& v_;
  std::vector<std::int16_t> flags_;
};

// Reads a result profile file of a fit (format 100 the line fit's, 101 the refinement program's)
// into the plot and draws it.
void show_result_file(const std::string& name, int format);

// The next curve of the store, set up with its name, legend, points and features; 0 when full.
int add_curve(const std::string& path, const std::string& legend, int points, lumeo_params::style_record features);

// The lines as a text file, replacing an old one whole; false, with the message "Cannot write the
// NAME file: REASON", when it cannot be written.
bool write_text_file(const std::string& name, const std::vector<std::string>& lines);

// A two-column curve file: the title lines, then the points; false when it cannot be written.
bool write_curve(const std::string& path, const std::vector<std::string>& head, const std::vector<float>& x,
                 const std::vector<float>& y);

// The plot position of a left click of a picking; false when it lies outside the axes or the
// list holds its 15 peaks already (with the message).
bool picked_point(int window, second_kit::Point point, float& x, float& y);

// One event of a picking: a left click, a right click, or a move that shows the cursor's position.
void picking_event(int event, second_kit::Point point, int window, const std::function<void(int, second_kit::Point)>& left,
                   const std::function<void()>& right);

// The command "Profile fitting" and the mouse mode of the picking.
void install_picking();

}  // namespace lmo_peakmoss
