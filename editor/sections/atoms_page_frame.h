// What the atoms pages of every kind of phase share: their loading and
// title, the labels of their rows, their grids of refinable pairs, and the
// room the atoms of later phases leave for a changed count.
#ifndef ATOMS_PAGE_FRAME_H
#define ATOMS_PAGE_FRAME_H

#include <initializer_list>
#include <string>
#include <vector>

#include "control_model.h"
#include "gui_kit.h"

namespace atoms_page_frame {

inline constexpr int Max_Atom_Rows = 500;
inline constexpr int Count_Spin = 1356;
inline constexpr const char* Pair_Format = "(f10.5)";

// A refinable pair of grid columns headed heading: the value and its refine box.
void Add_Pairs(std::vector<gui::GridColumn>& columns, std::initializer_list<const char*> headings);
// The "Label" and type columns of an atoms grid.
std::vector<gui::GridColumn> Label_Columns(const char* type_heading);
// The push buttons of the atoms pages: "Fix All", "Refine Positions",
// "Refine B_iso", "Refine B_aniso" when asked for, "Help", "OK", "Cancel".
std::vector<gui::DialogField> Page_Buttons(bool with_baniso);
// The count spin of the atoms pages, in group box 1015 "List of Atoms".
gui::DialogField Count_Field();

// Loads the page of phase ph: the count spin yellow, its range 0..500, the
// title "Atoms Information: Phase nn".
void Load_Atoms_Page(int page, int ph);
// "Atom #" and the row in three places.
std::string Atom_Row_Label(int r);

// Whether the atom of row r has a label, which the control file reads it by;
// when not, an error box names the row.
bool Labelled(const control_model::Atom_Type& a, int r);

// The atoms of every phase and the count of phase ph as a page opened them.
// A page reads its grids into the atoms in place, where the marks of the
// codes that the user ticks are found; a refused OK puts them back.
class Kept_Atoms {
 public:
  explicit Kept_Atoms(int ph);
  void Restore() const;

 private:
  int phase_, count_;
  decltype(control_model::Atoms) atoms_;
};

// Moves the atoms of the phases after ph so that they follow a count of n
// atoms of ph; false, with an error box and nothing moved, when the atoms of
// all phases would not fit.
bool Make_Room(int ph, int n);

}  // namespace atoms_page_frame

#endif
