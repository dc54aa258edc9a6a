// The control-file reader: the symmetry-mode block of a phase (polarisation
// vectors and amplitudes) and the steps that close every atom block: the
// cell transformation and the connectivity notes of the atom comments.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "control_reader_internal.h"
#include "run_dimensions.h"
#include "runtime_format.h"

namespace control_reader {

namespace {

using namespace control_model;
using namespace detail;
namespace rd = run_dimensions;

constexpr int Max_Amplitudes = rd::Prof_Slots - (rd::First_Further_Slot - 1);  // 1703
constexpr int Max_Vmodes = 20000;  // polarisation vectors of a phase
constexpr int Flags_On_Line = 100;  // integers the A_MODES line gives after the count

// The allocation lines: the first phase must have the most polarisation vectors.
void allocation_error() {
  set_error({" Allocation problem: The first phase must have the highest number of modes! ",
             " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) "});
}

// A polarisation-vector line.
bool read_vector_line(Vmode_Type& v, int c) {
  lsu::FindFMT(Pcr_Unit, Current_Line, "i6cffff", Current_Format, Head.Debug_Unit, next_record);
  if (failed()) {
    complete_report();
    add_error_line(runtime_format::format_line(
        "(a,i6)", " Is the number of given polarisation vectors correct? Reading pol.vec. # ", c));
    return false;
  }
  return take_fields(v.Nm, v.Atm, v.Irrep, v.Vx, v.Vy, v.Vz, v.Coeff);
}

// The integers that the words of a text begin with, up to its first word
// that is no integer; every_word tells whether each word was one.
std::vector<int> leading_integers(std::string_view text, bool& every_word) {
  std::vector<int> found;
  every_word = true;
  for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
       at = text.find_first_not_of(' ', at)) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    if (word.size() > 1 && word.front() == '+') word.remove_prefix(1);
    int value = 0;
    const auto [last, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || last != word.data() + word.size()) {
      every_word = false;
      break;
    }
    found.push_back(value);
    at = end;
  }
  return found;
}

// The integers the flags of n amplitudes take after the count, n at most:
// n flags one by one when the first is below 3 in magnitude, the count and
// its entries for a list, the first alone for the other short forms.
std::size_t integers_wanted(const std::vector<int>& given, int n) {
  if (given.empty()) return 0;
  const int f = given.front();
  if (iabs(f) < 3) return static_cast<std::size_t>(n);
  if (f == n || f == -n || f < 0) return 1;
  return static_cast<std::size_t>(std::min(f, n - 1)) + 1;
}

// The integers of the A_MODES line, and of the lines that continue it: a
// line of integers alone that follows while the form of the flags wants more
// (the writer continues a long line so); any other line is read again.
std::vector<int> amode_integers(std::span<const int> on_line, int n) {
  std::vector<int> given(on_line.begin(), on_line.end());
  const std::size_t wanted = integers_wanted(given, n);
  std::string line(Line_Width, ' ');
  while (given.size() < wanted && read_record(line)) {
    bool every_word = false;
    const std::vector<int> more = leading_integers(line, every_word);
    if (more.empty() || !every_word) {
      step_back();
      break;
    }
    given.insert(given.end(), more.begin(), more.begin() + std::min(more.size(), wanted - given.size()));
  }
  return given;
}

// Steps 6 and 7: the flags of n amplitudes from the integers after the
// count, their short forms expanded.
void expand_flags(latx::barray1<int>& flag, int n, const std::vector<int>& given) {
  flag.fill(0);
  for (std::size_t j = 1; j <= std::min(given.size(), static_cast<std::size_t>(rd::NATS)); ++j)
    flag(static_cast<int>(j)) = given[j - 1];
  long long sum = 0;
  for (const int f : flag) sum += iabs(f);
  if (sum == 0) flag(1) = -3;
  const int f = flag(1);
  const int top = std::min(n, rd::NATS);
  const auto all = [&](int value) {
    for (int j = 1; j <= top; ++j) flag(j) = value;
  };
  if (iabs(f) < 3) return;
  if (f == n) return all(1);
  if (f == -n) return all(0);
  if (f == -3) return all(-1);
  all(-1);
  for (std::size_t j = 1; f > 0 && j <= static_cast<std::size_t>(f) && j < given.size(); ++j) {
    const int k = given[j];
    if (k != 0 && iabs(k) <= rd::NATS) flag(iabs(k)) = k > 0 ? 1 : 0;
  }
}

// Step 9: the optional maximum-amplitude line; 2 when it gives no value,
// false when its value cannot be read.
bool read_max_amplitude(Phase_Type& ph) {
  std::string line(80, ' ');
  if (!read_record(line)) {
    ph.Has_Max_Amplitude = false;
    return true;
  }
  const std::string lower = lsu::l_case(line);
  const std::size_t k = lower.find("max_amplitude");
  if (k == std::string::npos) {
    ph.Has_Max_Amplitude = false;
    step_back();
    return true;
  }
  float value = 0.0f;
  const int status = read_values("MAX_AMPLITUDE line", lower.substr(k + 13), line, lsu::findfmt_line, value);
  if (status == runtime_iostat::iostat_bad_field) return false;
  ph.Max_Amplitude = status == runtime_iostat::iostat_ok ? value : 2.0f;
  ph.Has_Max_Amplitude = true;
  return true;
}

// The element symbols of the first two tokens after "CONN" in a comment
// written as symbols without charges.
void normalise_connectivity(std::string& comment) {
  const std::string upper = lsu::u_case(comment);
  const std::size_t k = upper.find("CONN");
  if (k == std::string::npos) return;
  const int last = std::min(lsu::len_trim(comment), 80);
  const auto at = [&](int p) -> char& { return comment[static_cast<std::size_t>(p - 1)]; };
  const auto is_sign = [&](int p) { return p <= last && (at(p) == '+' || at(p) == '-'); };
  const auto blank = [&](int p) { return p > last || at(p) == ' '; };
  const auto upper_at = [&](int p) { at(p) = static_cast<char>(std::toupper(static_cast<unsigned char>(at(p)))); };
  const auto lower_at = [&](int p) { at(p) = static_cast<char>(std::tolower(static_cast<unsigned char>(at(p)))); };
  const auto clear = [&](int p) {
    if (p <= last) at(p) = ' ';
  };
  int p = static_cast<int>(k) + 5;
  for (int tokens = 0; tokens < 2;) {
    while (p <= last && at(p) == ' ') ++p;
    if (p > last) return;
    const int c = p;
    upper_at(c);
    if (blank(c + 1)) {
      p = c + 1;
    } else if (is_sign(c + 1)) {
      clear(c + 1);
      clear(c + 2);
      p = c + 3;
    } else {
      lower_at(c + 1);
      if (is_sign(c + 2)) {
        clear(c + 2);
        clear(c + 3);
        p = c + 5;
      } else {
        p = c + 2;
      }
    }
    ++tokens;
  }
}

}  // namespace

namespace detail {

bool read_symmetry_modes(int phase) {
  Phase_Type& ph = Phases(phase);
  Job_Options.Modes_Present = true;
  std::string keyword(7, ' ');
  if (!read_line("7i", keyword, ph.N_Vmodes)) return false;
  if (ph.N_Vmodes < 1) {
    set_error({" Number of vector modes equal to ZERO ! "});
    return false;
  }
  if (ph.N_Vmodes > Max_Vmodes) {
    set_error({runtime_format::format_line("(a,i8,a,i6)", " Number of vector modes:", ph.N_Vmodes,
                                           " -> limited to:", Max_Vmodes)});
    return false;
  }
  if (phase == 1) {
    Vmode_Table = latx::barray2<Vmode_Type>(ph.N_Vmodes, std::max(Job_Options.Nph, 1));
  } else if (!Vmode_Table.allocated() || Vmode_Table.extent(1) < ph.N_Vmodes || Vmode_Table.extent(2) < phase) {
    allocation_error();
    return false;
  }
  for (int c = 1; c <= ph.N_Vmodes; ++c)
    if (!read_vector_line(Vmode_Table(c, phase), c)) return false;
  std::array<int, Flags_On_Line + 1> values{};
  if (!read_line("7" + std::string(Flags_On_Line + 1, 'i'), keyword, std::span<int>(values))) return false;
  ph.N_Amodes = values[0];
  if (ph.N_Amodes < 0 || ph.N_Amodes > Max_Amplitudes) {
    set_error({runtime_format::format_line("(a,i6)", " Too many amplitudes ! Maximum number: ", Max_Amplitudes)});
    return false;
  }
  // the integers the line gives after the keyword and the count, as many as
  // there are amplitudes at most
  const std::string text = lsu::trim(lsu::adjustl(Current_Line));
  bool every_word = false;
  const std::size_t after_keyword = std::min(text.find(' '), text.size());
  const std::size_t words = leading_integers(text.substr(after_keyword), every_word).size();
  const std::size_t on_line =
      std::min({std::max<std::size_t>(words, 1) - 1, static_cast<std::size_t>(Flags_On_Line),
                static_cast<std::size_t>(ph.N_Amodes)});
  const std::vector<int> given = amode_integers(std::span<const int>(values).subspan(1, on_line), ph.N_Amodes);
  expand_flags(ph.Amode_Flag, ph.N_Amodes, given);
  ph.Furth_In_File = {ph.Furth, ph.N_Amodes};
  ph.Furth = ph.N_Amodes;
  if (!read_max_amplitude(ph)) return false;
  Phase_Pattern_Type& kp = Phase_Patterns(phase, 1);
  for (int j = 1; j <= ph.N_Amodes; ++j)
    if (!read_line("eff", ph.Furth_Name(j), kp.Prof_Par(97 + j), kp.Prof_Code(97 + j))) {
      add_error_line(
          runtime_format::format_line("(a,i6)", " Is the number of given amplitudes correct? Reading amplitude # ", j));
      return false;
    }
  ph.Last_Prof_Slot = ph.N_Amodes + 97;
  return true;
}

void close_atom_block(int phase, int offset, int nat) {
  Phase_Type& ph = Phases(phase);
  ph.Cell_Transform = latx_math_3d::identity3<float>();
  ph.Origin_Shift = {0.0f, 0.0f, 0.0f};
  if (iabs(ph.Jdi) == 2)
    for (int k = 1; k <= 3; ++k)
      if (!read_line("ffff", ph.Cell_Transform(k, 1), ph.Cell_Transform(k, 2), ph.Cell_Transform(k, 3),
                     ph.Origin_Shift[k - 1]))
        return;
  for (int i = offset + 1; i <= offset + nat; ++i) {
    std::string& comment = Atoms(i).Atom_Comment;
    const std::string as_written = comment;
    normalise_connectivity(comment);
    note_text_read(Atom_Comments_Read, i, as_written, comment);
  }
}

}  // namespace detail

}  // namespace control_reader
