// The run of Numfetch: its log, the directives from the command line or a
// directives file, and for each directive the selection, unpacking and
// reading of the numors, the information table and the grouping of the
// numors into output files.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "latx_console_messages.h"
#include "latx_string_utilities.h"
#include "numfetch.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace numfetch {

namespace {

namespace strings = latx_string_utilities;
using latx_console_messages::Error_Message;
using runtime_format::format_line;

// Error messages go through Error_Message instead, which takes the log unit as a second argument
// when the text belongs in the log.
void screen(std::string_view text) { runtime_units::write_line(screen_unit, text); }
void log(std::string_view text) { runtime_units::write_line(log_unit, text); }

// Writes the end prompt and waits for one line; the exit status it is given.
int End_Prompt(int status) {
  // The cursor stays behind the prompt. The result of the read below is not looked at, so an input
  // that has ended finishes the run just as Enter does.
  runtime_units::write_no_advance(screen_unit, " => Press <enter> to finish ");
  std::string ignored;
  runtime_units::read_line(keyboard_unit, ignored);
  // numfetch_main returns through this function on every path, so the units are closed here, also
  // on the paths that end before the log or the directives file was opened.
  runtime_units::close(log_unit);
  runtime_units::close(info_unit);
  runtime_units::close(buffer_unit);
  runtime_units::close(directives_unit);
  return status;
}

// Pads with leading zeros, 101 giving "000101". Six columns hold no number above 999999, so
// read_numors tests for that before it calls this.
std::string six_digits(int numor) { return format_line("(I6.6)", numor); }

// Runs the decompression command on a ".Z" file, without a shell; what the
// command writes on its standard output is discarded.
void decompress(const std::string& packed) {
  // cutst takes the first word off rest at each turn, and a blank word means that nothing is left.
  std::vector<std::string> words;
  std::string rest = Decompression_Command;
  for (;;) {
    std::string word;
    strings::cutst(rest, nullptr, &word);
    if (strings::is_blank(word)) break;
    words.push_back(strings::trim(word));
  }
  if (words.empty()) return;
  // The first word is the program and the others are its arguments, with the packed file added
  // last. The status is not examined: whether the numor can be read is settled by the reader that
  // opens the unpacked file next.
  const std::string program = words.front();
  words.erase(words.begin());
  words.push_back(runtime_system::native_path(packed));
  int status = 0;
  runtime_system::execute_program_to_file(program, words, "/dev/null", &status);
}

// The information table head.
void information_head(const Run_Options& o, int nmin, int nmax) {
  const std::string name = strings::trim(strings::u_case(o.instrument));
  if (o.year_cycle_valid) {
    runtime_units::write_line(info_unit, format_line("(4(A,I6.6),A)", "  INFORMATION ABOUT NUMORS ", nmin, " TO ", nmax,
                                                     " OF CYCLE", o.cycle, " AND YEAR ", o.year, " FROM " + name));
    runtime_units::write_line(info_unit, "  " + std::string(67, '='));
  } else {
    runtime_units::write_line(info_unit,
                              format_line("(2(A,I6.6),A)", "  INFORMATION ABOUT NUMORS ", nmin, " TO ", nmax, " FROM " + name));
    runtime_units::write_line(info_unit, "  " + std::string(62, '='));
  }
  runtime_units::write_line(info_unit, "");
  // The columns of these headings belong to the formats in information_line, so a width changed in
  // one place has to be changed in the other.
  const std::string heads =
      o.is_powder
          ? "   Numor             Title                          Header                  Time(sec.)  Monitor    Tset "
            "   Treg  Tsample  Wavelength"
          : "   Numor          Title                                  Header                 Hmin    Kmin    Lmin    "
            "  Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength";
  runtime_units::write_line(info_unit, heads);
  screen(heads);
}

// Needs record k as the reader left it and the information unit open, so read_numors calls it
// before a failed numor gives its slot back. A failed numor gets its number, title and header but
// no measured values, as the reader did not finish it.
void information_line(const Run_Options& o, int k, bool failed) {
  std::string line;
  if (o.is_powder) {
    const lid::Powder_Numor_Type& p = powder_numors(k);
    line = failed ? format_line("(I8,2(2X,A))", p.numor, strings::fit_width(p.title, 32), strings::fit_width(p.header, 32))
                  : format_line("(I8,2(2X,A),F8.2,F12.1,3F8.2,F12.5)", p.numor, strings::fit_width(p.title, 32),
                                strings::fit_width(p.header, 32), p.time, p.monitor, p.environment(1), p.environment(2),
                                p.environment(3), p.wavelength);
  } else {
    const lid::SXTAL_Numor_Type& s = sxtal_numors(k);
    line = failed ? format_line("(I8,2(2X,A))", s.numor, strings::fit_width(s.title, 32), strings::fit_width(s.header, 32))
                  : format_line("(I8,2(2X,A),3(3F8.2,2X),F12.5)", s.numor, strings::fit_width(s.title, 32),
                                strings::fit_width(s.header, 32), s.hkl_min[0], s.hkl_min[1], s.hkl_min[2],
                                s.hkl_max[0], s.hkl_max[1], s.hkl_max[2], s.environment(1), s.environment(2),
                                s.environment(3), s.wavelength);
  }
  runtime_units::write_line(info_unit, line);
  screen(line);
}

// The numors of the run that exist but cannot be read, and its directives
// that could read none of their numors.
int damaged_numors = 0;
// Both counts add up over all directives of a run. numfetch_main sets them to zero before the
// first directive and turns them into the closing line and the exit status.
int empty_directives = 0;

// Says on the screen and in the log which numor is passed over and why.
void drop_numor(const std::string& text) {
  Error_Message(text);
  Error_Message(text, log_unit);
}

// Selects, unpacks and reads the numors of the directive; the number of those
// that exist but cannot be read.
int read_numors(const Run_Options& o, int nmin, int nmax) {
  // n_read is shared with run_directive, which passes it on as the number of filled records.
  // Records 1 to n_read hold the numors read, without gaps.
  n_read = 0;
  int damaged = 0;
  // True when the data folder is the working directory; an unpacked numor is then kept after
  // reading instead of removed.
  const bool here = o.data_dir == ".\\" || o.data_dir == "./";
  const int step = o.numor_step;
  // A step of zero or less selects nothing instead of looping without end. The position counts
  // every step from nmin, also those that fall between two blocks: for 100 to 200 with every third
  // number skipped, 100 has position 1, so 102, 105 and so on are passed over.
  for (long number = nmin, position = 1; step > 0 && number <= nmax; number += step, ++position) {
    bool selected = false;
    // The loop runs from the lowest to the highest limit of all blocks, so numbers in the gaps
    // have to be sorted out: blocks 10 to 20 and 30 to 40 leave out 21 to 29.
    for (int j = 0; j < o.n_blocks; ++j) selected = selected || (number >= o.block_first[j] && number <= o.block_last[j]);
    if (!selected) continue;
    // With the skip option every number whose position in the range is a
    // multiple of the given one is passed over.
    if (o.skip_multiples && o.skip_every > 0 && position % o.skip_every == 0) continue;
    // The slot is claimed before the numor is known to be readable, and each path that drops the
    // numor gives it back with --n_read. With 101 and 103 good and 102 dropped, 103 lands in
    // record 2.
    ++n_read;
    const int k = n_read;
    // The slot may still hold fields of a dropped numor, so it is initialised first. The number is
    // set before reading, so that the information line can show it even when the reader fails.
    if (o.is_powder) lid::Init_Powder_Numor(powder_numors(k)); else lid::Init_SXTAL_Numor(sxtal_numors(k));
    (o.is_powder ? powder_numors(k).numor : sxtal_numors(k).numor) = static_cast<int>(number);
    // A number above 999999 has no six-digit name. Its empty text switches off the file and folder
    // tests below, which would otherwise look at the data folder itself, and the numor is reported
    // as not existing.
    const std::string text = number <= 999999 ? six_digits(static_cast<int>(number)) : std::string();
    std::string path = o.data_dir + text;
    // The plain file is preferred; the ".Z" file is looked for when there is no plain one.
    const bool plain = !text.empty() && runtime_system::file_exists(path);
    const bool packed = !text.empty() && !plain && runtime_system::file_exists(path + ".Z");
    // A folder in the numor's place is no missing numor: it is one that cannot be read.
    if (!plain && !packed && !text.empty() &&
        (runtime_system::directory_exists(path) || runtime_system::directory_exists(path + ".Z"))) {
      const std::string blocked = runtime_system::directory_exists(path) ? path : path + ".Z";
      drop_numor("The Numor " + blocked + " cannot be read: it is a folder");
      --n_read;
      // Unlike a missing numor, this one counts as damaged, which makes the whole run end with
      // status 1.
      ++damaged;
      continue;
    }
    // A missing numor is named but not counted as damaged: the run can still end with status 0 as
    // long as the directive reads another one.
    if (!plain && !packed) {
      drop_numor("The Numor " + path + " doesn't exist");
      --n_read;
      continue;
    }
    if (packed) {
      // The packed file is given with its folder, but reading goes on with the bare six digits, so
      // the command has to leave the unpacked file under that name in the working directory.
      decompress(path + ".Z");
      path = text;
    }
    const std::string instrument = strings::trim(strings::u_case(o.instrument));
    if (o.is_powder)
      lid::Read_Powder_Numor(path, instrument, powder_numors(k), o.info_only);
    else
      lid::Read_SXTAL_Numor(path, instrument, sxtal_numors(k), o.info_only);
    // Taken right after the reader, so that the information line and the decision to drop the
    // numor rest on the same result.
    const bool failed = lid::Err_Instrm;
    if (o.info_only) information_line(o, k, failed);
    if (failed) {
      // The message names the numor's file when the reader's own text does not.
      const std::string message = strings::trim(lid::Err_Instrm_Mess);
      drop_numor(message.find(strings::trim(path)) == std::string::npos ? message + " (" + strings::trim(path) + ")"
                                                                         : message);
      --n_read;
      ++damaged;
      continue;
    }
    // The unpacked copy in the working directory is a temporary one unless the data lie there too.
    // The error_code form keeps a failed removal from throwing and stopping the run.
    if (packed && !here) {
      std::error_code ignored;
      std::filesystem::remove(text, ignored);
    }
  }
  // The total serves the end of the run; the returned count tells run_directive about this
  // directive alone.
  damaged_numors += damaged;
  return damaged;
}

// One directive; false when the run must stop (status set).
bool run_directive(std::string directive, bool& first_directive, int& status) {
  directive = strings::trim(strings::adjustl(directive));
  log(" => Final command line: ");
  log("   " + directive);
  // Handed to Group_Numors, which reports the CPU time spent since this point.
  const double start = runtime_system::cpu_time();
  // A refused directive ends the whole run, including any directives still waiting in the file.
  if (Read_Arguments(directive) != 0) {
    Write_Help();
    screen(" => The input cmdline was: " + directive);
    status = 1;
    return false;
  }
  // From here on, the end of the directives file is a normal end and no longer an error for
  // next_directive.
  first_directive = false;
  const Run_Options& o = run_options;
  // The starting values lie beyond any block, so the first block replaces both of them.
  int nmin = std::numeric_limits<int>::max(), nmax = 0;
  for (int j = 0; j < o.n_blocks; ++j) {
    nmin = std::min(nmin, o.block_first[j]);
    nmax = std::max(nmax, o.block_last[j]);
  }
  const std::string info_name = "info_data_" + strings::trim(o.instrument) + ".inf";
  if (o.info_only) {
    runtime_units::open(info_unit, info_name, {.status = "replace"});
    log(" => Information file: " + info_name);
    information_head(o, nmin, nmax);
  }
  // An upper bound for the records needed, since gaps between blocks and skipped numbers are
  // counted too: 100 to 110 in steps of 2 gives 10 / 2 + 1 = 6. The lower limit of 1 on the step
  // prevents a division by zero.
  const long capacity = (static_cast<long>(nmax) - nmin) / std::max(o.numor_step, 1) + 1;
  if (o.is_powder)
    lid::Allocate_Powder_Numors(static_cast<int>(capacity), 0, 0, 0, powder_numors);
  else
    lid::Allocate_SXTAL_Numors(static_cast<int>(capacity), 0, 0, 0, sxtal_numors);
  if (lid::Err_Instrm) {
    Error_Message(strings::trim(lid::Err_Instrm_Mess));
    if (o.info_only) Error_Message(strings::trim(lid::Err_Instrm_Mess), info_unit);
    status = 1;
    return false;
  }
  const int damaged = read_numors(o, nmin, nmax);
  if (o.info_only) {
    // An information directive ends the run here, before any grouping or output, and later
    // directives of the file are not taken. Damaged numors give status 1, missing ones alone do
    // not.
    runtime_units::close(info_unit);
    screen(" => The information about read Numors are in file: " + info_name);
    status = damaged > 0 ? 1 : 0;
    return false;
  }
  // A directive none of whose numors could be read writes nothing: the run has failed.
  if (n_read == 0 && damaged == 0) {
    // Reached when nothing was read and nothing was damaged. If a numor was damaged,
    // damaged_numors already fails the run, and the steps below go on with zero records. Returning
    // true lets the following directives run; empty_directives makes the final status 1.
    const std::string line = " => No numor of this directive could be read: no file is written";
    screen(line);
    log(line);
    ++empty_directives;
    return true;
  }
  latx::barray1<int> group;
  int n_files = 0;
  // A false result means that a numor fitted no temperature window; no output file is written
  // then.
  if (!Group_Numors(n_read, start, n_files, group)) {
    status = 1;
    return false;
  }
  if (!Write_Output_Files(n_read, group, n_files)) {
    status = 1;
    return false;
  }
  return true;
}

// The next directive of the directives file: empty when they are finished;
// false (status set) when the file ends before the first directive.
bool next_directive(std::string& directive, int& processed, bool first_directive, int& status) {
  directive.clear();
  for (;;) {
    std::string line;
    // Counted ahead and taken back for continued lines, comment lines and the end of the file. Two
    // directives of two lines each, followed by a blank line, therefore give 3.
    ++processed;
    if (runtime_units::read_line(directives_unit, line) != runtime_iostat::iostat_ok) {
      --processed;
      // Tells a file without any directive, which is an error, from one whose directives are all
      // done. In the second case a directive still waiting for its continuation line is dropped.
      if (first_directive) {
        Error_Message(" Problems reading the instructions to run the program!");
        status = 1;
        return false;
      }
      directive.clear();
      return true;
    }
    line = strings::adjustl(strings::fit_width(line, 1024));
    // A comment line ends the run rather than being skipped: the caller takes the empty directive
    // as the end, so text collected from continued lines is dropped and the lines below are not
    // read.
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      directive.clear();
      --processed;
      return true;
    }
    const auto amp = line.find('&');
    // Text behind the "&" is ignored and the next line is joined with a blank: "-ins J4Q & note"
    // followed by "-num 101" becomes "-ins J4Q -num 101".
    if (amp != std::string::npos) {
      --processed;
      directive = strings::trim(strings::adjustl(directive + " " + strings::trim(line.substr(0, amp))));
      continue;
    }
    // A blank line with nothing collected gives an empty directive and so ends the run, while one
    // after a continued line completes what was collected.
    directive = strings::trim(strings::adjustl(directive + " " + strings::trim(line)));
    return true;
  }
}

}  // namespace

// Gives each record 1 to n the number of its output file in group and sets n_files. The cases are
// tested in order, so a block size takes precedence over a temperature step. False comes only from
// the temperature windows, when a numor lies in none of them.
bool Group_Numors(int n, double directive_start, int& n_files, latx::barray1<int>& group) {
  const Run_Options& o = run_options;
  // The arrays start at zero, and the window case relies on it: a group still 0 after the windows
  // marks a numor that was not caught.
  group = latx::barray1<int>(std::max(n, 0));
  latx::barray1<float> window_temperature(std::max(n, 0));
  log(format_line("(A,I6,A)", " => Allocated arrays for: ", n, " numors"));
  const auto temperature = [&](int k) {
    return o.is_powder ? powder_numors(k).environment(3) : sxtal_numors(k).environment(3);
  };
  const auto number = [&](int k) { return o.is_powder ? powder_numors(k).numor : sxtal_numors(k).numor; };
  n_files = 0;
  if (!o.add_numors) {
    for (int k = 1; k <= n; ++k) group(k) = k;
    n_files = n;
  } else if (o.add_block >= 1) {
    // The integer division numbers the blocks from 1. With 7 numors in blocks of 4, records 1 to 4
    // get 1 and records 5 to 7 get 2, but n_files is 7 / 4 = 1, so the incomplete block gets no
    // file.
    for (int k = 1; k <= n; ++k) group(k) = (k - 1) / o.add_block + 1;
    n_files = n / o.add_block;
    log(format_line("(2(A,I6))", " => Number of files to be created by adding: ", o.add_block, " numors at a time:",
                    n_files));
  } else if (o.add_dT <= 0.0f) {
    // Adding without a block size or a positive temperature step puts everything in one file;
    // without numors there is none.
    for (int k = 1; k <= n; ++k) group(k) = 1;
    n_files = n > 0 ? 1 : 0;
    log(" => All Numors have been added in a single file");
  } else {
    const float dT = o.add_dT;
    float t_min = std::numeric_limits<float>::max(), t_max = -std::numeric_limits<float>::max();
    for (int k = 1; k <= n; ++k) {
      t_min = std::min(t_min, temperature(k));
      t_max = std::max(t_max, temperature(k));
    }
    log("");
    log(format_line("(A,F8.4,A)", " => Adding numors by dT range: ", dT, " K"));
    log("");
    // Lets the windows go on while the centre is below t_max + dT. For 10, 10.4, 12.1 and 14 K
    // with dT = 1 the end is 16, the centres are 10, 12 and 14, and the groups are 1, 1, 2 and 3.
    const float t_end = t_max + 2.0f * dT;
    float centre = t_min;
    int g = 1;
    // Windows of width 2 dT from the lowest temperature up; a window that
    // catches no numor takes no number.
    for (int windows = 0; n > 0 && t_end > centre + dT && windows < 10000000; ++windows) {
      bool caught = false;
      // The comparison is strict, so a temperature exactly between two windows belongs to neither:
      // with dT = 1 and a lowest value of 10 K, 11 K is 1 away from both 10 and 12 and keeps group
      // 0.
      for (int k = 1; k <= n; ++k)
        if (std::fabs(temperature(k) - centre) < dT) {
          group(k) = g;
          window_temperature(k) = temperature(k);
          caught = true;
        }
      centre += 2.0f * dT;
      if (caught) ++g;
    }
    // g is the next free number, one more than the last one given.
    n_files = g - 1;
    for (int k = 1; k <= n; ++k)
      log(format_line("(A,I6.6,A,I5,A,F8.3)", "      Numor: ", number(k), "  Interval: ", group(k), " Temperature(K): ",
                      window_temperature(k)));
    bool unselected = false;
    for (int k = 1; k <= n; ++k) unselected = unselected || group(k) == 0;
    // One numor outside the windows refuses the whole directive. The list shows those numors with
    // interval 0.
    if (unselected) {
      Error_Message("Some Numors weren't selected to be added in a particular range");
      log("");
      log(" => WARNING! Some Numors weren't selected to be added in a particular range (check the following list!)");
      for (int k = 1; k <= n; ++k) {
        const std::string line = format_line("(A,I6.6,A,I5)", "    Numor: ", number(k), "  Interval: ", group(k));
        screen(line);
        log(line);
      }
      return false;
    }
  }
  const float seconds = static_cast<float>(runtime_system::cpu_time() - directive_start);
  screen(format_line("(A,F8.2,A)", " => CPU-time for copying-reading data: ", seconds, " seconds"));
  log("");
  log(format_line("(A,F8.2,A)", " => CPU-time for copying-reading data: ", seconds, " seconds"));
  log("");
  return true;
}

// Returns the exit status after the end prompt. The name of the directives file is taken from
// second_argument and is not cut out of the command line.
int numfetch_main(const std::string& command_line, const std::string& second_argument) {
  Set_Decompression_Command();
  // Done once per run and not per directive, because Read_Arguments lets some options carry over
  // from one directive to the next.
  run_options = Run_Options{};
  std::string text = strings::trim(strings::adjustl(command_line));
  if (text.empty()) {
    Write_Help();
    return End_Prompt(0);
  }
  const double run_start = runtime_system::cpu_time();
  // Drops a redirection written as part of the arguments: "-inf > ignored -what" is read as
  // "-inf".
  if (const auto cut = text.find('>'); cut != std::string::npos) text = strings::trim(text.substr(0, cut));
  const bool from_file = text.find("-fil") != std::string::npos;
  const std::string directives_file = strings::trim(strings::adjustl(second_argument));
  if (from_file) {
    if (directives_file.empty()) {
      Error_Message(" Need the name of the file for Instructions!!");
      return End_Prompt(1);
    }
    // Tested apart from the opening, so that a missing file gets its own message; one that exists
    // but cannot be opened, such as a folder, is reported with the reason.
    if (!runtime_units::inquire_file(directives_file).exists) {
      Error_Message(" File with instructions to run the program not found!");
      Error_Message(" The file " + directives_file + " does not exist");
      return End_Prompt(1);
    }
    std::string reason;
    if (runtime_units::open(directives_unit, directives_file, {.status = "old", .action = "read"}, &reason) !=
        runtime_iostat::iostat_ok) {
      Error_Message(" Problems when try to open the file with instructions to run the program!");
      Error_Message(" The file " + directives_file + " cannot be read: " + strings::trim(reason));
      return End_Prompt(1);
    }
  }
  // The log exists from here on, so the errors above appear on the screen only.
  if (runtime_units::open(log_unit, "numfetch.log", {.status = "replace"}) != runtime_iostat::iostat_ok) {
    Error_Message(" The log file numfetch.log cannot be created in the working directory");
    return End_Prompt(1);
  }
  screen("");
  screen(" => PROGRAM  Numfetc running ... ");
  screen("");
  const auto centred = [](std::string_view t) {
    // A text of 26 characters gets (47 - 26) / 2 = 10 blanks in front. The test on the size keeps
    // the unsigned difference from wrapping for a longer text.
    const std::size_t left = t.size() < 47 ? (47 - t.size()) / 2 : 0;
    return strings::fit_width(std::string(left, ' ') + std::string(t), 47);
  };
  log("");
  log(" " + std::string(45, '-') + " ");
  log("               PROGRAM  Numfetch               ");
  log(centred("Data retrieval for the diffractometers"));
  log(centred("Version 1.5, November 2014"));
  log(" " + std::string(45, '-') + " ");
  log("");
  log(" => Provided arguments in the command line: ");
  log("   " + text);

  bool first_directive = true;
  int status = 0;
  // These counters outlive a call, so a second run in the same process would otherwise start with
  // the counts of the first.
  damaged_numors = 0;
  empty_directives = 0;
  unwritten_files = 0;
  if (!from_file) {
    // A stopped run goes straight to the end prompt with the status set by run_directive and skips
    // the closing lines below.
    if (!run_directive(text, first_directive, status)) return End_Prompt(status);
  } else {
    int processed = 0;
    for (;;) {
      std::string directive;
      if (!next_directive(directive, processed, first_directive, status)) return End_Prompt(status);
      if (directive.empty()) {
        screen(format_line("(A,I2)", " => Number of processed lines: ", processed));
        screen(" => No more lines in " + directives_file + " to process");
        break;
      }
      if (!run_directive(directive, first_directive, status)) return End_Prompt(status);
    }
  }
  // The list of output files stays open between directives, so that the files of later ones are
  // added to it, and is closed when all are done.
  runtime_units::close(buffer_unit);
  const float seconds = static_cast<float>(runtime_system::cpu_time() - run_start);
  // Names the first kind of failure that occurred, in this order, while the exit status below
  // takes all three into account.
  const std::string ending =
      damaged_numors > 0 ? format_line("(A,I0,A)", " => Program Numfetch finished, but ", damaged_numors,
                                       " numors could not be read")
      : unwritten_files > 0 ? format_line("(A,I0,A)", " => Program Numfetch finished, but ", unwritten_files,
                                          " files could not be written")
      : empty_directives > 0 ? std::string(" => Program Numfetch finished, but no numor of a directive could be read")
                             : std::string(" => Program Numfetch finished normally");
  screen("");
  screen(ending + ", look at the file: numfetch.log for details");
  screen(format_line("(A,F8.2,A)", " => Total CPU-time: ", seconds, " seconds"));
  log("");
  log(ending);
  log(format_line("(A,F8.2,A)", " => Total CPU-time: ", seconds, " seconds"));
  return End_Prompt(damaged_numors == 0 && empty_directives == 0 && unwritten_files == 0 ? 0 : 1);
}

}  // namespace numfetch
