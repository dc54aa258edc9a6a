#pragma once
// The superstructure search program: from observed superstructure or
// satellite reflections and a basic cell it searches superstructure cells
// (integer multiples of the basic cell) or scans propagation vectors, and
// writes the scored solutions to a listing file (".sup").
//
// All positions are compared as s = d* = 1/d = 2 sin(theta)/lambda in 1/A;
// the program computes in single precision, as its listings were made.

#include "latx_bounded_array.h"

#include <array>
#include <string>
#include <vector>

namespace overlatt_var {

constexpr int max_obs = 40;         // observations
constexpr int max_ref = 50000;      // parent reflections and satellite positions
constexpr int max_cand = 24;        // candidates per observation
constexpr int max_sol = 6000;       // solutions kept
// The longest wavelength of a diffraction experiment, in angstroms, with room
// to spare: soft X-rays and the coldest neutrons stay below 50.
constexpr int max_wavelength = 100;
constexpr int input_unit = 1;       // the input file
constexpr int listing_unit = 2;     // the listing file

// One solution of the superstructure cell search.
struct Cell_Solution {
  int ia = 0, ib = 0, ic = 0;
  int nref = 0;                      // parent reflections of that trial cell
  float r = 0.0f;                    // R-factor
  float f = 0.0f;                    // R x 0.01 x nref; the figure of merit is 1/f
  std::array<float, 6> basic{};      // basic cell in use when the entry was made
};

// The closest reflection of every observation in one solution.
struct Closest_Set {
  int solution = 0;
  latx::barray1<float> s{latx::bounds{1, max_obs}};
  latx::barray2<int> hkl{latx::bounds{1, 3}, latx::bounds{1, max_obs}};
};

// The whole state of one run.
struct Overlatt_State {
  std::string input_file;            // 512 characters at most
  std::string listing_file;
  int input_line = 0;                // lines of the input file read so far

  // Input file (see input_data).
  std::string title;
  int NOBS = 0, Nsol = 0, Idat = 0, Ind = 0, Kvt = 0;
  float TOL = 0.0f;
  float a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0, lambda = 0;
  latx::barray1<float> obs_value{latx::bounds{1, max_obs}};
  latx::barray1<float> tth_obs{latx::bounds{1, max_obs}};
  latx::barray1<float> s_obs{latx::bounds{1, max_obs}};
  latx::barray1<float> s_err{latx::bounds{1, max_obs}};
  float r_expected = 0.0f;
  float s_max = 0.0f;

  // Superstructure cell search settings.
  int IaMax = 0, IbMax = 0, IcMax = 0;
  int NTRIALS = 1, CSYSTEM = 0;
  float delta_A = 0, delta_B = 0, delta_C = 0, delta_ALFA = 0, delta_BETA = 0, delta_GAMMA = 0;
  std::array<float, 6> cell_min{}, cell_max{};

  int k_written = 0;                 // points of the k-vector scan written to the listing

  // Propagation-vector search settings.
  int ILAT = 0, N_harmonic = 0;
  int IAXE = 0, IXY = 0, IZ0 = 0, IYZ = 0, IX0 = 0, IXZ = 0, IY0 = 0, ICOND = 0;
  float Kxmin = 0, Kxmax = 0, Kymin = 0, Kymax = 0, Kzmin = 0, Kzmax = 0;
  int ndiv_a = 0, ndiv_b = 0, ndiv_c = 0;
  float R_admis = 0.0f;

  // Trial cell and its reciprocal metric (recip).
  std::array<float, 6> trial{};      // ia a, ib b, ic c, alpha, beta, gamma
  float vol = 0, as = 0, bs = 0, cs = 0;
  float cosas = 0, cosbs = 0, cosgs = 0, sinas = 0, sinbs = 0, sings = 0;
  float alphas = 0, betas = 0, gammas = 0;
  float bcs2 = 0, cas2 = 0, abs2 = 0;  // 2 b*c* cos(alpha*), 2 c*a* cos(beta*), 2 a*b* cos(gamma*)

  // Parent reflections (genh).
  int NRef = 0;
  std::vector<std::array<int, 3>> hkl;  // 1..NRef stored from index 0
  std::vector<float> s_ref;

  // Solutions of the cell search.
  int n_solutions = 0;
  std::vector<Cell_Solution> solutions;  // numbered from 1, stored from index 0
  float best_r = 9999999.0f, best_f = 9999999.0f;
  Closest_Set best_r_set, best_f_set;
};

// The state of the run; reset by overlatt_main.
Overlatt_State& state();

// Reads lines from a unit, left-adjusts each and returns (in line, 120
// characters at most) the first whose first character is not "!"; blank
// lines are returned. The status is 0, or non-zero at the end of the file.
void get_texte(int unit, std::string& line, int& status);

// Reads the input file and writes the run header; false when the program is
// to end (its message shown and Enter pressed).
bool input_data();

// Refuses the input at the line last read: the message, naming the file, that
// line and what is wrong, goes to the listing and the window, and the program
// waits for Enter; always false.
bool refuse_input(const std::string& what);

// The superstructure cell search; false when the program is to end.
bool superlattice();
void cell_setup();
void recip();
void genh(int Ind);
void qval(int h, int k, int l, float& s);

// The propagation-vector search; false when an answer of the tolerance
// question was refused (its message shown and Enter pressed). The points
// written to the listing are counted in k_written.
bool propscan();

// The whole program for a command line (its arguments); returns the exit
// status: 0 after a run that found what it was asked for (or was asked to
// list no solution), 1 when the input could not be read or the search found
// no cell or propagation vector.
int overlatt_main(const std::vector<std::string>& arguments);

}  // namespace overlatt_var
