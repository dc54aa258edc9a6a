// The restraints dialog of the editor's main panel: the range limits of
// refined parameters, the linear restraints between them, and the soft
// distance, angle and magnetic-moment restraints of the first phase, one tab
// each. OK writes the tabs into the model in that order, stopping at a tab it
// cannot read; Cancel writes nothing more.
#ifndef RESTRAINTS_DIALOG_H
#define RESTRAINTS_DIALOG_H

namespace restraints_dialog {

inline constexpr int Dialog_Id = 139;
inline constexpr int Limits_Page = 294, Linear_Page = 296, Distance_Page = 297, Angle_Page = 311, Moment_Page = 312;

void Restraints_Dialog();

}  // namespace restraints_dialog

#endif
