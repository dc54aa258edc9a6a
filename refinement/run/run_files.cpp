// Opening the files of a run by file code.
#include "run_files.h"

#include <algorithm>
#include <initializer_list>

#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace run_files {

namespace {

namespace lsu = latx_string_utilities;

// How a file is opened.
struct File_Mode {
  const char* status;
  const char* action;
  bool append = false;
};

constexpr File_Mode Old_Read{"old", "read"};
constexpr File_Mode Old_Readwrite{"old", "readwrite"};
constexpr File_Mode Replace_Write{"replace", "write"};
constexpr File_Mode Replace_Readwrite{"replace", "readwrite"};
constexpr File_Mode Unknown_Readwrite{"unknown", "readwrite"};
constexpr File_Mode Old_Append{"old", "write", true};

// The parts of the names of one call: code of files, data file, extension,
// pattern suffix and phase number, all without trailing blanks.
struct Name_Parts {
  std::string C, D, E, S, P;
};

// Entry k of Phase_Number_Texts, trimmed; blank outside 1..16.
std::string phase_text(int k) {
  if (k < 1 || k > run_dimensions::NPHT) return {};
  return lsu::trim(Phase_Number_Texts.substr(2 * (k - 1), 2));
}

// "_" and the pattern number when per-pattern names are on; blank otherwise.
void build_pattern_suffix(int n) {
  std::string suffix;
  if (Pattern_Suffix_On) suffix = n <= 0 ? "_" : "_" + runtime_format::format_line("(i0)", n);
  Pattern_Suffix = lsu::fit_width(suffix, Pattern_Suffix.size());
}

Name_Parts name_parts(int n, int k) {
  const bool pattern = n >= 1 && n <= run_dimensions::Max_Patterns;
  return {lsu::trim(codfil), pattern ? lsu::trim(Data_File_Name(n)) : std::string(),
          pattern ? lsu::trim(Data_File_Ext(n)) : std::string(), lsu::trim(Pattern_Suffix), phase_text(k)};
}

// Opens the name on the unit; the name (cut at 512) becomes Opened_File_Name.
bool try_open(int unit, std::string_view name, const File_Mode& mode) {
  lsu::assign_text(Opened_File_Name, name);
  runtime_units::open_options options{.status = mode.status, .action = mode.action};
  if (mode.append) options.position = "append";
  Opened_File_Reason.clear();
  return runtime_units::open(unit, lsu::trim(Opened_File_Name), options, &Opened_File_Reason) ==
         runtime_iostat::iostat_ok;
}

// Opens the first of the names that can be opened; false when none can.
bool try_names(int unit, std::initializer_list<std::string> names, const File_Mode& mode) {
  for (const std::string& name : names)
    if (try_open(unit, name, mode)) return true;
  return false;
}

void set_error(std::string_view message) {
  lsu::assign_text(Run_Error_Text, lsu::trim(message));
  Run_Error_Flag = -1;
}

// The system's reason of the last failed open, in brackets after a blank;
// empty when it gave none.
std::string open_reason() { return Opened_File_Reason.empty() ? std::string() : " (" + Opened_File_Reason + ")"; }

// The message text of a failed open, with the unit in two columns.
std::string message_with_unit(std::string_view text, std::string_view name, int unit) {
  return runtime_format::format_line("(a,a,a,i2)", text, name, " Unit:", unit);
}

// A file to extend when it exists, to create otherwise.
void open_appended(int unit, const std::string& name) {
  const File_Mode mode = runtime_system::file_exists(name) ? Old_Append : Replace_Write;
  if (!try_open(unit, name, mode)) Report_Open_Error(unit);
}

// Opens the names in turn; the failure of the last is reported with the unit.
void open_reported(int unit, std::initializer_list<std::string> names, const File_Mode& mode) {
  if (!try_names(unit, names, mode)) Report_Open_Error(unit);
}

// Code 5: the data file of pattern n, under its own extension or the usual ones.
void open_data_file(int n, const Name_Parts& f) {
  constexpr int unit = 4;
  const std::string_view message = " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=";
  if (n < 1 || n > run_dimensions::Max_Patterns) {
    set_error(message_with_unit(message, " ", unit));
    return;
  }
  if (f.E.empty()) {
    lsu::assign_text(Data_File_Ext(n), ".dat");
    if (try_open(unit, f.D + ".dat", Old_Read)) return;
  } else if (try_open(unit, f.D + f.E, Old_Read)) {
    return;
  }
  for (const char* ext : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
    lsu::assign_text(Data_File_Ext(n), ext);
    if (try_open(unit, f.D + ext, Old_Read)) return;
  }
  set_error(message_with_unit(message, Data_File_Name(n).substr(0, std::max<std::size_t>(1, f.D.size())), unit));
}

// Code 6: the reflection or integrated-intensity file of phase k of pattern n.
void open_reflection_file(int n, const Name_Parts& f) {
  constexpr int unit = 15;
  Hkl_Fallback_Used = 0;
  const bool own_data = n >= 1 && n <= run_dimensions::Max_Patterns && Hkl_From_Data_File(n);
  if (try_open(unit, own_data ? f.D + f.E : f.C + f.P + f.S + ".hkl", Old_Readwrite)) return;
  Hkl_Fallback_Used = 1;
  if (try_names(unit, {f.D + f.S + ".int", "hkl" + f.P + f.S + ".hkl", f.C + f.P + f.S + ".int"}, Old_Readwrite))
    return;
  lsu::assign_text(Opened_File_Name, f.C + f.P + ".hkl," + "hkl" + f.P + ".hkl," + f.D + f.S + ".int");
  set_error(message_with_unit(" => Error opening a (hkl)-file: ", lsu::trim(Opened_File_Name), unit));
}

// Code 12: the background file to read.
void open_background_to_read(const Name_Parts& f) {
  constexpr int unit = 12;
  const std::string own = f.C + f.S + ".bac";
  const std::string of_data = f.D + ".bac";
  bool opened = false;
  if (runtime_system::file_exists(own))
    opened = try_open(unit, own, Old_Read);
  else if (runtime_system::file_exists(of_data))
    opened = try_open(unit, of_data, Old_Read);
  if (!opened) set_error(" => Error opening a BAC-file: " + own + "   - or - " + of_data);
}

// Code 13: the resolution file of pattern n, by its full name.
void open_resolution_file(int n) {
  const bool pattern = n >= 1 && n <= run_dimensions::Max_Patterns;
  const std::string name = pattern ? Resolution_File_Name(n) : std::string();
  if (try_open(13, lsu::trim(name), Old_Read)) return;
  set_error("Error opening Instrumental Resolution File: " + lsu::trim(Opened_File_Name) + open_reason());
}

// The unit that belongs to a file code; 0 for a code without a file.
int unit_of(int code) {
  switch (code) {
    case 1: case -1: return 1;
    case 2: return 7;
    case 3: return 3;
    case 4: return 2;
    case 5: return 4;
    case 6: return 15;
    case 7: return 9;
    case 8: return 10;
    case 9: return 11;
    case 10: return 16;
    case 11: return 17;
    case 12: case -12: return 12;
    case 13: return 13;
    case 14: return 14;
    case 15: return 18;
    case 16: return 19;
    case 17: return 21;
    case 18: return 22;
    case 19: return 23;
    case 20: return 24;
    case 21: return 25;
    case 22: return 26;
    case 24: return 29;
    case 25: return 31;
    case 26: return 32;
    case 27: return 9;
    case 28: return 21;
    default: return 0;
  }
}

}  // namespace

bool Fourier_Phase_Line(int fou) {
  const bool shelx = fou == 2 || fou == -2;
  if (shelx && Fourier_Phases_Headed > 0) runtime_io::write_formatted(9, "(3I4,2F8.2)", 0, 0, 0, 0.0f, 0.0f);
  return !shelx || Fourier_Phases_Headed++ > 0;
}

void Report_Open_Error(int unit) {
  set_error(message_with_unit(" => Error opening file: ", lsu::trim(Opened_File_Name), unit) + open_reason());
}

void Open_File_By_Code(int code, int n, int k) {
  if (code == 1000) {
    Pattern_Suffix_On = true;
    return;
  }
  if (code == 1 || code == -1) Pattern_Suffix_On = false;
  build_pattern_suffix(n);
  const Name_Parts f = name_parts(n, k);
  const int unit = unit_of(code);
  if (unit == 0) {
    set_error(runtime_format::format_line("(a,i0)", " => Illegal option nopf:", code));
    return;
  }
  Opened_Unit = unit;
  switch (code) {
    case 1: {
      // Where names have no case, CODE.PCR is the control file CODE.pcr: it is
      // taken when CODE.pcr is not there.
      const std::string pcr = f.C + ".pcr", capitals = f.C + ".PCR";
      const bool in_capitals = !runtime_system::file_exists(pcr) && runtime_system::file_exists(capitals);
      open_reported(unit, {in_capitals ? capitals : pcr}, Old_Readwrite);
      break;
    }
    case -1: open_reported(unit, {f.C + ".new"}, Old_Readwrite); break;
    case 2:
      if (!try_open(unit, f.C + ".out", Replace_Write)) {
        Report_Open_Error(unit);
        break;
      }
      Opened_Unit = 8;
      open_reported(8, {f.C + ".sum"}, Replace_Write);
      runtime_io::set_listing_unit(unit);
      runtime_io::set_listing_unit(8);
      break;
    case 3: open_reported(unit, {f.C + ".sym"}, Replace_Write); break;
    case 4: open_appended(unit, f.C + ".rpa"); break;
    case 5: open_data_file(n, f); break;
    case 6: open_reflection_file(n, f); break;
    case 7:
      open_reported(unit, {f.C + f.S + ".fou"}, Replace_Readwrite);
      Fourier_Phases_Headed = 0;
      break;
    case 8: open_reported(unit, {f.C + f.S + ".hkl"}, Replace_Write); break;
    case 9: open_appended(unit, f.C + ".sav"); break;
    case 10:
      open_reported(unit, {(Hkl_Fallback_Used == 1 ? "hkl_out" : f.C) + f.P + f.S + ".hkl"}, Replace_Write);
      break;
    case 11:
      open_reported(unit, {f.C + f.S + (k <= -2 ? phase_text(-k) : std::string()) + ".prf"}, Replace_Write);
      break;
    case 12: open_background_to_read(f); break;
    case -12:
      if (!try_names(unit, {f.C + f.S + ".bac", f.D + ".bac"}, Unknown_Readwrite))
        set_error(" => Error opening a BAC-file: " + f.D + ".bac");
      break;
    case 13: open_resolution_file(n); break;
    case 14: open_reported(unit, {f.C + ".sim"}, Replace_Write); break;
    case 15: open_reported(unit, {f.C + f.P + ".sch"}, Replace_Write); break;
    case 16: open_reported(unit, {f.C + ".new"}, Replace_Write); break;
    case 17: open_reported(unit, {n == 0 ? f.C + ".ins" : f.C + f.S + ".inp"}, Replace_Write); break;
    case 18: open_reported(unit, {f.C + f.P + ".atm"}, Replace_Write); break;
    case 19: open_reported(unit, {f.C + f.P + f.S + ".sub"}, Replace_Write); break;
    case 20: open_reported(unit, {f.C + ".shp", "global.shp"}, Old_Read); break;
    case 21: open_reported(unit, {f.C + f.S + ".cor", "cor" + f.S + ".cor"}, Old_Read); break;
    case 22: open_reported(unit, {f.C + f.P + (n <= 1 ? std::string() : f.S) + "_cltr.int"}, Replace_Write); break;
    case 24: open_reported(unit, {f.C + f.P + f.S + ".mic"}, Replace_Write); break;
    case 25: open_reported(unit, {f.C + ".spf"}, Replace_Write); break;
    case 26: open_reported(unit, {"edma.input"}, Replace_Write); break;
    case 27:
      open_reported(unit, {f.C + f.P + f.S + ".fou"}, Replace_Readwrite);
      Fourier_Phases_Headed = 0;
      break;
    case 28: open_reported(unit, {f.C + f.P + ".ins"}, Replace_Write); break;
  }
}

}  // namespace run_files
