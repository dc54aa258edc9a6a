// Helpers shared by the sources of the magnetic-structures module: the values
// of magnetic CIF lines, the magnetic form-factor row of an ion key, the cell
// kept between readings of magnetic phase blocks, and the error setter.
#ifndef LATX_MAGNETIC_STRUCTURES_INTERNAL_H
#define LATX_MAGNETIC_STRUCTURES_INTERNAL_H

#include <string>
#include <string_view>
#include <vector>

#include "latx_cif_values.h"
#include "latx_magnetic_structures.h"

namespace latx_magnetic_structures::detail {

// 8 pi^2, converting U into B.
inline constexpr float eight_pi2 = 78.95683f;

// The values of magnetic CIF lines are read as every CIF of the library.
using cif_word = latx_cif_values::Cif_Word;
using cif_number_kind = latx_cif_values::Cif_Number;
using latx_cif_values::cif_number;
using latx_cif_values::cif_words;
// Reads a component of a propagation vector: a number or a fraction such as "-1/2".
bool vector_component(std::string_view text, float& value);

// The row of Magnetic_j0 whose key is the first four characters of key; 0 when none.
int magnetic_form_row(std::string_view key);

// The lengths and the Cartesian-to-crystal matrix of the last cell given to
// the magnetic phase reader; zero before any.
struct kept_cell {
  vec3<float> lengths{};
  latx_math_3d::mat3<float> orth_cr{};
};
inline kept_cell reader_cell;

// Raises err_magnetic with the message; returns false for the reader's flow.
bool fail(std::string_view message);

// -------------------------------------------- reading of magnetic phase blocks

// The state of one reading of a magnetic phase block: the lines, the block,
// the outputs, and the counters and switches of the atom and domain lines.
struct phase_reading {
  const File_List_Type& lines;
  int open = 0;   // the "mag_structure" line
  int close = 0;  // the "end_mag" line
  Magnetic_Structure_Type& mgp;
  mAtom_List_Type& am;
  S_Domain_Set_Type* domains = nullptr;
  int n_atom = 0;  // magnetic atoms read
  int n_set = 0;   // coefficient sets of the current atom
  int n_dom = 0;   // domains
  int n_lab = 0;   // domain labels
  bool fourier_allowed = false;
  bool coef_allowed = false;
  bool domain_allowed = true;
};

// Width of the working lines of the reader.
inline constexpr int phase_line_width = 132;

// Line k lower-cased (A to Z only), left-adjusted, at the working width.
std::string current_line(const phase_reading& r, int k);
// Line k left-adjusted at the working width, its case kept.
std::string preserved_line(const phase_reading& r, int k);
// True for a blank line or one whose current line begins with "!" or "#".
bool passed_over(const phase_reading& r, int k);
// True for a comment line within a block: its current line begins with "!" or "#".
bool comment_line(const phase_reading& r, int k);
// The current line k from column c on.
std::string from_column(const phase_reading& r, int k, int c);
// Writes line k to standard output: its number (I6), "  -> " and the current line.
void echo_line(const phase_reading& r, int k);

// A block: handle takes line l and the lines after it that begin with the
// keyword, passing over comment lines; l is left on the line before the one
// that ends the block. With echo, every line examined for a continuation that
// is no comment is written to standard output with its number.
template <class Handler>
bool run_block(const phase_reading& r, int& l, std::string_view keyword, Handler&& handle, bool echo = false) {
  if (!handle(l)) return false;
  int j = l + 1;
  while (j < r.close) {
    if (comment_line(r, j)) {
      ++j;
      continue;
    }
    if (echo) echo_line(r, j);
    if (!current_line(r, j).starts_with(keyword)) break;
    l = j;
    if (!handle(l)) return false;
    j = l + 1;
  }
  l = j - 1;
  return true;
}

// The handlers of the atom and domain lines: each reads line l (and, for a
// block, its continuation lines) and leaves l on the last line it took;
// false after a failure, the error state then set.
bool read_atom_line(phase_reading& r, int l);
bool read_fourier_block(phase_reading& r, int& l);
bool read_chi_line(phase_reading& r, int l);
bool read_coefficient_block(phase_reading& r, int& l);
bool read_domain_block(phase_reading& r, int& l);
// The form-factor row of every atom, from its scattering symbol in upper case.
void set_form_factor_rows(mAtom_List_Type& am);

}  // namespace latx_magnetic_structures::detail

#endif
