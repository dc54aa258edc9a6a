// Numors (the numbered raw data files of the powder diffractometers) brought
// into the profile store: a run of numors chosen in dialog 182, which can also
// write the input file of the data-retrieval program Numfetch.
#ifndef LUMQ_IO_NUMORS_H
#define LUMQ_IO_NUMORS_H

#include <string>

namespace lumq_io_files {

inline constexpr int Numors_Dialog = 182;  // "Vestrand 2-axes Diffractometer and Numors"

// The results of dialog 182. The instrument is blank when the user cancelled.
struct Numor_Range {
  std::string instrument;  // the chosen entry cut to four characters
  std::string data_dir;
  int first = 999999, last = 0;
  bool compressed = false, save_only = false;
};

// Runs dialog 182; on OK with a range, and when asked, writes the Numfetch input file.
void Numfetch_Input_Dialog(Numor_Range& range);

// The command File > "Open Vestrand Instrument + Numors": every numor of the range chosen
// in dialog 182 read into a new profile (the profiles loaded before are dropped), unless
// only the input file was asked for. A numor that cannot be decompressed, read or kept
// is named in a message and skipped.
void Open_Instrument_Numors();

inline constexpr int Instrument_Dialog = 180;  // "Vestrand Instrument"

// Dialog 180: the instrument chosen by group, type and name, cut to four characters; blank
// after Cancel.
void Choose_Instrument(std::string& name);

// The instrument named by the folders of a numor's path: the first four characters of the
// folder that follows a "data" or "data-1" folder or a cycle folder (three digits, at least 1);
// blank when the path does not tell.
std::string Instrument_From_Path(const std::string& path);

// The command File > "Open Numor File (Vestrand)": the numor files chosen together, in the
// order of the selection, read into new profiles (the profiles loaded before are dropped),
// with the instrument found from their path or asked for in dialog 180.
void Open_Numor_Files();

// The directory the numor commands start in, with a trailing separator; the header file
// of View_Numor_Header is written there.
inline std::string Numor_Start_Dir(512, ' ');
inline int Header_Viewer_Window = 0;  // the child window of the header viewer while it is open

// The command File > "View Header Numor...": the headers of the numor files chosen written into
// "headerinfo.tmp" in Numor_Start_Dir and shown in a view-only editor window; the file is
// deleted when the window is closed.
void View_Numor_Header();

// What a compressed numor comes to when no scratch directory is set (after the message that says
// so): the numor files chosen are skipped; a numor range goes on to its reading, which fails and
// ends the import with the reader's message.
enum class Without_Scratch { skips, reads };

// Loads one numor file (a ".Z" name is decompressed first) into a new profile named
// profile_name; false, with its message shown, when it was not loaded. full is set when
// the store is full (then nothing is loaded), unreadable when the instrument's reader failed on
// the file: both end a run of files; a file refused by the checks of its pattern is only skipped.
bool Load_Numor_File(const std::string& path, const std::string& short_name, const std::string& instrument,
                     const std::string& profile_name, Without_Scratch without_scratch, bool& full, bool& unreadable);

}  // namespace lumq_io_files

#endif
