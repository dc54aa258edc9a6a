// Sequential mode of the console program: one control file refined against
// a numbered series of data files, one job per file, the messages of every
// job in the log file code.log, one line per file on the screen.

#include "control_model.h"
#include "latx_string_utilities.h"
#include "qvrun_front.h"
#include "run_control.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "run_series.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "shell_settings.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace qvrun_front {

using run_messages::Put_Message;
using runtime_format::format_line;

namespace {

namespace lsu = latx_string_utilities;

constexpr int Log_Unit = 34;
constexpr int Standard_Output = 6;

std::string trim(const std::string& text) { return lsu::trim(lsu::adjustl(text)); }

bool file_exists(const std::string& name) { return runtime_units::inquire_file(name).exists; }

void screen(const std::string& line) { runtime_units::write_line(Standard_Output, line); }

void log_line(const std::string& line) { runtime_units::write_line(Log_Unit, line); }

std::string ask(const std::string& text) {
  runtime_units::write_no_advance(Standard_Output, text);
  std::string answer(256, ' ');
  run_messages::Read_Answer(answer);
  return trim(answer);
}

// The data-file name of a number: padded with zeros to the width found, or
// in as many digits as it has.
std::string numbered(const std::string& data_code, int number, int width) {
  std::string digits = std::to_string(number);
  if (width > 0 && static_cast<int>(digits.size()) < width) digits = std::string(width - digits.size(), '0') + digits;
  return data_code + digits;
}

// The data code and the extension of a data-file name, split at the first
// "." of the file's own name (a "." of its folder does not count); without
// one the extension is ".dat".
void split_data_name(const std::string& name, std::string& data_code, std::string& ext) {
  const auto folder_end = name.find_last_of("/\\");
  const auto dot = name.find('.', folder_end == std::string::npos ? 0 : folder_end + 1);
  if (dot == std::string::npos) {
    data_code = name;
    ext = ".dat";
  } else {
    data_code = name.substr(0, dot);
    ext = name.substr(dot).substr(0, 6);
  }
}

void wait_for_enter() {
  runtime_units::write_no_advance(Standard_Output, " => Press <Enter> to close this session ....");
  std::string answer(256, ' ');
  run_messages::Read_Answer(answer);
}

// The result files that the series keeps after each job.
struct Save_Switches {
  bool prf = false, hkl = false, mic = false, dis = false;
};

// Deletes a file, or copies one over another, as the series asks; the files
// are named directly, no command interpreter sees them, and a failure changes
// nothing else.
void delete_file(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
}

void copy_if_present(const std::string& source, const std::string& target) {
  if (!file_exists(source)) return;
  std::error_code ignored;
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ignored);
}

// The result files of a job that the save switches keep, copied under the
// names of its data files.
void copy_results(const std::string& code, const Save_Switches& save) {
  const bool multi = control_model::Shell_Switches.Multi_Pattern_Input;
  const int patterns = run_dimensions::NUM_PATT;
  const int phases = control_model::Job_Options.Nph;
  const auto data_name = [](int p) { return trim(run_files::Data_File_Name(p)); };
  if (save.prf) {
    if (multi)
      for (int p = 1; p <= patterns; ++p)
        copy_if_present(code + "_" + std::to_string(p) + ".prf", data_name(p) + ".prf");
    else
      copy_if_present(code + ".prf", data_name(1) + ".prf");
  }
  if (save.hkl)
    for (int j = 1; j <= phases; ++j) {
      const std::string k = std::to_string(j);
      if (multi)
        for (int p = 1; p <= patterns; ++p)
          copy_if_present(code + k + "_" + std::to_string(p) + ".hkl", data_name(p) + "_" + k + ".hkl");
      else
        copy_if_present(code + k + ".hkl", data_name(1) + "_" + k + ".hkl");
    }
  if (save.mic)
    for (int j = 1; j <= phases; ++j) {
      const std::string k = std::to_string(j);
      copy_if_present(code + k + ".mic", data_name(1) + "_" + k + ".mic");
      copy_if_present(code + "_strain_" + k + ".str", data_name(1) + "_strain_" + k + ".str");
      copy_if_present(code + "_size_" + k + ".siz", data_name(1) + "_size_" + k + ".siz");
    }
  if (save.dis)
    for (int j = 1; j <= phases; ++j) {
      const std::string k = std::to_string(j);
      copy_if_present(code + "_" + k + ".dis", data_name(1) + "_" + k + ".dis");
    }
}

void write_log_banner() {
  log_line("");
  log_line("");
  const std::string indent(5, ' ');
  const std::string stars = "   **********************************************************";
  log_line(indent + stars);
  log_line(indent + "   ** PROGRAM Quarvel (Version 5.80 - Zur2016-Vestrand) **");
  log_line(indent + stars);
  log_line(indent + "                  M U L T I -- P A T T E R N                ");
  log_line(indent + "       Rietveld, Profile Matching & Integrated Intensity");
  log_line(indent + "            Refinement of X-ray and/or Neutron Data");
  const std::string& os = shell_settings::Os_Code;
  if (os == "WIN")
    log_line(indent + "           (WindowsConsole-version - Sequential mode)");
  else if (os == "LIN")
    log_line(indent + "            (LinuxConsole-version - Sequential mode)");
  else if (os == "MAC")
    log_line(indent + "           (MacOS Console-version - Sequential mode)");
  else
    log_line(indent + "                (Console-version - Sequential mode)");
  log_line("");
  log_line("                       L O G   F I L E");
  log_line("");
  log_line("");
}

}  // namespace

int Run_Sequential_Mode(const std::string& text, const Job_Routine& run_job) {
  control_model::Shell_Switches_Type& shell = control_model::Shell_Switches;
  run_files::codfil = std::string(run_files::Name_Width, ' ');
  run_messages::Message_Unit = Log_Unit;
  run_files::Data_File_Ext(1) = std::string(run_files::Ext_Width, ' ');
  run_control::Sequential_Run_Count = 0;

  std::string code, data_code, ext;
  int first = 0, last = 0;
  Save_Switches save;
  bool wait = true;

  if (!trim(text).empty()) {
    std::string rest = trim(text);
    const auto fail = [&](const std::string& at) {
      screen("  ==> Error in command line! cmd_line=" + trim(at));
      run_messages::Message_Unit = run_messages::Screen_Unit;
      return Series_Command_Line_Error;
    };
    auto blank = rest.find(' ');
    if (blank == std::string::npos) return fail(rest);
    code = rest.substr(0, blank);
    rest = trim(rest.substr(blank + 1));
    blank = rest.find(' ');
    if (blank == std::string::npos) return fail(rest);
    const std::string data_name = rest.substr(0, blank);
    rest = trim(rest.substr(blank + 1));
    if (runtime_format::read_list(rest, first, last) != runtime_iostat::iostat_ok) return fail(rest);
    split_data_name(data_name, data_code, ext);
    for (int word = 0; word < 2; ++word) {
      blank = rest.find(' ');
      rest = blank == std::string::npos ? std::string() : trim(rest.substr(blank + 1));
    }
    bool* flags[4] = {&save.prf, &save.hkl, &save.mic, &save.dis};
    for (int place = 0; place < 5 && !rest.empty(); ++place) {
      const bool yes = rest[0] == 'y' || rest[0] == 'Y';
      if (place < 4)
        *flags[place] = yes;
      else
        run_control::Save_Calc_Files = run_control::Save_Calc_Files || yes;
      rest = trim(rest.substr(1));
    }
    if (!rest.empty() && (rest[0] == 'n' || rest[0] == 'N')) {
      wait = false;
      rest = trim(rest.substr(1));
    }
    if (!rest.empty()) {
      int count = 0;
      run_control::Sequential_Run_Count =
          runtime_format::read_list(rest, count) == runtime_iostat::iostat_ok ? count : 0;
    }
    if (const auto temp = rest.find("-temp"); temp != std::string::npos) {
      run_control::Temperature_File = trim(rest.substr(temp + 5));
      run_control::Temperature_File_Given = true;
    }
  } else {
    code = ask("  ==> Code of the starting *.pcr file (xx for xx.pcr): ");
    screen("  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
    std::string shown = code;
    if (shown.size() < 17) shown.resize(17, ' ');
    data_code = ask("                               (<cr> =" + shown + "): ");
    if (data_code.empty()) data_code = code;
    runtime_format::read_list(ask("  ==> Number of the starting *.dat file: "), first);
    runtime_format::read_list(ask("  ==> Number of the     last *.dat file: "), last);
    const auto yes = [&](const std::string& question) {
      const std::string a = ask(question);
      return !a.empty() && (a[0] == 'y' || a[0] == 'Y');
    };
    save.prf = yes("  ==> Do you want to save PRF files (<cr>=n)?: ");
    save.hkl = yes("  ==> Do you want to save HKL files of each phase (<cr>=n)?: ");
    save.mic = yes("  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ");
    save.dis = yes("  ==> Do you want to save DIS files of each phase (<cr>=n)?: ");
  }
  run_files::codfil = lsu::fit_width(code, run_files::Name_Width);
  run_files::Data_File_Ext(1) = lsu::fit_width(ext, run_files::Ext_Width);

  runtime_units::open_options log_options;
  log_options.status = "replace";
  log_options.action = "write";
  if (runtime_units::open(Log_Unit, code + ".log", log_options) != runtime_iostat::iostat_ok) {
    run_messages::Message_Unit = run_messages::Screen_Unit;
    run_messages::Stop_Warning(" The log file " + code + ".log cannot be written", 1);
  }
  write_log_banner();
  log_line(" => Analysis of data files of code: " + trim(data_code));
  log_line(format_line("(a,i4,a,i4)", "    between  numbers ", first, " and ", last));
  log_line(" => The code of the starting *.pcr file is:" + trim(code));
  screen(" ");
  screen("");

  // The width of the numbers: plain when the first file exists as it is,
  // else the zero-padded width that finds it.
  const int smallest = std::min(first, last);
  int digits = 0;
  std::string format;
  run_control::Int_Format_Digits(smallest, format, &digits);
  const std::string extension = trim(ext);
  int width = 0;
  if (!file_exists(numbered(data_code, smallest, 0) + extension) && !shell.Multi_Pattern_Input) {
    for (int w = 8; w > digits; --w)
      if (file_exists(numbered(data_code, smallest, w) + extension)) {
        width = w;
        break;
      }
    if (width == 0) {
      screen(" => Abnormal end... Illegal format of names of data files! ");
      if (wait) wait_for_enter();
      return Series_Failed;
    }
  }

  const std::string dashes = "    " + std::string(76, '-');
  screen("");
  screen(dashes);
  screen("    -- Running Quarvel (Version 5.80 - Zur2016-Vestrand) in sequential mode ... ");
  screen(dashes);
  screen("");

  // Each job starts from the values of the last job that ran its cycles to
  // the end, converged or not: the control file as that job left it (the
  // starting one before any did). A job that failed passes nothing on.
  std::optional<std::string> start = run_series::File_Bytes(code + ".pcr");
  std::string start_from = "the starting control file " + code + ".pcr";
  const int step = last < first ? -1 : 1;
  int processed = 0, failed_jobs = 0, unconverged_jobs = 0;
  for (int n = first;; n += step) {
    const std::string name = numbered(data_code, n, width);
    run_files::Data_File_Name(1) = lsu::fit_width(name, run_files::Name_Width);
    if (shell.Multi_Pattern_Input || file_exists(name + extension)) {
      run_control::Job_Converged = true;
      run_control::Job_Chi2 = 0.0f;
      const bool ok = run_job();
      const bool converged = ok && run_control::Job_Converged;
      ++processed;
      ++run_control::Sequential_Run_Count;
      std::string line;
      if (shell.Multi_Pattern_Input) {
        line = std::string(5, ' ') + " ## Quarvel processing sequential multi_pattern file number: " +
               format_line("(i3)", run_control::Sequential_Run_Count);
        line.resize(71, ' ');
      } else {
        line = std::string(5, ' ') + " ## Quarvel processing " + trim(run_files::Data_File_Name(1)) +
               trim(run_files::Data_File_Ext(1));
        line.resize(59, ' ');  // a longer name is overwritten from column 60
      }
      // A job that failed has no Chi2: its field says so.
      screen(line + ": Chi2 = " + (!ok ? "      FAILED" : format_line("(e12.3)", run_control::Job_Chi2)) +
             (!ok || converged ? "" : "  NOT CONVERGED"));
      delete_file(code + ".out");
      delete_file(code + ".sum");
      const std::string job_data = trim(run_files::Data_File_Name(1));
      const std::string job_file = job_data + trim(run_files::Data_File_Ext(1));
      if (!ok) {
        // The result files of the code are those of the job before: none is
        // kept under this data file's name.
        ++failed_jobs;
        log_line(" => The job of data file " + job_file + " FAILED: its cycles were aborted, no result file of it is kept");
      } else {
        copy_results(code, save);
      }
      if (ok && !converged) {
        ++unconverged_jobs;
        log_line(" => The job of data file " + job_file +
                 " did NOT CONVERGE: it reached its last cycle before the convergence test was met;" +
                 " the next job starts from its values");
      }
      if (ok) {
        start = run_series::File_Bytes(code + ".pcr");
        start_from = "the job of data file " + job_file;
      } else {
        run_series::Put_Back_Start(code, start, job_data, start_from, log_line);
      }
      log_line(std::string(80, '-'));
    }
    if (n == last) break;
  }

  screen("");
  screen("");
  screen("    ");
  if (run_control::Sequential_Run_Count == 0)
    screen(" => No file processed! Check the input code for data files! ");
  screen(format_line("(a,i5)", " => Number of processed files: ", run_control::Sequential_Run_Count));
  // The count of the jobs that failed or did not converge, on the screen and in the log.
  const auto both = [](const std::string& line) {
    screen(line);
    log_line(line);
  };
  if (failed_jobs > 0) both(format_line("(a,i5)", " => Number of failed jobs:     ", failed_jobs));
  if (unconverged_jobs > 0) both(format_line("(a,i5)", " => Number of jobs that did not converge:", unconverged_jobs));
  if (failed_jobs > 0)
    screen(" => Abnormal end: a job of the series failed...Details in " + trim(code) + ".log file");
  else if (unconverged_jobs > 0)
    screen(" => End with jobs that did not converge...Details in " + trim(code) + ".log file");
  else
    screen(" => Normal end...Details in " + trim(code) + ".log file");
  if (wait) wait_for_enter();
  if (failed_jobs > 0 || processed == 0) return Series_Failed;
  return unconverged_jobs > 0 ? Series_Not_Converged : 0;
}

}  // namespace qvrun_front
