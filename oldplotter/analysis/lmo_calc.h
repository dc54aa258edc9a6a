#pragma once
// The calculations of lumeo on the loaded patterns: the conversion steps
// between X spaces and the change of X space that chains them, the
// instrument's zero shifts, the staggering and offsets of the patterns and
// the placement of a profile file's difference curve and reflection ticks.
//
// X spaces: 2theta (degrees), time of flight (microseconds, TOF = p1 d),
// energy (keV, E = p1 / d), Q = 4 pi sin(theta) / lambda = 2 pi / d,
// sin(theta) / lambda = 1 / (2 d) and 1/d. A step converts, in place, the X
// values of every shown pattern, the excluded regions and the X limits of
// the plot window; Y values are never touched.

#include <string>
#include <vector>

#include "lmo_box_labels.h"
#include "lmo_prf_cif.h"

namespace lmo_calc {

// ---------------------------------------------------------------- state

// The wavelength, respectively the coefficient p1, is confirmed.
inline bool wave_ok = false, p1_ok = false;
// The p1 of the last pattern asked by an energy step.
inline float z2_energy = 0.0f;
// Instrument constants: for 2theta data the constant, cos(theta) and sin(2 theta) shifts (degrees);
// for time-of-flight data the zero, DTT1 and DTT2 of TOF = z1 + z2 d + z3 d^2.
inline float z1 = 0.0f, z2 = 0.0f, z3 = 0.0f;
// Number of phases of the plotted profile file, and its kind (a DEBVIN profile, format 104; an XND
// one with or without its reflections; a G(r) one): the marks of the profile reader.
inline int& n_phases = lmo_file::nb_phases;
inline bool& prf_gra = lmo_file::debvin_loaded;
inline bool& prf_xnd = lmo_file::xnd_loaded;
inline bool& xnd_with_reflections = lmo_file::xnd_hkl_file_present;
inline bool& prf_gr_file = lmo_file::gr_profile;
// The X-axis legend of the last conversion (the legends of the X spaces are the first seven
// lumeo_params::axis_titles).
inline std::string x_legend;

// ---------------------------------------------------------------- parameter dialogs

// Asks the wavelength of pattern j in the shell's dialog (titled for the new wavelength while
// new_wavelength_mode is set); wave_ok when a value above 0.1 was accepted. A command-file run
// asks nothing and leaves wave_ok false.
void select_longueurdonde(int j);
// Asks p1 of pattern j in the shell's dialog, titled for the native space of the data (time of
// flight or energy); p1_ok when a value above 1e-6 was accepted. A command-file run asks nothing.
void coefficient_passage(int j);

// ---------------------------------------------------------------- conversion steps

// 2 asin(s) in degrees; 180 when s^2 >= 1.
void bragg_get_2theta(float s, float& tt);

void passage_2theta_q();
void passage_q_2theta();
void passage_2theta_d();
void passage_d_2theta();
void passage_d_q_q_d();
void passage_q_energy();
void passage_energy_q();
void passage_energy_d_d_energy();
void passage_d_tof();
void passage_tof_d();
void passage_q_stl();
void passage_stl_q();
void passage_stl_d_d_stl();
void multiplication_x(float factor);

// ---------------------------------------------------------------- change of X space

// Converts the loaded data from one X space to another ("2theta", "tof" or "energy" for the
// native space, "q", "d", "stl", "1sd") and sets the legend of the target space; a cancelled
// parameter dialog stops the chain with the legend unchanged. True when the data were converted
// (a conversion that needs no wavelength or coefficient, such as d to Q, included).
bool transf_x_space(const std::string& from, const std::string& to);

// transf_x_space as the shell's X-space transformation runs it: true when the data were converted,
// the X legend of the plot then that of the target space.
bool convert_x_space(const std::string& from, const std::string& to);
// Gives the shell's X-space transformation this conversion.
void install_x_space_conversion();

// Commands 502 to 506: the data in the native space, Q, d, sin(theta)/lambda or 1/d, redrawn.
void x_space_command(int command);

// ---------------------------------------------------------------- arithmetic

// The title line of the last computed curve.
inline std::string result_title;

// The sum of the shown patterns of the first shown one's length, point by point where X agrees
// within 0.005, into the extra slot; extra_pattern 1 on success, 0 with a message when no other
// pattern qualifies.
void addition();
// The difference of the first two shown patterns, points paired within a quarter of the local
// step; "CMD" as the mode's first characters takes them in index order without the dialog.
void soustraction(const std::string& mode);
// The average of the shown patterns of the first shown one's length.
void moyenne();

// Set around the wavelength change: the wavelength dialog asks for the new wavelength.
inline bool new_wavelength_mode = false;

// The current pattern recalculated for a new wavelength (each 2theta moved to the angle of the same
// d spacing) as a new loaded pattern, also written to the file of the pattern's name with ".NWL";
// points out of reach of the new wavelength are dropped.
void change_wave_length();

// Scales every shown curve (and its standard deviations under sigma_arrays) so that its largest
// intensity equals the rate asked (100 by default); curves without a positive maximum stay.
void data_normalization();

// Commands 601 to 603: sum, difference and average, drawn; 608: the normalisation, drawn; 512: the
// wavelength change, drawn.
void arithmetic_command(int command);

// The multiplying coefficients of pattern j asked in a dialog (blank fields 1, values below 1e-6
// taken as 1) into coef_mult_X/Y(j) and the totals; dialog_ok tells whether they were given.
inline bool dialog_ok = false;
void enter_coef(int j);

// Command 604: every shown pattern, or one chosen, multiplied in X and Y by its coefficients.
void multiply_command();

// Command 111: a plot file chosen and read, its data files read again with the shifts,
// multipliers and offsets it records, and the plot drawn in its saved window. A file that cannot
// be read is reported with its line, and the program is reset.
void open_plot_file();

// ---------------------------------------------------------------- smoothing, filtering, derivative

// Points of the Fourier window, kept between commands.
inline int fft_window_points = 0;

// The current pattern smoothed by passes of the seven-point average, as the extra curve.
void calcul_smoothing();
// The current pattern low-pass filtered through its Fourier transform, as the extra curve.
void calcul_fourier_filtering();
// The first derivative of the spline through the current pattern, as the extra curve.
void calcul_derivative();

// Filters y(1..n) in place with a window of pts points; nmax is the capacity of y. False (with
// a message) when the transform does not fit.
bool smooft(std::vector<float>& y, int n, float pts, int nmax);
// The real fast Fourier transform of data(1..n), n a power of two: forward (isign 1) or inverse
// (-1, returning n/2 times the data).
void realft(std::vector<float>& data, int n, int isign);
// The complex fast Fourier transform of the nn complex values in data(1..2 nn), unnormalised.
void fourier(std::vector<float>& data, int nn, int isign);

// Commands 605 to 607: derivative, smoothing and Fourier filtering, drawn.
void filtering_command(int command);

// ---------------------------------------------------------------- centroid

// The peak of the current pattern inside the X range of the axes: its maximum, centroid, net
// height, integrated intensity and estimated FWHM, over a straight background through the means
// of the three first and three last points of the range.
inline float max_intensity = 0.0f, max_position = 0.0f, max_background = 0.0f;
inline float centroid = 0.0f, centroid_height = 0.0f, integrated_intensity = 0.0f, fwhm_estimate = 0.0f;
inline int centroid_window = 0;
// The lines of the last list, as written into the window.
inline std::vector<std::string> centroid_lines;

// The pattern the calculations work on.
int current_pattern();

// Computes the peak's values, marks them on the redraw's target and lists them in a window; a
// range without a background or net intensity is said so in the window and marks nothing.
void calcul_centroide(int target);

// Command 610: the centroid of the peak in view, drawn with the plot.
void centroid_command();

// ---------------------------------------------------------------- linear fit

// The window of the linear-fit reports, created on first use.
inline int linear_fit_window = 0;
// The plot is an average size-strain plot (the shell's plot kind, which the microstructure readers
// and the change of plot set); a fitted line is on the plot.
inline bool& ass_plot = lmo_box::size_strain_plot;
inline bool linear_fit_shown = false;

// The unweighted least-squares line y = a + b x through the points i of x, y (from 1) whose
// fit_point(i) is set; false when fewer than two distinct abscissae are chosen.
bool line_fit(const std::vector<float>& x, const std::vector<float>& y, int n, float& a, float& b, float& chi2);

// Appends the report of a fit to the report window.
void affichage_info_linear_fit(float a, float b, float chi2);

// Command 626: fits the current pattern (all points or those chosen), reports the line and draws
// it as the extra curve; a fit without two distinct chosen abscissae is reported and draws nothing.
void linear_fit();

// The crystallinity rate of a polymer pattern: the procedure arms the picking of background points
// under curve 1; when the right click ends it, the rate is one minus the summed background (the
// points joined by straight segments) over the summed intensity of curve 1 within the picked range.
// Fewer than two points or no intensity in the range are reported and give no rate.
void crystallinity_procedure();
void crystallinity_rate();
// The rate of points (x, y) over a background of points (bx, by) in increasing bx; false when
// fewer than two background points or no intensity lie in the range.
bool crystallinity_of(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& bx,
                      const std::vector<float>& by, float& rate);

// ---------------------------------------------------------------- shifts and placement

// The 2theta shift of the instrument at x: z1 + z2 cos(theta) + z3 sin(2 theta).
void decalage_angulaire(float x, float& shift);

// Solves t = z1 + z2 d + z3 d^2 for d; t_lin = z2 d.
void calcul_tof(float t, float& t_lin, float& d);

// Adds (j - 1) step to the X or Y values of every shown pattern j from 2 on.
void shift_calc(const std::string& axis, float step);

// Adds a value to the X or Y values of pattern j.
void offset_calc(const std::string& axis, float value, int j);

// The pseudo-3-D staircase: steps (given by the user, or computed from the first plotted ranges)
// and their sums so far.
inline float x_3d_shift = 0.0f, y_3d_shift = 0.0f, x_3d_shift_total = 0.0f, y_3d_shift_total = 0.0f;
inline bool x_3d_shift_set = false, y_3d_shift_set = false, plot_3d_positive = true;

// Shifts every loaded pattern one more step of the staircase ("-": negative computed steps) and
// gives them all the 3-D drawing style.
void plot_3d_options(const std::string& sign);

// Places the difference curve (3) and the reflection ticks (4) of a profile file below the
// observed and calculated curves, from the Y range inside the plot window.
void position_y3y4();

// Installs the commands and the placement of profile curves that the plot engine calls.
void install();

}  // namespace lmo_calc
