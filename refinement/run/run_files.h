// The files of a refinement run, opened by integer file code: the run's file
// names, the opener, and the run's common error state.
//
// Every run file is built from the code of files codfil (xx gives xx.pcr,
// xx.out, xx.prf ...), from a pattern's data-file name, or from a fixed name,
// and is opened as a formatted sequential file on the unit of its code:
//   1 xx.pcr (unit 1)          -1 xx.new (1)        2 xx.out (7) and xx.sum (8)
//   3 xx.sym (3)                4 xx.rpa (2)         5 data file (4)
//   6 reflection file (15)      7 xx.fou (9)         8 xx.hkl (10)
//   9 xx.sav (11)              10 xx<ph>.hkl (16)   11 xx.prf (17)
//  12 background to read (12) -12 background to write (12)
//  13 resolution file (13)     14 xx.sim (14)       15 xx<ph>.sch (18)
//  16 xx.new (19)              17 xx.ins / xx.inp (21)  18 xx<ph>.atm (22)
//  19 xx<ph>.sub (23)          20 xx.shp (24)       21 xx.cor (25)
//  22 xx<ph>_cltr.int (26)     24 xx<ph>.mic (29)   25 xx.spf (31)
//  26 edma.input (32)        27 xx<ph>.fou (9)     28 xx<ph>.ins (21)
//  1000 per-pattern names on (xx_2.prf ...)
// Codes 27 and 28 are the SHELX reflections (Fourier option 2 or -2) and
// instructions of one phase of a pattern of several phases.
// A file that the run writes over is replaced only when its unit is closed
// (the run time's units write through a temporary), so a failed or killed run
// leaves the previous file as it was.
//
// Failures set Run_Error_Flag to -1 and Run_Error_Text to the message and
// return; the caller tests the flag. Nothing here clears the flag: the reset
// of the control-file model does, at the start of every run.
#ifndef RUN_FILES_H
#define RUN_FILES_H

#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "run_arrays.h"
#include "run_dimensions.h"

namespace run_files {

inline constexpr int Name_Width = 512;  // file names and Run_Error_Text
inline constexpr int Ext_Width = 6;     // data-file extensions, with their dot

// ---------------------------------------------------------------- file names

inline std::string codfil(Name_Width, ' ');  // the code of files: base name of every run file
inline run_arrays::text_table Data_File_Name =  // data-file name of each pattern, without extension
    run_arrays::text_table(run_dimensions::Max_Patterns, Name_Width);
inline latx::barray1<std::string> Data_File_Ext =  // its extension with the dot, blank when none
    run_arrays::blank_texts(run_dimensions::Max_Patterns, Ext_Width);
inline run_arrays::text_table Resolution_File_Name =  // full name of each pattern's resolution file
    run_arrays::text_table(run_dimensions::Max_Patterns, Name_Width);
inline latx::barray1<bool> Hkl_From_Data_File =  // the pattern's reflection file is its data file
    run_arrays::filled(run_dimensions::Max_Patterns, false);

// ---------------------------------------------------------------- opener state

inline bool Pattern_Suffix_On = false;            // per-pattern names ("_2") for the rest of the run
inline std::string Pattern_Suffix(4, ' ');        // "_" and the pattern number, or blank
inline int Hkl_Fallback_Used = 0;                 // 1 once code 6 tried a fallback name; read by code 10
inline std::string Opened_File_Name(Name_Width, ' ');  // the file the last call opened or tried
inline int Opened_Unit = 0;                       // the unit of the last call's file
inline std::string Opened_File_Reason;            // why the last open failed, as the run time says; empty after success
inline const std::string Phase_Number_Texts = "1 2 3 4 5 6 7 8 9 10111213141516";  // phase k: entry k
inline int Fourier_Phases_Headed = 0;             // phases begun in the Fourier file (code 7 or 27) since it was opened

// ---------------------------------------------------------------- error state

inline int Run_Error_Flag = 0;                    // -1 after a failure
inline std::string Run_Error_Text(Name_Width, ' ');

// ------------------------------------------------------------------ routines

// Opens the file of the code for pattern n and phase k on the code's unit.
void Open_File_By_Code(int code, int n, int k);
// Sets the error state to " => Error opening file: " with Opened_File_Name, the
// unit and, in parentheses, the reason of the failed open.
void Report_Open_Error(int unit);
// Begins the records of the next phase in the open Fourier file (code 7) of
// option fou; true when its " Phase no.:" line is to head them. The SHELX
// reflections of options 2 and -2 (HKLF 3, as the instruction file beside
// them reads) begin without it, so that a structure program reads them as
// they stand; a later phase's line follows the SHELX end record (h = k = l
// = 0) after the first phase's reflections, which the instructions are of.
bool Fourier_Phase_Line(int fou);

}  // namespace run_files

#endif
