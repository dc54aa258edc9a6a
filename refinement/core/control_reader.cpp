// The control-file reader: its entry, the file head, the job, file-name and
// output-flag lines, the tail, and the helpers of every reader source.
#include "control_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "cell_constraints.h"
#include "control_defaults.h"
#include "control_model.h"
#include "control_writer.h"
#include "control_reader_internal.h"
#include "latx_symmetry_tables.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "symmetry_constraints.h"
#include "work_arrays.h"

namespace control_reader {

// ------------------------------------------------------------------- helpers

namespace detail {

namespace {

// The records of the control file, kept as the first pass read them so that
// the reading proper, and its steps back, do not go to the file again; a
// file whose reading ended in an error (not at its end) is read on its unit.
struct Kept_Records {
  bool kept = false;
  std::string text;                    // the records one after another
  std::vector<std::size_t> ends;       // the end of each record in text
  std::size_t next = 0;                // the number of records taken
  bool at_end = false;                 // the last take met the end of the file
};
Kept_Records Records;

// Takes the records of the first pass (all_read: it read the whole file) or,
// without them, rewinds the unit for the reading proper.
void keep_records(bool all_read) {
  Records.kept = all_read;
  Records.next = 0;
  Records.at_end = false;
  if (!all_read) {
    Records.text.clear();
    Records.ends.clear();
    runtime_units::rewind(Pcr_Unit);
  }
}

}  // namespace

int next_record(int unit, std::string& record) {
  int status = runtime_iostat::iostat_ok;
  if (!Records.kept) {
    status = runtime_units::read_line(unit, record);
  } else if (Records.next >= Records.ends.size()) {
    record.clear();
    Records.at_end = true;
    return runtime_iostat::iostat_end;
  } else {
    const std::size_t from = Records.next == 0 ? 0 : Records.ends[Records.next - 1];
    record.assign(Records.text, from, Records.ends[Records.next] - from);
    ++Records.next;
  }
  std::replace(record.begin(), record.end(), '\t', ' ');
  return status;
}

namespace {

// A step back just after the end of the file was met stays there, as it does on the unit.
void back_record() {
  if (!Records.kept) {
    runtime_units::backspace(Pcr_Unit);
    return;
  }
  if (Records.at_end)
    Records.at_end = false;
  else if (Records.next > 0)
    --Records.next;
}

}  // namespace

void set_error(std::initializer_list<std::string> lines) {
  lsu::findfmt_error = 100;
  lsu::findfmt_messages = lsu::Message_Lines_Type{};
  for (const std::string& line : lines) add_error_line(line);
}

bool Missing_Data_File_Taken(int pattern, const std::string& name, const std::string& message) {
  if (Need_Data_Files) {
    set_error({message});
    return false;
  }
  Missing_Data_Files.push_back({pattern, name, message});
  return true;
}

void add_error_line(std::string_view line) {
  lsu::Message_Lines_Type& m = lsu::findfmt_messages;
  if (m.nlines >= static_cast<int>(m.lines.size())) return;
  m.lines[m.nlines++] = lsu::fit_width(line, Message_Width);
}

void add_line_number() {
  add_error_line(runtime_format::format_line("(a,i6,a)", " => Please check your input file at line: ",
                                             lsu::findfmt_line, " !"));
}

std::string value_word(std::string_view text, int n) {
  std::size_t at = 0;
  for (int k = 1;; ++k) {
    at = text.find_first_not_of(" \t,", at);
    if (at == std::string_view::npos) return {};
    const std::size_t end = std::min(text.find_first_of(" \t,", at), text.size());
    if (k == n) return std::string(text.substr(at, end - at));
    at = end;
  }
}

void add_origin_of(const void* item) {
  for (auto o = Item_Origins.rbegin(); o != Item_Origins.rend(); ++o)
    if (o->item == item) {
      add_error_line(runtime_format::format_line("(a,i0,a,i0)", " => The value was read at line: ", o->line,
                                                 ", field ", o->field));
      return;
    }
}

void same_origin(const void* model, const void* read) {
  for (auto o = Item_Origins.rbegin(); o != Item_Origins.rend(); ++o)
    if (o->item == read) {
      Item_Origin copy = *o;
      copy.item = model;
      Item_Origins.push_back(copy);
      return;
    }
}

void report_value(std::string_view message, std::string_view record, int line) {
  lsu::findfmt_messages = lsu::Message_Lines_Type{};
  add_error_line(message);
  add_error_line(" '" + lsu::trim(record) + "'");
  if (line > 0)
    add_error_line(runtime_format::format_line("(a,i6,a)", " => Please check your input file at line: ", line, " !"));
}

namespace {

// After the end of the file: a pattern of negative Ratio asks each phase for
// the U, V, W of Lambda2 (a line of values and one of codes), which a file
// without them runs out of lines for. Names the first phase that read them
// and the line they were taken from.
void lambda2_note() {
  namespace cm = control_model;
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    if (cm::Patterns(p).Ratio_Neg != 1) continue;
    for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
      const void* u = &cm::Phase_Patterns(k, p).Prof_Par(43);
      const auto o =
          std::find_if(Item_Origins.begin(), Item_Origins.end(), [u](const Item_Origin& i) { return i.item == u; });
      if (o == Item_Origins.end()) continue;
      add_error_line(runtime_format::format_line("(a,i0,a,i0,a,i0,a)", " => Pattern #", p, " has a negative Ratio: phase #",
                                                 k, " took from line ", o->line,
                                                 " the U, V, W of Lambda2 that the ratio asks for"));
      add_error_line(" => (\"!Additional U,V,W parameters for Lambda2\", values and codes after the asymmetry lines): "
                     "are they missing?");
      return;
    }
  }
}

}  // namespace

void complete_report() {
  if (lsu::findfmt_error == -1) {
    add_error_line(runtime_format::format_line("(a,i6)", " => The control file ends before its line: ",
                                               lsu::findfmt_line));
    lambda2_note();
  } else if (lsu::findfmt_messages.nlines == 0) {
    lsu::findfmt_err(Current_Line, 0);
    add_line_number();
  }
}

bool read_record(std::string& record) {
  std::string raw;
  if (next_record(Pcr_Unit, raw) != runtime_iostat::iostat_ok) return false;
  lsu::assign_text(record, raw);
  const int echo = control_model::Head.Debug_Unit;
  if (echo > 0) runtime_units::write_line(echo, lsu::trim(raw));
  lsu::inc_linenum(1);
  return true;
}

bool read_data_record(std::string& record, bool adjust, bool hash) {
  for (;;) {
    if (!read_record(record)) return false;
    const std::string adjusted = lsu::adjustl(record);
    if (adjusted[0] == '!' || (hash && adjusted[0] == '#')) continue;
    if (adjust) record = adjusted;
    return true;
  }
}

void step_back() {
  back_record();
  const int echo = control_model::Head.Debug_Unit;
  if (echo > 0) runtime_units::backspace(echo);
  lsu::inc_linenum(-1);
}

bool number_after(std::string_view text, std::string_view word, int& n) {
  const std::size_t k = text.find(word);
  if (k == std::string_view::npos || failed()) return false;
  int value = 0;
  if (read_values(lsu::trim(word) + " of a VARY or FIX line", text.substr(k + word.size()), text, 0, value) !=
      runtime_iostat::iostat_ok)
    return false;
  n = value;
  return true;
}

}  // namespace detail

namespace {

using namespace control_model;
using namespace detail;
namespace rf = run_files;
namespace rd = run_dimensions;
namespace wa = work_arrays;

// The control file of the values of Item_Origins.
std::string Origins_File;

constexpr std::string_view Chi2_Comment = "! Current global Chi2 (Bragg contrib.) = ";

// A file name of the control file exists.
bool file_exists(std::string_view name) { return runtime_units::inquire_file(lsu::trim(name)).exists; }

// Splits a file name at its first point into the name and the extension.
void split_extension(std::string_view text, std::string& name, std::string& extension) {
  const std::string t = lsu::trim(text);
  const std::size_t point = t.find('.');
  if (point == std::string::npos) {
    lsu::assign_text(name, t);
    lsu::assign_text(extension, "");
  } else {
    lsu::assign_text(name, t.substr(0, point));
    lsu::assign_text(extension, t.substr(point));
  }
}

// Refuses a file whose records are longer than the reader takes; the records
// read to the end of the file are kept for the reading proper. The file is
// read from its start: a job that ended early can leave the control file's
// unit connected where its reading stopped, and the next job's open of the
// same file keeps that position.
bool lines_fit() {
  std::string raw;
  int number = 0;
  bool fit = true;
  Records.text.clear();
  Records.ends.clear();
  runtime_units::rewind(Pcr_Unit);
  int status = runtime_iostat::iostat_ok;
  while (fit && (status = runtime_units::read_line(Pcr_Unit, raw)) == runtime_iostat::iostat_ok) {
    ++number;
    if (lsu::len_trim(raw) > Line_Width) {
      set_error({runtime_format::format_line("(a,i6,a,i3,a)", " => Line", number, " of the control file is longer than ",
                                             Line_Width, " characters")});
      fit = false;
    }
    Records.text += raw;
    Records.ends.push_back(Records.text.size());
  }
  keep_records(fit && status == runtime_iostat::iostat_end);
  return fit;
}

// ----------------------------------------------------------------- file head

// The values of a multi-pattern line: the words before its first word of
// text, a word that begins no number (a letter, "<", "!"; NaN and Inf are
// numbers), which begins a note such as "<- Flags for patterns"; the values
// not given then take their defaults. A word that begins as a number and
// does not read whole (1.2.3) is a value that cannot be read.
std::string given_values(const std::string& text) {
  const auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (separator(text[k]) || (k > 0 && !separator(text[k - 1]))) continue;
    const char c = text[k];
    const std::string head = lsu::l_case(text.substr(k, 3));
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || head == "nan" ||
          head == "inf"))
      return text.substr(0, k);
  }
  return text;
}

// The patterns (from 1 to n) whose value the values of a multi-pattern line
// do not give: those past its last value and those of a null value (",,"),
// which keep their defaults, as the values given keep theirs.
template <class T>
std::vector<int> values_left_out(const std::string& text, int n) {
  runtime_format::list_reader values(text, nullptr);
  std::vector<int> left_out;
  for (int p = 1; p <= n; ++p) {
    T value{};
    if (!runtime_format::get_item(values, value) || values.value_null) left_out.push_back(p);
  }
  return left_out;
}

// Pattern numbers as a text: "3", "2 and 3", "1, 2 and 3".
std::string pattern_list(const std::vector<int>& patterns) {
  std::string list;
  for (std::size_t k = 0; k < patterns.size(); ++k)
    list += (k == 0 ? "" : k + 1 == patterns.size() ? " and " : ", ") + std::to_string(patterns[k]);
  return list;
}

// The note of the listing on a line that leaves values out: "pattern 3: it
// takes 1.0", "patterns 2 and 3: each takes 1.0".
std::string left_out_note(int line, const char* keyword, const char* value, const std::vector<int>& patterns,
                          const char* taken) {
  const std::string list = pattern_list(patterns);
  return runtime_format::format_line("(a,i0,a)", " => Line ", line, " (") + keyword + ") gives no " + value +
         (patterns.size() == 1 ? " for pattern " + list + ": it takes " : " for patterns " + list + ": each takes ") +
         taken;
}

// A weight below 0, or weights of the refined patterns that are all 0 (no
// weight to share out between them), is refused with its field; false then.
bool weights_taken(const std::string& given, const std::string& line, int counter) {
  const int n = rd::NUM_PATT;
  std::vector<int> refined;
  for (int p = 1; p <= n; ++p) {
    if (Head.W_PAT(p) < 0.0f) {
      lsu::findfmt_error = 100;
      report_value(" => W_PAT line, pattern weight " + runtime_format::free_form(p) + " is " +
                       value_word(given, p) + ": a weight must be 0 or more",
                   line, counter);
      return false;
    }
    if (Head.Patt_Flag(p) != 0) refined.push_back(p);
  }
  if (refined.empty() || std::any_of(refined.begin(), refined.end(), [](int p) { return Head.W_PAT(p) > 0.0f; }))
    return true;
  lsu::findfmt_error = 100;
  report_value(std::string(" => W_PAT line, pattern weight") + (refined.size() == 1 ? " " : "s ") + pattern_list(refined) +
                   (refined.size() == 1 ? " is 0: the pattern refined must have a weight above 0"
                                        : " are all 0: one pattern refined at least must have a weight above 0"),
               line, counter);
  return false;
}

// Steps 2 to 4: title, head comments and the multi-pattern lines; the line
// counter gets the lines consumed.
bool read_file_head(int& counter) {
  std::string raw;
  const int status = next_record(Pcr_Unit, raw);
  lsu::assign_text(Head.Title, raw);
  Head.Debug_Pcr = contains(lsu::l_case(Head.Title), "print_pcr");
  Head.Debug_Unit = 0;
  if (Head.Debug_Pcr) {
    runtime_units::open_options options;
    options.status = "replace";
    if (runtime_units::open(Debug_Pcr_Unit, "debug_PCR.lst", options) == runtime_iostat::iostat_ok) {
      Head.Debug_Unit = Debug_Pcr_Unit;
      runtime_units::write_line(Debug_Pcr_Unit, lsu::trim(Head.Title));
    }
  }
  if (status != runtime_iostat::iostat_ok) {
    lsu::findfmt_error = -2;
    lsu::findfmt_messages = lsu::Message_Lines_Type{};
    add_error_line("  Error reading the *.PCR at the first line");
    return false;
  }
  std::string line(Line_Width, ' ');
  do {
    ++counter;
    if (!read_record(line)) {
      set_error({runtime_format::format_line("(a,i6)", " => The control file ends in its head, at line: ", counter)});
      return false;
    }
    line = lsu::adjustl(line);
    if (contains(line, Chi2_Comment)) {
      float chi2 = 0.0f;
      if (runtime_format::read_list(from_column(line, 42), chi2) == runtime_iostat::iostat_ok) Head.Chi2_Previous = chi2;
    }
  } while (line[0] == '!');
  if (line.compare(0, 5, "NPATT") != 0 && line.compare(0, 5, "npatt") != 0) {
    --counter;
    step_back();
    return true;
  }
  // The count and the flags are the values after "NPATT" in turn, however
  // blanks and tabs lay them out.
  std::string flag_values = from_column(line, 6);
  int n = 0;
  if (runtime_format::read_list(flag_values, n) != runtime_iostat::iostat_ok || n < 1 ||
      n > rd::Max_Patterns) {
    lsu::findfmt_error = 100;
    report_value(runtime_format::format_line("(a,i3,a)", " => The NPATT line must give a number of patterns from 1 to ",
                                             rd::Max_Patterns, " !"),
                 line, counter);
    return false;
  }
  rd::NUM_PATT = n;
  // A flag or weight that is not given takes its default, the others keeping
  // theirs; one that is given but cannot be read is an error.
  lsu::cutst(flag_values);
  Head.Patt_Flag.fill(1);
  const std::string flags_given = given_values(flag_values);
  if (read_values("NPATT line, pattern flags", flags_given, line, counter, std::span<int>(&Head.Patt_Flag(1), n)) ==
      runtime_iostat::iostat_bad_field)
    return false;
  if (const std::vector<int> left_out = values_left_out<int>(flags_given, n); !left_out.empty())
    Default_Notes.push_back(left_out_note(counter, "NPATT", "flag", left_out, "1 (refined)"));
  for (int p = 1; p <= n; ++p)
    if (Head.Patt_Flag(p) != 0 && Head.Patt_Flag(p) != 1) {
      lsu::findfmt_error = 100;
      report_value(" => NPATT line, pattern flag " + runtime_format::free_form(p) + " is " +
                       runtime_format::free_form(Head.Patt_Flag(p)) + ": it must be 1 (refined) or 0 (excluded)",
                   line, counter);
      return false;
    }
  if (!read_record(line)) {
    set_error({runtime_format::format_line("(a,i6)", " => The control file ends before its W_PAT line: ", counter + 1)});
    return false;
  }
  ++counter;
  // (the line indented by blanks or tabs is the same line)
  for (int p = 1; p <= n; ++p) Head.W_PAT(p) = 1.0f;
  const std::string weights_given = given_values(from_column(lsu::adjustl(line), 6));
  if (read_values("W_PAT line, pattern weights", weights_given, line, counter, std::span<float>(&Head.W_PAT(1), n)) ==
      runtime_iostat::iostat_bad_field)
    return false;
  if (const std::vector<int> left_out = values_left_out<float>(weights_given, n); !left_out.empty())
    Default_Notes.push_back(left_out_note(counter, "W_PAT", "weight", left_out, "1.0"));
  if (!weights_taken(weights_given, line, counter)) return false;
  Head.Single_Layout = false;
  return true;
}

// Step 5: the data file of a one-pattern file when none is named.
void ask_data_file() {
  std::string& name = rf::Data_File_Name(1);
  std::string& extension = rf::Data_File_Ext(1);
  if (!lsu::is_blank(name) || !Ask_Data_File) return;
  run_messages::Put_Message("==> Give the name of data file (yy for yy.dat)  ");
  run_messages::Put_Message("                           (yy.uxd, or yy.acq)  ");
  run_messages::Put_Message("                 (<cr> =" + lsu::trim(rf::codfil) + "): ");
  std::string answer(Line_Width, ' ');
  run_messages::Read_Answer(answer);
  if (lsu::is_blank(answer)) {
    lsu::assign_text(name, lsu::trim(rf::codfil));
    lsu::assign_text(extension, "");
  } else {
    split_extension(lsu::adjustl(answer), name, extension);
  }
}

// Step 8: the weights divided by their sum over the patterns refined; left
// as read, with a warning, when that sum is not positive.
void normalise_pattern_weights() {
  Head.W_PAT_In_File = std::vector<float>(&Head.W_PAT(1), &Head.W_PAT(1) + rd::NUM_PATT);
  double sum = 0.0;
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (Head.Patt_Flag(p) != 0) sum += Head.W_PAT(p);
  if (!(sum > 0.0) || !std::isfinite(sum)) {
    run_messages::Put_Message(" => Warning!: the refined patterns have no positive total weight (W_PAT): "
                              "the weights are used as read");
    return;
  }
  for (int p = 1; p <= rd::NUM_PATT; ++p) Head.W_PAT(p) = static_cast<float>(Head.W_PAT(p) / sum);
}

// ------------------------------------------------------------- job lines

bool one_pattern_layout() { return Head.Single_Layout && rd::NUM_PATT == 1; }

void set_shift_form(int p) {
  Pattern_Type& pat = Patterns(p);
  pat.Shift_Form_Flag = pat.Job == 1 || pat.Job == 3 || pat.Ilo == 3 || pat.Ilo == -2;
}

// J4: the WGHT lines of pattern p; the first coefficient defaults to d.
// Several lines may follow one another and the last one counts; when later
// patterns weight by WGHT lines too, pattern p takes just the next line, so
// that each pattern gets its own (the writer writes one line per pattern).
// False when a coefficient cannot be read.
bool read_weighting_lines(int p, float d, bool just_one = false) {
  std::string line(Line_Width, ' ');
  for (;;) {
    if (!read_record(line)) return true;
    if (line[0] == '!') continue;
    const std::string key = line.substr(0, 4);
    if (key != "WGHT" && key != "Wght" && key != "wght") {
      step_back();
      return true;
    }
    wa::Weighting_Record& w = wa::WGHT(p);
    std::string word(6, ' ');
    const int status = read_values("WGHT line, weighting coefficients", from_column(line, 5), line, lsu::findfmt_line,
                                   std::span<float>(&w.Wght_Coef(1), 6), word);
    if (status == runtime_iostat::iostat_bad_field) return false;
    if (status != runtime_iostat::iostat_ok) {
      w.Wght_Coef.fill(0.0f);
      w.Wght_Coef(1) = d;
      w.Wght_Coef(6) = 1.0f / 3.0f;
      w.Wght_Refine = false;
      run_messages::Put_Message(runtime_format::format_line(
          "(a,i0,a)", " => WARNING: the WGHT line at line ", lsu::findfmt_line,
          " of the control file lacks some of its six coefficients or its keyword:"));
      run_messages::Put_Message(" =>    '" + lsu::trim(line) + "'");
      run_messages::Put_Message(" =>    A WGHT line reads:  WGHT  c1 c2 c3 c4 c5 c6  refine   (or fixed)");
      run_messages::Put_Message(runtime_format::format_line(
          "(a,f4.2,a)", " =>    The default weights (", d, " 0 0 0 0 0.3333) are used and written back"));
    } else if (lsu::trim(word) == "refine") {
      w.Wght_Refine = true;
    }
    if (just_one) return true;
  }
}

bool read_job_lines() {
  Job_Options_Type& job = Job_Options;
  int opt = 0, aut = 0;
  if (one_pattern_layout()) {
    Pattern_Type& p1 = Patterns(1);
    if (!read_line("iiiiiiiiiiiiiiiiiii", p1.Job, p1.Npr, job.Nph, p1.Nba, p1.Nex, p1.Nsc, p1.Nor, job.Dum, p1.Iwg,
                   p1.Ilo, job.Ias, p1.Res, p1.Ste, job.Nre, job.Cry, p1.Uni, p1.Cor, opt, aut))
      return false;
    job.Dum_In_File = job.Dum;
    job.Ias_In_File = job.Ias;
    p1.Int_In_File = false;  // (the layout has no Int: its pattern is integrated by the job alone)
    p1.Npr_In_File = p1.Npr;
    p1.Ste_In_File = p1.Ste;
    job.Opt = opt == 1;
    job.Aut = aut == 1;
    same_origin(&job.Opt, &opt);
    if (p1.Uni == 10 && job.Cry == 0) job.Cry = 1;
    set_shift_form(1);
    if (p1.Iwg == 3 && !read_weighting_lines(1, 0.1f)) return false;
  } else {
    if (!read_line("iiiiiii", job.Nph, job.Dum, job.Ias, job.Nre, job.Cry, opt, aut)) return false;
    job.Dum_In_File = job.Dum;
    job.Ias_In_File = job.Ias;
    job.Opt = opt == 1;
    job.Aut = aut == 1;
    same_origin(&job.Opt, &opt);
    for (int p = 1; p <= rd::NUM_PATT; ++p) {
      Pattern_Type& pat = Patterns(p);
      int integrated = 0;
      if (!read_line("iiiiiiiiiiiiii", pat.Job, pat.Npr, pat.Nba, pat.Nex, pat.Nsc, pat.Nor, pat.Iwg, pat.Ilo, pat.Res,
                     pat.Ste, pat.Uni, pat.Cor, pat.Anm, integrated))
        return false;
      pat.Int = integrated != 0;
      pat.Int_In_File = pat.Int;
      pat.Npr_In_File = pat.Npr;
      pat.Ste_In_File = pat.Ste;
      set_shift_form(p);
    }
  }
  if (job.Nph < 0 || job.Nph > rd::NPHT) {
    set_error({runtime_format::format_line("(a,i11,a,i3)", " Number of phases:", job.Nph, " -> limited to:", rd::NPHT)});
    add_origin_of(&job.Nph);
    return false;
  }
  if (job.Cry > 0) Patterns(1).Int = true;
  if (iabs(job.Cry) == 3) wa::Allocate_Sa_Profile();
  if (!one_pattern_layout()) {
    int last = 0;
    for (int p = 1; p <= rd::NUM_PATT; ++p)
      if (Patterns(p).Iwg == 3) last = p;
    for (int p = 1; p <= rd::NUM_PATT; ++p)
      if (Patterns(p).Iwg == 3 && !read_weighting_lines(p, 0.2f, p != last)) return false;
  }
  return true;
}

// J5: the data file of every pattern of a multi-pattern file.
bool read_data_file_lines() {
  std::string line(Line_Width, ' ');
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    if (!read_data_record(line)) {
      set_error({runtime_format::format_line("(a,i3)", " Error reading the name of the data file of pattern ", p)});
      return false;
    }
    std::string& name = rf::Data_File_Name(p);
    std::string& extension = rf::Data_File_Ext(p);
    if (Shell_Switches.Sequential_Mode == 1 && !Shell_Switches.Multi_Pattern_Input) {
      Series_Given.Data_File(p) = lsu::trim(lsu::adjustl(line));
      name = rf::Data_File_Name(1);
      extension = rf::Data_File_Ext(1);
    } else if (contains(lsu::trim(line), ".")) {
      split_extension(line, name, extension);
    } else {
      lsu::assign_text(name, lsu::trim(line));
      lsu::assign_text(extension, file_exists(lsu::trim(name) + ".dat") ? ".dat" : ".int");
    }
    const std::string full = lsu::trim(name) + lsu::trim(extension);
    if (!file_exists(full) &&
        !Missing_Data_File_Taken(p, full, runtime_format::format_line("(a,a,a,i3)", " The data file: ", full,
                                                                     " does not exist! -> Pattern#", p)))
      return false;
  }
  return true;
}

// J6: counts cleared or corrected before the file names; the number of
// patterns whose resolution files are named.
int prepare_patterns() {
  Job_Options_Type& job = Job_Options;
  For_Each_Pattern([](Pattern_Type& pat) { pat.Nsc_Abs = iabs(pat.Nsc); });
  latx_symmetry_tables::set_spgr_info();
  int count = rd::NUM_PATT;
  if (job.Cry != 0) {
    rd::NUM_PATT = 1;
    For_Each_Pattern([](Pattern_Type& pat) { pat.Npr = pat.Nba = pat.Nex = pat.Res = pat.Ste = 0; });
    job.Dum = 0;
    count = 1;
  } else if (job.Dum == 3) {
    For_Each_Pattern([](Pattern_Type& pat) { pat.Excl_Margin = 1.0f; });
  }
  if (job.Nph == 0) job.Nph = 1;
  return count;
}

// J7: the resolution-file names.
bool read_resolution_file_names(int count) {
  std::string line(Line_Width, ' ');
  for (int p = 1; p <= count; ++p) {
    if (Patterns(p).Res == 0) continue;
    if (!read_data_record(line)) {
      set_error({runtime_format::format_line("(a,i3)", " Error reading the name of resolution file of pattern ", p)});
      return false;
    }
    lsu::assign_text(rf::Resolution_File_Name(p), lsu::trim(line));
    if (!file_exists(line)) {
      const std::string missing =
          runtime_format::format_line("(a,a,a,i3)", " The IRF file: ", lsu::trim(line), " does not exist! -> Pattern#", p);
      if (!Need_Resolution_Files) {
        Missing_Resolution_Files.push_back({p, missing});
        continue;
      }
      set_error({missing});
      add_origin_of(&Patterns(p).Res);
      return false;
    }
  }
  return true;
}

// Whether the reading goes on without the resolution file of pattern p.
bool resolution_missing(int p) {
  return std::any_of(Missing_Resolution_Files.begin(), Missing_Resolution_Files.end(),
                     [p](const Missing_Resolution_File& m) { return m.Pattern == p; });
}

// What the resolution file of pattern p gave goes to the pattern: the
// wavelengths, Cthm and Rpolarz when given; the range as given, 0 where it
// gives none (so that the range line then decides).
void take_resolution(int p) {
  const resolution_file::Resolution_Type& r = resolution_file::Resolution_Data(p);
  Pattern_Type& pat = Patterns(p);
  if (r.Irf_Lambda_Given) {
    pat.Lambda(1) = r.Lambda[0];
    pat.Lambda(2) = r.Lambda[1];
    pat.Lambda_Ratio(2) = r.Ratio;
  }
  if (r.Irf_Cthm_Given) pat.Cthm = r.Cthm;
  if (r.Irf_Rpolarz_Given) pat.Rpolarz = r.Rpolarz;
  pat.Thmin = r.Irf_Range_Given ? r.Thmin : 0.0f;
  pat.Step = r.Irf_Range_Given ? r.Step : 0.0f;
  pat.Thmax = r.Irf_Range_Given ? r.Thmax : 0.0f;
  pat.PSD = r.Irf_Psd_Given ? r.PSD : 0.0f;
  pat.Sent0 = 0.0f;
}

// J8: background and excluded-region counts checked, resolution files read.
bool check_patterns() {
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    Pattern_Type& pat = Patterns(p);
    pat.Nba_Sign = pat.Nba < 0 ? -1 : 1;
    pat.Nba = iabs(pat.Nba);
    if (pat.Nba >= rd::Max_Bck_Points + 1) {
      set_error({runtime_format::format_line_widened("(a,i4)", "         Number of backg. points/pattern:", pat.Nba),
                 runtime_format::format_line_widened("(a,i4)", " Maximum Number of backg. points/pattern:", rd::Max_Bck_Points),
                 " Too many background points "});
      add_origin_of(&pat.Nba);
      return false;
    }
    if (pat.Nex < 0) {
      set_error({runtime_format::format_line_widened("(a,i4)", "          Number of excl. regions/pattern: ", pat.Nex),
                 " A negative number of excluded regions (Nex): give 0 or the number of regions that follow "});
      add_origin_of(&pat.Nex);
      return false;
    }
    if (pat.Nex >= rd::Max_Excl_Regions + 1) {
      set_error(
          {runtime_format::format_line_widened("(a,i4)", "          Number of excl. regions/pattern: ", pat.Nex),
           runtime_format::format_line_widened("(a,i4)", "  Maximum number of excl. regions/pattern: ", rd::Max_Excl_Regions),
           " Too many excluded regions "});
      add_origin_of(&pat.Nex);
      return false;
    }
    if (pat.Res != 0 && resolution_missing(p)) {
      // nothing of the file: the lines of the control file stand as written,
      // the range too (no range of a resolution file to widen it)
      resolution_file::Resolution_Data(p) = {};
      resolution_file::Irf_Lists(p) = {};
      take_resolution(p);
    } else if (pat.Res != 0) {
      resolution_file::Read_Resolution_File(p, pat.Res);
      if (rf::Run_Error_Flag != 0) return false;
      take_resolution(p);
    } else {
      // no file: nothing of one read before for this pattern stays
      resolution_file::Resolution_Data(p) = {};
      resolution_file::Irf_Lists(p) = {};
    }
  }
  return true;
}

// J9: what follows the output flags of pattern p.
bool after_output_flags(int p) {
  Pattern_Type& pat = Patterns(p);
  if (pat.Res != 0 && pat.Ioc == 0) {
    Replaced_Integers.push_back(
        {[p]() -> int& { return Patterns(p).Ioc; }, pat.Ioc, 1, [p] { return Patterns(p).Res != 0; }});
    pat.Ioc = 1;
  }
  std::string& spr = Pattern_Inputs(p).Spr_File;
  if (pat.Ipr == -2) {
    std::string line(Line_Width, ' ');
    if (!read_data_record(line)) {
      set_error({runtime_format::format_line("(a,i3)", " Error reading the name of *.spr file of pattern ", p)});
      return false;
    }
    lsu::assign_text(spr, lsu::trim(line));
  } else if (pat.Ipr == -1) {
    lsu::assign_text(spr, lsu::trim(rf::codfil));
  }
  return true;
}

bool read_output_flags() {
  Job_Options_Type& job = Job_Options;
  if (one_pattern_layout()) {
    Pattern_Type& p1 = Patterns(1);
    if (!read_line("iiiiiiiiiiiiiiiii", p1.Ipr, p1.Ppl, p1.Ioc, job.Mat, job.Pcr, p1.Ls1, p1.Ls2, p1.Ls3, job.NLI,
                   p1.Prf, p1.Ins, job.Rpa, job.Sym, p1.Hkl, p1.Fou, job.Sho, p1.Ana))
      return false;
    p1.Ls2_In_File = p1.Ls2;
    if (!after_output_flags(1)) return false;
  } else {
    if (!read_line("iiiiii", job.Mat, job.Pcr, job.NLI, job.Rpa, job.Sym, job.Sho)) return false;
    for (int p = 1; p <= rd::NUM_PATT; ++p) {
      Pattern_Type& pat = Patterns(p);
      if (!read_line("iiiiiiiiiii", pat.Ipr, pat.Ppl, pat.Ioc, pat.Ls1, pat.Ls2, pat.Ls3, pat.Prf, pat.Ins, pat.Hkl,
                     pat.Fou, pat.Ana) ||
          !after_output_flags(p))
        return false;
      pat.Ls2_In_File = pat.Ls2;
    }
  }
  return true;
}

// J10 to J12: the output flags as the run mode, the job kind and sequential mode want them.
void settle_output_flags(std::optional<int> mode) {
  Job_Options_Type& job = Job_Options;
  if (mode && *mode == 1) {
    bool plotted = false;
    for (int p = 1; p <= rd::NUM_PATT; ++p) plotted = plotted || Patterns(p).Ls2 == 4;
    // -4 plots after every cycle as 4 does, and reads the stop-request file too.
    if (!plotted && Patterns(1).Ls2 != -4) Patterns(1).Ls2 = 4;
  }
  if (iabs(job.Cry) >= 2) {
    For_Each_Pattern([](Pattern_Type& pat) {
      pat.Ppl = pat.Ls1 = pat.Ls3 = pat.Ana = pat.Hkl = 0;
      pat.Ioc = 1;
    });
    job.Mat = job.Sho = 0;
    if (job.Cry == 4) {
      job.Nph = 1;
      int& j = Patterns(1).Job;
      j = j == 0 ? 2 : j == 1 ? 3 : j == 4 ? -4 : j;
    }
  }
  if (Shell_Switches.Sequential_Mode == 1) {
    Series_Given.Mat = job.Mat;
    Series_Given.Pcr = job.Pcr;
    Series_Given.Rpa = job.Rpa;
    Series_Given.Sym = job.Sym;
    Series_Given.Sho = job.Sho;
    for (int p = 1; p <= Max_Patterns; ++p) {
      const Pattern_Type& pat = Patterns(p);
      Series_Given.Pattern_Flags(p) = {pat.Ipr, pat.Ppl, pat.Ioc, pat.Ls1, pat.Ls3, pat.Hkl, pat.Fou, pat.Ana};
    }
    if (job.Rpa == -1 || job.Rpa == 0) job.Rpa = -2;
    job.Sym = 0;
    For_Each_Pattern([](Pattern_Type& pat) {
      pat.Ipr = pat.Ppl = pat.Ls1 = pat.Ls3 = pat.Hkl = pat.Fou = pat.Ana = 0;
      pat.Ioc = 1;
    });
    job.Mat = 0;
    job.Pcr = 1;
    job.Sho = 1;
  }
}

bool read_job_and_files(std::optional<int> mode) {
  if (!read_job_lines()) return false;
  if (!one_pattern_layout() && !read_data_file_lines()) return false;
  const int count = prepare_patterns();
  if (!read_resolution_file_names(count) || !check_patterns() || !read_output_flags()) return false;
  settle_output_flags(mode);
  return true;
}

// ------------------------------------------------------------------ the tail

// Steps 14 to 17: the plotted pattern and its range; false when the range
// line holds a value that cannot be read.
bool read_tail() {
  Job_Options_Type& job = Job_Options;
  job.Plot_Pattern = 1;
  Patterns(1).Plot_Min = Patterns(1).Thmin;
  Patterns(1).Plot_Max = Patterns(1).Thmax;
  std::string line(Line_Width, ' ');
  bool found = false;
  while (!found && read_record(line)) found = contains(line, "Pattern to plot");
  bool taken = false;
  if (found && read_record(line)) {
    float xmin = 0.0f, xmax = 0.0f;
    int n = 0;
    const int status = read_values("Plot range line", line, line, lsu::findfmt_line, xmin, xmax, n);
    if (status == runtime_iostat::iostat_bad_field) return false;
    if (status == runtime_iostat::iostat_ok && n >= 1 && n <= rd::Max_Patterns) {
      job.Plot_Pattern = n;
      Patterns(n).Plot_Min = xmin;
      Patterns(n).Plot_Max = xmax;
      taken = true;
      job.Plot_Line_In_File = true;
    }
  }
  if (rd::NUM_PATT == 1) {
    if (taken) job.Plot_Pattern = 1;
    if (job.Cry != 0 && Phase_Patterns(1, 1).Irf == 0) Phase_Patterns(1, 1).Irf = 4;
  }
  if (job.Plot_Pattern < 1 || job.Plot_Pattern > rd::NUM_PATT) job.Plot_Pattern = 1;
  for (int p = 1; p <= rd::NUM_PATT; ++p) Patterns(p).Ls2 = Ls2_As_Read(p, Patterns(p).Ls2);
  return true;
}

// Closes an error report with the name of the control file, when there is
// room, and the line the reading had come to when the report names none.
void name_the_file() {
  const std::string name = runtime_units::inquire_unit(Pcr_Unit).name;
  if (name.empty()) return;
  const lsu::Message_Lines_Type& m = lsu::findfmt_messages;
  static const std::regex line_number(R"(\bline[: ]*[0-9])", std::regex::icase);
  const bool line_named = std::any_of(m.lines.begin(), m.lines.begin() + m.nlines,
                                      [](const std::string& l) { return std::regex_search(l, line_number); });
  if (line_named || lsu::findfmt_line < 1)
    add_error_line(" => Control file: " + name);
  else
    add_error_line(" => Control file: " + name + ", read up to line " + runtime_format::free_form(lsu::findfmt_line));
}

// Steps 1 to 17.
void read_whole_file(std::optional<int> mode) {
  lsu::findfmt_error = 0;
  lsu::findfmt_messages = lsu::Message_Lines_Type{};
  lsu::findfmt_line = 0;
  Item_Origins.clear();
  Origins_File = runtime_units::inquire_unit(Pcr_Unit).name;
  Head.Single_Layout = true;
  rd::NUM_PATT = 1;
  Head.W_PAT(1) = 1.0f;
  Head.W_PAT_In_File.value.reset();
  Head.Patt_Flag.fill(1);
  Head.Chi2_Previous = 1.0e8f;
  Head.Debug_Unit = 0;
  Cells.Phase_Cell_Set.fill(false);
  if (!lines_fit()) return;
  int counter = 1;
  if (!read_file_head(counter)) return;
  if (Head.Single_Layout) ask_data_file();
  wa::Deallocate_Work_Arrays();
  rd::Read_Dim_File();
  // The reset before the allocation: fresh work arrays are already cleared.
  control_defaults::Reset_Control_Defaults();
  // the global Chi2 the file holds, written back until a run computes its own
  if (Head.Chi2_Previous < 1.0e8f) Calc.Chi2_Current = Head.Chi2_Previous;
  wa::Allocate_Work_Arrays();
  For_Each_Pattern([](Pattern_Type& pat) { pat.Excl_Margin = 0.0f; });
  normalise_pattern_weights();
  lsu::init_findfmt(counter);
  if (!read_job_and_files(mode) || !read_pattern_lines()) return;
  Read_Pattern_Globals();
  if (failed() || rf::Run_Error_Flag != 0 || !wavelengths_diffract()) return;
  symmetry_constraints::Symmetry_Constraints(false);
  if (!read_tail()) return;
  if (Head.Debug_Unit > 0) runtime_units::close(Head.Debug_Unit);
}

}  // namespace

// ----------------------------------------------------------------- the entry

void Read_Control_File(std::optional<int> mode) {
  // the deviations a run noted and the texts read belong to the model this reading replaces
  control_writer::Clear_Standard_Deviations();
  Phase_Names_Read.clear();
  Atom_Comments_Read.clear();
  Missing_Resolution_Files.clear();
  Missing_Data_Files.clear();
  Default_Notes.clear();
  Vary_Codes.clear();
  Profile_Matching_Codes.clear();
  Replaced_Reals.clear();
  Replaced_Integers.clear();
  Limit_Steps.clear();
  read_whole_file(mode);
  // The records kept are this file's: a later reading of the unit reads the unit.
  detail::Records = {};
  if (lsu::findfmt_error != 0) name_the_file();
}

void detail::set_by_vary(Pattern_Type& pat, int slot) {
  pat.Glb_Code(slot) = 1.0f;
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (&Patterns(p) == &pat) Vary_Codes.push_back({p, slot});
}

void detail::fix_by_word(Pattern_Type& pat, int slot, std::function<bool(const Pattern_Type&)> again) {
  float& code = pat.Glb_Code(slot);
  if (code != 0.0f)
    for (int p = 1; p <= rd::NUM_PATT; ++p)
      if (&Patterns(p) == &pat)
        Replaced_Reals.push_back({[p, slot]() -> float& { return Patterns(p).Glb_Code(slot); }, code, 0.0f,
                                  [p, again] { return Patterns(p).Has_Fix && again(Patterns(p)); }});
  code = 0.0f;
}

void detail::note_text_read(std::vector<Text_As_Read>& read, int i, const std::string& file,
                            const std::string& model) {
  if (i < 1) return;
  if (read.size() < static_cast<std::size_t>(i)) read.resize(static_cast<std::size_t>(i));
  read[static_cast<std::size_t>(i - 1)] = {file, model};
}

std::string Text_To_Write(const std::vector<Text_As_Read>& read, int i, const std::string& model) {
  if (i < 1 || static_cast<std::size_t>(i) > read.size()) return model;
  const Text_As_Read& text = read[static_cast<std::size_t>(i - 1)];
  return lsu::trim(text.model) == lsu::trim(model) ? text.file : model;
}

int Ls2_As_Read(int p, int in_file) {
  const Job_Options_Type& job = Job_Options;
  int ls2 = in_file;
  if (rd::NUM_PATT == 1 && p == 1 && job.Cry == 0) {
    bool integrated = false;
    for (int k = 1; k <= job.Nph; ++k) integrated = integrated || Phase_Patterns(k, 1).Irf == 4;
    if (integrated) ls2 = 0;
  }
  if (p == job.Plot_Pattern && ls2 == 0) ls2 = 4;
  return ls2;
}

namespace {

bool profile_matching_phase() {
  for (int k = 1; k <= Job_Options.Nph; ++k)
    if (iabs(Phases(k).Jbt) == 2) return true;
  return false;
}

}  // namespace

std::vector<float> W_PAT_As_Read(const std::vector<float>& in_file) {
  std::vector<float> w = in_file;
  double sum = 0.0;
  for (std::size_t p = 1; p <= w.size(); ++p)
    if (p <= static_cast<std::size_t>(rd::Max_Patterns) && Head.Patt_Flag(static_cast<int>(p)) != 0) sum += w[p - 1];
  if (!(sum > 0.0) || !std::isfinite(sum)) return w;
  for (float& v : w) v = static_cast<float>(v / sum);
  return w;
}

int Pattern_Switch_As_Read(int in_file) { return Job_Options.Cry != 0 ? 0 : in_file; }

bool Int_As_Read(int p, bool in_file) { return in_file || (p == 1 && Job_Options.Cry > 0); }

int Dum_As_Read(int in_file) {
  int dum = Job_Options.Cry != 0 ? 0 : in_file;
  if (dum == 0 && profile_matching_phase()) dum = 1;
  return dum;
}

int Ias_As_Read(int in_file) { return profile_matching_phase() ? 1 : in_file; }

int Irf_As_Read(int k, int p, int in_file) {
  const Phase_Type& ph = Phases(k);
  const int cry = Job_Options.Cry;
  int irf = in_file;
  if (Patterns(p).Int) irf = 4;
  if (iabs(ph.Jbt) == 1 && irf == -4) irf = 4;
  if (cry != 0 && cry != 4 && iabs(irf) != 4) irf = 4;
  // the tail of a magnetic phase, after its profile block
  if (ph.Nvk != 0 && iabs(ph.Jbt) == 1 && irf == 0) irf = -1;
  // the plot rules of a one-pattern file, after the last phase
  if (rd::NUM_PATT == 1 && k == 1 && p == 1 && cry != 0 && irf == 0) irf = 4;
  return irf;
}

int Jtyp_As_Read(int, int p, int) { return Patterns(p).Job; }

std::array<float, 3> Pr_As_Read(const std::array<float, 3>& in_file) {
  std::array<float, 3> pr = in_file;
  if (std::abs(pr[0]) + std::abs(pr[1]) + std::abs(pr[2]) < 0.01f) pr[2] = 1.0f;
  return pr;
}

float Brind_As_Read(float in_file) { return in_file < 1.0e-15f ? 1.0f : in_file; }

float Shape1_As_Read(int k, int p, float in_file) {
  const int npr = Phase_Patterns(k, p).Npr;
  if (npr < 4 || npr == 7) return 0.0f;
  if (npr == 5 && in_file < 1.0e-5f) return 1.0e-5f;
  return in_file;
}

Given_Value Given_At(const void* item) {
  for (auto o = detail::Item_Origins.rbegin(); o != detail::Item_Origins.rend(); ++o)
    if (o->item == item) return {o->line, o->field, o->word};
  return {};
}

Given_Value Given_First(const void* item) {
  for (const auto& o : detail::Item_Origins)
    if (o.item == item) return {o.line, o.field, o.word};
  return {};
}

std::string Where_Read(const void* item) {
  for (auto o = detail::Item_Origins.rbegin(); o != detail::Item_Origins.rend(); ++o)
    if (o->item == item)
      return runtime_format::format_line("(a,i0,a,i0,a)", " => The value was read at line: ", o->line, ", field ",
                                         o->field, " of the control file ") +
             Origins_File;
  return {};
}

}  // namespace control_reader
