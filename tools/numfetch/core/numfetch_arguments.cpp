// The options of a Numfetch directive and the help text.
//
// A directive is cut into arguments at every "-" outside double quotes; the
// first word of an argument, lower-cased, is its keyword and the rest its
// value text. Options marked kept in Run_Options keep their value from one
// directive to the next.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "latx_console_messages.h"
#include "latx_string_utilities.h"
#include "numfetch.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace numfetch {

namespace {

namespace strings = latx_string_utilities;
using latx_console_messages::Error_Message;
using runtime_format::format_line;

// Units 5, 6 and 21 to 24 are taken by the constants of numfetch.h, so the UB-matrix file has a
// number of its own.
constexpr int ub_unit = 25;
constexpr int max_arguments = 50;
// The separator of folder names on this system, which a data folder is given
// to end with: the paths of the numors are made from it and said in messages.
constexpr char folder_separator = '/';

void screen(std::string_view text) { runtime_units::write_line(screen_unit, text); }

// The numbers at the start of a text, as getnum reads them.
struct Numbers {
  // The vectors are longer than the count, and the entries from count onwards are filler zeros. A
  // count of 0 is how the callers recognise a text that does not start with a number.
  int count = 0;
  std::vector<float> reals;
  std::vector<int> ints;
};

Numbers numbers_of(std::string_view text) {
  Numbers n;
  // Numbers need at least one character between them, so a text of n characters holds at most (n +
  // 1) / 2 of them. "1 2 3" has 5 characters and 3 numbers, and gets room for 4; an empty text
  // still gets room for 2.
  n.reals.assign(text.size() / 2 + 2, 0.0f);
  n.ints.assign(text.size() / 2 + 2, 0);
  strings::getnum(text, n.reals, n.ints, n.count);
  return n;
}

// A text without the double quote that may stand first and the one that may
// stand last, and without its leading and trailing blanks.
std::string unquoted(std::string text) {
  text = strings::trim(strings::adjustl(text));
  // The quotes become blanks instead of being erased, so the second trimming removes them together
  // with any blanks just inside them. A text that is a single quote ends up empty, and quotes
  // further inside stay.
  if (!text.empty() && text.front() == '"') text.front() = ' ';
  if (!text.empty() && text.back() == '"') text.back() = ' ';
  return strings::trim(strings::adjustl(text));
}

// A file that cannot be used does not refuse the directive: the problem is said on the screen and
// the caller goes on. An empty value stands for the file ubfrom.raf in the working directory.
void read_ub_file(Run_Options& o, std::string_view value) {
  o.ub_file = strings::is_blank(value) ? "ubfrom.raf" : strings::trim(value);
  if (!runtime_system::file_exists(o.ub_file)) {
    screen("  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ");
    return;
  }
  if (runtime_units::open(ub_unit, o.ub_file, {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok) {
    screen("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
    o.ub_given = false;
    return;
  }
  bool ok = true;
  // Each read supplies one row of the matrix, and the first failure ends the loop. The matrix may
  // then be partly overwritten, so ub_given is what tells whether it counts.
  for (int i = 1; i <= 3 && ok; ++i) {
    float a = 0, b = 0, c = 0;
    ok = runtime_io::read_list(ub_unit, a, b, c) == runtime_iostat::iostat_ok;
    o.ub_matrix(i, 1) = a, o.ub_matrix(i, 2) = b, o.ub_matrix(i, 3) = c;
  }
  if (!ok) {
    screen("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
    o.ub_given = false;
  } else {
    float wave = 0.0f;
    // The wavelength after the three rows is optional. Without it the matrix is still accepted,
    // and ub_wave is left as it was.
    if (runtime_io::read_list(ub_unit, wave) == runtime_iostat::iostat_ok) {
      o.ub_wave = wave;
      o.ub_wave_given = true;
    }
    o.ub_given = true;
  }
  // Both the good and the failed read come through here, so the unit is free when a later
  // directive names another file.
  runtime_units::close(ub_unit);
}

// The numor blocks of -num; false when refused. following is the argument
// after this one (empty when none).
bool read_numors(Run_Options& o, std::string_view value, std::string_view following) {
  // A numor is a whole number: a word that does not read whole as one
  // ("102601.5", "1/0") is refused, never taken in part.
  for (std::string rest(value), word; !strings::is_blank(rest);) {
    // cutst takes the first word off rest, which is how the loop comes to its end. It works on a
    // copy because value is needed whole for the message and for the second reading below.
    strings::cutst(rest, nullptr, &word);
    int numor = 0;
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over: "+12"
    // is read as 12.
    const char* first = word.data() + (word.front() == '+' ? 1 : 0);
    const auto [end, failure] = std::from_chars(first, word.data() + word.size(), numor);
    // The reading must end exactly at the end of the word: "102601.5" stops at the point and is
    // refused. A number too large for an int is reported in failure and refused as well.
    if (failure != std::errc() || end != word.data() + word.size()) {
      Error_Message("The Numor number \"" + word + "\" of the argument \"-num " + strings::trim(value) +
                    "\" is not a whole number");
      return false;
    }
  }
  const Numbers n = numbers_of(value);
  if (n.count == 0) return false;
  // Above three numbers the values are pairs of first and last, so an odd count would leave one
  // without its partner.
  if (n.count == 5 || n.count == 7 || n.count == 9) {
    Error_Message("The number of blocks for Numors are wrong!");
    return false;
  }
  if (n.count > 10) return true;
  const auto& a = n.ints;
  // One number is a block of itself, two are the ends of a range in either order, and a third is
  // the step. "200 100 5" gives the block 100 to 200 with the step 5.
  if (n.count <= 3) {
    o.n_blocks = 1;
    o.block_first[0] = n.count == 1 ? a[0] : std::min(a[0], a[1]);
    o.block_last[0] = n.count == 1 ? a[0] : std::max(a[0], a[1]);
    o.numor_step = n.count == 3 ? a[2] : 1;
    // A negative step never reaches value, because its minus sign starts a new argument. "-num 100
    // 200 -5" arrives as the value "100 200" followed by "-5", which sets skip_every to 5 and
    // leaves the step at 1. A following option such as "-add" holds no number and changes nothing.
    if (n.count == 2 && !following.empty()) {
      const Numbers m = numbers_of(following.substr(0, following.find(' ')));
      if (m.count == 1) {
        o.skip_multiples = true;
        o.skip_every = std::abs(m.ints[0]);
      }
    }
    if (n.count == 3 && o.numor_step == 0) {
      Error_Message("The step between Numors cannot be zero!");
      return false;
    }
  } else {
    // Counts of 4, 6, 8 and 10 give 2 to 5 blocks, which fit the arrays of five. Each pair is put
    // in order by itself, so "1 5 20 10" gives 1 to 5 and 10 to 20; the blocks are not sorted or
    // checked for overlap.
    o.n_blocks = n.count / 2;
    for (int j = 0; j < o.n_blocks; ++j) {
      o.block_first[j] = std::min(a[2 * j], a[2 * j + 1]);
      o.block_last[j] = std::max(a[2 * j], a[2 * j + 1]);
    }
  }
  for (int j = 0; j < o.n_blocks; ++j)
    if (o.block_first[j] < 1 || o.block_last[j] < 1) {
      Error_Message("Numors numbers are not valid!");
      return false;
    }
  return true;
}

// The value is taken by copy because cutst removes the letter from it and leaves the number: "T
// 0.5" becomes the mode T and the text "0.5". Just the first letter of the word counts, but "T0.5"
// written together leaves no number and is refused.
bool read_add(Run_Options& o, std::string value) {
  if (strings::is_blank(value)) {
    o.add_numors = true;
    return true;
  }
  std::string word;
  strings::cutst(value, nullptr, &word);
  const char mode = word.empty() ? ' ' : word[0];
  const Numbers n = numbers_of(value);
  if (mode == 't' || mode == 'T') {
    if (n.count != 1) {
      Error_Message("The correct format for 'add' is: -add T dT ");
      return false;
    }
    // The window is kept at 0.01 or wider, and below a block holds at least one numor, so a 0
    // typed for either is raised to that limit.
    o.add_dT = std::max(n.reals[0], 0.01f);
  } else if (mode == 'n' || mode == 'N') {
    if (n.count != 1) {
      Error_Message("The correct format for 'add' is: -add N n ");
      return false;
    }
    o.add_block = std::max(n.ints[0], 1);
  } else {
    Error_Message("The correct format for 'add' is: -add T dT  or -add N n");
    return false;
  }
  o.add_numors = true;
  return true;
}

// One argument; false when the line is refused.
bool read_option(Run_Options& o, const std::string& argument, const std::string& following) {
  std::string rest = argument;
  std::string word;
  strings::cutst(rest, nullptr, &word);
  // Case does not matter, but the keyword must match as a whole: "-INS" is accepted as "-ins",
  // while a longer spelling such as "-instrument" falls through to the refusal at the end.
  const std::string key = strings::l_case(word).substr(0, 10);
  const std::string value = strings::trim(strings::adjustl(rest));
  const Numbers n = numbers_of(value);
  if (key == "-ins") {
    if (value.empty()) {
      Error_Message("The instrument name is empty!");
      return false;
    }
    // The name is brought to exactly four characters, so "J53" gets one blank behind it. The
    // comparison below uses a trimmed upper-case copy, and the stored name keeps the case typed. A
    // name in neither list leaves is_powder as it is, which is true unless an earlier -ins of the
    // same directive changed it.
    o.instrument = strings::fit_width(value, 4);
    const std::string name = strings::trim(strings::u_case(o.instrument));
    if (name == "J4P" || name == "J4Q" || name == "J5Q" || name == "J8" || name == "J53") o.is_powder = true;
    if (name == "J1" || name == "J43" || name == "J41") o.is_powder = false;
  } else if (key == "-num") {
    return read_numors(o, value, following);
  } else if (key == "-dir") {
    std::string dir = unquoted(value);
    // Either kind of slash is accepted as an ending, and otherwise one is added, so a file name
    // can be appended directly. The folder is tested before it is stored or handed to the
    // instrument library, so a refused one reaches neither.
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += folder_separator;
    if (!runtime_system::directory_exists(dir)) {
      Error_Message("  The Directory " + dir + "  doesn't exist!");
      return false;
    }
    o.data_dir = dir;
    lid::Set_Instrm_Directory(dir);
  } else if (key == "-mat") {
    read_ub_file(o, value);
  } else if (key == "-ver") {
    o.verbose = true;
  } else if (key == "-add") {
    return read_add(o, value);
  } else if (key == "-cal") {
    const std::string file = unquoted(value);
    // The file is looked for while the directive is parsed, so a wrong name stops it before any
    // numor is read.
    if (!runtime_system::file_exists(file)) {
      Error_Message("  The calibration file is not found in " + file);
      return false;
    }
    o.cal_file = file;
  } else if (key == "-zer") {
    if (n.count != 1) return false;
    o.zero_shift = n.reals[0];
  } else if (key == "-ang") {
    o.use_cal_angles = true;
  } else if (key == "-prm") {
    o.permute_alphas = true;
  } else if (key == "-fmt") {
    o.out_format_given = true;
    if (n.count != 1) {
      Error_Message("Code not valid for Output Format!");
      return false;
    }
    o.out_format = n.ints[0];
  } else if (key == "-yc") {
    if (n.count != 2) return false;
    o.year = n.ints[0];
    o.cycle = n.ints[1];
    // Values out of range do not refuse the directive; they are stored and the flag says whether
    // they may be used. "2011 3" is valid, while "11 3" is stored with the flag false.
    o.year_cycle_valid = o.year >= 1973 && o.cycle >= 1 && o.cycle <= 6;
  } else if (key == "-dex") {
    if (n.count < 2) return false;
    o.n_excluded_tubes = n.count;
    // Numbers outside 1 to 128 are passed over, since they would index beyond the flags. Flags are
    // set here and not cleared, and they are kept, so the exclusions of several directives add up;
    // the cells below work the same way with the limit 6400.
    for (int k = 0; k < n.count; ++k)
      if (n.ints[k] >= 1 && n.ints[k] <= 128) o.excluded_tubes(n.ints[k]) = true;
  } else if (key == "-cex") {
    if (n.count < 1) return false;
    o.n_excluded_cells = n.count;
    for (int k = 0; k < n.count; ++k)
      if (n.ints[k] >= 1 && n.ints[k] <= 6400) o.excluded_cells(n.ints[k]) = true;
  } else if (key == "-cod") {
    if (value.empty()) {
      Error_Message("The Codefile is empty!");
      return false;
    }
    // The cut to 40 characters comes before the quotes are removed, so an opening quote counts as
    // one of them.
    o.code_name = unquoted(value.substr(0, 40));
  } else if (key == "-nor" || key == "-tor") {
    if (n.count != 1) {
      Error_Message(key == "-nor" ? "A value for Monitor normalization should be given!"
                                  : "A value for Time normalization should be given!");
      return false;
    }
    o.norm_value = n.reals[0];
    // The sign carries the kind of normalisation: "-nor 1000" stores 1000 and "-tor 60" stores
    // -60, while norm_value holds the number as typed in both cases.
    o.norm_signed = key == "-nor" ? n.reals[0] : -n.reals[0];
  } else if (key == "-xmin" || key == "-xmax") {
    // Both limits share this branch. The conditional expressions below yield the fields
    // themselves, so the assignments go straight to the flag and the value of the limit named.
    const bool low = key == "-xmin";
    if (n.count != 1) {
      Error_Message(low ? "A value for minimum two-theta should be given!"
                        : "A value for maximum two-theta should be given!");
      return false;
    }
    (low ? o.xmin_given : o.xmax_given) = true;
    (low ? o.xmin : o.xmax) = n.reals[0];
    screen(format_line("(A,F8.3,A)", low ? " => Minimum Twotheta output: " : " => Maximum Twotheta output: ",
                       n.reals[0], " degrees"));
  } else if (key == "-per") {
    if (n.count != 1) {
      Error_Message("The instruction -per needs a value for percentage of contributing vertical cells for J5Q!");
      return false;
    }
    o.central_percent = n.reals[0];
  } else if (key == "-lab") {
    // The first letter decides, in either case, so "T" and "temperature" mean the same.
    if (value.empty() || (value[0] != 't' && value[0] != 'T')) {
      Error_Message("At the moment the only option is -label T");
      return false;
    }
    o.label_temperature = true;
  } else if (key == "-det") {
    if (n.count != 1) {
      Error_Message("Need the number of detector!");
      return false;
    }
    o.det_number = n.ints[0];
  } else if (key == "-inf") {
    o.info_only = true;
  } else {
    // An unknown keyword refuses the whole directive instead of being passed over, so a mistyped
    // option cannot go unnoticed.
    Error_Message(" Command line: " + strings::trim(argument));
    return false;
  }
  return true;
}

}  // namespace

// The paths stand between quotes because "Disk-D" holds a minus sign, at which the argument would
// otherwise be cut. The first three lines end with "&" before their padding, so all four make one
// directive.
std::vector<std::string> directives_example() {
  return {" -ins J53 -dir \"C:\\Disk-D\\Data\\xxx\\yyyy\\J53\" -num 897965  897972 -add &" + std::string(7, ' '),
          " -fmt 1 -cod \"Feoxal\"  -tor 60.0 -zer 2.53       &" + std::string(42, ' '),
          " -cal \"C:\\Disk-D\\Data\\xxx\\yyyy\\J53\\calib_j53.cal\"      &" + std::string(26, ' '),
          " -cex 867 868 869 870 871 872   2543 2544 2545 2546 2547 2548 2549 2550 2551  2552" + std::string(5, ' ')};
}

void Set_Decompression_Command(std::string_view text) {
  Decompression_Command = text.empty() ? std::string("7z e -y") : strings::trim(text);
}

// The directive is handled in four stages: reset, cutting, reading of the options, and checks of
// what is mandatory. A refusal does not undo the options read before it, so run_options is meant
// for use after a return of 0.
int Read_Arguments(std::string_view line_view) {
  Run_Options& o = run_options;
  // The line is padded or cut to 1024 characters, so options beyond that width are not seen.
  const std::string line = strings::fit_width(line_view, 1024);
  // The fields that are not kept start from their defaults.
  const Run_Options defaults;
  // Each field is reset by name because the kept ones must survive. A new option that is not meant
  // to be kept needs its own line here, or its value would pass on to the next directive.
  o.instrument = defaults.instrument;
  o.is_powder = true;
  o.info_only = o.verbose = false;
  o.n_blocks = 0;
  o.block_first = o.block_last = {};
  o.numor_step = 1;
  o.skip_multiples = false;
  o.skip_every = 0;
  o.data_dir.clear();
  o.cal_file.clear();
  o.code_name.clear();
  o.add_numors = false;
  o.add_dT = 0.0f;
  o.out_format_given = false;
  o.out_format = 1;
  o.label_temperature = false;
  o.norm_value = -1.0f;
  o.det_number = 0;
  o.year = o.cycle = 0;
  o.year_cycle_valid = false;

  // Every character could be a separator, so there is room for one position per character.
  std::vector<int> positions(line.size() + 1, 0);
  int count = 0;
  strings::get_separator_pos(line, '-', positions, count);
  if (count == 0) {
    Error_Message("Not valid arguments on the command line");
    return 1;
  }
  count = std::min(count, max_arguments);
  std::vector<std::string> arguments;
  for (int k = 0; k < count; ++k) {
    // The positions count from 1 and the string from 0. In "-ins J53 -num 5" they are 1 and 10,
    // which gives "-ins J53 " and then the text from "-num" on; the last argument runs to the end
    // of the line. Anything before the first minus sign belongs to no argument.
    const std::size_t first = static_cast<std::size_t>(positions[k] - 1);
    const std::size_t last = k + 1 < count ? static_cast<std::size_t>(positions[k + 1] - 1) : line.size();
    arguments.push_back(line.substr(first, last - first));
  }
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    // Such an argument was already offered to read_numors as the one following. Read as an option,
    // it would be refused as an unknown keyword.
    if (numbers_of(arguments[k]).count >= 1) continue;  // the negative step of a -num
    if (!read_option(o, arguments[k], k + 1 < arguments.size() ? arguments[k + 1] : std::string()))
      return 1;
  }
  // The mandatory options are checked after the loop because they may come in any order. The reset
  // above emptied them, so each directive has to give its own.
  if (strings::is_blank(o.instrument)) {
    Error_Message("Instrument name was not provided!");
    return 1;
  }
  if (o.n_blocks < 1) {
    Error_Message("No numors were written!");
    return 1;
  }
  if (o.data_dir.empty()) {
    Error_Message("Directory Data for Numors for Windows System have to be written!");
    return 1;
  }
  // The instrument name stands in for a missing code name, without its padding. This waits until
  // all options are read, since -ins may come last.
  if (o.code_name.empty()) o.code_name = strings::trim(o.instrument);
  return 0;
}

void Write_Help() {
  static const char* const text[] = {
      "  ",
      "  NUMFETCH PROGRAM",
      "  ================",
      "  The program NUMFETCH can be used for retrieving information on the Vestrand DataBase or for",
      "  creating corrected files from powder diffraction instruments (J4P, J4Q, J5Q,...)",
      "  ",
      "  The invocation of the program without arguments produces this information.",
      "  The minimal information for running the program is to provide as arguments the name of",
      "  the instrument and the numors.",
      "  ",
      "  List of possible arguments",
      "  If '-fil myfile' is provided as argument, the arguments containing the instructions",
      "  are written in myfile. In such a case the list of arguments can be extended over",
      "  several lines if each line ends with an ampersand '&', which is considered as a",
      "  continuation character. The arguments then finish with the first line without &.",
      "  ",
      "  Mandatory arguments",
      "  ",
      "  -ins   instrument_name     : Instrument name (J4Q, J4P,...)",
      "  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. ",
      "                               If step < 0 the multiples of |nstep| are skipped",
      "         n1 n2 ... [n9 n10]  : Up to 5 blocks of range in Numors (2 blocks is the minimum)",
      "  ",
      "  -dir   pathdir             : The program search the data in directory 'pathdir' ",
      "  ",
      "  (Optionals):",
      "  -add                       : Adds all Numors",
      "  -add   [N n ]              : Adds blocks of n Numors between num1 and num2",
      "  -add   [T dT]              : Adds Numors with temperatures within a range of +/- dT ",
      "  -cal   filename            : File name of calibration data for the instrument (including path)",
      "  -zer   zero_shift          : Zero-shift to be applied before writing the data",
      "  -xmin  value               : Minimum 2theta angle for output",
      "  -xmax  value               : Maximum 2theta angle for output",
      "  -ang                       : Angular positions of calibration file are used for a banana detector",
      "  -prm                       : Permutation of alphas according to angular positions is used for a banana "
      "detector",
      "  -cod   Codefiles           : Prepends the content of 'codefiles' to the name of the files ",
      "                             : If not given, the instrument name is used for naming the files",
      "  -det   n                   : Create a file with the scan measured by detector n",
      "  -fil   file_instructions   : File containing the directives for run numfetch program",
      "  -fmt   0|1|2               : 0 Convert the Numors to INSTR=0 ",
      "                             : 1 Convert the Numors to XYSigma Format (this is the default value)",
      "                             : 2 Convert the Numors to INSTR=5 Format (appropriate for J4Q/J53)",
      "  -inf                       : The program reads only the headers and produces a file called ",
      "                             : 'info_data_inst.inf', listing relevant info on the given numors",
      "  -lab   T                   : Appends the Temperature(in 0.01K) to the name of the files ",
      "  -nor   value               : Normalization value for Monitor normalization",
      "  -tor   value               : Normalization value for Time normalization",
      "  -dex   n_1  n_2 ...nexcl   : Identification numbers of detectors to be excluded ",
      "  -cex   n_1  n_2 ...nexcel  : Identification numbers of cells to be excluded (banana detector)",
      "  -per   value               : Percentage of vertical cells to add for integration (J5Q)",
      "                             : (if not given, Value=100, then all the 128 cells contribute)",
      "                             : Example: -per 31.25 means 128*0.3125=40 central cells contribute",
      "  -yc    year cycle          : Year (4 digits) and cycle(1-4) integer numbers (needs Vestrand DataBase)",
      "  -mat  file_name            : The UB matrix (SXtals) is read from file file_name instead of using",
      "                             : that of the NUMOR. If file_name is not given, 'ubfrom.raf' is assumed",
      "  ",
      "  ",
      "  Examples of use of this program:",
      "  ",
      "  numfetch  -ins j4q -dir c:\\bd_vestrand\\data\\j4q  -num 12341 12387 -cod ymn2 -add -fmt 0",
      "  ",
      "  numfetch  -ins j5q -dir \\\\dataserver\\vestranddata\\111\\j5q  -num 85544 85553 -cod test -add -fmt 1",
      "  ",
      "  numfetch  -fil run_j53",
      "  ",
      "  The content of the file 'run_j53' in the last example is formed by the four lines below:",
      "  ",
  };
  // This index points at the closing blank entry, so the example appears right after the line that
  // announces it. A help line added or removed above it must change the number too; the two
  // literals of -prm are joined by the language and count as one entry.
  const std::size_t example_at = 66;  // the four lines of the directives-file example come here
  for (std::size_t k = 0; k < std::size(text); ++k) {
    if (k == example_at)
      for (const std::string& line : directives_example()) screen(line);
    screen(text[k]);
  }
}

}  // namespace numfetch
