// What fixed groups of list matrices do to the current cell: the triclinic and
// monoclinic settings, the hexagonal and pseudo-hexagonal twin laws, the axis
// permutations and the rhombohedral/hexagonal cell changes.
#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;

namespace {

void out(std::string_view line) { sh::write_screen_and_log(lsu::trim(line)); }
// The single space goes straight to the writer, past the trim that out() applies to its text.
void one_blank() { sh::write_screen_and_log(" "); }

// Sets list entry k as the current matrix with its determinant.
void take_entry(int k) {
  // The determinant is computed from current_matrix, so the copy from the list has to come first.
  cs::matrix_number = k;
  cs::current_matrix = cs::matrix_list(k);
  cs::matrix_determinant = determinant_3x3(cs::current_matrix);
}

// The current cell kept while a listing runs.
struct Listing_Running {
  // The flag is up from construction to the end of the enclosing scope, early exits included. The
  // destructor lowers it without remembering an earlier value, so a nested object would end the
  // outer listing's protection too soon; a copy would do the same when destroyed, hence the
  // deleted copy operations.
  Listing_Running() { setting_listing_running = true; }
  ~Listing_Running() { setting_listing_running = false; }
  Listing_Running(const Listing_Running&) = delete;
  Listing_Running& operator=(const Listing_Running&) = delete;
};

// Every matrix of the range applied to the same current cell.
void walk_list(const char* heading, int first, int last) {
  const Listing_Running running;
  one_blank();
  out(heading);
  for (int k = first; k <= last; ++k) {
    cs::matrix_number = k;
    out("");
    out("  *** M " + lsu::trim(matrix_label(k)) + " ***");
    take_entry(k);
    write_matrice();
    cs::matrix_determinant = determinant_3x3(cs::current_matrix);
    // Without the CELL flag the matrices are still written, but no cell is transformed. After the
    // last pass the shared matrix, number and determinant are left at those of entry last.
    if (sh::flag("CELL")) transf_cell_parameters();
  }
}

// Joins six fields of ten characters with four decimals and no separator, so 5.4 takes four blanks
// and then 5.4000.
std::string cell_values(const std::array<float, 6>& c) {
  std::string s;
  for (float v : c) s += rf::format_line("(F10.4)", v);
  return s;
}

}  // namespace

void transf_triclinic() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "transf_triclinic");
  walk_list(" --------- Triclinic  transformations -----------", 3, 7);
}

void twin_hexa() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "twin_hexa");
  walk_list(" --------- Hexagonal transformations -----------", 22, 26);
}

void twin_pseudo_hexa() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "twin_pseudo_hexa");
  walk_list(" --------- Pseudo-hexagonal twinning in a monoclinic cell -----------", 27, 34);
}

// Walks the same entries 3 to 7 as transf_triclinic under another heading, so a change to those
// list matrices shows in both listings.
void permutation_abc() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "permutation_abc");
  walk_list(" --------- Transformations -----------", 3, 7);
}

// Covers the same entries 27 to 34 as twin_pseudo_hexa, but in a loop of its own, because it keeps
// the new cell of each matrix and can run with the matrix listing switched off.
void transf_monoclinic() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "transf_monoclinic");
  const Listing_Running running;
  const bool printing = cell_output;
  if (printing) {
    one_blank();
    out(" --------- Monoclinic transformations -----------");
  }
  for (int k = 27; k <= 34; ++k) {
    cs::matrix_number = k;
    if (printing) out("");
    cs::current_matrix = cs::matrix_list(k);
    if (printing) write_matrice();
    cs::matrix_determinant = determinant_3x3(cs::current_matrix);
    if (sh::flag("CELL")) {
      transf_cell_parameters();
      // new_cell is shared, so it is saved right after the transformation, before the next pass.
      // Entry k goes to slot k - 27: M 27 to slot 0, M 34 to slot 7.
      monoclinic_cells[std::size_t(k - 27)] = new_cell;
    } else {
      // Without a cell there is no new cell to summarise.
      monoclinic_cells[std::size_t(k - 27)] = {};
    }
  }
  if (printing) {
    out("");
    out("   . examples:");
    out("");
    out("");
    out("      P 21/n  ==> P 21/c :   matrix M #29, #33");
    out("      P 21/a  ==> P 21/c :   matrix M #30, #32");
    out("");
    out("      I 2/a   ==> C 2/c  :   matrix M #27");
    out("      C 2/c   ==> I 2/a  :   matrix M #28");
    out("");
  }
  // The summary is written even when cell_output is off. It reads only slots 0 (M 27) and 1 (M
  // 28), each standing for the group of matrices named in brackets; without CELL both slots hold
  // zeros.
  out("     Summary of monoclinic settings:");
  out("        . cell #1: " + cell_values(cs::current_cell.par) + "     [Mat. #1,  #30, #32]");
  out("        . cell #2: " + cell_values(monoclinic_cells[0]) + "     [Mat. #27, #29, #33]");
  out("        . cell #3: " + cell_values(monoclinic_cells[1]) + "     [Mat. #28, #31, #34]");
}

void trasnf_rhomb_to_hex() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "trasnf_rhomb_to_hex");
  one_blank();
  out("  ---------Special transformations -----------");
  one_blank();
  out("                     Tr_h");
  out("  Rhomboedral cell  =====> Hexagonal cell");
  out("");
  one_blank();
  one_blank();
  out("               (  1 -1  0)");
  out("  with:  Tr_h =(  0  1 -1)");
  out("               (  1  1  1)");
  one_blank();
  one_blank();
  // The Tr_h printed above is fixed text, while the matrix applied is list entry 8, so the two
  // must be kept in step. As printed, its determinant is 1 x (1 + 1) + 1 x (0 + 1) = 3: the
  // hexagonal cell has three times the volume.
  cs::current_matrix = cs::matrix_list(8);
  cs::matrix_determinant = determinant_3x3(cs::current_matrix);
  if (sh::flag("CELL")) transf_cell_parameters();
}

void transf_hex_to_rhomb() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "transf_hex_to_rhomb");
  one_blank();
  out("  ---------Special transformations -----------");
  one_blank();
  one_blank();
  out("                   Th_r");
  out("  Hexagonal cell  =====>  Rhomboedral cell");
  out("");
  one_blank();
  one_blank();
  out("               ( 2/3  1/3  1/3)");
  out("  with:  Th_r =(-1/3  1/3  1/3)");
  out("               (-1/3 -2/3  1/3)");
  one_blank();
  one_blank();
  // Th_r as printed is the inverse of Tr_h, with determinant 9/27 = 1/3, so the volume falls to a
  // third. The matrix applied is list entry 9, which has to agree with that text.
  cs::current_matrix = cs::matrix_list(9);
  cs::matrix_determinant = determinant_3x3(cs::current_matrix);
  if (sh::flag("CELL")) transf_cell_parameters();
}

}  // namespace calc_calcs
