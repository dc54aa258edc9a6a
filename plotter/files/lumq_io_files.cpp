// Opening result-profile and pattern files, and the recent-files list.
#include "lumq_io_files.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_diffraction_patterns.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_io_files_internal.h"
#include "lumq_prf_reader.h"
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

// Element k is the File menu entry of slot k of Recent_Files, and Update_Recent_Menu walks both
// arrays with one index. The identifiers are not consecutive (40038, then 40067 on), so an entry
// cannot be computed from the first one.
constexpr std::array<int, 5> recent_entries = {40038, 40067, 40068, 40069, 40070};
// Row 14 of Format_Names, "ISIS": the one format whose files are read as several patterns, each
// stored in a slot of its own.
constexpr int multi_pattern_code = 14;
// The most banks taken from one file; it sizes the vector given to the reader and bounds the loop
// that stores them.
constexpr int multi_pattern_capacity = 7;

std::string recent_list_path() {
  return lsu::trim(li::Start_Dir) + li::Dir_Separator + lsu::trim(li::Recent_File_Name);
}

// ---------------------------------------------------------------- formats

// The format code of an extension (upper case, with its dot); 0 when it must be asked.
int code_of_extension(const std::string& extension) {
  // The codes are 1-based rows of Format_Names: ".UXD" gives 8, and element 7 there is "SOCABIM".
  // An extension not listed, such as ".DAT", does not settle the format and leads to the dialog.
  if (extension == ".SIM") return 1;
  if (extension == ".UXD") return 8;
  if (extension == ".XY" || extension == ".XYS" || extension == ".XYE") return 9;
  if (extension == ".CSV" || extension == ".UDF" || extension == ".JCP" || extension == ".XRDML") return 12;
  return 0;
}

// Describes dialog 104 before choose_format loads it. The order of the buttons must stay that of
// Format_Names, because the position of the chosen button is used directly as the format code.
void register_format_dialog() {
  static const std::array<const char*, 14> buttons = {
      "Free Format (Inst. 0)",  "J4Q, J53 (Inst. 3)",     "NLS (Inst. 4)",        "Q84, NewJ4Q, J53 (Inst. 5)",
      "J5Q, 7M5, Q85 (Inst. 6)", "Old: J4P (Inst. 1)",    "DMC, HRPT PSI (Inst.8)", "SOCABIM (Inst. 9)",
      "XYSIGMA (Inst. 10)",     "GSAS (CW)",              "GSAS (TOF)  (Inst. 12)", "PANALYTICAL (Inst. 13)",
      "Variable Time (Inst. 11)", "ISIS (Inst. 14)"};
  gui::DialogTable table{Format_Dialog, "Format of the data file", {}};
  table.fields.push_back({.id = 1001, .kind = gui::FieldGroup, .caption = "Format of data file:"});
  // The buttons get the consecutive ids 1002 to 1015, and choose_format reads the group through
  // its first id. Odd indices sit beside their predecessor, which makes two columns; the first
  // button starts checked, so a choice exists from the beginning.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    table.fields.push_back({.id = 1002 + static_cast<int>(i), .kind = gui::FieldRadio, .caption = buttons[i],
                            .parent = 1001, .beside = i % 2 == 1, .checked = i == 0});
  table.fields.push_back({.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true});
  table.fields.push_back({.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true});
  gui::WDialogRegister(table);
}

// The format of the files chosen: from the extension, else asked; 0 when the user cancelled.
int choose_format(const std::string& answer) {
  // The search runs from the end of the whole answer, so among several names the last one decides:
  // names ending in "a.xy" and "b.uxd" give ".UXD", code 8, for both files.
  const std::size_t dot = answer.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : lsu::u_case(answer.substr(dot)).substr(0, 10);
  // Only split_answer's own copy loses its trailing NULs, so one may still follow the extension
  // here; left in place it would keep ".XY" from matching.
  extension = extension.substr(0, extension.find('\0'));
  if (const int code = code_of_extension(lsu::trim(extension))) return code;
  register_format_dialog();
  gui::WDialogLoad(Format_Dialog);
  gui::WDialogShow(gui::DialogModal);
  int position = 0;
  gui::WDialogGetRadioButton(1002, position);
  // Button 1 is the OK button registered above. It is read, like the radio group, before the
  // dialog is unloaded; with another button the result is 0, which the callers take as cancelled.
  const bool confirmed = gui::WDialogExitButton() == 1;
  gui::WDialogUnload(Format_Dialog);
  return confirmed ? position : 0;
}

// ---------------------------------------------------------------- names

// The directory and the file names of a file-dialog answer.
void split_answer(std::string answer, std::string& directory, std::vector<std::string>& names) {
  while (!answer.empty() && answer.back() == '\0') answer.pop_back();
  // Trailing NULs are gone by now, so one that is left can only separate the parts of a multiple
  // selection.
  if (answer.find('\0') == std::string::npos) {
    // One file, named with its folder or not (as on the command line): its folder whole.
    names.assign(1, std::string());
    lpr::Split_Source_Path(answer, directory, names[0]);
    return;
  }
  // A multiple selection is the folder and then the names, parted by NULs. Turning the first NUL
  // into a separator makes "/data", "a.dat", "b.dat" into "/data/a.dat", NUL, "b.dat", so the last
  // separator now divides the folder from the list of names.
  if (const std::size_t nul = answer.find('\0'); nul != std::string::npos) answer.replace(nul, 1, li::Dir_Separator);
  const std::size_t separator = answer.find_last_of("/\\");
  std::string rest;
  if (separator == std::string::npos) {
    directory = runtime_system::current_directory();
    rest = answer;
  } else {
    directory = answer.substr(0, separator);
    rest = answer.substr(separator + 1);
  }
  names.clear();
  std::size_t start = 0;
  // Cuts the rest at each NUL. The last name has none after it, which ends the loop once that name
  // is stored, so at least one name comes out.
  for (;;) {
    const std::size_t nul = rest.find('\0', start);
    names.push_back(rest.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
}

// ---------------------------------------------------------------- new slots

// Why the pattern of a new slot cannot stay; blank when it can. The readers give the first and
// the last X as the limits of the abscissa: the range they span is empty only when they meet (a
// single point), while a file whose X values fall is the order check's "x(1)>=x(npts)".
std::string pattern_fault(const ldp::Diffraction_Pattern& p, const std::string& name, bool multi) {
  if (std::min(p.xmin, p.xmax) >= std::max(p.xmin, p.xmax))
    return "ERROR Opening file: " + name + "\rxmin value >= xmax value";
  // The count is tested before the X values are looked at, so the order check below works on at
  // least one point.
  if (p.npts < 1) return std::string(multi ? "ERROR in file: " : "ERROR Opening file: ") + name + "\rnpts<1";
  // The size test stands first: when x holds fewer than npts values, first_x and last_x are not
  // evaluated. Both cases give the same message.
  if (static_cast<int>(p.x.size()) < p.npts || lpr::first_x(p) >= lpr::last_x(p))
    return "ERROR Opening file: " + name + "\rx(1)>=x(npts)";
  return "";
}

// The companion record of a pattern file in the newest slot, and its kind.
void set_companion(int slot, const std::string& name, const std::string& directory, int code) {
  lpr::Profile_Refl_Type& r = lpr::profile_refl(slot);
  const ldp::Diffraction_Pattern& p = lpr::profiles(slot);
  // Slots are used again after nprof is taken back, so what an earlier profile left in the record
  // has to go first.
  lpr::Clear_Profile_Refl(r);
  lsu::assign_text(r.source_name, name);
  r.source_dir = directory;
  // The code must lie in 1..14; the names are stored from index 0.
  lsu::assign_text(r.format_name, Format_Names[static_cast<std::size_t>(code - 1)]);
  // An upper bound below the lower one makes these arrays empty: a pattern file brings no
  // reflections.
  for (latx::barray1<int>* a : {&r.ref_code, &r.ref_phase}) a->allocate(latx::bounds{1, 0});
  r.ref_pos.allocate(latx::bounds{1, 0});
  r.ref_label.allocate(latx::bounds{1, 0});
  // Sums the calculated intensities of points 2 to 10. A pattern that has a calculated curve
  // holding only zeros there counts as plain data.
  float calculated = 0.0f;
  if (p.has_ycalc)
    for (int i = 2; i <= std::min(10, static_cast<int>(p.ycalc.size())); ++i) calculated += p.ycalc(i);
  // Banks of a multi-pattern file and slots from 21 on stay "DATA" whatever their calculated
  // curve; the sum must also exceed 1.0e-4.
  const bool rietveld = code != multi_pattern_code && slot < 21 && calculated > 1.0e-4f;
  lsu::assign_text(r.kind, rietveld ? "RIETV" : "DATA");
  lpr::has_calc(slot) = rietveld;
}

// Why a pattern did not stay: its message, and whether the rest of the opening is given up.
struct Refusal {
  std::string message;
  // Set only for a pattern_fault in a single-pattern format. A faulty bank, or a refusal by the X
  // space, lets the loop go on with the next one.
  bool ends_opening = false;
};

// Puts a pattern read from a file into a new slot: checked, trimmed, given its companion
// record and admitted to the X space. An empty message when it stays.
Refusal store_pattern(ldp::Diffraction_Pattern&& pattern, const std::string& name, const std::string& directory,
                      const std::string& path, int code) {
  const bool multi = code == multi_pattern_code;
  // Checked before a slot is taken, so this return leaves nprof as it was.
  if (std::string fault = pattern_fault(pattern, name, multi); !fault.empty()) return {fault, !multi};
  // From here on the slot is counted, and a refusal has to give it back.
  const int slot = ++lpr::nprof;
  lpr::profiles(slot) = std::move(pattern);
  ldp::Diffraction_Pattern& p = lpr::profiles(slot);
  // pattern_fault has made sure that x holds at least npts values, so a difference means that the
  // arrays are longer than the pattern.
  if (p.npts != static_cast<int>(p.x.size())) lpr::Store_New_Profile(p);
  set_companion(slot, name, directory, code);
  // Preset to failure: the profile stays only when the check clears the flag. The companion record
  // is filled before, because the check receives it too.
  File_Error = true;
  lumq_xspace::Check_Profile_Xspace(p, lpr::profile_refl(slot), File_Error, File_Error_Mess);
  if (File_Error) {
    // Only the counter goes back. The contents remain in the slot until the next profile replaces
    // them.
    --lpr::nprof;
    return {lsu::trim(File_Error_Mess)};
  }
  // Reached once for every admitted bank, so one file may come here several times; Add_Recent_File
  // does nothing when the name already heads the list.
  Add_Recent_File(path);
  Update_Recent_Menu();
  return {};
}

}  // namespace

// An empty text has no extension, so choose_format goes straight to the dialog.
int detail::Asked_Format() { return choose_format(""); }

std::string detail::Pattern_Fault(const ldp::Diffraction_Pattern& p, const std::string& name, bool multi) {
  return pattern_fault(p, name, multi);
}

void detail::Set_Data_Companion(int slot, const std::string& name, const std::string& directory, int code) {
  set_companion(slot, name, directory, code);
  // Has to follow set_companion, which may have marked the record "RIETV" and set has_calc from
  // the calculated curve; both are overridden here.
  lsu::assign_text(lpr::profile_refl(slot).kind, "DATA");
  lpr::has_calc(slot) = false;
}

// ---------------------------------------------------------------- result-profile files

void Open_Prf_File(const std::string& name) {
  std::string file = lsu::trim(name);
  const std::size_t nul = file.find('\0');
  // Removes an ending of a NUL and one more character: in "a.prf" followed by two NULs the first
  // is at 5 and the size is 7. A NUL still left after this is taken as a second name.
  if (nul != std::string::npos && nul + 2 == file.size()) file.resize(nul);
  if (file.find('\0') != std::string::npos) {
    Error_Message("Trying to select more than one file!");
    return;
  }
  // Padded to 250 characters, but a longer name keeps its full length.
  Prf_File_Name = lsu::fit_width(file, std::max<std::size_t>(250, file.size()));
  if (lpr::nprof >= lpr::Max_Profiles) {
    Error_Message(Store_Full_Message);
    return;
  }
  // Must be noted before nprof grows, since afterwards the store is never empty.
  const bool empty_store = lpr::nprof == 0;
  const int slot = ++lpr::nprof;
  File_Error = true;
  lumq_prf_reader::Read_Prf_Pmf_File(Prf_File_Name, lpr::profiles(slot), lpr::profile_refl(slot), File_Error,
                                     File_Error_Mess);
  if (File_Error) {
    Error_Message(lsu::trim(File_Error_Mess));
    --lpr::nprof;
    return;
  }
  lpr::Diffraction_Pattern& p = lpr::profiles(slot);
  if (empty_store) {
    // The first profile sets the X space and the titles of a refinement result.
    const std::string caption = lsu::trim(p.legend_x);
    lumq_xspace::Set_Axis_Titles(p.scat_var, "PRF", caption.empty() ? std::nullopt : std::optional(caption));
  } else {
    // Beside loaded profiles it must fit into their X space.
    bool refused = true;
    lumq_xspace::Check_Profile_Xspace(p, lpr::profile_refl(slot), refused, File_Error_Mess);
    if (refused) {
      Error_Message(lsu::trim(File_Error_Mess));
      --lpr::nprof;
      return;
    }
  }
  if (lpr::prf_loaded) {
    // Slots count from 1, so a loaded result with index 0 is a contradiction in the program's
    // state.
    if (lpr::prf_index == 0) li::Program_Fault("Fault /lumq_io_files/Open_Prf_File/37");
    gui::WMessageBox(gui::BoxYesNo, gui::IconExclamation, 2,
                     "The main window contain a PRF profile:\r\r" + lsu::trim(lpr::profile_refl(lpr::prf_index).source_name) +
                         "\r\rDo you want overwrite this profile?",
                     "Warning");
    if (gui::WDialogExitButton() == 1) {
      lpr::Copy_Profile(lpr::profiles(slot), lpr::profiles(lpr::prf_index));
      lpr::Copy_Profile_Refl(lpr::profile_refl(slot), lpr::profile_refl(lpr::prf_index));
    }
    // Done for either answer. After Yes the new result has been copied over the one in prf_index;
    // after No it is dropped. Either way the extra slot is given back.
    --lpr::nprof;
  }
  // The trimmed name goes into the list, not the padded Prf_File_Name.
  Add_Recent_File(file);
  Update_Recent_Menu();
  lpr::prf_loaded = true;
}

// ---------------------------------------------------------------- pattern files

void Open_Pattern_Files(const std::string& name) {
  std::string answer = name;
  if (lsu::is_blank(answer)) {
    answer.clear();
    gui::WSelectFile("Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss;*.sim|",
                     gui::SelectMultiple + gui::SelectMustExist, answer, "Select data files to open");
    // Any result but 1 ends the opening before anything is changed.
    if (gui::WCommonDialogResult() != 1) return;
  } else {
    answer = lsu::trim(answer);
  }
  std::string directory;
  std::vector<std::string> names;
  split_answer(answer, directory, names);
  // Settled once, before the first file is read: all names of a selection share one format, and a
  // cancelled dialog leaves the store untouched.
  const int code = choose_format(answer);
  if (code == 0) return;
  Format_Code = code;
  const int loaded_at_entry = lpr::nprof;
  // Goes from the last name to the first: with a, b, c and an empty store, c gets slot 1, b slot 2
  // and a slot 3.
  for (auto n = names.rbegin(); n != names.rend(); ++n) {
    const std::string path = directory + li::Dir_Separator + *n;
    // Tested before reading, because store_pattern raises nprof without looking at the limit.
    if (lpr::nprof >= lpr::Max_Profiles) {
      Error_Message(Store_Full_Message);
      break;
    }
    if (code != multi_pattern_code) {
      ldp::Diffraction_Pattern pattern;
      ldp::Read_Pattern_File(path, pattern, Format_Names[static_cast<std::size_t>(code - 1)]);
      // In a single-pattern format a read error gives up the remaining names; profiles stored from
      // earlier ones stay.
      if (ldp::Err_Pattern) {
        Error_Message("ERROR in file: " + *n + "\r" + lsu::trim(ldp::Err_Pattern_Mess));
        return;
      }
      if (!ldp::Pattern_Note.empty()) latx_gui_messages::Info_Message("File: " + *n + "\r" + ldp::Pattern_Note);
      if (const Refusal refusal = store_pattern(std::move(pattern), *n, directory, path, code);
          !refusal.message.empty()) {
        Error_Message(refusal.message);
        if (refusal.ends_opening) return;
      }
      continue;
    }
    std::vector<ldp::Diffraction_Pattern> banks(multi_pattern_capacity);
    // Goes in as the room in banks and is used afterwards as the number of patterns read.
    int count = multi_pattern_capacity;
    ldp::Read_Multi_Pattern_File(path, banks, count, Format_Names[multi_pattern_code - 1]);
    if (ldp::Err_Pattern) {
      Error_Message("ERROR in file: " + *n + "\r" + lsu::trim(ldp::Err_Pattern_Mess));
      // Unlike the single-pattern formats, a file that cannot be read is skipped and the next name
      // is tried.
      continue;
    }
    bool full = false;
    for (int b = 0; b < count && b < multi_pattern_capacity; ++b) {
      if (lpr::nprof >= lpr::Max_Profiles) {
        Error_Message(Store_Full_Message);
        full = true;
        break;
      }
      ldp::Diffraction_Pattern& bank = banks[static_cast<std::size_t>(b)];
      // Has to be set before store_pattern moves the bank away.
      lsu::assign_text(bank.source_file, *n);
      if (const Refusal refusal = store_pattern(std::move(bank), *n, directory, path, code); !refusal.message.empty())
        Error_Message(refusal.message);
    }
    // The break above leaves only the loop over the banks; the flag carries the full store out to
    // the loop over the files.
    if (full) break;
  }
  // Nothing may have been stored at all, and there is no slot 0 to mark.
  if (lpr::nprof >= 1)
    ldp::Set_Pattern_Kind(lpr::profiles(lpr::nprof), lpr::nprof <= 20 ? "RIETV" : "DATA");
  // True only when this command started from an empty store and at least two profiles stayed.
  Uniform_Profiles = loaded_at_entry == 0 && lpr::nprof >= 2;
}

// ---------------------------------------------------------------- recent files

void Add_Recent_File(const std::string& name) {
  const std::string entry = lsu::fit_width(name, std::max<std::size_t>(200, name.size()));
  auto& slots = li::Recent_Files;
  // The 1-based position of the name in the list, 0 when it is not there; the search goes from the
  // oldest slot to the newest.
  int match = 0;
  if (lsu::equal_text(slots[4], entry)) {
    match = 5;
  } else {
    for (int k = 4; k >= 2 && match == 0; --k)
      if (lsu::equal_text(slots[static_cast<std::size_t>(k - 1)], entry)) match = k;
    if (match == 0 && lsu::equal_text(slots[0], entry)) match = 1;
  }
  if (match == 1) return;
  if (match >= 2) {
    // A name found further down changes places with the head and the others keep theirs: with A B
    // C, opening C again gives C B A.
    slots[static_cast<std::size_t>(match - 1)] = slots[0];
  } else {
    // Runs from the bottom up so that each slot is copied before it is overwritten; the fifth name
    // falls out.
    for (int k = 5; k >= 2; --k) slots[static_cast<std::size_t>(k - 1)] = slots[static_cast<std::size_t>(k - 2)];
  }
  slots[0] = entry;
}

void Save_Recent_Files() {
  int unit = 0;
  lsu::get_logunit(unit);
  // With a negative unit the open is not attempted. "replace" discards the former list, since all
  // slots are written anew.
  if (unit < 0 || runtime_units::open(unit, recent_list_path(), {.status = "replace", .action = "write"}) != 0) return;
  for (const std::string& slot : li::Recent_Files) runtime_units::write_line(unit, lsu::trim(slot));
  runtime_units::close(unit);
}

void Read_Recent_Files() {
  const std::string path = recent_list_path();
  // Without a list file the slots keep the values they have.
  if (!runtime_system::file_exists(path)) return;
  int unit = 0;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, path, {.status = "old", .action = "read"}) != 0) return;
  for (std::string& slot : li::Recent_Files) {
    std::string line;
    // The slots after the last line read also keep their values.
    if (runtime_units::read_line(unit, line) != 0) break;
    const std::string name = lsu::trim(line);
    slot = lsu::fit_width(name, std::max<std::size_t>(200, name.size()));
  }
  runtime_units::close(unit);
}

void Update_Recent_Menu() {
  for (std::size_t k = 0; k < recent_entries.size(); ++k) {
    const std::string number = std::to_string(k + 1) + ". ";
    // "-" marks an unused slot: it is shown as, say, "3. <Empty>" and its entry is disabled.
    const bool empty = lsu::trim(li::Recent_Files[k]) == "-";
    gui::WMenuSetString(recent_entries[k], empty ? number + "<Empty>" : number + li::Recent_Files[k]);
    gui::WMenuSetState(recent_entries[k], gui::MenuEnabled, empty ? 0 : 1);
  }
}

void Open_Recent_File(const std::string& entry) {
  const std::string name = lsu::trim(entry);
  if (name.empty()) {
    Error_Message("Bad name: len_trim=0");
    return;
  }
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    Error_Message("Bad name: without extension");
    return;
  }
  // Compared as it stands, so an extension in mixed case such as ".Dat" ends in the message below.
  // Open_Pattern_Files still settles the format itself: ".xy" is known there, while ".dat" brings
  // up the dialog.
  const std::string extension = name.substr(dot, 10);
  const auto one_of = [&](std::initializer_list<const char*> list) {
    for (const char* e : list)
      if (extension == e) return true;
    return false;
  };
  if (one_of({".buf", ".BUF"}))
    Read_Buffer_File(name);
  else if (one_of({".dat", ".DAT", ".xy", ".XY", ".xys", ".XYS", ".bac", ".BAC", ".gss", ".GSS"}))
    Open_Pattern_Files(name);
  else if (one_of({".prf", ".PRF"}))
    Open_Prf_File(name);
  else
    Error_Message("Unknown file extension ");
}

}  // namespace lumq_io_files
