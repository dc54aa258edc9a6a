// The background mode of a pattern (dialog 118: the model of its background,
// the origin of the polynomial, the window of the Fourier filter) and its
// excluded regions (dialog 119). Both store on OK only.
#ifndef BACKGROUND_DIALOGS_H
#define BACKGROUND_DIALOGS_H

namespace background_dialogs {

inline constexpr int Background_Mode_Id = 118;
inline constexpr int Exclude_Regions_Id = 119;
inline constexpr int Max_Dialog_Regions = 25;  // regions the dialog edits (the model holds 30)

void Background_Mode_Dialog(int& p);
void Exclude_Regions_Dialog(int& p);

}  // namespace background_dialogs

#endif
