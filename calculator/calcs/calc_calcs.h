// Crystallographic calculations of the calculator tabulon on the current
// operators, cell and reflections: the two forms of a symmetry operator (texts
// and matrices) and the conversions between reciprocal-space quantities.
#ifndef CALC_CALCS_H
#define CALC_CALCS_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "calc_state.h"
#include "latx_math_3d.h"

namespace calc_calcs {

// The SHELX LATT number of the current group: the file-export module, which
// owns it, fills this when it registers its handlers.
inline int (*SHELX_Lattice_Number)() = nullptr;

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ------------------------------------------------------ operator texts

// Reads the texts of every operator of the current operator list into its
// rotation and translation (the texts themselves are left unchanged).
void get_op_mat();
// Reads one operator: each of the three texts is normalised in place (blanks
// removed, lower case) and read into row i of R and t(i).
void read_symm_op_components(std::array<std::string, 3>& texts, mat3<float>& R, vec3<float>& t, int length = 12);
// R(row, j) = coefficient of the letter ("x", "y" or "z") in the text.
void read_symm_op_coefficient(std::string_view text, int row, char letter, mat3<float>& R, int length = 12);
// t(row) = translation of the component text, once its letter terms are removed.
// False when the rest is not a number (t(row) is then 0).
bool read_symm_op_translation(std::string_view text, int row, vec3<float>& t, int length = 12);
// One operator of a space group from its three component texts: each a sum
// of x, y, z terms and a translation, the rotation of determinant +1 or -1;
// false, with why not, for texts that are no such operator.
bool read_symm_op_text(const std::array<std::string, 3>& texts, mat3<int>& rot, vec3<float>& t, std::string& why);
// Removes from the text the term whose letter stands at position (1-based; 0: none).
void remove_symm_op_term(std::string& text, int position, int length = 12);
// The three texts (12 characters each, blank-padded) of the operator (R, t).
void decode_symm_op_string(const mat3<float>& R, const vec3<float>& t, std::array<std::string, 3>& texts);
// Writes the texts of every operator of the current operator list from its matrices.
void get_op_text();
// With no space group given, the SYMM lines read that are a whole group (the
// identity among them, every product of two of them among them, modulo whole
// cells) made the current space group, its operators the current list; true
// when they were. Lines that make no group stay operators to list and apply.
bool take_group_of_symm_lines();

// ------------------------------------------- reciprocal-space values

// Prints, for every value of the list of the code ("STL", "DHKL", "DSTAR",
// "QHKL", "THETA" or "2THETA"), the corresponding values of the other
// quantities; θ and 2θ need the wavelength.
void X_space_calculation(std::string_view code);

// ------------------------------------------------ transformation matrices
// Row i of the current matrix M gives new axis i in the old axes; indices
// transform as h' = M h, fractional coordinates as x' = Q x with Q = (M^-1)^T.

// Labels of the 39 list entries (34 built in, 5 user slots).
inline std::array<std::string, 39> matrix_labels;
// M^-1 and Q of the last successful inversion of M.
inline mat3<float> matrix_inverse{}, matrix_inverse_transposed{};
// The cell after the last transformation: a b c alpha beta gamma, and esds of a b c.
inline std::array<float, 6> new_cell{};
inline std::array<float, 3> new_cell_esd{};
// Whether new cells are printed: MONOCLINIC NO_OUT clears it as its parser
// reads the line, so that in a keyword file run in its fixed order the
// transformations that run before the listing print none either.
inline bool& cell_output = calc_state::monoclinic_out;
// The atoms' coordinates after the last transformation.
inline std::array<vec3<float>, 1000> transformed_coords{};

float determinant_3x3(const mat3<float>& A);
mat3<float> cofactor_matrix_3x3(const mat3<float>& A);
mat3<float> transpose_3x3(const mat3<float>& A);
vec3<float> matrix_times_vector_3x3(const mat3<float>& A, const vec3<float>& v);
mat3<float> matrix_product_3x3(const mat3<float>& A, const mat3<float>& B);
// Fills the 34 built-in entries and resets the 5 user slots to the identity.
void set_transformation_matrices_list();
// det, M^-1 and Q of the current matrix; false (with a message) when singular.
bool get_matrice_inverse_transposee();
void write_matrice();
void write_list_matrice();
// The label of entry k of the list (1 to 39): a user matrix by the label its
// settings line gives it ("#35: a+b first"), else its own.
std::string matrix_label(int k);
// The user matrices of the settings file, as write_list_matrice lists the entries.
void write_user_matrices();
// The current cell, reflections and atoms under the current matrix.
void transf_cell_parameters();
void transf_hkl();
void transf_coord();

// --------------------------------------------- settings and twin listings

// The new cells of list entries 27 and 28 of the last MONOCLINIC.
inline std::array<std::array<float, 6>, 8> monoclinic_cells{};
// Set while a listing below runs: each of its matrices is applied to the
// same current cell, which transf_cell_parameters then leaves as it is.
inline bool setting_listing_running = false;
void transf_triclinic();
void transf_monoclinic();
void twin_hexa();
void twin_pseudo_hexa();
void permutation_abc();
void trasnf_rhomb_to_hex();
void transf_hex_to_rhomb();

// ------------------------------------------- reflection files and faces

// The current reflection file under the current matrix: base_trans.HKL, and
// with a fractional matrix the files of whole and fractional new indices.
void transf_HKl_file();
// The crystal faces under the current matrix, in a new faces file.
void transf_faces();
// Twin law of OBV_REV: 1 twofold axis along c, 2 along a - b.
inline int obverse_reverse_twin_law = 1;
// Obverse and reverse classes of the reflection file, and its HKLF 5 twin file.
void twin_obverse_reverse();

// ------------------------------------------------------------ Niggli cell

// The reduced cell of the last NIGGLI and the matrix from the current cell to it.
inline std::array<float, 6> niggli_cell{};
inline mat3<float> niggli_matrix{};
// Reports the Niggli cell of the current cell, which it leaves unchanged.
void Niggli_cell_LATX();

// ------------------------------------------------- displacement parameters

// Whether the full principal-axes listing is printed (WRITE_ADP DETAILS; THERM sets it).
inline bool adp_details = false;
// Whether the THERM values are anisotropic (U_ij, B_ij or beta_ij).
bool therm_is_anisotropic();
void calc_therm_iso();
void calc_therm_aniso();
// Eigenvalues (A2) of the tensor given as the THERM kind in the THERM order,
// the non-positive-definite message, and with print the full listing. The
// THERM kind counts as beta_ij afterwards.
void write_ADP_principal_axes(std::array<float, 6> values, vec3<float>& eigen, std::string& message, bool print);
// Eigenvalues and eigenvectors of the current matrix.
void diag_matrice();

// ------------------------------------------------ space-group information

// Rebuilds the current space group from its symbol, reports on it by the
// SG_INFO, SG_ALL and SG_EXTI flags and installs its general positions as the
// current operator list.
void SPACE_GROUP_INFO();
bool check_enantiomorphic_space_group(int number);
// The 65 Sohncke groups.
bool check_chiral_space_group(int number);
bool check_polar_point_group(std::string_view point_group);
void check_hkl_permutability(int number);
// The SHELXL instruction that inverts a structure in the group (29 characters).
std::string get_MOVE_string(int number, std::string_view setting);
// The reduced operators of the current group with their symbols and translations.
void WRITE_SYMM_OP_REDUCED_SET();
// The current group's operators rewritten in the axes of the current matrix,
// and the group they generate made current when the library identifies it.
void find_new_group();
// The operators of the current space group as the current operator list
// (texts and matrices).
void install_current_group_operators();
// The operators of the group last installed that the operator list, of 200
// entries, could not hold; 0 when it holds them all or no longer holds that
// group.
int group_operators_not_held();
// The operator list is that of SYMM lines alone, which are the operators of g
// (each of its operators one of the lines, translations modulo whole cells).
bool symm_lines_are_group(const latx_crystallographic_symmetry::Space_Group_Type& g);
// The operators of the group of the current symbol, which the SPGR line
// found to be one, as the head of the list, the SYMM operators behind them kept.
void install_group_of_symbol();
// The operator texts of the last find_new_group.
inline std::vector<std::string> new_group_op_texts;
// For a group of one of the settings that have two origin choices, its
// Hermann-Mauguin symbol with the choice written out (P 4/n:1, P 4/n:2),
// which every reader takes for that choice (the symbol alone, or the
// number, names one or the other by the reader's own rule); empty for
// another group.
std::string origin_choice_symbol(const latx_crystallographic_symmetry::Space_Group_Type& g);

// ------------------------------------------- space-group and Laue lists

// The Laue class table of the last LST_LAUE (48 characters a row).
inline std::array<std::string, 14> laue_class_table;
// True when the lattice letter (first character of the symbol) is selected.
bool match_lattice_letter(std::string_view symbol);
// True when the text names a selected Laue class.
bool set_Laue_class_flag(std::string_view laue_class);
// One line per group first..last that passes the LIST_SG filters; the
// counters count the enantiomorphic, chiral and polar groups met. Leaves the
// last group tried in the current space-group record.
void write_space_group(int first, int last, int& n_enantio, int& n_chiral, int& n_polar);
void list_space_groups();
void list_Laue_classes();

// ----------------------------------------------------- reflection lists

struct Generated_Reflection {
  vec3<int> h{};
  int mult = 0;
  float s = 0.0f;  // sinθ/λ
};
// The reflections of the last GEN_HKL, by increasing sinθ/λ.
inline std::vector<Generated_Reflection> generated_reflections;
// Lists the reflections of the current group in the GEN_HKL range; with
// atoms and a wavelength, their structure factors and intensities.
void generate_HKL();
// Room for the reflections up to sinθ/λ = s_max in the current cell: the
// library's estimate for the whole sphere with a floor, so that a narrow
// shell at low angle, whose estimate rounds to nothing, still holds all of
// its reflections.
int reflection_capacity(float s_max);

// One reflection of the structure-factor stage.
struct Structure_Factor_Line {
  vec3<int> h{};
  int mult = 0;
  float s = 0.0f, f = 0.0f, phase = 0.0f, a = 0.0f, b = 0.0f;
  float two_theta = 0.0f, lp = 0.0f, intensity = 0.0f, relative = 0.0f;  // 2θ range only
};
inline std::vector<Structure_Factor_Line> sf_reflections;
void calcul_LP_Xrays(float two_theta, float& lp);
void calcul_LP_neutrons(float two_theta, float& lp);
// Structure factors of the reflections in s_min..s_max (Friedel's law applied),
// with 2θ, LP and m |F|^2 LP for a 2θ range.
void structure_factor_stage(float s_min, float s_max, int max_reflections);

// ------------------------------------------------------ operator listings

// Geometric kind of the operator (64 characters) by its rotation and the
// screw or glide part of its translation: "Identity", "Inversion", "Pure
// rotation", "Rotoinversion" (a mirror among them), "Pure translation",
// "Screw axis", "Glide plane" or "No valid symmetry operation" (determinant
// neither 1 nor -1).
void classify_symm_op(std::string& kind, const mat3<float>& R, const vec3<float>& t);
// Every operator of the current list with its kind, matrix and formulas.
void write_symm_op_mat();
// The SHELX lattice number and SYMM texts of a group (the library's rule).
using latx_crystallographic_symmetry::shelx_lattice_number;
using latx_crystallographic_symmetry::shelx_symm_operators;
// The LATT and SYMM cards of the current group.
void write_SHELX_symm_card();
// The reduced operators of the current group on one line, separated by ";".
void write_symm_on_one_line();
// The distinct vectors R k of the propagation vector under the current operators.
void star_K();

// ------------------------------------------------------------ PM2K file

inline constexpr int pm2k_unit = 42;
// Creates PM2K_hkl.inp with the wavelength and the cell block of the current phase.
bool open_PM2K_file();
// The addPeak call of reflection n; r is I/Imax, negative for no intensity.
std::string PM2K_addPeak_line(int n, const vec3<int>& h, float r);
// Writes it when the file is open.
void write_PM2K_addPeak(int n, const vec3<int>& h, float r);
// Ends and closes the file, when open, and says so.
void close_PM2K_file();

// --------------------------------------------- structure factors of SF_HKL

// The printed lines of the last SF_HKL (2θ only with a wavelength).
inline std::vector<Structure_Factor_Line> sf_hkl_reflections;
// Structure factors of the SF_HKL reflections, each from a band of generated
// reflections around its sinθ/λ.
void calcul_SFAC_hkl();

// ------------------------------------------------------ powder patterns

// The files and points of the last simulation.
inline std::string pattern_xy_name, pattern_prf_name;
inline std::vector<float> pattern_y;
// Pseudo-Voigt width and Lorentzian fraction from the Gaussian and Lorentzian widths.
void calcul_TCH_profile(float hg, float hl, float& h, float& eta);
// Simulates the pattern of the reflections (2θ and intensities) on the grid
// tt_min, tt_min + step, ... below tt_max; "x" for X-rays, else neutrons.
void create_diffraction_pattern(std::string_view letter, float lambda, float tt_min, float tt_max,
                                const std::vector<Structure_Factor_Line>& reflections);

// ------------------------------------------------------ atom translation

// Brings each coordinate into [0, 1) as written with the given decimals: whole
// cells off, and a value that rounds to 1 there taken as 0.
void reduce_coord_to_cell(vec3<float>& x, int decimals);
// x' = t + s x for every atom (TRANSLATION t1 t2 t3 [s]).
void transl_coord();
// Brings every atom into the unit cell and lists the atoms.
void inside_unit_cell();

// --------------------------------------------------- cell metric helpers

// Columns: Cartesian components of a, b, c (z along c, y in the b-c plane).
void orthogonalisation_matrix(const vec3<float>& lengths, const vec3<float>& angles, mat3<float>& A);
void metric_tensor(const vec3<float>& lengths, const vec3<float>& angles, mat3<float>& G);
// Ainv = A^-1 with flag 0; flag 1 (Ainv untouched) when |det A| < 1e-8.
void inverse_3x3_with_flag(const mat3<float>& A, mat3<float>& Ainv, int& flag);
// The last Cartesian vector A v of cartesian_vector_length.
inline vec3<float> last_cartesian_vector{};
void cartesian_vector_length(const mat3<float>& A, const vec3<float>& v, float& length);
void matrix_times_vector(const mat3<float>& A, const vec3<float>& v, vec3<float>& w);
float dot_product_3(const vec3<float>& u, const vec3<float>& w);
// exp(-mu t) of a plate of thickness t.
float transmission_factor(float mu, float t);

// ------------------------------------------------------- site symmetry

using Generated_Atom = calc_state::Orbit_Atom;
// The orbit positions listed by SITE_INFO, appended at each call (at most
// max_generated_atoms; the rest are not kept).
inline constexpr std::size_t max_generated_atoms = 192000;
inline std::vector<Generated_Atom>& generated_atoms = calc_state::orbit_atoms;
// The site multiplicity of each atom, by atom number, from its last SITE_INFO.
inline std::vector<int> site_multiplicities;
// The labels SITE_INFO asks for (6 characters; none: every atom).
inline int site_info_count = 0;
inline std::array<std::string, 100> site_info_labels;
// Site multiplicity and occupancy, site operators, orbit, control-file lines
// ("pcr", "pcr_mag") and ADP constraints of the selected atoms.
void GET_SITE_INFO(std::string_view mode);
// The site multiplicity of a position in the current space group.
int GET_SITE_MULTIPLICITY(const vec3<float>& x);

// ------------------------------------------------------ SYMM and APPLY_OP

// R x + t of the atom under the operator (both numbered from 1).
vec3<float> transform_atom_position(int atom, int op);
// Every operator applied to every atom, listed (no reduction into the cell).
void apply_symm();
// APPLY_OP: apply_symm, or the want of atoms or operators said as a request refused.
void apply_op_request();
// Completes the other form of every operator and applies them when asked.
void decode_sym_op();

// Registers the handlers of this module with the shell.
void register_calcs_handlers();

}  // namespace calc_calcs

#endif
