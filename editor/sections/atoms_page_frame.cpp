/*
 * Builds the fields common to the atoms pages and guards the shared atom list while a page writes
 * its grids back. The atoms of the phases lie one after another in that list, so a changed count
 * in one phase shifts those of later phases. The crystal page takes a snapshot first, then makes
 * room, then sets the new count.
 */
#include "atoms_page_frame.h"

#include "control_model.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_format.h"

namespace atoms_page_frame {

using namespace gui;
using namespace control_model;

// Each heading adds two columns, so pair k of a grid made only of pairs has its value in column
// 2k-1 and its box in 2k; pages compute cell columns from this.
void Add_Pairs(std::vector<GridColumn>& columns, std::initializer_list<const char*> headings) {
  for (const char* heading : headings) {
    columns.push_back({.kind = FieldReal, .heading = heading, .width = 10, .format = Pair_Format});
    columns.push_back({.kind = FieldCheckBox});
  }
}

std::vector<GridColumn> Label_Columns(const char* type_heading) {
  return {{.kind = FieldText, .heading = "Label", .width = 6, .max_length = 6},
          {.kind = FieldText, .heading = type_heading, .width = 5, .max_length = 4}};
}

// The pages test for these same ids in their message loops, so a changed id must change there too.
std::vector<DialogField> Page_Buttons(bool with_baniso) {
  std::vector<DialogField> buttons = {{.id = 1343, .kind = FieldPushButton, .caption = "Fix All"},
                                      {.id = 1269, .kind = FieldPushButton, .caption = "Refine Positions", .beside = true},
                                      {.id = 1509, .kind = FieldPushButton, .caption = "Refine B_iso", .beside = true}};
  if (with_baniso) buttons.push_back({.id = 1510, .kind = FieldPushButton, .caption = "Refine B_aniso", .beside = true});
  buttons.push_back({.id = 9, .kind = FieldPushButton, .caption = "Help"});
  buttons.push_back({.id = 1, .kind = FieldPushButton, .caption = "OK", .beside = true, .default_button = true});
  buttons.push_back({.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true});
  return buttons;
}

DialogField Count_Field() {
  return {.id = Count_Spin, .kind = FieldIntegerSpin, .caption = "Number of Atoms:", .parent = 1015, .text = "0",
          .low = 0, .high = Max_Atom_Rows};
}

void Load_Atoms_Page(int page, int ph) {
  WDialogLoad(page);
  WDialogSetColour(Count_Spin, -1, 255 + 256 * 255);
  WDialogSetRange(Count_Spin, 0, Max_Atom_Rows);
  WDialogSetTitle(runtime_format::format_line("(a,a,i2)", "Atoms Information: ", "Phase ", ph));
}

std::string Atom_Row_Label(int r) { return runtime_format::format_line("(a,i3)", "Atom #", r); }

// Copies the whole list, not one phase, because Make_Room also moves the atoms of later phases;
// construct it before that call.
Kept_Atoms::Kept_Atoms(int ph) : phase_(ph), count_(Phases(ph).Nat), atoms_(Atoms) {}

void Kept_Atoms::Restore() const {
  Atoms = atoms_;
  Phases(phase_).Nat = count_;
}

bool Labelled(const Atom_Type& a, int r) {
  if (!latx_string_utilities::trim(a.Atom).empty()) return true;
  latx_gui_messages::Error_Message(Atom_Row_Label(r) + " has no label");
  return false;
}

bool Make_Room(int ph, int n) {
  // Needs the old count still in Nat, so callers store n only afterwards.
  const int shift = n - std::max(Phases(ph).Nat, 0);
  if (shift == 0) return true;
  const int last = Atom_Offset(Job_Options.Nph + 1);
  if (last + shift > run_dimensions::NATS) {
    latx_gui_messages::Error_Message("The atoms of all phases would be more than " + std::to_string(run_dimensions::NATS));
    return false;
  }
  const int first_later = Atom_Offset(ph) + std::max(Phases(ph).Nat, 0) + 1;
  // Growing copies from the end so that no atom is overwritten before it moves: with shift 2, last
  // 20 and first_later 15, 20 goes to 22 first and 15 to 17 last. Shrinking runs the other way for
  // the same reason.
  if (shift > 0)
    for (int a = last; a >= first_later; --a) Atoms(a + shift) = Atoms(a);
  else
    for (int a = first_later; a <= last; ++a) Atoms(a + shift) = Atoms(a);
  return true;
}

}  // namespace atoms_page_frame
