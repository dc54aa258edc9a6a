// The reflection-file analysis of the calculator tabulon: the reflection
// arrays of the current single-crystal reflection file and everything computed
// from them. Reflections are numbered from 1; only 1..n_ref are meaningful.
// Arithmetic is single precision.
#ifndef CALC_REFLECTIONS_H
#define CALC_REFLECTIONS_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "calc_state.h"
#include "latx_bounded_array.h"

namespace calc_reflections {

// Reads the header items of a CIF import file on the unit (wavelength, cell,
// orientation matrix, crystal system, measurement values, group symbol) and
// positions it at its first reflection row, telling whether the rows carry
// direction cosines: the file-import module, which owns the CIF item readers,
// fills it when it registers its handlers.
inline bool (*Cif_Import_Header_Reader)(int unit, bool& cosines) = nullptr;

// Reads a file as a CIF into the current structure, with the reader's
// listing: the cell of an .fcf file. The file-import module fills it.
inline void (*Cif_Structure_Reader)(const std::string& file) = nullptr;

// Writes a one-pattern plot file of the kind and starts the plotter on it: the
// atomic-data module, which owns the plot-file writer, fills it when it
// registers its handlers (no plot is written while it is empty).
inline void (*Plot_File_Writer)(const std::string& file, const std::vector<float>& x, const std::vector<float>& y,
                                const std::vector<std::string>& comments, int n, std::string_view kind) = nullptr;

// ------------------------------------------------------ reflection arrays

// Capacity of the reflection arrays; a settings value may only lower it.
inline int& hkl_reflections = calc_state::hkl_reflections;
inline int n_ref = 0;
inline int n_ref_2sig = 0, n_ref_3sig = 0, n_ref_neg = 0;
inline int n_ref_selected = 0, n_ref_excluded = 0;

// Per reflection (1..capacity).
inline latx::barray1<int> h, k, l, code, HKL_good;
inline latx::barray1<float> F2, F2c, sig_F2, sinTheta_lambda, d_hkl, Theta_hkl, I_sigma, I_;
inline latx::barray1<std::string> HKL_string, HKL_line;  // 42 and 256 characters
inline latx::barray2<int> HKL_flag;                      // (reflection, 1..3)
inline latx::barray2<float> cos_dir;                     // (reflection, 1..6)
inline latx::barray1<char> HKL_search_ok;                // a logical per reflection

// State of the file held (whether the arrays hold HKL_file is the shell's
// read_done flag of the reflection-file record, cleared by FILE).
inline bool file_read_ok = false;
inline std::string HKL_SHELX_file;
inline bool cos_dir_available = false, theta_computed = false, hkl_sorted_by_theta = false;
inline std::array<std::string, 10> import_report;
inline int import_report_count = 0;
// The title, format and wavelength lines that head an .int file read.
inline std::array<std::string, 3> int_header;
// The last internal agreement factor in percent, and the mean values of the
// reflections of the last search.
inline float search_Rint = 0.0f;
inline float search_mean_F2 = 0.0f, search_wmean_F2 = 0.0f, search_mean_sig = 0.0f, search_mean_F2_sig = 0.0f;

// Plot arrays (1..n).
inline latx::barray1<float> PGF_data_X, PGF_data_Y;
inline latx::barray1<int> PGF_data_h, PGF_data_k, PGF_data_l;
inline latx::barray1<std::string> PGF_data_string;

// Extinction-rule search.
inline std::array<std::string, 67> exti_rule_text;  // 1..66
inline int exti_n_even = 0, exti_n_odd = 0;
inline float exti_sum_even = 0.0f, exti_sum_odd = 0.0f, exti_mean_even = 0.0f, exti_mean_odd = 0.0f;
inline float exti_ratio = 0.0f;

// ------------------------------------------------------------- routines

// Allocates every reflection array at the capacity (freed first).
void allocate_HKL_arrays();
void deallocate_HKL_arrays();
void allocate_PGF_arrays(int n);
void deallocate_PGF_arrays();

// 1/d^2 of a reflection from a, b, c, alpha, beta, gamma.
float calcul_stl_from_cell(float hr, float kr, float lr, const std::array<float, 6>& cell);
// Appends one reflection: counts, NEG option, sigma floor, d, stl, theta, label.
void CHECK_HKL(int hi, int ki, int li, float& f2, float& sigma, int code_i, const std::array<float, 6>& cosines);
// sin(theta)/lambda, d and theta of every reflection held.
void calcul_theta();
// sin(theta)/lambda and d of every reflection held from the current cell, and
// theta when the wavelength is known.
void angles_from_cell();

// Reads HKL_file into the arrays; "out" prints the summary.
void READ_DATA_FILE(bool& read_ok, std::string_view mode);
// Reads the file once and carries out the SORT ("sort") or SHELL ("shell") requests.
void READ_AND_SORT_HKL(std::string_view run_word, std::string_view output_word);
// Reorders every per-reflection array by an index of a key ("+" increasing, "-" decreasing).
void SORT_ARRAYS(std::string_view mode, std::string_view direction, const latx::barray1<int>& index,
                 latx::barray1<float>& key, std::string_view output_word);
// Writes reflection i to the open sorted file; false, writing nothing, when
// a value of it does not fit the columns of the file's layout.
bool write_sorted_reflection(int i);

// Statistics of the file held.
void test_ratio_I_sig();
void stat_repartition_sintheta_lambda();
void stat_repartition_theta();
void stat_repartition_d_hkl();

// The FCF_FILE command: R1 and wR2 of an .fcf file.
void READ_FCF_FILE();
// The HKL_DIFF command: differences of two reflection files into HKL_diff.hkl.
void calcul_HKL_diff();

// Searches of given reflections and of reflection classes.
void search_hkl();
void calcul_Rint();
void search_HKL_equiv();
// mode "POS", "NEG" or "ABSENT".
void search_hkl_F2(std::string_view mode);
void search_HKL_list();

// The 33 reflection rules and their search.
void set_exti_rules_table();
void search_HKl_exti(int rule, bool all, float i_sig);
void write_HKL_exti(int rule);
void search_exti();
void list_exti_rule();

// Internal agreement, merging ("merge"), completeness and Friedel pairs.
void calcul_global_Rint(std::string_view mode, std::string_view output);
void calcul_completude(int n, int n_found, std::string_view output);
void get_Friedel_pairs_number();
void count_independent_reflections(int& n_groups, int& n_groups_2sig, bool friedel);

// The setting searches: the monoclinic angle and the tetragonal axis.
void search_monoclinic_cell();
void search_tetragonal_cell();

// The space-group check from the absences and the agreement count.
void search_SPGR(std::string_view output);
// The group of an entry of the space-group table as the space-group check
// tries it, from the entry's whole Hall symbol; false when none is built.
bool table_group(int entry, latx_crystallographic_symmetry::Space_Group_Type& group);
void get_numref_SPG();

// Registers the handlers of this module with the shell.
void register_reflection_handlers();

}  // namespace calc_reflections

#endif
