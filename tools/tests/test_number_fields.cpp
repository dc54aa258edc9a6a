// Every number field of each console program's example input, replaced in
// turn by NaN, -1, 2147483647, 1e308, "abc" and "1.2.3" (a number that only
// part of can be read), and for a file read by columns its line cut before
// each field, run through the program
// itself: no run may crash or hang, and each either refuses its input, with
// a message that names the field (its text, its line or its keyword) and
// without leaving any file but its listing, or ends well with outputs that
// hold only finite numbers. A field that the program never reads changes
// nothing it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

const fs::path examples = EXAMPLES;
const fs::path fixtures = FIXTURES;
const fs::path project = PROJECT_SOURCE;

// One program and the input whose number fields are swept.
struct Sweep_Case {
  std::string name;
  std::string program;
  std::vector<fs::path> files;           // copied into the folder of each run
  std::string target;                    // the file (of files) whose fields are replaced
  std::vector<std::string> args;
  std::vector<std::string> listings{};   // what a refused run may leave besides its inputs (file suffixes)
  std::string skip = "^\\s*(!|#|TITLE|TITL|COMM)";  // lines without number fields (titles, comments)
  std::vector<int> titles{};             // numbers of further lines without number fields
  // Set where the program tells the refusals of its input reader by this
  // heading from those of the calculation that follows: a refusal of the
  // reader names the target file and the field, or the line that stopped
  // fitting the file's layout once the field changed it (a switch or a count
  // that announces other lines); a refusal of the calculation (a singular
  // matrix, no reflections) is checked for everything but the naming.
  std::string reader_heading{};
  // Whether every number written 1.2.3 must be refused: true where the
  // program reads each of its number fields whole. Fields that the program
  // does not read as numbers (a label, a count it takes from the order of
  // its lines) are those whose line before them matches `labels`.
  bool partial_refused = true;
  std::string labels{};
  // Fields that the program never reads (a note after the values of a line,
  // an item or a column it has no use for): their line, with the field
  // written "<>", matches `unread`. Whatever they hold, the run ends well
  // and writes what the run of the input as given writes (but for the lines
  // that tell the date or the time, or the time the run took).
  std::string unread{};
  // Texts that hold no number (a sign or a point alone) written in each field
  // too, and refused as a number written 1.2.3 is, where the program's
  // readers tell them from a number.
  std::vector<std::string> bare_marks{};
  // Fields that hold whole numbers (a count, an index, a connectivity): their
  // line before them matches `whole`. Each is written 1.5 too, which must be
  // refused as no whole number, not taken by its integer part.
  std::string whole{};
  // Numbers at the edges of a real's range or beyond an integer's, written in
  // each field too, which the readers must refuse where they are no sound
  // value of the field. A run that takes one (or any other value) ends well
  // only without a number too wide for its field, which the formatter writes
  // as asterisks: no line of its outputs may show three asterisks or more but
  // the lines that the run of the input as given writes (headings, rules; two
  // are a mark of fourier's, a peak close to no atom). A run that refuses one
  // writes no such line in the listing it leaves either.
  std::vector<std::string> extremes{};
  // Set where the target is read by columns (a reflection file in a fixed
  // format): each line is also cut just before each of its fields but the
  // first, which the read pads with blanks, and the run must end as the run
  // of the same line with the fields cut off written 0 does, with the same
  // outputs.
  bool short_lines = false;
  // Lines whose numbers the program takes as part of a text, as written (a
  // command for a viewer, a space-group symbol): they match `spelled`, and
  // the sweeps of signed exponents and of plus signs leave them as they are.
  std::string spelled{};
  // The width that the lines may not pass (SHELX's 80 columns), 0 when their format sets none.
  std::size_t width = 0;
  // Set where the target is read by columns throughout, as short_lines sets
  // it: a tab there is refused, naming its line, since the columns it would
  // stand for are none that the file can say.
  bool by_columns = false;
  // Lines of a file read by words whose numbers stand in columns of their own
  // (the three columns after "! INSTRM:"), as every line of a file read by
  // columns: a plus sign before a number takes the place of the blank before it.
  std::string columns{};
};

std::ostream& operator<<(std::ostream& out, const Sweep_Case& c) { return out << c.name; }

// A text of one input file replaced by another.
struct Edit {
  std::string file, from, to;
};

// A number field: its line (from 1) and its columns [first, last).
struct Field {
  int line;
  std::size_t first, last;
};

const std::string Partial_Number = "1.2.3";
const char* const Values[] = {"NaN", "-1", "2147483647", "1e308", "abc", "1.2.3"};

// The infinities as a user may write them, swept like the values above: no
// reader may take them for a physical quantity.
const char* const Infinities[] = {"Inf", "-Inf"};

// The seconds after which a run is taken for a hang: the sanitizers' build
// runs the programs many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int Run_Seconds = 120;
#else
constexpr int Run_Seconds = 30;
#endif

// A number glued to a slash with more after it, which a list-directed read
// would end at the slash: like 1.2.3, no value of any field.
const char* const Glued_Slash = "1/0";

// A real that is not whole, written where a whole number is read.
const char* const Fraction = "1.5";

// The mark of a run whose field's line is cut just before the field, and of
// the run of the same line with that field and those after it written 0.
const char* const Cut_Line = "<cut>";
const char* const Zeroed_Line = "<zeros>";

// The extremes of the rows that sweep them: below the smallest normal real,
// at the largest, a number of more digits than the columns of most listings
// hold (written with a signed exponent), and one past the largest integer.
const std::vector<std::string> Extremes = {"1e-45", "3.4e38", "1E+5", "2147483648"};

// The exponent that a real written with a point takes in the second sweep, as
// most programs write their numbers: the same number.
const std::string Signed_Exponent = "E+00";

bool word_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The first line of a text with a run of three asterisks or more (a number too wide for its
// field; two are a mark of fourier's, a peak close to no atom) that is no line of the other text
// (the run of the input as given), nor of the input (an echo or a banner); empty for none.
std::string asterisk_line(const std::string& text, const std::string& other, const std::string& input) {
  const std::vector<std::string> known = lines_of(other);
  for (const std::string& line : lines_of(text)) {
    if (line.find("***") == std::string::npos) continue;
    if (std::find(known.begin(), known.end(), line) != known.end()) continue;
    const std::size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
    if (input.find(line.substr(first, last - first + 1)) != std::string::npos) continue;
    return line.substr(0, 160);
  }
  return {};
}

// The numbers standing alone on the lines of a text: not part of a word
// ("Pb2+", "P21", "x1"), of a fraction ("1/2") or of a file name.
std::vector<Field> number_fields(const std::string& text, const std::string& skip, const std::vector<int>& titles) {
  static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?)");
  const std::regex skipped(skip, std::regex::icase);
  std::vector<Field> fields;
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (std::regex_search(line, skipped, std::regex_constants::match_continuous)) continue;
    if (std::find(titles.begin(), titles.end(), static_cast<int>(i + 1)) != titles.end()) continue;
    for (auto m = std::sregex_iterator(line.begin(), line.end(), number); m != std::sregex_iterator(); ++m) {
      const std::size_t first = static_cast<std::size_t>(m->position()), last = first + m->length();
      const char before = first > 0 ? line[first - 1] : ' ', after = last < line.size() ? line[last] : ' ';
      if (word_character(before) || word_character(after) || std::string("./\\").find(before) != std::string::npos ||
          std::string("./\\").find(after) != std::string::npos)
        continue;
      fields.push_back({static_cast<int>(i + 1), first, last});
    }
  }
  return fields;
}

std::string with_field(const std::string& text, const Field& f, const std::string& value,
                       const std::vector<Field>& fields = {}) {
  std::vector<std::string> lines = lines_of(text);
  std::string& line = lines[static_cast<std::size_t>(f.line - 1)];
  if (value == Cut_Line) {
    line.erase(f.first);
  } else if (value == Zeroed_Line) {
    for (const Field& g : fields)
      if (g.line == f.line && g.first >= f.first)
        line.replace(g.first, g.last - g.first, std::string(g.last - g.first - 1, ' ') + "0");
  } else {
    line.replace(f.first, f.last - f.first, value);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The first line of a text that is not the line of the other text at its place.
std::string first_difference(const std::string& text, const std::string& other) {
  const std::vector<std::string> a = lines_of(text), b = lines_of(other);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) return i < a.size() ? a[i] : "(the end)";
  return {};
}

// The first non-finite number a text shows ("NaN", "Infinity", "-Inf", any
// case), standing alone, on a line that is no copy of a line of the input
// (an echo of the input is no result); empty when there is none.
std::string non_finite_word(const std::string& text, const std::string& input) {
  std::string results;
  for (const std::string& line : lines_of(text)) {
    const std::size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
    const std::string core = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    if (core.empty() || input.find(core) == std::string::npos) results += line + "\n";
  }
  const std::string& kept = results;
  std::string lower(kept);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"nan", "inf"}) {
    for (std::size_t p = lower.find(word); p != std::string::npos; p = lower.find(word, p + 1)) {
      std::size_t end = p + 3;
      if (std::string_view(word) == "inf" && lower.compare(p, 8, "infinity") == 0) end = p + 8;
      const bool alone = (p == 0 || !std::isalpha(static_cast<unsigned char>(lower[p - 1]))) &&
                         (end >= lower.size() || !std::isalpha(static_cast<unsigned char>(lower[end])));
      if (alone) {
        const std::size_t from = lower.rfind('\n', p) == std::string::npos ? 0 : lower.rfind('\n', p) + 1;
        return kept.substr(from, std::min<std::size_t>(kept.find('\n', p) - from, 160));
      }
    }
  }
  return {};
}

// Runs a program in a folder, its standard output and error into one file,
// its HOME the folder and no QUARVEL or DISPLAY, stopped after the seconds;
// its exit status (124 for a hang, 128 + the signal for a crash).
int run_in(const fs::path& folder, const std::string& program, const std::vector<std::string>& args,
           const std::string& output, int seconds) {
  return suite_testing::run_program(program, args,
                                    {.output = output, .unset = {"QUARVEL", "DISPLAY"},
                                     .set = {"HOME=" + folder.string()}, .timeout_seconds = seconds,
                                     .directory = folder.string(), .errors_to_output = true});
}

// A text without the lines that tell the date or the time of a run, or the time it took
// (a stamp such as "01/01/27 18:13:28" among them).
std::string without_clock_lines(const std::string& text) {
  static const std::regex clock("date|time|seconds|minutes|\\b\\d{1,2}:\\d{2}:\\d{2}\\b", std::regex::icase);
  std::string kept;
  for (const std::string& line : lines_of(text))
    if (!std::regex_search(line, clock)) kept += line + "\n";
  return kept;
}

// The files a run wrote in its folder (an input it rewrote among them), without their clock lines.
std::map<std::string, std::string> outputs_of(const fs::path& folder, const std::map<std::string, std::string>& inputs) {
  std::map<std::string, std::string> outputs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::string contents = suite_testing::read_file(entry.path());
    const auto input = inputs.find(name);
    if (name != ".console" && (input == inputs.end() || input->second != contents))
      outputs[name] = without_clock_lines(contents);
  }
  return outputs;
}

bool ends_with_any(const std::string& name, const std::vector<std::string>& suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& s) {
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
  });
}

// True when what a refused run said names the field: its text or its value
// (as the program writes it back, "2.14748365E+09" for 2147483647), its line
// ("line 7", "line:   7") or the keyword of its line.
bool names_field(const std::string& said, const std::string& line, int line_number, const std::string& value) {
  std::string upper(said);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
  std::string upper_value(value);
  std::transform(upper_value.begin(), upper_value.end(), upper_value.begin(), [](unsigned char ch) { return std::toupper(ch); });
  if (upper.find(upper_value) != std::string::npos) return true;
  if (std::regex_search(upper, std::regex("LINE[: ]*" + std::to_string(line_number) + "([^0-9]|$)"))) return true;
  std::string keyword = line.substr(0, line.find_first_of(" \t", line.find_first_not_of(" \t")));
  keyword.erase(0, keyword.find_first_not_of(" \t"));
  std::transform(keyword.begin(), keyword.end(), keyword.begin(), [](unsigned char ch) { return std::toupper(ch); });
  if (keyword.size() >= 2 && std::isalpha(static_cast<unsigned char>(keyword[0])) &&
      upper.find(keyword) != std::string::npos)
    return true;
  char* end = nullptr;
  const double x = std::strtod(value.c_str(), &end);
  if (*end != '\0' || !std::isfinite(x)) return false;
  static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?)");
  for (auto m = std::sregex_iterator(said.begin(), said.end(), number); m != std::sregex_iterator(); ++m) {
    const double y = std::strtod(m->str().c_str(), nullptr);
    if (std::abs(y - x) <= 1.0e-6 * std::abs(x)) return true;
  }
  return false;
}

// What is wrong with one run, or empty when it is sound; `as_given`, the
// outputs of the run of the input as given, `original` that input and
// `fields` its number fields.
std::string judge_run(const Sweep_Case& c, const fs::path& folder, const std::map<std::string, std::string>& inputs,
                      const std::map<std::string, std::string>& as_given, const Field& f, const std::string& value,
                      const std::string& line, int status, const std::map<std::string, std::string>& original,
                      const std::vector<Field>& fields) {
  const std::string console = suite_testing::read_file(folder / ".console");
  const auto fault = [&](const std::string& what) {
    return what + "\n  " + c.target + " line " + std::to_string(f.line) + " column " + std::to_string(f.first + 1) +
           ": " + line + "\n  console: " +
           console.substr(console.size() > 1500 ? console.size() - 1500 : 0);
  };
  if (status == 124 || status == 137) return fault("hangs");
  if (status >= 128 || status < 0) return fault("crashes (status " + std::to_string(status) + ")");
  if (console.find("runtime error:") != std::string::npos || console.find("Sanitizer") != std::string::npos)
    return fault("a sanitizer reports a fault");
  if (value == Cut_Line) {
    // the outputs of the same line with the fields cut off written 0, run in a folder of its own
    const fs::path zeroed = folder.string() + "_zeros";
    fs::create_directories(zeroed);
    std::map<std::string, std::string> given = original;
    given[c.target] = with_field(original.at(c.target), f, Zeroed_Line, fields);
    for (const auto& [name, contents] : given) std::ofstream(zeroed / name, std::ios::binary) << contents;
    const int zeroed_status = run_in(zeroed, c.program, c.args, (zeroed / ".console").string(), Run_Seconds);
    const std::map<std::string, std::string> expected = outputs_of(zeroed, given), outputs = outputs_of(folder, inputs);
    std::error_code ignored;
    fs::remove_all(zeroed, ignored);
    if (status != zeroed_status)
      return fault("ends with status " + std::to_string(status) + " on its line cut before the field, " +
                   std::to_string(zeroed_status) + " on the line with the fields cut off written 0");
    for (const auto& [name, contents] : expected)
      if (!outputs.count(name) || outputs.at(name) != contents)
        return fault("writes " + name + " otherwise than for the line with the fields cut off written 0" +
                     (outputs.count(name) ? ": " + first_difference(outputs.at(name), contents) : std::string()));
    if (outputs.size() != expected.size()) return fault("writes other files than for the line with the zeros");
    return {};
  }
  if (!c.unread.empty() &&
      std::regex_search(line.substr(0, f.first) + "<>" + line.substr(f.last), std::regex(c.unread))) {
    if (status != 0) return fault("refuses a field it does not read");
    const std::map<std::string, std::string> outputs = outputs_of(folder, inputs);
    for (const auto& [name, contents] : as_given)
      if (!outputs.count(name) || outputs.at(name) != contents)
        return fault("writes " + name + " otherwise for a field it does not read" +
                     (outputs.count(name) ? ": " + first_difference(outputs.at(name), contents) : std::string()));
    if (outputs.size() != as_given.size()) return fault("writes other files for a field it does not read");
    return {};
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == ".console") continue;
    const auto input = inputs.find(name);
    const std::string contents = suite_testing::read_file(entry.path());
    if (input != inputs.end() && input->second == contents) continue;
    if (input != inputs.end() && status != 0) return fault("a refused run changes its input " + name);
    if (status == 0) {
      if (contents.find('\0') != std::string::npos) continue;
      if (const std::string bad = non_finite_word(contents, inputs.at(c.target)); !bad.empty())
        return fault("ends well but writes a non-finite number in " + name + ": " + bad);
      if (!c.extremes.empty())
        if (const auto given = as_given.find(name); given != as_given.end())
          if (const std::string bad = asterisk_line(without_clock_lines(contents), given->second, inputs.at(c.target));
              !bad.empty())
            return fault("ends well but writes a number too wide for its field in " + name + ": " + bad);
    } else if (!ends_with_any(name, c.listings) && input == inputs.end()) {
      left.push_back(name);
    } else if (!c.extremes.empty() && input == inputs.end()) {
      // the listing of a refused run says why in numbers that fit too
      const auto given = as_given.find(name);
      if (const std::string bad = asterisk_line(without_clock_lines(contents),
                                                given == as_given.end() ? std::string() : given->second,
                                                inputs.at(c.target));
          !bad.empty())
        return fault("refuses but writes a number too wide for its field in its listing " + name + ": " + bad);
    }
  }
  // A number that only part of can be read is no value of any field: taking it is taking a part of it.
  const bool bare_mark = std::find(c.bare_marks.begin(), c.bare_marks.end(), value) != c.bare_marks.end();
  if (status == 0 && (value == Partial_Number || value == Glued_Slash || bare_mark) && c.partial_refused &&
      (c.labels.empty() || !std::regex_search(line.substr(0, f.first), std::regex(c.labels, std::regex::icase))))
    return fault("ends well on a number written " + value);
  if (status == 0 && value == Fraction && !c.whole.empty() &&
      std::regex_search(line.substr(0, f.first), std::regex(c.whole, std::regex::icase)))
    return fault("ends well on a whole number written " + value);
  if (status == 0) return {};
  if (!left.empty()) {
    std::string names;
    for (const std::string& n : left) names += " " + n;
    return fault("a refused run leaves" + names);
  }
  std::string said = console;
  for (const auto& entry : fs::directory_iterator(folder))
    if (ends_with_any(entry.path().filename().string(), c.listings)) said += suite_testing::read_file(entry.path());
  if (c.reader_heading.empty()) {
    if (!names_field(said, line, f.line, value)) return fault("refuses without naming the field");
    return {};
  }
  if (said.find(c.reader_heading) == std::string::npos) return {};
  if (said.find(c.target) == std::string::npos) return fault("refuses without naming the file");
  static const std::regex layout("Please check your input file at line|ends before its line");
  if (!names_field(said, line, f.line, value) && !std::regex_search(said, layout))
    return fault("refuses without naming the field");
  return {};
}

// Runs a case's program on the inputs in a new folder: true, with the files
// the run wrote in outputs, when it ends well.
::testing::AssertionResult run_to_a_good_end(const Sweep_Case& c, const std::map<std::string, std::string>& inputs,
                                              const fs::path& folder, std::map<std::string, std::string>& outputs) {
  fs::create_directories(folder);
  for (const auto& [name, contents] : inputs) std::ofstream(folder / name, std::ios::binary) << contents;
  if (run_in(folder, c.program, c.args, (folder / ".console").string(), 2 * Run_Seconds) != 0)
    return ::testing::AssertionFailure() << suite_testing::read_file(folder / ".console");
  outputs = outputs_of(folder, inputs);
  return ::testing::AssertionSuccess();
}

class Number_Fields : public ::testing::TestWithParam<Sweep_Case> {};

TEST_P(Number_Fields, EachValueIsRefusedNamingItsFieldOrGivesFiniteResults) {
  const Sweep_Case& c = GetParam();
  std::map<std::string, std::string> inputs;
  for (const fs::path& file : c.files) inputs[file.filename().string()] = suite_testing::read_file(file);
  ASSERT_TRUE(inputs.count(c.target)) << c.target;
  const std::string text = inputs[c.target];
  const std::vector<Field> fields = number_fields(text, c.skip, c.titles);
  ASSERT_FALSE(fields.empty()) << c.target;
  const std::vector<std::string> lines = lines_of(text);

  struct Run {
    Field field;
    std::string value;
  };
  std::vector<Run> runs;
  for (const Field& f : fields)
    for (const char* v : Values) runs.push_back({f, v});
  for (const Field& f : fields) runs.push_back({f, Glued_Slash});
  for (const Field& f : fields)
    for (const char* v : Infinities) runs.push_back({f, v});
  for (const Field& f : fields)
    for (const std::string& v : c.bare_marks) runs.push_back({f, v});
  for (const Field& f : fields)
    for (const std::string& v : c.extremes) runs.push_back({f, v});
  if (c.short_lines)
    for (std::size_t k = 1; k < fields.size(); ++k)
      if (fields[k].line == fields[k - 1].line) runs.push_back({fields[k], Cut_Line});
  if (!c.whole.empty())
    for (const Field& f : fields)
      if (std::regex_search(lines[static_cast<std::size_t>(f.line - 1)].substr(0, f.first),
                            std::regex(c.whole, std::regex::icase)))
        runs.push_back({f, Fraction});
  EXPECT_TRUE(c.whole.empty() || std::any_of(runs.begin(), runs.end(), [](const Run& r) { return r.value == Fraction; }))
      << "no field's line matches " << c.whole;
  const fs::path base = suite_testing::scratch_path();
  std::map<std::string, std::string> as_given;
  // The input as it is runs to a good end: the sweep checks refusals of its changes, not of the input.
  ASSERT_TRUE(run_to_a_good_end(c, inputs, base / "as_given", as_given));
  std::vector<std::string> faults(runs.size());
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t k = next++; k < runs.size(); k = next++) {
      const Run& r = runs[k];
      const fs::path folder = base / ("run" + std::to_string(k));
      fs::create_directories(folder);
      std::map<std::string, std::string> given = inputs;
      given[c.target] = with_field(text, r.field, r.value);
      for (const auto& [name, contents] : given) std::ofstream(folder / name, std::ios::binary) << contents;
      const int status = run_in(folder, c.program, c.args, (folder / ".console").string(), Run_Seconds);
      faults[k] = judge_run(c, folder, given, as_given, r.field, r.value, lines[static_cast<std::size_t>(r.field.line - 1)],
                            status, inputs, fields);
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  };
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u);
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  int failed = 0;
  for (std::size_t k = 0; k < runs.size(); ++k)
    if (!faults[k].empty() && ++failed <= 25)
      ADD_FAILURE() << c.program << " with " << runs[k].value << ": " << faults[k];
  EXPECT_EQ(failed, 0) << "of " << runs.size() << " runs";
}

// A text with each run of blanks made one blank.
std::string single_blanks(const std::string& text) {
  static const std::regex blanks(" +");
  return std::regex_replace(text, blanks, " ");
}

// Every field of the target written with a point, written again with a
// signed exponent ("0.18820E+00"), is the number it was: the run ends well
// and writes what the input as given writes, its echoes of the fields apart
// and blanks aligning columns taken as one. The exponent lengthens the line,
// but in a file whose lines keep their width (read by columns, or of a width
// that their format bounds): there it takes the place of blanks before the
// field (one is kept, but in a file read by columns), and a field without
// enough of them stays as it is.
TEST_P(Number_Fields, SignedExponentsReadAsTheNumbersWithout) {
  const Sweep_Case& c = GetParam();
  std::map<std::string, std::string> inputs;
  for (const fs::path& file : c.files) inputs[file.filename().string()] = suite_testing::read_file(file);
  const std::string text = inputs[c.target];
  std::vector<std::string> lines = lines_of(text);
  const std::vector<Field> fields = number_fields(text, c.skip, c.titles);
  std::vector<std::string> numbers;
  // From the last field, so that the columns of the fields before it stay.
  for (auto f = fields.rbegin(); f != fields.rend(); ++f) {
    std::string& line = lines[static_cast<std::size_t>(f->line - 1)];
    const std::string number = line.substr(f->first, f->last - f->first);
    // a number in a text (an operator "0.5-Z") is none the program reads as such
    const bool alone = f->last == line.size() || std::string(" \t,").find(line[f->last]) != std::string::npos;
    if (!alone || number.find('.') == std::string::npos || number.find_first_of("eEdD") != std::string::npos ||
        (!c.spelled.empty() && std::regex_search(line, std::regex(c.spelled))))
      continue;
    const std::size_t blanks = f->first - line.find_last_not_of(' ', f->first - 1) - 1;
    // by columns, the field may take every blank before it
    const std::size_t kept_blanks = c.short_lines ? 0 : 1;
    const bool kept_width = c.short_lines || c.width > 0;
    const std::size_t room =
        kept_width && blanks > kept_blanks ? std::min(blanks - kept_blanks, Signed_Exponent.size()) : 0;
    if (kept_width && line.size() + Signed_Exponent.size() - room > std::max(c.width, line.size())) continue;
    line.replace(f->first - room, f->last - f->first + room, number + Signed_Exponent);
    numbers.push_back(number);
  }
  if (numbers.empty()) GTEST_SKIP() << "no field of " << c.target << " is written with a point";
  std::map<std::string, std::string> given = inputs;
  given[c.target].clear();
  for (const std::string& l : lines) given[c.target] += l + "\n";
  const fs::path base = suite_testing::scratch_path();
  std::map<std::string, std::string> as_given, outputs;
  // in folders of one name, which a program may write into its outputs
  ASSERT_TRUE(run_to_a_good_end(c, inputs, base / "as_given" / "run", as_given));
  ASSERT_TRUE(run_to_a_good_end(c, given, base / "signed" / "run", outputs))
      << "with its reals written so:\n" << given[c.target];
  // The fields as written read back as they were given, in both runs' outputs alike (a number
  // that a run writes so itself is no echo).
  for (auto* files : {&as_given, &outputs})
    for (auto& [name, contents] : *files) {
      for (const std::string& number : numbers) {
        const std::string written = number + Signed_Exponent;
        for (std::size_t at = contents.find(written); at != std::string::npos; at = contents.find(written, at + 1))
          contents.replace(at, written.size(), number);
      }
      contents = single_blanks(contents);
    }
  for (const auto& [name, contents] : as_given) {
    ASSERT_TRUE(outputs.count(name)) << name;
    EXPECT_EQ(first_difference(outputs.at(name), contents), "") << name;
  }
  EXPECT_EQ(outputs.size(), as_given.size());
}

// The target read with each of its lines indented by a tab, with a tab for
// the blank before each of its numbers, and with each of its numbers written
// with a plus sign before it ("+0.18738"), is the file it was: a tab is white
// space, as a blank is, and a plus sign the sign of a number. The run ends
// well and writes what the input as given writes, the echoes of the lines and
// of the numbers apart. A line read by columns keeps them: there the plus
// sign takes the place of the blank before its number (a number without one
// stays as it is), and a file read by columns throughout refuses a tab,
// naming the file and the line, as its fields are columns that a tab, as
// many blanks as each editor makes of it, does not keep.
TEST_P(Number_Fields, TabsAndPlusSignsReadAsTheFileWithout) {
  const Sweep_Case& c = GetParam();
  const bool by_columns = c.by_columns || c.short_lines;
  std::map<std::string, std::string> inputs;
  for (const fs::path& file : c.files) inputs[file.filename().string()] = suite_testing::read_file(file);
  const std::string text = inputs[c.target];
  std::vector<std::string> indented = lines_of(text), tabbed = indented, signed_lines = indented;
  for (std::string& line : indented)
    if (line.find_first_not_of(" \t") != std::string::npos) line = "\t" + line;
  std::vector<std::string> numbers;
  const std::vector<Field> fields = number_fields(text, c.skip, c.titles);
  // From the last field, so that the columns of the fields before it stay.
  for (auto f = fields.rbegin(); f != fields.rend(); ++f) {
    std::string& line = signed_lines[static_cast<std::size_t>(f->line - 1)];
    const bool blank_before = f->first > 0 && line[f->first - 1] == ' ';
    if (blank_before) tabbed[static_cast<std::size_t>(f->line - 1)][f->first - 1] = '\t';
    const std::string number = line.substr(f->first, f->last - f->first);
    if (number[0] == '-' || number[0] == '+' || (!c.spelled.empty() && std::regex_search(line, std::regex(c.spelled))))
      continue;
    const bool column_line = by_columns || (!c.columns.empty() && std::regex_search(line, std::regex(c.columns)));
    // In a line of a bounded width one blank stays before the number.
    if (column_line || (c.width > 0 && line.size() + 1 > c.width)) {
      if (!blank_before || (!column_line && (f->first < 2 || line[f->first - 2] != ' '))) continue;
      line[f->first - 1] = '+';
    } else {
      line.insert(f->first, "+");
    }
    numbers.push_back(number);
  }
  ASSERT_FALSE(numbers.empty()) << c.target;
  const fs::path base = suite_testing::scratch_path();
  const auto text_of = [](const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
  };
  if (by_columns) {
    for (const auto& [variant, lines] : {std::pair{"indented_by_tabs", indented}, std::pair{"tabs_between", tabbed}}) {
      SCOPED_TRACE(variant);
      const auto tab = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find('\t') != std::string::npos; });
      ASSERT_NE(tab, lines.end());
      const fs::path folder = base / variant / "run";
      fs::create_directories(folder);
      std::map<std::string, std::string> given = inputs;
      given[c.target] = text_of(lines);
      for (const auto& [name, contents] : given) std::ofstream(folder / name, std::ios::binary) << contents;
      const int status = run_in(folder, c.program, c.args, (folder / ".console").string(), Run_Seconds);
      std::string said = suite_testing::read_file(folder / ".console");
      for (const auto& entry : fs::directory_iterator(folder))
        if (ends_with_any(entry.path().filename().string(), c.listings)) said += suite_testing::read_file(entry.path());
      EXPECT_NE(status, 0) << said;
      EXPECT_NE(said.find(c.target), std::string::npos) << "no refusal naming " << c.target << ":\n" << said;
      // A tab among the fields of a line is named with the line; a file whose every line is
      // indented may be taken for a file of another layout.
      const std::string line_number = std::to_string(tab - lines.begin() + 1);
      if (std::string_view(variant) == "tabs_between") {
        EXPECT_TRUE(std::regex_search(said, std::regex("line[: ]*" + line_number + "\\b", std::regex::icase)) &&
                    std::regex_search(said, std::regex("\\btab\\b", std::regex::icase)))
            << "no refusal naming its line " << line_number << " and the tab:\n" << said;
      }
    }
  }
  // The texts of the lines without numbers (titles, comments), which a program may echo with the blanks before them.
  std::vector<std::string> texts;
  const std::regex skipped(c.skip, std::regex::icase);
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t first = lines[i].find_first_not_of(" \t");
    if (first != std::string::npos && lines[i].size() - first >= 8 &&
        (std::regex_search(lines[i], skipped, std::regex_constants::match_continuous) ||
         std::find(c.titles.begin(), c.titles.end(), static_cast<int>(i + 1)) != c.titles.end()))
      texts.push_back(lines[i].substr(first));
  }
  std::map<std::string, std::string> as_given;
  ASSERT_TRUE(run_to_a_good_end(c, inputs, base / "as_given" / "run", as_given));
  // The outputs with the numbers as written read back as given, tabs as
  // blanks and blanks aligning or indenting lines or their echoes taken as one or none.
  const auto same_words = [&](std::map<std::string, std::string> files) {
    for (auto& [name, contents] : files) {
      for (const std::string& number : numbers)
        for (std::size_t at = contents.find("+" + number); at != std::string::npos; at = contents.find("+" + number, at))
          contents.erase(at, 1);
      std::replace(contents.begin(), contents.end(), '\t', ' ');
      for (const std::string& echo : texts)
        for (std::size_t at = contents.find(echo); at != std::string::npos; at = contents.find(echo, at + 1)) {
          const std::size_t last = at == 0 ? std::string::npos : contents.find_last_not_of(' ', at - 1);
          if (last == std::string::npos || contents[last] == '\n') continue;
          contents.erase(last + 1, at - last - 1);
          at = last + 1;
        }
      std::string kept;
      for (const std::string& line : lines_of(single_blanks(contents)))
        kept += (line.starts_with(' ') ? line.substr(1) : line) + "\n";
      contents = kept;
    }
    return files;
  };
  const std::map<std::string, std::string> expected = same_words(as_given);
  std::vector<std::pair<std::string, std::vector<std::string>>> variants = {{"plus_signs", signed_lines}};
  if (!by_columns) {
    variants.emplace_back("indented_by_tabs", indented);
    variants.emplace_back("tabs_between", tabbed);
  }
  for (const auto& [variant, lines] : variants) {
    SCOPED_TRACE(variant);
    std::map<std::string, std::string> given = inputs, outputs;
    given[c.target] = text_of(lines);
    if (const auto run = run_to_a_good_end(c, given, base / variant / "run", outputs); !run) {
      ADD_FAILURE() << run.message() << "\n" << given[c.target];
      continue;
    }
    outputs = same_words(outputs);
    for (const auto& [name, contents] : expected) {
      const auto output = outputs.find(name);
      EXPECT_NE(output, outputs.end()) << name;
      if (output != outputs.end()) {
        EXPECT_EQ(first_difference(output->second, contents), "") << name;
      }
    }
    EXPECT_EQ(outputs.size(), expected.size());
  }
}

std::vector<Sweep_Case> sweep_cases() {
  const fs::path pbso4 = examples / "pbso4";
  // The control file's reader takes the values of a line and ignores what
  // follows them: the notes after "!" and after the flags of the NPATT line.
  const std::string control_notes = "(!|<-).*<>";
  // The CIF reader of pcrmake takes the cell, the symbol, the operators and
  // the atom sites, without the operators' numbers and the multiplicity
  // column of the sites; it has no use for the volume, Z and the counts of
  // the atom types.
  const std::string unread_cif_items = R"(^_cell_volume\s+<>|^_cell_formula_units_Z\s+<>|^\s*<>\s+\S*,)"
                                       R"(|Uiso\s+\S+\s+<>\s*$|^\s*[A-Z][a-z]?\s+<>\s*$)";
  return {
      {.name = "qvrun_neutron", .program = QVRUN_PROGRAM, .files = {fixtures / "qvrun/pbso4.pcr", pbso4 / "PBSO4.CWN"},
       .target = "pbso4.pcr", .args = {"pbso4"}, .listings = {".out", ".sum"}, .titles = {1},
       .reader_heading = "Error reading the PCR file:", .unread = control_notes, .bare_marks = {"-", ".", "+-1"},
       .extremes = Extremes},
      {.name = "qvrun_xray", .program = QVRUN_PROGRAM, .files = {fixtures / "qvrun/pbso4x.pcr", pbso4 / "PBSO4.XRA"},
       .target = "pbso4x.pcr", .args = {"pbso4x"}, .listings = {".out", ".sum"}, .titles = {1},
       .reader_heading = "Error reading the PCR file:", .unread = control_notes, .extremes = Extremes},
      {.name = "fourier", .program = FOURIER_PROGRAM,
       .files = {examples / "fourier" / "pbso4.inp", examples / "fourier" / "pbso4.fou"}, .target = "pbso4.inp",
       .args = {"pbso4.inp"}, .listings = {".fout"}, .whole = "^Scan\\s+$", .extremes = Extremes},
      // The reflection file of the same job, cut to its first reflections.
      {.name = "fourier_reflections", .program = FOURIER_PROGRAM,
       .files = {examples / "fourier" / "pbso4.inp", fixtures / "fourier" / "pbso4.fou"}, .target = "pbso4.fou",
       .args = {"pbso4.inp"}, .listings = {".fout"}, .skip = "^\\s*(!|#|TITLE|TITL|COMM|Phase)",
       .whole = "^\\s*(-?\\d+\\s+){0,2}$", .extremes = Extremes},
      {.name = "Corrinta", .program = CORRINTA_PROGRAM,
       .files = {examples / "reduction" / "pbso4.red", examples / "reduction" / "pbso4_all.hkl"},
       .target = "pbso4.red", .args = {"pbso4"}, .listings = {".out"}, .whole = "^HKL_T\\s+$",
       .extremes = Extremes},
      // The reflection file of the same job, cut to its first reflections: h k l F2 sigma in the
      // columns of (3i4,2f8.2), a line that ends before its last fields reading them as 0. A
      // line of text ends the data, and a run of fewer than three reflections keeps its three
      // outputs as they stand (empty), its own rule.
      {.name = "Corrinta_reflections", .program = CORRINTA_PROGRAM,
       .files = {examples / "reduction" / "pbso4.red", fixtures / "corrinta" / "pbso4_all.hkl"},
       .target = "pbso4_all.hkl", .args = {"pbso4"}, .listings = {".out", ".int", ".rej"},
       .bare_marks = {"-", ".", "+-1", "0x10"}, .whole = "^\\s*(-?\\d+\\s+){0,2}$", .extremes = Extremes,
       .short_lines = true},
      {.name = "celfind06", .program = CELFIND06_PROGRAM, .files = {examples / "indexing" / "pbso4.cfd"},
       .target = "pbso4.cfd", .args = {"pbso4.cfd"}, .listings = {".out"},
       .skip = "^\\s*(#|! DATA)", .extremes = Extremes, .columns = "^\\s*! INSTRM:"},
      {.name = "Modevec_computed", .program = MODEVEC_PROGRAM, .files = {examples / "irreps" / "lamno3.smb"},
       .target = "lamno3.smb", .args = {"lamno3"}, .listings = {".mvb"}, .skip = "^\\s*(!|#|TITLE)", .extremes = Extremes},
      {.name = "Modevec_given", .program = MODEVEC_PROGRAM,
       .files = {project / "tools/modevec/tests/data/p212121_given.smb"}, .target = "p212121_given.smb",
       .args = {"p212121_given"}, .listings = {".mvb"}, .skip = "^\\s*(!|#|TITLE)",
       .labels = "^(OPER|IRR|PHA)\\s+$", .extremes = Extremes, .spelled = "^SPGR"},
      {.name = "faults", .program = FAULTS_PROGRAM, .files = {fixtures / "zns.flts"},
       .target = "zns.flts", .args = {"zns.flts"}, .listings = {".out"}, .titles = {2},
       .labels = "^\\s*LAYER\\s+$"},
      {.name = "Thermex", .program = THERMEX_PROGRAM, .files = {fixtures / "pbso4_thermex.cfl"},
       .target = "pbso4_thermex.cfl", .args = {"pbso4_thermex"}, .listings = {".out"},
       .whole = "^TEMPARM\\s+\\S+\\s+\\S+\\s+$|^ALGOR_T\\s+(\\S+\\s+){0,3}$", .extremes = Extremes,
       .spelled = "^TDW_CMD"},
      {.name = "Radiog", .program = RADIOG_PROGRAM, .files = {fixtures / "cscl.cfl"}, .target = "cscl.cfl",
       .args = {"cscl"}, .listings = {"_pdf.out"}, .extremes = Extremes},
#ifdef LUMEO_PROGRAM
      // lumeo's command file of the doublet fit: the format of its pattern and the fit's range.
      {.name = "lumeo_doublet", .program = LUMEO_PROGRAM,
       .files = {examples / "pbso4" / "doublet.cmd", examples / "pbso4" / "PBSO4.XRA"}, .target = "doublet.cmd",
       .args = {"doublet.cmd"}, .listings = {"lumeo.log"}, .bare_marks = {"-", ".", "+-1", "0x10"}},
      // Its arithmetic on a pattern: a factor or offset whose result no float holds is refused.
      {.name = "lumeo_arithmetic", .program = LUMEO_PROGRAM,
       .files = {fixtures / "arithmetic.cmd", examples / "pbso4" / "PBSO4.XRA"}, .target = "arithmetic.cmd",
       .args = {"arithmetic.cmd"}, .listings = {"lumeo.log"}, .bare_marks = {"-", ".", "+-1", "0x10"},
       .extremes = Extremes},
#endif
      {.name = "Radiog_example", .program = RADIOG_PROGRAM, .files = {examples / "pdf" / "pbso4.cfl"},
       .target = "pbso4.cfl", .args = {"pbso4"}, .listings = {"_pdf.out"}, .extremes = Extremes},
      {.name = "Propscan_example", .program = PROPSCAN_PROGRAM, .files = {examples / "propagation" / "pbso4.sat"},
       .target = "pbso4.sat", .args = {"pbso4"}, .listings = {".kup"}, .extremes = Extremes},
      {.name = "Bodyfix_example", .program = BODYFIX_PROGRAM, .files = {examples / "rigidbody" / "so4.cfl"},
       .target = "so4.cfl", .args = {"so4"}, .listings = {".tpcr"},
       .whole = "^[A-Z]\\w*\\s+[A-Z][a-z]?\\s+(\\S+\\s+){3}(\\d+\\s+){0,2}$", .extremes = Extremes},
      {.name = "Propscan", .program = PROPSCAN_PROGRAM, .files = {fixtures / "satellites.sat"},
       .target = "satellites.sat", .args = {"satellites"}, .listings = {".kup"}, .extremes = Extremes},
      {.name = "Bodyfix", .program = BODYFIX_PROGRAM, .files = {fixtures / "water.cfl"}, .target = "water.cfl",
       .args = {"water"}, .listings = {".tpcr"}, .extremes = Extremes},
      {.name = "pcrmake", .program = PCRMAKE_PROGRAM, .files = {fixtures / "pbso4-start.cif"},
       .target = "pbso4-start.cif", .args = {"pbso4-start.cif"}, .listings = {}, .skip = "^\\s*(#|_symmetry_equiv|'|_chemical)",
       .unread = unread_cif_items, .bare_marks = {"0x10"}},
      // The fields of a numor's blocks: the headers, the instrument's integers and reals and the
      // counts (the block markers and the texts hold none, and the J4Q reader does not read the
      // S block, line 10).
      {.name = "Numfetch", .program = NUMFETCH_PROGRAM, .files = {fixtures / "numfetch" / "102601"},
       .target = "102601", .args = {"-ins", "J4Q", "-dir", ".", "-num", "102601", "-cod", "small"},
       .listings = {"numfetch.log"}, .skip = R"(^\s*(([A-Z])\2{9}|J4Q|PbSO4))", .titles = {10},
       .bare_marks = {"-", "."}, .by_columns = true},
      // Its readers take decimal numbers alone: a hexadecimal number, which a
      // reader of C would take, is refused as 1.2.3 is.
      {.name = "tabulon", .program = TABULON_PROGRAM, .files = {fixtures / "job.res"}, .target = "job.res",
       .args = {"job.res"}, .listings = {"tabulon.log"}, .bare_marks = {"0x10"}, .extremes = Extremes, .width = 80},
      // The cell with its standard deviations and the atoms of a keyword file.
      {.name = "tabulon_structure_example", .program = TABULON_PROGRAM,
       .files = {examples / "structure" / "pbso4.cfl"}, .target = "pbso4.cfl", .args = {"pbso4.cfl"},
       .listings = {"tabulon.log"}, .bare_marks = {"0x10"}, .extremes = Extremes},
      // The numbers that an archive copies from its CIF. It writes the
      // operators and the atom types of its own group and formula, and no
      // multiplicity of the sites: it reads none of the operators' numbers,
      // the counts of the atom types and the multiplicities (whose archive,
      // made in a folder of another name, is not compared with the one of
      // the CIF as given).
      {.name = "tabulon_archive", .program = TABULON_PROGRAM, .files = {fixtures / "pbso4-start.cif"},
       .target = "pbso4-start.cif", .args = {"create_archive", "pbso4-start.cif"}, .listings = {"tabulon.log"},
       .skip = "^\\s*(#|'|_chemical)", .labels = R"(^\s*$|^\s*[A-Z][a-z]?\s+$|Uiso\s+\S+\s+$)",
       .bare_marks = {"0x10"}, .extremes = Extremes},
  };
}

INSTANTIATE_TEST_SUITE_P(ConsolePrograms, Number_Fields, ::testing::ValuesIn(sweep_cases()),
                         [](const ::testing::TestParamInfo<Sweep_Case>& info) { return info.param.name; });

// ---------------------------------------------------------------- forms that must still read

// An input in the forms its format allows beside its numbers (a note after
// the values of a line, a header that begins with a number): run as it
// stands and with the variant's edits made, it ends well both times and
// writes the same, the edited lines echoed as they were written apart.
struct Still_Reads_Case {
  std::string name;
  std::string program;
  std::vector<fs::path> files;
  std::vector<std::string> args;
  std::vector<Edit> edits;    // made in both runs
  std::vector<Edit> variant;  // made in the second run
};

std::ostream& operator<<(std::ostream& out, const Still_Reads_Case& c) { return out << c.name; }

// The lines of a text with their trailing blanks removed.
std::string right_trimmed(const std::string& text) {
  std::string out;
  for (const std::string& line : lines_of(text)) out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  return out;
}

class Still_Reads : public ::testing::TestWithParam<Still_Reads_Case> {};

TEST_P(Still_Reads, AsTheInputWithoutTheFormsBesideItsNumbers) {
  const Still_Reads_Case& c = GetParam();
  const auto run = [&](const std::string& name, bool with_variant) {
    std::map<std::string, std::string> inputs;
    for (const fs::path& file : c.files) inputs[file.filename().string()] = suite_testing::read_file(file);
    std::vector<Edit> edits = c.edits;
    if (with_variant) edits.insert(edits.end(), c.variant.begin(), c.variant.end());
    for (const Edit& e : edits) {
      std::string& text = inputs[e.file];
      const std::size_t at = text.find(e.from);
      EXPECT_NE(at, std::string::npos) << e.file << ": " << e.from;
      if (at != std::string::npos) text.replace(at, e.from.size(), e.to);
    }
    const fs::path folder = suite_testing::scratch_path() / name;
    fs::create_directories(folder);
    for (const auto& [file, contents] : inputs) std::ofstream(folder / file, std::ios::binary) << contents;
    const int status = run_in(folder, c.program, c.args, (folder / ".console").string(), 2 * Run_Seconds);
    EXPECT_EQ(status, 0) << name << ": " << suite_testing::read_file(folder / ".console");
    std::map<std::string, std::string> outputs = outputs_of(folder, inputs);
    outputs[".console"] = without_clock_lines(suite_testing::read_file(folder / ".console"));
    for (auto& [file, contents] : outputs) {
      // An echo of an edited line is the line as written.
      if (with_variant)
        for (const Edit& e : c.variant)
          for (std::size_t at = contents.find(e.to); at != std::string::npos; at = contents.find(e.to, at + e.from.size()))
            contents.replace(at, e.to.size(), e.from);
      contents = right_trimmed(contents);
    }
    return outputs;
  };
  const std::map<std::string, std::string> plain = run("plain", false), variant = run("variant", true);
  ASSERT_EQ(variant.size(), plain.size());
  for (const auto& [file, contents] : plain) {
    ASSERT_TRUE(variant.count(file)) << file;
    EXPECT_EQ(first_difference(variant.at(file), contents), "") << file;
  }
}

std::vector<Still_Reads_Case> still_reads_cases() {
  const fs::path fourier = examples / "fourier";
  return {
      // A header of the reflection file that begins with a number, and notes
      // after the values of control and reflection lines.
      {.name = "fourier", .program = FOURIER_PROGRAM, .files = {fourier / "pbso4.inp", fourier / "pbso4.fou"},
       .args = {"pbso4.inp"}, .edits = {},
       .variant = {{"pbso4.fou", " Phase no.:   1 PbSO4", " Phase no.:   1 PbSO4\n198 reflections, lambda 1.909"},
                   {"pbso4.fou", "0.5942    180.0000", "0.5942    180.0000 ! the first"},
                   {"pbso4.inp", "0.16728   1.00000", "0.16728   1.00000 ! lead"},
                   {"pbso4.inp", "   90.0000   90.0000   90.0000", "   90.0000   90.0000   90.0000 ! orthorhombic"}}},
      // A note after the layer numbers of an explicit sequence.
      {.name = "faults", .program = FAULTS_PROGRAM, .files = {fixtures / "zns.flts"}, .args = {"zns.flts"},
       .edits = {{"zns.flts", " RECURSIVE\n INFINITE\n", " EXPLICIT\n SPECIFIC\n 1 2 1 2 1 2\n"}},
       .variant = {{"zns.flts", " 1 2 1 2 1 2\n", " 1 2 1 2 1 2 ! three cells\n"},
                   {"zns.flts", " Symm  -1\n", " Symm  -1 ! centric\n"}}},
      // Commas between the layer numbers of an explicit sequence, free format's separator.
      {.name = "faults_commas", .program = FAULTS_PROGRAM, .files = {fixtures / "zns.flts"}, .args = {"zns.flts"},
       .edits = {{"zns.flts", " RECURSIVE\n INFINITE\n", " EXPLICIT\n SPECIFIC\n 1 2 1 2 1 2\n"}},
       .variant = {{"zns.flts", " 1 2 1 2 1 2\n", " 1, 2, 1,2 ,1 2 ! three cells, no more\n"}}},
      // Notes after the values of a given irrep's matrix and of the block's header.
      {.name = "Modevec_given", .program = MODEVEC_PROGRAM, .files = {project / "tools/modevec/tests/data/p212121_given.smb"},
       .args = {"p212121_given"}, .edits = {},
       .variant = {{"p212121_given.smb", "LITTLE_GROUP 4  4  1 -1  1  1", "LITTLE_GROUP 4  4  1 -1  1  1 ! four irreps"},
                   {"p212121_given.smb", "IRR   3  -1", "IRR   3  -1 ! odd"}}},
      // Notes after the values of the control file's keyword lines.
      {.name = "Corrinta", .program = CORRINTA_PROGRAM,
       .files = {examples / "reduction" / "pbso4.red", examples / "reduction" / "pbso4_all.hkl"}, .args = {"pbso4"},
       .edits = {},
       .variant = {{"pbso4.red", "90.0000     90.0000     90.0000", "90.0000     90.0000     90.0000 ! orthorhombic"},
                   {"pbso4.red", "WAVE      0.80000", "WAVE      0.80000 ! D9"},
                   // a batch number and a note after the fields of a reflection line
                   {"pbso4_all.hkl", "   2  -4   1    7.25    0.38\n", "   2  -4   1    7.25    0.38   1 ! first\n"}}},
      // Notes after the values of an instruction line and of an observed line.
      {.name = "celfind06", .program = CELFIND06_PROGRAM, .files = {examples / "indexing" / "pbso4.cfd"},
       .args = {"pbso4.cfd"}, .edits = {},
       .variant = {{"pbso4.cfd", "  20   2   0   0   0   1   0   0   ", "  20   2   0   0   0   1   0   0 ! n"},
                   {"pbso4.cfd", "164.49898\n", "164.49898 ! the first line\n"}}},
      // Notes after the numbers of SHELX instructions.
      {.name = "tabulon", .program = TABULON_PROGRAM, .files = {fixtures / "job.res"}, .args = {"job.res"}, .edits = {},
       .variant = {{"job.res", "101.234  90.000\n", "101.234  90.000 ! monoclinic\n"},
                   {"job.res", "UNIT 8 16 8\n", "UNIT 8 16 8 ! the contents\n"},
                   {"job.res", "FVAR       0.54321\n", "FVAR       0.54321 ! scale\n"}}},
      // A tab between the values of SHELX instructions and atom lines, and of keyword lines.
      {.name = "tabulon_tabs", .program = TABULON_PROGRAM, .files = {fixtures / "job.res"}, .args = {"job.res"},
       .edits = {},
       .variant = {{"job.res", "ZERR    4.00   0.0005", "ZERR   \t4.00  \t0.0005"},
                   {"job.res", "C1    1    0.234567", "C1    1   \t0.234567"}}},
      {.name = "tabulon_structure_example_tabs", .program = TABULON_PROGRAM,
       .files = {examples / "structure" / "pbso4.cfl"}, .args = {"pbso4.cfl"}, .edits = {},
       .variant = {{"pbso4.cfl", "8.46685(12) 5.38953(8)", "8.46685(12)\t5.38953(8)"},
                   {"pbso4.cfl", "0.08081    0.02706", "0.08081   \t0.02706"}}},
      // A header line of the observed pattern that begins with a number.
      {.name = "qvrun_free_format_data", .program = QVRUN_PROGRAM,
       .files = {fixtures / "qvrun/pbso4f.pcr", fixtures / "qvrun/pbso4f.dat"}, .args = {"pbso4f"}, .edits = {},
       .variant = {{"pbso4f.dat", "PbSO4, D1A 1.909 A: the first", "1992 round robin, PbSO4, D1A 1.909 A: the first"}}},
      // Notes after the values of the keyword lines of Radiog and Thermex.
      {.name = "Radiog", .program = RADIOG_PROGRAM, .files = {fixtures / "cscl.cfl"}, .args = {"cscl"}, .edits = {},
       .variant = {{"cscl.cfl", "PDF_RANGE 0.1 0.05 6.0\n", "PDF_RANGE 0.1 0.05 6.0 ! r in A\n"},
                   {"cscl.cfl", "90 90 90\n", "90 90 90 ! cubic\n"},
                   {"cscl.cfl", "0.0 0.0 0.0 0.5 0.0208333\n", "0.0 0.0 0.0 0.5 0.0208333 ! caesium\n"},
                   // A tab between values is a blank.
                   {"cscl.cfl", "CELL 4.12 4.12 4.12 90 90 90", "CELL\t4.12\t4.12 4.12\t90 90 90"},
                   {"cscl.cfl", "ATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333", "ATOM\tCl\tCl\t0.5 0.5\t0.5 0.5\t0.0208333"},
                   {"cscl.cfl", "PDF_RANGE 0.1 0.05", "PDF_RANGE\t0.1\t0.05"}}},
      {.name = "Thermex", .program = THERMEX_PROGRAM, .files = {fixtures / "pbso4_thermex.cfl"},
       .args = {"pbso4_thermex"}, .edits = {},
       .variant = {{"pbso4_thermex.cfl", "90.0  90.0  90.0\n", "90.0  90.0  90.0 ! orthorhombic\n"},
                   {"pbso4_thermex.cfl", "0.16700  1.40  0.5\n", "0.16700  1.40  0.5 ! lead\n"},
                   {"pbso4_thermex.cfl", "DMAX  3.4\n", "DMAX  3.4 ! A\n"},
                   {"pbso4_thermex.cfl", "TEMPARM   100.0  0.75  3\n", "TEMPARM   100.0  0.75  3 ! cooling\n"},
                   // A tab between values is a blank.
                   {"pbso4_thermex.cfl", "Cell  8.480  5.398", "Cell\t8.480\t5.398"},
                   {"pbso4_thermex.cfl", "Atom  Pb    PB+2    0.18820  0.25000", "Atom\tPb\tPB+2\t0.18820\t0.25000"},
                   {"pbso4_thermex.cfl", "TEMPARM   100.0  0.75", "TEMPARM\t100.0\t0.75"},
                   {"pbso4_thermex.cfl", "DFIX  1.4674  0.005  S  O1_1.455", "DFIX\t1.4674\t0.005\tS\tO1_1.455"}}},
      // Notes after the cell and the frame points of a rigid body.
      {.name = "Bodyfix", .program = BODYFIX_PROGRAM, .files = {examples / "rigidbody" / "so4.cfl"}, .args = {"so4"},
       .edits = {},
       .variant = {{"so4.cfl", "90.0  90.0  90.0", "90.0  90.0  90.0 ! the cell of PbSO4"},
                   {"so4.cfl", "0.06480 0.25000 0.68241\n", "0.06480 0.25000 0.68241 ! O1, O2 and S\n"}}},
  };
}

INSTANTIATE_TEST_SUITE_P(ConsolePrograms, Still_Reads, ::testing::ValuesIn(still_reads_cases()),
                         [](const ::testing::TestParamInfo<Still_Reads_Case>& info) { return info.param.name; });

}  // namespace
