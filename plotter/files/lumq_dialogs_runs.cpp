// Running the refinement program from the plotter: on one control file with
// its result loaded, and the arguments of a sequential run.
#include "lumq_dialogs_runs.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_prf_reader.h"
#include "lumq_profiles.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_dialogs {

namespace lsu = latx_string_utilities;
namespace li = lumq_initialize;
namespace lp = lumq_preferences;
namespace lpr = lumq_profiles;
using latx_gui_messages::Error_Message;

namespace {

// The part of a name after its last directory separator.
std::string bare_name(const std::string& name) {
  // With no separator in the name, find_last_of gives npos and the name comes back whole.
  // Otherwise the part from the next character on is kept, so a name that ends in a separator
  // gives an empty string.
  const std::size_t at = name.find_last_of(li::Dir_Separator);
  return at == std::string::npos ? name : name.substr(at + 1);
}

// The first lines of a text file (fewer when it is shorter).
std::vector<std::string> first_lines(const std::string& path, int count) {
  std::vector<std::string> lines;
  int unit = 0;
  lsu::get_logunit(unit);
  // A missing or unreadable file gives an empty list rather than an error. The caller then finds
  // neither NPATT nor a job line in it and goes on as if the job needed observed data.
  if (unit < 0 || runtime_units::open(unit, path, {.status = "old", .action = "read"}) != 0) {
    if (unit >= 0) runtime_units::close(unit);
    return lines;
  }
  std::string line;
  // The size test comes first, so no further line is read once count lines are held. Each line is
  // cut to 256 characters, and text beyond that is not seen by the searches in Run_Refinement_Prf.
  while (static_cast<int>(lines.size()) < count && runtime_units::read_line(unit, line) == 0)
    lines.push_back(line.substr(0, std::min<std::size_t>(256, line.size())));
  runtime_units::close(unit);
  return lines;
}

// The first integer of a line; false when it begins with none.
bool first_integer(const std::string& line, int& value) {
  std::array<float, 1> reals{};
  std::array<int, 1> ints{};
  int count = 0;
  // Only the first word is parsed: the text up to the first blank, or the whole line when it has
  // none. From "  3  7 1" the word "3" is passed on, so the later columns cannot disturb the
  // result.
  lsu::getnum(lsu::trim(lsu::adjustl(line)).substr(0, lsu::trim(lsu::adjustl(line)).find(' ')), reals, ints, count);
  if (count < 1) return false;
  value = ints[0];
  return true;
}

}  // namespace

// The suite's path is returned only when the folder setting is not blank and the file exists
// there. In the other cases the trimmed name goes back without a folder, and finding the program
// is left to whoever starts it.
std::string Suite_Program(const std::string& name) {
  const std::string program = lsu::trim(name);
  const std::string in_suite = lsu::trim(lp::Refinement_Dir) + li::Dir_Separator + program;
  return !lsu::trim(lp::Refinement_Dir).empty() && runtime_system::file_exists(in_suite) ? in_suite : program;
}

void Run_Refinement_Prf(int& status) {
  // Set to failure first, so that each early return below, such as a cancelled selection, already
  // reports -1. Only a loaded result profile changes it to 0.
  status = -1;
  std::string control = lsu::trim(li::Last_Pcr_File);
  gui::WSelectFile("Input PCR File|*.pcr;*.new|", gui::SelectChangeDir, control, "Quarvel Program");
  if (gui::WCommonDialogResult() != 1) return;
  control = lsu::trim(control);

  // Several patterns (NPATT on one of the first four lines) or a pattern calculation (|Job| 2
  // or 3 on the line after "!Job") need no observed-data file.
  bool several = false, data_free = false;
  // The "!Job" comment is looked for in the first six lines; the job line after it may be the seventh.
  const std::vector<std::string> head = first_lines(control, 7);
  // The bound on i keeps this search to the first four lines, although seven were read for the job
  // search below.
  for (std::size_t i = 0; i < head.size() && i < 4; ++i)
    if (head[i].find("NPATT") != std::string::npos) several = true;
  if (!several) {
    // The job line is head[i + 1], so the loop stops one short of the end of the list. With "!Job"
    // on the sixth line (i = 5) the number is taken from head[6], the seventh line, which is why
    // seven lines are read.
    for (std::size_t i = 0; i + 1 < head.size() && i < 6; ++i) {
      if (head[i].find("!Job") == std::string::npos) continue;
      int job = 0;
      // The sign of the job number is ignored, so -2 and -3 count as pattern calculations too. A
      // "!Job" line followed by another number does not end the search, and a later one within the
      // six lines can still match.
      if (first_integer(head[i + 1], job) && (std::abs(job) == 2 || std::abs(job) == 3)) {
        data_free = true;
        break;
      }
    }
  }

  // The position of the dot serves twice: for recognising a ".new" file here and for cutting the
  // extension off to get the code name below.
  const std::size_t dot = control.rfind('.');
  if (dot != std::string::npos) {
    // A ".new" file is first copied over the ".pcr" of the same name, because the program is given
    // only the code name, without an extension. Choosing "lab.new" copies it to "lab.pcr" and runs
    // with "lab".
    const std::string extension = control.substr(dot);
    if (extension.find("new") != std::string::npos || extension.find("NEW") != std::string::npos)
      gui::IOsCopyFile(control, control.substr(0, dot + 1) + "pcr");
  }
  std::string code = dot == std::string::npos ? control : control.substr(0, dot);

  std::string data;
  // data stays empty for several patterns or a pattern calculation, and an empty data adds no
  // argument to the command below.
  if (!several && !data_free) {
    // A ".dat" beside the control file wins over an ".int". In both cases data is the name without
    // its extension, while Last_Data_File records it with the extension.
    if (runtime_system::file_exists(code + ".dat")) {
      data = code;
      lsu::assign_text(li::Last_Data_File, code + ".dat");
    } else if (runtime_system::file_exists(code + ".int")) {
      data = code;
      lsu::assign_text(li::Last_Data_File, code + ".int");
    } else {
      // With no data file beside the control file the user picks one, starting from the last one
      // used. This name keeps its extension, unlike the two found above, and cancelling ends the
      // whole run with status still -1.
      std::string chosen = lsu::trim(li::Last_Data_File);
      gui::WSelectFile("Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                       gui::SelectChangeDir, chosen, "Quarvel Program");
      if (gui::WCommonDialogResult() != 1) return;
      data = lsu::trim(chosen);
      lsu::assign_text(li::Last_Data_File, data);
    }
  }
  // The folders are dropped from here on, so the arguments and the result names below are relative
  // to the current directory. The search for the data file had to come before this, since it needs
  // the full path in code.
  code = bare_name(code);
  data = bare_name(data);
  lsu::assign_text(li::Last_Pcr_File, code + ".pcr");
  std::string result = code + ".prf";

  // The program gets its arguments as a list: a name with blanks stays one argument.
  const std::string program = lsu::trim(lp::Refinement_Program);
  std::vector<std::string> words;
  // A program whose name begins with "w" is started directly with the code and data names. Any
  // other is started through the console prefix and gets "lprompt" as its last argument.
  if (!program.empty() && program[0] == 'w') {
    words = {Suite_Program(program), code};
    if (!data.empty()) words.push_back(data);
  } else {
    // The prefix is split into separate words because its first word becomes the executable. With
    // an empty prefix the program itself would stand first.
    words = gui::IOsSplitCommand(lsu::trim(lp::Console_Prefix));
    words.push_back(Suite_Program(program));
    words.push_back(code);
    if (!data.empty()) words.push_back(data);
    words.push_back("lprompt");
  }
  // Both branches add the program, so the list is never empty and front() is valid. The remaining
  // words are passed as the arguments.
  const std::string executable = words.front();
  // The call must block: the result file is looked for right after it, and the program has to have
  // finished writing by then.
  gui::IOsCommand(executable, std::vector<std::string>(words.begin() + 1, words.end()), gui::ProcBlocked);

  // When there is no "lab.prf", "lab_1.prf" is tried instead. If that is absent too,
  // Load_Result_Profile shows the message and status stays -1.
  if (!runtime_system::file_exists(result)) result = code + "_1.prf";
  if (Load_Result_Profile(result)) status = 0;
}

bool Load_Result_Profile(const std::string& file) {
  // Tested before the count is raised, so that the slot used below never goes beyond Max_Profiles.
  if (lpr::nprof >= lpr::Max_Profiles) {
    Error_Message("The maximum number of profiles has been attained!");
    return false;
  }
  // The new slot is counted before the file is read into it. A failed read must therefore lower
  // nprof again, or the store would count a profile that was not loaded.
  const int slot = ++lpr::nprof;
  bool failed = true;
  std::string message(256, ' ');
  lumq_prf_reader::Read_Prf_Pmf_File(file, lpr::profiles(slot), lpr::profile_refl(slot), failed, message);
  if (failed) {
    // Only a message that begins with "ERROR 00", after its leading blanks, is shown as a missing
    // file. Every other failure is shown as an unknown format.
    Error_Message(lsu::adjustl(message).rfind("ERROR 00", 0) == 0 ? "PRF File not found" : "Unknown PRF Format");
    --lpr::nprof;
    return false;
  }
  return true;
}

void Run_Sequential_Refinement(std::string& args, int& status, std::string& message) {
  constexpr int pcr_field = 1326, select_pcr = 1400, code_field = 1407, first_field = 1401, last_field = 1402,
                temp_field = 1674, select_temp = 1711, script_box = 1736;
  // The order of these boxes is the order of the Y and N answers in the argument list. Changing it
  // here changes the meaning of the arguments for the program that reads them.
  constexpr std::array<int, 5> answers = {1403, 1404, 1405, 1406, 1710};
  const gui::DialogField ok{.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true};
  const gui::DialogField cancel{.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true};
  gui::DialogTable table{Sequential_Dialog, "Sequential mode of Quarvel:", {}};
  table.fields = {
      {.id = pcr_field, .kind = gui::FieldText, .caption = "Enter PCR filename :", .width = 30},
      {.id = select_pcr, .kind = gui::FieldPushButton, .caption = "Select PCR file", .beside = true},
      {.id = code_field, .kind = gui::FieldText, .caption = "Data file code [.ext] :", .width = 30},
      {.id = first_field, .kind = gui::FieldIntegerSpin, .caption = "Enter first number :", .text = "1", .low = 1.0,
       .high = 2147483647.0},
      {.id = last_field, .kind = gui::FieldIntegerSpin, .caption = "Enter last number :", .text = "2", .low = 1.0,
       .high = 2147483647.0},
      {.id = answers[0], .kind = gui::FieldCheckBox, .caption = "Save PRF files"},
      {.id = answers[1], .kind = gui::FieldCheckBox, .caption = "Save HKL files", .beside = true},
      {.id = answers[2], .kind = gui::FieldCheckBox, .caption = "Save MIC/SIZ/STR files"},
      {.id = answers[3], .kind = gui::FieldCheckBox, .caption = "Save DIS files", .beside = true},
      {.id = answers[4], .kind = gui::FieldCheckBox, .caption = "Generate CALC files"},
      {.id = 1602, .kind = gui::FieldStatic, .caption = "File with temperatures (if needed)"},
      {.id = temp_field, .kind = gui::FieldText, .width = 30},
      {.id = select_temp, .kind = gui::FieldPushButton, .caption = "Select Temperature file", .beside = true},
      {.id = script_box, .kind = gui::FieldCheckBox, .caption = "Generate Script for QV-Seq"},
      ok,
      cancel};
  gui::WDialogRegister(table);
  gui::WDialogLoad(Sequential_Dialog);
  gui::WDialogShow(gui::DialogSemiModeless);
  namespace lms = lumq_main_state;
  // The loop is left only through the OK and Cancel buttons, and both unload the dialog before
  // returning. The two selection buttons fill in a field and wait for the next message.
  for (;;) {
    lms::Take_Next_Message();
    const int kind = lms::Current_Message_Kind;
    if (kind == gui::MsgExpose && lms::Current_Message.win == lms::Root_Window) {
      gui::WindowSelect(lms::Root_Window);
      continue;
    }
    if (kind != gui::MsgPushButton || lms::Current_Message.win != Sequential_Dialog) continue;
    // The calls that read and write fields name no dialog, so this one is made the current one
    // first. The same is done again after each file selector.
    gui::WDialogSelect(Sequential_Dialog);
    const int button = lms::Current_Message.value1;
    if (button == select_pcr) {
      std::string name;
      gui::WSelectFile("Input PCR File (*.pcr)|*.pcr|", gui::SelectChangeDir, name, "Select PCR file");
      gui::WDialogSelect(Sequential_Dialog);
      if (gui::WCommonDialogResult() != 1) continue;
      name = lsu::trim(name);
      // The extension is removed but the folder stays, so the script name built from it lies
      // beside the control file. Choosing "/run/lab.pcr" on "LINU" gives "/run/lab_QVseq.sh" and
      // puts "/run/lab" in the field.
      if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
      const std::string os = lsu::trim(li::OS_Code);
      if (os == "WIND") Seq_Script_Name = name + "_QVseq.bat";
      if (os == "MACO" || os == "LINU") Seq_Script_Name = name + "_QVseq.sh";
      gui::WDialogPutString(pcr_field, name);
    } else if (button == select_temp) {
      std::string name;
      gui::WSelectFile("Input temp File |*.*|", gui::SelectChangeDir, name, "Select Temperature file");
      gui::WDialogSelect(Sequential_Dialog);
      if (gui::WCommonDialogResult() != 1) continue;
      name = lsu::trim(name);
      // Unlike the control file, the temperature file is entered without its folder. Both kinds of
      // separator are accepted here.
      if (const std::size_t at = name.find_last_of("\\/"); at != std::string::npos) name = name.substr(at + 1);
      gui::WDialogPutString(temp_field, name);
    } else if (button == 2) {
      status = -1;
      message = "Cancelled";
      gui::WDialogUnload(Sequential_Dialog);
      return;
    } else if (button == 1) {
      const auto text = [](int field) {
        std::string value;
        gui::WDialogGetString(field, value);
        return lsu::trim(value);
      };
      int first = 1, last = 2;
      gui::WDialogGetInteger(first_field, first);
      gui::WDialogGetInteger(last_field, last);
      // The list is trimmed before each addition, so one blank is added each time, and (I6) pads
      // the numbers further. With "lab6", "lab", 1 and 2 and the first and third boxes ticked it
      // reads "seq lab6 lab      1      2 Y N Y N N".
      std::string list = "seq " + text(pcr_field);
      list = lsu::trim(list) + " " + text(code_field);
      list = lsu::trim(list) + " " + runtime_format::format_line("(I6)", first);
      list = lsu::trim(list) + " " + runtime_format::format_line("(I6)", last);
      for (const int box : answers) {
        int ticked = 0;
        gui::WDialogGetCheckBox(box, ticked);
        list = lsu::trim(list) + (ticked == 1 ? " Y" : " N");
      }
      // The temperature option is left out altogether when its field is blank, so that "-temp"
      // never stands without a file name.
      if (!text(temp_field).empty()) list = lsu::trim(list) + " -temp " + text(temp_field);
      // The caller receives the list at a fixed width of 1024 characters. The script line below
      // trims it again.
      args = lsu::fit_width(list, 1024);
      int script = 0;
      gui::WDialogGetCheckBox(script_box, script);
      if (script == 1) {
        // The name typed without the button: the script is named after it.
        if (lsu::trim(Seq_Script_Name).empty() && !text(pcr_field).empty())
          Seq_Script_Name = text(pcr_field) + (lsu::trim(li::OS_Code) == "WIND" ? "_QVseq.bat" : "_QVseq.sh");
        // write_text returns an empty string on success and the reason otherwise. A script that
        // cannot be written is only shown as a message: the arguments are still returned with
        // status 0.
        const std::string failure =
            lumq_checked_write::write_text(lsu::trim(Seq_Script_Name), "qvrun " + lsu::trim(args) + "\n");
        if (!failure.empty()) Error_Message(failure);
      }
      status = 0;
      message = " ";
      gui::WDialogUnload(Sequential_Dialog);
      return;
    }
  }
}

}  // namespace lumq_dialogs
