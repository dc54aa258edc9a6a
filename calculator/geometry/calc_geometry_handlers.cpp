// The geometry handlers under the names the shell's dispatchers use: the
// routine names of the batch order and the keywords typed at the prompt.
#include "calc_geometry.h"
#include "calc_shell.h"

namespace calc_geometry {

namespace cs = calc_state;
using calc_shell::flag;
using calc_shell::register_handler;

namespace {

void cell_out() {
  if (flag("CELL")) volume_calculation("out");
}
void size_out() {
  if (!flag("SIZE")) return;
  get_crystal_size_min_max();
  crystal_volume_calculation("out");
}
void dhkl() {
  if (cs::nb_hkl > 0 && flag("CELL")) calcul_dhkl();
}
void distances() {
  if (cs::distance_requests.count > 0 && flag("CELL")) calcul_distances();
}
void distances_in_mode(calc_shell::Keyword_Flag mode) {
  if (flag(mode)) distances();
}
void angles() {
  if (cs::angle_count > 0 && flag("CELL")) calcul_angles();
}
void differences() {
  if (cs::difference_requests.count > 0 && flag("DIFF")) calcul_difference_vector();
}
void centroids() {
  if (cs::centroid_count > 0 && flag("BARY")) barycentre();
}
void planes() {
  if (cs::plane_count > 0 && flag("PLANE")) plane();
}
void direct_angles() {
  if (cs::direct_angle_requests.count > 0) calcul_vector_angle("direct");
}
void reciprocal_angles() {
  if (cs::reciprocal_angle_requests.count > 0) calcul_vector_angle("reciprocal");
}
void content() {
  if (flag("SFAC") || flag("CONT") || flag("CHEM")) cell_content_chain();
}
void connectivity() {
  if (flag("CONN") && flag("CELL") && flag("SPGR")) calcul_connectivity_atom();
}
void ub() {
  if (flag("UB_MAT")) write_UB_matrix();
}

// Runs a step with the results listing off: what it lists stands listed already.
bool unlisted(bool (*step)()) {
  const bool listed = cs::results_output;
  cs::results_output = false;
  const bool done = step();
  cs::results_output = listed;
  return done;
}

}  // namespace

void register_geometry_handlers() {
  // Routine names of the batch order.
  register_handler("volume_calculation", cell_out);
  register_handler("crystal_volume_calculation", [] { crystal_volume_calculation("out"); });
  register_handler("calcul_dhkl", calcul_dhkl);
  register_handler("calcul_distances", calcul_distances);
  register_handler("calcul_angles", calcul_angles);
  register_handler("barycentre", barycentre);
  register_handler("calcul_vector_angle direct", direct_angles);
  register_handler("calcul_vector_angle reciprocal", reciprocal_angles);
  register_handler("atomic_identification", cell_content_chain);
  register_handler("density_calculation", [] {
    if (mol_weight > 0.0f) density_calculation();
  });
  // A new Z: the formula unit of the cell content (content given for the cell)
  // or the cell content of the formula (CHEM), its weight and the density,
  // kept for the later requests but not listed again. The cell content of a
  // formula is Z times the formula: its atomic densities follow the new Z,
  // and its F(000) and absorption, with a wavelength or without one, are
  // listed as the results file takes them.
  register_handler("molecular_weight_and_density", [] {
    if (cs::current_formula.formula_n_elements == 0) return;
    const bool absorption = unlisted([] {
      atomic_identification();
      molecular_weight();
      if (cell_volume < 0.1f) volume_calculation("no_out");
      if (mol_weight > 0.0f) density_calculation();
      if (!(flag("CHEM") && flag("CELL") && content_fits_cell())) return false;
      atomic_density_calculation();
      return true;
    });
    if (absorption) calc_shell::run_if_registered("absorption_calculation");
  });
  // A cell, wavelength, beam or crystal size given after a content: what the
  // content gives in them follows, as it would with the content given last.
  // Its atomic densities and density are kept but not listed again; its
  // F(000) and absorption coefficient are listed, the ones the results file
  // takes, or the absorption step says what it still waits for. A content
  // the table does not know has said so already.
  register_handler("content_follows_experiment", [] {
    if (!(flag("SFAC") || flag("CONT") || flag("CHEM")) || cs::current_formula.formula_n_elements <= 0 ||
        !content_identified())
      return;
    if (unlisted(content_in_cell)) calc_shell::run_if_registered("absorption_calculation");
  });
  register_handler("write_UB_matrix", write_UB_matrix);
  register_handler("calcul_connectivity_atom", connectivity);
  for (const char* k : {"CONN", "CONNECT", "CONNECTIVITY"}) register_handler(k, connectivity);
  // Keywords at the prompt.
  for (const char* k : {"CELL", "CELL_PARAMETERS"}) register_handler(k, cell_out);
  for (const char* k : {"UB_MATRIX", "UB_MAT"}) register_handler(k, ub);
  register_handler("HKL", dhkl);
  for (const char* k : {"SIZE", "CRYSTAL_SIZE"}) register_handler(k, size_out);
  for (const char* k : {"DIST", "DISTANCE", "ATOMIC_DISTANCE"}) register_handler(k, distances);
  for (const char* k : {"DIST_X", "DIST_MULT", "DIST_"}) register_handler(k, [] { distances_in_mode("DIST_"); });
  for (const char* k : {"DIST_PLUS", "DIST_+"}) register_handler(k, [] { distances_in_mode("DIST_PLUS"); });
  for (const char* k : {"DIST_DHA", "DHA", "POS_H", "CALC_POS_H"}) register_handler(k, [] { distances_in_mode("DIST_DHA"); });
  for (const char* k : {"ANG", "ANGLE"}) register_handler(k, angles);
  for (const char* k : {"DIFF", "DIFFERENCE", "DIFF_CALC", "DIFFERENCE_CALCULATION"}) register_handler(k, differences);
  for (const char* k : {"BARY", "CENTROID"}) register_handler(k, centroids);
  for (const char* k : {"PLANE", "PLAN"}) register_handler(k, planes);
  for (const char* k : {"DIR_ANG", "DIRANG", "DIRECT_ANGLE"}) register_handler(k, direct_angles);
  for (const char* k : {"REC_ANG", "RECANG", "RECIPROCAL_ANGLE"}) register_handler(k, reciprocal_angles);
  register_handler("MATMUL", multi_matrix);
  for (const char* k : {"SFAC", "CONT", "CHEM", "CHEM_FORM", "CHEMICAL_FORMULA"}) register_handler(k, content);
}

}  // namespace calc_geometry
