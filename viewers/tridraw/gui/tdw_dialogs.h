// The viewer's modeless dialogs. The structure dialogs show and change the
// document while the scene stays on screen: the space group (102), the cell
// (105), the atoms (107 with its pages 109, 114, 113), the bond rules (112
// with its pages 115, 116), the magnetic lattice and propagation vectors
// (110) and the magnetic operators (111). The option dialogs set how the
// scene is drawn: the box (103), the mesh quality and shine (117), the lamp
// (118), the moment arrows (120) and the axes (106).
//
// Every change goes into the document at once through the object modules,
// which rebuild their display lists; the redraw after each message shows
// it. The dialogs keep no state of their own beyond their controls: every
// fill overwrites them from the document. After each handler the main
// dialog (101) is the selected one again.
#ifndef TDW_DIALOGS_H
#define TDW_DIALOGS_H

#include <string>

#include "gui_kit_messages.h"

namespace tdw_dialogs {

// ---------------------------------------------------------------- fills

// Copies the document into every dialog: the status line, symmetry, cell, box, atoms, bonds,
// magnetic phase, then the option dialogs 117, 118 and 120.
void fill_all_dialogs();
// The group's operators, symbols and system into dialog 102; "--Non valid--" for a group without
// operators.
void fill_symmetry_dialog();
// The atom list with "-New atom-", the last atom selected, then its pages.
void fill_atom_dialog();
// The pages 109 and 114 from the atom selected in list 1069.
void refresh_atom_pages();
// The bond list with "-New bond-", the last rule selected, then its pages.
void fill_bond_dialog();
// The pages 115 and 116 from the rule selected in list 1139.
void refresh_bond_pages();
// The lattice letter of the magnetic phase, then the propagation vectors.
void fill_magnetic_phase_dialog();
// The propagation vectors with "-New k vector-", that entry selected.
void fill_kvector_list();
// The option dialogs 117, 118 and 120 from the view and the shapes.
void fill_option_dialogs();

// The entry of a propagation vector in list 1113: its number in 2 characters, "- ", 3f7.3.
std::string kvector_entry(int n);

// ---------------------------------------------------------------- handlers

// Enter (push button 1) in a dialog: 102, 105, 103 and 118 apply their fields; others nothing.
void apply_dialog(int dialog);
// A push button other than 1, 2 and 9 of a dialog: the Insert and Delete buttons.
void dialog_button(int dialog, int button);
// A field change of a structure or option dialog.
void dialog_field_changed(const gui::MessageRecord& msg);

void insert_atom();
void remove_selected_atom();
void insert_bond();
void remove_selected_bond();
void insert_kvector();
void remove_selected_kvector();

// The six spinners of dialog 103 passed to set_box_limits.
void apply_box_dialog();
// The three position spinners of dialog 118 into the lamp's position.
void apply_lamp_dialog();
// A field change of an option dialog (103, 106, 117, 118, 120); other dialogs nothing.
void option_field_changed(int dialog, int field);

}  // namespace tdw_dialogs

#endif
