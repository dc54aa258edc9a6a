// Distance, angle and torsion restraints: the counting pass that sizes the
// three lists from the DFIX, AFIX and TFIX lines of a text, and the readers
// that append the restraints of one line.
#include <array>
#include <string>
#include <string_view>

#include "latx_refinement_codes.h"
#include "latx_refinement_codes_internal.h"
#include "latx_string_utilities.h"

namespace latx_refinement_codes {

namespace {

using namespace latx_refinement_codes_internal;
using latx_string_utilities::adjustl;
using latx_string_utilities::fit_width;
using latx_string_utilities::getword;
using latx_string_utilities::is_blank;
using latx_string_utilities::trim;
using latx_string_utilities::u_case;

// What distinguishes the three kinds of restraint.
struct Restraint_Kind {
  std::string_view keyword;
  // Atoms per restraint: 2 for a distance, 3 for an angle, 4 for a torsion. It must equal the N
  // used to read that kind.
  int group_size;
  // Used when the second word of the line is not a number.
  float default_sigma;
  // Lower limit for a sigma given on the line; a DFIX sigma of 0 becomes 0.0001.
  float smallest_sigma;
  // Words taken from a line by read_groups; it must not exceed the 30 entries of the word array
  // there.
  int words_read;
  std::string_view first_atom_message;
  std::string_view not_found_prefix;
};

constexpr Restraint_Kind dfix{"DFIX", 2, 0.02f, 0.0001f, 20,
                              " The first atom in DFIX command must belong to the asymmetric unit: ", "  Some atom names in"};
constexpr Restraint_Kind afix{"AFIX", 3, 0.2f, 0.001f, 30,
                              " The first atom in AFIX command must belong to the asymmetric unit: ",
                              "  Some atom names in "};
constexpr Restraint_Kind tfix{"TFIX", 4, 0.5f, 0.02f, 30,
                              " The first atom in TFIX must belong to the asymmetric unit: ", "  Some atom names in"};

// The number of restraints a line after its keyword can name (at most 15 words).
int restraints_named(std::string_view rest, const Restraint_Kind& kind) {
  std::array<std::string, 15> words;
  words.fill(std::string(40, ' '));
  int n = 0;
  getword(rest, words, n);
  n = std::min(n, 15);
  // One word is the target value, and integer division absorbs an optional sigma: five words
  // (value, four atoms) and six words (value, sigma, four atoms) both give 2.
  if (kind.group_size == 2) return n >= 1 ? (n - 1) / 2 : 0;
  // The value and sigma vanish in the division: an AFIX line with both and two groups has 8 words,
  // and 8 / 3 = 2.
  return n / kind.group_size;
}

// Counts the restraints of one kind over the lines, adding them to total;
// returns the number of lines of that kind.
int count_kind(const File_List_Type& lines, const Restraint_Kind& kind, int& total) {
  int kind_lines = 0;
  for (int l = 1; l <= lines.nlines; ++l) {
    const std::string line = fit_width(adjustl(lines.line(l)), line_width);
    // The line is left-adjusted and its first four letters are compared in upper case, so
    // indentation and case don't matter.
    if (u_case(line.substr(0, 4)) != kind.keyword) continue;
    ++kind_lines;
    total += restraints_named(without_first_word(line), kind);
  }
  return kind_lines;
}

template <class Record>
void allocate_list(latx::barray1<Record>& list, int total) {
  // The old list goes even when nothing was counted. It then stays unallocated, and read_line
  // takes that as a reason to ignore lines of this kind.
  list.deallocate();
  if (total >= 1) list.allocate(latx::bounds{1, total});
}

// One group of a restraint line: its atom numbers and symmetry codes.
template <int N>
struct Group {
  std::array<int, N> atoms{};
  // One code fewer than atoms because the first atom lies in the asymmetric unit; codes[j - 1]
  // belongs to atoms[j].
  std::array<std::string, N - 1> codes;
};

// Reads the restraints of one line into groups; false with the error state set.
template <int N>
bool read_groups(std::string_view text, const Atom_List_Type& atoms, const Restraint_Kind& kind, float& target,
                 float& sigma, std::array<Group<N>, 30>& groups, int& count) {
  // count grows with each finished group, but on a false return the caller drops them all, so a
  // line is taken whole or not at all.
  count = 0;
  std::array<std::string, 30> words;
  words.fill(std::string(30, ' '));
  int n = 0;
  getword(text, std::span<std::string>(words.data(), static_cast<std::size_t>(kind.words_read)), n);
  n = std::min(n, kind.words_read);
  const std::string what = trim(text);
  if (n < 1 || !reads_as_number(words[0]))
    return set_error("Error in " + std::string(kind.keyword) + " line: " + what), false;
  target = number_value(words[0]);
  // Position, counted from 1, of the first atom name. In "1.54 0.01 C1 C2" the second word is a
  // number, so it becomes sigma and names start at 3; in "1.54 C1 C2" they start at 2.
  int first_name = 2;
  sigma = kind.default_sigma;
  if (n >= 2 && reads_as_number(words[1])) {
    sigma = std::max(number_value(words[1]), kind.smallest_sigma);
    first_name = 3;
  }
  if (n < first_name) return set_error("Illegal " + std::string(kind.keyword) + " command  " + what), false;
  const std::string not_found = std::string(kind.not_found_prefix) + what + " not found in the asymmetric unit";
  for (int g = first_name; g <= n; g += N) {
    if (g + N - 1 > n) return set_error(not_found), false;  // an incomplete last group
    Group<N> group;
    std::array<std::string, N> names;
    for (int j = 0; j < N; ++j) names[j] = trim(words[static_cast<std::size_t>(g - 1 + j)]);
    // An underscore starts a symmetry code, which the first atom may not carry.
    if (names[0].find('_') != std::string::npos) return set_error(std::string(kind.first_atom_message) + what), false;
    for (int j = 1; j < N; ++j) {
      // Blank codes mean that the name had no symmetry part. For "O2_2.545" the code becomes
      // "_2.545" padded to eight columns, underscore included, and the name is cut to "O2".
      group.codes[j - 1] = std::string(8, ' ');
      if (const std::size_t u = names[j].find('_'); u != std::string::npos) {
        group.codes[j - 1] = fit_width(std::string_view(names[j]).substr(u), 8);
        names[j].resize(u);
      }
    }
    // One pass over the atoms fills all members of the group, ignoring case, and ends as soon as
    // each has a number. The same name used twice gets the same atom in both places.
    for (int i = 1; i <= atoms.natoms; ++i) {
      const std::string label = u_case(trim(atoms.atoms(i).label));
      bool complete = true;
      for (int j = 0; j < N; ++j) {
        if (u_case(names[j]) == label) group.atoms[j] = i;
        complete = complete && group.atoms[j] != 0;
      }
      if (complete) break;
    }
    // Atom numbers start at 1, so a remaining 0 means that the name matched no label.
    for (int j = 0; j < N; ++j)
      if (group.atoms[j] == 0) return set_error(not_found), false;
    groups[static_cast<std::size_t>(count++)] = group;
  }
  return true;
}

// Appends the groups of a line to a list, never past its allocated entries.
template <int N, class Record>
void read_line(std::string_view text, const Atom_List_Type& atoms, const Restraint_Kind& kind,
               latx::barray1<Record>& list, int& list_count) {
  // Blank text and an unallocated list are skipped without an error.
  if (is_blank(text) || !list.allocated()) return;
  float target = 0.0f;
  float sigma = 0.0f;
  std::array<Group<N>, 30> groups;
  int count = 0;
  if (!read_groups<N>(text, atoms, kind, target, sigma, groups, count)) return;
  // Tested for the whole line before any record is written, so a refused line leaves the list and
  // its count unchanged.
  if (list_count + count > static_cast<int>(list.size()))
    return set_error("More " + std::string(kind.keyword) + " restraints than counted in " + trim(text));
  for (int g = 0; g < count; ++g) {
    Record& r = list(++list_count);
    // Resets the fields that are not filled below, so nothing from earlier use of the entry
    // survives.
    r = Record{};
    r.Obs_Value = target;
    r.Sigma = sigma;
    for (int j = 0; j < N; ++j) r.Atom_Nums[static_cast<std::size_t>(j)] = groups[static_cast<std::size_t>(g)].atoms[j];
    for (int j = 0; j < N - 1; ++j)
      r.Sym_Codes[static_cast<std::size_t>(j)] = groups[static_cast<std::size_t>(g)].codes[j];
  }
}

}  // namespace

// Treats the single text as a list of one and drops the line counts, keeping the allocation.
void Allocate_Restraints_From_Lines(const File_List_Type& lines) {
  std::array<int, 1> dfix_lines{};
  std::array<int, 1> afix_lines{};
  std::array<int, 1> tfix_lines{};
  Allocate_Restraints_From_Line_Lists(std::span<const File_List_Type>(&lines, 1), dfix_lines, afix_lines,
                                      tfix_lines);
}

// Has to run before the three line readers: it sets their counts to zero and sizes the lists they
// append to. Calling it again discards the restraints read so far.
void Allocate_Restraints_From_Line_Lists(std::span<const File_List_Type> lists, std::span<int> dfix_lines,
                                         std::span<int> afix_lines, std::span<int> tfix_lines) {
  Num_Angle_Restraints = Num_Dist_Restraints = Num_Torsion_Restraints = 0;
  std::fill(dfix_lines.begin(), dfix_lines.end(), 0);
  std::fill(afix_lines.begin(), afix_lines.end(), 0);
  std::fill(tfix_lines.begin(), tfix_lines.end(), 0);
  // The size of dfix_lines limits how many texts are counted. The other two spans may be shorter;
  // their restraints still enter the totals, and just the line counts go unrecorded.
  const std::size_t n_lists = std::min(dfix_lines.size(), lists.size());
  int angles = 0;
  int distances = 0;
  int torsions = 0;
  for (std::size_t i = 0; i < n_lists; ++i) {
    if (i < afix_lines.size()) afix_lines[i] = count_kind(lists[i], afix, angles);
    else count_kind(lists[i], afix, angles);
    dfix_lines[i] = count_kind(lists[i], dfix, distances);
    if (i < tfix_lines.size()) tfix_lines[i] = count_kind(lists[i], tfix, torsions);
    else count_kind(lists[i], tfix, torsions);
  }
  // Allocation waits until all texts are counted, since each list holds the restraints of all of
  // them together.
  allocate_list(Angle_Restraints, angles);
  allocate_list(Dist_Restraints, distances);
  allocate_list(Torsion_Restraints, torsions);
}

// Text is the line without its keyword, starting with the target value. Each call appends after
// the restraints already read.
void Read_Dist_Restraint_Line(std::string_view text, const Atom_List_Type& atoms) {
  read_line<2>(text, atoms, dfix, Dist_Restraints, Num_Dist_Restraints);
}

// Three names form a group, so "109.5 C1 C2 C3" adds one restraint with sigma 0.2.
void Read_Angle_Restraint_Line(std::string_view text, const Atom_List_Type& atoms) {
  read_line<3>(text, atoms, afix, Angle_Restraints, Num_Angle_Restraints);
}

// Four names form a group, and the last three may each carry a symmetry code.
void Read_Torsion_Restraint_Line(std::string_view text, const Atom_List_Type& atoms) {
  read_line<4>(text, atoms, tfix, Torsion_Restraints, Num_Torsion_Restraints);
}

}  // namespace latx_refinement_codes
