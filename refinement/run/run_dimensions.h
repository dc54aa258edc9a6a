// Dimensions of a refinement run: the fixed limits of the control-file model,
// the four limits that the dimension file quarvel.dim sets at the start of
// every run, and the number of patterns of the run.
//
// The dimension file is a text file of which the first four lines give, in
// this order, MaxPOINT, MaxREFLX, MaxPARAM and MaxOVERL, each line as
//   name = value ! comment
// (only the first 80 characters of a line count; the value lies between the
// first "=", or the start of the line, and the first "!"). A line whose value
// cannot be read, and a line that the file lacks, gives its item's warning and
// standard value. MaxOVERL below 1 is refused the same way: the profile
// calculation takes the slot of a contributing reflection modulo MaxOVERL.
#ifndef RUN_DIMENSIONS_H
#define RUN_DIMENSIONS_H

namespace run_dimensions {

// ---------------------------------------------------------------- fixed limits

inline constexpr int Max_Patterns = 80;         // patterns of a job
inline constexpr int NPHT = 16;                 // phases of a job
inline constexpr int NATS = 830;                // atoms of all phases together
inline constexpr int Atom_Slots = 64;           // parameter slots of an atom
inline constexpr int Prof_Slots = 1800;         // parameter slots of a phase in a pattern
inline constexpr int Glb_Slots = 300;           // global parameter slots of a pattern
inline constexpr int First_Further_Slot = 98;   // first slot of a phase's further parameters
inline constexpr int Max_Bck_Points = 277;      // background points of a pattern
inline constexpr int Max_Excl_Regions = 30;     // excluded regions of a pattern
inline constexpr int Max_Sf_Species = 16;       // additional scattering factors of a pattern
inline constexpr int Sf_Table_Points = 60;      // points of an additional scattering-factor table
inline constexpr int Max_Kvectors = 384;        // propagation vectors of a phase
inline constexpr int Max_Cmd_Lines = 20;        // command lines of a phase
inline constexpr int Max_Sym_Lines = 7680;      // symmetry lines of a phase
inline constexpr int Max_Dom_Sets = 3;          // magnetic-domain sets of a job
inline constexpr int Max_Domains = 24;          // domains of a set
inline constexpr int Max_Soft_Restraints = 500; // soft restraints of each kind of a phase
inline constexpr int Max_Bvs_Ions = 16;         // cations or anions of a bond-valence calculation
inline constexpr int Max_Lin_Restraints = 30;   // linear restraints of a job
inline constexpr int Max_Lin_Terms = 10;        // terms of a linear restraint
inline constexpr int Max_Form_Records = 50;     // SASH and orbital form-factor records
inline constexpr int Max_Solutions = 10;        // solutions kept by the global searches
inline constexpr int Cor_Rows = 160;            // intensity-correction tables
inline constexpr int Cor_Points = 150;          // points of an intensity-correction table

// The largest intensity ratio of the second wavelength to the first, in
// magnitude, that the Ratio column of the wavelength line (F9.5) holds: a
// ratio read or refined beyond it is no doublet the control file can keep.
inline constexpr float Most_Ratio = 99.99999f;

// ----------------------------------------------------------- dimension limits

inline constexpr int Standard_MaxPOINT = 70000;
inline constexpr int Standard_MaxREFLX = 20000;
inline constexpr int Standard_MaxPARAM = 500;
inline constexpr int Standard_MaxOVERL = 2024;

inline int MaxPOINT = Standard_MaxPOINT;  // data points of one pattern
inline int MaxREFLX = Standard_MaxREFLX;  // reflections of one pattern
inline int MaxPARAM = Standard_MaxPARAM;  // refined parameters of the job
inline int MaxOVERL = Standard_MaxOVERL;  // reflections contributing to one point

// The number of patterns of the run, 1 to Max_Patterns, set by the
// control-file reader before the work arrays are allocated.
inline int NUM_PATT = 1;

// Unit on which the dimension file is read.
inline constexpr int Dim_File_Unit = 99;

// Sets the four limits from quarvel.dim of the working directory, else of the
// directory that QUARVEL names; every limit the file does not give takes its
// standard value. Warnings go through Put_Message.
void Read_Dim_File();

}  // namespace run_dimensions

#endif
