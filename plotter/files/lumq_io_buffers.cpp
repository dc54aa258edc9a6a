// Buffer files: lists of data files loaded as one series.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_diffraction_patterns.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_io_files_internal.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_io_files {

namespace lsu = latx_string_utilities;
namespace ldp = latx_diffraction_patterns;
namespace li = lumq_initialize;
namespace lpr = lumq_profiles;
using latx_gui_messages::Error_Message;

namespace {

constexpr int standard_output = 6;

// rfind with position 0 compares at the start of the line only and does not search the rest of it.
bool starts_with(const std::string& line, const char* word) { return line.rfind(word, 0) == 0; }

// The lines of the file list: those after the header up to the first blank line; the title of a
// "COMMENT" or "TITLE" line of the header goes to the multi-profile plots.
std::vector<std::string> file_list(int unit) {
  std::vector<std::string> list;
  bool in_header = true;
  for (std::string line; runtime_units::read_line(unit, line) == 0;) {
    // The width is at least 256 and never less than the line's own length, so this pads short
    // lines and cuts none.
    line = lsu::fit_width(line, std::max<std::size_t>(256, line.size()));
    const std::string text = lsu::trim(lsu::adjustl(line));
    // A blank line ends the list even in the header, so a file that starts with one gives no names
    // at all.
    if (text.empty()) break;
    if (in_header) {
      // Comment marks are recognised only before the first file name. After it, a line starting
      // with "!" or "#" is taken as a name like any other.
      if (text[0] == '!' || text[0] == '#') continue;
      // The offsets skip the word and one character after it: "TITLE My run" gives "My run" from
      // position 6, and "COMMENT My run" gives the same from position 8.
      const std::size_t from = starts_with(text, "COMMENT") ? 8 : starts_with(text, "TITLE") ? 6 : std::string::npos;
      if (from != std::string::npos) {
        // At most 50 characters are kept. The size test is needed because substr throws when it
        // starts beyond the end, as it would for a line holding only "TITLE". A later title line
        // replaces an earlier one.
        lsu::assign_text(lumq_preferences::Prefs.G2D_Title_Multi, text.size() > from ? text.substr(from, 50) : "");
        continue;
      }
      in_header = false;
    }
    list.push_back(lsu::trim(line));
  }
  return list;
}

// Reads the listed file into a new slot; false when reading must end (the store emptied or full).
bool read_listed_file(const std::string& line, const std::string& buffer_dir) {
  // Checked for each file, since one list can fill the store part of the way through. The profiles
  // read so far are kept in this case.
  if (lpr::nprof + 1 > lpr::Max_Profiles) {
    Error_Message(Store_Full_Message);
    return false;
  }
  const std::size_t separator = line.find_last_of("/\\");
  const std::string directory = separator == std::string::npos ? std::string() : line.substr(0, separator);
  const std::string name = lsu::trim(lsu::adjustl(separator == std::string::npos ? line : line.substr(separator + 1)));
  // A line of a bare name, also written as a separator before the name, is a file beside the buffer.
  const std::string path = lsu::is_blank(directory) ? buffer_dir + li::Dir_Separator + name : line;
  runtime_units::write_line(standard_output, " Reading file: " + lsu::trim(path));
  const int slot = lpr::nprof + 1;
  // The file is read into a local pattern and moved to the slot only after success, so a failed
  // read does not leave a half-filled profile there.
  ldp::Diffraction_Pattern pattern;
  ldp::Read_Pattern_File(path, pattern, Format_Names[static_cast<std::size_t>(Format_Code - 1)]);
  if (ldp::Err_Pattern) {
    Error_Message("ERROR Opening file: " + name + "\r" + ldp::Err_Pattern_Mess);
    // A file that cannot be read empties the whole store, including profiles loaded before this
    // buffer. Read_Buffer_File recognises this case by the count of 0.
    lpr::nprof = 0;
    return false;
  }
  if (!ldp::Pattern_Note.empty()) latx_gui_messages::Info_Message("File: " + name + "\r" + ldp::Pattern_Note);
  lpr::profiles(slot) = std::move(pattern);
  lpr::Diffraction_Pattern& p = lpr::profiles(slot);
  if (p.npts != static_cast<int>(p.x.size())) lpr::Store_New_Profile(p);
  // The title keeps only what follows "COMM", without leading blanks: "COMM  LaB6" becomes "LaB6".
  // Text before the word is dropped as well.
  if (const std::size_t comm = p.title.find("COMM"); comm != std::string::npos)
    lsu::assign_text(p.title, lsu::adjustl(p.title.substr(comm + 4)));
  lpr::nprof = slot;
  detail::Set_Data_Companion(slot, name, directory, Format_Code);
  // Set before the call, so that the profile counts as good only if the check itself clears the
  // flag.
  File_Error = true;
  lumq_xspace::Check_Profile_Xspace(p, lpr::profile_refl(slot), File_Error, File_Error_Mess);
  if (File_Error) {
    Error_Message(lsu::trim(File_Error_Mess));
    // A profile that fails the check is taken out of the count, but the function still returns
    // true: reading goes on, and the next file reuses this slot.
    --lpr::nprof;
  }
  return true;
}

}  // namespace

void Read_Buffer_File(const std::string& name) {
  std::string file = lsu::trim(name);
  if (file.empty()) {
    gui::WSelectFile("Buffer Data File (*.buf)|*.buf|", 0, file, "Load Buffer Data File");
    if (gui::WCommonDialogResult() != 1) return;
    file = lsu::trim(file);
  }
  if (!runtime_system::file_exists(file)) {
    gui::WMessageBox(gui::BoxOkCancel, gui::IconExclamation, 1, "File doesn't exist...", "File doesn't exist");
    if (gui::WDialogExitButton() != 1) return;
  }
  Add_Recent_File(file);
  Update_Recent_Menu();
  // A code of 0 ends the loading here, before Format_Code is changed. Otherwise the one format
  // chosen applies to every file of the list.
  const int code = detail::Asked_Format();
  if (code == 0) return;
  Format_Code = code;
  const std::size_t separator = file.find_last_of("/\\");
  // A buffer named without a folder lies in the current directory, so the bare names in it are
  // looked for there.
  const std::string buffer_dir = separator == std::string::npos ? runtime_system::current_directory()
                                                                : file.substr(0, separator);
  int unit = 0;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, file, {.status = "old", .action = "read"}) != 0) {
    Error_Message("Unable to read buffer file ");
    return;
  }
  // The list is read whole and the unit closed before any data file is opened, so the buffer does
  // not hold a unit during the loading.
  const std::vector<std::string> list = file_list(unit);
  runtime_units::close(unit);
  const int loaded_at_entry = lpr::nprof;
  for (const std::string& line : list) {
    if (!read_listed_file(line, buffer_dir)) {
      // The flag is cleared only when a failed read emptied the store. When the store was merely
      // full, it keeps its earlier value.
      if (lpr::nprof == 0) Uniform_Profiles = false;
      return;
    }
  }
  // The series counts as uniform only if it started in an empty store and left at least two
  // profiles. Adding two files to three already loaded gives false.
  Uniform_Profiles = loaded_at_entry == 0 && lpr::nprof >= 2;
}

void Save_Buffer_File() {
  std::string name;
  gui::WSelectFile("Buffer Data File (*.buf)|*.buf|", gui::SelectSave, name, "Save Buffer Data File");
  if (gui::WCommonDialogResult() != 1) return;
  name = lsu::trim(name);
  // A name typed without its extension gets ".buf".
  const std::size_t folder_end = name.find_last_of("/\\");
  if (name.find('.', folder_end == std::string::npos ? 0 : folder_end + 1) == std::string::npos) name += ".buf";
  std::error_code error;
  // A folder of that name does not bring up the question about overwriting. It goes on to the
  // write, whose failure is shown at the end.
  if (runtime_system::file_exists(name) && !std::filesystem::is_directory(name, error)) {
    gui::WMessageBox(gui::BoxYesNo, gui::IconQuestion, 1, "The file exist,\rDo you want overwrite it?",
                     "Over Write BUF file?");
    if (gui::WDialogExitButton() != 1) return;
  }
  std::vector<std::string> lines;
  for (int i = 1; i <= lpr::nprof; ++i) {
    const lpr::Profile_Refl_Type& r = lpr::profile_refl(i);
    // Only profiles of kind "DATA" are listed, in the order of their slots.
    if (lsu::trim(r.kind) != "DATA") continue;
    // Each line is folder, separator and name, the form read_listed_file splits again. A blank
    // folder gives a separator before the bare name, which is read back as a file beside the
    // buffer.
    lines.push_back(lsu::trim(r.source_dir) + li::Dir_Separator + lsu::trim(r.source_name));
  }
  if (const std::string failure = lumq_checked_write::write_lines(name, lines); !failure.empty())
    Error_Message("Unable to write buffer file! " + failure);
}

}  // namespace lumq_io_files
