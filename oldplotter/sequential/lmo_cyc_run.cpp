// lumeo's front end of the refinement program's sequential mode: the control
// file and the series asked, the numbering of the data files worked out, the
// program started on the series and waited for, the starting control file put
// back, the per-file result lists gathered, and the chosen result plotted.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "latx_string_utilities.h"
#include "lmo_box.h"
#include "lmo_cyc.h"
#include "lmo_file.h"
#include "lmo_seq_mic.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "second_kit.h"

namespace lmo_cyc {

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;
using lmo_box::log_line;
using macros::left_adjusted;
using macros::trimmed;

const char* const message_title = "Lumeo message:";
const char* const seq_title = "Lumeo message: Sequential Quarvel:";

bool exists(const std::string& name) { return runtime_system::file_exists(name); }

// The name as it exists with its extension in upper or lower case, else as given.
std::string existing_case(const std::string& name) {
  // The name as given wins, so a file that already exists is returned without touching its case.
  // When the other two spellings are missing too, the unchanged name comes back, so callers such
  // as run_qv_seq still test the result with exists().
  if (exists(name)) return name;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  const std::string ext = name.substr(dot);
  for (const std::string& other : {latx_string_utilities::l_case(ext), latx_string_utilities::u_case(ext)})
    if (exists(name.substr(0, dot) + other)) return name.substr(0, dot) + other;
  return name;
}

// The file name after its folder.
std::string without_folder(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The control-file code: the name before its first ".".
std::string control_code() {
  // A name without a "." is kept whole, because find then gives npos and substr takes the rest:
  // "abc.pcr" and "abc" both give "abc". With "a.b.pcr" the code is "a".
  const std::string name = trimmed(control_file_name);
  return name.substr(0, name.find('.'));
}

std::optional<int> integer_of(const std::string& text) {
  int value = 0;
  // Blank text is turned away before the list read, so an empty numor field gives no value instead
  // of the initial 0. The caller can then ask for a whole number.
  if (trimmed(text).empty() || rf::read_list(text, value) != 0) return std::nullopt;
  return value;
}

// The temperatures file picked with Browse: its name, without its folder, into the field before.
int select_file(int, std::span<sk::DialogItem> items, int item) {
  std::string name = trimmed(seq_run.temperature_file);
  // A cancelled dialog leaves the field with the text it had.
  if (sk::get_open_file_name(name, "Select temperature file", "", "temperatures file", "*.*", sk::FileMustExist) != 0) {
    // Items are numbered from 1 in the dialog but from 0 in the span, so the control before number
    // item is items[item - 2]. The Browse button is control 24 and gives items[22], which is
    // control 23, the temperatures field. Moving either control without the other would send the
    // name to the wrong place.
    sk::DialogItem& field = items[static_cast<std::size_t>(item - 2)];
    field.text = without_folder(trimmed(name));
    // The text goes into the item, which get_qvseq_arguments reads back after OK, and is also
    // handed to the dialog update for the same field.
    sk::update_dialog_item_s(field, {.text = field.text});
  }
  return 1;
}

}  // namespace

// Counts the decimal digits of n and puts the count into a format text: 42 gives digits 2 and
// "(a,i2,a)". Numbers outside 1 to 99999999, 0 among them, match no step of the loop and keep the
// 9 set first.
void forma(int n, std::string& descriptor, int& digits) {
  digits = 9;
  // Step d accepts the numbers from limit / 10 up to limit - 1. For 42 the step d = 1 covers 1 to
  // 9 and fails, then d = 2 covers 10 to 99 and stops the loop.
  for (int d = 1, limit = 10; d <= 8; ++d, limit *= 10)
    if (n >= limit / 10 && n < limit) {
      digits = d;
      break;
    }
  descriptor = "(a,i" + std::to_string(digits) + ",a)";
}

// Builds the name of data file n, with zeros put before the number up to width. Code "abc", number
// 7 and ".dat" give "abc007.dat" for width 3 and "abc7.dat" for width 0. A number longer than
// width is never cut, so 1234 stays "1234" for width 3.
std::string seq_data_file(const std::string& code, int n, int width, const std::string& extension) {
  std::string number = std::to_string(n);
  if (width > static_cast<int>(number.size())) number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
  return trimmed(code) + number + trimmed(extension);
}

// Finds how the numbers of the series are written by looking for the file of its smallest number
// on disk. The result is the width for seq_data_file: 0 for plain numbers, a larger value for
// zero-padded ones, -1 when no spelling exists. The last name looked for stays in tried, which
// run_qv_seq uses for its message.
int seq_numbering(const seq_run_fields& run, std::string& tried) {
  // The smallest number shows the padding best: 100 is written alike with width 0 and width 3,
  // while 7 is "7" in one case and "007" in the other. Taking the minimum also serves a series
  // that runs downwards.
  const int m = std::min(run.first, run.last);
  std::string descriptor;
  int digits = 0;
  forma(m, descriptor, digits);
  tried = seq_data_file(run.code, m, 0, run.extension);
  if (exists(tried)) return 0;
  // The widest form is tried first, down to one zero before the number. For 42 the widths are 8 to
  // 3; width 2 would repeat the plain name already tried.
  for (int width = 8; width > digits; --width) {
    tried = seq_data_file(run.code, m, width, run.extension);
    if (exists(tried)) return width;
  }
  return -1;
}

// Counts the files of the series that exist, under the width found by seq_numbering. Both ends are
// included, and the numbers may run down: 5 to 3 looks at 5, 4 and 3.
int seq_count(const seq_run_fields& run, int width) {
  int found = 0;
  const int step = run.last < run.first ? -1 : 1;
  // The loop has no condition of its own because the step leads towards run.last and the test at
  // the end stops on equality. This way the last number is handled before leaving, and a series of
  // one file runs once.
  for (int n = run.first;; n += step) {
    if (exists(seq_data_file(run.code, n, width, run.extension))) ++found;
    if (n == run.last) break;
  }
  return found;
}

// Puts the words of the run in order: quoted program, mode, control code, data code with
// extension, first and last number, save answers, then the optional parts. With mode "cyc", code
// "abc", data "run" and ".dat", the line starts "program" cyc abc run.dat, followed by the two
// numbers, each right-adjusted in 8 columns.
std::string seq_command_line(const std::string& program, const std::string& code, const seq_run_fields& run,
                             const std::string& save, const std::string& mode, bool no_wait) {
  // The program path alone is quoted, so blanks in its folder names do not split it. The other
  // names go in bare.
  std::string line = "\"" + trimmed(program) + "\" " + mode + " " + trimmed(code) + " " + trimmed(run.code) +
                     trimmed(run.extension) + " " + rf::format_line("(I8,1X,I8)", run.first, run.last);
  // Each letter of save becomes a word of its own: "ynnyn" is added as " y n n y n". The extra "
  // n" must come after these, since the answers are told apart by position.
  for (char answer : save) line += std::string(" ") + answer;
  if (no_wait) line += " n";
  if (!trimmed(run.temperature_file).empty()) line += " -temp " + trimmed(run.temperature_file);
  return line;
}

// Joins the results of one kind over the series into one text, each under a small header naming
// its control, data and result files. Data files without a result are passed over. The return
// value tells whether the list was written, and reason, when given, receives the text of the
// failure, empty on success.
bool write_seq_list(const std::string& list_file, const std::string& kind, const std::string& suffix,
                    const seq_run_fields& run, int width, std::string* reason) {
  std::ostringstream out;
  // The count stands on the second line, where seq_data_files looks for it. It is run.found, the
  // data files present, so it can be larger than the number of sections below; seq_count must have
  // set it before.
  out << "# Sequential Quarvel: \n# Number of data files: " << rf::format_line("(I5)", run.found) << "\n";
  const int step = run.last < run.first ? -1 : 1;
  for (int n = run.first;; n += step) {
    const std::string data = seq_data_file(run.code, n, width, run.extension);
    // The result name is the data name with its extension replaced by the suffix: "abc003.dat"
    // with "_1.hkl" gives "abc003_1.hkl". The padding is kept because the name is cut from the
    // data file's own.
    const std::string result = data.substr(0, data.size() - trimmed(run.extension).size()) + suffix;
    if (exists(result)) {
      out << "#\n#  PCR file: " << trimmed(control_file_name) << "\n#  DAT file: " << data << "\n#  " << kind
          << " file: " << result << "\n";
      // Temperatures are looked up by the file number itself, not by its place in the series: file
      // 12 takes Temperature(12) even when the series starts at 10. Numbers outside the array and
      // values up to 0.01 give no temperature line.
      if (lp::Temperature.allocated() && n >= 1 && n <= lp::Temperature.ubound(1) && lp::Temperature(n) > 0.01f)
        out << "#  TEMPERATURE: " << rf::format_line("(F7.2)", lp::Temperature(n)) << "\n";
      std::ifstream in(result);
      // Trailing blanks and carriage returns are dropped, so results with either kind of line
      // ending are joined in one form.
      for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        out << line << "\n";
      }
    }
    if (n == run.last) break;
  }
  const std::string why = macros::write_whole_file(list_file, out.view());
  // A null reason means the caller wants no text; the boolean still reports the failure.
  if (reason != nullptr) *reason = why;
  return why.empty();
}

// Shows the dialog and moves its answers into seq_run, the control file name and choices. False
// means cancelled or a needed field not filled properly. Answers are stored as they are checked,
// so after a false return seq_run and control_file_name can already hold some of the new ones.
bool get_qvseq_arguments(seq_run_choices& choices) {
  // The helpers below number the controls from 1, while the vector starts at 0: control 4 is read
  // back as items[3]. A control added in the middle shifts the indices used after the dialog as
  // well.
  std::vector<sk::DialogItem> items(26);
  const auto text = [&](int k, const std::string& caption, int x, int y, int width) {
    sk::set_dialog_item(items[k - 1], sk::ItemStatic, {.caption = caption, .x = x, .y = y, .width = width});
  };
  const auto field = [&](int k, const std::string& value, int x, int y) {
    sk::set_dialog_item(items[k - 1], sk::ItemEdit, {.text = value, .x = x, .y = y, .width = 80, .height = 10});
  };
  const auto number = [&](int k, int value, int y) {
    sk::set_dialog_item(items[k - 1], sk::ItemEdit,
                        {.text = std::to_string(value), .x = 190, .y = y, .width = 35, .value_type = sk::ValueInteger,
                         .low = 1.0, .high = 9999.0, .step = 1.0});
  };
  const auto box = [&](int k, int kind, const std::string& caption, int state, int y, int width = 170) {
    sk::set_dialog_item(items[k - 1], kind, {.caption = caption, .state = state, .x = 10, .y = y, .width = width});
  };
  text(1, "Enter PCR file:", 10, 10, 175);
  field(2, trimmed(control_file_name), 190, 10);
  text(3, "Enter data file code [.extension]:", 10, 25, 175);
  field(4, "", 190, 25);
  text(5, "Enter first numor  :", 10, 40, 175);
  // A number still at 0 is shown as 1, and the last one as 2, since the field accepts 1 to 9999.
  number(6, seq_run.first == 0 ? 1 : seq_run.first, 40);
  text(7, "Enter last numor   :", 10, 55, 175);
  number(8, seq_run.last == 0 ? 2 : seq_run.last, 55);
  box(9, sk::ItemCheck, "Save .PRF files", 0, 70);
  box(10, sk::ItemCheck, "Save .HKL files", 0, 85);
  box(11, sk::ItemCheck, "Save .MIC/SIZ/STR files", 0, 100);
  box(12, sk::ItemCheck, "Save .DIS files", 0, 115);
  box(13, sk::ItemCheck, "Generate .CALC files", 0, 130);
  box(14, sk::ItemRadio, "Plot sequential Quarvel results", 1, 145);
  box(15, sk::ItemRadio, "Plot interatomic distances", 0, 160);
  box(16, sk::ItemRadio, "Plot HKL features", 0, 175);
  box(17, sk::ItemRadio, "Plot microstructural feastures", 0, 190);
  box(18, sk::ItemCheck, "Run Quarvel", 1, 205);
  box(19, sk::ItemCheck, "Create script .bat file for sequential mode (for wqvrun)", 0, 220, 250);
  text(20, "Variable external parameter (Temperature. ...):", 10, 235, 175);
  field(21, trimmed(lp::x_legend_text), 190, 235);
  text(22, "Temperatures file:", 10, 250, 175);
  field(23, trimmed(seq_run.temperature_file), 190, 250);
  sk::set_dialog_item(items[23], sk::ItemPushButton,
                      {.caption = "Browse", .x = 280, .y = 250, .width = 40, .callback = select_file});
  sk::set_dialog_item(items[24], sk::ItemOk, {.x = 15, .y = 275});
  sk::set_dialog_item(items[25], sk::ItemCancel, {.x = 75, .y = 275});
  if (sk::dialog_box(items, "Sequential mode of Quarvel:", {.font = lp::dialog_font}) != sk::ResultOk) return false;

  control_file_name = trimmed(items[1].text);
  if (control_file_name.empty()) {
    macros::show_message(" ! Please fill the PCR input file !", message_title);
    return false;
  }
  // The text is split at its first ".", which stays with the extension: "run.xye" gives "run" and
  // ".xye", while "run" alone gets ".dat". At most 10 characters of the extension are kept, the
  // dot included.
  const std::string code = trimmed(left_adjusted(items[3].text));
  const auto dot = code.find('.');
  seq_run.code = trimmed(code.substr(0, dot));
  seq_run.extension = dot == std::string::npos ? ".dat" : code.substr(dot, 10);
  if (seq_run.code.empty()) {
    macros::show_message(" ! Please fill the data file code !", message_title);
    return false;
  }
  const auto first = integer_of(items[5].text), last = integer_of(items[7].text);
  if (!first || !last) {
    macros::show_message(" ! Please fill the first and last numors with whole numbers !", message_title);
    return false;
  }
  seq_run.first = *first, seq_run.last = *last;
  choices.save.clear();
  // Controls 9 to 13 give five letters in the order PRF, HKL, MIC/SIZ/STR, DIS, CALC. run_qv_seq
  // picks letters by position, and seq_command_line passes them on in this order, so reordering
  // the boxes changes what is asked of the program.
  for (int k = 8; k <= 12; ++k) choices.save += items[static_cast<std::size_t>(k)].state == 1 ? 'y' : 'n';
  // The sequential results are the fallback when none of the other three radio buttons is set.
  choices.plot = items[15].state == 1   ? seq_run_choices::plot_hkl
                 : items[14].state == 1 ? seq_run_choices::plot_dis
                 : items[16].state == 1 ? seq_run_choices::plot_mic
                                        : seq_run_choices::plot_seq;
  seq_run.run = items[17].state == 1;
  seq_run.script = items[18].state == 1;
  lp::x_legend_text = trimmed(items[20].text);
  seq_run.temperature_file = trimmed(items[22].text);
  return true;
}

namespace {

// Gathers the result files of one kind ("hkl", "dis", "mic") of every phase into their list
// files; the suffix of the first phase found (empty when none).
std::string gather(const std::string& extension, const std::string& kind, int width, std::string& list_file) {
  // The result files of the smallest number decide which phases are gathered. With code "abc",
  // width 3 and numbers from 1, the names tried are "abc001_1.hkl" to "abc001_9.hkl".
  const int m = std::min(seq_run.first, seq_run.last);
  const std::string first_data = seq_data_file(seq_run.code, m, width, seq_run.extension);
  const std::string stem = first_data.substr(0, first_data.size() - trimmed(seq_run.extension).size());
  std::string first_suffix;
  for (int k = 1; k <= 9; ++k) {
    const std::string suffix = "_" + std::to_string(k) + "." + extension;
    if (!exists(stem + suffix)) continue;
    const std::string name = extension == "hkl"   ? seq_run.code + "_qvseq.hkl"
                             : extension == "dis" ? seq_run.code + "_" + std::to_string(k) + "_seq.dis"
                                                  : seq_run.code + "_seq.mic";
    // The list of the first phase found is the one plotted.
    if (first_suffix.empty()) first_suffix = suffix, list_file = name;
    if (std::string reason; !write_seq_list(name, kind, suffix, seq_run, width, &reason))
      macros::report_unwritten_file(name, reason, seq_title);
    else
      log_line(" > " + name + " written");
  }
  return first_suffix;
}

}  // namespace

// Runs the whole command from the choice of the control file to the plot. Steps up to the start of
// the program may leave early; once it has started, the control file is put back and the results
// are gathered even when the run reports failure. The width found by seq_numbering is used for the
// count and for each list, so they name the same files.
void run_qv_seq() {
  if (seq_run.first == -1) seq_run.first = 1;
  if (seq_run.last == -1) seq_run.last = 2;
  if (const auto dir = lmo_file::read_quarvel_dir()) lp::last_dir = trimmed(left_adjusted(dir->first));
  if (!lp::quarvel_dir_defined)
    macros::show_message("No QUARVEL environment variable has been defined: ", message_title, false);

  std::string chosen;
  if (sk::get_open_file_name(chosen, "Select Quarvel input file", lp::last_dir, "PCR files", "*.PCR;*.pcr",
                             sk::FileMustExist) == 0)
    return;
  std::string name, directory;
  macros::get_name_directory(trimmed(chosen), name, directory);
  if (!directory.empty()) {
    lp::last_dir = directory;
    // The names used from here on have no folder, so the working directory must be the control
    // file's own for the copies, data files, lists and script to be found or placed beside it.
    runtime_system::change_directory(directory);
  }
  // The name keeps its case, as the file system holds it; its extension is compared regardless of case.
  control_file_name = name;
  const std::string ending = name.size() >= 3 ? latx_string_utilities::l_case(name.substr(name.size() - 3)) : name;
  if (ending != "pcr") {
    macros::show_message("Incorrect Quarvel input file !", message_title);
    return;
  }
  const std::string code = control_code();
  const std::string saved = code + "_save.pcr";
  // This copy has to exist before the program starts, because the starting state is put back from
  // it after the run.
  sk::copy_file(control_file_name, saved);
  // A summary from an earlier series would otherwise still be found at the end and be plotted as
  // the result of this one, should the new run write none.
  const std::string old_summary = existing_case(name.substr(0, name.size() - 4) + ".SEQ");
  if (exists(old_summary)) std::remove(old_summary.c_str());

  seq_run_choices choices;
  if (!get_qvseq_arguments(choices)) return;

  std::string tried;
  // A negative width means that the file of the smallest number exists under none of the spellings
  // tried. The series is given up before anything is launched.
  const int width = seq_numbering(seq_run, tried);
  if (width < 0) {
    const std::string ext = trimmed(seq_run.extension);
    const std::string stem = tried.substr(0, tried.size() - ext.size());
    macros::show_message("! Illegal format for names of data files! -> " + stem.substr(0, stem.size() - 1) + ext,
                         seq_title);
    macros::show_message(
        " Initial Datafile -> " + seq_data_file(seq_run.code, std::min(seq_run.first, seq_run.last), 0, ext),
        seq_title);
    return;
  }
  seq_run.found = seq_count(seq_run, width);
  // The series should hold |last - first| + 1 files, so 10 for 10 down to 1. Gaps give a message
  // and the run goes on.
  if (seq_run.found < std::abs(seq_run.last - seq_run.first) + 1)
    macros::show_message("Some sequential data files are lacking ... continuing!", seq_title, false);

  if (!lmo_file::write_quarvel_dir(lp::last_dir, control_file_name.substr(0, control_file_name.size() - 4)))
    macros::show_message("! The file " + lp::quarvel_dir_file + " cannot be written !", seq_title);

  const std::string program = lumeo_settings::run_program_path("QUARVEL");
  const std::string command = seq_command_line(program, code, seq_run, choices.save);
  // The console build asks for Enter at the end of a series unless told not to, and nobody can
  // answer it while lumeo waits: the run gets the answer after the five save answers.
  const std::string started = seq_command_line(program, code, seq_run, choices.save, "cyc", true);
  if (seq_run.script) {
    seq_run.script_name = "SEQ_" + code + ".bat";
    const bool temperatures = !trimmed(seq_run.temperature_file).empty();
    // With a temperatures file the script gets the same command as the run, less the closing "n";
    // without one it gets the mode "seq".
    const std::string reason = macros::write_whole_file(
        seq_run.script_name,
        (temperatures ? command : seq_command_line(program, code, seq_run, choices.save, "seq")) + "\n");
    if (!reason.empty())
      macros::report_unwritten_file(seq_run.script_name, reason, seq_title);
    else
      macros::show_message(seq_run.script_name + " script file has been created.", seq_title, false);
  }
  // With Run Quarvel unticked the command ends here: the script, if asked for, is written, and no
  // control file is replaced.
  if (!seq_run.run) return;

  lumeo_commands::keep_for_redo(started.substr(0, 256));
  log_line(" > " + started);
  int error = 0, status = 0;
  // The two results differ: error tells that the program could not be started, status is what it
  // returned at its end. After a failed start nothing has been refined, so the copies below are
  // skipped.
  sk::spawn(started, true, &error, &status);
  if (error) {
    macros::show_message("Quarvel can not be launched : Is " + trimmed(program) + " really exists?",
                         "Lumeo warning :");
    return;
  }
  // The refinement program ends a series with status 2 when some of its jobs
  // stopped at their last cycle without converging, and 1 when one failed.
  if (status == 2)
    macros::show_message("! Some jobs of the sequential refinement of " + code +
                             " did not converge (see its .log file): the result files found are gathered !",
                         "Lumeo warning :");
  else if (status != 0)
    macros::show_message("! The sequential refinement of " + code + " ended in failure (exit status " +
                             std::to_string(status) + "): the result files found are gathered !",
                         "Lumeo warning :");
  // The refined state is kept aside and the control file is again the one from before the series.
  sk::copy_file(control_file_name, code + "_final.pcr");
  // This must follow the copy above: done first, it would overwrite the refined state before that
  // was kept.
  sk::copy_file(saved, control_file_name);

  std::string hkl_suffix, dis_suffix, mic_suffix;
  // The positions follow the order of the check boxes, so HKL is letter 1, MIC letter 2 and DIS
  // letter 3. A kind that was not saved keeps an empty suffix, and choosing its plot then draws
  // nothing.
  if (choices.save[1] == 'y') hkl_suffix = gather("hkl", "HKL", width, hkl_list_file);
  if (choices.save[3] == 'y') dis_suffix = gather("dis", "DIS", width, dis_list_file);
  if (choices.save[2] == 'y') mic_suffix = gather("mic", "MIC", width, lmo_seq_mic::mic_list_file);
  if (choices.plot == seq_run_choices::plot_hkl && !hkl_suffix.empty()) lecture_qvseq_hkl_list(hkl_suffix);
  if (choices.plot == seq_run_choices::plot_dis && !dis_suffix.empty()) lecture_seq_dist(dis_suffix);
  if (choices.plot == seq_run_choices::plot_mic && !mic_suffix.empty()) lmo_seq_mic::lecture_seq_mic(mic_suffix);
  if (choices.plot == seq_run_choices::plot_seq) {
    // The summary is looked for with its extension as typed here, then in lower and upper case,
    // since file names may be case-sensitive.
    seq_file = existing_case(code + ".SEQ");
    if (exists(seq_file)) {
      lecture_seq_file();
      if (!lp::ok) seq_mode = false;
    }
  }
}

void open_seq_file(const std::string& name) {
  seq_file = name;
  // The mode is switched on before the reading and taken back when lp::ok tells that it failed.
  seq_mode = true;
  lp::current_format = -10;
  lecture_seq_file();
  if (!lp::ok) seq_mode = false;
}

// Opens a result list gathered earlier. The kind chooses the file filter, the variable that
// receives the full path, the mode flag and the reader; a cancelled dialog changes none of them.
void select_qvseq_file(const std::string& kind) {
  struct filter {
    const char* description;
    const char* pattern;
  };
  const filter f = kind == "seq"   ? filter{"SEQ files (Sequential Quarvel output)", "*.SEQ;*.seq"}
                   : kind == "hkl" ? filter{"Sequential Quarvel HKL files", "*_qvseq.hkl"}
                   : kind == "dis" ? filter{"Sequential Quarvel .dis files", "*_seq.dis"}
                                   : filter{"Sequential Quarvel .mic files", "*_seq.mic"};
  std::string name;
  if (sk::get_open_file_name(name, "Select sequential " + kind + " file", lp::last_dir, f.description, f.pattern,
                             sk::FileMustExist) == 0)
    return;
  std::string file, directory;
  macros::get_name_directory(trimmed(name), file, directory);
  if (!directory.empty()) lp::last_dir = directory;
  if (kind == "seq") {
    open_seq_file(name);
  } else if (kind == "hkl") {
    hkl_list_file = name;
    hkl_seq_mode = true;
    // A list opened from disk comes without the suffix that gather returns, so the reader gets "?"
    // in place of a phase. The same holds for the two kinds below.
    lecture_qvseq_hkl_list("?");
    if (!lp::ok) hkl_seq_mode = false;
  } else if (kind == "dis") {
    dis_list_file = name;
    dis_seq_mode = true;
    lecture_seq_dist("?");
    if (!lp::ok) dis_seq_mode = false;
  } else if (kind == "mic") {
    lmo_seq_mic::mic_list_file = name;
    lmo_seq_mic::mic_seq_mode = true;
    lmo_seq_mic::lecture_seq_mic("?");
    if (!lp::ok) lmo_seq_mic::mic_seq_mode = false;
  }
}

}  // namespace lmo_cyc
