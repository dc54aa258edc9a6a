// The file side of the plotter: opening result-profile files and pattern
// files into the profile store, and the list of the five files opened last,
// kept from one run to the next in "lumeo.mlf" in the start directory (one
// name a line, "-" for an empty slot).
//
// A new profile goes into slot nprof + 1 and stays only when it passes the
// checks of its kind and the admission to the present X space; otherwise its
// message is shown and nprof is taken back. The callers redraw afterwards.
#ifndef LUMQ_IO_FILES_H
#define LUMQ_IO_FILES_H

#include <array>
#include <string>

namespace lumq_io_files {

// ---------------------------------------------------------------- module state

// The data formats of the pattern readers; the format code is the row number (1..14).
inline constexpr std::array<const char*, 14> Format_Names = {
    "FreeFormat", "J4Q",  "NLS",     "Q84",  "J4P",         "J4POLD",       "DMC",
    "SOCABIM",    "XYSIGMA", "GSAS", "GSASTOF", "PANALYTICAL", "TIMEVARIABLE", "ISIS"};
inline constexpr int Format_Dialog = 104;  // "Format of the data file"

inline int Format_Code = 1;               // the code of the last opening
inline bool Uniform_Profiles = false;     // the loaded profiles were read by one command
inline bool Raw_Efficiency_On = false;    // the raw-data reading option
inline std::string Prf_File_Name(250, ' ');
inline bool File_Error = false;           // error flag and message of the readers
inline std::string File_Error_Mess(200, ' ');

inline const char* const Store_Full_Message = "The maximum number of profiles has been attained!";

// ---------------------------------------------------------------- opening files

// Loads a result-profile file into the store: a new slot, or over the refinement result
// already loaded when the user agrees. Errors are shown.
void Open_Prf_File(const std::string& name);

// Opens pattern files: with a blank name after the file dialog (several files), else that
// file; the format comes from the extension of the last name, or is asked. Errors are shown.
void Open_Pattern_Files(const std::string& name);

// ---------------------------------------------------------------- raw multi-detector files

// A raw scan file of a multi-detector diffractometer: 12 header lines (line 2 may give the
// wavelength after "lambda :", line 4 the detector efficiencies, line 5 their zero shifts), then
// one scan step a non-blank line: the angle, the counts of every detector and the temperature.
inline constexpr int Raw_Data_Dialog = 158;  // "Raw Data (Efficiency Correction)"

// The detectors of a raw file by its name: 70 for ".q88", 20 for ".7m5o", else 50.
int Raw_Detector_Count(const std::string& name);
// Reads the n detectors of a raw file into the slots count + 1 .. count + n, each a profile of
// its counts (divided by its efficiency when Raw_Efficiency_On) against the angle less its
// shift, kind "RAW". On success count has grown by n and failed is false; on failure the
// message says why and count is unchanged. The mean temperature of the steps is the profiles'.
void Read_Raw_Data_File(const std::string& name, int n, int& count, bool& failed, std::string& message);
// Asks about the efficiency correction in dialog 158, reads the file and admits its profiles to
// the present X space; at the first refusal every profile of the file is dropped. Errors are shown.
void Open_Raw_Data_File(const std::string& name);

// ---------------------------------------------------------------- buffer files

// A buffer file lists data files, one a line (a bare name stands for a file in the buffer's own
// directory) up to the first blank line, after optional comment lines ("!" or "#") and "COMMENT"
// or "TITLE" lines that give the title of multi-profile plots.

// Loads every file of a buffer file (blank name: chosen in the file dialog) in one format asked
// in dialog 104, as new data profiles. A listed file that cannot be read empties the store.
// Errors are shown.
void Read_Buffer_File(const std::string& name);
// Writes the directory and name of every loaded data profile to a buffer file the user chooses,
// asking before one is replaced. Errors are shown.
void Save_Buffer_File();

// ---------------------------------------------------------------- exports

// Writes the first profile shown as a free-format file (the range line, then the intensities
// resampled on the constant step between its first and last X) or, after dialog 183 of the X
// range and the linear background to subtract, as an XYDATA file of x, y and sigma. The user
// chooses the file (".dat" or ".xys" appended to a name without ".") and is asked before one
// is replaced. Errors are shown.
void Save_FreeFormat_File();
void Save_XYS_File();

// ---------------------------------------------------------------- recent files

// Opens the file of an entry of the list with the opener of its extension (.prf result files;
// .dat, .xy, .xys, .bac, .gss pattern files; .buf buffer files; in lower or upper case). Errors
// are shown.
void Open_Recent_File(const std::string& entry);

// Puts a file just opened at the head of the list (the first 200 characters of its name).
void Add_Recent_File(const std::string& name);
// Writes the list file; a file that cannot be written is silently not written.
void Save_Recent_Files();
// Reads the list file when it exists: up to five lines, stopping at the first unreadable one.
void Read_Recent_Files();
// Writes the five slots into the File menu entries 40038, 40067..40070.
void Update_Recent_Menu();

// ---------------------------------------------------------------- files of the calculation mode

inline std::string Peak_File_Name(200, ' ');  // offered and chosen in the file dialog
inline std::string Back_File_Name(200, ' ');
// The fields of the propagation-vector dialog: title, lattice, cell, tolerance, k range,
// divisions, wavelength.
inline std::array<std::string, 7> Propscan_Params;

// Writes the peak table as kind "FreeFormat" (a peak list), "ItoFormat", "TreorFormat" or
// "CelfindFormat" (the inputs of those indexing programs) or "propscanFormat" (the input of the
// propagation-vector search), the last four after their dialog of parameters. The user chooses the
// file and is asked before one is replaced. status 0 with the file name in message (and in
// written_name) when written; -1 with the reason, or "Cancelled" when the user stopped.
void Save_Peaks_File(const std::string& kind, int& status, std::string& message, std::string* written_name = nullptr);
// Writes the background-point table as a .bgr file, in the same way.
void Save_Background_File(int& status, std::string& message);

}  // namespace lumq_io_files

#endif
