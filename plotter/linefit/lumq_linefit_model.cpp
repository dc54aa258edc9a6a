// The line-fit model, its parameter file and the entry steps the two set-ups share.
#include "lumq_linefit_model.h"

#include <cmath>
#include <fstream>
#include <string_view>

#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace lumq_linefit {

namespace {

namespace lsu = latx_string_utilities;
namespace lcs = lumq_calc_state;
namespace rf = runtime_format;
using latx_gui_messages::Error_Message;

constexpr int Pik_Unit = 33;

// The reset of the main window's fit table last followed, and what was taken from it last
// time: a change of any of it is a new pick of the user.
int resets_followed = -1;
std::vector<float> last;
constexpr std::size_t Line_Width = 150;

bool is_comment(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && line[first] == '!';
}

// The lines of a file, each cut to the reader's width.
class Pik_Lines {
 public:
  explicit Pik_Lines(std::ifstream& in) {
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > Line_Width) line.resize(Line_Width);
      lines_.push_back(line);
    }
  }
  // The next line whose first non-blank character is not "!", left-adjusted; false at the end.
  bool next_data(std::string& line) {
    while (next_ < lines_.size()) {
      const std::string& l = lines_[next_++];
      if (is_comment(l)) continue;
      const std::size_t first = l.find_first_not_of(' ');
      line = first == std::string::npos ? std::string() : l.substr(first);
      return true;
    }
    return false;
  }
  // The next line as it stands; false at the end.
  bool next_any(std::string& line) {
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// Reads the next data line into the items; false (with the line read, for the message) on an
// end of file or a read error.
template <class... Items>
bool read_record(Pik_Lines& lines, std::string& line, Items&... items) {
  line.clear();
  if (!lines.next_data(line)) return false;
  return rf::read_list(line, items...) == runtime_iostat::iostat_ok;
}

// A four-digit zero-padded field of a range end in the CW file name; a value that does not fit
// keeps its own digits (and its sign).
std::string range_field(float value) {
  const long v = static_cast<long>(value);
  if (v >= 0 && v <= 9999) return rf::format_line("(i4.4)", static_cast<int>(v));
  return std::to_string(v);
}

bool file_exists(const std::string& name) {
  std::ifstream probe(name);
  return probe.good();
}

// Writes the lines to the file through the run time (nothing committed when a write fails).
bool write_file(const std::string& name, const std::vector<std::string>& lines, bool must_be_new) {
  runtime_units::open_options options;
  options.status = must_be_new ? "new" : "replace";
  options.action = "write";
  if (runtime_units::open(Pik_Unit, name, options) != runtime_iostat::iostat_ok) return false;
  bool ok = true;
  for (const std::string& l : lines) ok = runtime_units::write_line(Pik_Unit, l) == runtime_iostat::iostat_ok && ok;
  return runtime_units::close(Pik_Unit) == runtime_iostat::iostat_ok && ok;
}

std::vector<std::string> header_lines(const std::string& title, const char* column_line, const char* range_format) {
  const int constr = fit_conditions.constr ? 1 : 0;
  const int percent = static_cast<int>(std::lround(fit_conditions.percent));
  return {lsu::trim(title), column_line,
          rf::format_line(range_format, x_init, x_fin, n_bac, Active_Peaks(), fit_conditions.ncyc, 0, 0, 0,
                          fit_conditions.weighting, fit_conditions.corrmax, constr, percent)};
}

}  // namespace

void Reset_Model() {
  x_init = x_fin = y_init = y_fin = 0.0f;
  n_bac = n_peak = 0;
  fit_conditions = latx_optimization_lsq::LSQ_Conditions_Type{};
  job_type = inst_code = cont_code = 0;
  d2tof = lambda1 = lambda2 = ka_ratio = 0.0f;
  ka_ratio_flag = 0;
  asym = {0.0f, 0.0f};
  asym_flag = {0, 0};
  glob = {0, 0, 0, 0, 0, 0};
  glob_flag = {0, 0, 0, 0, 0, 0};
  pik_loaded = fit_done = false;
  bac_count = 0;
  bac_x.fill(0.0f);
  bac_y.fill(0.0f);
  bac_flag.fill(0);
  fit_peaks.fill(Fit_Peak{});
  peak_count = 0;
  peak_list.clear();
  n_cycles_default = 30;
  plot_peaks = make_irf = false;
  lambda_ratio = 1.0f;
  peaks_auto_detected = false;
}

void Read_Pik_File(const std::string& file_name, bool& failed) {
  std::ifstream in(lsu::trim(file_name));
  if (!in) {
    Error_Message("ERROR opening the file: " + lsu::trim(file_name));
    failed = true;
    return;
  }
  Pik_Lines lines(in);
  in.close();
  // The file is read into a copy of the model, which replaces it only when the whole file was
  // read: a failed read leaves the model as it was.
  struct Copy {
    float x_init, x_fin;
    int n_bac, n_peak, ncyc, inst, jobt, cont, weight, corr, constr;
    float percent, d2tof, lambda1, lambda2, ka_ratio;
    int ka_flag;
    std::array<float, 2> asym;
    std::array<int, 2> asym_flag;
    std::array<float, 6> glob;
    std::array<int, 6> glob_flag;
    std::vector<float> bx, by;
    std::vector<int> bf;
    std::vector<Fit_Peak> peaks;
  } c{};
  const auto fail = [&](const std::string& message) {
    Error_Message(message);
    failed = true;
  };
  std::string line;
  if (!lines.next_data(line)) return fail("  => Error in pik input file at reading TITLE !");
  if (!lines.next_any(line)) return fail("  => Error in pik input file: nothing follows the TITLE !");
  const bool cw = line.find("Ang_init") != std::string::npos;
  if (!read_record(lines, line, c.x_init, c.x_fin, c.n_bac, c.n_peak, c.ncyc, c.inst, c.jobt, c.cont, c.weight,
                   c.corr, c.constr, c.percent))
    return fail(" => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ");
  const bool wave_read = cw ? read_record(lines, line, c.lambda1, c.lambda2) : read_record(lines, line, c.d2tof);
  if (!wave_read) return fail(" => Error at reading: Lambda1,Lambda2 or d2tof ! ");
  if (c.n_bac > Max_Fit_Bac) return fail(" => Error: too many background parameters ! ");
  if (c.n_peak > Max_Fit_Peaks) return fail(" => Error: too many peaks (at most 300) ! ");
  if (cw) {
    if (!read_record(lines, line, c.ka_ratio, c.ka_flag))
      return fail(" => Error at reading Ka2/Ka1 ratio: " + lsu::trim(line));
    for (int i = 0; i < 2; ++i)
      if (!read_record(lines, line, c.asym[i], c.asym_flag[i]))
        return fail(" => Error at reading asymmetry parameter: " + lsu::trim(line));
  }
  for (int i = 0; i < 6; ++i)
    if (!read_record(lines, line, c.glob[i], c.glob_flag[i]))
      return fail(" => Error at reading global parameter: " + lsu::trim(line));
  for (int j = 1; j <= c.n_bac; ++j) {
    float x = 0.0f, y = 0.0f;
    int f = 0;
    if (!read_record(lines, line, x, y, f)) return fail(" => Error at reading background parameter: " + lsu::trim(line));
    c.bx.push_back(x);
    c.by.push_back(y);
    c.bf.push_back(f);
  }
  for (int k = 1; k <= c.n_peak; ++k) {
    Fit_Peak p;
    bool ok = false;
    if (cw)
      ok = read_record(lines, line, p.pos, p.intens, p.shf_width, p.shf_eta, p.flag[0], p.flag[1], p.flag[2], p.flag[3]);
    else
      ok = read_record(lines, line, p.pos, p.intens, p.shf_width, p.shf_alpha, p.shf_beta, p.shf_eta, p.flag[0],
                       p.flag[1], p.flag[2], p.flag[3], p.flag[4], p.flag[5]);
    if (!ok) return fail(" => Error at reading peak parameter: " + lsu::trim(line));
    p.active = 1;
    c.peaks.push_back(p);
  }
  // The whole file was read.
  x_init = c.x_init;
  x_fin = c.x_fin;
  n_bac = c.n_bac;
  n_peak = c.n_peak;
  fit_conditions.ncyc = c.ncyc;
  inst_code = c.inst;
  job_type = c.jobt;
  cont_code = c.cont;
  fit_conditions.weighting = c.weight;
  fit_conditions.corrmax = c.corr < 1 ? 50 : c.corr;
  if (c.constr != 0) fit_conditions.constr = true;
  fit_conditions.percent = c.percent;
  if (cw) {
    lambda1 = c.lambda1;
    lambda2 = c.lambda2;
    ka_ratio = c.ka_ratio;
    ka_ratio_flag = c.ka_flag;
    asym = c.asym;
    asym_flag = c.asym_flag;
  } else {
    d2tof = c.d2tof;
  }
  glob = c.glob;
  glob_flag = c.glob_flag;
  for (int j = 1; j <= c.n_bac; ++j) {
    bac_x(j) = c.bx[static_cast<std::size_t>(j - 1)];
    bac_y(j) = c.by[static_cast<std::size_t>(j - 1)];
    bac_flag(j) = c.bf[static_cast<std::size_t>(j - 1)];
  }
  bac_count = std::max(n_bac, 0);
  if (n_bac >= 1) {
    x_init = std::min(x_init, bac_x(1));
    x_fin = std::max(x_fin, bac_x(n_bac));
  }
  for (int k = 1; k <= c.n_peak; ++k) fit_peaks(k) = c.peaks[static_cast<std::size_t>(k - 1)];
  peak_count = n_peak;
  pik_loaded = true;
  resets_followed = lcs::Fit_Reset_Count;
}

std::string Base_Name(const std::string& data_file_name) {
  const std::string name = lsu::trim(data_file_name);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

int Active_Peaks() {
  int n = 0;
  for (int k = 1; k <= std::min(n_peak, Max_Fit_Peaks); ++k)
    if (fit_peaks(k).active > 0) ++n;
  return n;
}

std::string Write_Pik_Cw(float chi2, const std::string& data_file_name, const std::string& title, bool& failed) {
  const float f = bac_x(std::max(n_bac, 1)) <= 180.0f ? 10.0f : 1.0f;
  const std::string name =
      Base_Name(data_file_name) + "-" + range_field(f * x_init) + "-" + range_field(f * x_fin) + ".pik";
  std::vector<std::string> out = header_lines(
      title, "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent",
      "(2f10.4,10i6)");
  const latx_optimization_lsq::LSQ_State_Vector_Type& vs = state_vector;
  out.push_back(rf::format_line("(2f12.6,a)", lambda1, lambda2, "  <=  Lambda1 & Lambda2"));
  out.push_back("!  Global Profile Parameters:");
  static const char* const notes[9] = {
      " <= Kalph2/Kalph1 ratio  &  Flag ", " <= Asymmetry-1(S_L)     &    '  ", " <= Asymmetry-2(D_L)     &    '  ",
      " <= Parameter  U         &    '  ", " <= Parameter  V         &    '  ", " <= Parameter  W         &    '  ",
      " <= Parameter  Z         &    '  ", " <= Parameter Eta0       &    '  ", " <= Parameter  X         &    '  "};
  for (int i = 1; i <= 9; ++i)
    out.push_back(rf::format_line("(f14.6,4x,i2,5x,a)", vs.value(i), static_cast<int>(vs.code(i)), notes[i - 1]));
  out.push_back("!  Background Parameters:");
  out.push_back("!     2Theta        Background   Flag ");
  for (int j = 1; j <= n_bac; ++j)
    out.push_back(rf::format_line("(2f14.4,i6)", bac_x(j), vs.value(9 + j), static_cast<int>(vs.code(9 + j))));
  out.push_back("!  Reflection Parameters:");
  out.push_back("!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
  for (int k = 1; k <= Active_Peaks(); ++k) {
    const int p = 9 + n_bac + 4 * (k - 1);
    out.push_back(rf::format_line("(f14.6,f14.3,2f14.6,4i3)", vs.value(p + 1), vs.value(p + 2), vs.value(p + 3),
                                  vs.value(p + 4), static_cast<int>(vs.code(p + 1)), static_cast<int>(vs.code(p + 2)),
                                  static_cast<int>(vs.code(p + 3)), static_cast<int>(vs.code(p + 4))));
  }
  out.push_back(rf::format_line("(a,f14.6)", "!  Chi2 = ", chi2));
  failed = !write_file(name, out, false);
  return name;
}

std::string Write_Pik_Tof(float chi2, const std::string& data_file_name, const std::string& title, bool& failed) {
  const std::string base = Base_Name(data_file_name);
  std::string name = base + ".pik";
  for (int counter = 1; file_exists(name); ++counter) {
    if (counter > 99) {
      Error_Message("Every parameter file name from " + base + ".pik to " + base + "_99.pik is taken!");
      failed = true;
      return "";
    }
    name = base + rf::format_line("(a,i2.2,a)", "_", counter, ".pik");
  }
  std::vector<std::string> out = header_lines(
      title, "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent ",
      "(2f15.4,10i6)");
  const latx_optimization_lsq::LSQ_State_Vector_Type& vs = state_vector;
  out.push_back(rf::format_line("(f14.6,a)", d2tof, "  <=  d to T.O.F. coefficient"));
  out.push_back("!  Global Profile Parameters:");
  static const char* const notes[6] = {" <= Global-Alpha &  Flag ", " <= Global-Beta  &       ",
                                       " <= Sig-2        &       ", " <= Sig-1        &       ",
                                       " <= Sig-0        &       ", " <= Eta          &       "};
  for (int i = 1; i <= 6; ++i)
    out.push_back(rf::format_line("(f14.4,4x,i2,5x,a)", vs.value(i), static_cast<int>(vs.code(i)), notes[i - 1]));
  out.push_back("!  Background Parameters:");
  out.push_back("!       TOF        Background   Flag ");
  for (int j = 1; j <= n_bac; ++j)
    out.push_back(rf::format_line("(2f14.4,i6)", bac_x(j), vs.value(6 + j), static_cast<int>(vs.code(6 + j))));
  out.push_back("!  Reflection Parameters:");
  out.push_back("!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta    Shift-eta   Flags");
  for (int k = 1; k <= Active_Peaks(); ++k) {
    const int p = 6 + n_bac + 6 * (k - 1);
    std::string l;
    for (int i = 1; i <= 6; ++i) l += rf::format_line("(f14.4)", vs.value(p + i));
    l += "  ";
    for (int i = 1; i <= 6; ++i) l += rf::format_line("(i2)", static_cast<int>(vs.code(p + i)));
    out.push_back(l);
  }
  out.push_back("!  Chi2 = " + rf::format_line("(g14.6)", chi2));
  failed = !write_file(name, out, true);
  return name;
}

void Reset_Picked_Model() {
  x_init = x_fin = y_init = y_fin = 0.0f;
  n_peak = peak_count = bac_count = 0;
  d2tof = 0.0f;
  glob = {0, 0, 0, 0, 0, 0};
  glob_flag = {0, 0, 0, 0, 0, 0};
  asym = {0.0f, 0.0f};
  asym_flag = {0, 0};
  n_cycles_default = 30;
  Fit_Peak reset;
  reset.active = 1;
  reset.flag = {1, 1, 1, 0, 0, 0};
  fit_peaks.fill(reset);
  last.clear();
}

void Take_Main_Window_Picks() {
  if (resets_followed != lcs::Fit_Reset_Count) {
    resets_followed = lcs::Fit_Reset_Count;
    Reset_Picked_Model();
  }
  std::vector<float> now = {static_cast<float>(lcs::NBack_Points), static_cast<float>(lcs::NFit_Peaks),
                            lcs::Fit_Range.X1, lcs::Fit_Range.Y1, lcs::Fit_Range.X2, lcs::Fit_Range.Y2};
  for (int j = 1; j <= lcs::NBack_Points; ++j) {
    now.push_back(lcs::Back_Points(j).X);
    now.push_back(lcs::Back_Points(j).Y);
  }
  for (int k = 1; k <= lcs::NFit_Peaks; ++k) {
    now.push_back(lcs::Fit_Peaks(k).Pos);
    now.push_back(lcs::Fit_Peaks(k).Int);
    now.push_back(lcs::Fit_Peaks(k).Fwhm);
  }
  peak_list.clear();
  for (int k = 1; k <= lcs::NPeaks; ++k) peak_list.push_back({lcs::Peaks(k).Pos, lcs::Peaks(k).Int, lcs::Peaks(k).Bgr});
  // Nothing picked: the model keeps what a parameter file or the last fit left.
  const bool nothing = lcs::NBack_Points == 0 && lcs::NFit_Peaks == 0 && !(lcs::Fit_Range.On1 && lcs::Fit_Range.On2);
  if (now == last || nothing) return;
  last = now;
  if (lcs::Fit_Range.On1 && lcs::Fit_Range.On2) {
    x_init = lcs::Fit_Range.X1;
    y_init = lcs::Fit_Range.Y1;
    x_fin = lcs::Fit_Range.X2;
    y_fin = lcs::Fit_Range.Y2;
  }
  bac_count = std::min(lcs::NBack_Points, Max_Points);
  for (int j = 1; j <= bac_count; ++j) {
    bac_x(j) = lcs::Back_Points(j).X;
    bac_y(j) = lcs::Back_Points(j).Y;
  }
  // A range of two points is the background of a fit of picked peaks.
  if (bac_count < 1 && lcs::Fit_Range.On1 && lcs::Fit_Range.On2) {
    bac_count = 2;
    bac_x(1) = x_init, bac_y(1) = y_init, bac_x(2) = x_fin, bac_y(2) = y_fin;
  }
  peak_count = std::min(lcs::NFit_Peaks, Max_Points);
  for (int k = 1; k <= peak_count; ++k) {
    const lcs::Fit_Peak_Type& m = lcs::Fit_Peaks(k);
    Fit_Peak& p = fit_peaks(k);
    p.pos = m.Pos;
    p.intens = m.Int;
    p.marked = m.Pos_Free;
    p.shf_alpha = m.X_Half;
    p.shf_beta = m.Y_Half;
    p.shf_width = m.Fwhm;
    p.shf_eta = m.Eta;
    p.width_marked = m.Fwhm_Free;
    p.active = 1;
    p.flag = {1, 1, 1, 0, 0, 0};
  }
  // The automatic search's mark passes to the time-of-flight set-up, which consumes it.
  if (lcs::Peaks_Detected) peaks_auto_detected = true;
  lcs::Peaks_Detected = false;
  // The peaks are picked: their intensities are heights again.
  pik_loaded = fit_done = false;
}

void Prepare_Range_And_Background(bool& failed) {
  if (bac_count < 1) {
    Error_Message("ERROR: The background line is not yet selected!");
    failed = true;
    return;
  }
  if (peak_count != 0) n_peak = peak_count;
  if (n_peak == 0) {
    Error_Message("ERROR: No peak has been selected!");
    failed = true;
    return;
  }
  // Three points or more, or the points of a parameter file or of the last fit (whose heights
  // and flags are the model's own): the fit's background as they are. One or two points picked
  // with the mouse only mark the range; the background is then built under the peaks.
  if (bac_count >= 3 || pik_loaded || fit_done) {
    n_bac = std::min(bac_count, Max_Fit_Bac);
    if (n_bac >= 2) {
      x_init = bac_x(1), y_init = bac_y(1);
      x_fin = bac_x(n_bac), y_fin = bac_y(n_bac);
    }
    return;
  }
  const int n = peak_count;
  const int c = std::min(n / 2, Max_Fit_Bac - 2);
  n_bac = bac_count = c + 2;
  bac_x(1) = x_init, bac_y(1) = y_init;
  for (int j = 2; j <= c + 1; ++j) {
    const std::size_t from = static_cast<std::size_t>(2 * (j - 1) - 1);  // peaks 1, 3, 5, ...
    if (from - 1 < peak_list.size()) {
      bac_x(j) = peak_list[from - 1].pos;
      bac_y(j) = peak_list[from - 1].bgr;
    } else {  // a peak picked without a detected level: the range's line under it
      const float x = fit_peaks(static_cast<int>(from)).pos;
      bac_x(j) = x;
      bac_y(j) = x_fin > x_init ? y_init + (x - x_init) / (x_fin - x_init) * (y_fin - y_init) : y_init;
    }
  }
  bac_x(c + 2) = x_fin, bac_y(c + 2) = y_fin;
}

float Background(float x, int first, latx_optimization_lsq::LSQ_State_Vector_Type& vs) {
  const int nb = n_bac;
  const auto& v = vs.value;
  if (nb == 1) {
    vs.derivative(first + 1) = 1.0f;
    return v(first + 1);
  }
  if (nb < 2) return 0.0f;
  int j = 1;
  float w = (x - bac_x(1)) / (bac_x(nb) - bac_x(1));
  for (int jj = 1; jj <= nb - 1; ++jj)
    if (bac_x(jj) <= x && x <= bac_x(jj + 1)) {
      j = jj;
      w = (x - bac_x(j)) / (bac_x(j + 1) - bac_x(j));
      break;
    }
  vs.derivative(first + j) = 1.0f - w;
  vs.derivative(first + j + 1) = w;
  return v(first + j) + (v(first + j + 1) - v(first + j)) * w;
}

void Model_Function(const Point_Model& point, float& chi2_best, int m, int n, std::span<const float> xv,
                    std::span<float> fvec, latx::barray2<float>& fjac, int& iflag) {
  if (iflag != 1 && iflag != 2) return;
  latx_optimization_lsq::LSQ_State_Vector_Type vs = state_vector;
  std::vector<int> free;
  for (int p = 1; p <= vs.npar && static_cast<int>(free.size()) < n; ++p)
    if (vs.code(p) != 0) free.push_back(p);
  for (std::size_t k = 0; k < free.size(); ++k) vs.value(free[k]) = xv[k];
  const Fit_Data& fd = fit_data;
  std::vector<float>& y_calc = fit_data.y_calc;
  if (iflag == 1) {
    double sum = 0.0;
    for (int i = 1; i <= m; ++i) {
      const std::size_t q = static_cast<std::size_t>(i - 1);
      point(i, fd.x[q], y_calc[q], vs, false);
      fvec[q] = (fd.y_obs[q] - y_calc[q]) / fd.sigma[q];
      sum += static_cast<double>(fvec[q]) * fvec[q];
    }
    const float chi2 = static_cast<float>(sum / std::max(m - n, 1));
    if (chi2 <= chi2_best) {
      ++fit_conditions.nfev;
      latx_gui_messages::Write_Scroll_Text(
          rf::format_line("(a,i6,a,f16.6)", " => Iteration number: ", fit_conditions.nfev, "  Chi2=", chi2));
      chi2_best = chi2;
    }
    return;
  }
  for (int i = 1; i <= m; ++i) {
    const std::size_t q = static_cast<std::size_t>(i - 1);
    point(i, fd.x[q], y_calc[q], vs, true);
    for (std::size_t k = 0; k < free.size(); ++k)
      fjac(i, static_cast<int>(k) + 1) = -vs.derivative(free[k]) / fd.sigma[q];
  }
  ++fit_conditions.njev;
}

std::string Row_Message(const std::string& text, int row) {
  std::string number = std::to_string(row);
  if (number.size() < 4) number.resize(4, ' ');
  return text + number + "!";
}

}  // namespace lumq_linefit
