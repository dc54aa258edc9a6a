// The sections of the editor beside its general, pattern, phase and
// refinement dialogs: the atoms page of each kind of phase, the constraints,
// restraints and output dialogs, the loading of a structure file into a new
// job, the simple-calculation template and the resolution-file tool. Each
// dialog runs its own modal loop and returns with its dialog unloaded.
#ifndef EDITOR_SECTIONS_H
#define EDITOR_SECTIONS_H

#include <optional>
#include <string>

namespace editor_sections {

// The section dialogs of the main panel.
void Constraints_Dialog();
void Restraints_Dialog();
void Output_Dialog();

// Lets the user choose a CIF (SHELX, free-format) structure file and imports
// it into a new model; the job's code becomes the file's name without its
// extension and the last directory its folder. Cancel changes nothing.
void Load_Cif_Dialog();
void Load_Shelx_Dialog();
void Load_Ascii_Dialog();
// The simple-calculation template; mode "cif" or "shelx" after a conversion.
void Simple_Calculation_Template(std::optional<std::string> mode = std::nullopt);
// The tool that views, creates and modifies instrumental resolution files.
void Irf_Tool_Dialog();

// The atoms page of a phase by the magnitude of its Jbt: 0 or 2, 1, 4, 5, 6, 10, 15.
// The pages of every kind of phase edit the atoms of the phase in its grids and writes them
// into the model on OK; Cancel leaves the model as it was.
void Atoms_Page_Crystal(int& phase);
// Fills the grids of the loaded crystal page from the atoms of phase ph (the
// atoms off+1.. of the model); the numbers of its atoms with anisotropic
// betas, with form-factor parameters, and of those of a SASH type.
void Fill_Crystal_Atom_Grids(int ph, int off, int& aniso, int& form, int& special);
void Atoms_Page_Magnetic(int& phase);
void Atoms_Page_Rigid_Body(int& phase);
void Atoms_Page_Conical(int& phase);
void Atoms_Page_Symmetry_Modes(int& phase);
// Fills the loaded symmetry-mode page from phase ph: its atoms grids as the
// crystal page's, its polarisation vectors and mode amplitudes; the numbers
// of its atoms with anisotropic betas and with form-factor parameters.
void Fill_Symmetry_Mode_Grids(int ph, int off, int& aniso, int& form);
void Atoms_Page_Nuclear_Magnetic(int& phase);
void Atoms_Page_Modulated(int& phase);

}  // namespace editor_sections

#endif
