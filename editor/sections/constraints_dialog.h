// The constraints dialog of the editor's main panel: the groups of refinable
// parameters that share a parameter number, by category on four tabs, each a
// tree of lines (one per shared number) and their further members.
#ifndef CONSTRAINTS_DIALOG_H
#define CONSTRAINTS_DIALOG_H

namespace constraints_dialog {

inline constexpr int Dialog_Id = 129, Info_Id = 246;
// The tab pages: global, atomic, profile and propagation-vector parameters.
inline constexpr int Global_Page = 279, Atom_Page = 285, Profile_Page = 284, Kvector_Page = 281;

// Opens, runs and closes the dialog.
void Constraints_Dialog();

// The buttons, on the tab page given by its dialog number.
void New_Constraint_Line(int tab);
void Modify_Constraint_Factor(int tab);
void Delete_Constraint_Item(int tab);
void Add_Constraint_Item(int tab);

}  // namespace constraints_dialog

#endif
