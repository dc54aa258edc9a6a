// The current state of the calculator: everything the shell, the keyword
// parsers, the readers and the handlers share. Texts are blank-padded to their
// lengths where a width is given; comparisons ignore trailing blanks.
#ifndef CALC_STATE_H
#define CALC_STATE_H

#include <array>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace calc_state {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ------------------------------------------------------------------- units

inline constexpr int debug_unit = 10;
inline constexpr int keyword_unit = 11;     // keyword-input and .cfl channel
inline constexpr int typed_cfl_unit = 12;   // tabulon.cfl of keyboard input
inline constexpr int cif_unit = 41;         // CIF results: the one channel every CIF writer uses
inline constexpr int log_unit = 20;         // the log channel
inline constexpr int selection_unit = 31;
inline constexpr int suppress_unit = 32;

// ------------------------------------------------------------------ records

struct Debug_State {
  bool on = false, level_1 = false, level_2 = false, level_3 = false;
};

struct Cell_Record {
  std::array<float, 6> par{};  // a b c alpha beta gamma
  std::array<float, 6> esd{};
  // The values of the CELL line as typed, which par holds rounded; a cell
  // set otherwise leaves them, and par then no longer their rounding.
  std::array<double, 6> typed{};
  // The decimals at which the CELL line typed each deviation (5 for
  // 3.00000(25)); 0 for one not typed so.
  std::array<int, 6> esd_places{};
};

struct Beam_Record {
  std::string beam_type = "x-rays";
  bool beam_xrays = true, beam_neutrons = false, beam_electrons = false;
};

// An X-ray anode: its lines, whether it is the anode of the current beam
// (selected: the absorption takes its cross sections) and whether the
// wavelength table lists it (listed, which XRAYS_WAVELENGTH chooses).
struct Anode {
  std::string symbol;
  bool listed = true;
  float ka1 = 0, ka2 = 0, kb = 0;
  bool selected = false;
};

struct Atom_Entry {
  // label: as the calculator holds it, 8 characters, kept apart from the
  // others where a longer label had to be cut; given_label: the label as
  // its input gave it (empty for an atom the calculator made).
  std::string label = std::string(8, ' ');
  std::string type = std::string(4, ' ');
  vec3<float> x{};
  // occ: the chemical occupancy, the fraction of the site the atom fills (1 for
  // a full site), as the ATOM keyword and a CIF give it; the structure factors
  // weight it by the site over the general multiplicity. atom_occ_file: the
  // site occupation factor, occ times that ratio, as SHELX and control files
  // give it (set by their readers and by the atom listing).
  float biso = 0.0f, occ = 1.0f, atom_occ_file = 1.0f;
  // Displacement kind ("isotr" or "aniso") and U11, U22, U33, U12, U13, U23,
  // with their deviations where the file gave them (0 otherwise).
  std::string adp_type = "isotr";
  std::array<float, 6> u_ij{};
  std::array<float, 6> u_ij_esd{};
  std::string given_label = {};
};

struct Formula_Record {
  int formula_n_elements = 0;
  latx::barray1<std::string> formula_element = latx::barray1<std::string>(1000);
  latx::barray1<float> formula_count = latx::barray1<float>(1000);
  latx::barray1<float> cell_content = latx::barray1<float>(1000);
  std::string formula_text = std::string(256, ' ');
};

struct Symm_Op_Entry {
  std::array<std::string, 3> text{std::string(12, ' '), std::string(12, ' '), std::string(12, ' ')};
  mat3<int> rot{};
  vec3<float> transl{};
};

struct Hkl_File_Record {
  std::string name;
  bool cif = false, hkl = false, raw = false, m91 = false, m95 = false, int_ = false, col = false;
  bool plot = false, keep_negative = true, read_done = false, merge_done = false, statistics = true;
  bool free_format = false, shelx_format = true;
  std::string format_text = "(3I4,2F8.2,I4,6F8.5)";
  std::string shelx_format_text = "(3I4,2F8.2,I4,6F8.5)";
};

struct Shell_Request {
  std::string kind;
  float x_min = 0, x_max = 0;
  bool plot = false, out = false, limits_given = false;
  int out_n = 0;
};

// The quantity of the range of a reflection list: one for the whole request,
// so that a line giving another takes its place.
enum class Hkl_Range { none, two_theta, theta, stl, d, q };

struct Hkl_Generation {
  Hkl_Range range = Hkl_Range::none;
  float x_min = 0, x_max = 0;
  bool out = false, pattern = false, pm2k = false;
  bool size_given = false;     // SIZE= with PAT: the particle size of the simulated pattern
  float particle_size = 0.0f;  // A
};

// The filters of LIST_SG: crystal systems (triclinic ... cubic), centring,
// lattice letters P A B C I F R, Laue classes 1..14 and the properties.
struct Space_Group_List_Options {
  std::array<bool, 7> system{};
  bool centric = false, acentric = false;
  std::array<bool, 7> lattice{true, true, true, true, true, true, true};
  std::array<bool, 14> laue{true, true, true, true, true, true, true, true, true, true, true, true, true, true};
  bool multiplicity = false, enantiomorphic = false, chiral = false, polar = false;
};

// The atom a distance request places on the line of its two atoms: none
// (DIST, DIFF), at a factor of the distance from the first (DIST_X), at a
// term beyond the second (DIST_PLUS), or at a D-H distance from the second
// (DIST_DHA).
enum class New_Atom { none, factor, term, hydrogen };

struct Label_Pair_List {
  int count = 0;
  latx::barray1<std::string> label_1 = latx::barray1<std::string>(500);
  latx::barray1<std::string> label_2 = latx::barray1<std::string>(500);
  latx::barray1<New_Atom> new_atom = latx::barray1<New_Atom>(500);
  latx::barray1<float> value = latx::barray1<float>(500);  // the factor, the term or the D-H distance
};

struct Vector_Pair_List {
  int count = 0;
  latx::barray1<vec3<float>> u = latx::barray1<vec3<float>>(50);
  latx::barray1<vec3<float>> v = latx::barray1<vec3<float>>(50);
};

struct Value_List {
  int count = 0;
  latx::barray1<float> values = latx::barray1<float>(100);
};

// ------------------------------------------------------------ module state

inline std::istream* keyboard = nullptr;     // standard input unless a test scripts it

// The command line as it was typed or read, before it is upper-cased for the
// parsers: the file and folder names of its arguments keep their case.
inline std::string typed_line;

// The words of the program's command line without its option words, in
// their order and case: the first names the job or the input file, the
// others are its arguments, wherever the options stood.
inline std::vector<std::string> command_words;

// Parser scratch of identification_keywords; the typed_ texts are the same
// arguments in the case of typed_line.
inline std::string input_line, current_keyword, arg_line, typed_arg_line;
inline int nb_arg = 0;
inline latx::barray1<std::string> arg_string = latx::barray1<std::string>(20);
inline latx::barray1<std::string> typed_arg_string = latx::barray1<std::string>(20);
inline latx::barray1<float> arg_real = latx::barray1<float>(10);
inline bool unknown_keyword = false, unknown_CFL_keyword = false;
inline bool expert_keyword_refused = false;  // an expert keyword typed in user mode: nothing to run
inline bool structure_file_missing = false;  // the structure or reflection file of the line is not there: nothing to run
inline bool suite_line_passed_over = false;  // a line of another program of the suite: nothing to run
inline int keyword_lines_read = 0;           // keyword lines of the input file that a parser took

// Parser scratch of IDENTIFICATION_CFL_KEYWORDS.
// cfl_arg_line holds every word of the line, upper-cased, and
// cfl_typed_arg_line the same words as typed; the word arrays keep 24.
inline std::string cfl_keyword, cfl_arg_line, cfl_typed_arg_line;
inline int cfl_nb_arg = 0;
inline latx::barray1<std::string> cfl_arg_string = latx::barray1<std::string>(24);
inline latx::barray1<std::string> cfl_typed_arg_string = latx::barray1<std::string>(24);
inline int cfl_reading_unit = 0;             // the .cfl file being read line by line, 0 for none

// The keyword flags, by the group's first alias; only the names of
// keyword_flag_names are keys.
inline std::map<std::string, bool, std::less<>> keyword;

// Every keyword flag of the calculator: the request of each keyword group
// (named by its first alias), the plot requests of the element-data
// listings, and the requests set by the readers and the settings.
inline constexpr std::string_view keyword_flag_names[] = {
    "2THETA", "ABSENT_HKL", "ANG", "APPLY_OP", "BARY", "BEAM", "CELL", "CHEM", "CONN", "CONT", "CREATE_ACE",
    "CREATE_CEL", "CREATE_CFL", "CREATE_CIF", "CREATE_INS", "CREATE_PAT_PRF", "CREATE_PAT_PRF_OUT", "CREATE_PCR",
    "CREATE_SOLVE", "CREATE_TDW", "CREATE_TIDY", "DATA_DENSITY", "DATA_DENSITY_PLOT", "DATA_NEUTRONS",
    "DATA_NEUTRONS_PLOT", "DATA_RADIUS", "DATA_RADIUS_PLOT", "DATA_WEIGHT", "DATA_WEIGHT_PLOT", "DATA_XRAYS",
    "DATA_XRAYS_PLOT", "DIAG", "DIFF", "DIR_ANG", "DIST", "DIST_", "DIST_DHA", "DIST_PLUS", "D_HKL", "D_STAR", "EDIT",
    "EQUIV", "FCF_FILE", "FILE", "FIND_HKL", "FIND_HKL_LIST", "FRIEDEL", "GEN_HKL", "GEN_SAT", "HEADER", "HELP",
    "HEXA_TWIN", "HEX_RHOMB", "HKL_DIFF", "HKL_NEG", "HKL_POS", "INSIDE", "KEY", "LIST_EXTI", "LIST_SG", "LST_ATOMS",
    "LST_LAUE", "LST_MAT", "MAG", "MAN_EXPERT", "MAN_HTML", "MAT", "MATMUL", "MENDEL", "MENDEL_PLOT", "MERGE", "MONOCLINIC", "MU",
    "NEWS", "NIGGLI", "OBV_REV", "P4P", "PAT_N", "PAT_X", "PAUSE", "PERMUT", "PLANE", "QVEC", "Q_HKL", "READ_CEL",
    "READ_CIF", "READ_FACES", "READ_INS", "READ_NREPORT", "READ_PCR", "READ_TIDY_OUT", "REC_ANG",
    "REF_ABS_CRYSALIS", "REF_APEX", "REF_D8V_CU", "REF_D8V_MO", "REF_DENZO", "REF_EVAL", "REF_KCCD", "REF_SADABS",
    "REF_SUPERNOVA", "REF_X2S", "REF_XCALIBUR", "REPORT", "RESET", "RHOMB_HEX", "RINT", "SEARCH_EXTI",
    "SEARCH_MONO", "SEARCH_SPGR", "SEARCH_TETRA", "SET", "SETTING", "SFAC", "SF_HKL", "SG_ALL", "SG_EXTI", "SG_INFO",
    "SG_SUB", "SHAN", "SHELL", "SHIFT_2TH", "SIR", "SITE_INFO", "SIZE", "SPGR", "STAR_K", "STL", "STRUCT",
    "SUPERCELL", "SYMM", "SYST", "THERM", "THETA", "TRANSLATION", "TRANSMISSION", "TRICLINIC", "TWIN_PSEUDO_HEXA",
    "UB_MAT", "UPDATE", "VER", "WAVE", "WEB", "WRITE_ADP", "WRITE_BEAM", "WRITE_CELL", "WRITE_CHEM", "WRITE_DEVICE",
    "WRITE_QVEC", "WRITE_SG", "WRITE_SUPERCELL", "WRITE_SYM_OP", "WRITE_WAVE", "WRITE_Z", "XRAYS_WAVELENGTH",
    "ZUNIT"};

constexpr bool is_keyword_flag(std::string_view name) {
  for (std::string_view k : keyword_flag_names)
    if (k == name) return true;
  return false;
}

// Modes.
inline bool expert_mode = false, keyboard_input = false, saved_keyboard_input = false;
inline Debug_State debug_state;
inline bool results_output = true, skip_start_menu = true;

// The crystal and experiment.
inline Cell_Record current_cell;
inline bool cell_esd_known = false, ub_matrix_known = false;
// The kind of file the CFL keyword CELL took the cell from: one flag per kind
// (P4P, M50, CIF, INS/RES, X, RMAT, RED), whether a file was read at all, and
// the file name given for that kind. The reader says whether the line goes
// on (the cell echoed and known) or stops (a P4P or M50 file it could not read).
enum Cell_File_Kind { cell_P4P, cell_M50, cell_CIF, cell_INS, cell_X, cell_RMAT, cell_RED, cell_file_kinds };
struct Cell_Source {
  std::array<bool, cell_file_kinds> kind{};
  bool from_file = false;
  bool reader_went_on = false;
};
inline Cell_Source cell_source;
inline std::array<std::string, cell_file_kinds> cell_source_file;
inline std::array<float, 3> current_crystal_size{};
inline float current_wavelength = 0.0f;
// The wavelength as the last WAVE line gave it, and the wavelength that the
// line left once locked to an anode line: the CIF results give the value as
// given while the wavelength stands (negative before any WAVE line).
inline float wavelength_as_given = -1.0f, wavelength_after_given = -1.0f;
inline bool anode_known = false;
inline Beam_Record current_beam;
inline std::array<Anode, 7> anode_table;
inline float LOCK_wave_value = 0.02f;
// The wavelength that the settings' [DEVICE] section set (0 for none: no
// anode, or a wave line of its own, which gives the reports their text and
// the calculator no wavelength), and the anode code of its radiation ("X_MO",
// empty for none). A diffractometer named in the run takes the place of the
// section's, its anode with it, while the wavelength is still the section's.
inline float device_wavelength = 0.0f;
inline bool device_wave_given = false;
inline std::string device_radiation_anode;
// The diffractometer, the data-reduction package and the absorption
// correction of the data that the REF keywords of the run name, each by the
// flag of the last one of its kind given ("REF_APEX", "REF_EVAL",
// "REF_SADABS"), empty while none is: the ones the results CIF states.
inline std::string data_diffractometer, data_package, data_correction;
inline std::string current_space_group_symbol = "ZZZ";
inline latx_crystallographic_symmetry::Space_Group_Type current_space_group;
// The Hall symbol of a CIF whose group is of no tabulated setting (its
// record has no Hermann-Mauguin symbol), whole, and the operators of that
// group: the listings name the group held by it while it has those operators.
inline std::string given_hall_symbol;
inline std::vector<std::string> given_hall_operators;
inline float current_z_unit = 1.0f;
// Z belongs to the structure held: it came with its structure file, or was
// typed with it. A structure file read after it that gives none does not
// inherit it. A Z given in a keyword file read whole is that of the
// structure file the file names, which the run reads after its lines.
inline bool z_unit_of_structure_held = false;
// Z is the 1 that a formula (CHEM) takes for its cell content when no Z is
// given: the number of formula units is not known. A Z given (ZUNIT, a
// structure file's) ends it.
inline bool z_unit_assumed = false;
inline int z_unit_integer = 1;
inline Formula_Record current_formula;
inline int nb_atoms = 0;
inline latx::barray1<Atom_Entry> current_atoms = latx::barray1<Atom_Entry>(1000);
inline int nb_hkl = 0, nb_sf_hkl = 0;
// The SF_HKL entries that the structure-factor listings have given, 1 to it.
inline int nb_sf_hkl_listed = 0;
// The reflections of the HKL lines and, apart, those of the SF_HKL lines.
inline latx::barray1<vec3<float>> hkl_list = latx::barray1<vec3<float>>(500);
inline latx::barray1<vec3<float>> sf_hkl_list = latx::barray1<vec3<float>>(500);
inline vec3<float> current_qvec{};
inline vec3<int> supercell_multipliers{1, 1, 1};
inline bool supercell_pcr = false;
inline int nb_symm_op = 0;
// The operators at the head of the list that a space group or a structure
// file gave, before those of the SYMM lines after them.
inline int nb_group_symm_op = 0;
inline latx::barray1<Symm_Op_Entry> symm_op_list = latx::barray1<Symm_Op_Entry>(200);
inline bool symm_op_as_text = false, symm_op_as_matrix = false;
// Some of the operator lines were generator lines (GENR, GEN): the group is
// the one they generate, not only a list that must already be a whole group.
inline bool symm_op_generators = false;
// The reader of an operator's three component texts ("-x+1/2", "y", "z"):
// its rotation and translation, or false with why the texts are no
// operator. The symmetry module above the shell fills it when it registers
// its handlers; while it is unset the texts are taken as they are.
inline bool (*Symm_Op_Text_Reader)(const std::array<std::string, 3>& texts, mat3<int>& rot, vec3<float>& transl,
                                   std::string& why) = nullptr;
inline std::string current_title;

// Transformations.
inline mat3<float> current_matrix{};
inline int matrix_number = 0;
inline latx::barray1<mat3<float>> matrix_list = latx::barray1<mat3<float>>(39);
inline int user_matrix_count = 0;
inline std::array<std::string, 5> user_matrix_names;
inline bool matrix_integral = false, update_parameters = false;
inline float matrix_determinant = 0.0f;
inline mat3<float> ub_matrix{};
inline vec3<float> translation_vector{};
inline float translation_sign = 1.0f;

// Reflection file and searches.
inline Hkl_File_Record hkl_file;
// The reflection file last written under the current matrix.
inline std::string last_transformed_hkl_file;
inline bool list_every_n_on = false;
inline int list_every_n = 1;
inline std::string fcf_file_name;
inline bool fcf_plot = false, fcf_plot_stl = false;
// Reflection searches: the target or pattern of FIND_HKL and EQUIV, the options
// of the class lists and the names of their output reflection files.
inline vec3<int> hkl_search_target{};
inline std::array<std::string, 3> hkl_search_text;
inline bool hkl_search_pattern = false, hkl_search_EQUIV = false, hkl_search_FRIEDEL = false;
inline bool HKL_POS_OUT = false, HKL_POS_WRITE = false, HKL_NEG_OUT = false, HKL_NEG_WRITE = false;
inline bool ABSENT_HKL_ALL = false, ABSENT_HKL_OUT = false, ABSENT_HKL_WRITE = false;
inline bool hkl_list_OUT = false, hkl_list_WRITE = false, hkl_list_SUPPRESS = false;
// The connectivity command: its atom or species, excluded ligands, distance
// window and options. The window where a line gives none is the settings'
// d_min_a and d_max_a, held here.
inline std::string CONN_label, CONN_species, CONN_excluded, CONN_type;
inline float CONN_dmin_default = 0.5f, CONN_dmax_default = 3.0f, CONN_dmin = 0.5f, CONN_dmax = 3.0f;
inline bool CONN_ALL = false, CONN_ALL_species = false, CONN_SELF = false, CONN_ANG = false, CONN_CONDENSED = false,
            CONN_NO_X = false, CONN_BVS = false, CONN_SHAPE = false, CONN_VOL = false;
// The Cartesian frame of the cell record: its letter, which chooses it, and
// the axes it names, x // a (A) or z // c (C).
inline std::string cartesian_frame_text = "Ax // a";
// The frame of the letter A or C, however it is chosen (CART_, SHAPE_, the settings).
inline void choose_cartesian_frame(char letter) { cartesian_frame_text = letter == 'C' ? "Cz // c" : "Ax // a"; }
inline std::string cartesian_frame_label() { return cartesian_frame_text.substr(1); }
// Criteria of the monoclinic and tetragonal setting searches.
inline float mono_delta_max = 2.5f, mono_ratio_Rint = 0.2f;
inline float tetra_delta_max_parameters = 0.5f, tetra_delta_max_angles = 2.5f, tetra_ratio_Rint = 0.2f;
inline std::array<std::string, 2> hkl_diff_files;
// The I/sigma factor and the intensity threshold of the searches, the
// settings' i_sig and threshold, which the searches' arguments replace; the
// <I_odd>/<I_even> criterion of SEARCH_EXTI, which each of its lines gives.
inline float i_sig = 3.0f, threshold = 0.03f, exti_threshold = 0.03f;
// The I/sigma that a request line gives, kept with its request, so that a
// keyword file read whole runs each request with its own line's number; a
// line that gives none runs with the i_sig held.
struct Request_I_sig {
  float value = 0.0f;
  bool given = false;
  float operator()() const { return given ? value : i_sig; }
};
inline Request_I_sig exti_i_sig, spgr_i_sig, hkl_list_i_sig, hkl_pos_i_sig, hkl_neg_i_sig, absent_i_sig;
// ALL of SEARCH_EXTI and of FIND_HKL_LIST: every reflection takes part.
inline bool exti_all = false, hkl_list_all = false;
inline std::string crystal_system_text = "?";
// The crystal system of a RINT line of a keyword file read whole, whose group
// its Rint step takes for itself; empty when the line names none. (Typed, the
// system makes its group the current one at once.)
inline std::string rint_crystal_system;
// The space-group symbol found in data-collection files ("?" while unknown) and
// the options of the space-group check, before any SEARCH_SPGR line those that
// a line without options sets while no group is known: the tetragonal search
// tries every group of the system, primitive ones too.
inline std::string data_SG_symbol = "?";
inline bool SG_search_get = false, SG_search_non_P = true, SG_search_all = true, SG_search_centred_only = false;
inline int exti_rule = 0;
inline int shell_count = 0, sort_count = 0;
inline latx::barray1<Shell_Request> shell_requests = latx::barray1<Shell_Request>(100);
inline latx::barray1<Shell_Request> sort_requests = latx::barray1<Shell_Request>(100);
inline bool hkl_theta_computed = false;

// Requests of the calculation keywords.
inline Hkl_Generation hkl_generation;
// The 2theta range of the simulated X-ray pattern, the settings' X_pattern_xmin
// and X_pattern_xmax, which PDP asks for. The settings lie above the shell:
// they fill it when they register their handlers.
inline void (*X_Pattern_Range)(float& x_min, float& x_max) = nullptr;
inline Space_Group_List_Options sg_list_options;
inline Label_Pair_List distance_requests, difference_requests;
// The angles of three atoms (the fourth label "ZZZ") or between two bonds.
inline int angle_count = 0;
inline latx::barray1<std::array<std::string, 4>> angle_labels = latx::barray1<std::array<std::string, 4>>(500);
inline Vector_Pair_List direct_angle_requests, reciprocal_angle_requests;
inline int plane_count = 0, centroid_count = 0;
inline latx::barray1<std::array<std::string, 3>> plane_labels = latx::barray1<std::array<std::string, 3>>(500);
inline latx::barray1<std::vector<std::string>> centroid_labels = latx::barray1<std::vector<std::string>>(100);
inline std::array<float, 3> shift_2th{};
inline std::map<std::string, Value_List> hkl_value_lists;  // STL, D_HKL, D_STAR, Q_HKL, THETA, 2THETA
// The commands of the SYST lines, each a text for the command interpreter:
// the one of the line run at once, or those of a keyword file read whole in
// the order of its lines.
inline std::vector<std::string> system_commands;
// The THERM keyword: its kind word (BISO, UISO, U_IJ, B_IJ, BETA ...), its
// values and whether they are in the SHELX order 11 22 33 23 13 12.
inline std::string therm_kind;
inline int therm_count = 0;
inline std::array<float, 20> therm_values{};
inline bool therm_shelx_order = false;
// Arguments the element-data handlers read after the keyword file: the
// DATA_NEUTRONS words (isotope labels, PLOT, PLOT_ALL) and the TRANSMISSION
// distances (mm).
inline std::vector<std::string> data_neutrons_arguments;
inline std::vector<float> transmission_distances;
inline int mendel_count = 0;
inline std::vector<std::string> mendel_elements;  // 1 to mendel_count at 0 to mendel_count - 1
// The keyword list: the names of the keywords, each once (LST_ and LIST_
// forms of five of them), that KEYS lists and the whole help walks. A help
// request for keyword_count topics is the whole list.
inline constexpr int keyword_count = 161;
inline int help_topics_count = keyword_count;
inline std::array<std::string, keyword_count> help_topics;
inline std::array<bool, keyword_count> keyword_selected{};
inline std::array<std::string, keyword_count> keyword_names;

// Files named by the keywords and the command line.
inline std::string CIF_file_name, INS_file_name, PCR_file_name, CEL_file_name, faces_file_name,
    TIDY_out_file_name, P4P_file_name, edit_file_name, web_address, input_file_name;
// The structure file whose structure is held, the last read whole, and its
// kind ("CIF", "INS", "PCR", "CEL"); the outputs named from the input take
// it. A file refused leaves it as it was.
inline std::string structure_source_name, structure_source_kind;
// The control file named before a READ_PCR line and whether it was read: a
// file of that line that is refused puts them back.
inline std::string PCR_file_name_before;
inline bool READ_PCR_before = false;
inline bool input_file_given = false, input_is_ins = false, input_is_pcr = false, input_is_cfl = false,
            input_is_cif = false;
// The CIF for PyMOL of every structure file read, asked for by the settings
// (create_CIF_PYMOL) or the command line (PYMOL); and whether the structure
// file being read gets one: asked so, or by the word PYMOL on its line.
inline bool CIF_PYMOL_asked = false;
inline bool create_CIF_PYMOL = false;

// Options of the output and request keywords, recorded for their handlers.
struct Viewer_File_Options {
  bool poly = false, mole = false, no_h = false, run = false;  // CREATE_TDW
};
inline Viewer_File_Options viewer_file_options;
struct Atom_List_Options {
  bool cartesian = false, in_angstrom = false;  // LST_ATOMS
};
inline Atom_List_Options atom_list_options;
inline bool adp_details = false;                 // WRITE_ADP DETAILS
inline bool HKL_POS_ALL = false, HKL_NEG_ALL = false;
inline std::string user_matrix_request = "?";    // USER_MAT $name
// SET: the editor, browser and PDF LaTeX programs named on the command line.
struct External_Applications {
  std::string editor, browser, pdflatex;
};
inline External_Applications external_applications;
// REPORT: the CIF it is made from and its forms. Each REPORT line chooses
// one form, html unless it names TXT (text) or LATEX; long_ is the long table.
inline std::string report_cif_name = "archive.cif";
struct Report_Options {
  bool long_ = false, text = false, LaTeX = false, html = false;
};
inline Report_Options report_options;
inline bool write_symm_op_shelx = false, write_symm_op_one_line = false;
// SITE_INFO: the PCR and magnetic forms and the atoms asked for.
struct Site_Info_Request {
  bool pcr = false, mag = false, all_atoms = true;
  int count = 0;
  std::array<std::string, 500> labels;
};
inline Site_Info_Request site_info_request;
// The THERM type words and whether they come in the SHELX order.
struct ADP_Input_Type {
  bool u_iso = false, b_iso = false, u_ij = false, b_ij = false, beta_ij = false, anisotropic = false;
};
inline ADP_Input_Type adp_input_type;
// The guide opened in the browser once written: BROWSE after MAN_HTML, in a
// keyword file or typed, or the command line's HTML_BROWSE.
inline bool html_browse = false;
inline bool nreport_browse = false, q_peaks = false;
// The diffractometer's report that READ_NREPORT reads.
inline std::string nreport_file_name = "nreport.html";
inline std::string news_selection = "all ";
inline bool monoclinic_out = true;
inline int twin_law = 1;
inline std::string shannon_element = std::string(4, ' '), magnetic_element = std::string(4, ' ');
inline bool write_cell_cartesian = false;
inline std::string PYMOL_CIF_file_name;
// The lattice letter of the cell read from a P4P file, "?" when none was read.
inline std::string P4P_lattice_letter = "?";

// Failures a batch run ends with: input errors and calculations not available yet.
inline int input_errors = 0;
inline int unavailable_calls = 0;
// The keyword line being read: its file and its number there (0 for a typed
// line), which the messages on its values name.
inline std::string reading_file;
inline int reading_line = 0;
// A keyword file is being read whole, its keywords to be run after it by
// run_keywords, which reads the structure files of its READ_CIF and READ_INS
// lines first.
inline bool keyword_file_read_whole = false;
// Where a WAVE or BEAM line of the keyword file read whole gave the
// wavelength ("w.key, line 3"; empty for none): it wins over the wavelength
// of the structure file that run_keywords reads, wherever the line stands,
// since the order of the lines of such a file does not matter.
inline std::string wavelength_line_read_whole;
// The file read whole is a keyword file (not the calculator's lines of a
// SHELX file, whose CREATE_ lines its conversions run).
inline bool keyword_file_in_fixed_order = false;
// The files that the settings' create_ switches ask for, of a keyword file
// read whole: written once run_keywords has read its structure files and run
// its requests, as the lines of a file run line by line are run before them.
inline bool switch_files_after_run = false;
// Where the cell in use was given ("pbso4.cfl, line 3"; empty for a typed line),
// which the refusal of a cell that makes no cell names.
inline std::string cell_place;
// The results CIF (tabulon.cif) could not be written: said once, and never announced.
inline bool results_CIF_refused = false;
// The start menu has been entered: a session at the keyboard, whose normal
// stops (the menu's 0, a typed XX or QUIT) end in success whatever commands
// it refused on the way.
inline bool menu_session = false;

// Capacity of the reflection arrays: 500000, lowered by the settings file.
inline int hkl_reflections = 500000;
// The expert setting that keeps the connectivity command's scratch listing.
inline bool keep_nexdist = false;

// The atoms of the complete orbits that the site-information command lists
// (appended at each of its runs, emptied by a reset): the atoms of the whole
// cell, which the supercell takes when there are any.
struct Orbit_Atom {
  vec3<float> x{};
  std::string label = std::string(8, ' ');
  std::string type = std::string(4, ' ');
};
inline std::vector<Orbit_Atom> orbit_atoms;

// The faces that bound the crystal: Miller indices and distances (read by the
// file importers, used by the transformations).
inline int nb_faces = 0;
inline std::array<std::array<int, 3>, 100> face_hkl{};
inline std::array<float, 100> face_dist{};

// The command line named ARCHIVE.CIF: an existing archive is completed, and
// whether the completed archive has been written (none is announced else).
inline bool archive_mode = false, archive_written = false;
// Whether the archive CIF embeds the reflection file (the settings' value,
// which NO_HKL or INCLUDE_HKL on the command line overrides). The settings
// lie above the shell: the CIF output module fills it when it registers its
// handlers; while it is unset the archive has no reflection file.
inline bool (*Include_HKL_File)() = nullptr;

}  // namespace calc_state

#endif
