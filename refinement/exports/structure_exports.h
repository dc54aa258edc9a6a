// Structure exports: the refined structure of a run written into the files
// that the suite's viewers, the Fourier map programs, CIF tools and outside
// programs read. Every writer reads the control-file model and the results of
// the last cycle (values and standard deviations by refinement number, the
// agreement statistics), writes its file and returns; none reports a status.
//
// Files (CODE is the run's base name without trailing blanks):
//   CODE<k>.tdw            structure-viewer file of phase k (Write_Viewer_File;
//                          the caller opens and closes the unit)
//   CODE.cif, CODE_<n>.cif CIF structure report of pattern n
//   <data>_prof.cif        pattern profile CIF of a powder pattern (<data>_<n>_prof.cif
//                          when another pattern of the run has a data file of that name)
//   CODE<k>.mcif           magnetic CIF of a phase given by a magnetic space group
//   CODE.ins               SHELX instruction file of phase 1
//   CODE<k>.sch            structure-drawing file of phase k
//   CODE<k>.atm            atom-coordinates file of phase k
//   CODE[_n].inp           control template of the Fourier map programs
// The eigen listing of a displacement tensor is appended to the run's listing
// (unit 7).
//
// Numbers on lines go through the run time's formatter; a value with its
// standard deviation is the text of setnum_std, trailing blanks removed.
#ifndef STRUCTURE_EXPORTS_H
#define STRUCTURE_EXPORTS_H

#include <string>
#include <string_view>

#include "latx_math_3d.h"

namespace structure_exports {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

inline constexpr int Listing_Unit = 7;
inline constexpr int Cif_Unit = 61;

// ------------------------------------------------------------- export helpers

// True when low <= x <= high (both bounds inclusive; false for NaN).
bool In_Interval(float x, float low, float high);
// A moment of modulus m and angles phi, theta (degrees) on the unit vectors
// along a and b of a cell of angle gamma; the third component is the Cartesian z.
void Spherical_To_Cell_Moment(float m, float phi, float theta, float gamma, vec3<float>& out);
// A moment of modulus m and angles phi, theta (degrees, in the phase's
// orthonormal frame) on the unit vectors along a, b and c.
void Spherical_To_Crystal_Moment(float m, float phi, float theta, const mat3<float>& orth_to_crystal,
                                 const vec3<float>& cell_lengths, vec3<float>& out);
// out = n trans + rot v (n = 1 a position, n = 0 an axial vector).
void Apply_Sym_Op(const mat3<float>& rot, const vec3<float>& v, vec3<float>& out, const vec3<float>& trans, int n);
// x := transpose(a) (x - origin), in place.
void Change_Cell_Coordinates(const mat3<float>& a, const vec3<float>& origin, vec3<float>& x);
// Replaces every occurrence of old (its declared length) in text by new, left
// to right; text keeps its length. Each search starts after the text just
// inserted, so a new text that holds old cannot repeat without end.
void Replace_Substring(std::string& text, const std::string& old_text, const std::string& new_text);

// ------------------------------------------------------------- viewer files

// One phase into the structure-viewer file open on unit: mode 0 nuclear,
// -1 magnetic, -10 nuclear and magnetic, any other value the magnetic block
// alone, appended to the file of an earlier phase.
void Write_Viewer_File(int phase, int atom_offset, int unit, int mode);

// The listing sections, viewer files and CFL file of a phase described by
// symmetry modes; stores the final positions in the model's atom table.
void Write_Mode_Structures(int phase, int nat);
// One viewer file per domain of a magnetic phase with a set of magnetic domains.
void Write_Domain_Viewer_Files(int phase);

// ------------------------------------------------------------- CIF files

// The CIF structure report of pattern n with one data block per phase.
void Write_Cif_Report(const std::string& file_name, int nph, int pattern);
// The profile CIF of a powder pattern; appended to the file while it is still open.
void Write_Profile_Cif(const std::string& file_name, int pattern);
// The magnetic CIF of a phase described by a magnetic space group.
void Write_Mcif_File(const std::string& file_name, int phase, int pattern);

// ------------------------------------------------------------- listings

// Principal axes of one atom's displacement tensor to the listing: values
// holds the six betas times 10^4 (11, 22, 33, 12, 13, 23).
void Adp_Eigen_Listing(int phase, const float* values);
// The Fourier coefficients of the moments of a phase given in spherical form
// (Jbt -1, -10, -15) to the listing, as components along a, b and c with
// their phase; the annealing search lists them after its best configuration.
void List_Fourier_Components(int pattern, int phase, int atom_offset);

// ------------------------------------------------------------- other programs

// The SHELX instruction file of a phase with the wavelength and species of
// the pattern: CODE.ins, or with own_file CODE<phase>.ins, the file of one
// phase of a pattern of several.
void Write_Ins_File(int pattern, int phase, bool own_file);
// The structure-drawing file of a phase in the layout its Jvi chooses.
void Write_Sch_File(int phase);
// The atom-coordinates file of a phase for the Fourier map programs.
void Write_Atm_File(int phase, int atom_offset);
// The control template of the Fourier map programs for the pattern.
void Write_Fourier_Template(int pattern);
// The VESTA file of a phase (mode non-empty) importing its magnetic CIF, or of
// the run (mode empty) importing its CIF report; both with the density grid.
void Write_Vesta_File(std::string_view mode, int phase);
// The Superflip input CODE.spf of phase 1 on the reflection file CODE.fou
// (CODE_n.fou of pattern n in a run of several patterns).
void Write_Superflip_File(int pattern);
// The EDMA input edma.input that reads the Superflip output.
void Write_Edma_File(int pattern);

// ------------------------------------------------------------- wiring

// Hands the writers to the final output, the cycles and the annealing search.
void Register_Structure_Exports();

}  // namespace structure_exports

#endif
