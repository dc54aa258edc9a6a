// The control-file reader: the control file of a refinement job, open on unit
// 1 at its first line, read into the control-file model from its title line
// to the plot line at its end, with the symmetry constraints applied to the
// codewords (which the model keeps encoded, as the file holds them).
//
// Order of the file: file head and job lines; per pattern the instrument,
// cycle, range, background-point, excluded-region and scattering-factor lines
// (Laue lines in place of the wavelength line of a Laue pattern); the global
// parameters and background of every pattern; then for each phase its header
// and command block, space group and symmetry, atoms, the profile block of
// every pattern it contributes to and its soft restraints; then the limits,
// search settings and linear restraints, and the plot line.
//
// Every structured line is read through the library's line reader FindFMT
// with a field-type string, one character per field: "i" an integer, "f" a
// real, a digit n a word of up to n characters, "a" to "e" a word of up to 10
// to 14 characters. Blank lines and lines that begin with "!" or "#" are
// passed over; a line may end before its last fields, which then read as 0 or
// blank; fields after those of the type string are not read.
//
// Error state: the line reader's (findfmt_error, findfmt_messages of
// latx_string_utilities). A failure sets a non-zero code and the error lines,
// with the number of the line at fault, and every reader returns at once; the
// caller lists the lines after " Error reading the PCR file:" and stops the
// run: a model read in part is never used. Codes: those of FindFMT (-1 end of
// file, -(100 + status) a line that cannot be read, a positive code for a
// field that does not fit its type), -2 for an unreadable first line, 100 for
// an error that the reader finds itself. A resolution file that fails sets
// the run error state (run_files) instead. Plausibility warnings are message
// lines only.
#ifndef CONTROL_READER_H
#define CONTROL_READER_H

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"

namespace control_reader {

inline constexpr int Debug_Pcr_Unit = 111;  // the debug listing debug_PCR.lst
inline constexpr int Cell_Check_Unit = 15;  // hkl files named by FILE_HKL

// The builds of the reader: the refinement program asks for the data file of
// a one-pattern file when none is named; the control-file editor and the
// converters clear it.
inline bool Ask_Data_File = true;
// The refinement program refuses a control file whose resolution file does
// not exist; the editor (which clears this) reads the file without it, the
// pattern keeping the name and nothing read of the file, so that the user can
// mend the file or the name.
inline bool Need_Resolution_Files = true;
// A resolution file that the last reading found missing: its pattern and the
// reader's message (" The IRF file: NAME does not exist! -> Pattern#  p").
struct Missing_Resolution_File {
  int Pattern = 0;
  std::string Message;
};
inline std::vector<Missing_Resolution_File> Missing_Resolution_Files;  // in pattern order
// The same for the files of observations that a pattern names (its data
// file, the reflection files of a Laue pattern, its flux histogram): the
// refinement program refuses a control file when one does not exist; the
// editor (which clears this) reads the file without it, the pattern keeping
// the name, so that the user can mend the file or the name.
inline bool Need_Data_Files = true;
// An observation file that the last reading found missing: its pattern and
// the reader's message (" The data file: NAME does not exist! -> Pattern#  p").
struct Missing_Data_File {
  int Pattern = 0;
  std::string Name;
  std::string Message;
};
inline std::vector<Missing_Data_File> Missing_Data_Files;  // in reading order
// The lines of the last reading that left values out, each naming its line
// and the default that its values took, for the run's listing; in file order.
inline std::vector<std::string> Default_Notes;
// A global code of a pattern that a word of its VARY line set (to 1.0, a
// refinement asked for without a number) where the file gave none; a run of a
// file that numbers its codes itself (Aut 0) leaves it fixed.
struct Vary_Code {
  int Pattern = 0;
  int Slot = 0;
};
inline std::vector<Vary_Code> Vary_Codes;  // of the last reading, in reading order
// The codes that an atom of a profile-matching phase gave, which the reading
// fixes (such a phase refines no atom): its row and label, and its codes.
struct Fixed_Atom_Codes {
  int Row = 0;
  std::string Atom;
  std::vector<float> Codes;  // slots 1 onwards
};
inline std::vector<Fixed_Atom_Codes> Profile_Matching_Codes;  // of the last reading, in row order
// A value of the file that the reading replaced by the one a run takes (a
// default for a zero or an impossible value, a flag that the pattern's kind
// asks for): where the model holds it, what the file gave, what the reading
// made of it, and whether a reading of the model as it stands replaces it so.
template <class T>
struct Replaced_Value {
  std::function<T&()> Place;
  T Given{}, Made{};
  std::function<bool()> Again;
};
inline std::vector<Replaced_Value<float>> Replaced_Reals;      // of the last reading, in reading order
inline std::vector<Replaced_Value<int>> Replaced_Integers;  // the same for integers
// The step and boundary condition of a limit line as the reading gave them,
// with the parameter the line limits (the model's ILI, DVX, VX and JPOUT of
// the line): a least-squares run takes those arrays for its own work.
struct Limit_Step {
  int Number = 0;
  float Step = 0.0f;     // positive
  bool Negative = false;  // the file gave the step negative
  int Boundary = 0;
};
inline std::vector<Limit_Step> Limit_Steps;  // of the last reading, by limit line

// One group of the profile-intensity file.
struct Spr_Group_Type {
  float V1 = 0.0f, V2 = 0.0f, V3 = 0.0f, V4 = 0.0f, V5 = 0.0f;  // the values of its header line
  int N_Values = 0;                 // reflections of the group
  int Rev_Last = 0, Rev_First = 0;  // its reflection range counted from the end of the reflection table
  std::vector<float> Values;        // one value per reflection
};

// The profile-intensity data of the run.
inline int Spr_Count = 0;
inline std::vector<Spr_Group_Type> Spr_Group;
inline float Spr_Sum_V1 = 0.0f;   // sum of V1 over the groups kept
inline float Spr_Mean_V2 = 0.0f;  // sum of V2 over the groups read divided by the count of line 2

// ------------------------------------------------------------------ the reader

// Reads the control file open on unit 1; mode 1 (the run mode of a single
// job) asks for the plot of the first pattern when no pattern asks for one
// (Ls2 4; a first pattern with Ls2 -4 is plotted already).
void Read_Control_File(std::optional<int> mode = std::nullopt);

// The texts that the reading changes in the model, as the file wrote them and as the reading made
// them: the phase names (a symmetry-mode phase's name gets "FIX xyz") and the atoms' comments (the
// species of a connectivity note become symbols without charges), by phase and by atom number.
struct Text_As_Read {
  std::string file, model;
};
inline std::vector<Text_As_Read> Phase_Names_Read, Atom_Comments_Read;

// The text of item i of `read` (1-based) that the writer writes for the model's text: the file's
// while the model holds what the reading made of it, else the model's (an edit, another file).
std::string Text_To_Write(const std::vector<Text_As_Read>& read, int i, const std::string& model);

// Where the last reading of the control file took the value at item from:
// " => The value was read at line: N, field k of the control file NAME";
// empty for a value that the line reader did not read. For the refusals of
// values that the run checks after the reading.
std::string Where_Read(const void* item);

// The line and field (from 1) that the last reading of the control file took
// the value at item from, and the field as the line writes it; line 0 for a
// value that the line reader did not read.
struct Given_Value {
  int Line = 0, Field = 0;
  std::string Word;
};
Given_Value Given_At(const void* item);
// The same for the first reading of the item, where a later line read the
// item again in its place (the direction of preferred orientation that the
// multi-axial lines replace).
Given_Value Given_First(const void* item);
// The values of the wavelength line of pattern p that its resolution file
// replaces: Lambda1, Lambda2, Ratio (WAVE), Cthm (CTHM) and Rpolarz, 0 where
// the file gives none; Given_At of each gives where the line had it.
const std::array<float, 5>& Irf_Replaced_Values(int p);

// What the reading makes of a value that the file gives, by the rules that
// complete or mark it, in the model as it stands: the Ls2 of pattern p (the
// plotted pattern is marked 4), the Irf of phase k in pattern p (integrated
// patterns and Cry ask for 4, a magnetic phase with propagation vectors for -1
// in place of 0), the direction Pr1, Pr2, Pr3 (none is 0 0 1) and the Shape1
// of the scale line of phase k in pattern p (profile 5 needs one). A writer of
// the model may give the file's value back where these make the model's of it:
// the next reading then holds the same. So also for the job's Dum and Ias (a
// profile-matching phase asks for 1, a single-crystal job clears Dum).
int Dum_As_Read(int in_file);
// The profile function Npr and the step switch Ste of a job line: 0 for a job
// that is no powder profile (Cry not 0), which has no use for them.
int Pattern_Switch_As_Read(int in_file);
// The Int switch of pattern p: a job that is no powder profile (Cry above 0)
// makes its first pattern integrated intensities.
bool Int_As_Read(int p, bool in_file);
// The pattern weights of the W_PAT line (their sum over the refined patterns
// made 1), the peak range Wdt of a wavelength line (3 at least) and its
// 2nd-muR (the first muR for a pattern of two wavelengths that gives none).
std::vector<float> W_PAT_As_Read(const std::vector<float>& in_file);
float Wdt_As_Read(float in_file);
float muR2_As_Read(int p, float in_file);
int Ias_As_Read(int in_file);
int Ls2_As_Read(int p, int in_file);
int Irf_As_Read(int k, int p, int in_file);
int Jtyp_As_Read(int k, int p, int in_file);  // the pattern's Job, whatever the line gives
std::array<float, 3> Pr_As_Read(const std::array<float, 3>& in_file);
float Shape1_As_Read(int k, int p, float in_file);
float Brind_As_Read(float in_file);  // 1 for none
float RMua_As_Read(int k, int p, float in_file);  // 1 for none of integrated intensities (Irf 4)
// The values of count slots from first of phase k in pattern p, then their codes (Line_Slots).
std::vector<float> Slots_Of(int k, int p, int first, int count);

// The optional VARY and FIX lines after the instrument line of pattern p.
void Read_Pattern_Commands(int p);
// The Laue and incident-spectrum lines of pattern p, in place of its wavelength line.
void Read_Laue_Lines(int p);
// The number of refined parameters, the global parameters and background of
// every pattern, then the phases, limits, search settings and linear restraints.
void Read_Pattern_Globals();
// The name, command block, control lines, bond-valence lines, space group and
// symmetry of phase k; Nat_Out receives its number of atoms.
void Read_Phase_Header(int k, int& Nat_Out);
// The symmetry lines of phase k after its space-group line (explicit
// operators, magnetic and displacement matrices, basis functions).
void Read_Phase_Symmetry(int k, std::string& Symbol);
// The atom block of a phase of nat atoms.
void Read_Atom_Block(int phase, int nat);
// The profile block of a phase: its parameters in every pattern it
// contributes to, then its propagation vectors and chirality.
void Read_Phase_Profile(int phase);
// The soft distance, angle and moment restraints of phase k.
void Read_Phase_Restraints(int k);

// -------------------------------------------------------------- small services

// True when none of the first length characters of text (trailing blanks
// excluded) is a digit 1 to 9.
bool Field_Has_No_Digit(std::string_view text, int length);
// True when the number after the one or two leading letters of text is 1.
bool Field_Number_Is_One(std::string_view text, int length);
// Reads the profile-intensity file of the pattern.
void Read_Spr_File(int pattern);
// Reads the special-reflection lines of a phase in a pattern.
void Read_Special_Reflections(int phase, int pattern);
// The format "(a,iK)" with K the number of decimal digits of n (9 for n
// below 1 and for 9 or more digits); width, when given, receives K.
std::string Int_Format(int n, int* width = nullptr);
// Fills a space-group record from a magnetic space group.
void Magnetic_To_Space_Group(const latx_magnetic_groups::Magnetic_Space_Group_Type& magnetic,
                             latx_crystallographic_symmetry::Space_Group_Type& group);

}  // namespace control_reader

#endif
