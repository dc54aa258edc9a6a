// The pair distribution function of crystal structures: the job file with
// its pattern and phase blocks, the phases prepared for the calculation (U
// displacement parameters, site fractions, super-cell atoms, formula, mean
// scattering weights, number density), the pair tables, G(r) as a sum of
// unit-area Gaussians over atom pairs with damping and termination, the pair
// histogram, the output files, and the further operations on one pattern and
// one phase: readers of observed G(r) files and data tables, the update of
// G(r) from stored pair codes, a sum of Gaussians, the sine Fourier transform
// of Q-space data and the writer of a new job file.
//
// G(r) = (1 / N r) sum_pairs w_ij g(r - r_ij; H_ij) - 4 pi rho0 r, with g the
// unit-area Gaussian of full width at half maximum H,
// g(x; H) = (0.93943727 / H) exp(-(2.7725887 / H^2) x^2).
//
// Texts keep their declared widths, blank-padded; reals are single precision.
// Every array declared with bounds counts from 1. All state is module-level
// and lives to the end of the program; a failure of the reader is reported
// through the structure-file module's error state.
#ifndef RADIOG_PDF_H
#define RADIOG_PDF_H

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_structure_files.h"

namespace radiog_pdf {

using latx_atoms::Atom_List_Type;
using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_structure_files::File_List_Type;

inline constexpr int MAX_PATTERNS = 10;
inline constexpr int MAX_PHASES = 20;
inline constexpr int Max_Species = 20;  // entries of a chemical formula
// What a job may ask for: points of the r grid, atoms of a super-cell, and
// atom pairs examined (pair-list atoms times lattice vectors searched).
inline constexpr int Max_PDF_Points = 1000000;
inline constexpr int Max_SC_Atoms = 1000000;
inline constexpr double Max_Pair_Search = 2.0e9;

// ----------------------------------------------------------------------- types

// One pattern of a job: the settings of its block and its point arrays.
struct PDF_Pattern {
  std::string title = std::string(180, ' ');
  std::string pdf_file = std::string(140, ' ');    // observed G(r) file; the run puts the job code here
  std::string pdf_format = std::string(140, ' ');
  int npoints = 0;                                 // points of r, gobs, gcalc, sigma
  int radiation = 0;                               // 0 X-rays, 1 neutrons
  float weight = 1.0f;
  std::array<float, 3> modif{0.95f, 10.0f, 0.0f};  // modification-function parameters
  float qbroad = 0.0f, qdamp = 0.0f, qmax = 0.0f;  // inverse angstroms
  float rmin = 0.0f, rmax = 0.0f, dr = 0.0f;       // angstroms
  float gobs_min = 0.0f, gobs_max = 0.0f;
  float scalef = 1.0f;
  float gobs_abs_sum = 0.0f;
  latx::barray1<float> r, gobs, gcalc, sigma;      // 1..npoints when allocated
  bool termination = false;                        // qmax above 3: the termination filter applies
  bool modif_on = false;
};

// One phase of a job.
struct PDF_Phase {
  std::string title = std::string(140, ' ');
  std::string pairs_file = std::string(140, ' ');
  std::string chem_form = std::string(140, ' ');
  int npair_kinds = 0;                 // n(n+1)/2 for n asymmetric atoms
  std::array<int, 3> supcel{1, 1, 1};  // na, nb, nc
  float xfract = 1.0f;                 // phase fraction (divided by the sum at the end of reading)
  float dns = -1.0f;                   // mass density, g/cm3; negative when not given
  float rho0 = 0.0f;                   // number density, atoms per cubic angstrom
  latx::barray1<float> avg_b;          // mean scattering weight for each pattern
  float delta1 = 0.0f, delta2 = 0.0f;
  float rcut = 0.0f;
  float sratio = 1.0f;
  bool write_pairs = false;
  bool debug = false;
  std::vector<std::string> occupancy_notes;  // the structure reader's, on the factor of the occupancies
};

// The pair kinds of a phase's asymmetric unit in one pattern.
struct Pair_Table_Type {
  latx::barray1<std::string> label;  // (n) "label_i-label_j", whole
  latx::barray1<float> amp;          // (n) bi bj / avg_b^2
  latx::barray2<int> pair_index;     // (na, na) kind of atoms i and j, symmetric
  latx::barray2<float> pair_par;     // (6, n) displacement tensor P11, P22, P33, P12, P13, P23
  latx::barray2<float> bi_bj;        // (n, 2) weights of atom i and atom j
};

// The distinct distances of one pair kind.
struct Pair_Kind_Histogram {
  int ndist = 0;
  int kind = 0;
  latx::barray1<int> mult;
  latx::barray1<std::int64_t> codes;  // code of the first pair, summed multiplicity in bits 40-53
  latx::barray1<float> rij;           // angstroms, rounded to 0.0001
  latx::barray1<float> fwhm;
};

// The accepted pairs of a calculation by increasing distance, and per kind
// their distinct distances.
struct Pair_Histogram_Type {
  int nkinds = 0;
  latx::barray1<std::int64_t> codes;  // generated atom, asymmetric atom, translation, kind
  latx::barray1<Pair_Kind_Histogram> kinds;
};

// The pair list of one calculation: one row per accepted pair, in order.
struct Pair_List {
  std::vector<float> dist, fwhm;
  std::vector<int> mult, kind, iat, jat, itr;
};

// ---------------------------------------------------------------- module state

inline int npatterns = 0, nphases = 0;
inline std::array<int, MAX_PATTERNS + 1> pattern_line{};  // first line of block i = 1..10, then the end
inline std::array<int, MAX_PHASES + 1> phase_line{};      // elements 1..21 used; element 0 unused
inline File_List_Type cfl_lines;                          // the job file's lines
inline int lun = 1;                                       // the listing
inline bool list_sc_atoms = false;
inline float rmax_all = 0.0f;
inline std::array<std::string, Max_Species> spec_symb;    // species of the phase being prepared
inline std::array<float, Max_Species> spec_amount{};

inline latx::barray1<PDF_Pattern> patterns;  // (npatterns)
inline latx::barray1<PDF_Phase> phases;      // (nphases)
inline latx::barray1<Cell_Type> cells;
inline latx::barray1<Space_Group_Type> spgs;
inline latx::barray1<Atom_List_Type> atoms;     // asymmetric units
inline latx::barray1<Atom_List_Type> sc_atoms;  // generated super-cell atoms
inline latx::barray2<Pair_Table_Type> pair_tables;  // (npatterns, nphases)

inline latx::barray2<float> translations;  // (3, ntrans) lattice vectors by increasing length
inline int ntrans = 0;
inline Pair_Histogram_Type Pairs_PDF;

// The context of the further operations (update, sum of Gaussians, Fourier
// transform): one pattern, one phase, one pair table, two atom lists, one cell.
inline PDF_Pattern cur_pattern;
inline PDF_Phase cur_phase;
inline Pair_Table_Type cur_pairs;
inline Atom_List_Type cur_atoms;
inline Atom_List_Type cur_sc_atoms;
inline Cell_Type cur_cell;

inline int new_cfl_unit = 2;  // unit of write_new_cfl, opened by the caller

// ------------------------------------------------------- job file and phases

// Reads the job file code.cfl: blocks, pattern and phase keywords, the
// structure of every phase and its preparation; false on failure, with the
// structure-file module's error state set.
bool read_pdf_job(std::string_view code, std::string_view mode);
// Every atom of the unit cell (each orbit position, centring images apart)
// repeated over na x nb x nc cells, labelled label_nnn_iijjkk (the label of at
// most 9 characters, those that begin alike kept apart), each with the number
// of its asymmetric atom in aux_index[0], by which the pairs take their kinds.
void generate_sc_atoms(const Atom_List_Type& asym, const Space_Group_Type& spg, const PDF_Phase& phase,
                       Atom_List_Type& list);
// The second stage of generate_sc_atoms from per-atom arrays of the n cell atoms.
void expand_cell_atoms(const latx::barray1<std::string>& labels, const latx::barray1<std::string>& chem,
                       const latx::barray1<std::string>& sfac, const latx::barray1<std::string>& thtype,
                       const latx::barray1<float>& occ, const latx::barray2<float>& xyz,
                       const latx::barray1<float>& biso, const latx::barray2<float>& u, int n,
                       const PDF_Phase& phase, Atom_List_Type& list);

// ------------------------------------------------------------ formula and weights

// Symbols and amounts of a formula such as Ca(OH)2, each amount read whole;
// false, with the outputs unchanged and the reason in fault, when it has more
// groups than symbols (said on the screen too) or an amount is not a number.
bool parse_chemical_formula(std::string_view text, std::span<std::string> symbols, std::span<float> amounts,
                            int* n_entries = nullptr, int* n_species = nullptr, std::string* fault = nullptr);
// One group of a formula (no parentheses); the text is consumed.
void parse_element_list(std::string& text, std::span<std::string> symbols, std::span<float> amounts,
                        int& n_entries);
// The formula of an atom list: symbol and occupancy times multiplicity, as F10.3.
void formula_from_atoms(const Atom_List_Type& atom_list, int multiplicity, std::string& text);
// The atomic number (code 0, X-rays) or coherent scattering length (code 1,
// neutrons) of an element; any other code ends the program after a pause.
float scattering_weight(int code, std::string_view symbol);
// The pair tables of every pattern and phase.
void set_pair_weights();

// ------------------------------------------------------------------ patterns

// Sizes the four point arrays for npoints (n when given) points, all zero.
void allocate_pdf_pattern(PDF_Pattern& pattern, std::optional<int> n = std::nullopt);
// Reads pdf_file: the data after a "start data" marker line, kept in [rmin, rmax].
void read_pdf_with_header(PDF_Pattern& pattern, float rmin, float rmax, bool& ok);
// Reads pdf_file: two or three columns after "!" or "#" comment lines.
void read_pdf_columns(PDF_Pattern& pattern, bool& ok);

// ----------------------------------------------------------------- calculation

// G(r) of phase iph on the grid of the pattern, with the pair table (ipat, iph).
void compute_pdf(int ipat, int iph, PDF_Pattern& pattern);
// The lattice vectors within the pair range widened by the longest cell diagonal.
void build_translation_list(const Cell_Type& cell, float rmin, float rmax, int& n, latx::barray2<float>& list);
// The number of lattice vectors that build_translation_list examines.
double translation_search_size(const Cell_Type& cell, float rmax);
// Empty when the pairs of phase iph over the grid of the pattern can be
// searched within Max_Pair_Search; otherwise the message that refuses them.
std::string pair_search_refusal(int iph, const PDF_Pattern& pattern);
// The unit-area Gaussian of the width at each offset.
latx::barray1<float> pair_gaussian(std::span<const float> x, float fwhm);
// The pair list sorted and coded into Pairs_PDF; for a phase with write_pairs
// also the distinct distances of every kind.
void build_pairs_histogram(Pair_List& pairs, int iph, const PDF_Pattern& pattern, double start_time);
// Codes (a and 1023) + 2^10 (b and 1023) + 2^20 (c and 2^20-1) + 2^40 (d and 16383).
latx::barray1<std::int64_t> pack_pair_codes(std::span<const int> a, std::span<const int> b,
                                            std::span<const int> c, std::span<const int> d);
// The factor and unit text (" seconds", " minutes", " hours") of a CPU-time span.
void cpu_time_units(float t, float& factor, std::string& unit);

// --------------------------------------------------------------------- outputs

// The pair list file: kinds, their weights and their distinct distances.
void write_pairs_list(int p, int q, const Pair_Histogram_Type& histogram,
                      std::optional<std::string_view> file = std::nullopt);
// The calculated G(r) in the XYDATA layout; nothing without a pattern.
void write_xydata_gr(const PDF_Pattern* pattern = nullptr, std::optional<std::string_view> file = std::nullopt);
// The columns R, Gobs, Sigma(Gobs), Gcalc.
void write_pdf_prf(const PDF_Pattern& pattern, std::string_view file);

// ------------------------------------------------------------- further operations

// G(r) of cur_pattern recomputed from the distinct distances of Pairs_PDF.
void update_pdf();
// The displacement tensor of every pair kind of the table.
void set_pair_displacements(const Atom_List_Type& asym, const Cell_Type& cell, Pair_Table_Type& pairs);
// Adds to cur_pattern's gcalc one Gaussian per entry (m, k) of the tables.
void sum_gaussians(const latx::barray2<float>& rij, const latx::barray2<float>& fwhm,
                   const latx::barray1<float>& amp, const latx::barray2<int>& mult, const latx::barray1<int>& ndist);
// The unit-area Gaussian of the width at each offset, into result.
void gaussian_profile(std::span<const float> x, float fwhm, latx::barray1<float>& result);
// G(r) of Q-space data (column 1 Q, column 2 the value) by the sine transform,
// into cur_pattern's gobs; the second form builds its products as a matrix product.
void fourier_data(const latx::barray2<float>& data);
void fourier_data_mm(const latx::barray2<float>& data);
// The n x m table a(i) b(j).
latx::barray2<float> outer_product(std::span<const float> a, std::span<const float> b);
// A numeric table with heading lines; ok is true when every row was read.
void read_data_table(std::string_view file_name, latx::barray2<float>& table, std::optional<std::string_view> separator,
                     std::optional<std::string_view> comment, std::array<int, 2>& dims, bool* ok = nullptr);
// A new job file on new_cfl_unit from the job's lines and current records.
void write_new_cfl();

// The failure end of the program: the message, " => Radiog aborted! ", the
// pause for Enter, exit status 1.
[[noreturn]] void radiog_abort(std::string_view message);
// The pause for Enter at every end of a run.
void wait_for_enter();

}  // namespace radiog_pdf

#endif
