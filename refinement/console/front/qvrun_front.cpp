/*
 * Joins the program's arguments into one command line, takes the control-file code, the data-file
 * name and an option from it, or asks for the code at the console, and runs jobs until the user
 * stops. The code and data-file names pass to the job routine through the shared state of
 * run_files, so they must be set before each job. A command line or code that begins with "cyc" or
 * "seq" goes to Run_Sequential_Mode instead. Message_Unit, also shared, decides whether messages
 * go to the screen or a log, and both ways out of Qvrun_Main set it back to the screen.
 */
#include "qvrun_front.h"

#include "control_model.h"
#include "latx_string_utilities.h"
#include "run_control.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_units.h"
#include "shell_settings.h"

#include <algorithm>
#include <cctype>

namespace qvrun_front {

using run_messages::Put_Message;

namespace {

namespace lsu = latx_string_utilities;

// Run_Sequential_Mode opens its own log on this same unit number and leaves Message_Unit set to
// it, which is how the end of Qvrun_Main can close either log.
constexpr int Log_Unit = 34;
constexpr int Standard_Output = 6;

std::string trim(const std::string& text) { return lsu::trim(lsu::adjustl(text)); }




// The shared names are held at a fixed width, so whatever reads them back has to trim them first,
// as code() does.
void set_code(const std::string& code) { run_files::codfil = lsu::fit_width(code, run_files::Name_Width); }
std::string code() { return trim(run_files::codfil); }

void set_data_file(int pattern, const std::string& name, const std::string& ext) {
  run_files::Data_File_Name(pattern) = lsu::fit_width(name, run_files::Name_Width);
  run_files::Data_File_Ext(pattern) = lsu::fit_width(ext, run_files::Ext_Width);
}

void prompt(const std::string& text) { runtime_units::write_no_advance(Standard_Output, text); }

// Read_Answer gets a buffer of 256 blanks to fill, and the result is returned untrimmed; a caller
// that tests for an empty answer must trim it.
std::string answer_line() {
  std::string answer(256, ' ');
  run_messages::Read_Answer(answer);
  return answer;
}

// The text before the first blank, and the rest after it without its leading
// blanks; with no blank the whole text is the word and nothing is left.
std::string take_word(std::string& text) {
  const auto blank = text.find(' ');
  if (blank == std::string::npos) {
    std::string word = text;
    text.clear();
    return word;
  }
  std::string word = text.substr(0, blank);
  text = trim(text.substr(blank + 1));
  return word;
}

// The text between the first pair of double quotes (leading blanks removed),
// and the rest after the closing quote.
std::string take_quoted(std::string& text) {
  const auto open = text.find('"');
  // With no quote at all, open + 1 wraps round to 0 and this search fails as well. A missing quote
  // and an unclosed one therefore both end in the branch below, which returns nothing and drops
  // the rest of the text.
  const auto close = text.find('"', open + 1);
  if (close == std::string::npos) {
    text.clear();
    return {};
  }
  std::string word = trim(text.substr(open + 1, close - open - 1));
  text = trim(text.substr(close + 1));
  return word;
}

}  // namespace

void Write_Banner() {
  const std::string stars = "        **********************************************************";
  Put_Message(stars);
  Put_Message("        ** PROGRAM Quarvel (Version 5.80 - Zur2016-Vestrand) **");
  Put_Message(stars);
  Put_Message("                       M U L T I -- P A T T E R N                ");
  Put_Message("            Rietveld, Profile Matching & Integrated Intensity");
  Put_Message("                 Refinement of X-ray and/or Neutron Data");
  // Os_Code has to be set before the banner is written; Qvrun_Main does so ahead of its first
  // call.
  const std::string& os = shell_settings::Os_Code;
  if (os == "WIN")
    Put_Message("                 (Multi_Pattern: WindowsConsole-version)");
  else if (os == "LIN")
    Put_Message("                     (Multi_Pattern: Linux-version)");
  else if (os == "MAC")
    Put_Message("                     (Multi_Pattern: MacIntosh-version)");
  else if (os == "SOL")
    Put_Message("                     (Multi_Pattern: Solaris-version)");
  else
    Put_Message("                     (Multi_Pattern: generic-version)");
  Put_Message(" ");
}

int Qvrun_Main(const std::vector<std::string>& arguments, const Job_Routine& run_job) {
  std::string cmd;
  for (const std::string& argument : arguments) {
    std::string a = trim(argument);
    // An argument with a blank inside is quoted again so that it survives the joining: the
    // arguments my run and d.dat become "my run" d.dat. An empty argument disappears.
    if (a.find(' ') != std::string::npos) a = "\"" + a + "\"";
    cmd = trim(trim(cmd) + " " + a);
  }
  if (cmd.size() > 256) cmd.resize(256);
  cmd = trim(cmd);

  run_messages::Message_Unit = run_messages::Screen_Unit;
#if defined(__linux__)
  shell_settings::Os_Code = "LIN";
#elif defined(__APPLE__)
  shell_settings::Os_Code = "MAC";
#else
  shell_settings::Os_Code = "WIN";
#endif
  // Whether the command line is empty decides the whole course: with arguments the job runs once
  // and nothing is asked after it, without them the code is prompted for and the repeat question
  // follows each job.
  const bool started_with_arguments = !cmd.empty();
  bool wait = false;
  bool interactive = cmd.empty();
  bool one_run = started_with_arguments;

  std::string given_data;  // the data file that the command line names (name, extension), when it names one
  std::string given_name, given_ext;
  bool failed = false;  // a job of the program failed, or its input could not be taken
  int series = 0;       // the status of a sequential series
  const auto sequential = [&](const std::string& text) {
    control_model::Shell_Switches.Sequential_Mode = 1;
    wait = false;
    // This must be set before the call, because Run_Sequential_Mode reads it to decide whether
    // each data file has to exist.
    if (text.find("multi_pattern") != std::string::npos) control_model::Shell_Switches.Multi_Pattern_Input = true;
    series = Run_Sequential_Mode(text, run_job);
  };
  const auto end = [&] {
    if (wait) {
      prompt("  ==> Please press <Enter> to finish ...  ");
      answer_line();
    }
    // The END record is written before the unit is closed, so that it still reaches the log when
    // one is open.
    Put_Message("END ");
    if (run_messages::Message_Unit != run_messages::Screen_Unit) runtime_units::close(run_messages::Message_Unit);
    run_messages::Message_Unit = run_messages::Screen_Unit;
    // A failed job outranks the status of a series.
    return failed ? Series_Failed : series;
  };
  // an end that the program's last record does not close: a failure
  const auto abandon = [] {
    if (run_messages::Message_Unit != run_messages::Screen_Unit) runtime_units::close(run_messages::Message_Unit);
    run_messages::Message_Unit = run_messages::Screen_Unit;
    return Series_Failed;
  };

  if (!interactive) {
    if (lsu::l_case(cmd.substr(0, 3)) == "cyc" || lsu::l_case(cmd.substr(0, 3)) == "seq") {
      // Skips the three letters and the blank after them: "cyc lab run 1 5" passes on "lab run 1
      // 5".
      sequential(cmd.size() > 4 ? cmd.substr(4) : std::string());
      return series == Series_Command_Line_Error ? abandon() : end();
    }
    // Each take_ call removes what it returns from cmd, so the order of the calls matters: "my
    // run" d.dat fit1 gives the code my run, then the data name d.dat, and leaves fit1 as the
    // option.
    std::string name_code, data_name;
    if (!cmd.empty() && cmd[0] == '"') {
      name_code = take_quoted(cmd);
      if (cmd.find('"') != std::string::npos)
        data_name = take_quoted(cmd);
      else
        data_name = take_word(cmd);
    } else if (cmd.find('"') != std::string::npos) {
      // A later argument arrived quoted: the first word is the code, the
      // quoted text the data-file name.
      name_code = take_word(cmd);
      data_name = cmd.find('"') == 0 ? take_quoted(cmd) : take_word(cmd);
    } else {
      name_code = take_word(cmd);
      data_name = take_word(cmd);
    }
    if (const auto dot = name_code.rfind('.'); dot != std::string::npos) name_code = name_code.substr(0, dot);
    std::string ext;
    // Kept as typed, extension included, for the message after the job. It stays empty when no
    // data file was named, which also turns that check off, although the data name then defaults
    // to the code.
    given_data = trim(data_name);
    if (trim(data_name).empty()) {
      data_name = name_code;
    } else if (const auto dot = data_name.rfind('.'); dot != std::string::npos) {
      // The extension keeps its dot and at most six characters in all: run1.dat is split into run1
      // and .dat.
      ext = data_name.substr(dot).substr(0, 6);
      data_name = data_name.substr(0, dot);
    }
    set_code(name_code);
    set_data_file(1, data_name, ext);
    if (!given_data.empty()) {
      given_name = trim(data_name);
      given_ext = trim(ext);
    }
    const std::string options = trim(cmd);
    if (!options.empty()) {
      // The word lprompt asks for a pause before the program ends; other text here names the log
      // file, so fit1 gives fit1.log.
      if (options == "lprompt") {
        wait = true;
      } else {
        std::string log = options;
        if (log.find('\n') != std::string::npos) log = trim(log.substr(0, log.size() - 1));
        log = trim(log) + ".log";
        Write_Banner();
        Put_Message("                       PCR file: " + trim(name_code) + ".pcr");
        Put_Message("                       DAT file: " + trim(data_name) + (trim(ext).empty() ? ".dat" : trim(ext)));
        Put_Message("    Quarvel log-output in file: " + log);
        runtime_units::open_options options_log;
        options_log.status = "replace";
        options_log.action = "write";
        if (runtime_units::open(Log_Unit, log, options_log) != runtime_iostat::iostat_ok)
          run_messages::Stop_Warning(" The log file " + log + " cannot be written", 1);
        // From here on messages go to the log, which is why the banner, already shown on the
        // screen, is written a second time.
        run_messages::Message_Unit = Log_Unit;
        Write_Banner();
      }
    }
    if (run_messages::Message_Unit == run_messages::Screen_Unit) Write_Banner();
  }

  for (;;) {
    if (interactive) {
      Write_Banner();
      prompt("  ==> Give the code of the files (xx for xx.pcr): ");
      const std::string typed = trim(answer_line());
      if (typed.empty()) {
        run_messages::Stop_Warning("  No input file has been provided! ", 0);
        return abandon();
      }
      set_code(typed);
      // Blank names keep the data file of an earlier problem from being carried over to the new
      // code.
      set_data_file(1, "", "");
    }
    if (lsu::l_case(code().substr(0, 3)) == "cyc" || lsu::l_case(code().substr(0, 3)) == "seq") {
      // A "cyc" or "seq" typed at the prompt has no further words, and the empty text makes the
      // sequential mode ask its questions.
      sequential(interactive ? std::string() : cmd);
      return series == Series_Command_Line_Error ? abandon() : end();
    }
    control_model::Shell_Switches.Sequential_Mode = 0;
    run_control::Sequential_Run_Count = 0;
    // Starting from "s" makes the first job run without a question; afterwards "s" repeats it with
    // the same code.
    std::string answer = "s";
    while (answer == "s" || answer == "S") {
      // The flag is not cleared by a later job that succeeds, so one failure settles the exit
      // status.
      if (!run_job()) failed = true;
      // A control file that names its data files has them read, whatever the
      // command line names: say so rather than pass over the name given.
      if (!given_data.empty()) {
        const std::string used = trim(run_files::Data_File_Name(1)), used_ext = trim(run_files::Data_File_Ext(1));
        // The extension counts only when one was typed: run1 matches a job that read run1.dat,
        // while run1.xy does not.
        if (used != given_name || (!given_ext.empty() && used_ext != given_ext))
          Put_Message(" => The control file names its data files (pattern 1: " + used + used_ext +
                      "): the data file " + given_data + " of the command line is not read");
      }
      Put_Message(" ");
      Put_Message(" => Data Files : ");
      for (int p = 1; p <= run_dimensions::NUM_PATT; ++p)
        Put_Message("            - " + trim(run_files::Data_File_Name(p)) + trim(run_files::Data_File_Ext(p)));
      Put_Message(" => PCR  File  : " + code());
      if (one_run) {
        answer = "q";
      } else {
        runtime_units::write_line(Standard_Output, " => Do you want to continue (<cr>=N)? ");
        prompt("         (s:same, a:another problem): ");
        const std::string line = trim(answer_line());
        answer = line.empty() ? std::string() : line.substr(0, 1);
      }
    }
    // Goes back to the prompt for a new code; an answer other than "s" or "a", an empty one
    // included, ends the program.
    if (answer == "a" || answer == "A") {
      interactive = true;
      one_run = false;
      cmd.clear();
      continue;
    }
    return end();
  }
}

}  // namespace qvrun_front
