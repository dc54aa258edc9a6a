// The output dialog of the editor: which listing, profile, reflection,
// structure-factor, plot and structure files the refinement program writes
// for each pattern and each phase, and the job-wide switches (how the control
// file is updated, the summary and CIF files, the symmetry-operator file, the
// correlation-matrix output). Three pages (general, patterns, phases), each a
// tab control of its own; OK stores every page into the model, also the pages
// never brought to the front, and Cancel stores nothing.
#ifndef OUTPUT_DIALOG_H
#define OUTPUT_DIALOG_H

#include <string>

namespace output_dialog {

inline constexpr int Dialog_Id = 326;
inline constexpr int General_Page = 108, Pattern_Page = 327, Phase_Page = 328;
// The sub-pages of the three pages.
inline constexpr int Out_Page = 332, Sim_Page = 340, Sum_Page = 335;
inline constexpr int Bac_Page = 156, Fou_Page = 288, Hkl_Page = 157, Prf_Page = 141, Sub_Page = 155,
                     Sav_Page = 315, Screen_Page = 352;
inline constexpr int Sch_Page = 350, Int_Page = 250, Dis_Page = 318, Atm_Page = 317;

// The numbers of cation and anion name columns of the distance grid as last laid out.
inline int Dis_Cation_Columns = 0, Dis_Anion_Columns = 0;

// Runs the dialog to OK or Cancel.
void Output_Dialog();

// The pages: mode "F" fills the page from the model, "S" stores it into the
// model, "M" answers a click on a cell of one of its grids (the kit's current
// message); compared without regard to case.
void Output_General_Page(const std::string& mode);
void Output_Pattern_Page(const std::string& mode);
void Output_Phase_Page(const std::string& mode);

// Lays out the distance grid with 7 + cation + anion columns and a row per
// phase; a mode text beginning "ini" is the first layout, any other first
// reads what the grid shows and shows it again in the new columns.
void Distance_Grid_Columns(int cation_columns, int anion_columns, int phases, const std::string& mode_text);

}  // namespace output_dialog

#endif
