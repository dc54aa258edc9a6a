#pragma once
// The reading of result files into the plotter's store: the driver of the
// result formats (100 to 106) and the readers of the refinement program's
// profile files (.prf) in their powder layouts.
//
// A result file becomes a fixed set of patterns from 1: observed,
// calculated, their difference and the Bragg positions (one point per
// reflection, its reflection record in H_ref). The readers gather the whole
// file first and store it only when it was read to its end, so that a failed
// read leaves the store as it was.

#include <filesystem>
#include <string>
#include <vector>

namespace lmo_file {

// ---------------------------------------------------------------- header values of the last result file

inline int nb_phases = 0;
inline int NPTS = 0;
inline float GLB1 = 0.0f, GLB8 = 0.0f, GLB9 = 0.0f;
inline int prf_layout = 0;  // 1 (old), 3 (points then reflections) or -3 (both on a line)
inline bool wavelength_given = false, tof_constants_given = false;

// ---------------------------------------------------------------- kinds of result file

inline bool result_file_loaded = false, pmf_loaded = false, fit_file_loaded = false, prf_loaded = false;
inline bool jana_loaded = false, rietan_loaded = false, debvin_loaded = false, cif_profile_loaded = false;
inline bool xnd_loaded = false, xnd_hkl_file_present = false, sc_plot = false, gr_profile = false;
inline bool stl_axis = false, f2_vs_f2_plot = false, flipping_ratio_plot = false, sort_by_x = false;

// ---------------------------------------------------------------- browsing and plot state

inline bool multi_pattern_series = false;
inline int series_count = 0, series_index = 0;
// The block of a powder CIF file of several that the next read shows (1 the first); the read
// makes it 1 again.
inline int cif_block_wanted = 1;
inline bool prf_dir_listed = false;
inline int prf_dir_count = 0;
// The result files of the current file's folder (with its extension), for the previous and next
// file buttons.
inline std::vector<std::string> prf_dir_list;
// The plot-type dialog of the single-crystal file being read was cancelled.
inline bool plot_type_cancelled = false;

// The plot type of a single-crystal file: F2calc against F2obs, intensity against
// sin(theta)/lambda or the flipping ratio, and whether the data are sorted by X. lp::ok (the
// dialog's OK) and the four flags only after an OK.
void select_plot_type();

// Lists the result files of the folder of data_file_name (the names with its extension, in name
// order) into
// prf_dir_list; with more than one, series_index is the position of the file read (0 when it is
// not listed), prf_dir_listed is set and the toolbar shows the previous and next file buttons.
void dir_prf_files();
inline std::filesystem::file_time_type prf_file_time{};
inline int alloc_ok = 1;
inline bool keep_x_range = false;
inline float plot_xmin = 0.0f, plot_xmax = 0.0f;
// The offset of the difference curve: pattern 3 holds Yobs - Ycalc - diff_shift, and its zero
// line is drawn at -diff_shift (set by position_y3y4).
inline float diff_shift = 0.0f;

// ---------------------------------------------------------------- the driver and its services

// Reads the result file data_file_name in the format numero_format (100 to
// 106) into the store, which the caller has emptied; sets lp::ok.
void lecture_rietveld_file();

// Makes X and Y hold at least n points per pattern (their contents kept);
// sets alloc_ok.
void verif_allocate_xy(int n);

// Makes H_ref hold at least n reflections (its contents kept); sets alloc_ok.
void verif_allocate_reflexions(int n);

// Warns that the current file has an erroneous format; the read fails.
void info_erroneous_format();

// Binary profiles of the GSAS kind are not read: says so; the read fails.
void lecture_fichier_binaire_gsas();

// ---------------------------------------------------------------- the .prf readers

// Reads a .prf file: chooses the layout by its second line.
void lecture_fichier_prf();

// The old layout (second line "3111"): grid, intensity blocks, packed
// reflection codes.
void lecture_fichier_prf_1();

// The current layouts (3 and -3), chosen by the length of the column-header
// line.
void lecture_fichier_prf_3();

// Single-crystal listing (second line " Sinthet/lamb"): one point per
// reflection line, laid out by the plot type (stl_axis, f2_vs_f2_plot,
// flipping_ratio_plot).
void lecture_fichier_prf_cristal();

// Pair-distribution file (second line "# R"): observed and calculated G(r),
// then the pairs of the pairs file it names as pattern 4.
void lecture_fichier_prf_gr();

// IGOR text waves (first line "IGOR"): the profile, phase and excluded-region
// blocks up to a line beginning "X".
void lecture_fichier_prf2();

// The line-fit result file (.pmf, format 100): observed, calculated,
// difference and background profiles as patterns 1 to 4, the fitted peaks as
// pattern 5 with their intensity, FWHM and eta in Profile_parameter.
void lecture_fichier_pmf();

struct profile_parameter_record {
  float intensity = 0.0f, fwhm = 0.0f, eta = 0.0f;
};
inline std::vector<profile_parameter_record> Profile_parameter;

// ---------------------------------------------------------------- Jana profiles (format 102)

// Reads the calculated-profile file of the Jana programs (their 2000 and 2006
// forms): reflections, then the profile points, the points marked excluded
// making the excluded regions; patterns 1 to 4; sets lp::ok.
void lecture_fichier_jana2000_2006_prf();

// ---------------------------------------------------------------- Rietan-2000 (103), DEBVIN (104) and XND (106) profiles

// Reads a Rietan-2000 .pat file of IGOR text waves: the profile block, the
// phase-position and index blocks of the reflections, and the excluded
// regions; sets lp::ok.
void lecture_fichier_rietan2000_pat();

// Pattern 4 of the last result file is a fourth curve on the profile's
// abscissae (DEBVIN, XND without reflection file), not reflection marks.
inline bool fourth_curve = false;

// Reads a DEBVIN .gra file: lines of 2theta, Yobs, Ycalc and a fourth curve;
// sets lp::ok.
void lecture_fichier_debvin_gra();

// Reads an XND profile name.PLG (X, Yobs, Ycalc and, without a reflection
// file name.hkl beside it, a fourth curve; "#" lines are comments, the first
// one the title), and the reflections of name.hkl when it exists; sets lp::ok.
void lecture_fichier_xnd();

// ---------------------------------------------------------------- powder CIF profiles (format 105)

// The reflections of the last powder CIF block read, kept while a
// time-of-flight block shows no Bragg positions.
inline int cif_reflection_count = 0;

// Counts the diffractogram identifiers of data_file_name (series_count); with
// more than one the file is a series (multi_pattern_series, series_index 1)
// and the read goes on after them, else from the start of the file.
void lecture_fichier_cif_profile_nb_pattern();

// Reads one powder block from the current line: title, wavelength, profile
// loop and the first reflection loop, into patterns 1 to 4; sets lp::ok.
void lecture_fichier_cif_profile();

// The abscissa of a time-of-flight CIF result from time of flight to the d
// spacings of its file (the Bragg positions shown), and back.
void passage_tof_d_cif();
void passage_d_tof_cif();

// Orders the points of patterns 1 and 2 by abscissa (equal abscissae keep
// their order), the labels and phases of H_ref moved along.
void sort_single_crystal_data();

// ---------------------------------------------------------------- X corrections and curves

// The 2theta shift of x from the file's zero, displacement and transparency.
double decalage_angulaire(double x);

// The time of flight t freed from the zero GLB1 and the quadratic term GLB9
// (GLB8 the linear coefficient); 0 for t below 0.1.
double calcul_tof(double t);

// The difference curve (pattern 3) below the observed and calculated curves
// and the tick ordinates of the reflections (pattern 4) by phase.
void position_y3y4();

}  // namespace lmo_file
