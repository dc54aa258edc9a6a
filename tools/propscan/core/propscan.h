// Propscan: the propagation vector k that indexes a list of observed
// satellite reflections of a crystal of known cell and lattice centring.
//
// The input is a keyword file (".sat"): the cell, the centring, the
// satellites as 2theta, d*, Q, d or time of flight with their tolerance, the
// search box and grid of k and the output mode. Every observation is turned
// into d* = 1/d with an error window. The search tests a table of 90 special
// (commensurate) vectors and then, unless told to stop there, every point of
// the grid; a vector for which every satellite lies within its window at
// |H - k| (or |H - n k| for a harmonic order n) of some allowed reciprocal
// lattice vector H is scored by R = 100 sum_i |d*_i - d*cal| / d*_i, and the
// best ones are kept in an ordered list. The listing (".kup") holds the
// input, the search and the satellites of the best vector.
//
// Reals are single precision, as the listings were made. The screen is unit
// 6, the keyboard unit 5 and the listing unit 2.
#ifndef PROPSCAN_H
#define PROPSCAN_H

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "latx_bounded_array.h"
#include "runtime_format.h"

namespace propscan {

constexpr int max_obs = 80;          // observed satellites
constexpr int max_parents = 50000;   // parent reflections and calculated positions
constexpr int max_matches = 24;      // matches kept per observation
constexpr int max_solutions = 6000;  // entries of the solution list
// The longest wavelength of a diffraction experiment, in angstroms, with room
// to spare: soft X-rays and the coldest neutrons stay below 50.
constexpr int max_wavelength = 100;
constexpr int screen_unit = 6;
constexpr int keyboard_unit = 5;
constexpr int kup_unit = 2;

// The input of a search.
struct Satellite_Input_Type {
  std::string title = std::string(132, ' ');
  int lattice_code = 1;            // 1 P, 2 R (hexagonal axes), 3 F, 4 I, 5 C, 6 A, 7 B
  int nsol = 10;                   // best solutions retained
  int harmonic = 0;                // harmonic order searched with k in the grid (0: none)
  bool commensurate_only = false;  // only the special vectors are tested
  bool cw = true;                  // constant wavelength
  bool tof = false;                // time of flight
  float wavelength = 1.0f;         // angstrom
  float dtt1 = 0.0f;               // TOF = dtt1 d, microseconds
  float tolerance = 0.3f;          // degrees 2theta, or microseconds
  std::array<float, 6> cell{};     // a, b, c, alpha, beta, gamma
  int list_type = 1;               // 1 2theta, 2 d*, 3 Q, 4 d, 5 TOF
  int nobs = 0;
  latx::barray1<float> raw = latx::barray1<float>(max_obs);
  latx::barray1<float> position = latx::barray1<float>(max_obs);  // 2theta or TOF
  latx::barray1<float> dstar = latx::barray1<float>(max_obs);
  latx::barray1<float> dstar_error = latx::barray1<float>(max_obs);
  std::array<float, 3> kmin{0.0f, 0.0f, 0.0f}, kmax{1.0f, 1.0f, 1.0f};
  std::array<int, 3> ndiv{200, 200, 200};
  bool long_output = false, short_output = true;
  float expected_r = 0.0f;         // percent
  float r_threshold = 0.0f;        // 2 expected_r
};

inline Satellite_Input_Type satellite_input;

// The names of the run's files (1024 characters at most each).
inline std::string input_file;
inline std::string output_file;

// Reads input_file into satellite_input and writes the input listing to the
// open listing unit; error is 0 on success, 1 after a failure (its message
// on the screen, nothing in the listing).
void read_satellite_input(int& error);

// ------------------------------------------------------------------ search

// The state of one search; filled by search_propagation_vector.
struct Search_State {
  int n_parents = 0;                          // P
  std::vector<std::array<int, 3>> parents;    // 1..P stored from 0
  std::vector<float> calculated;              // 1..ncal stored from 0
  latx::barray1<int> match_count = latx::barray1<int>(max_obs);
  latx::barray2<int> match_list = latx::barray2<int>(max_matches, max_obs);
  std::vector<std::array<float, 3>> solution_k;  // 1..nsol stored from 0
  std::vector<float> solution_r;
  float r_best = 30.0f;
  int candidates = 0;                         // c
  int solutions = 0;                          // s
  int special_index = 0;                      // probable special vector (0: none)
  float special_r = 0.0f;
  bool best_filled = false;                   // the best copies were taken
  latx::barray1<int> best_match_count = latx::barray1<int>(max_obs);
  latx::barray2<int> best_match_list = latx::barray2<int>(max_matches, max_obs);
  std::vector<float> best_calculated;
};

inline Search_State search_state;

// The 90 special vectors, in the order they are tested.
extern const std::array<std::array<float, 3>, 90> special_k_vectors;

// Matches the first ncal calculated positions to the nobs observations;
// false as soon as an observation has none.
bool match_satellites(int ncal, int nobs);
// The R-factor of the current matches, in percent.
float satellite_r_factor(int nobs);
// Places k with R in the solution list; as first entry when R < Rbest
// (first_on_tie: R <= Rbest), which updates Rbest and the best copies.
void insert_solution(float R, float& Rbest, const std::array<float, 3>& k, bool first_on_tie);
// The whole search with its report, on satellite_input; false, with its
// message, when the cell and the satellites reach beyond the parent table.
bool search_propagation_vector();
// The result report (screen and listing).
void write_propagation_report();

// The format with the width of each of its numeric edit descriptors (Fw.d,
// Iw, ESw.d, ...) made larger by extra; a width of 0 stays.
std::string widened_format(std::string_view format, int extra);

// A line of the listing or the screen in the format, or, when a value is too
// wide for its field, in the format whose fields are widened just enough to
// hold every value: the columns move, and no field is written as asterisks.
template <class... Items>
std::string fitted_line(std::string_view format, const Items&... items) {
  // The asterisks of the texts ("d*") are no sign of a field too narrow.
  const auto stars = [](std::string_view text) { return std::count(text.begin(), text.end(), '*'); };
  std::ptrdiff_t in_texts = 0;
  const auto count_text = [&](const auto& item) {
    if constexpr (std::is_convertible_v<decltype(item), std::string_view>) in_texts += stars(std::string_view(item));
  };
  (count_text(items), ...);
  std::string line = runtime_format::format_line(format, items...);
  for (int extra = 1; extra <= 64 && stars(line) > in_texts; ++extra)
    line = runtime_format::format_line(widened_format(format, extra), items...);
  return line;
}

// The program for its command-line arguments; returns the exit status (0
// after a search, 1 when the input had errors).
int propscan_main(const std::vector<std::string>& arguments);

}  // namespace propscan

#endif
