// The stacking-fault engine: the diffraction of a crystal built from layers
// stacked with given probabilities, at any point of reciprocal space, as a
// powder pattern with instrumental broadening, along a streak and over a
// selected-area plane.
//
// The engine works on one crystal description at a time, held in the module
// variables below; every routine reads and writes them directly, and the
// front end of the program fills them (the cell, the layers and their atoms,
// the transitions, the stacking, the radiation, the broadening and the
// calculation settings) before the set-up routines run. Arrays keep the
// bounds of the design: layer types, unique layers and atom types 1..20,
// atoms 1..200 per unique layer, explicit sequences 1..5000, spectra
// 1..200001. Pair tables of the layer types are indexed with the following
// layer first: (j, i) is the transition from layer type i to layer type j
// (trans_prob, trans_vector, C11 .. C23, trans_exists, trans_sharp,
// hk_phase); the complex matrices trans_matrix and trans_hk are indexed
// (i, j) with the starting layer as the row.
//
// Angles inside the engine are radians; widths of instrument profiles and
// the 2-theta values handed back are degrees of 2-theta. After the set-up
// the atom positions hold 2 pi times the fractional coordinates.
//
// Failures: a routine that fails writes its message lines on standard
// output, each beginning with one blank, and returns false (or sets its ok
// argument false); its caller adds a line naming itself and passes the
// failure on. The explicit-sequence check of OPTIMZ is the one place that
// ends the program.
//
// One thread: no routine may run while another changes the state.
#ifndef FAULTS_ENGINE_H
#define FAULTS_ENGINE_H

#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"

namespace faults_engine {

using complex = std::complex<double>;

// ---------------------------------------------------------------- capacities

inline constexpr int max_layer_types = 20;
inline constexpr int max_unique_layers = 20;
inline constexpr int max_layer_atoms = 200;
inline constexpr int max_atom_types = 20;
inline constexpr int max_sequence = 5000;
inline constexpr int max_spectrum = 200001;

// ---------------------------------------------------------------- codes

inline constexpr int X_RAY = 0, NEUTRON = 1, ELECTRON = 2;                 // radiation_kind
inline constexpr int NONE = 0, GAUSS = 1, LORENTZ = 2;                      // broadening_type
inline constexpr int PS_VGT = 3, PV_GSS = 4, PV_LRN = 5;                    //   (pseudo-Voigt forms)
inline constexpr int CENTRO = 1;                                            // layer_symmetry
inline constexpr int SIMULATION = 0, LOCAL_OPTIMIZER = 3, LMA = 4;          // calc_type
inline constexpr int STREAK = 1, POWDER = 3, SADP = 4;                      // sim_type
inline constexpr int UNKNOWN = -1;                                          // sym_group to be found

// Units of the engine's files.
inline constexpr int sfc_unit = 4;       // the scattering-factor file
inline constexpr int streak_unit = 13;   // the streak data file
inline constexpr int sadp_unit = 14;     // the selected-area image
inline constexpr int listing_unit = 20;  // the run's listing
inline constexpr int screen_unit = 6;    // standard output

// ---------------------------------------------------------------- constants

inline double pi = 3.141592653589793;
inline double two_pi = 6.283185307179586;
inline double deg2rad = 0.017453292519943295;
inline double rad2deg = 57.29577951308232;

// ---------------------------------------------------------------- the crystal

inline double cell_a = 0.0, cell_b = 0.0, cell_c = 0.0;  // angstrom; c is the stacking direction
inline double cell_gamma = 0.0;                           // radians
inline bool finite_lateral = false;                       // layers of finite lateral width
inline double diameter_a = 0.0, diameter_b = 0.0;         // lateral widths, angstrom

// Reciprocal metric: 1/d^2 = h^2 recip_aa + k^2 recip_bb + l^2 recip_cc + h k recip_hk.
inline double recip_aa = 0.0, recip_bb = 0.0, recip_cc = 0.0, recip_hk = 0.0;
inline double recip_ab = 0.0, recip_bc = 0.0, recip_ca = 0.0;

inline int radiation_kind = X_RAY;
inline double lambda = 0.0, lambda2 = 0.0, ratio = 0.0;  // angstrom; lambda2 0 when none

inline int broadening_type = NONE;
inline double fwhm = 0.0;                         // degrees 2-theta, types GAUSS and LORENTZ
inline double prof_u = 0.0, prof_v = 0.0, prof_w = 0.0;
inline float prof_x = 0.0f, prof_dg = 0.0f, prof_dl = 0.0f;
inline bool ignore_origin = false;                // TRIM: the intensity near the origin is ignored
inline float pv_mix = 0.0f;                       // pseudo-Voigt mixing of the last point broadened
// Set when a broadening of the run failed (its type is then NONE): every
// spectrum after it lacks the broadening asked for, and GOSPEC fails.
inline bool broadening_failed = false;

inline std::string point_group_symbol(12, ' ');   // diffraction point group, blank-padded
inline int sym_group = UNKNOWN;                   // 1..11, or UNKNOWN
inline double tolerance = 0.0;                    // relative tolerance of the symmetry tests

// Layer types and unique layers.
inline int n_layer_types = 0;
inline int n_unique_layers = 0;
inline latx::barray1<int> layer_unique{max_layer_types};        // unique layer of each layer type
inline latx::barray1<double> layer_prob{max_layer_types};       // existence probability (GET_G)
inline latx::barray1<int> layer_atom_count{max_unique_layers};  // atoms listed per unique layer
inline latx::barray1<int> layer_symmetry{max_unique_layers};    // NONE or CENTRO
inline latx::barray1<double> layer_top_z{max_unique_layers};    // fractions of c (overlap check only)
inline latx::barray1<double> layer_bottom_z{max_unique_layers};

// Atoms (k, j): atom k of unique layer j.
inline latx::barray2<std::string> atom_label{max_layer_atoms, max_unique_layers};  // 4 characters
inline latx::barray2<int> atom_serial{max_layer_atoms, max_unique_layers};
inline latx::barray2<int> atom_type_index{max_layer_atoms, max_unique_layers};
inline latx::barray3<double> atom_pos{3, max_layer_atoms, max_unique_layers};
inline latx::barray2<double> atom_B{max_layer_atoms, max_unique_layers};
inline latx::barray2<double> atom_occupancy{max_layer_atoms, max_unique_layers};

// Atom types, from the scattering-factor file.
inline int n_atom_types = 0;
inline latx::barray1<std::string> atom_type_name{max_atom_types};  // 4 characters, upper case
inline latx::barray2<double> xray_coeff{9, max_atom_types};        // a1 b1 a2 b2 a3 b3 a4 b4 c
inline latx::barray1<double> neutron_length{max_atom_types};
inline latx::barray1<int> atom_z{max_atom_types};

// Transitions (j, i): layer type j following layer type i.
inline latx::barray2<double> trans_prob{max_layer_types, max_layer_types};
inline latx::barray3<double> trans_vector{3, max_layer_types, max_layer_types};
inline latx::barray2<double> C11{max_layer_types, max_layer_types}, C22{max_layer_types, max_layer_types},
    C33{max_layer_types, max_layer_types}, C12{max_layer_types, max_layer_types},
    C13{max_layer_types, max_layer_types}, C23{max_layer_types, max_layer_types};
inline latx::barray2<double> alpha_scale{max_layer_types, max_layer_types};

// Stacking.
inline bool recursive = false;         // statistical average over all stackings
inline bool infinite = false;          // with recursive: infinitely thick crystal
inline float num_layers = 0.0f;        // layers along c; users take its nearest integer
inline bool explicit_seq = false;      // the crystal is the one sequence layer_sequence
inline bool random_seq = false, semirandom_seq = false, specific_seq = false;
inline bool gen_sequence = false;      // RANDOM and SEMIRANDOM: GETLAY generates the sequence
inline latx::barray1<int> layer_sequence{max_sequence};  // 0 marks a place still to be generated

// Calculation settings.
inline int calc_type = SIMULATION;
inline int sim_type = POWDER;
inline double th2_min = 0.0, th2_max = 0.0;  // radians
inline double d_theta = 0.0;                 // step in theta, radians (half the 2-theta step)
inline int n_points = 0;
inline int i_plane = 1;                      // selected-area plane 1..4
inline double l_upper = 0.0;                 // selected-area upper l (lowered by GETSAD)
inline int loglin = 0;                       // 0 logarithmic, 1 linear pixel scale
inline double brightness = 1.0;

// Streak settings.
inline int adapt_quad = 1;                   // 1: AGLQ16 along the streak, else GLQ16
inline int h_streak = 0, k_streak = 0;
inline int l0_streak = 0, l1_streak = 0;
inline double dl_streak = 0.0;

// ---------------------------------------------------------------- what the front end keeps here

inline std::string sfc_path(256, ' ');       // the scattering-factor file
inline std::string out_base;                 // the run's output base name (numbered listing name), whole
inline bool replace_files = false;           // REPLACE_FILES: outputs take the input's base name
inline int recalc_spectrum = 1;              // 1 when a refined parameter changes the raw spectrum
inline int n_evaluations = 0;                // cost evaluations done so far
inline int input_unit = 5;                   // the unit of interactive answers

// The front end's own settings that the parameter report lists.
struct report_settings_type {
  std::string title = std::string(132, ' ');
  float scale_factor = 0.0f;
  float bckg_level = 100.0f;
  std::string opt_method = std::string(20, ' ');
  int mxfun = 0;
  double eps = 0.0;
  int iout = 0;
  double acc = 0.0;
  int corrmax = 50;
  int maxfun = 0;
  float tol = 0.0f;
  int nprint = 0;
  float boxp = 0.0f;
  bool boxp_given = false;
  std::string data_file = std::string(20, ' ');
  std::string data_format = std::string(20, ' ');
  int n_excl = 0;
  latx::barray1<float> excl_lo{100}, excl_hi{100};
};
inline report_settings_type report_settings;

// ---------------------------------------------------------------- derived by the set-up

// Calculation flags (OPTIMZ).
inline latx::barray2<bool> trans_exists{max_layer_types, max_layer_types};
inline latx::barray2<bool> trans_sharp{max_layer_types, max_layer_types};
inline bool all_sharp = false;
inline bool same_uncert = false;
inline double mean_C11 = 0.0, mean_C22 = 0.0, mean_C33 = 0.0, mean_C12 = 0.0, mean_C23 = 0.0, mean_C13 = 0.0;
inline latx::barray1<bool> layer_same_B{max_unique_layers};
inline bool all_centro = false;
inline bool same_layer_seq = false;
inline latx::barray1<int> bin_digits{10};    // base-2 digits of num_layers + 1, least significant first
inline int bin_top = 0;                      // index of the highest 1 digit
inline latx::barray2<bool> conflict_reported{max_layer_types, max_layer_types};

// Lateral-size profile.
inline latx::barray1<double> lat_shape{latx::bounds{0, 100}};
inline double lat_shape_step = 0.0;
inline double lat_inv_width = 0.0;
inline double lat_width = 0.0;               // lateral-size term of the current rod

// Powder sector of the diffraction symmetry.
inline bool l_mirror = false;                // the pattern has the mirror l -> -l
inline double sym_start_h = 0.0, sym_start_k = 0.0, sym_end_h = 0.0, sym_end_k = 0.0;
inline double sym_mult = 1.0, sym_edge_weight = 1.0;
inline bool sym_skip_upper = true;
inline double sym_phi_min = 0.0, sym_phi_max = 0.0;

// Sampling, threshold and symmetry tests.
inline double threshold = 0.0;
inline int n_trials = 0;
inline double th2_sample_max = 0.0;
inline int h_bound = 0, k_bound = 0;
inline double l_bound = 0.0;
inline double max_deviation = 0.0;
inline bool mirror_h_l = false, mirror_k_l = false, mirror_h_eq_k = false;

// ---------------------------------------------------------------- working state of a point

inline latx::barray1<double> atom_sf{max_atom_types};
inline latx::barray1<complex> unique_ff{max_unique_layers};
inline latx::barray1<complex> layer_ff{max_layer_types};
inline latx::barray2<double> atom_hk_phase{max_layer_atoms, max_unique_layers};
inline latx::barray2<complex> hk_phase{max_layer_types, max_layer_types};      // (j, i)
inline latx::barray2<complex> trans_hk{max_layer_types, max_layer_types};      // (i, j)
inline double mean_uncert_hk = 1.0;
inline latx::barray2<complex> trans_matrix{max_layer_types, max_layer_types};  // (i, j)
inline latx::barray1<complex> wave_fn{max_layer_types};
inline latx::barray1<int> lu_pivots{max_layer_types};
inline latx::barray2<complex> trans_power{max_layer_types, max_layer_types};
inline latx::barray2<complex> trans_matrix_copy{max_layer_types, max_layer_types};
inline latx::barray3<complex> mat_powers{max_layer_types, max_layer_types, 10};
inline latx::barray2<complex> prod_scratch{max_layer_types, max_layer_types};
inline latx::barray2<complex> seq_phase{max_layer_types, max_layer_types};     // (j, i)
inline complex seq_amplitude;
inline latx::barray1<double> lu_scale{100};

// ---------------------------------------------------------------- spectra

inline latx::barray1<double> raw_spectrum{max_spectrum};
inline latx::barray1<double> broadened_spectrum{max_spectrum};
inline latx::barray1<float> streak_tth{max_spectrum};  // 2-theta of each streak point, degrees
inline latx::barray1<float> pv_par{2};                 // H and eta of the last point convolved
inline float pv_hg = 0.0f, pv_hl = 0.0f;

// Bragg positions of the last powder calculation.
inline bool periodic_stacking = false;
inline int n_bragg = 0;
inline latx::barray2<int> bragg_hkl;
inline latx::barray1<float> bragg_2theta;

// Selected-area image.
inline constexpr int sadp_bits = 16;
inline constexpr int sadp_adaptive = 1;
inline int pix_max = 32767;
inline int sadp_l_pixels = 256;
inline double sadp_scale = 0.0;

// ---------------------------------------------------------------- routine types

// An integration along l of the rod (h, k), prepared beforehand, from l0 to l1.
using integrator = double (*)(int h, int k, double l0, double l1, bool& ok);

// ---------------------------------------------------------------- state and files

// The reciprocal metric from the cell.
void RECIP_CELL_CONSTANTS();
// Multiplies every atom position by 2 pi; once per run, after the report.
void SCALE_LAYER_COORDS();
// Length of the first word: the position of the first blank minus one, or
// the trimmed length when there is none.
int FIRST_WORD_LEN(std::string_view text);
// The 22 banner records on the unit (standard output when absent).
void WRITE_BANNER(std::optional<int> unit = std::nullopt);
// name up to its first point (or blank), a point and the first word of extension.
void SET_FILE_EXTENSION(std::string_view name, std::string& new_name, std::string_view extension);
// Where the file's own name begins in a path (0-based): after its last "/" or "\\".
std::size_t FILE_NAME_START(std::string_view path);
// The output name of the run, whole: the input's base (the name up to the last
// "." of the file's own name) with ext (replace), or the first numbered base
// that no file has.
void MAKE_OUTPUT_FILE_NAME(std::string_view in_name, std::string& out_name, std::string_view ext, bool& ok,
                           std::optional<bool> replace = std::nullopt);
// Writes the closing prompt and waits for one line of standard input.
void Wait_Enter_To_Finish();

// ---------------------------------------------------------------- atom types

// Resolves the atom labels of the layers against the scattering-factor file
// open on unit 4 and reads the data of the radiation in use.
bool READ_SCATT_FACTORS();
// Lists the labels that the scattering-factor file knows.
void LIST_ATOM_TYPES();

// ---------------------------------------------------------------- stacking probabilities

// Existence probability of every layer type, the stationary distribution of the chain.
bool GET_G();
// Draws the free places of layer_sequence (RANDOM and SEMIRANDOM).
bool GETLAY();
// alpha_scale = 0.999 for every pair of layer types.
void INIT_LAYER_FACTORS();
// Random stacking probabilities, every column summing to 1.
bool RANDOM_ALPHAS();

// ---------------------------------------------------------------- parameter report

// The readable listing of the problem on the unit.
void DUMP(std::string_view infile, int unit);

// ---------------------------------------------------------------- intensity of a point

// Form factor of every layer type at s2 = 1/d^2 and l (atom_hk_phase prepared).
void LAYER_FORM_FACTORS(latx::barray1<complex>& ff_out, double s2, double l);
// The (h, k) part of the transition factors.
void HK_TRANSITION_PHASES(int h, int k);
// The transition matrix at (h, k, l) from its (h, k) part.
void TRANSITION_MATRIX(int h, int k, double l);
// Solves (T - I) x = b in place in wave_fn (infinite crystal: b = -F).
bool GET_S(const latx::barray1<complex>& ff, latx::barray1<complex>& psi, int h, int k, double l);
// The wave functions of a crystal of num_layers layers.
bool GET_S2(const latx::barray1<complex>& ff, latx::barray1<complex>& psi, int h, int k, double l);
// Intensity of a recursive stacking from the form factors (rod prepared), per layer.
double INTENS(const latx::barray1<complex>& ff, int h, int k, double l, bool& ok);
// Intensity of the explicit sequence from the form factors, per layer.
double INTEN2(const latx::barray1<complex>& ff, int h, int k, double l, bool& ok);
// The self-contained intensity at (h, k, l), X-ray polarisation included.
double PNTINT(int h, int k, double l, bool& ok);
// In-plane phase h x + k y of every atom.
void ATOM_HK_PHASES(int h, int k);

// ---------------------------------------------------------------- linear algebra

// Crout LU decomposition of a real n x n matrix in place, row scaling, pivoting.
bool LUDCMP(latx::barray2<double>& a, latx::barray1<int>& row_order, int n, double& det);
// Solves with the factors of LUDCMP; b becomes the solution.
void LU_SOLVE(const latx::barray2<double>& a, latx::barray1<double>& b, const latx::barray1<int>& row_order, int n);
// Gaussian elimination of a complex n x n matrix in place, partial pivoting.
void CLU_FACTOR(latx::barray2<complex>& a, int n, latx::barray1<int>& pivots, int& zero_col);
// Solves A x = b (conj_trans 0) or conj(A)^T x = b with the factors.
void CLU_SOLVE(const latx::barray2<complex>& a, int n, const latx::barray1<int>& pivots, latx::barray1<complex>& b,
               int conj_trans);
// y(i) += a x(i) over strided vectors (start pointers, increments).
void CVEC_ADD_MULTIPLE(int n, complex a, const complex* x, int incx, complex* y, int incy);
// Sum of conj(x(i)) y(i).
complex CVEC_DOT_CONJ(int n, const complex* x, int incx, const complex* y, int incy);
// x(i) := a x(i).
void CVEC_SCALE(int n, complex a, complex* x, int incx);
// The first i of largest |re| + |im|; 0 for n < 1.
int CVEC_MAX_INDEX(int n, const complex* x, int incx);
// a := a b on the n x n block.
void CMAT_MULTIPLY(latx::barray2<complex>& a, const latx::barray2<complex>& b, int n);
// out := a a on the n x n block.
void CMAT_SQUARE(latx::barray2<complex>& out, const latx::barray2<complex>& a, int n);
// result := trans_matrix to the power given by bin_digits and bin_top.
bool TRANSITION_MATRIX_POWER(latx::barray2<complex>& result);

// ---------------------------------------------------------------- calculation set-up

// Base-2 digits of value (num_layers + 1) into bin_digits and bin_top.
bool BINPOW(float value);
// Whether a table of uncertainty factors is the same for every existing transition.
bool TRANSITIONS_ALL_EQUAL(const latx::barray2<double>& x, double& mean);
// Stacking-period test: value an integer multiple of ref (the first value becomes ref).
bool IS_INTEGER_MULTIPLE(double& ref, double value, bool& ok);
// Prepares every calculation: flags, checks, lateral profile, threshold, powder sector.
void OPTIMZ(std::string_view infile, bool& ok);
// The powder sector of sym_group, without its azimuths.
void SET_WEDGE();

// ---------------------------------------------------------------- threshold and symmetry

// threshold = 1e-5 times the mean intensity of n_trials random points.
void THRESH(bool& ok);
// The sampling bounds of THRESH, halving lambda until two rows of h and k are
// reached; false when no wavelength does.
bool THRESH_BOUNDS();
// Whether the first noticeable intensity of the rod rises to a sharp peak.
bool SHARP_PEAK_TEST(int h, int k, double dl);
// The engine's uniform generator in [0, 1); a negative seed restarts it.
double RANDOM_UNIFORM(int& seed);
// Evaluates the diffraction point group (code 1..10).
int GET_SYM(bool& ok);
// Checks the point group of the input against the cell and the intensities.
void CHK_SYM(bool& ok);
// An n-fold axis along c* (n = 2, 3, 4).
bool TST_ROT(int n, int& seed, bool& ok);
// A vertical mirror: 1 about h-l, 2 about k-l, 3 about h=k,l.
bool TST_MIR(int type, int& seed, bool& ok);

// ---------------------------------------------------------------- integration along l

// 16-point Gauss-Legendre integral of the intensity from l0 to l1.
double GLQ16(int h, int k, double l0, double l1, bool& ok);
// Adaptive integral by halving with GLQ16.
double AGLQ16(int h, int k, double l0, double l1, bool& ok);
// Form factors at the 16 nodes from exact values at the samples.
void APPR_F(latx::barray2<complex>& f_nodes, int h, int k, const double* l_samples, const double* l_nodes,
            int n_samples, const int* sample_nodes, bool& ok);
// Neville interpolation of complex values at x.
void POLINT(const double* xa, const complex* ya, int n, double x, complex& y, complex& dy, bool& ok);

// ---------------------------------------------------------------- powder pattern

// The unbroadened powder pattern into raw_spectrum, with the Bragg positions.
bool GETSPC(integrator integrate, std::string_view infile);
// Whether the stacking along c has a common period (sets periodic_stacking).
double L_STEP(bool& ok);
// Records an integer-l position of the rod once.
void ADD_BRAGG_REFLECTION(int h, int k, double l);
// Spreads the contribution of one step over bins for layers of finite width.
void SPREAD_LATERAL(int h, int k, double l0, double l1, double v, int bin, int n_bins);
// The powder pattern and its instrumental broadening into broadened_spectrum;
// ok false also when a broadening of the run failed (broadening_failed).
void GOSPEC(std::string_view infile, std::string_view outfile, bool& ok);
// Gaussian of constant width.
void GAUSSN(double& cut_off);
// Lorentzian of constant width.
void LORNZN(double& cut_off);
// Angle-dependent pseudo-Voigt with an optional second wavelength.
void PV(double& cut_off);
// The first rising point of raw_spectrum, as a theta cut-off.
bool FIND_FIRST_MINIMUM(double& cut_off);
// Announces the writing of a spectrum file.
void WRITE_SPECTRUM(std::string_view outfile);

// ---------------------------------------------------------------- streaks

// The parameters u, v, w, x, Dg, Dl of a Thompson-Cox-Hastings convolution.
struct tch_parameters {
  double u = 0.0, v = 0.0, w = 0.0, x = 0.0, dg = 0.0, dl = 0.0;
};

// The intensity along the streak into raw_spectrum and streak_tth, convolved with
// the instrument's pseudo-Voigt into broadened_spectrum.
void CALC_POWDER_PROFILE(std::string_view infile, std::string_view outfile, bool& ok);
// Walks l along the streak in steps of dl_streak, integrating each step with fn;
// a step of the wrong sign is turned and a zero one replaced by a five-hundredth
// of the range, each with its message, and dl_streak keeps the step taken.
void SCAN_STREAK(integrator fn, std::string_view outfile, bool& ok);
// The convolution of raw_spectrum at the 2-theta values tth with the profile of par.
void TCH_CONVOLVE(const float* tth, double* out, const tch_parameters& par);
// Interactive integration of intervals of l on input_unit.
void INTEGRATE_INTERVALS(bool& ok);
// One interval of l, integrated over non-negative l by Friedel symmetry.
void INTEGRATE_INTERVAL(integrator fn, bool& ok);

// ---------------------------------------------------------------- selected-area pattern

// Names, computes and writes the .sadp image.
void WRITE_SADP_OUTPUT(std::string_view in_name, std::string& out_name, bool& ok);
// Intensities of the plane into raw_spectrum, row by row, and the pixel scale.
void GETSAD(integrator integrate, int plane, double& l_up, int& n_rows, std::string_view in_name, bool& ok);
// Lays the rows out as image lines on unit 14 and closes it.
void WRTSAD(std::string_view out_name, int plane, double l_up, int n_rows, bool& ok);
// Gaussian line filter of width sigma pixels.
void SMUDGE(double* values, int n, double sigma, bool& ok);

// ---------------------------------------------------------------- diagnostics

// Warns about atoms too close within a layer or reaching into the layer below.
void CHECK_ATOM_OVERLAP();
// Interactive point queries on input_unit.
void POINT(bool& ok);

}  // namespace faults_engine

#endif
