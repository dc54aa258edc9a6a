// The atoms grid and the anisotropic grid of the crystal page, shared with
// the pages of the other kinds of phase that show the same two grids under
// other control numbers: their columns, their filling from the model, the
// column buttons, the changes of the count and of the kinds, and OK writing
// the atoms back.
#ifndef CRYSTAL_ATOM_GRIDS_H
#define CRYSTAL_ATOM_GRIDS_H

#include <vector>

#include "control_model.h"
#include "gui_kit.h"

namespace crystal_atom_grids {

// The controls of the page in use; sash 0 for a page without the special
// form-factor grid.
struct Grid_Ids {
  int page = 174, atoms = 1353, aniso = 1354, sash = 1355;
};
inline Grid_Ids In_Use;

// What the page last laid out.
struct Layout {
  int phase = 0, offset = 0, atoms = 0, opened_atoms = 0;
  int aniso = 0, form = 0, special = 0;
  // The form-factor record of each atom of the phase as opened (row r at r), and whether it has one.
  std::vector<control_model::Sash_Record_Type> records = {};
  std::vector<bool> has_record = {};
};

// The columns of the atoms grid (species 0..species_high) and of the anisotropic grid.
std::vector<gui::GridColumn> Atom_Columns(int species_high);
std::vector<gui::GridColumn> Aniso_Columns();

// Fills the two grids of the loaded page from the atoms of phase ph and lays them out.
void Open(Layout& l, int ph);
// "Fix All", "Refine Positions", "Refine B_iso", "Refine B_aniso" (1343, 1269, 1509, 1510).
void Column_Button(int button, const Layout& l);
// The count spin changed; the atoms grid changed.
void Count_Changed(Layout& l);
void Atoms_Grid_Changed(Layout& l);
// OK: the atoms of the grids into the model; false, with the model as it
// was, when the atoms would not fit.
bool Write_Atoms(const Layout& l);

}  // namespace crystal_atom_grids

#endif
