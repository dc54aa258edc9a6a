// Raw data of the institute's instruments: numor records (one data set of one
// run, stored in a file named by its run number), the data store and its
// directories, compressed numors, the block layer of the numor files, the
// powder and single-crystal numor readers, the sums and merges of numor lists
// into one diffraction pattern, the current instrument and orientation read
// from an instrument file, the built-in default instruments, the detector
// calibration files of the multi-detector powder instruments, and the reports
// and printouts of numors and of the current instrument.
//
// Numbers are 32-bit reals and integers, angles in degrees, wavelengths in
// angstrom. Texts of records have fixed widths and are blank-padded; arrays
// declared with bounds are numbered from 1 and an allocatable array is either
// unallocated (absent) or holds exactly its declared extents. Array arguments
// passed as spans are numbered from 1 in storage order (element k is a[k - 1]).
//
// Paths. Directory names kept by the module end in a separator, "/" on this
// system; names given by callers may use "/" or "\" and are accepted either way.
//
// Module state (one copy per process, the library is called from one thread):
// the error flag Err_Instrm and its 150-character message Err_Instrm_Mess,
// raised by the routines that fail and tested by the caller right after the
// call (the routines that clear them on entry say so); the switch Header_Only;
// the directories; the block layer of the last numor located; the current
// instrument and orientation; the last calibration's flag and cell order.
#ifndef LATX_INSTRUMENT_DATA_H
#define LATX_INSTRUMENT_DATA_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_diffraction_patterns.h"
#include "latx_math_3d.h"

namespace latx_instrument_data {

using latx_diffraction_patterns::Diffraction_Pattern;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// n texts numbered 1..n, each of width blanks.
inline latx::barray1<std::string> blank_texts(int n, std::size_t width) {
  latx::barray1<std::string> texts(n);
  texts.fill(std::string(width, ' '));
  return texts;
}

// ----------------------------------------------------------------------- types

// One powder numor.
struct Powder_Numor_Type {
  int numor = 0;                                                 // run number of the data set
  int principal_angle = 0;                                       // code of the scanned angle
  int calc_angle_type = 0;                                       // code of the calculated angles
  std::string header = std::string(32, ' ');                     // header text
  std::string instrm = std::string(12, ' ');                     // instrument name
  std::string title = std::string(32, ' ');                      // title of the data set
  std::string scan_type = std::string(8, ' ');                   // scan type text
  latx::barray1<float> angles = latx::barray1<float>(5);         // phi, chi, omega, gamma, psi
  latx::barray1<float> scans = latx::barray1<float>(3);          // scan start, step, width
  float monitor = 0.0f;                                          // monitor counts
  float time = 0.0f;                                             // counting time
  float wavelength = 0.0f;                                       // angstrom
  latx::barray1<float> environment = latx::barray1<float>(5);    // T set point, regulation, sample (K),
                                                                 // voltmeter, magnetic field
  int n_pixels = 0;                                              // counting cells per frame
  int n_frames = 0;                                              // frames (scan points)
  int n_angles = 0;                                              // motor angles per frame
  latx::barray1<int> icodes = latx::barray1<int>(11);            // codes of the integer block
  latx::barray2<float> frame_values;                             // (rows, n_frames) time, monitor, ...
  latx::barray2<float> counts;                                   // (n_pixels, n_frames)
};

// One single-crystal numor.
struct SXTAL_Numor_Type {
  std::string filename = std::string(512, ' ');                  // file read frame by frame (J41)
  int numor = 0;
  int principal_angle = 0;
  int calc_angle_type = 0;
  std::string header = std::string(32, ' ');
  std::string instrm = std::string(12, ' ');
  std::string title = std::string(32, ' ');
  std::string scan_type = std::string(8, ' ');
  vec3<float> hkl_min{};                                         // first h, k, l of the scan
  vec3<float> hkl_max{};                                         // last h, k, l of the scan
  latx::barray1<float> angles = latx::barray1<float>(5);         // phi, chi, omega, gamma, psi
  mat3<float> ub{};                                              // orientation matrix UB
  vec3<float> delta_hkl{};                                       // h, k, l step
  latx::barray1<float> scans = latx::barray1<float>(3);          // scan start, step, width
  float preset = 0.0f;                                           // counting preset
  float wavelength = 0.0f;
  float aux_real = 0.0f;                                         // value 30 of the real header block
  float coupling_factor = 0.0f;
  latx::barray1<float> environment = latx::barray1<float>(5);
  int n_pixels = 0;
  int n_frames = 0;
  int n_angles = 0;
  latx::barray1<int> icodes = latx::barray1<int>(11);
  int header_lines = 0;                                          // lines before the first frame marker
  int frame_lines = 0;                                           // lines of one frame, its marker included
  latx::barray1<int> selected_frames;                            // frame of each column read (J41)
  latx::barray2<float> frame_values;                             // (n_angles + 3, frames) time, monitor,
                                                                 // counts, angles
  latx::barray2<float> counts;                                   // (n_pixels, frames)
};

// One list of named values: n values of the kind T, each with a 40-character
// name (a count list has a single name).
template <class T>
struct Numor_Value_List {
  int n = 0;
  latx::barray1<std::string> names;
  latx::barray1<T> values;
};

// A J53 numor with every named value of its file.
struct J53_Numor_Type {
  int numor = 0;
  std::string instrm = std::string(4, ' ');
  std::string header_1 = std::string(10, ' ');
  std::string header_2 = std::string(20, ' ');
  std::string info_text = std::string(80, ' ');
  Numor_Value_List<std::string> info_items;      // named texts of the second A block (80 characters)
  Numor_Value_List<float> fblock_1, fblock_2, fblock_3, fblock_4;
  Numor_Value_List<int> spare_1;                 // left empty by the reader
  Numor_Value_List<float> fblock_5, fblock_6;
  Numor_Value_List<int> count_items;             // the counts of the J block
  Numor_Value_List<float> spare_2;               // left empty by the reader
};

// The sectioned information of a numor, as Write_Numor_Information reports it.
struct Numor_Info_Type {
  int numor = 0;
  std::string instrm = std::string(4, ' ');
  std::string exp_name = std::string(10, ' ');
  std::string date = std::string(20, ' ');
  Numor_Value_List<std::string> sample;          // sample entries (values of 80 characters)
  Numor_Value_List<float> optics;                // optics and reactor parameters
  Numor_Value_List<float> mono_motors;           // monochromator motors
  Numor_Value_List<float> diff_motors;           // diffractometer motors
  Numor_Value_List<float> det_das;               // detector and data acquisition system
  Numor_Value_List<int> acq_flags;               // data-acquisition flags
  Numor_Value_List<float> acq_params;            // data-acquisition parameters
  Numor_Value_List<float> sample_status;         // sample status
  Numor_Value_List<int> counts_info;             // counts information
};

// A diffractometer and its detector, as an instrument file describes it.
struct Instrument_Type {
  std::string info = std::string(80, ' ');        // INFO: free description
  std::string name = std::string(12, ' ');        // NAME
  std::string geom = std::string(15, ' ');        // GEOM text; "Laue" in it marks a Laue instrument
  std::string bl_frame = std::string(6, ' ');     // BLFR: convention of the laboratory frame
  std::string dist_units = std::string(4, ' ');   // DIST_UNITS
  std::string angl_units = std::string(4, ' ');   // ANGL_UNITS
  std::string det_type = std::string(30, ' ');    // DET_TYPE
  float dist_sdetr = 0.0f;                        // DIST_DET: distance sample-detector
  float lambda_min = 0.0f, lambda_max = 0.0f;     // WAVE, WAVE_LIMITS
  float vert_size = 0.0f, horiz_size = 0.0f;      // DIM_XY: detector size
  float anode_gap = 0.0f, cathode_gap = 0.0f;     // GAPS_DET: vertical and horizontal pixel pitch
  int np_vert = 0, np_horiz = 0;                  // DIM_XY: pixels along each axis
  int igeom = 0;                                  // GEOM: geometry code
  int ipsd = 0;                                   // DET_TYPE: detector code
  mat3<float> setting{};                          // SETTING: e1, e2, e3 as its columns
  int num_ang = 0;                                // NUM_ANG, at most 15
  latx::barray1<std::string> ang_names = blank_texts(15, 12);             // ANG_LIMITS
  latx::barray2<float> ang_limits = latx::barray2<float>(15, 2);          // (motor, 1 min / 2 max)
  latx::barray1<float> ang_offsets = latx::barray1<float>(15);
  int num_disp = 0;                               // NUM_DISP, at most 10
  latx::barray1<std::string> disp_names = blank_texts(10, 12);            // DISP_LIMITS
  latx::barray2<float> disp_limits = latx::barray2<float>(10, 2);
  latx::barray1<float> disp_offsets = latx::barray1<float>(10);
  vec3<float> det_offsets{};                      // DET_OFF: x, y, z offsets of the detector
  latx::barray2<float> det_alphas;                // DET_ALPHAS: (np_horiz, np_vert) pixel efficiencies
};

// The current orientation.
struct Orientation_Type {
  bool ub_set = false;          // an orientation has been stored
  float wavelength = 0.0f;      // angstrom
  mat3<float> ub{};             // setting matrix times the UB given
  mat3<float> ub_inv{};         // inverse of ub
  mat3<float> setting{};        // setting matrix used (identity when none is given)
};

// The detector calibration of a multi-detector powder instrument.
struct Calibration_Type {
  std::string name = std::string(12, ' ');  // "J4P", "J5Q", "J8" or "J53"
  int ndet = 0;                             // detectors (cells)
  int npoints = 0;                          // points per detector
  latx::barray1<float> positions;           // (ndet) angular position of each detector
  latx::barray2<float> effic;               // (npoints, ndet) efficiency of each point
  latx::barray2<bool> active;               // (npoints, ndet) the point is used
};

// ---------------------------------------------------------------- module state

inline bool Err_Instrm = false;                  // the last failing routine set it
inline std::string Err_Instrm_Mess(150, ' ');    // its message, blank-padded to 150
inline bool Header_Only = false;                 // the numor readers skip the count data

// Directories. data_directory is the root of the data store, working_directory
// receives unpacked numors, instrm_directory holds the numors of the instrument
// in use and instrm_geom_directory its geometry files; each flag is the result
// of the last existence test of its directory.
inline std::string data_directory = [] {
  std::string d = "c:\\diffraction_Windows\\vestranddata\\";
  d.resize(512, ' ');
  return d;
}();
inline std::string working_directory = data_directory;
inline std::string instrm_directory(512, ' ');
inline std::string instrm_geom_directory(512, ' ');
inline bool data_dir_exists = false;
inline bool working_dir_exists = false;
inline bool instrm_dir_exists = false;
inline bool instrm_geom_dir_exists = false;
// The data store used when VESTRANDDATA is not set: the mount point of its network share.
inline std::string network_data_directory = "/net/vestranddata/";

// The command that writes a compressed numor to standard output, as a program
// and its arguments separated by blanks ("7z e -y -so" when blank); the
// compressed file is passed as one more argument.
inline std::string Archiver_Command(512, ' ');
// The reactor cycle last named by Get_Next_Cycle or tried by Locate_Numor_File.
inline int Cycle_Year = 0;    // two-digit year, 0..99
inline int Cycle_Number = 0;  // cycle 1..7

// Block layer of the numor last located: block counts of the kinds R, A, S, F,
// I, J, V (1..7); Block_Limits(kind, block, 1 first line / 2 last line); the
// texts, reals and integers of the last block read.
inline latx::barray1<int> Num_Blocks = latx::barray1<int>(7);
inline latx::barray3<int> Block_Limits;
inline latx::barray1<std::string> Block_Text;   // 80 characters each
inline int Num_Text = 0;
inline latx::barray1<float> Block_Real;
inline int Num_Real = 0;
inline latx::barray1<int> Block_Int;
inline int Num_Int = 0;

// The current instrument and orientation.
inline Instrument_Type Current_Instrm;
inline Orientation_Type Current_Orientation;
inline bool Current_Instrm_Set = false;  // an instrument file was read to its end, or a default set

// The last calibration read: cal_loaded true when its reader finished without
// error; cell_order the J53 cells sorted by ascending position.
inline bool cal_loaded = false;
inline latx::barray1<int> cell_order;

// The same state under the names that the directory, calibration, geometry and
// summation routines give it.
inline bool& err_instrm_data = Err_Instrm;
inline std::string& err_instrm_data_mess = Err_Instrm_Mess;
inline std::string& Data_Directory = data_directory;
inline std::string& Work_Directory = working_directory;
inline bool& Data_Directory_Exists = data_dir_exists;
inline bool& Work_Directory_Exists = working_dir_exists;
inline Orientation_Type& Current_Orient = Current_Orientation;
inline bool& Current_Instrm_set = Current_Instrm_Set;
inline latx::barray1<int>& Cell_Order = cell_order;

// Clears Err_Instrm and blanks Err_Instrm_Mess.
void init_err_instrm();

// ------------------------------------------------------------------- records

// numors(1..max(n, 0)), every record reset and given the three sizes; with
// n_frames >= 1, frame_values (n_angles x n_frames) when n_angles >= 1 and
// counts (n_pixels x n_frames) when n_pixels >= 1, all zero.
void Allocate_Powder_Numors(int n, int n_pixels, int n_angles, int n_frames,
                            latx::barray1<Powder_Numor_Type>& numors);
void Allocate_SXTAL_Numors(int n, int n_pixels, int n_angles, int n_frames,
                           latx::barray1<SXTAL_Numor_Type>& numors);
// Resets the record and stores the sizes given (absent ones 0); with n_frames
// >= 1, frame_values (n_angles rows) and counts (n_pixels rows) are allocated,
// zero, for the sizes given and at least 1.
void Init_Powder_Numor(Powder_Numor_Type& num, std::optional<int> n_angles = {}, std::optional<int> n_pixels = {},
                       std::optional<int> n_frames = {});
void Init_SXTAL_Numor(SXTAL_Numor_Type& num, std::optional<int> n_angles = {}, std::optional<int> n_pixels = {},
                      std::optional<int> n_frames = {});
// Lays the counts of one frame out on the np_horiz x np_vert grid of the current
// instrument: mode 1 and 2 column by column, 3 row by row from the last row,
// 4 turned by 180 degrees, others not at all; then, with apply_efficiency true,
// multiplies the whole image by det_alphas. The caller guarantees the sizes.
void Numor_Frame_To_Image(int frame, int mode, const SXTAL_Numor_Type& numor, latx::barray2<float>& image,
                          std::optional<bool> apply_efficiency = {});

// ---------------------------------------------------------------- directories

// working_directory from TEMP, else TMP, else USERPROFILE; returns whether it exists.
bool Set_Default_Working_Directory();
// data_directory from VESTRANDDATA, else the network share; returns whether it exists.
bool Set_Default_Data_Directory();
// Both, the data directory first.
void Set_Default_Directories();
// data_directory := dir (blank: the current directory); error when it does not exist.
void Set_Data_Directory(std::string_view dir);
// instrm_directory := working_dir, or the data store's folder of the instrument
// (the reactor cycle's folder with year and cycle, else "data"); error when
// nothing usable is given or the directory does not exist (it is then blank).
void Set_Instrm_Directory(std::optional<std::string_view> working_dir = {},
                          std::optional<std::string_view> instrm = {}, std::optional<int> year = {},
                          std::optional<int> cycle = {});
// instrm_geom_directory := dir, or the current directory (blank) when absent or
// when dir does not exist (then an error).
void Set_Instrm_Geometry_Directory(std::optional<std::string_view> dir = {});

// ------------------------------------------------------------ numor files

// The path of numor (0..999999) of the instrument in the data store, searched
// in the cycle of year and cycle (both given), in "data", "data-1" and then the
// cycles from the current one back to 1973; empty when not found. A compressed
// numor (".Z", only in cycle folders) is unpacked into working_directory by
// Archiver_Command and path names the unpacked file, packed_path the
// compressed one. Clears the error state; an unpack that fails is an error
// (path and packed_path empty).
void Locate_Numor_File(int numor, std::string_view instrm, std::string& path, std::optional<int> year = {},
                       std::optional<int> cycle = {}, std::string* packed_path = nullptr);
// Archiver_Command := command.
void Set_Archiver_Command(std::string_view command);
// The folder name (two-digit year and cycle digit) of the shared cycle after
// it was reset to cycle 7 of this year (reset true), left (reset false) or
// moved back by one cycle (no reset); empty at year 72.
void Get_Next_Cycle(std::string& name, std::optional<bool> reset = {});
// Lines before the first frame marker line and lines of the first frame (its
// marker included) of a frame file; clears the error state. The file stays
// connected, rewound.
void Get_Frame_Layout(std::string_view filename, int& header_lines, int& frame_lines);

// ------------------------------------------------------------ block layer
//
// A numor is an array of lines (80 characters each, lines numbered from 1),
// divided into blocks that open with a marker line of ten equal kind letters.
// first and last are the first (marker) and last lines of one block. Each
// reader clears the error state on entry and rewrites Block_Text / Num_Text
// (and its values); a wrong marker or a text line beyond the block is an error.

// Num_Blocks from the first n_lines lines.
void Count_Numor_Blocks(std::span<const std::string> lines, int n_lines);
// Block_Limits from the lines and Num_Blocks (unallocated when there is no block).
void Locate_Numor_Blocks(std::span<const std::string> lines, int n_lines);
// R block: the numor (header value 1), header value 3 and the text lines.
void Read_R_Block(std::span<const std::string> lines, int first, int last, int& numor, int& value_3);
// A block: its number of characters and the character value, joined from its
// 80-column value lines into a text of text_length characters.
void Read_A_Block(std::span<const std::string> lines, int first, int last, int& n_chars, std::string& text,
                  int text_length = 80);
// S block: header values 1, 2, 3, 4 and 6, and the text lines.
void Read_S_Block(std::span<const std::string> lines, int first, int last, int& value_1, int& value_2,
                  int& value_3, int& value_4, int& value_6);
// F block: Block_Real (five E16.8 fields a line).
void Read_F_Block(std::span<const std::string> lines, int first, int last);
// I block: Block_Int (ten I8 fields a line).
void Read_I_Block(std::span<const std::string> lines, int first, int last);
// J block: Block_Int (eight I10 fields a line).
void Read_J_Block(std::span<const std::string> lines, int first, int last);
// V block: every line after the marker up to the block's last line is a text.
void Read_V_Block(std::span<const std::string> lines, int first, int last);

// ------------------------------------------------------------ numor readers
//
// Each reader rebuilds its record from nothing and clears the error state;
// on failure the record holds what was read up to the failing step.

// The powder numor of the instrument J4P, J4Q, J5Q, J8 or J53 (first four
// characters of instrument, any case); with header_only true the count data
// are skipped. A compressed name (".Z") is refused.
void Read_Powder_Numor(std::string_view file_path, std::string_view instrument, Powder_Numor_Type& numor,
                       std::optional<bool> header_only = {});
void Read_Numor_J4P(std::string_view file_path, Powder_Numor_Type& numor);
void Read_Numor_J4Q(std::string_view file_path, Powder_Numor_Type& numor);
void Read_Numor_J5Q(std::string_view file_path, Powder_Numor_Type& numor);
void Read_Numor_J8(std::string_view file_path, Powder_Numor_Type& numor);
void Read_Numor_J53(std::string_view file_path, Powder_Numor_Type& numor);
// A J53 numor with every named value of its file.
void Read_J53_Numor(std::string_view file_path, J53_Numor_Type& record);

// The single-crystal numor of the instrument J1, J43, J42 or J41; frames, for
// J41 only, selects the frames read (default all).
void Read_SXTAL_Numor(std::string_view file_name, std::string_view instrument, SXTAL_Numor_Type& numor,
                      std::optional<bool> header_only = {}, std::optional<std::span<const int>> frames = {});
void Read_Numor_J1(std::string_view file_name, SXTAL_Numor_Type& numor);
void Read_Numor_J43(std::string_view file_name, SXTAL_Numor_Type& numor);
void Read_Numor_J42(std::string_view file_name, SXTAL_Numor_Type& numor);
// Reads the header once per file and record and the selected frames from the
// file, which stays connected between calls.
void Read_Numor_J41(std::string_view file_name, SXTAL_Numor_Type& numor,
                    std::optional<std::span<const int>> frames = {});

// ------------------------------------------------------------ numor lists
//
// A numor list is numors(1..n) with the activity flags active(1..n); active
// numors are taken in list order. An optional calibration is used when passed.

// One pattern from the active J4P numors: every detector curve put on a
// common grid by splines and averaged, normalised to ref_monitor.
void Merge_Scan_Numors(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active,
                       Diffraction_Pattern& pattern, std::optional<float> ref_monitor = {},
                       const Calibration_Type* calibration = nullptr);
// The same for the nine banks of the J8 numors; bank, when given, alone contributes.
void Merge_Bank_Numors(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active,
                       Diffraction_Pattern& pattern, std::optional<float> ref_monitor = {},
                       std::optional<int> bank = {}, const Calibration_Type* calibration = nullptr);
// One pattern from the active numors, chosen by the instrument of the first
// one (J4Q and J53 added cell by cell, J4P and J8 merged); the title gets the
// range of numors. Clears the error state.
void Sum_Numors_To_Pattern(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active,
                           Diffraction_Pattern& pattern, std::optional<float> normalisation = {},
                           std::optional<int> bank = {}, const Calibration_Type* calibration = nullptr,
                           std::optional<bool> use_positions = {}, std::optional<bool> use_order = {});
// The active numors added into one (frame 1 only), after checks of their
// wavelengths and start angles. Clears the error state.
void Add_Numor_Counts(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active,
                      Powder_Numor_Type& sum, const Calibration_Type* calibration = nullptr);
// One one-frame numor as a pattern; normalisation > 0 scales to that monitor,
// < 0 to that counting time.
void Numor_To_Pattern(const Powder_Numor_Type& numor, Diffraction_Pattern& pattern,
                      std::optional<float> normalisation = {}, const Calibration_Type* calibration = nullptr,
                      std::optional<bool> use_positions = {}, std::optional<bool> use_order = {});

// ---------------------------------------------------- instrument and orientation

// Reads the instrument file into Current_Instrm and, when it has UBMAT, the
// orientation, whose wavelength is the WAVE value, the middle of the
// WAVE_LIMITS band, or 0.5 without either. Does not clear the error state.
void Read_Current_Instrm(std::string_view filename);
// Stores the orientation setting x ub (ub alone without setting); a singular
// matrix is an error that keeps the previous orientation.
void Set_Instrument_UB(float wave, const mat3<float>& ub, const std::optional<mat3<float>>& setting = {});
// Set_Instrument_UB without a setting matrix.
void Set_UB_Orientation(float wave, const mat3<float>& ub);
// The same under its other name.
inline void Set_Current_UB(float wave, const mat3<float>& ub) { Set_UB_Orientation(wave, ub); }
// Stores setting x ub and wave as the orientation and rewrites the WAVE line
// and the three lines after UBMAT of the instrument file, keeping its old
// content in file + ".bak". Does not clear the error state.
void Update_Current_Instrm_UB(std::string_view file, const mat3<float>& ub, float wave);
// Writes the current instrument and orientation to the unit (standard output
// by default): as an instrument file when file_form is given (its value is
// not read), else as a report.
void Write_Current_Instrm_Data(std::optional<int> lun = {}, const bool* file_form = nullptr);
// Makes a built-in instrument current: the four-circle diffractometer, or the
// Laue diffractometer when laue_instrm is given (its value is not read), with
// wave_limits as its wavelength band (default 0.7 to 5.5).
void Set_Default_Instrument(const bool* laue_instrm = nullptr,
                            std::optional<std::array<float, 2>> wave_limits = {});

// ------------------------------------------------------------ calibration files
//
// Each reader resets the record, clears the error state and sets cal_loaded
// when it finishes without error.

// Chooses the reader by the instrument name (J4P, J5Q, J8, J53; any case).
void Read_Calibration_File(std::string_view filename, std::string_view instrm, Calibration_Type& cal);
// Line 2: the 25 detector positions; line 3: their efficiencies.
void Read_Calibration_File_J4P(std::string_view filename, Calibration_Type& cal);
// Blocks "angles", "zones" and "efficiencies" of 128 detectors of 128 points.
void Read_Calibration_File_J5Q(std::string_view filename, Calibration_Type& cal);
// Blocks "angles" and "effic" of 9 banks of 64 cells.
void Read_Calibration_File_J8(std::string_view filename, Calibration_Type& cal);
// The number of cells in parentheses, the positions and the efficiencies in free form.
void Read_Calibration_File_J53(std::string_view filename, Calibration_Type& cal);

// ------------------------------------------------------------ reports
//
// Each writes to the unit (standard output by default); none opens or closes it.

// The sectioned information of a numor.
void Write_Numor_Information(const Numor_Info_Type& numor_info, std::optional<int> unit = {});
// A powder numor: its header, or with Write_Powder_Numor_Info everything with
// the counts of every frame.
void Write_Numor_Header(const Powder_Numor_Type& numor_rec, std::optional<int> unit = {});
void Write_Powder_Numor_Info(const Powder_Numor_Type& numor_rec, std::optional<int> unit = {});
// A single-crystal numor: its header, or everything with a line per frame.
void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type& numor_rec, std::optional<int> unit = {});
void Write_SXTAL_Numor_Full_Info(const SXTAL_Numor_Type& numor_rec, std::optional<int> unit = {});

}  // namespace latx_instrument_data

#endif
