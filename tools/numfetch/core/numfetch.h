// Numfetch, the data-retrieval tool: it fetches numors (the numbered raw data
// files of the institute's diffractometers) from a data directory, unpacks
// compressed ones, and writes summed, corrected powder patterns, a table of
// their headers, or for the single-crystal instruments a grid of the counts
// in reciprocal space.
//
// A run takes one directive from its command line, or one directive per
// joined line from a directives file named with -fil. Each directive selects
// numors (-num), reads them, groups them into output files (-add) and writes
// one pattern per group (-fmt, -cod, -lab, ...). Messages go to the screen
// (unit 6) with the prefix " => ", the run's log to numfetch.log; every run
// ends with " => Press <enter> to finish " and one line from the keyboard
// (unit 5).
#ifndef NUMFETCH_H
#define NUMFETCH_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_diffraction_patterns.h"
#include "latx_instrument_data.h"
#include "latx_math_3d.h"

namespace numfetch {

namespace lid = latx_instrument_data;

constexpr int screen_unit = 6;
constexpr int keyboard_unit = 5;
constexpr int log_unit = 21;
constexpr int info_unit = 22;
constexpr int buffer_unit = 23;
constexpr int directives_unit = 24;

// The options of one directive.
struct Run_Options {
  std::string instrument = std::string(4, ' ');
  bool is_powder = true;
  bool info_only = false;
  bool verbose = false;
  int n_blocks = 0;
  std::array<int, 5> block_first{}, block_last{};
  int numor_step = 1;
  bool skip_multiples = false;
  int skip_every = 0;
  std::string data_dir;                 // ends with a separator
  std::string cal_file;
  std::string code_name;                // 40 characters at most
  bool add_numors = false;
  int add_block = 0;                    // kept from one directive to the next
  float add_dT = 0.0f;
  float zero_shift = 0.0f;              // kept
  bool use_cal_angles = false;          // kept
  bool permute_alphas = false;          // kept
  bool out_format_given = false;
  int out_format = 1;
  bool label_temperature = false;
  float norm_value = -1.0f;
  float norm_signed = 0.0f;             // kept
  int det_number = 0;
  bool xmin_given = false;              // kept, with xmin
  float xmin = 0.0f;
  bool xmax_given = false;              // kept, with xmax
  float xmax = 0.0f;
  float central_percent = 100.0f;       // kept
  latx::barray1<bool> excluded_cells = latx::barray1<bool>(6400);   // kept
  int n_excluded_cells = 0;
  latx::barray1<bool> excluded_tubes = latx::barray1<bool>(128);    // kept
  int n_excluded_tubes = 0;
  int year = 0, cycle = 0;
  bool year_cycle_valid = false;
  std::string ub_file;                  // kept
  bool ub_given = false;                // kept, with ub_matrix
  latx_math_3d::mat3<float> ub_matrix{};
  bool ub_wave_given = false;           // kept, with ub_wave
  float ub_wave = 0.0f;
};

inline Run_Options run_options;

// The command that unpacks a compressed numor into the working directory:
// a program and its arguments separated by blanks, the ".Z" file added as
// one more argument; "7z e -y" unless set otherwise.
inline std::string Decompression_Command = "7z e -y";
void Set_Decompression_Command(std::string_view text = {});

// Parses one directive into run_options; 0 when accepted, 1 when refused
// (its message, if any, on the screen).
int Read_Arguments(std::string_view line);
// The help text on the screen.
void Write_Help();
// The four lines of the directives-file example of the help text.
std::vector<std::string> directives_example();

// ------------------------------------------------------------------ run

// The numors read by a directive: entries 1..n_read, in increasing order.
inline latx::barray1<lid::Powder_Numor_Type> powder_numors;
inline latx::barray1<lid::SXTAL_Numor_Type> sxtal_numors;
inline int n_read = 0;

// Decides the output files of the numors read: returns their number and
// fills group(1..n_read) (0 = in no file); false when the run must stop
// (numors outside every temperature window).
bool Group_Numors(int n, double directive_start, int& n_files, latx::barray1<int>& group);

// Writes the files of the groups; false when the run must stop.
bool Write_Output_Files(int n, const latx::barray1<int>& group, int n_files);
// The files of the run that were not written because their pattern could not
// be made (the J5Q integration refused its numors); the run then fails.
inline int unwritten_files = 0;

// The J5Q pattern of the active numors: normalised counts resampled on one
// 2theta grid (image written to j5q.bin), then the central cells integrated
// with the curvature correction. Errors through the instrument-data state.
void Vertical_Integration(std::span<const lid::Powder_Numor_Type> numors, int n, std::span<const bool> active,
                          const latx::barray1<bool>& excluded_tubes, latx_diffraction_patterns::Diffraction_Pattern& pattern,
                          std::optional<float> norm = {}, std::optional<float> percent = {},
                          const lid::Calibration_Type* calibration = nullptr);

// The single-crystal counts of the numors accumulated on a grid of h, k, l
// asked for at the keyboard, written to "Z_hkl_" + first + "_" + last + ".bin";
// false (with its message) when the input ends before the grid is chosen.
bool Build_HKL_Volume(std::span<const lid::SXTAL_Numor_Type> numors, int n);

// The whole program for its command line (without the program name);
// returns the exit status: 0 after a normal end, 1 after a stop on an error.
int numfetch_main(const std::string& command_line, const std::string& second_argument);

}  // namespace numfetch

#endif
