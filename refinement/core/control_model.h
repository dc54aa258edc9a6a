// The control-file model: the global records of one refinement job, filled by
// the control-file reader, changed by the run and written back by the writer;
// the control-file editor and the converters share it.
//
// Records by what they describe, each with its instance below:
//   Head            file-head items read before the reset (kept by it)
//   Job_Options     job options and run switches
//   Search, Sxtal   search and single-crystal settings (kept by the reset)
//   Lin_Restraints  linear restraints, the user-defined coefficients (kept)
//   Patterns(p)     per-pattern controls, instrument, range, background,
//                   excluded regions, scattering factors, global parameters
//   Pattern_Inputs(p)  per-pattern files and Laue settings (kept)
//   Phases(k)       per-phase controls, texts, symmetry, propagation vectors,
//                   size, strain and shift models, restraints, bond valence
//   Phase_Patterns(k, p)  per phase and pattern: contributions, profile
//                   switches, the 1800 profile parameter slots with their codes
//   Atoms(a)        the atoms of all phases, phase after phase: the atoms of
//                   phase k follow those of phases 1..k-1 (Atom_Offset)
//   Mag_Domains(s)  the three magnetic-domain sets
//   Phase_MGp(k)    the magnetic space group of a phase given by magnetic-group lines
//   Form_Factors, Corrections, Calc, Cells  form-factor records, intensity-
//                   correction tables, calculation state, the phases' cells
// Every number that the design gives (pattern p, phase k, atom a, slot s,
// parameter number) indexes the arrays as it is: from 1.
//
// Defaults are the member initialisers: the reset of the model (control_defaults)
// gives each reset record a fresh value, so a field added to a record is reset
// with it. A field the reset must keep belongs in a kept record.
//
// Refinable quantities come as value, codeword and parameter number: Atom_Par,
// Atom_Code, Atom_Lcode (64 slots per atom); Prof_Par, Prof_Code, Prof_Lcode
// (1800 per phase and pattern); Glb_Par, Glb_Code, Glb_Lcode (300 per
// pattern); PVK, PVK_Code, PVK_Lcode (3 per propagation vector); Pop,
// Pop_Code, Pop_Lcode (2 per magnetic domain). A codeword c is
// sign(m) (10 n + |m|) for parameter number n (0: fixed) and multiplier m;
// Codes_Decoded tells whether the code arrays hold codewords or multipliers.
#ifndef CONTROL_MODEL_H
#define CONTROL_MODEL_H

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"
#include "run_arrays.h"
#include "run_dimensions.h"

namespace control_model {

using latx_math_3d::mat3;
using latx_math_3d::matrix;
using latx_math_3d::vec3;
using run_arrays::blank_texts;
using run_arrays::filled;
using run_arrays::record_table;
using run_arrays::text_table;
using run_arrays::value_table;
using run_dimensions::Atom_Slots;
using run_dimensions::Cor_Points;
using run_dimensions::Cor_Rows;
using run_dimensions::First_Further_Slot;
using run_dimensions::Glb_Slots;
using run_dimensions::Max_Bck_Points;
using run_dimensions::Max_Bvs_Ions;
using run_dimensions::Max_Cmd_Lines;
using run_dimensions::Max_Dom_Sets;
using run_dimensions::Max_Domains;
using run_dimensions::Max_Excl_Regions;
using run_dimensions::Max_Form_Records;
using run_dimensions::Max_Kvectors;
using run_dimensions::Max_Lin_Restraints;
using run_dimensions::Max_Lin_Terms;
using run_dimensions::Max_Patterns;
using run_dimensions::Max_Sf_Species;
using run_dimensions::Max_Soft_Restraints;
using run_dimensions::Max_Sym_Lines;
using run_dimensions::NATS;
using run_dimensions::NPHT;
using run_dimensions::Prof_Slots;
using run_dimensions::Sf_Table_Points;

inline constexpr int Name_Width = 512;     // file names and long lines
inline constexpr int Further_Name_Width = 14;  // names of further parameters
inline constexpr float Standard_Max_dst = 2.5f;  // largest distance of the bond-valence calculation
inline constexpr int Max_Red_Ops = 48;     // operators of a reduced set of symmetry operators
inline constexpr int Max_Mod_Waves = 6;    // modulation waves of an atom (parameter slots 19 to 60)
inline constexpr int Max_Objects = 100;    // atoms with an oriented form-factor object
inline constexpr int Max_Sym_Ops = 384;         // symmetry operators of a phase
inline constexpr int Max_Mag_Matrices = 8;      // magnetic or displacement matrices per operator
inline constexpr int Max_Basis_Functions = 12;  // basis functions of a representation
inline constexpr int Max_Irreps = 9;            // representations of all phases together

// ------------------------------------------------------------- shell switches

// Switches of the program's shell that the reader and the writer consult, set
// by the shell before the control file is read; kept by the reset.
struct Shell_Switches_Type {
  int Sequential_Mode = 0;           // 1 while a sequential series of runs is done
  bool Multi_Pattern_Input = false;  // the data-file names come from the control file
  friend bool operator==(const Shell_Switches_Type&, const Shell_Switches_Type&) = default;
};

// What a control file itself says of its output and its data files where the
// jobs of a sequential series run otherwise: the writer of such a job puts it
// back, so that the file passes on its refined values alone.
struct Series_Given_Type {
  int Mat = 0, Pcr = 1, Rpa = 0, Sym = 0, Sho = 0;
  latx::barray1<std::array<int, 8>> Pattern_Flags = filled(Max_Patterns, std::array<int, 8>{});  // Ipr Ppl Ioc Ls1 Ls3 Hkl Fou Ana
  latx::barray1<std::string> Data_File = filled(Max_Patterns, std::string());  // the data-file line, trimmed
  friend bool operator==(const Series_Given_Type&, const Series_Given_Type&) = default;
};

// -------------------------------------------------------------------- file head

// What the file gave for a value that the rules of the reading may replace
// (an editor writes it back while the user leaves the value). A note of where
// the value came from, not a value of the job: two models that hold the same
// job compare equal whichever files they were read from.
template <class T>
struct In_File {
  std::optional<T> value;
  In_File& operator=(const T& v) {
    value = v;
    return *this;
  }
  friend bool operator==(const In_File&, const In_File&) { return true; }
};

// Values that the editor keeps aside for the user, not a value of the job:
// two models that hold the same job compare equal whatever notes they carry.
template <class T>
struct Editor_Note {
  std::optional<T> value;
  friend bool operator==(const Editor_Note&, const Editor_Note&) { return true; }
};

// A value as the file gave it beside what the reading made of it, for the
// rules of the reading that take more than the value (a record number, a
// count read later, a conversion of several values together).
template <class T>
struct Given_And_Made {
  T given{}, made{};
};

// Slots of a line (values, then codes) that a later line of the same block
// may give again, the reading keeping the later: as the line gave them, as
// the reading left them, and the phase's Str, Strain-Model and Size-Model
// that chose the lines read.
struct Line_Slots {
  std::vector<float> given, made;
  std::array<int, 3> models{};
};

struct Head_Type {
  std::string Title = std::string(150, ' ');  // first line of the control file
  bool Debug_Pcr = false;                      // the title asks for the debug listing (print_pcr)
  int Debug_Unit = 0;                          // 111 while the debug listing is written
  float Chi2_Previous = 1.0e8f;                // global chi-square of the run that wrote the file
  bool Single_Layout = true;                   // the file has no NPATT line
  latx::barray1<int> Patt_Flag = filled(Max_Patterns, 1);     // 1 refined, 0 excluded
  latx::barray1<float> W_PAT = filled(Max_Patterns, 1.0f);    // weight of each pattern
  In_File<std::vector<float>> W_PAT_In_File;  // the weights as the file gave them, before their sum was made 1
  friend bool operator==(const Head_Type&, const Head_Type&) = default;
};

// ---------------------------------------------------------- job options, switches

// The chemical content of the cell (CONTENT command): species symbol, count
// and atomic number.
struct Content_Type {
  int N_Species = 0;
  latx::barray1<int> Count = filled(16, 0);
  latx::barray1<int> Z = filled(16, 0);
  latx::barray1<std::string> Symbol = blank_texts(16, 2);
  friend bool operator==(const Content_Type&, const Content_Type&) = default;
};

struct Job_Options_Type {
  int Nph = 1;             // phases of the job, 1..16
  int Pcr = 1;             // 1 rewrite the control file, 2 write CODE.new
  int NCY = 1;             // least-squares cycles; 0: none, the values listed as the file gives them
  int NCY_Asked = 1;       // NCY as the file gave it, where a run of another kind takes 1 (the file keeps it)
  int NLI = 0;             // linear restraints
  int Sym = 0, Dum = 0, Ias = 0, Sho = 0, Mat = 0, Rpa = 0;
  int Cry = 0;             // job option: |Cry| 3 annealing, 2 Monte Carlo; > 0 integrated intensities
  int Nre = 0;             // limit lines
  bool Opt = false;        // optimised calculation modes
  bool Aut = false;        // automatic numbering of codewords
  float Eps = 0.1f;        // convergence threshold
  float R_at = 1.0f, R_an = 1.0f, R_pr = 1.0f, R_gl = 1.0f;  // relaxation factors
  int Plot_Pattern = 1;    // pattern shown by the plot
  In_File<bool> Plot_Line_In_File;  // true: the file gave the plotted pattern and its range
  In_File<int> Dum_In_File, Ias_In_File;  // Dum and Ias as the file gave them
  int N_Refined = 0;       // "Number of refined parameters"
  bool Codes_Decoded = false;  // the code arrays hold multipliers and the Lcode arrays numbers
  int Nconfg = 0, Nsolu = 0, Num_Ref = 0, Nscalef = 0;  // Monte Carlo search
  int ISwap = 0;           // swapping of atoms in the searches
  int Var_Real_Imag = 0;   // count of Var_Real_Imag_List
  latx::barray1<int> Var_Real_Imag_List = filled(12, 0);
  bool Restraints_Present = false;  // some phase has soft restraints
  bool Dom_Present = false;         // some phase has N_Domains non-zero
  int Int_Phases = 0;               // 1 when a phase is refined from integrated intensities
  int Max_Lcode = 0;                // largest parameter number of the last decoding of the codewords
  bool Modes_Present = false;       // some phase is described by symmetry modes
  Content_Type Content;             // the CONTENT command of the last phase that has one
  int NFREE = 0;                    // parameters refined in the run; 0: no derivatives are formed
  int Cycle_Number = 0;             // the current least-squares cycle
  int Nuc_Sf_Given = 0;             // the flipping-ratio file gives the nuclear structure factors
  int No_Fixed_Scale_Phase = 1;     // 0 once the run set-up met a profile-matching phase with fixed scale
  friend bool operator==(const Job_Options_Type&, const Job_Options_Type&) = default;
};

// Simulated-annealing settings, kept from one job to the next.
struct Search_Type {
  float T_ini = 0.0f, Anneal = 0.0f, Accept = 0.0f;
  int NumTemps = 0, NumThCyc = 0, InitConf = 0, Seed_Random = 0, NAlgor = 0;
  bool Accept_Neg = false;            // Accept was given negative
  std::array<int, 8> Seed_Table{};    // the run's random seed, Seed_Random in every entry
  friend bool operator==(const Search_Type&, const Search_Type&) = default;
};

// Single-crystal calculation settings (line "! Lambda itypd ipow Polarp Polarm UB_mat"), kept.
struct Sxtal_Type {
  float Lambda_Sx = 0.0f, Polarp = 0.0f, Polarm = 0.0f;
  int itypd = 0, ipow = 0;
  mat3<float> UB_Matrix{};
  bool UB_Given = false;
  friend bool operator==(const Sxtal_Type&, const Sxtal_Type&) = default;
};

// One linear restraint: value = sum of Lin_Coef(j) times parameter Lin_Par(j); kept.
struct Lin_Restraint_Type {
  std::string Lin_Id = std::string(8, ' ');
  int Lin_N_Coef = 0;
  float Lin_Value = 0.0f, Lin_Sigma = 0.0f;
  latx::barray1<float> Lin_Coef = filled(Max_Lin_Terms, 0.0f);
  latx::barray1<int> Lin_Par = filled(Max_Lin_Terms, 0);
  float Lin_Calc = 0.0f;  // its current calculated value
  friend bool operator==(const Lin_Restraint_Type&, const Lin_Restraint_Type&) = default;
};

// -------------------------------------------------------------------- patterns

struct Pattern_Type {
  // job line
  int Job = 2;             // job code; 2 and 3 calculate the pattern of X-rays and of neutrons
  int Npr = 7;             // profile function
  int Nba = 0, Nex = 0, Nsc = 0, Nor = 0, Iwg = 0, Ilo = 0, Res = 0, Ste = 0;
  int Uni = 0;             // 0 2theta, 1 time of flight, 2 energy, 10 Laue
  int Cor = 0, Anm = 0;
  In_File<int> Npr_In_File, Ste_In_File;  // of the job line, before a job of no powder profile cleared them
  bool Int = false;        // integrated intensities
  In_File<bool> Int_In_File;  // of the job line, before a job of no powder profile made the first pattern integrated
  int Nba_Sign = 0;        // sign of Nba as read
  int Nsc_Abs = 0;         // |Nsc|
  bool Shift_Form_Flag = false;  // Job 1 or 3, or Ilo 3 or -2
  // output-flag line
  int Ipr = 0, Ppl = 0, Ioc = 1, Ls1 = 0, Ls2 = 0, Ls3 = 0, Prf = 1, Ins = 0, Hkl = 0, Fou = 0, Ana = 0;
  In_File<int> Ls2_In_File;  // Ls2 as the file gave it, before the plot rules marked it
  In_File<float> Wdt_In_File, muR2_In_File;  // of the wavelength line
  In_File<Given_And_Made<float>> Bank_In_File;  // 2ThetaBank of the zero line, where the resolution file gives its own
  // instrument line
  latx::barray1<float> Lambda = filled(2, 0.0f);        // Lambda1, Lambda2
  latx::barray1<float> Lambda_Ratio = filled(2, 0.0f);  // intensity ratios; the file's Ratio is entry 2
  int Ratio_Neg = 0;       // 1 when Ratio was given negative
  float Bkpos = 40.0f, Wdt = 8.0f, Cthm = 0.91f, AsyLim = 0.0f, Rpolarz = 0.0f;
  latx::barray1<float> muR = filled(2, 0.0f);           // muR and 2nd-muR
  int Iabscor = 2;         // absorption-correction type
  float Var_Counts_Factor = 1.0f;  // factor of the calculated variance of weighting scheme Iwg 1
  // range line
  float Thmin = 1.0f, Step = 0.02f, Thmax = 150.0f, PSD = 0.0f, Sent0 = 0.0f;
  float Plot_Min = 0.0f, Plot_Max = 0.0f;  // plotted range, as the control file gives it
  // the plotted range within the points the run uses (the set-up's: the
  // range above within the data, outside the excluded regions at its ends)
  float Plot_Window_Min = 0.0f, Plot_Window_Max = 0.0f;
  // observed data, set by the data reader
  int NPTS = 0;            // points of the pattern
  int ConstStep = 0;       // 1: the points lie on Step from Thmin; 0: the format gives free positions
  float Yobs_Max = 0.0f;   // largest observed intensity
  int Numor = 0;           // data-set number of the data file
  float Temp = 0.0f;       // sample temperature
  int Temp_Flag = 0;       // 1 when the data file has a TEMP line
  // intensity-correction table of the pattern's correction file: Cor 1 the
  // pairs (Cor_X, Cor_C), Cor 2 the coefficients Cor_C with their deviations Cor_S
  int Ncor = 0, Cor_Kind = 0, Cor_Selector = 0;
  latx::barray1<float> Cor_X = filled(Cor_Points, 0.0f);
  latx::barray1<float> Cor_C = filled(Cor_Points, 0.0f);
  latx::barray1<float> Cor_S = filled(Cor_Points, 0.0f);
  // pattern command lines
  std::string Vary_Line = std::string(Name_Width, ' ');
  std::string Fix_Line = std::string(Name_Width, ' ');
  bool Has_Vary = false, Has_Fix = false;
  // background and excluded regions
  latx::barray1<float> Bck_Pos = filled(Max_Bck_Points, 0.0f);  // positions of the background points
  bool Bck_Refined = false;
  latx::barray1<float> Excl_Low = filled(Max_Excl_Regions, 0.0f);
  latx::barray1<float> Excl_High = filled(Max_Excl_Regions, 0.0f);
  float Excl_Margin = 0.0f;
  // additional scattering factors, species k
  latx::barray1<std::string> Sf_Name = blank_texts(Max_Sf_Species, 4);
  latx::barray1<float> Sf_Re = filled(Max_Sf_Species, 0.0f);
  latx::barray1<float> Sf_Im = filled(Max_Sf_Species, 0.0f);
  latx::barray1<int> Sf_Type = filled(Max_Sf_Species, 0);
  latx::barray1<int> Sf_Count = filled(Max_Sf_Species, 0);
  latx::barray2<float> Sf_X = filled(Sf_Table_Points, Max_Sf_Species, 0.0f);
  latx::barray2<float> Sf_Coef = filled(Sf_Table_Points, Max_Sf_Species, 0.0f);
  latx::barray1<float> Sf_Tab_X = filled(Sf_Table_Points - 1, 0.0f);
  latx::barray1<float> Sf_Tab_Y = filled(Sf_Table_Points - 1, 0.0f);
  // the pattern's species list: entries 1..NSPEC of the Sf_ tables, the user's
  // factors first; the species of atom g is ATOM_SPE(g), its magnetic species ATOM_SPE(NATS + g)
  int NSPEC = 0;
  latx::barray1<int> ATOM_SPE = filled(2 * NATS, 0);
  // global parameters and the background model
  latx::barray1<float> Glb_Par = filled(Glb_Slots, 0.0f);
  latx::barray1<float> Glb_Code = filled(Glb_Slots, 0.0f);
  latx::barray1<int> Glb_Lcode = filled(Glb_Slots, 0);
  int Patt_More = 0;
  float Dtt1_Eff = 0.0f, Dtt2_Eff = 0.0f, Bank_2Theta = 0.0f, Dtt1t_Eff = 0.0f, Dtt2t_Eff = 0.0f;
  int N_Add_Back = 0;  // user-given background profiles (MORE 2 or 3), coefficients in slots 291..
  latx::barray1<std::string> Add_Back_Id = blank_texts(10, 9);
  float Window_Fourier = 0.0f;
  // profile calculation: what the reader and the run set-up leave for the calculated pattern
  bool BkPoints = false;     // the background is given by interpolated points
  float RelContrib = 1.0f;   // relative contribution of the pattern to the refinement
  int CalcMode = 0;          // calculation mode chosen when the run is prepared
  friend bool operator==(const Pattern_Type&, const Pattern_Type&) = default;
};

// Files and Laue settings of a pattern, kept from one job to the next.
struct Pattern_Input_Type {
  std::string Spr_File = std::string(Name_Width, ' ');  // profile-intensity file
  int Laue_Sets = 0, Inc_Spect = 0, Abs_Model = 0, Det_Eff = 0;
  float Delta_SinT_L = 0.0f;
  float Lambda_min = 0.0f, Lambda_max = 0.0f, Lambda_norm = 0.0f;  // incident spectrum
  std::string Histogram_File = std::string(80, ' ');
  bool Laue_Multiphase = false;
  latx::barray1<std::string> Int_File;  // the Laue reflection files, 80 characters, 1..Laue_Sets
  friend bool operator==(const Pattern_Input_Type&, const Pattern_Input_Type&) = default;
};

// ---------------------------------------------------------------------- phases

// The symmetry records of a phase compare by what the model holds of them
// (used when whole models are compared, as in the round trips of a control file).
inline bool operator==(const latx_crystallographic_symmetry::Space_Group_Type& a,
                       const latx_crystallographic_symmetry::Space_Group_Type& b) {
  if (a.SG_Num != b.SG_Num || a.HM_Symb != b.HM_Symb || a.Hall_Symb != b.Hall_Symb ||
      a.Multiplicity != b.Multiplicity || a.Num_Latt != b.Num_Latt || a.Centre_Kind != b.Centre_Kind)
    return false;
  for (int i = 1; i <= a.Multiplicity; ++i)
    if (a.SymOp(i).Rot_Mat != b.SymOp(i).Rot_Mat || a.SymOp(i).Transl != b.SymOp(i).Transl) return false;
  return true;
}
inline bool operator==(const latx_magnetic_groups::Magnetic_Space_Group_Type& a,
                       const latx_magnetic_groups::Magnetic_Space_Group_Type& b) {
  return a.name_bns == b.name_bns && a.multiplicity == b.multiplicity && a.op_texts == b.op_texts &&
         a.mag_op_texts == b.mag_op_texts;
}

struct Dist_Restraint_Type {
  std::string Dist_Label1 = std::string(4, ' '), Dist_Label2 = std::string(4, ' ');
  int Dist_Int = 0;
  vec3<float> Dist_Vec{};
  float Dist_Value = 0.0f, Dist_Sigma = 0.0f;
  int Dist_Atom1 = 0, Dist_Atom2 = 0;
  friend bool operator==(const Dist_Restraint_Type&, const Dist_Restraint_Type&) = default;
};

struct Ang_Restraint_Type {
  std::string Ang_Label1 = std::string(4, ' '), Ang_Label2 = std::string(4, ' '),
              Ang_Label3 = std::string(4, ' ');
  latx_math_3d::vec2<int> Ang_Int{};
  matrix<float, 3, 2> Ang_Vec{};  // two vectors, one per column
  float Ang_Value = 0.0f, Ang_Sigma = 0.0f;
  int Ang_Atom1 = 0, Ang_Atom2 = 0, Ang_Atom3 = 0;
  friend bool operator==(const Ang_Restraint_Type&, const Ang_Restraint_Type&) = default;
};

struct Mom_Restraint_Type {
  std::string Mom_Key = std::string(2, ' ');
  float Mom_Value = 0.0f;  // kept by the reset
  float Mom_Sigma = 0.0f;
  friend bool operator==(const Mom_Restraint_Type&, const Mom_Restraint_Type&) = default;
};

struct Phase_Type {
  // header and command block
  std::string Phase_Name = std::string(164, ' ');
  latx::barray1<std::string> Cmd_Lines = blank_texts(Max_Cmd_Lines, 132);
  int N_Cmd = 0;
  int Nat = 0, Dis = 0, Ang = 0, Mom_Restr = 0, Jbt = 0, Isy = 0, Str = 0, Furth = 0, Nvk = 0, More = 0;
  float ATZ = 0.0f;
  int Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, Mom = 0, Ter = 0, N_Domains = 0;
  int Dom_Set = 0;  // magnetic-domain set of the phase, 1..3; 0 none
  In_File<Given_And_Made<int>> Furth_In_File;  // of a symmetry-mode phase, whose reading makes it its number of amplitudes
  // space group and symmetry
  std::string SpG_Symbol = std::string(20, ' ');
  latx_crystallographic_symmetry::Space_Group_Type Space_Group;
  int Nsym = 0, Cen = 0, Laue = 0, MagMat = 0, DepMat = 0, Ireps = 0, N_Bas = 0;
  In_File<Given_And_Made<int>> Nsym_In_File;  // of operator lines, whose reading leaves out the lattice's centring copies
  text_table Sym_Lines = text_table(Max_Sym_Lines, 256);
  int N_Sym_Lines = 0;
  mat3<float> Cell_Transform{};
  vec3<float> Origin_Shift{};
  // profile block of the phase
  std::string Cell_Info = std::string(80, ' ');
  int Strain_Model = 0, Size_Model = 0, Ext_Model = 0;
  int Last_Prof_Slot = First_Further_Slot - 1;  // last slot of the further parameters
  text_table Furth_Name =                       // name of further parameter j, slot 97 + j
      text_table(Prof_Slots, Further_Name_Width);
  int ModS = 0;                                 // peak-shift model
  latx::barray1<float> Shift_Axis = filled(4, 0.0f);
  latx::barray2<int> Shift_Cond = filled(5, 10, 0);
  latx::barray1<float> Size_Axis = filled(4, 0.0f);
  latx::barray1<float> Strain_Axis = filled(4, 0.0f);
  latx::barray2<int> Size_Cond_Hkl = filled(3, 10, 0);
  latx::barray2<float> Size_Cond_N = filled(5, 10, 0.0f);
  int Size_Cond_Zero = 0;
  float Max_Amplitude = 2.0f;                   // of the symmetry-mode amplitudes
  // propagation vectors, vector v and component 1..3
  latx::barray2<float> PVK = filled(Max_Kvectors, 3, 0.0f);
  latx::barray2<float> PVK_Code = filled(Max_Kvectors, 3, 0.0f);
  latx::barray2<int> PVK_Lcode = filled(Max_Kvectors, 3, 0);
  // soft restraints
  // (records made on first use: a phase without restraints makes none)
  record_table<Dist_Restraint_Type, 1> Dist_Restraints = record_table<Dist_Restraint_Type, 1>(Max_Soft_Restraints);
  record_table<Ang_Restraint_Type, 1> Ang_Restraints = record_table<Ang_Restraint_Type, 1>(Max_Soft_Restraints);
  record_table<Mom_Restraint_Type, 1> Mom_Restraints = record_table<Mom_Restraint_Type, 1>(Max_Soft_Restraints);
  // bond-valence calculation
  float Max_dst = Standard_Max_dst;  // first value of "! Max_dst(dist) (angles)  Bond-Valence Calc."
  float Max_ang = 0.0f;  // second value of that line
  std::string BVS_Key = std::string(3, ' ');
  int N_cations = 0, N_anions = 0;
  float Tolerance = 0.0f;
  latx::barray1<std::string> Cation_Name = blank_texts(Max_Bvs_Ions, 4);
  latx::barray1<std::string> Anion_Name = blank_texts(Max_Bvs_Ions, 4);
  // commands of the command block
  bool Content_Given = false;
  vec3<int> Map_Grid{};            // grid of the density map (NN_GRID)
  int Layer_Type = 0;              // 1, 2, 3 for LAYER_A, LAYER_B, LAYER_C; 0 none
  int Layer_Order = 0;
  bool Mag_Merge = false, Eff_Moment = false, Save_Mag_Strf = false;
  // symmetry input
  int Hall_Flag = 0;               // 0 symbol, 1 Hall symbol, 2 explicit operators
  int Mag_Symbol_Flag = 0;         // 1 when "Mag" follows the symbol of a magnetic phase
  latx::barray1<int> Real_Imag = filled(Max_Basis_Functions, 0);  // 0 real, 1 imaginary basis function
  bool Fix_Ops = false;            // the operators were given and taken as they are
  latx::barray1<int> Sym_Rot_Index = filled(Max_Sym_Ops, 0);  // operator n: signed entry of the standard rotations
  latx::barray2<float> Sym_Transl = filled(3, Max_Sym_Ops, 0.0f);
  text_table Sym_Op_Text = text_table(Max_Sym_Ops, 80);
  // (the tables of magnetic and displacement matrices are made when first written)
  value_table<int, 2> Mag_Rot = value_table<int, 2>(0, Max_Mag_Matrices, Max_Sym_Ops);  // matrix j of operator n: signed entry
  value_table<float, 2> Mag_Phase = value_table<float, 2>(0.0f, Max_Mag_Matrices, Max_Sym_Ops);
  latx::barray1<int> Time_Rev = filled(Max_Sym_Ops + 1, 0);  // time-reversal sign of operator n
  // propagation vectors in use and chirality
  int Chir_Flag = 0;               // -1 when the phase carries a chiral fraction
  latx::barray1<int> Kvec_Used = filled(Max_Kvectors, 0);
  latx::barray1<int> Dep_Kvec_Used = filled(Max_Kvectors, 0);
  // state of the codewords
  bool Phase_Off = false;          // the phase contributes to no pattern in use
  int Aniso_Level = 0;             // richest atom-line layout the phase needs, 0..3
  // symmetry modes
  bool Has_Max_Amplitude = false;
  latx::barray1<int> Amode_Flag = filled(NATS, 0);  // selection flag of amplitude j
  // limits of the cell constants as the control file gave them (c, 1 lower / 2 upper)
  matrix<float, 6, 2> Cell_Lim{};
  // structure factors
  float SFMULT = 1.0f;        // multiplier q of the structure factor: lattice points per cell times Cen
  int F2MULT = 1;             // q squared
  int NOATREF = 0;            // bit 0: no atom parameter of the phase is refined
  std::string Nvk_Neg = "N";  // "Y" when Nvk was given negative: the vectors come with their opposites
  latx::barray1<int> Kvec_Type = filled(Max_Kvectors, 0);  // type code of each propagation vector
  int N_Vmodes = 0, N_Amodes = 0;  // polarisation vectors and mode amplitudes of a symmetry-mode phase
  value_table<int, 2> Dep_Rot = value_table<int, 2>(0, Max_Mag_Matrices, Max_Sym_Ops);  // displacement matrix j of operator n: signed standard rotation
  value_table<float, 2> Dep_Phase = value_table<float, 2>(0.0f, Max_Mag_Matrices, Max_Sym_Ops);  // its phase offset, cycles
  // orientation matrix of the phase's integrated data (header of its intensity file)
  mat3<float> UB_mat{};
  bool UB_Given = false;
  int Shift_Cond_Zero = 0;   // shift conditions whose n1, n2 and n3 are all zero
  friend bool operator==(const Phase_Type&, const Phase_Type&) = default;
};

// The values of a phase in a pattern in the layout that the phase does not
// take at present (a profile's widths and shapes while its intensities are
// integrated, the scale factors and extinction of integrated intensities
// while it is a profile), in the slots that the two layouts give other
// meanings (Layout_Slots), and the phase's size and strain models.
struct Other_Layout_Type {
  std::array<float, 17> par{}, code{};
  std::array<int, 17> lcode{};
  int strain_model = 0, size_model = 0;
};

// One phase in one pattern.
struct Phase_Pattern_Type {
  int Cont = 0;            // 1: the phase contributes to the pattern
  int Irf = 0, Npr = 0, Jtyp = 0, Nsp_Ref = 0, Ph_Shift = 0;
  float Brind = 0.0f, RMua = 0.0f, RMub = 0.0f, RMuc = 0.0f;
  matrix<float, 4, 5> PO_Axis{};  // preferred-orientation directions; direction 1 is Pr1, Pr2, Pr3
  // values of the file that the reader's rules may replace, as the file gave them
  In_File<int> Irf_In_File;
  In_File<int> Jtyp_In_File;  // where a line gives it (the reading takes the pattern's Job)
  In_File<std::array<float, 3>> Pr_In_File;  // Pr1, Pr2, Pr3
  In_File<float> Shape1_In_File;             // slot 17 of the scale line
  In_File<float> RMua_In_File;               // the weight of integrated intensities, 1 for none
  In_File<float> Brind_In_File;
  In_File<Line_Slots> Str_In_File;        // Str1..Str3 of the scale line, slots 18..20
  In_File<Line_Slots> LorSiz_In_File;     // LorSiz (Z0) of the widths line, slot 51
  In_File<Line_Slots> Size_Form_In_File;  // the first quadratic-form size line, slots 51..56
  Editor_Note<Other_Layout_Type> Other_Layout;  // kept by the editor when the kind of job changes the layout
  int naxes = 0, N_Int_steps = 0, Num_ScaleFact = 0;
  std::string File_Hkl = std::string(Name_Width, ' ');
  latx::barray1<float> Prof_Par = filled(Prof_Slots, 0.0f);
  latx::barray1<float> Prof_Code = filled(Prof_Slots, 0.0f);
  latx::barray1<int> Prof_Lcode = filled(Prof_Slots, 0);
  latx::barray1<float> Cell_Par = filled(6, 0.0f);  // a, b, c, alpha, beta, gamma after the constraints
  float Dlim = 0.0f;       // DLIM limit of the reflections of the phase in the pattern
  float R_Bragg = 0.0f;    // current Bragg R-factor
  latx::barray2<int> Spec_Ref_Hkl;  // (4, room): h, k, l, nvk of each special reflection
  int ipow = 0;             // column ipow of the single-crystal line
  float Lambda_Sx = 0.0f;   // wavelength of the phase's single-crystal data in the pattern
  // reflections of the phase in the pattern
  int Nref = 0;             // reflections in the pattern's reflection list
  int Nref_Int = 0;         // integrated-intensity reflections, stored downward from MaxREFLX
  int Nref_Gen = 0;         // generated reflections of the single-crystal simulation
  int Itypdata = 0;         // integrated data: 0 F2, 1 F converted to F2, 2 flipping ratios
  // observation sums of the integrated reflections with ICOD not 0 above the threshold Rmub
  int Nobserv = 0;
  float SumF2 = 0.0f, SumF = 0.0f, SumF2w = 0.0f;
  float SumF2_Fund = 0.0f, SumF_Fund = 0.0f, SumF2w_Fund = 0.0f;  // over the fundamentals
  float SumF2_Sat = 0.0f, SumF_Sat = 0.0f, SumF2w_Sat = 0.0f;     // over the satellites
  float SumFlip = 0.0f, SumFlipw = 0.0f;  // flipping ratios: sum of FOBS and of (FOBS/SIGM)^2
  float MeanVariance = 0.0f;              // mean of SIGM^2 over the observed reflections
  // shape values of the reflection in hand in the final reflection step
  float ETA = 0.0f;                       // mixing value or Pearson VII exponent
  float ETAR = 0.0f;                      // right-side mixing value of the split profile
  friend bool operator==(const Phase_Pattern_Type&, const Phase_Pattern_Type&) = default;
};

// ----------------------------------------------------------------------- atoms

// DEG, KIND and slots 7, 8, 15, 9, 10, 11 (THETA, PHI, CHI and the internal
// coordinates) of a molecule atom.
struct Internal_Coordinates {
  int deg = 0, kind = 0;
  std::array<float, 6> values{};
  friend bool operator==(const Internal_Coordinates&, const Internal_Coordinates&) = default;
};
inline constexpr std::array<int, 6> Internal_Slots{7, 8, 15, 9, 10, 11};

struct Atom_Type {
  std::string Atom = std::string(6, ' ');  // label
  std::string Typ = std::string(4, ' ');   // scattering-factor or form-factor keyword
  latx::barray1<float> Atom_Par = filled(Atom_Slots, 0.0f);
  latx::barray1<float> Atom_Code = filled(Atom_Slots, 0.0f);
  latx::barray1<int> Atom_Lcode = filled(Atom_Slots, 0);
  int In = 0, Fin = 0, N_t = 0, Spc = 0, Mag = 0, Vek = 0, Nki = 0;
  latx::barray1<int> Dep = filled(Max_Mod_Waves, 0);   // displacement representation of modulation wave m
  latx::barray1<int> Dvek = filled(Max_Mod_Waves, 0);  // its propagation vector
  std::string Atom_Comment = std::string(80, ' ');
  bool Angles_In_Radians = false;  // molecule atom: the run set-up holds its angles in radians
  // a molecule atom whose internal coordinates the reading converted (a negative KIND, a negative DEG)
  In_File<Given_And_Made<Internal_Coordinates>> Internal_In_File;
  In_File<Given_And_Made<int>> Spc_In_File;  // a SASH or orbital atom, whose reading makes Spc its record's number
  friend bool operator==(const Atom_Type&, const Atom_Type&) = default;
};

// The DEG (Vek), KIND (Mag) and internal-coordinate slots that a molecule atom holds.
inline Internal_Coordinates Internal_Coordinates_Of(const Atom_Type& a) {
  Internal_Coordinates c{.deg = a.Vek, .kind = a.Mag};
  for (std::size_t k = 0; k < Internal_Slots.size(); ++k) c.values[k] = a.Atom_Par(Internal_Slots[k]);
  return c;
}

// A magnetic-domain set: domain i's population (row 1) and chiral population (row 2).
struct Mag_Domain_Type {
  int N_Dom = 0;
  bool Chiral = false, Twin = false, Full_Op = false;
  latx::barray3<int> Dom_Rot = latx::barray3<int>(3, 3, Max_Domains);
  latx::barray2<float> Dom_Tr = filled(3, Max_Domains, 0.0f);
  latx::barray2<float> Pop = filled(2, Max_Domains, 0.0f);
  latx::barray2<float> Pop_Code = filled(2, Max_Domains, 0.0f);
  latx::barray2<float> Pop_Lcode = filled(2, Max_Domains, 0.0f);  // parameter numbers, held as reals
  friend bool operator==(const Mag_Domain_Type&, const Mag_Domain_Type&) = default;
};

// ---------------------------------------------------------------- other tables

struct Sash_Record_Type {
  std::string kind = std::string(4, ' ');  // "ylmp" or "klj"
  int N_Terms = 0;
  latx::barray2<int> terms = filled(3, 12, 0);
  mat3<float> frame{};
  friend bool operator==(const Sash_Record_Type&, const Sash_Record_Type&) = default;
};

// One polarisation vector of a symmetry-mode phase: atom Atm moves by
// Coeff (Vx, Vy, Vz) times the amplitude of mode Nm.
struct Vmode_Type {
  int Nm = 0;
  std::string Atm = std::string(6, ' ');
  std::string Irrep = std::string(12, ' ');
  float Coeff = 0.0f;
  float Vx = 0.0f, Vy = 0.0f, Vz = 0.0f;
  friend bool operator==(const Vmode_Type&, const Vmode_Type&) = default;
};

// An oriented form-factor object as set up for the current cycle.
struct Object_Setup_Type {
  bool Done = false;                       // set up in the cycle Object_Cycle
  vec3<float> Angles{};                    // alpha1, alpha2, alpha3 (radians)
  mat3<float> Orientation{};               // Rz(-alpha3) Ry(-alpha2) Rz(-alpha1)
  run_arrays::fixed_list<float, 13> Shape;        // copies of the size and density slots 19..31
};

struct Orbital_Record_Type {
  bool Local_Frame_By_Atoms = false;
  std::string Local_Frame_Text = std::string(80, ' ');
  std::array<int, 6> Orb_Ints{};
  float Local_Angle = 0.0f;
  vec3<float> Local_Axis{};
  friend bool operator==(const Orbital_Record_Type&, const Orbital_Record_Type&) = default;
};

struct Form_Factor_Type {
  int Sash_Count = 0;
  record_table<Sash_Record_Type, 1> Sash = record_table<Sash_Record_Type, 1>(Max_Form_Records);
  int Orbital_Count = 0;
  record_table<Orbital_Record_Type, 1> Orbital = record_table<Orbital_Record_Type, 1>(Max_Form_Records);
  friend bool operator==(const Form_Factor_Type&, const Form_Factor_Type&) = default;
};

// Intensity-correction tables consulted when a pattern's Cor is 1 (made when
// first written: a job without them keeps the ones of the start).
struct Correction_Type {
  value_table<int, 1> Cor_Switch = value_table<int, 1>(1, Cor_Rows);
  value_table<float, 2> Cor_Table = value_table<float, 2>(1.0f, Cor_Points, Cor_Rows);
  friend bool operator==(const Correction_Type&, const Correction_Type&) = default;
};

// Scratch of the calculations, cleared at the start of every job.
struct Calculation_State_Type {
  latx::barray1<float> Cell_Work = filled(6, 0.0f);  // a, b, c, alpha, beta, gamma
  mat3<float> Metric_Coefficients{};                 // upper triangle: GR11, GR22, GR33, 2 GR12, 2 GR13, 2 GR23
  float Chi2_Current = 0.0f;                         // global Bragg chi-square at the end of the run
  // caches of the structure factors; the cycle clears MOM_DONE and POS_DONE
  latx::barray1<int> MOM_DONE = filled(NPHT, 0);  // the moments of the phase are in the moment cache
  // (the tables of atoms are made when first written)
  value_table<float, 2> Moment = value_table<float, 2>(0.0f, 3, NATS);        // moment of atom g on the unit axis vectors
  value_table<float, 2> Moment_Dphi = value_table<float, 2>(0.0f, 3, NATS);   // d(Cartesian moment)/d(Rphi), per degree
  value_table<float, 2> Moment_Dtheta = value_table<float, 2>(0.0f, 3, NATS); // d(Cartesian moment)/d(Rtheta), per degree
  latx::barray1<int> POS_DONE = filled(NPHT, 0);  // the displaced positions of the phase are built
  value_table<float, 2> MODE_POS = value_table<float, 2>(0.0f, 3, NATS);  // displaced position of atom g
  value_table<float, 2> SIM_POS = value_table<float, 2>(0.0f, 3, NATS);   // the same for the single-crystal simulation
  latx::barray3<float> MODE_DPOS;  // d(position i)/d(amplitude m) of atom g; allocated when a mode is refined
  latx::barray1<int> MagPh_Reduced = filled(NPHT, 0);  // the magnetic phases of the atoms were reduced
  int Object_Cycle = -1;  // cycle of the object set-ups
  latx::barray1<Object_Setup_Type> Objects = latx::barray1<Object_Setup_Type>(Max_Objects);
};

// Basis functions of the irreducible representations (Isy -2): basis function
// i of representation r (numbered through the run) for operator n.
struct Irrep_Basis_Type {
  latx::barray3<vec3<float>> Bas_Real = latx::barray3<vec3<float>>(Max_Basis_Functions, Max_Irreps, Max_Sym_Ops);
  latx::barray3<vec3<float>> Bas_Imag = latx::barray3<vec3<float>>(Max_Basis_Functions, Max_Irreps, Max_Sym_Ops);
  // A value was stored in the tables since they were made (the reset of the
  // model makes them anew only then: they are large, and a job without basis
  // functions never touches their pages). A copy of the record carries it.
  bool Stored = false;
  friend bool operator==(const Irrep_Basis_Type& a, const Irrep_Basis_Type& b) {
    return a.Bas_Real == b.Bas_Real && a.Bas_Imag == b.Bas_Imag;
  }
};

// The cell record of each phase, stored the first time the phase is met in a job.
struct Phase_Cells_Type {
  latx::barray1<latx_crystal_metrics::Cell_Type> Phase_Cell = latx::barray1<latx_crystal_metrics::Cell_Type>(NPHT);
  latx::barray1<bool> Phase_Cell_Set = filled(NPHT, false);
};

// ---------------------------------------------------- least-squares engine
// Fields that the least-squares cycles read or keep beside the records above,
// one record per kind, indexed as the records they extend.

// Per pattern.
struct Lsq_Pattern_Type {
  float Dtt1_i = 0.0f, Dtt2_i = 0.0f, Dtt1t_i = 0.0f, Dtt2t_i = 0.0f;  // base values of the d-spacing constants
  float Dsp_Constant = 0.0f;    // C of x = C d (time of flight) or x = C / d (energy)
};

// Per phase.
struct Lsq_Phase_Type {
  bool Phase_Skip = false;      // every parameter of the phase is held fixed
  // per propagation vector: 1 when it is equivalent to its opposite (set at run set-up)
  latx::barray1<int> Kvec_Equiv = filled(run_dimensions::Max_Kvectors, 0);
};

// Per atom.
struct Lsq_Atom_Type {
  int Site_Mult = 0;            // multiplicity of the site
  int Rb_Coord = 0;             // rigid-body internal coordinates: 1 Cartesian, 2 cylindrical, 0 or 3 spherical
  int Wave_Count = 0;           // displacement waves of the atom
};

// Per phase and pattern.
struct Lsq_Phase_Pattern_Type {
  run_arrays::fixed_list<float, 3> Vol_Pat;  // cell volume, its variance, variance of the scale
};

// ------------------------------------------------------------------- instances

inline Head_Type Head;
inline Job_Options_Type Job_Options;
inline Search_Type Search;
inline Sxtal_Type Sxtal;
inline record_table<Lin_Restraint_Type, 1> Lin_Restraints = record_table<Lin_Restraint_Type, 1>(Max_Lin_Restraints);
inline record_table<Pattern_Type, 1> Patterns = record_table<Pattern_Type, 1>(Max_Patterns);
inline record_table<Pattern_Input_Type, 1> Pattern_Inputs = record_table<Pattern_Input_Type, 1>(Max_Patterns);
inline record_table<Phase_Type, 1> Phases = record_table<Phase_Type, 1>(NPHT);
inline record_table<Phase_Pattern_Type, 2> Phase_Patterns = record_table<Phase_Pattern_Type, 2>(NPHT, Max_Patterns);
inline record_table<Atom_Type, 1> Atoms = record_table<Atom_Type, 1>(NATS);
inline latx::barray1<Mag_Domain_Type> Mag_Domains = latx::barray1<Mag_Domain_Type>(Max_Dom_Sets);
inline Form_Factor_Type Form_Factors;
inline Correction_Type Corrections;
inline Calculation_State_Type Calc;
inline Phase_Cells_Type Cells;
inline Shell_Switches_Type Shell_Switches;
inline Series_Given_Type Series_Given;
inline Irrep_Basis_Type Irrep_Basis;
inline latx::barray2<Vmode_Type> Vmode_Table;  // polarisation vector c of phase k: (c, k), sized by the reader
// The magnetic space group of each phase whose symmetry is given by magnetic-group lines (Isy 2, |Jbt| 10).
inline record_table<latx_magnetic_groups::Magnetic_Space_Group_Type, 1> Phase_MGp =
    record_table<latx_magnetic_groups::Magnetic_Space_Group_Type, 1>(NPHT);
// least-squares engine
inline latx::barray1<Lsq_Pattern_Type> Lsq_Patterns = latx::barray1<Lsq_Pattern_Type>(Max_Patterns);
inline record_table<Lsq_Phase_Type, 1> Lsq_Phases = record_table<Lsq_Phase_Type, 1>(NPHT);
inline latx::barray1<Lsq_Atom_Type> Lsq_Atoms = latx::barray1<Lsq_Atom_Type>(NATS);
inline latx::barray2<Lsq_Phase_Pattern_Type> Lsq_Phase_Patterns =
    latx::barray2<Lsq_Phase_Pattern_Type>(NPHT, Max_Patterns);

// f(pattern) for the patterns 1..NUM_PATT of the job and every other pattern
// record made so far; the patterns never reached keep their fresh values.
template <class F>
void For_Each_Pattern(F f) {
  for (int p = 1; p <= std::min(run_dimensions::NUM_PATT, Max_Patterns); ++p) (void)Patterns(p);
  Patterns.for_each_made(f);
}

// The number of atoms of the phases before phase k: atom i of phase k is Atoms(Atom_Offset(k) + i).
inline int Atom_Offset(int k) {
  int offset = 0;
  for (int j = 1; j < k && j <= NPHT; ++j)
    if (Phases(j).Nat > 0) offset += Phases(j).Nat;
  return offset;
}

}  // namespace control_model

#endif
