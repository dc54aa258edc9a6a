/*
 * Runs a numbered series of data files against one control file, one job per number, and reports
 * how the jobs ended. Run_Sequential_Mode takes the series from the argument text or the options
 * dialog, opens the log, finds how the file numbers are padded, and then calls the run for number
 * after number. The control code and data name reach the run through the run_files globals, and
 * Message_Unit is switched between log and screen around each job. One job's refined values reach
 * the next through the control file on disk, so that file is put back when a job fails.
 */
#include "refinement_sequential.h"

#include <algorithm>
#include <optional>

#include "control_model.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "run_control.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_job.h"
#include "run_messages.h"
#include "run_messages_gui.h"
#include "run_series.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace refinement_sequential {

namespace {

namespace lsu = latx_string_utilities;
namespace rf = run_files;
namespace rm = run_messages;
using runtime_format::format_line;

// Indexes of Series::save. Their order is that of the flag characters on the command line and of
// the box ids in Sequential_Options_Dialog, so all three must change together.
enum Save_Switch { Save_Profiles, Save_Reflections, Save_Microstructure, Save_Distances, Save_Calculated };

std::string trim(const std::string& text) { return lsu::trim(lsu::adjustl(text)); }

bool exists(const std::string& name) { return runtime_units::inquire_file(name).exists; }

// The unit must be open: Run_Sequential_Mode opens it before the first call. The jobs' messages go
// to the same unit, so both stand in the order they were written.
void log_line(const std::string& line) { rm::Write_Record(Log_Unit, line); }

// Sequential_Options_Dialog reads the fields back and tells the buttons apart by these ids, so a
// changed id must be changed there too.
void register_options_dialog() {
  using namespace gui;
  WDialogRegister({.id = Options_Dialog, .title = "Quarvel Sequential Options",
                   .fields = {{.id = 1010, .kind = FieldGroup, .caption = "Starting PCR File"},
                              {.id = 1007, .kind = FieldText, .parent = 1010, .width = 40},
                              {.id = 1002, .kind = FieldPushButton, .caption = "Browse", .parent = 1010, .beside = true},
                              {.id = 1006, .kind = FieldGroup, .caption = "Data File Code"},
                              {.id = 1009, .kind = FieldText, .parent = 1006, .width = 40},
                              {.id = 1011, .kind = FieldText, .caption = "Extension:", .parent = 1006, .width = 8},
                              {.id = 1014, .kind = FieldIntegerSpin, .caption = "First:", .parent = 1006, .text = "0",
                               .width = 8},
                              {.id = 1015, .kind = FieldIntegerSpin, .caption = "Last:", .parent = 1006, .text = "0",
                               .width = 8},
                              {.id = 1016, .kind = FieldGroup, .caption = "Options"},
                              {.id = 1017, .kind = FieldCheckBox, .caption = "Save PRF files", .parent = 1016},
                              {.id = 1018, .kind = FieldCheckBox, .caption = "Save HKL files of each phase", .parent = 1016},
                              {.id = 1019, .kind = FieldCheckBox, .caption = "Save MIC/STR/SIZ files of each phase",
                               .parent = 1016},
                              {.id = 1020, .kind = FieldCheckBox, .caption = "Save DIS files of each phase", .parent = 1016},
                              {.id = 1001, .kind = FieldCheckBox, .caption = "Save CALC files", .parent = 1016},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// The command line is not what the series needs.
[[noreturn]] void command_line_error(const std::string& rest) {
  rm::Put_Message("  ==> Error in command line! cmd_line=" + lsu::trim(rest));
  rm::Stop_Warning("Quarvel stopped!", 0);
  rm::Stop_Program();
}

// Takes the first word off the text; the text must hold a blank after it.
std::string take_word(std::string& text) {
  // Trimming puts the word at position 0 and drops trailing blanks, so a word standing alone has
  // no blank after it and stops the program. From "lab scan.dat 1 12 ynnnn" the call returns "lab"
  // and leaves "scan.dat 1 12 ynnnn".
  text = trim(text);
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) command_line_error(text);
  std::string word = text.substr(0, blank);
  text = trim(text.substr(blank + 1));
  return word;
}

struct Series {
  std::string data_code;
  std::string extension;
  int first = 0, last = 0;
  std::array<bool, 5> save{};
};

// Steps 2.1 to 2.8: the series from the command-line text, which is consumed.
Series read_arguments(std::string& text) {
  Series s;
  const std::string code = take_word(text);
  rf::codfil = lsu::fit_width(code, rf::Name_Width);
  // The jobs pass their refined values on in the control file, so the starting one is copied aside
  // before any job runs.
  gui::IOsCopyFile(code + ".pcr", code + "_init_save.pcr");
  const std::string data_name = take_word(text);
  if (runtime_format::read_list(text, s.first, s.last) != runtime_iostat::iostat_ok) command_line_error(text);
  const std::size_t dot = data_name.rfind('.');
  // "scan.xye" has its dot at 4 and gives the code "scan" and the extension ".xye", which is cut
  // to Ext_Width characters, dot included.
  s.data_code = dot == std::string::npos ? data_name : data_name.substr(0, dot);
  s.extension = dot == std::string::npos ? ".dat" : data_name.substr(dot, rf::Ext_Width);
  // Drops the two numbers, which read_list left in the text and which must be separated by a
  // blank: "1 12 ynnyn 3" becomes "12 ynnyn 3" and then "ynnyn 3".
  for (int word = 0; word < 2; ++word) {
    const std::size_t blank = text.find(' ');
    text = blank == std::string::npos ? std::string() : trim(text.substr(blank + 1));
  }
  // Takes one character per switch and trims after it, so "ynnyn" and "y n n y n" mean the same. A
  // missing flag, or a character other than y and Y, gives false.
  for (bool& flag : s.save) {
    flag = !text.empty() && (text[0] == 'y' || text[0] == 'Y');
    text = text.empty() ? text : trim(text.substr(1));
  }
  int count = 0;
  // Text that begins with no number, such as "-temp t.txt", gives 0; with no text left the
  // caller's 0 stays.
  if (!text.empty()) run_control::Sequential_Run_Count = runtime_format::read_list(text, count) == runtime_iostat::iostat_ok ? count : 0;
  // The file name is all that follows the five characters of "-temp", inner blanks included: in "3
  // -temp t.txt" the word is found at 2 and the name is read from 7. The text is not shortened, so
  // the caller still gets this option back.
  if (const std::size_t temp = text.find("-temp"); temp != std::string::npos) {
    run_control::Temperature_File = trim(text.substr(temp + 5));
    run_control::Temperature_File_Given = true;
  }
  return s;
}

void write_log_head(const Series& s) {
  const std::string indent(5, ' ');
  const std::string stars = "   " + std::string(58, '*');
  log_line("");
  log_line("");
  log_line(indent + stars);
  log_line(indent + "   " + lsu::trim(lsu::adjustl(run_driver::Program_Line())));
  log_line(indent + stars);
  log_line(indent + "      Rietveld, Profile Matching & Integrated Intensity");
  log_line(indent + "           Refinement of X-ray and/or Neutron Data");
  log_line(indent + "        (Multi_Pattern: Windows-version - Sequential mode)");
  log_line("");
  log_line("                     L O G   F I L E");
  log_line("");
  log_line("");
  log_line(" => Analysis of data files of code: " + s.data_code);
  log_line(format_line("(a,i4,a,i4)", "    between  numbers ", s.first, " and ", s.last));
  log_line(" => The code of the starting *.pcr file is:" + lsu::trim(rf::codfil));
}

void put_screen_banner() {
  const std::string stars = "        " + std::string(58, '*');
  for (const std::string& line : {std::string(" "), stars, run_driver::Program_Line(), stars,
                                  std::string("                       M U L T I -- P A T T E R N                "),
                                  std::string("            Rietveld, Profile Matching & Integrated Intensity"),
                                  std::string("                 Refinement of X-ray and/or Neutron Data"),
                                  std::string("                           Sequential Mode  "), std::string(" ")})
    rm::Put_Message(line);
}

// The data name of number n: the code and n, zero-padded to the width when it is above 0.
std::string numbered(const std::string& code, int n, int width) {
  // Padding only lengthens: "run" with 7 and width 3 gives "run007", while 120 with width 2 stays
  // "run120".
  std::string digits = std::to_string(n);
  if (width > static_cast<int>(digits.size())) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return code + digits;
}

// Step 8: 0 when the numbers are written with their own digits, the zero-padded
// width that finds the first file, or -1 when none does.
int number_width(const Series& s, std::string& tried) {
  // The smaller end of the series is tested, whichever end runs first, because for numbers from 0
  // up it has the fewest digits and so shows the padding. For a series from 12 down to 8, finding
  // "run008.dat" gives width 3, which then names "run012.dat" as well.
  const int m = std::min(s.first, s.last);
  int digits = 0;
  std::string format;
  run_control::Int_Format_Digits(m, format, &digits);
  if (exists(numbered(s.data_code, m, 0) + s.extension) || control_model::Shell_Switches.Multi_Pattern_Input) return 0;
  // Goes from the widest name to the narrowest, so with both "run0008" and "run08" present the
  // width is 4. After a miss, tried holds the code with the zeros of the last width, for the error
  // message.
  for (int width = 8; width > digits; --width) {
    tried = s.data_code + std::string(static_cast<std::size_t>(width - digits), '0');
    if (exists(numbered(s.data_code, m, width) + s.extension)) return width;
  }
  return -1;
}

void copy_present(const std::string& from, const std::string& to) {
  if (exists(from)) gui::IOsCopyFile(from, to);
}

// Step 11.6: the result files of the job under the data file's name.
void copy_results(const std::array<bool, 5>& save) {
  // The sources carry the control code and the targets the data name, so the next job can write
  // over the sources. Save_Calculated has no copy here; it is handed to the run through
  // Save_Calc_Files.
  const std::string code = lsu::trim(rf::codfil);
  const bool multi = control_model::Shell_Switches.Multi_Pattern_Input;
  const int patterns = multi ? run_dimensions::NUM_PATT : 1;
  const auto data = [](int p) { return lsu::trim(rf::Data_File_Name(p)); };
  // The run names per-pattern files with "_p" only in a job of two or more patterns.
  const auto pattern_part = [&](int p) {
    // With codfil "lab", two patterns and phase 2, the reflections of pattern 1 come from
    // "lab2_1.hkl"; with one pattern the name is "lab2.hkl".
    return multi && run_dimensions::NUM_PATT >= 2 ? "_" + std::to_string(p) : std::string();
  };
  for (int p = 1; p <= patterns; ++p) {
    if (save[Save_Profiles]) copy_present(code + pattern_part(p) + ".prf", data(p) + ".prf");
    for (int k = 1; k <= control_model::Job_Options.Nph; ++k) {
      const std::string ph = std::to_string(k);
      if (save[Save_Reflections]) copy_present(code + ph + pattern_part(p) + ".hkl", data(p) + "_" + ph + ".hkl");
      // The files below belong to a phase: their names hold no pattern number, so they are copied
      // once, under the first pattern's data name.
      if (p > 1) continue;
      if (save[Save_Microstructure]) {
        copy_present(code + ph + ".mic", data(1) + "_" + ph + ".mic");
        copy_present(code + "_strain_" + ph + ".str", data(1) + "_strain_" + ph + ".str");
        copy_present(code + "_size_" + ph + ".siz", data(1) + "_size_" + ph + ".siz");
      }
      if (save[Save_Distances]) copy_present(code + "_" + ph + ".dis", data(1) + "_" + ph + ".dis");
    }
  }
}

// Step 11.4: the line of a job in the text window. A job that failed has no
// Chi2: its field, which the text pane shows whole, says so.
void put_summary_line(bool ok) {
  // Called after the run count was raised and with Message_Unit on the screen, so the number shown
  // is that of the job just ended.
  std::string line;
  if (control_model::Shell_Switches.Multi_Pattern_Input) {
    line = std::string(5, ' ') + " ## Quarvel processing sequential multi_pattern file number: " +
           format_line("(i3)", run_control::Sequential_Run_Count);
    line.resize(71, ' ');
  } else {
    line = std::string(5, ' ') + " ## Quarvel processing " + lsu::trim(rf::Data_File_Name(1)) +
           lsu::trim(rf::Data_File_Ext(1));
    line.resize(59, ' ');
  }
  // The failure text has 12 characters, as wide as f12.3.
  rm::Put_Message(line + ": Chi2 = " + (ok ? format_line("(f12.3)", run_control::Job_Chi2) : "      FAILED"));
}

}  // namespace

void Sequential_Options_Dialog(std::string& control_code, std::string& data_code, std::string& extension,
                               int& first, int& last, std::array<bool, 5>& save, int& cancelled) {
  control_code.clear();
  data_code.clear();
  extension.clear();
  first = last = 0;
  save.fill(false);
  cancelled = 0;
  register_options_dialog();
  gui::WDialogLoad(Options_Dialog);
  // The dialog is loaded once and shown again after each Browse. Only OK leaves the loop to read
  // the fields; other exits return from inside it.
  for (;;) {
    gui::WDialogShow(gui::DialogModal, gui::PlaceCentred, gui::PlaceCentred);
    const int button = gui::WDialogExitButton();
    if (button == 1) break;
    if (button == 1002) {
      std::string name;
      gui::WSelectFile("Starting PCR File (*.pcr)|*.pcr|", gui::SelectChangeDir + gui::SelectMustExist, name,
                       "Select PCR file");
      if (gui::WCommonDialogResult() == 1) gui::WDialogPutString(1007, name.substr(0, name.rfind('.')));
      continue;
    }
    cancelled = -1;
    gui::WDialogUnload(Options_Dialog);
    return;
  }
  gui::WDialogGetString(1007, control_code);
  gui::WDialogGetString(1009, data_code);
  gui::WDialogGetString(1011, extension);
  gui::WDialogGetInteger(1014, first);
  gui::WDialogGetInteger(1015, last);
  const int boxes[5] = {1017, 1018, 1019, 1020, 1001};
  for (int k = 0; k < 5; ++k) {
    int ticked = 0;
    gui::WDialogGetCheckBox(boxes[k], ticked);
    save[static_cast<std::size_t>(k)] = ticked == 1;
  }
  gui::WDialogUnload(Options_Dialog);
}

bool Run_Sequential_Mode(std::string& arguments) {
  control_model::Shell_Switches_Type& shell = control_model::Shell_Switches;
  rf::codfil = std::string(rf::Name_Width, ' ');
  rf::Data_File_Ext(1) = std::string(rf::Ext_Width, ' ');
  rm::Message_Unit = rm::Screen_Unit;
  // Must come before read_arguments, which may replace the 0 with a start count.
  run_control::Sequential_Run_Count = 0;
  const std::string command_line = trim(arguments);

  Series s;
  if (!command_line.empty()) {
    std::string text = command_line;
    s = read_arguments(text);
    arguments = text;
  } else {
    std::string code;
    int cancelled = 0;
    Sequential_Options_Dialog(code, s.data_code, s.extension, s.first, s.last, s.save, cancelled);
    // A cancelled dialog is no failure: the result is true and no log is opened.
    if (cancelled == -1) {
      rm::Put_Message("  Sequential run of Quarvel cancelled! ");
      return true;
    }
    rf::codfil = lsu::fit_width(trim(code), rf::Name_Width);
    s.data_code = trim(s.data_code);
    if (s.data_code.find("multi_pattern") != std::string::npos) shell.Multi_Pattern_Input = true;
    s.extension = trim(s.extension).empty() ? ".dat" : trim(s.extension);
  }
  const std::string code = lsu::trim(rf::codfil);
  if (code.empty()) return true;
  if (s.extension.front() != '.') s.extension.insert(0, ".");
  rf::Data_File_Ext(1) = lsu::fit_width(s.extension, rf::Ext_Width);

  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  if (runtime_units::open(Log_Unit, code + ".log", options) != runtime_iostat::iostat_ok)
    rm::Stop_Warning(" The log file " + code + ".log cannot be written", 1);
  write_log_head(s);
  put_screen_banner();

  std::string tried;
  const int width = number_width(s, tried);
  // The width is settled once from one file, so the whole series must be padded alike.
  if (width < 0) {
    rm::Put_Message("  Command line: " + command_line);
    rm::Put_Message("  Initial file name: " + numbered(s.data_code, std::min(s.first, s.last), 0) + s.extension);
    rm::Error_Box("Abnormal end... Illegal format of data files' names!: " + tried);
    runtime_units::close(Log_Unit);
    return false;
  }
  const std::string dashes = "    " + std::string(76, '-');
  for (const std::string& line : {std::string("    "), dashes,
                                  "    -- Running Quarvel " + run_driver::Version_Text() + " in sequential mode ... ",
                                  dashes, std::string("    ")})
    rm::Put_Message(line);
  if (!command_line.empty()) {
    rm::Put_Message("  Command line: " + command_line);
    rm::Put_Message("    ");
  }
  rm::Message_Unit = Log_Unit;
  if (s.save[Save_Calculated]) run_control::Save_Calc_Files = true;

  // Each job starts from the values of the last job that ran its cycles to
  // the end, converged or not (the starting control file before any did); a
  // job that failed passes nothing on.
  std::optional<std::string> start = run_series::File_Bytes(code + ".pcr");
  std::string start_from = "the starting control file " + code + ".pcr";
  const int step = s.last < s.first ? -1 : 1;
  int failed_jobs = 0;
  // The loop has no condition: the test at its end lets the last number run first, and step points
  // from first to last. So 5 to 3 gives 5, 4, 3, and equal ends give one pass.
  for (int n = s.first;; n += step) {
    rf::Data_File_Name(1) = lsu::fit_width(numbered(s.data_code, n, width), rf::Name_Width);
    const std::string data_name = lsu::trim(rf::Data_File_Name(1)) + s.extension;
    // A number without a file is skipped and not counted; multi-pattern jobs run without this
    // test.
    if (shell.Multi_Pattern_Input || exists(data_name)) {
      rm::Message_Unit = Log_Unit;
      // Cleared so that a Chi2 left by the job before cannot be shown for this one.
      run_control::Job_Chi2 = 0.0f;
      const bool ok = run_driver::Run_Job(0);
      ++run_control::Sequential_Run_Count;
      rm::Message_Unit = rm::Screen_Unit;
      put_summary_line(ok);
      rm::Message_Unit = Log_Unit;
      gui::IOsDeleteFile(code + ".out");
      gui::IOsDeleteFile(code + ".sum");
      // The result files of a failed job are those of the job before: none is
      // kept under this data file's name.
      if (ok)
        copy_results(s.save);
      else
        log_line(" => The job of data file " + data_name + " FAILED: its cycles were aborted, no result file of it is kept");
      failed_jobs += ok ? 0 : 1;
      if (ok) {
        // The control file now holds this job's values, so its bytes become the start to fall back
        // on.
        start = run_series::File_Bytes(code + ".pcr");
        start_from = "the job of data file " + data_name;
      } else {
        run_series::Put_Back_Start(code, start, lsu::trim(rf::Data_File_Name(1)), start_from, log_line);
      }
      log_line(std::string(80, '-'));
    }
    // Stands outside the test for the file, so the series also ends when its last number has none.
    if (n == s.last) break;
  }

  // Comes before the close, since the messages below could not go to a closed log.
  rm::Message_Unit = rm::Screen_Unit;
  runtime_units::close(Log_Unit);
  if (run_control::Sequential_Run_Count == 0) {
    rm::Put_Message(" WARNING!: No file processed! Check the input code for data files! ");
    return false;
  }
  rm::Put_Message_Values(" Number of processed files: ", run_control::Sequential_Run_Count, 0.0f, 1);
  if (failed_jobs == 0) {
    rm::Put_Message(" => Normal end...Details in " + code + ".log file");
    return true;
  }
  rm::Put_Message_Values(" Number of failed jobs: ", failed_jobs, 0.0f, 1);
  rm::Put_Message(" => Abnormal end: a job of the series failed...Details in " + code + ".log file");
  return false;
}

}  // namespace refinement_sequential
