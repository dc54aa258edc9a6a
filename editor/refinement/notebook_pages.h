// The pattern and phase pages of the Refinement Information notebook: which
// of their controls can be used, the weighting and reduction of a pattern,
// the caption of a phase's profile button. They only read the model.
#ifndef NOTEBOOK_PAGES_H
#define NOTEBOOK_PAGES_H

#include <array>

namespace notebook_pages {

inline constexpr int Pattern_Tab = 1051;
inline constexpr int Phase_Tab = 1093;
inline constexpr std::array<int, 7> Pattern_Pages = {124, 125, 151, 272, 273, 274, 275};
inline constexpr std::array<int, 8> Phase_Pages = {263, 262, 264, 290, 298, 306, 314, 322};

// Controls of the pages.
enum Page_Field : int {
  Weight_Least_Squares = 1209, Weight_Likelihood = 1210, Weight_Unit = 1211, Reduction_Factor = 1094,
  Button_Background = 1125, Button_Instrumental = 1127, Button_Microabsorption = 1126,
  Button_Atoms = 1034, Button_Kvectors = 1273, Button_Profile = 1271, Button_Microstructure = 1346,
  Button_Hkl_Shifts = 1383, Button_Further = 1396, First_Pattern_Radio = 1190,
};

// Registers the tables of the page dialogs.
void Register_Notebook_Pages();
// The pattern (phase) whose page is the dialog, 0 when it is none.
int Pattern_Of_Page(int page);
int Phase_Of_Page(int page);

// Brings the page of pattern p up to date with the model; the notebook is current on return.
void Refresh_Pattern_Page(int& p);
// Brings the page of phase n up to date with the model; the notebook is current on return.
void Refresh_Phase_Page(int& n);

}  // namespace notebook_pages

#endif
