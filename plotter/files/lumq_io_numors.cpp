// Numors read into the profile store, and the input file of Numfetch.
#include "lumq_io_numors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "gui_kit.h"
#include "latx_diffraction_patterns.h"
#include "latx_gui_messages.h"
#include "latx_instrument_data.h"
#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_io_files_internal.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_io_files {

namespace fs = std::filesystem;
namespace lsu = latx_string_utilities;
namespace ldp = latx_diffraction_patterns;
namespace lid = latx_instrument_data;
namespace li = lumq_initialize;
namespace lpr = lumq_profiles;
using latx_gui_messages::Error_Message;
using latx_gui_messages::Info_Message;
using runtime_format::format_line;

namespace {

// Fields of dialog 182.
constexpr int f_instrument = 1664, f_data_dir = 1659, f_browse_data = 1660, f_first = 1661, f_last = 1662,
              f_uncompressed = 1663, f_compressed = 1021, f_save_only = 1680, f_write_input = 1667,
              f_input_name = 1670, f_output_dir = 1679, f_browse_output = 1678, f_monitor = 1668,
              f_fmt_xys = 1669, f_fmt_inst5 = 1023, f_code_switch = 1675, f_code = 1676, f_temperature = 1677,
              f_mode_each = 1673, f_mode_blocks = 1682, f_mode_single = 1683, f_mode_range = 1684,
              f_block_size = 1671, f_delta_t = 1672;

// The order here is the order of the combo box. The dialog loop turns the 1-based menu entry into
// an index with a clamp to 1..6, so a longer or shorter list needs that clamp changed with it.
const std::vector<std::string> instrument_entries = {"J4Q", "J53", "J5Q", "J8", "J4P", "TOVRA"};

// Radio buttons are read back by their position in the group, counted from 1, so their order in
// this table carries meaning: the four saving modes are 1 each, 2 blocks, 3 single file, 4
// temperature range, and the compression and format pairs are 1 and 2. Moving one changes what
// numfetch_command_line and Numfetch_Input_Dialog make of a choice.
void register_dialog() {
  gui::DialogTable t{Numors_Dialog, "Vestrand 2-axes Diffractometer and Numors", {}};
  t.fields = {
      {.id = f_instrument, .kind = gui::FieldCombo, .caption = "Instrument Name:", .options = instrument_entries,
       .option = 1},
      {.id = f_data_dir, .kind = gui::FieldText, .caption = "Data Directory", .max_length = 512, .width = 40},
      {.id = f_browse_data, .kind = gui::FieldPushButton, .caption = ".Browse...", .beside = true},
      {.id = f_first, .kind = gui::FieldInteger, .caption = "Initial Numor", .text = "0", .low = 0,
       .high = 2147483647.0},
      {.id = f_last, .kind = gui::FieldInteger, .caption = "Final Numor", .beside = true, .text = "0", .low = 0,
       .high = 2147483647.0},
      {.id = f_uncompressed, .kind = gui::FieldRadio, .caption = "Un-Compressed", .checked = true},
      {.id = f_compressed, .kind = gui::FieldRadio, .caption = "Compressed", .beside = true},
      {.id = f_save_only, .kind = gui::FieldCheckBox, .caption = "Save only the Numfetch file"},
      {.id = f_write_input, .kind = gui::FieldCheckBox, .caption = "Save file to run Numfetch       File Name:"},
      {.id = f_input_name, .kind = gui::FieldText, .beside = true, .text = "numfetch.inp", .max_length = 40},
      {.id = f_output_dir, .kind = gui::FieldText,
       .caption = "Directory for saving input file for Numfetch and data files", .max_length = 512, .width = 40},
      {.id = f_browse_output, .kind = gui::FieldPushButton, .caption = ".Browse..", .beside = true},
      {.id = f_monitor, .kind = gui::FieldReal, .caption = "Monitor for normalization in Numfetch", .text = "10000.00",
       .format = "(f12.2)"},
      {.id = f_fmt_xys, .kind = gui::FieldRadio, .caption = "X,Y, Sigma", .checked = true},
      {.id = f_fmt_inst5, .kind = gui::FieldRadio, .caption = "Inst=5 Format", .beside = true},
      {.id = f_code_switch, .kind = gui::FieldCheckBox, .caption = "Prepend a CodeFile to names     Codefile:"},
      {.id = f_code, .kind = gui::FieldText, .beside = true, .max_length = 20},
      {.id = f_temperature, .kind = gui::FieldCheckBox,
       .caption = "Append the Temperature (in 0.01K) to the name of the files"},
      {.id = f_mode_each, .kind = gui::FieldRadio, .caption = "Save each Numor independently", .checked = true},
      {.id = f_mode_blocks, .kind = gui::FieldRadio, .caption = "Add blocks of N Numors"},
      {.id = f_mode_single, .kind = gui::FieldRadio, .caption = "Add Numors into a single file"},
      {.id = f_mode_range, .kind = gui::FieldRadio, .caption = "Adds Numors with temperatures within a range of +/- dT"},
      {.id = f_block_size, .kind = gui::FieldInteger, .caption = "Number of numors in each block to be added:",
       .text = "0"},
      {.id = f_delta_t, .kind = gui::FieldReal, .caption = "Temperature interval to add numors (in K)", .text = "0.500",
       .format = "(f8.3)"},
      {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true},
      {.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true}};
  gui::WDialogRegister(t);
}

std::string trimmed_field(int field) { return lsu::trim(detail::Typed_Text(field)); }
bool ticked(int field) { return detail::Ticked(field) != 0; }
using detail::Typed_Integer, detail::Typed_Real;

// The numor range from the names of the working directory whose first six characters read as a number.
void scan_range(int& first, int& last) {
  std::error_code error;
  int listed = 0;
  for (const auto& entry : fs::directory_iterator(".", error)) {
    // Limits the scan to the first 90000 entries. The directory order is unspecified, so in a
    // larger folder the range covers just the names met up to then.
    if (++listed > 90000) break;
    const std::string name = entry.path().filename().string().substr(0, 10);
    // The name is cut before it is converted, so "012345.Z" gives the head "012345" and the value
    // 12345.
    const std::string head = lsu::trim(name.substr(0, 6));
    int value = 0;
    const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), value);
    // The whole head has to be a number: "1234.dat" gives "1234.d", where the conversion stops at
    // the point, and the name is skipped. Names of numors with an extension therefore count only
    // if they have six digits before it.
    if (head.empty() || ec != std::errc() || end != head.data() + head.size()) continue;
    // The caller starts with first = 999999 and last = 0, the widest values six digits can hold,
    // turned round, so that the first numor found replaces both. When nothing is found, first
    // stays above last, which the dialog refuses on OK.
    first = std::min(first, value);
    last = std::max(last, value);
  }
}

// The command line of the data-retrieval program from the fields of the dialog.
std::string numfetch_command_line(const Numor_Range& r) {
  // Each option is added with a blank in front, and the directory and code file are put in quotes
  // so that blanks inside them do not split the argument.
  std::string line = "-ins " + r.instrument;
  line += " -dir \"" + r.data_dir + "\"";
  // Both numbers are written eight wide and only the outer blanks go: 1234 and 1240 give "-num
  // 1234    1240", with the inner blanks left as the separator.
  line += " -num " + lsu::trim(lsu::adjustl(format_line("(2i8)", r.first, r.last)));
  // A monitor of 99 or less leaves the option out, so clearing the field or typing 0 asks for no
  // normalization. The default gives "-nor 10000.00".
  if (const double monitor = Typed_Real(f_monitor); monitor > 99.0)
    line += " -nor " + lsu::trim(lsu::adjustl(format_line("(f12.2)", monitor)));
  int format = 1;
  gui::WDialogGetRadioButton(f_fmt_xys, format);
  line += format == 2 ? " -fmt 2" : " -fmt 1";
  if (ticked(f_code_switch)) line += " -cod \"" + trimmed_field(f_code) + "\"";
  if (ticked(f_temperature)) line += " -lab T";
  int mode = 1;
  gui::WDialogGetRadioButton(f_mode_each, mode);
  // Mode 1, each numor on its own, adds no option. Block size and temperature interval are read
  // only in the mode that uses them, so a value left in the other field has no effect: blocks of 5
  // give "-add N 5", an interval of 0.5 gives "-add T 0.500".
  if (mode == 2) line += " -add N " + lsu::trim(lsu::adjustl(format_line("(i4)", Typed_Integer(f_block_size))));
  else if (mode == 4) line += " -add T " + lsu::trim(lsu::adjustl(format_line("(f8.3)", Typed_Real(f_delta_t))));
  else if (mode == 3) line += " -add";
  return lsu::trim(line);
}

// Writes the one command line to the file named in the dialog, replacing a file of that name, and
// shows either an error or a summary with the line written. A failure is only reported: the caller
// goes on with the same range.
void write_input_file(const Numor_Range& r) {
  const std::string name = trimmed_field(f_input_name), directory = trimmed_field(f_output_dir);
  // With no output directory the bare name is used, which places the file in the current working
  // directory. That may be the data directory, since browsing for data changes to it.
  const std::string path = directory.empty() ? name : directory + li::Dir_Separator + name;
  const std::string line = numfetch_command_line(r);
  std::ofstream out(path, std::ios::trunc);
  if (out) out << line << "\n";
  // The flush forces the buffered line out before the success message, so that a full disk shows
  // up here and not when the stream is closed, where nobody would see it.
  if (!out || !out.flush()) {
    Error_Message("The input file for Numfetch " + path + " cannot be written");
    return;
  }
  std::string text = "Input File for Numfetch: " + path + " has been created \r";
  if (!directory.empty()) text += "The directory to store data files is: \r" + directory + "\r";
  Info_Message(text + "The written command line is: \r" + line);
}

// The folder of the scratch directory where this process decompresses its numors: a folder of
// its own, so that a numor of the scratch directory itself is never overwritten or deleted.
fs::path unpack_folder(const std::string& temp) {
  // The process number keeps two running copies of the program apart. decompressed creates the
  // folder and remove_unpacked derives it again as the parent of the unpacked file, so the numor
  // has to lie directly in it.
  return fs::path(temp) / ("lumeo-numors-" + std::to_string(::getpid()));
}

// Decompresses a ".Z" numor in the scratch directory with the decompression program of the
// preferences; the path of the file read, or empty (with its message shown) when it cannot be made.
std::string decompressed(const std::string& path, std::string short_name) {
  const std::string temp = lsu::trim(lid::working_directory);
  const fs::path folder = unpack_folder(temp);
  std::error_code error;
  fs::create_directories(folder, error);
  // The compressed file is copied first because the decompression program works in place on its
  // argument; the user's numor is left untouched. This also happens before the change of directory
  // below, so a relative path still resolves.
  if (!error) fs::copy_file(path, folder / short_name, fs::copy_options::overwrite_existing, error);
  std::vector<std::string> words;
  std::istringstream command(lsu::trim(lumq_preferences::Compression_Program));
  // The preference is split at blanks: the first word is the program, the others are its
  // arguments, and the numor's name is added last. An empty preference leaves no words, so nothing
  // runs and the failure branch below is taken.
  for (std::string w; command >> w;) words.push_back(w);
  int status = -1;
  bool ran = false;
  if (!error && !words.empty()) {
    const std::string here = runtime_system::current_directory();
    // The program is run from inside the folder, so it gets the bare file name and its result
    // lands beside the copy. The old directory is restored straight after the run, whatever its
    // outcome, because relative paths elsewhere depend on it.
    if (runtime_system::change_directory(folder.string())) {
      std::vector<std::string> args(words.begin() + 1, words.end());
      args.push_back(short_name);
      ran = runtime_system::execute_program(words.front(), args, true, &status);
      runtime_system::change_directory(here);
    }
  }
  // "012345.Z" becomes "012345", the name the program is expected to leave. The caller must have
  // found ".Z" in the name: without it rfind gives npos and resize throws.
  short_name.resize(short_name.rfind(".Z"));
  const std::string unpacked = (folder / short_name).string();
  // A zero status alone is not enough, the expected file must exist too. This one test also
  // catches a failed copy, an empty preference and a failed change of directory, since ran is then
  // still false.
  if (!ran || status != 0 || !fs::exists(unpacked)) {
    fs::remove_all(folder, error);
    Error_Message("The numor " + path + " cannot be decompressed");
    return "";
  }
  return unpacked;
}

// Removes the decompressed copy of a numor, what is left of its compressed copy and their folder.
void remove_unpacked(const std::string& unpacked) {
  std::error_code error;
  fs::remove(unpacked, error);
  const fs::path packed = unpacked + ".Z";
  // The copy was made with the permissions of the numor, which may be read-only, so write
  // permission is added before the removal. When the program has already removed its input, this
  // call and the next find nothing and the error is ignored.
  fs::permissions(packed, fs::perms::owner_write, fs::perm_options::add, error);
  fs::remove(packed, error);
  fs::remove(fs::path(unpacked).parent_path(), error);  // only when nothing else is left in it
}

}  // namespace

// Shows the dialog and waits until it is closed. Cancel or the close box leaves the range as reset
// here, and the caller recognises that by the blank instrument. The two browse buttons keep the
// dialog open; OK ends it, whether the range is accepted or not.
void Numfetch_Input_Dialog(Numor_Range& range) {
  range = Numor_Range{};
  register_dialog();
  gui::WDialogLoad(Numors_Dialog);
  gui::WDialogShow(gui::DialogSemiModeless);
  int first = 999999, last = 0;
  for (;;) {
    namespace lms = lumq_main_state;
    // Messages are taken from the queue shared by the whole program, so those of other windows,
    // and those of this dialog that are neither a button nor a close request, are dropped before
    // any field is read.
    lms::Take_Next_Message();
    if (lms::Current_Window != Numors_Dialog) continue;
    const int kind = lms::Current_Message_Kind;
    if (kind != gui::MsgCloseRequest && kind != gui::MsgPushButton) continue;
    gui::WDialogSelect(Numors_Dialog);
    // A close request is treated as the Cancel button, number 2, so both leave through the same
    // break below.
    const int button = kind == gui::MsgCloseRequest ? 2 : lms::Current_Message.value1;
    if (button == f_browse_data) {
      std::string directory = trimmed_field(f_data_dir);
      gui::WSelectDir(0, directory, "Select Data Directory");
      if (gui::WCommonDialogResult() == 1) {
        gui::WDialogPutString(f_data_dir, directory);
        // The chosen data directory becomes the working directory, whose names give the range.
        runtime_system::change_directory(directory);
        scan_range(first, last);
        gui::WDialogPutInteger(f_first, first);
        gui::WDialogPutInteger(f_last, last);
      }
      continue;
    }
    if (button == f_browse_output) {
      std::string directory = trimmed_field(f_output_dir);
      gui::WSelectDir(0, directory, "Select Directory to store dat files and Numfetch input file");
      if (gui::WCommonDialogResult() == 1) gui::WDialogPutString(f_output_dir, directory);
      continue;
    }
    if (button != 1) break;
    int entry = 1;
    gui::WDialogGetMenu(f_instrument, entry);
    // The instrument is cut to four characters, so "TOVRA" is passed on as "TOVR" while the
    // shorter names stay whole.
    range.instrument = instrument_entries[static_cast<std::size_t>(std::clamp(entry, 1, 6) - 1)].substr(0, 4);
    range.data_dir = trimmed_field(f_data_dir);
    range.first = Typed_Integer(f_first);
    range.last = Typed_Integer(f_last);
    if (range.last < range.first) {
      Info_Message("No Numors for allocating are present!!!");
      // The range is left with last below first, so the loop over numors in Open_Instrument_Numors
      // makes no turn.
      break;
    }
    int compression = 1;
    gui::WDialogGetRadioButton(f_uncompressed, compression);
    range.compressed = compression == 2;
    range.save_only = ticked(f_save_only);
    // Asking to save only the Numfetch file implies writing it, even if the other box is not
    // ticked. The caller then reads save_only and loads no numors.
    if (range.save_only || ticked(f_write_input)) write_input_file(range);
    break;
  }
  gui::WDialogUnload(Numors_Dialog);
}

// Reads one numor, turns it into a pattern and appends it to the profile store; true only if it
// was stored. On false, full tells the caller that there is no room left and unreadable that the
// instrument's reader failed. With both false only this numor was dropped, after a message, and
// the callers go on with the next.
bool Load_Numor_File(const std::string& path, const std::string& short_name, const std::string& instrument,
                     const std::string& profile_name, Without_Scratch without_scratch, bool& full, bool& unreadable) {
  full = false;
  unreadable = false;
  std::string read_path = path;
  bool unpacked = false;
  if (short_name.find(".Z") != std::string::npos) {
    if (lsu::trim(lid::working_directory).empty()) {
      Info_Message("No temporary directory was found in your system");
      if (without_scratch == Without_Scratch::skips) return false;
      // The numor is looked for under its decompressed name in the blank scratch directory, where
      // the reader does not find it: its message ends the run. Nothing is copied, decompressed
      // or deleted in the working folder.
      read_path = short_name.substr(0, short_name.rfind(".Z"));
    } else {
      read_path = decompressed(path, short_name);
      if (read_path.empty()) return false;
      unpacked = true;
    }
  }
  std::vector<lid::Powder_Numor_Type> numor(1);
  lid::Read_Powder_Numor(read_path, instrument, numor[0]);
  // The decompressed copy is removed before the error flag is looked at, so it goes away after a
  // failed reading as well. The messages below name path, the file the user chose, and not the
  // scratch copy.
  if (unpacked) remove_unpacked(read_path);
  if (lid::Err_Instrm) {
    Error_Message("ERROR reading the numor " + path + "\r" + lsu::trim(lid::Err_Instrm_Mess));
    unreadable = true;
    return false;
  }
  // Tested before anything is added, so nprof cannot pass Max_Profiles and the slot taken further
  // down exists.
  if (lpr::nprof >= lpr::Max_Profiles) {
    Info_Message(Store_Full_Message);
    full = true;
    return false;
  }
  const bool active[1] = {true};
  ldp::Diffraction_Pattern pattern;
  // The summing routine works on a list of numors with a flag for each; here it gets a list of
  // one, switched on, and so only converts it to a pattern. It reports through the same error flag
  // as the reader, which is why the flag is tested a second time.
  lid::Sum_Numors_To_Pattern(numor, 1, active, pattern);
  if (lid::Err_Instrm) {
    Error_Message("ERROR reading the numor " + path + "\r" + lsu::trim(lid::Err_Instrm_Mess));
    unreadable = true;
    return false;
  }
  if (const std::string fault = detail::Pattern_Fault(pattern, path, true); !fault.empty()) {
    Error_Message(fault);
    return false;
  }
  // The slot is counted before it is filled, and a refusal by the last check takes it back. From
  // the move on the local pattern must not be used; the stored one is reached through p.
  const int slot = ++lpr::nprof;
  lpr::profiles(slot) = std::move(pattern);
  ldp::Diffraction_Pattern& p = lpr::profiles(slot);
  if (p.npts != static_cast<int>(p.x.size())) lpr::Store_New_Profile(p);
  lpr::Profile_Refl_Type& r = lpr::profile_refl(slot);
  // A slot may still hold the reflections of an earlier profile, as nprof is set back to 0 without
  // emptying the store. They are cleared, and the reflection arrays below get bounds 1 to 0, that
  // is no elements.
  lpr::Clear_Profile_Refl(r);
  lsu::assign_text(r.source_name, profile_name);
  lsu::assign_text(r.kind, "DATA");
  for (latx::barray1<int>* a : {&r.ref_code, &r.ref_phase}) a->allocate(latx::bounds{1, 0});
  r.ref_pos.allocate(latx::bounds{1, 0});
  r.ref_label.allocate(latx::bounds{1, 0});
  lpr::has_calc(slot) = false;
  bool refused = true;
  lumq_xspace::Check_Profile_Xspace(p, r, refused, File_Error_Mess);
  if (refused) {
    Error_Message(lsu::trim(File_Error_Mess));
    // Gives the slot back. Its contents stay but lie beyond nprof, and the next profile stored
    // overwrites them.
    --lpr::nprof;
    return false;
  }
  return true;
}

// Asks for a range of numors and loads them one after another into the profile store. The profiles
// already there are given up only once the dialog has returned an instrument and loading is
// wanted, so a cancel keeps them.
void Open_Instrument_Numors() {
  lid::Set_Default_Directories();
  Numor_Range range;
  Numfetch_Input_Dialog(range);
  if (lsu::trim(range.instrument).empty() || range.save_only) return;
  lpr::nprof = 0;
  for (int n = range.first; n <= range.last; ++n) {
    // File names have six digits with leading zeros: numor 1234 is looked for as "001234", or
    // "001234.Z" when compressed.
    const std::string name = format_line("(i6.6)", n) + (range.compressed ? ".Z" : "");
    const std::string path = lsu::trim(range.data_dir) + li::Dir_Separator + name;
    bool full = false, unreadable = false;
    if (Load_Numor_File(path, name, range.instrument, path, Without_Scratch::reads, full, unreadable)) {
      Add_Recent_File(path);
      Update_Recent_Menu();
    }
    // A numor the instrument's reader fails on ends the import; the profiles before it stay.
    if (unreadable) return;
    // A full store only leaves the loop, so the steps after it still run for the profiles loaded,
    // unlike the return above, which skips them.
    if (full) break;
  }
  // The kind is set on the last profile loaded and depends on how many there are: 20 profiles give
  // "RIETV", 21 give "DATA".
  if (lpr::nprof >= 1) ldp::Set_Pattern_Kind(lpr::profiles(lpr::nprof), lpr::nprof > 20 ? "DATA" : "RIETV");
  Uniform_Profiles = true;
}

namespace {

struct Instrument_Type {
  const char* name;
  std::vector<std::string> instruments;
};
struct Instrument_Group {
  const char* name;
  std::vector<Instrument_Type> types;
};
// Three levels, group, type and instrument, feed the three menus of Choose_Instrument, and
// positions in the menus are indices in these lists. Each group needs at least one type and each
// type at least one instrument: element 0 is taken when a menu is refilled, and chosen needs a
// count of 1 or more.
const std::vector<Instrument_Group> instrument_catalogue = {
    {"Diffraction (DIF)",
     {{"Powder Diffractometers", {"J4P", "J4Q", "J5Q", "J8", "J53", "TOVRA"}},
      {"Single-crystal Diffractometers", {"J41", "ZENTRIX", "J7", "J1", "J43", "J40", "J57", "SwiftCrossing", "TELVINA"}}}},
    {"Large Scale Structures (LSS)",
     {{"Large-scale structure Diffractometers", {"J44", "J42", "J55", "PELU-III"}},
      {"Reflectometers", {"UltraBENK", "J49", "TALMIS"}}}},
    {"Time of Flight (TOF / HR)",
     {{"Time of Flight Spectrometers", {"UX8", "UX0", "UX2", "J9", "KWEND"}},
      {"High-resolution Spectometers", {"UX43", "UX44", "UX47", "UX40", "UX42"}}}},
    {"Triple Axis (TAS)", {{"Three-axis Spectrometers", {"UX4", "UX6", "UX45", "UX48", "UX53", "UX55"}}}}};

constexpr int f_group = 1642, f_type = 1643, f_name = 1644;

std::vector<std::string> type_names(std::size_t group) {
  std::vector<std::string> names;
  for (const Instrument_Type& t : instrument_catalogue[group].types) names.emplace_back(t.name);
  return names;
}

// Turns the 1-based option of a menu into an index below count: option 3 in a list of 5 gives 2.
// The clamp keeps an option outside the list from reading past its end; count must not be 0, as
// the bounds of the clamp would then be reversed.
std::size_t chosen(int field, std::size_t count) {
  int option = 1;
  gui::WDialogGetMenu(field, option);
  return static_cast<std::size_t>(std::clamp(option, 1, static_cast<int>(count)) - 1);
}

}  // namespace

// Lets the user pick an instrument through three dependent menus. The name is emptied first and
// set only on OK, so an empty name tells the caller that the user gave up.
void Choose_Instrument(std::string& name) {
  name.clear();
  std::vector<std::string> groups;
  for (const Instrument_Group& g : instrument_catalogue) groups.emplace_back(g.name);
  gui::DialogTable t{Instrument_Dialog, "Vestrand Instrument", {}};
  t.fields = {{.id = f_group, .kind = gui::FieldCombo, .caption = "Instrument Group:", .options = groups, .option = 1},
              {.id = f_type, .kind = gui::FieldCombo, .caption = "Instrument Type:", .options = type_names(0),
               .option = 1},
              {.id = f_name, .kind = gui::FieldCombo, .caption = "Instrument Name:",
               .options = instrument_catalogue[0].types[0].instruments, .option = 1},
              {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true},
              {.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true}};
  gui::WDialogRegister(t);
  gui::WDialogLoad(Instrument_Dialog);
  gui::WDialogShow(gui::DialogSemiModeless);
  // Field changes are needed here to refill the dependent menus. They are switched on for this
  // dialog only and off again after the loop, which both OK and Cancel reach through a break.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  namespace lms = lumq_main_state;
  for (;;) {
    lms::Take_Next_Message();
    if (lms::Current_Window != Instrument_Dialog) continue;
    gui::WDialogSelect(Instrument_Dialog);
    const int kind = lms::Current_Message_Kind, v1 = lms::Current_Message.value1;
    if (kind == gui::MsgCloseRequest || (kind == gui::MsgPushButton && v1 == 2)) break;
    if (kind == gui::MsgPushButton && v1 == 1) {
      // The menus are read from the outside in, because the group decides which types, and the
      // type which names, the next index refers to.
      const std::size_t g = chosen(f_group, instrument_catalogue.size());
      const auto& types = instrument_catalogue[g].types;
      const auto& names = types[chosen(f_type, types.size())].instruments;
      // Only the first four characters are returned, so "ZENTRIX" comes back as "ZENT" and "UX43"
      // unchanged.
      name = names[chosen(f_name, names.size())].substr(0, 4);
      break;
    }
    // Only a change message whose two values name the same field leads to a refill; others are
    // passed over.
    if (kind != gui::MsgFieldChanged || lms::Current_Message.value2 != v1) continue;
    const std::size_t g = chosen(f_group, instrument_catalogue.size());
    if (v1 == f_group) {
      // A new group makes both lower menus out of date, so both are refilled and set to their
      // first entry. A new type affects only the names.
      gui::WDialogPutMenu(f_type, type_names(g), 1);
      gui::WDialogPutMenu(f_name, instrument_catalogue[g].types[0].instruments, 1);
    } else if (v1 == f_type) {
      const auto& types = instrument_catalogue[g].types;
      gui::WDialogPutMenu(f_name, types[chosen(f_type, types.size())].instruments, 1);
    }
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WDialogUnload(Instrument_Dialog);
}

// Finds the instrument in a path as the folder after a data folder or a cycle folder:
// "/data/J4Q/012345" and "/net/131/J4Q/012345" both give "J4Q". The first match from the left
// wins, and the result is cut to four characters. An empty result makes chosen_numors ask the
// user.
std::string Instrument_From_Path(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Stops after 30 separators; whatever follows is kept as one last part.
  for (int separators = 0; separators < 30; ++separators) {
    const std::size_t at = path.find(li::Dir_Separator, start);
    if (at == std::string::npos) break;
    parts.push_back(path.substr(start, at - start));
    start = at + li::Dir_Separator.size();
  }
  parts.push_back(path.substr(start));
  // The last part is not tested as a marker, since nothing follows it, but it can be the result:
  // for a multiple selection the path is the directory alone, such as "/data/J4Q".
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
    const std::string head = parts[k].substr(0, 6);
    int cycle = 0;
    const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), cycle);
    // A cycle folder has exactly three characters, all digits, and is not zero: "131" passes,
    // while "000", "13a" and "-12" do not. Comparing the end of the conversion with the third
    // character rejects trailing letters, and cycle >= 1 rejects zero and negative values.
    const bool cycle_folder = parts[k].size() == 3 && ec == std::errc() && end == head.data() + 3 && cycle >= 1;
    // The comparison uses the first six characters, so "data" must be the whole folder name,
    // whereas "data-1" also matches longer names such as "data-12".
    if (head == "data" || head == "data-1" || cycle_folder) return parts[k + 1].substr(0, 4);
  }
  return "";
}

namespace {

// The numors chosen in the file dialog: their instrument, directory and names; false when the
// user cancelled or gave no instrument.
bool chosen_numors(std::string& instrument, std::string& directory, std::vector<std::string>& names) {
  lid::Set_Default_Directories();
  std::string selection;
  gui::WSelectFile("Numor Data File |*.*;*.Z|", gui::SelectMultiple, selection, "Select Numors to open");
  if (gui::WCommonDialogResult() != 1) return false;
  while (!selection.empty() && (selection.back() == ' ' || selection.back() == '\0')) selection.pop_back();
  // A selection of several files comes as the directory and the names, parted by NUL characters; a
  // single file comes as its full path without one. Trailing NULs and blanks are already gone, so
  // a NUL found here is followed by a name.
  const std::size_t nul = selection.find('\0');
  instrument = Instrument_From_Path(selection.substr(0, nul));
  if (instrument.empty()) Choose_Instrument(instrument);
  if (lsu::trim(instrument).empty()) return false;
  names.clear();
  if (nul != std::string::npos) {
    directory = selection.substr(0, nul);
    // With the directory "/d" and the names "a" and "b", the first turn takes "a" up to the next
    // NUL, the second takes "b" to the end of the string and leaves the loop.
    for (std::size_t from = nul + 1;;) {
      const std::size_t next = selection.find('\0', from);
      names.push_back(selection.substr(from, next == std::string::npos ? std::string::npos : next - from));
      if (next == std::string::npos) break;
      from = next + 1;
    }
  } else {
    const std::size_t at = selection.rfind(li::Dir_Separator);
    directory = at == std::string::npos ? std::string() : selection.substr(0, at);
    names.push_back(at == std::string::npos ? selection : selection.substr(at + li::Dir_Separator.size()));
  }
  return true;
}

// View_Numor_Header opens this unit before the first call of write_header and closes it after the
// last; write_header only adds to it.
constexpr int header_unit = 11;

enum class Listing { goes_on, ends, fails };

// Writes the header of one numor on the header unit; whether the listing goes on, ends here
// (what was written is shown) or fails (nothing is shown).
Listing write_header(const std::string& path, const std::string& short_name, const std::string& instrument) {
  std::string read_path = path;
  const bool packed = short_name.find(".Z") != std::string::npos;
  if (packed) {
    read_path = decompressed(path, short_name);
    // A numor that cannot be decompressed is passed over, its message already shown, and the
    // listing continues with the next one.
    if (read_path.empty()) return Listing::goes_on;
  }
  // The folder name found in a path may be in lower case, so the comparison and the readers use
  // the upper-case form.
  const std::string upper = lsu::u_case(lsu::trim(instrument));
  bool known = true;
  if (upper == "J4Q" || upper == "J53" || upper == "J8" || upper == "J4P" || upper == "J5Q") {
    lid::Powder_Numor_Type numor;
    lid::Read_Powder_Numor(read_path, upper, numor);
    if (!lid::Err_Instrm) lid::Write_Numor_Header(numor, header_unit);
  } else if (upper == "J1" || upper == "J41") {
    lid::SXTAL_Numor_Type numor;
    lid::Read_SXTAL_Numor(read_path, upper, numor);
    if (!lid::Err_Instrm) lid::Write_SXTAL_Numor_Info(numor, header_unit);
  } else {
    known = false;
  }
  if (packed) remove_unpacked(read_path);
  // This comes before the test of the error flag, because with an unknown instrument no reader has
  // run in this call and the flag would tell of an earlier one. All numors of a selection share
  // the instrument, so going on would only repeat the message.
  if (!known) {
    Info_Message("Impossible to read Numor of Instrument " + lsu::trim(instrument));
    return Listing::ends;
  }
  if (lid::Err_Instrm) {
    Error_Message("ERROR reading the numor " + path + "\r" + lsu::trim(lid::Err_Instrm_Mess));
    return Listing::fails;
  }
  return Listing::goes_on;
}

}  // namespace

// Collects the headers of the chosen numors in a temporary file, shows it in a window of its own
// and waits until that is closed. After a reader's error the window is not opened, but the file is
// still removed.
void View_Numor_Header() {
  std::string instrument, directory;
  std::vector<std::string> names;
  if (!chosen_numors(instrument, directory, names)) return;
  const std::string file = lsu::trim(Numor_Start_Dir) + "headerinfo.tmp";
  if (runtime_units::open(header_unit, file, {.status = "replace"}) != 0) {
    Error_Message("The header file " + file + " cannot be written");
    return;
  }
  Listing listing = Listing::goes_on;
  for (std::size_t k = 0; k < names.size() && listing == Listing::goes_on; ++k)
    listing = write_header(directory + li::Dir_Separator + names[k], names[k].substr(0, 60), instrument);
  const bool failed = listing == Listing::fails;
  // The unit is closed before the viewer opens the file, so that all the headers written are in
  // it.
  runtime_units::close(header_unit);
  std::error_code error;
  if (!failed) {
    namespace lms = lumq_main_state;
    Header_Viewer_Window = gui::WindowOpenChild("Internal Viewer Window", {.width = 600, .height = 400},
                                                gui::WinSysMenu + gui::WinMinMax + gui::WinResizable);
    gui::WindowSelect(Header_Viewer_Window);
    gui::WEditFile(file, gui::EditViewOnly, gui::EditFontFixed);
    for (;;) {
      lms::Take_Next_Message();
      // Messages of other windows are taken and dropped while the viewer is open; only its own
      // close request ends the wait. The file may be deleted only after that.
      if (lms::Current_Window == Header_Viewer_Window && lms::Current_Message_Kind == gui::MsgCloseRequest) break;
    }
    gui::WindowCloseChild(Header_Viewer_Window);
    Header_Viewer_Window = 0;
  }
  fs::remove(file, error);
}

// Loads the numors picked in the file dialog, in the order of the selection, in place of the
// profiles held. It differs from Open_Instrument_Numors in where the names come from and in that a
// compressed numor is skipped when there is no scratch directory.
void Open_Numor_Files() {
  std::string instrument, directory;
  std::vector<std::string> names;
  if (!chosen_numors(instrument, directory, names)) return;
  lpr::nprof = 0;
  for (const std::string& name : names) {
    // The name cut to 60 characters labels the profile and goes into the list of recent files; the
    // numor itself is opened by its full name.
    const std::string short_name = name.substr(0, 60);
    bool full = false, unreadable = false;
    if (Load_Numor_File(directory + li::Dir_Separator + name, short_name, instrument, short_name,
                        Without_Scratch::skips, full, unreadable)) {
      Add_Recent_File(short_name);
      Update_Recent_Menu();
    }
    if (unreadable) return;
    if (full) break;
  }
  if (lpr::nprof >= 1) ldp::Set_Pattern_Kind(lpr::profiles(lpr::nprof), lpr::nprof > 20 ? "DATA" : "RIETV");
  Uniform_Profiles = true;
}

}  // namespace lumq_io_files
