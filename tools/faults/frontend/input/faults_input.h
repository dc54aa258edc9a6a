// The input of the stacking-fault program: the structure-input record that a
// .flts file fills section by section (INSTRUMENTAL, STRUCTURAL, LAYER,
// STACKING, TRANSITIONS, CALCULATION, EXPERIMENTAL), the refinable values
// with their refinement codes, the list of refinable parameters built from
// the codes, and the reader of the file with its section readers.
//
// Reading conventions of every section: a line is prepared by moving it to
// the left and upper-casing it; an empty prepared line, or one beginning
// with "!" or "{", is a comment. The keyword is the text before the first
// blank, the value text the rest, moved to the left; numbers are read
// list-directed. A keyword with refinable values is followed on the very
// next line by their refinement codes. A reader reports the first error it
// meets and returns false, its message in ERR_TEXT (with ERR_FLAG -1) or,
// where its Part says so, on standard output.
//
// The calculation settings are the engine's own variables (faults_engine.h),
// which the CALCULATION and EXPERIMENTAL readers write directly; the names
// the front end gives some of them are declared below as second names.
#ifndef FAULTS_INPUT_H
#define FAULTS_INPUT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "faults_engine.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_optimization_lsq.h"

namespace faults_input {

// ---------------------------------------------------------------- capacities

inline constexpr int max_layers = 20;        // layer types and fundamental layers
inline constexpr int max_atoms = 200;        // atoms per fundamental layer
inline constexpr int max_sequence = 5000;    // layers of an explicit sequence
inline constexpr int max_bgr_patterns = 15;
inline constexpr int max_cheb = 24;
inline constexpr int max_refinable = 300;    // entries and parameter numbers of the refinable list
inline constexpr int max_global = 56;        // global refinable slots
inline constexpr int max_tdw_cmd = 40;
inline constexpr int max_aver_path = 31;
inline constexpr int line_width = 132;

// ---------------------------------------------------------------- the structure-input record

struct Struct_Input_Type {
  int rad_type = 0;                          // 0 X-RAY, 1 NEUTRON, 2 ELECTRON
  float lambda1 = 0.0f, lambda2 = 0.0f, ratio = 0.0f;
  int profile_type = 0;                      // 3 PSEUDO-VOIGT, 4 GAUSSIAN, 5 LORENTZIAN
  float cell_a = 0.0f, cell_b = 0.0f, cell_c = 0.0f, cell_gamma = 0.0f;  // gamma in radians
  float diameter_a = 0.0f, diameter_b = 0.0f;
  float zero_shift = 0.0f, sycos = 0.0f, sysin = 0.0f;
  float U = 0.0f, V = 0.0f, W = 0.0f;
  float x = 0.0f, Dg = 0.0f, Dl = 0.0f;
  float sym_tolerance = 0.0f;                // fraction
  float bckg_level = 100.0f;
  std::string laue_symm = std::string(line_width, ' ');
  float Scale_Factor = 0.0f;
  int nlayers = 0;
  float num_layers = 0.0f;
  int laue_code = 0;                         // -1 UNKNOWN, 1..11
  int n_fund_layers = 0;
  int n_ref = 0;
  int max_layer_atoms = 0;
  int n_seq = 0;
  int bgr_num = 0;
  int bgr_ncheb = 0;
  bool recursive = false, explicit_stacking = false, finite_width = false, inf_thick = false, trim_origin = false;
  bool bgr_patt = false, bgr_inter = false, bgr_cheb = false;
  latx::barray2<std::string> a_name;         // (atom, fundamental layer), 4 characters
  latx::barray1<std::string> bgr_file, bgr_hkl_file;
  latx::barray1<int> layer_symm;             // 0 NONE, 1 CENTROSYMMETRIC
  latx::barray2<int> a_number;
  latx::barray1<int> layer_seq;
  latx::barray1<int> layer_fund;             // fundamental layer of each layer type
  latx::barray1<int> layer_natoms;           // atoms of each fundamental layer
  latx::barray1<int> ref_pnum;
  latx::barray1<float> ref_mult;
  latx::barray3<float> a_pos;                // (x y z, atom, fundamental layer), fractions
  latx::barray2<float> a_biso, a_occ;
  latx::barray1<float> layer_zmax, layer_zmin;
  latx::barray2<float> l_alpha;              // (to j, from i)
  latx::barray3<float> l_r;                  // (tx ty tz, to j, from i)
  latx::barray2<float> r_b11, r_b22, r_b33, r_b12, r_b23, r_b31;
  latx::barray1<float> bgr_cheb_coef, bgr_scale;
  latx::barray1<float> ref_val, par_val;
  std::string title = std::string(line_width, ' ');
  latx::barray1<bool> layer_is_fund;         // nlayers entries
  bool seq_random = false, seq_semirandom = false, seq_specific = false;
  latx::barray1<int> layer_equiv;            // nlayers entries
  int seq_first = 0, seq_last = 0, seq_layer_a = 0, seq_layer_b = 0;
  latx::barray1<std::string> ref_name;       // 20 characters
};
inline Struct_Input_Type STRUCT_INPUT;

// Refinable values as read (cell gamma in degrees), their codes and parameter numbers.
inline latx::barray1<float> glb_val{max_global}, glb_code{max_global};
inline latx::barray1<std::int16_t> glb_pnum{max_global};
inline latx::barray3<float> atom_val{5, max_atoms, max_layers}, atom_code{5, max_atoms, max_layers};
inline latx::barray3<std::int16_t> atom_pnum{5, max_atoms, max_layers};
inline latx::barray3<float> trans_val{10, max_layers, max_layers}, trans_code{10, max_layers, max_layers};
inline latx::barray3<std::int16_t> trans_pnum{10, max_layers, max_layers};
inline int n_glb = 0;  // global slots in use
inline int n_par = 0;  // refined parameters

// ---------------------------------------------------------------- items of the sections

inline std::string ERR_TEXT(120, ' ');  // the message, blank-padded to 120 at least
inline int ERR_FLAG = 0;
inline int ERR_LINE = 0;  // the line of the input file that ERR_TEXT is about; 0 when none
inline int n_layer_lines = 0;
inline bool aber_present = false;

inline bool spgr_given = false;
inline latx_crystallographic_symmetry::Space_Group_Type aver_spg;
inline bool avercell_given = false;
inline latx_math_3d::vec3<float> aver_cellp{}, aver_angles{};
inline latx_crystal_metrics::Cell_Type aver_cell;
inline bool calcavercell = false;
inline int n_aver_path = 0;
inline latx::barray1<int> aver_path{max_aver_path + 1};
inline int n_tdw_cmd = 0;
inline latx::barray1<std::string> tdw_cmd{max_tdw_cmd};  // 180 characters each
inline bool tdw_seq = false;

// Run settings of the CALCULATION section besides the engine's.
inline bool unbroaden = false;
inline float range_min = 0.0f, range_max = 0.0f, range_step = 0.0f;  // degrees
// The local optimiser's settings.
struct Opt_Conditions_Type {
  std::string method = std::string(20, ' ');
  int mxfun = 0;
  int opt_active = 0;
  int iout = 0;
  float eps = 0.0f;
  float acc = 0.0f;
};
inline Opt_Conditions_Type opt_cond;
inline latx_optimization_lsq::LSQ_Conditions_Type lsq_cond;
inline latx_optimization_lsq::LSQ_State_Vector_Type lsq_state;

// The EXPERIMENTAL section.
inline bool expstreak = false;
inline std::string pattern_file, file_format(20, ' '), bgr_inter_file, bgr_mode(20, ' ');
inline int n_excl = 0;
inline latx::barray1<float> excl_lo, excl_hi;

// The names of the run, set by the main program.
inline std::string input_name;   // the input file as given
inline std::string file_code;    // its base name
inline std::string out_name;     // the output file being written
inline std::string out_code;     // the numbered base of the outputs

// Second names of engine variables, as the front end calls them.
inline int& calc_mode = faults_engine::calc_type;
inline bool& random_seq = faults_engine::gen_sequence;  // RANDOM or SEMIRANDOM: the sequence is drawn

// ---------------------------------------------------------------- the reader

// Reads the whole input file into the record, decodes the refinement codes,
// builds the refinable list and, for a refinement, the start of the state vector;
// n_flts_lines is 0 after a file that is missing, a folder or empty.
void READ_INPUT_FILE(std::string_view name, bool& status);
// Empties the record before a file is read.
void RESET_STRUCT_INPUT();
// Finds the section headers in the lines of the file.
void LOCATE_SECTIONS();
// The title of the file: the last non-comment line between TITLE and INSTRUMENTAL.
void READ_TITLE(bool& status);
// Loads the lines of a file and locates its headers.
void LOAD_AND_LOCATE_SECTIONS(std::string_view name, bool& status);

// The section readers, each on the lines of its block.
void READ_INSTRUMENTAL(bool& ok);
void READ_STRUCTURAL(bool& ok);
void READ_LAYERS(bool& ok);
void READ_STACKING(bool& ok);
void READ_TRANSITIONS(bool& ok);
void READ_CALCULATION(bool& ok);
void READ_EXPERIMENTAL(bool& ok);

// A real, or a fraction numerator/denominator; failures go to the error state of
// the string utilities, which is never cleared here.
void READ_REAL_OR_FRACTION(std::string_view word, float& value);

// The refinable-parameter list of the n parameters: entries with value, number,
// multiplier and name; par_val by number; the state vector's names.
void BUILD_REFINABLE_LIST(int n);

// The lines of the file and the positions of its headers (0 when absent).
inline latx::barray1<std::string> flts_lines;
inline int n_flts_lines = 0;
inline int hdr_title = 0, hdr_instrumental = 0, hdr_structural = 0, hdr_layer = 0, hdr_stacking = 0,
           hdr_transitions = 0, hdr_calculation = 0, hdr_experimental = 0;

}  // namespace faults_input

#endif
