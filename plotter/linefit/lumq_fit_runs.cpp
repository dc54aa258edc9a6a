// The runs of the two line fits: the fitted points of profile 1, the solver
// with its continue question, the listing, the final table of the Info Window,
// the resolution file and the individual peaks of the constant-wavelength fit,
// the fit shown in the main window and the refined values copied back.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_optimization_lsq.h"
#include "latx_powderprofiles_finger.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_cw_profile.h"
#include "lumq_graph_limits.h"
#include "lumq_graphics.h"
#include "lumq_line_fits.h"
#include "lumq_linefit_model.h"
#include "lumq_profiles.h"
#include "lumq_tof_profile.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace lumq_line_fits {

namespace {

namespace lf = lumq_linefit;
namespace lsq = latx_optimization_lsq;
namespace lsu = latx_string_utilities;
namespace lgr = lumq_graphics;
namespace lgl = lumq_graph_limits;
namespace lpr = lumq_profiles;
namespace rf = runtime_format;
using latx_gui_messages::Write_Scroll_Text;
using runtime_io::write_formatted;

constexpr int L = Listing_Unit;

// The line break of the result message.
const std::string& line_break() {
#ifdef _WIN32
  static const std::string b = "\r\n";
#else
  static const std::string b = "\n";
#endif
  return b;
}

// Runs parallel to the fit data, entry for entry. take_fitted_points fills it and the library's
// report in close_listing reads it.
std::vector<float> weights;  // 1/variance of each fitted point

// The points of the profile strictly inside the range into the fit data; false when the
// arrays cannot be had.
bool take_fitted_points(const Diffraction_Pattern& profile) {
  // Clears the results of an earlier run, so that no old points mix with the new range.
  lf::Fit_Data& fd = lf::fit_data;
  fd = {};
  weights.clear();
  try {
    for (int i = 1; i <= profile.npts; ++i) {
      const float x = profile.x(i);
      // Points exactly on a limit are left out. fitted() has to apply the same test, because the
      // calculated curve is later matched to the profile by counting. The negated form also drops
      // an x that is not a number.
      if (!(lf::x_init < x && x < lf::x_fin)) continue;
      // The profile holds either variances or standard deviations. A sigma of 5 becomes v = 25,
      // stored again as sigma 5 with weight 0.04.
      const float v = profile.sigma_is_variance ? profile.sigma(i) : profile.sigma(i) * profile.sigma(i);
      fd.x.push_back(x);
      fd.y_obs.push_back(profile.y(i));
      fd.sigma.push_back(std::sqrt(v));
      // A point with zero variance gets weight 0 instead of a division by zero, but it remains
      // among the fitted points.
      weights.push_back(v > 0.0f ? 1.0f / v : 0.0f);
    }
    fd.y_calc.assign(fd.x.size(), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  fd.n_obs = static_cast<int>(fd.x.size());
  return true;
}

// The solver, called again while the user wants it and chi2 still changes. A singular matrix
// ends the fit with the solver's message and the starting values kept (the curve and the
// per-peak state evaluated again at them).
void solve(const lsq::lm_der_model& model, float& chi2, std::string& info) {
  lsq::LSQ_Conditions_Type& c = lf::fit_conditions;
  // A full copy, codes included, taken before the solver changes the vector; the error branch
  // below goes back to it.
  const lsq::LSQ_State_Vector_Type start = lf::state_vector;
  lsq::init_err_lsq();
  lsq::lm_der(model, lf::fit_data.n_obs, c, lf::state_vector, chi2, true, info);
  // A large start value lets the first comparison with chi2 pass, so the question is normally
  // asked at least once when the first call did not converge.
  float previous = 1.0e8f;
  // Ends on a solver error, on convergence, when a further call changes chi2 by no more than the
  // tolerance, or when the user declines. Each further call starts from the values reached so far.
  while (!lsq::lsq_error && !c.reached && std::abs(previous - chi2) > c.tol) {
    previous = chi2;
    if (latx_gui_messages::Question_Message("Convergence not reached!. Do you want continue?") != 1) break;
    lsq::lm_der(model, lf::fit_data.n_obs, c, lf::state_vector, chi2, true, info);
  }
  if (lsq::lsq_error && lf::fit_data.n_obs > 0) {
    lf::state_vector = start;
    std::vector<float> xv, fvec(static_cast<std::size_t>(lf::fit_data.n_obs));
    // The model takes the free parameters alone, packed in the order of their index; a code of 0
    // marks a fixed one.
    for (int p = 1; p <= start.npar; ++p)
      if (start.code(p) != 0) xv.push_back(start.value(p));
    latx::barray2<float> unused;
    int iflag = 1;
    // Evaluated for its side effects as well as for fvec: the curve, and with the
    // constant-wavelength model the peak widths, then belong to the restored values and not to the
    // failed step.
    model(lf::fit_data.n_obs, static_cast<int>(xv.size()), xv, fvec, unused, iflag);
    double sum = 0.0;
    for (float f : fvec) sum += static_cast<double>(f) * f;
    // The sum of squares over points less free parameters, here 188 for 200 points and 12
    // parameters. The lower bound of 1 covers fits with no more points than parameters.
    chi2 = static_cast<float>(sum / std::max(lf::fit_data.n_obs - static_cast<int>(xv.size()), 1));
  }
  // The messages cut the text at fixed columns up to 256, so a shorter one is filled with blanks.
  if (info.size() < 256) info.resize(256, ' ');
}

// Positions count from 1 and both ends are included: part("abcdef", 2, 4) is "bcd". A start beyond
// the text gives an empty string and an end beyond it is cut.
std::string part(const std::string& text, std::size_t from, std::size_t to) {
  if (text.size() < from) return "";
  return text.substr(from - 1, std::min(to, text.size()) - from + 1);
}

void echo_result(const std::string& info) {
  std::printf(" => %s\n => %s\n", part(info, 1, 26).c_str(), lsu::trim(part(info, 31, 256)).c_str());
  std::fflush(stdout);
}

// v(s) of parameter i.
std::string value_sigma(int i, float scale = 1.0f) {
  std::string text;
  // Value and deviation take the same scale, so the figures in brackets still belong to the value
  // shown.
  lsu::setnum_std(lf::state_vector.value(i) * scale, lf::state_vector.sigma(i) * scale, text);
  return lsu::trim(text);
}
std::string right18(const std::string& text) {
  // A text of 18 or more characters is kept whole and pushes the later columns to the right rather
  // than losing digits.
  return text.size() >= 18 ? text : std::string(18 - text.size(), ' ') + text;
}

// The head of the final table, and its background lines for the heights after `first`.
void table_head() {
  for (const char* l : {"  ----------------------------------------", "  Final parameters and Standard Deviations",
                        "  ----------------------------------------", "  ", "  Global Profile Parameters:  "})
    Write_Scroll_Text(l);
}
// The argument first is the number of global parameters, 9 or 6 for the two fits, so height j is
// parameter first + j.
void table_background(int first, const char* heading) {
  Write_Scroll_Text(" ");
  Write_Scroll_Text("  Background Parameters:");
  Write_Scroll_Text(heading);
  for (int j = 1; j <= lf::n_bac; ++j)
    Write_Scroll_Text(lsu::trim(rf::format_line("(f14.4,3x,a)", lf::bac_x(j), value_sigma(first + j))));
}
// The reflection lines of the active peaks, `per_peak` values from first + 1, the intensity
// (the second) scaled down when the largest passes 1e4.
void table_peaks(int first, int per_peak, const char* heading) {
  const int n_act = lf::Active_Peaks();
  float largest = 0.0f;
  // The intensity is the second value of each peak's group in both parameter layouts, which lets
  // the two fits share this table.
  for (int k = 1; k <= n_act; ++k) largest = std::max(largest, lf::state_vector.value(first + per_peak * (k - 1) + 2));
  float scale = 1.0f;
  if (largest > 1.0e4f) {
    // A largest intensity of 50000 gives a scale of 0.2 and is listed as 10000. The scale touches
    // the table alone; the state vector keeps its values.
    scale = 1.0e4f / largest;
    Write_Scroll_Text(" ");
    Write_Scroll_Text(rf::format_line("(a,f12.7)", "  Scale factor applied to all integrated intensities:", scale));
    Write_Scroll_Text(" ");
  }
  Write_Scroll_Text(" ");
  Write_Scroll_Text("  Reflection Parameters:");
  Write_Scroll_Text(heading);
  for (int k = 1; k <= n_act; ++k) {
    const int p = first + per_peak * (k - 1);
    std::string line;
    for (int i = 1; i <= per_peak; ++i) line += right18(value_sigma(p + i, i == 2 ? scale : 1.0f));
    Write_Scroll_Text(lsu::trim(line));
  }
}

// The same strict limits as in take_fitted_points. If the two differed, the curves put back by
// counting would shift against the profile.
bool fitted(float x) { return lf::x_init < x && x < lf::x_fin; }

// The fitted curve into profile 1: the observed values outside the range.
void set_calculated_curve(Diffraction_Pattern& profile) {
  const lf::Fit_Data& fd = lf::fit_data;
  if (static_cast<int>(profile.ycalc.size()) < profile.npts) profile.ycalc = latx::barray1<float>(profile.npts);
  profile.has_ycalc = true;
  // Counts the fitted points passed so far. They were taken in profile order, so the next one in
  // the range owns the next entry of y_calc: with a range of 10 to 20 and steps of 1, the point at
  // 11 gets entry 0 and the one at 10 keeps its observed value.
  std::size_t next = 0;
  for (int i = 1; i <= profile.npts; ++i)
    profile.ycalc(i) = fitted(profile.x(i)) && next < fd.y_calc.size() ? fd.y_calc[next++] : profile.y(i);
}

// The tick marks of the fitted peaks (positions at first + 1, first + 1 + stride, ...) and the
// plot of n profiles.
void show_fit(int first, int stride, int n_shown, bool hide_third) {
  const lf::Fit_Data& fd = lf::fit_data;
  float ymax = 0.0f, ymin = 0.0f;
  // Without fitted points the extremes stay 0, because an empty vector has no largest element to
  // read.
  if (fd.n_obs > 0) {
    ymax = std::max(*std::max_element(fd.y_obs.begin(), fd.y_obs.end()), *std::max_element(fd.y_calc.begin(), fd.y_calc.end()));
    ymin = std::min(*std::min_element(fd.y_obs.begin(), fd.y_obs.end()), *std::min_element(fd.y_calc.begin(), fd.y_calc.end()));
  }
  // Flat data would give a range of 0 and equal plot limits; a span of 1 keeps them apart.
  const float span = ymax > ymin ? ymax - ymin : 1.0f;
  // The zone below the data takes 14 % of the span, cut into 28 steps for one row of ticks. With a
  // span of 100, h is 14 and t is 0.5, so the ticks run from 5 to 8.5 below the lowest intensity.
  const float h = 0.14f * span, t = h / 28.0f;
  lumq_calc_state::Show_Ycalc = lumq_calc_state::Show_Refl = true;
  if (hide_third) lumq_calc_state::Show_Bckg = false;
  lgl::Diff_Base = ymin - h;
  lgl::Tick_Zone = h;
  lgl::Tick_Phases = 1;
  lgl::Tick_Upper(1) = h - 10.0f * t;
  lgl::Tick_Lower(1) = h - 17.0f * t;
  lgl::Lowered_YMin = ymin - 0.3f * span;
  const int n_act = lf::Active_Peaks();
  lpr::Profile_Refl_Type& r = lpr::profile_refl(1);
  r.nphases = 1;
  r.nref = n_act;
  // The arrays get at least one element even without active peaks; nref still says 0, and readers
  // go by that.
  r.ref_phase = latx::barray1<int>(std::max(n_act, 1));
  r.ref_pos = latx::barray1<float>(std::max(n_act, 1));
  r.ref_label = latx::barray1<std::string>(std::max(n_act, 1));
  r.ref_code = latx::barray1<int>(std::max(n_act, 1));
  for (int k = 1; k <= n_act; ++k) {
    r.ref_phase(k) = 1;
    r.ref_pos(k) = lf::state_vector.value(first + stride * (k - 1) + 1);
    r.ref_label(k) = lsu::fit_width(rf::format_line("(a,i4)", "Peak #", k), 80);
  }
  // The fit result takes the place of a loaded refinement result on profile 1, so the reflection
  // highlights and labels work on the fitted peaks.
  lpr::prf_index = 1;
  lpr::prf_loaded = true;
  // Stops Draw_Calc_Overlay from drawing the starting peaks over the fitted curve.
  lumq_calc_state::Fit_Result_Shown = true;
  lgl::Graph_XMin = lf::x_init, lgl::Graph_XMax = lf::x_fin;
  // Room of 30 % of the span below for the ticks, and 5 % above. Intensities from 50 to 150 are
  // shown from 20 to 155.
  lgl::Graph_YMin = ymin - 0.3f * span, lgl::Graph_YMax = ymax + 0.05f * span;
  lgr::plot_graph2d(n_shown, lf::x_init, lf::x_fin, lgl::Graph_YMin, lgl::Graph_YMax);
}

// The packed peaks back into the active peak records.
void copy_peaks_back(int first, int per_peak) {
  const auto& v = lf::state_vector.value;
  // Counts the active peaks, since the state vector has no groups for inactive ones. With peaks 1
  // and 3 active and four values each, peak 3 reads the second group, parameters first + 5 to
  // first + 8.
  int packed = 0;
  for (int k = 1; k <= lf::n_peak; ++k) {
    lf::Fit_Peak& p = lf::fit_peaks(k);
    if (p.active == 0) continue;
    const int b = first + per_peak * packed++;
    p.pos = v(b + 1);
    p.intens = v(b + 2);
    p.shf_width = v(b + 3);
    // Four values per peak are the constant-wavelength layout. With six, the shifts of alpha and
    // beta come before that of eta.
    if (per_peak == 4) {
      p.shf_eta = v(b + 4);
    } else {
      p.shf_alpha = v(b + 4);
      p.shf_beta = v(b + 5);
      p.shf_eta = v(b + 6);
    }
  }
}

// Replaces the listing of an earlier run with the same base name. The unit stays open through the
// run and is closed by close_listing, or by the run itself when the fit data cannot be had.
void open_listing(const std::string& base) {
  runtime_units::open_options o;
  o.status = "replace";
  o.action = "write";
  runtime_units::open(L, base + "_pf.out", o);
}

// The banner of a listing and the run header: title, range, counts.
void write_run_header(std::initializer_list<const char*> banner, const std::string& title, const char* section,
                      const std::array<const char*, 5>& labels, const char* real_format, const char* int_format,
                      int n_act) {
  for (const char* l : banner) runtime_units::write_line(L, l);
  write_formatted(L, "(/,a,a)", " => TITLE: ", title);
  write_formatted(L, "(/,a)", section);
  write_formatted(L, real_format, labels[0], lf::x_init);
  write_formatted(L, real_format, labels[1], lf::x_fin);
  write_formatted(L, int_format, labels[2], n_act);
  write_formatted(L, int_format, labels[3], lf::n_bac);
  write_formatted(L, int_format, labels[4], lf::fit_conditions.ncyc);
}

// Counts the refined parameters among the first npar; those with code 0 are fixed. The codes must
// be final before the call.
int free_count(int npar) {
  int n = 0;
  for (int p = 1; p <= npar; ++p) n += lf::state_vector.code(p) != 0 ? 1 : 0;
  return n;
}

// The end of both runs after the fit: the final chi2 and the library's report in the listing.
void close_listing(float chi2) {
  const std::string line = rf::format_line("(a,f15.5)", " => Final   Chi2:", chi2);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  runtime_units::write_line(L, line);
  const lf::Fit_Data& fd = lf::fit_data;
  // Writes into the listing, so it has to come before the unit is closed. It also reads the
  // weights, which must still match the fit data.
  lsq::info_lsq_output(chi2, 0.0f, fd.n_obs, fd.x, fd.y_obs, fd.y_calc, weights, L, lf::fit_conditions, lf::state_vector);
  runtime_units::close(L);
}

// The start of both runs.
void start_run(std::string& base, const std::string& data_file_name) {
  lf::fit_conditions.reached = false;
  lf::fit_conditions.corrmax = 70;
  lf::fit_conditions.tol = 1.0e-5f;
  // The outer background points are moved to the ends of the range, so that the heights between
  // them cover each fitted point. Their earlier positions are overwritten.
  if (lf::n_bac >= 1) {
    lf::bac_x(1) = lf::x_init;
    lf::bac_x(lf::n_bac) = lf::x_fin;
  }
  base = lf::Base_Name(data_file_name);
}

std::string irf_name;

}  // namespace

void CW_Final_Table() {
  // Set here for the constant-wavelength fit; TOF_Fit_Run sets the flag itself before it writes
  // its table.
  lf::fit_done = true;
  table_head();
  static const char* const labels[9] = {"Kalph2/Kalph1 ratio: ", "Asymmetry-1(S_L)   : ", "Asymmetry-2(D_L)   : ",
                                        "  U-Caglioti       : ", "  V-Caglioti       : ", "  W-Caglioti       : ",
                                        "  Z-(Z/cosTheta)   : ", "  Eta0(PV-function): ", "X(Eta=Eta0+X 2Theta: "};
  for (int i = 1; i <= 9; ++i) Write_Scroll_Text(std::string(labels[i - 1]) + value_sigma(i));
  table_background(9, "       2Theta        Background ");
  table_peaks(9 + lf::n_bac, 4, "            2Theta         Intensity        Shift-FWHM         Shift-Eta");
}

// Reads the state vector as it stands, so it belongs after the solver. Six globals come first,
// then the background heights, then six values per active peak.
void TOF_Final_Table() {
  table_head();
  static const char* const labels[6] = {"     Global-Alpha  : ", "     Global-Beta   : ", "        Sig-2      : ",
                                        "        Sig-1      : ", "        Sig-0      : ", "  Eta (PV-function): "};
  for (int i = 1; i <= 6; ++i) Write_Scroll_Text(std::string(labels[i - 1]) + value_sigma(i));
  table_background(6, "        TOF        Background ");
  table_peaks(6 + lf::n_bac, 6,
              "         TOF-Bragg         Intensity       Shift-sigma       Shift-alpha        Shift-beta         Shift-eta");
}

// Writes the input to the listing, fits, reports, and then passes the result on to the resolution
// file, the graph, the peak records and the parameter file. The later steps use the widths,
// positions and background that the last model evaluation left in the module state, so no other
// evaluation may come between.
void CW_Fit_Run(const std::string& data_file_name, Diffraction_Pattern& profile, int& failed) {
  namespace cw = cw_diffraction_pv;
  float chi2 = 0.0f;
  std::string base;
  start_run(base, data_file_name);
  const int n_act = lf::Active_Peaks();
  auto& vs = lf::state_vector;
  // The resolution file: appended to, or created with its header.
  if (lf::make_irf) {
    irf_name = base + "_pf.irf";
    // Asked before the open, which would create the file and hide that its header is still to be
    // written.
    const bool exists = runtime_units::inquire_file(irf_name).exists;
    runtime_units::open_options o;
    o.position = "append";
    o.action = "write";
    runtime_units::open(IRF_Unit, irf_name, o);
    if (!exists) {
      runtime_units::write_line(IRF_Unit,
                                "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
      write_formatted(IRF_Unit, "(5x,i3,a)", n_act, "    <<<< Include number of points in the following list");
    }
  }
  open_listing(base);
  write_run_header({" ", " ", "            ------------------------------------ ",
                    "     --- PROGRAM: PEAKMOSS (Embedded in Lumeo-2006 ---", "                (version 5.0 November - 2015) ",
                    "            ------------------------------------ "},
                   profile.title, " => 2Theta range, peaks and cycles read ",
                   {" => 2Theta(init)    :", " => 2Theta(fin )    :", " => Number of peaks :",
                    " => Number of background points :", " => Number of cycles:"},
                   "(a,1x,f12.6)", "(a,1x,i5)", n_act);
  write_formatted(L, "(a,2f14.6)", " => Wave (A)               :", lf::lambda1, lf::lambda2);
  // The layout has to agree with n_act_of in the model, which gets the number of peaks back from
  // npar. Four background points and two peaks give 21, and (21 - 9 - 4) / 4 is 2 again.
  vs.npar = lf::n_bac + 4 * n_act + 9;
  // Without a doublet the ratio is put to 0 and fixed. This must happen before the free parameters
  // are counted, or nfree would include a parameter that has no effect.
  if (lf::job_type == 0 || lf::job_type == 2) {
    vs.value(1) = 0.0f;
    vs.code(1) = 0;
  }
  lf::fit_conditions.nfree = free_count(vs.npar);
  // Decided once from the starting values and kept for the whole run. The asymmetry is used when
  // S_L and D_L together reach 1.0e-5. A negligible D_L selects the other switch and is then set
  // to exactly 0, so S_L = 0.02 with D_L = 0 turns both on.
  cw::use_asym = vs.value(2) + vs.value(3) >= 1.0e-5f;
  cw::use_hps = vs.value(3) <= 1.0e-5f;
  if (cw::use_hps) vs.value(3) = 0.0f;
  write_formatted(L, "(/,a)", " => Global parameters                 Flag");
  static const char* const globals[3] = {" => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:",
                                         " => Asymmetry parameter D_L:"};
  for (int i = 1; i <= 3; ++i) write_formatted(L, "(a,f14.6,i3)", globals[i - 1], vs.value(i), static_cast<int>(vs.code(i)));
  write_formatted(L, "(/,a)", "      Profile Parameters for Pseudo-Voigt");
  runtime_units::write_line(L, "        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
  runtime_units::write_line(L, "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
  write_formatted(L, "(a,/)", "    ETA  = Eta0 + X * 2T ");
  static const char* const profile_labels[6] = {" => Parameter  U           :", " => Parameter  V           :",
                                                " => Parameter  W           :", " => Parameter  Z           :",
                                                " => Parameter Eta0         :", " => Parameter  X           :"};
  for (int i = 4; i <= 9; ++i)
    write_formatted(L, "(a,f14.6,i3)", profile_labels[i - 4], vs.value(i), static_cast<int>(vs.code(i)));
  write_formatted(L, "(/,a)", " => Background parameters");
  runtime_units::write_line(L, "      Scatt. Variable     Background  Flag");
  for (int j = 1; j <= lf::n_bac; ++j)
    write_formatted(L, "(2f18.4,i4)", lf::bac_x(j), vs.value(9 + j), static_cast<int>(vs.code(9 + j)));
  write_formatted(L, "(/,a,/)", "      Position      Intensity      D-Gamma         D-Eta          Flags");
  for (int k = 1; k <= n_act; ++k) {
    const int p = 9 + lf::n_bac + 4 * (k - 1);
    write_formatted(L, "(f14.6,f14.2,2f14.6,5x,4i3)", vs.value(p + 1), vs.value(p + 2), vs.value(p + 3), vs.value(p + 4),
                    static_cast<int>(vs.code(p + 1)), static_cast<int>(vs.code(p + 2)), static_cast<int>(vs.code(p + 3)),
                    static_cast<int>(vs.code(p + 4)));
  }
  write_formatted(L, "(/,a,i4,/)", " => Total number of refined parameters: ", lf::fit_conditions.nfree);
  // On failure the listing, and the resolution file if it was opened, are closed before the
  // return, so that the units are free for the next run.
  if (!take_fitted_points(profile)) {
    latx_gui_messages::Error_Message("Error allocating Space for Fitting Procedure!");
    failed = 1;
    runtime_units::close(L);
    if (lf::make_irf) runtime_units::close(IRF_Unit);
    return;
  }
  // Must have its size before the solver runs, because the model stores the background only at
  // indexes that exist.
  cw::bkg_calc.assign(lf::fit_data.x.size(), 0.0f);
  std::string info;
  solve(cw::CW_Model_Function, chi2, info);
  latx_gui_messages::Info_Message(rf::format_line("(a,f15.5)", lsu::trim(info) + line_break() + " => Final   Chi2:", chi2));
  echo_result(info);
  CW_Final_Table();
  close_listing(chi2);
  // The resolution file: the widths of the last evaluation, decomposed.
  if (lf::make_irf) {
    for (int k = 1; k <= n_act; ++k) {
      const std::size_t q = static_cast<std::size_t>(k - 1);
      const float pos = vs.value(9 + lf::n_bac + 4 * (k - 1) + 1);
      // A peak without a stored width counts as width 0 and takes the branch with asterisks below.
      const float h = q < cw::peak_fwhm.size() ? cw::peak_fwhm[q] : 0.0f;
      const float eta = q < cw::peak_eta.size() ? cw::peak_eta[q] : 0.0f;
      // The decomposition needs a positive width and a mixing between 0 and 1. Other peaks still
      // get a row, with asterisks for the two widths, so that the number of rows agrees with the
      // number of active peaks.
      if (h < 1.0e-6f || eta > 1.0f || eta < 1.0e-6f) {
        write_formatted(IRF_Unit, "(1x,f12.6,1x,2a,2f12.6)", pos, "    ******", "    ******", vs.value(2), vs.value(3));
      } else {
        float hg = 0.0f, hl = 0.0f;
        cw::tch_decomposition(h, eta, hg, hl);
        write_formatted(IRF_Unit, "(1x,f12.6,1x,4f12.6)", pos, hg, hl, vs.value(2), vs.value(3));
      }
    }
    // The same unit is opened again below for the file of the curves, so it has to be closed here.
    runtime_units::close(IRF_Unit);
  }
  // Comes before the graph and the file of curves, which both use profile.ycalc.
  set_calculated_curve(profile);
  // The individual peaks as profiles 2 .. n_act + 1 and the file of all curves.
  int n_shown = 1;
  // With up to 15 peaks, profiles 2 to 16 are filled, replacing what they held. With more peaks
  // the fit is shown as a single profile.
  if (lf::plot_peaks && n_act < 16) {
    n_shown = n_act + 1;
    const lf::Fit_Data& fd = lf::fit_data;
    const bool doublet = lf::job_type == 1 || lf::job_type == 3;
    std::vector<float> scratch(fd.x.size());
    for (int k = 1; k <= n_act; ++k) {
      const std::size_t q = static_cast<std::size_t>(k - 1);
      const int p = 9 + lf::n_bac + 4 * (k - 1);
      lpr::Profile_Refl_Type& config = lpr::profile_refl(k + 1);
      config.source_name = lsu::fit_width(rf::format_line("(a,i2)", "Peak_number: ", k), 250);
      Diffraction_Pattern& peak = lpr::profiles(k + 1);
      // The copy brings the full set of points; those outside the fitted range keep their observed
      // intensity in the peak's profile.
      lpr::Copy_Profile(profile, peak);
      latx_powderprofiles_finger::calc_pseudo_voigt(fd.x, scratch, vs.value(p + 1), cw::peak_eta[q], cw::peak_fwhm[q],
                                                    vs.value(2), vs.value(3));
      std::vector<float> y(fd.x.size());
      // The profile in scratch is scaled by the first component's intensity and set on the fitted
      // background, so each peak can be compared with the data directly. For a doublet the second
      // component is added without the background, which would otherwise count twice.
      for (std::size_t i = 0; i < y.size(); ++i) y[i] = cw::peak_int1[q] * scratch[i] + cw::bkg_calc[i];
      if (doublet) {
        latx_powderprofiles_finger::calc_pseudo_voigt(fd.x, scratch, cw::peak2_pos[q], cw::peak2_eta[q],
                                                      cw::peak2_fwhm[q], vs.value(2), vs.value(3));
        for (std::size_t i = 0; i < y.size(); ++i) y[i] += cw::peak2_int[q] * scratch[i];
      }
      // Counts through the fitted points as in set_calculated_curve, since y has entries for those
      // alone.
      std::size_t next = 0;
      for (int i = 1; i <= peak.npts; ++i)
        if (fitted(peak.x(i)) && next < y.size()) peak.y(i) = y[next++];
      lpr::shown(k + 1) = true;
    }
    // Raised but never lowered, so profiles beyond the peaks stay available.
    lpr::nprof = std::max(lpr::nprof, n_act + 1);
    runtime_units::open_options o;
    o.status = "replace";
    o.action = "write";
    runtime_units::open(IRF_Unit, "peakmoss_obscalc.xyy", o);
    for (int i = 1; i <= profile.npts; ++i) {
      // One row per profile point: x, observed, calculated, then one column per peak. The peak
      // profiles are copies of this one, so the same index i fits them all.
      std::string line = rf::format_line("(f12.4,2f12.2)", profile.x(i), profile.y(i), profile.ycalc(i));
      for (int k = 1; k <= n_act; ++k) line += rf::format_line("(f12.2)", lpr::profiles(k + 1).y(i));
      runtime_units::write_line(IRF_Unit, line);
    }
    runtime_units::close(IRF_Unit);
  }
  show_fit(9 + lf::n_bac, 4, n_shown, true);
  // From here the refined values replace the starting ones, so another fit set up from these
  // records continues from the result.
  lf::ka_ratio = vs.value(1);
  lf::asym = {vs.value(2), vs.value(3)};
  for (int i = 0; i < 6; ++i) lf::glob[static_cast<std::size_t>(i)] = vs.value(4 + i);
  for (int j = 1; j <= lf::n_bac; ++j) lf::bac_y(j) = vs.value(9 + j);
  // The heights at the two ends of the range are the first and last background parameters: 10 and
  // 13 with four points.
  lf::y_init = vs.value(10);
  lf::y_fin = vs.value(9 + lf::n_bac);
  copy_peaks_back(9 + lf::n_bac, 4);
  bool write_failed = false;
  const std::string pik = lf::Write_Pik_Cw(chi2, data_file_name, profile.title, write_failed);
  if (write_failed) latx_gui_messages::Error_Message("The refined parameter file " + pik + " could not be written!");
}

// Follows the steps of the constant-wavelength run with its own layout, but without a resolution
// file or profiles of the single peaks.
void TOF_Fit_Run(const std::string& data_file_name, Diffraction_Pattern& profile, int& failed) {
  failed = 0;
  float chi2 = 0.0f;
  std::string base;
  start_run(base, data_file_name);
  const int n_act = lf::Active_Peaks();
  auto& vs = lf::state_vector;
  open_listing(base);
  write_run_header({" ", "            ------------------------------------ ", "                  --- PROGRAM: TEMPOPEAK ---",
                    "                 (version 4.0 June - 2015) ", "            ------------------------------------ "},
                   profile.title, " => TOF range, peaks and cycles read ",
                   {" => TOF(init)       : ", " => TOF(fin )       : ", " => Number of peaks : ",
                    " => Number of background points : ", " => Number of cycles: "},
                   "(a,f14.3)", "(a,i5)", n_act);
  // Six globals, the background heights and six values per active peak: four heights and two peaks
  // give 22.
  vs.npar = lf::n_bac + 6 * n_act + 6;
  lf::fit_conditions.nfree = free_count(vs.npar);
  write_formatted(L, "(/,a)", " => Global parameters          Flag");
  static const char* const globals[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                                         " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int i = 1; i <= 6; ++i) write_formatted(L, "(a,f14.6,i3)", globals[i - 1], vs.value(i), static_cast<int>(vs.code(i)));
  write_formatted(L, "(/,a)", " => Background parameters");
  runtime_units::write_line(L, "      Scatt. Variable     Background  Flag");
  for (int j = 1; j <= lf::n_bac; ++j)
    write_formatted(L, "(2f18.4,i4)", lf::bac_x(j), vs.value(6 + j), static_cast<int>(vs.code(6 + j)));
  write_formatted(L, "(/,a,/)",
                  "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
  for (int k = 1; k <= n_act; ++k) {
    const int p = 6 + lf::n_bac + 6 * (k - 1);
    const auto code = [&](int i) { return static_cast<int>(vs.code(p + i)); };
    write_formatted(L, "(f14.6,f14.2,4f14.6,5x,6i2)", vs.value(p + 1), vs.value(p + 2), vs.value(p + 3), vs.value(p + 4),
                    vs.value(p + 5), vs.value(p + 6), code(1), code(2), code(3), code(4), code(5), code(6));
  }
  write_formatted(L, "(/,a,i4,/)", " => Total number of refined parameters: ", lf::fit_conditions.nfree);
  if (!take_fitted_points(profile)) {
    latx_gui_messages::Error_Message("Error allocating Space for TOF Fitting Procedure!");
    failed = 1;
    runtime_units::close(L);
    return;
  }
  std::string info;
  solve(tof_diffraction::TOF_Model_Function, chi2, info);
  // The solver's text is cut into its two parts at fixed columns, each on its own line of the
  // message, with the final chi2 on a third.
  latx_gui_messages::Info_Message(rf::format_line(
      "(a,f15.5)", part(info, 1, 26) + line_break() + lsu::trim(part(info, 31, 256)) + line_break() + " => Final   Chi2:",
      chi2));
  echo_result(info);
  lf::fit_done = true;
  TOF_Final_Table();
  close_listing(chi2);
  set_calculated_curve(profile);
  // The peak positions are six parameters apart here. One profile is shown, and the background
  // switch is left as it was.
  show_fit(6 + lf::n_bac, 6, 1, false);
  // The globals start at parameter 1 in this layout, not at 4, and the background heights follow
  // directly from parameter 7.
  for (int i = 0; i < 6; ++i) lf::glob[static_cast<std::size_t>(i)] = vs.value(1 + i);
  for (int j = 1; j <= lf::n_bac; ++j) lf::bac_y(j) = vs.value(6 + j);
  lf::y_init = vs.value(7);
  lf::y_fin = vs.value(6 + lf::n_bac);
  copy_peaks_back(6 + lf::n_bac, 6);
  bool write_failed = false;
  const std::string pik = lf::Write_Pik_Tof(chi2, data_file_name, profile.title, write_failed);
  // The message needs the file's name, so a failure that returns an empty one is not reported
  // here.
  if (write_failed && !pik.empty()) latx_gui_messages::Error_Message("The refined parameter file " + pik + " could not be written!");
  // Released only now, after the report in close_listing has read them.
  weights.clear();
}

}  // namespace lumq_line_fits
