// The pair-distribution program of the suite run from the plotter: a dialog
// that prepares its CFL input from a structure imported or typed, and the run
// that loads the calculated G(r) it writes as a result profile.
#ifndef LUMQ_DIALOGS_PDF_H
#define LUMQ_DIALOGS_PDF_H

#include <string>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"

namespace lumq_dialogs {

inline constexpr int Pdf_Dialog = 184;  // "Preparation of a CFL file appropriate for Radiog"

// The dialog's memory, kept for the whole run of the program.
inline std::string Pdf_Cell_Text, Pdf_SpGr_Text, Pdf_Atoms_Text;
inline std::string Pdf_Cfl_Name = "PDF_CFL_File.cfl";
inline std::string Pdf_Import_File;
inline float Pdf_Rmin = 0.5f, Pdf_Rmax = 20.0f, Pdf_Rstep = 0.01f;
inline float Pdf_Qmax = 30.0f, Pdf_Qdamp = 0.012f, Pdf_Qbroad = 0.02f;
inline float Pdf_Delta1 = 0.1f, Pdf_Delta2 = 0.2f;
inline int Pdf_Radiation = 1;  // 1 neutrons, 2 X-rays
inline std::string Pdf_Jobtype = "Neutrons";
inline latx_crystal_metrics::Cell_Type Pdf_Cell;
inline latx_crystallographic_symmetry::Space_Group_Type Pdf_SpG;
inline latx_atoms::Atom_List_Type Pdf_Atoms;
inline std::string Pdf_Prf_Name, Pdf_Command;

// The dialog: file is the CFL name at the last "Save CFL" or "Run Radiog" (blank when neither was
// pressed); run is true when the file was written by "Run Radiog".
void Prepare_Pdf_Cfl(std::string& file, bool& run);
// Runs the program on the CFL file (its folder part removed) in the current folder and reads the
// .prf it writes into a new profile; error false when read.
void Run_Pdf_Program(std::string& file, bool& error);
// The cell line, the space-group line and the atoms panel from the structure records, put into
// the dialog's fields.
void Pdf_Fill_Panel(std::string& cell_text, std::string& spgr_text, std::string& atoms_text);

}  // namespace lumq_dialogs

#endif
