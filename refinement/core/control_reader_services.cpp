// The control-file reader: the special reflections and the per-phase tail of
// the profile block (propagation vectors, chirality), the soft restraints of
// a phase, and the small services of the reader: the atom-label tests, the
// profile-intensity file, integer formats and the space-group record of a
// magnetic space group.
#include <algorithm>
#include <cmath>
#include <string>

#include "control_model.h"
#include "control_reader.h"
#include "control_reader_internal.h"
#include "latx_kvector_groups.h"
#include "run_dimensions.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace control_reader {

namespace {

using namespace control_model;
using namespace detail;
namespace rd = run_dimensions;
namespace sym = latx_crystallographic_symmetry;
namespace mag = latx_magnetic_groups;

// Fills the tables of a phase from the control file, line by line, through read_line and the
// shared arrays of control_model. The bool readers return false at the first line that fails,
// while the void routines just stop, so their callers have to look at the reader's error state.
// The restraint lines name atoms by label, and these are turned into numbers in Atoms once each
// list has been read, so the atoms of the phase must be stored before. Beside this stand a reader
// for a separate intensity file, which leaves its result in the Spr_ variables, and helpers that
// test labels, size formats and copy a magnetic group into a crystal one.
constexpr int Spec_Ref_Room = 200;  // special reflections a table is made for at least

// Labels compared as the restraint lines give them (four characters, trailing blanks ignored).
bool same_label(std::string_view atom, std::string_view label) { return lsu::equal_text(atom, label); }

}  // namespace

namespace detail {

// Each reflection takes four integers in Spec_Ref_Hkl and five consecutive slots of Prof_Par and
// Prof_Code. A count of zero or less is a success that reads nothing.
bool read_special_reflections(int phase, int pattern) {
  Phase_Pattern_Type& kp = Phase_Patterns(phase, pattern);
  const int count = kp.Nsp_Ref;
  if (count <= 0) return true;
  int base = Phases(phase).Last_Prof_Slot;
  // The earlier phases of the same pattern take their slots first, so their counts must be known
  // by now. With 3 reflections in phase 1, phase 2 starts 15 slots after Last_Prof_Slot, and its
  // second reflection fills slots 21 to 25 after it. Negative counts add nothing.
  for (int j = 1; j < phase; ++j) base += 5 * std::max(Phase_Patterns(j, pattern).Nsp_Ref, 0);
  // Dividing the free slots by 5, instead of multiplying count, keeps a huge count from
  // overflowing. When no slots are left the quotient is zero or less, and any count reaching this
  // test is refused.
  if (count > (rd::Prof_Slots - base) / 5) {
    set_error({runtime_format::format_line("(a,i3,a,i3,a,i11)", " Too many special reflections of phase", phase,
                                           " in pattern", pattern, ":", count)});
    add_origin_of(&kp.Nsp_Ref);
    return false;
  }
  // A table that is already large enough is kept and overwritten; a smaller one is replaced by a
  // zeroed table, without copying, since all entries in use are read again below.
  if (!kp.Spec_Ref_Hkl.allocated() || kp.Spec_Ref_Hkl.extent(2) < count) {
    const int room = std::max(Spec_Ref_Room, count);
    kp.Spec_Ref_Hkl = run_arrays::filled(4, room, 0);
    work_arrays::Memory_Estimate += 4LL * room * static_cast<long long>(sizeof(int));
  }
  for (int k = 1; k <= count; ++k) {
    const int s = base + 5 * (k - 1);
    latx::barray1<float>& v = kp.Prof_Par;
    latx::barray1<float>& c = kp.Prof_Code;
    // The span covers h, k, l and a fourth integer, which relies on the first index of the table
    // running fastest. Values and codes alternate on the line.
    if (!read_line("iiiiffffffffff", std::span<int>(&kp.Spec_Ref_Hkl(1, k), 4), v(s + 1), c(s + 1), v(s + 2),
                   c(s + 2), v(s + 3), c(s + 3), v(s + 4), c(s + 4), v(s + 5), c(s + 5)))
      return false;
  }
  return true;
}

bool read_phase_tail(int phase) {
  Phase_Type& ph = Phases(phase);
  // Each vector has two lines, its components and then their codes. A negative Nvk reads none.
  for (int k = 1; k <= ph.Nvk; ++k)
    if (!read_line("fff", ph.PVK(k, 1), ph.PVK(k, 2), ph.PVK(k, 3)) ||
        !read_line("fff", ph.PVK_Code(k, 1), ph.PVK_Code(k, 2), ph.PVK_Code(k, 3)))
      return false;
  if (ph.Nvk == 0 || iabs(ph.Jbt) != 1) return true;
  ph.Chir_Flag = 0;
  // One vector that is not equivalent to its negative is enough to set the flag, so the search
  // ends there.
  for (int k = 1; k <= ph.Nvk && ph.Chir_Flag == 0; ++k)
    if (!latx_kvector_groups::K_Equiv_Minus_K({ph.PVK(k, 1), ph.PVK(k, 2), ph.PVK(k, 3)}, ph.Space_Group.Latt_Symb))
      ph.Chir_Flag = -1;
  if (ph.Chir_Flag == -1) {
    if (ph.Nvk == 1 && ph.Nvk_Neg == "N") {
      lsu::findfmt_error = -2;
      lsu::findfmt_messages = lsu::Message_Lines_Type{};
      add_error_line("  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!");
      return false;
    }
    std::string line(Line_Width, ' ');
    // The "Chiral" line is optional. At the end of the input or before any other line the flag
    // goes back to 0, and in the latter case the record is returned so that the next reader gets
    // it. The flag therefore stays -1 only when the line is present, and then one line per pattern
    // follows with parameter 39 and its code.
    if (!read_record(line)) {
      ph.Chir_Flag = 0;
    } else if (!contains(line, "Chiral")) {
      ph.Chir_Flag = 0;
      step_back();
    } else {
      for (int n = 1; n <= rd::NUM_PATT; ++n)
        if (!read_line("ff", Phase_Patterns(phase, n).Prof_Par(39), Phase_Patterns(phase, n).Prof_Code(39)))
          return false;
    }
  }
  // Reached only for |Jbt| = 1 with a nonzero Nvk: an Irf of 0 becomes -1 in every pattern, and
  // other values are kept.
  for (int n = 1; n <= rd::NUM_PATT; ++n)
    if (Phase_Patterns(phase, n).Irf == 0) Phase_Patterns(phase, n).Irf = -1;
  return true;
}

}  // namespace detail

// ------------------------------------------------------------ soft restraints

void Read_Phase_Restraints(int k) {
  Phase_Type& ph = Phases(k);
  // Atom numbers stored in the restraints are positions in the table of all phases, b + i, not
  // positions within the phase.
  const int b = Atom_Offset(k);
  for (int j = 1; j <= ph.Dis; ++j) {
    Dist_Restraint_Type& r = ph.Dist_Restraints(j);
    if (!read_line("44ifffff", r.Dist_Label1, r.Dist_Label2, r.Dist_Int, r.Dist_Vec[0], r.Dist_Vec[1], r.Dist_Vec[2],
                   r.Dist_Value, r.Dist_Sigma))
      return;
    // Zero, negative and tiny sigmas are replaced by 1.0e-5. The value as read is recorded before
    // it is overwritten, and the record finds the restraint again by k and j instead of holding a
    // reference, with a test that restraint j still exists.
    if (r.Dist_Sigma < 1.0e-8f) {
      Replaced_Reals.push_back({[k, j]() -> float& { return Phases(k).Dist_Restraints(j).Dist_Sigma; }, r.Dist_Sigma,
                                1.0e-5f, [k, j] { return Phases(k).Dis >= j; }});
      r.Dist_Sigma = 1.0e-5f;
    }
  }
  for (int i = 1; i <= ph.Nat; ++i) {
    const std::string& label = Atoms(b + i).Atom;
    for (int j = 1; j <= ph.Dis; ++j) {
      Dist_Restraint_Type& r = ph.Dist_Restraints(j);
      // Zero means that no atom has been found yet. A restraint with both ends known is left
      // alone, and a label that matches no atom leaves its zero without a message.
      if (r.Dist_Atom1 != 0 && r.Dist_Atom2 != 0) continue;
      if (same_label(label, r.Dist_Label1)) r.Dist_Atom1 = b + i;
      if (same_label(label, r.Dist_Label2)) r.Dist_Atom2 = b + i;
    }
  }
  for (int j = 1; j <= ph.Ang; ++j) {
    Ang_Restraint_Type& r = ph.Ang_Restraints(j);
    // The two integers and the two vectors belong together by position; each vector is one column
    // of Ang_Vec.
    if (!read_line("444iiffffffff", r.Ang_Label1, r.Ang_Label2, r.Ang_Label3, r.Ang_Int[0], r.Ang_Int[1],
                   r.Ang_Vec(1, 1), r.Ang_Vec(2, 1), r.Ang_Vec(3, 1), r.Ang_Vec(1, 2), r.Ang_Vec(2, 2),
                   r.Ang_Vec(3, 2), r.Ang_Value, r.Ang_Sigma))
      return;
    // Same replacement as for distances, but with limit 1.0e-7 and substitute 1.0e-4.
    if (r.Ang_Sigma < 1.0e-7f) {
      Replaced_Reals.push_back({[k, j]() -> float& { return Phases(k).Ang_Restraints(j).Ang_Sigma; }, r.Ang_Sigma,
                                1.0e-4f, [k, j] { return Phases(k).Ang >= j; }});
      r.Ang_Sigma = 1.0e-4f;
    }
  }
  for (int i = 1; i <= ph.Nat; ++i) {
    const std::string& label = Atoms(b + i).Atom;
    for (int j = 1; j <= ph.Ang; ++j) {
      Ang_Restraint_Type& r = ph.Ang_Restraints(j);
      if (r.Ang_Atom1 != 0 && r.Ang_Atom2 != 0 && r.Ang_Atom3 != 0) continue;
      if (same_label(label, r.Ang_Label1)) r.Ang_Atom1 = b + i;
      if (same_label(label, r.Ang_Label2)) r.Ang_Atom2 = b + i;
      if (same_label(label, r.Ang_Label3)) r.Ang_Atom3 = b + i;
    }
  }
  for (int j = 1; j <= ph.Mom_Restr; ++j) {
    Mom_Restraint_Type& r = ph.Mom_Restraints(j);
    if (!read_line("2ff", r.Mom_Key, r.Mom_Value, r.Mom_Sigma)) return;
  }
}

// ------------------------------------------------------------- label tests

bool Field_Has_No_Digit(std::string_view text, int length) {
  // The digit 0 does not count, so "Fe0" passes as having no digit. Only the first length
  // characters are looked at: "Fe10" with length 2 gives true.
  const std::string t = lsu::trim(text.substr(0, std::clamp<std::size_t>(length, 0, text.size())));
  return t.find_first_of("123456789") == std::string::npos;
}

// The number must start at the second or third character, after a symbol of one or two letters.
// "C1" and "Fe1" give true; "C10" reads as 10 and gives false, as does a label without a digit
// from 1 to 9 in those two places.
bool Field_Number_Is_One(std::string_view text, int length) {
  const std::string t = lsu::trim(text.substr(0, std::clamp<std::size_t>(length, 0, text.size())));
  const auto digit = [&](std::size_t k) { return k < t.size() && t[k] >= '1' && t[k] <= '9'; };
  std::size_t from = 0;
  if (digit(1)) from = 1;
  else if (digit(2)) from = 2;
  else return false;
  int n = 0;
  return runtime_format::read_list(t.substr(from), n) == runtime_iostat::iostat_ok && n == 1;
}

// ------------------------------------------------------ profile-intensity file

void Read_Spr_File(int pattern) {
  const std::string spr = lsu::trim(Pattern_Inputs(pattern).Spr_File);
  const std::size_t point = spr.rfind('.');
  // The extension is added only when the name has no point.
  const std::string name = point != std::string::npos ? spr : spr + ".spr";
  int unit = 0;
  lsu::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (unit < 1 || runtime_units::open(unit, name, options) != runtime_iostat::iostat_ok) {
    set_error({" Error reading the profile intensity file: " + spr + ".spr"});
    return;
  }
  // For use once the file is open: it closes the unit before reporting. Group 0 stands for the
  // header lines.
  const auto fail = [&](int group) {
    runtime_units::close(unit);
    set_error({runtime_format::format_line("(a,a,a,i4)", " Error reading the profile intensity file: ", name,
                                           " in group ", group)});
  };
  std::string line;
  int n = 0, m = 0;
  // The header is four lines, of which only the second is used: n groups and the number m, which
  // becomes Num_Ref if that is still 0.
  if (runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok ||
      runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok ||
      runtime_format::read_list(line, n, m) != runtime_iostat::iostat_ok || n < 0 ||
      runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok ||
      runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok)
    return fail(0);
  Job_Options_Type& job = Job_Options;
  if (job.Num_Ref == 0) job.Num_Ref = m;
  Spr_Group.assign(static_cast<std::size_t>(std::min(n, rd::MaxREFLX)), Spr_Group_Type{});
  Spr_Sum_V1 = Spr_Mean_V2 = 0.0f;
  Spr_Count = static_cast<int>(Spr_Group.size());
  int unused = 0, first = 0, last = 0;
  for (int g = 1; g <= Spr_Count; ++g) {
    Spr_Group_Type& group = Spr_Group[static_cast<std::size_t>(g - 1)];
    if (runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok) return fail(g);
    if (runtime_format::read_list(line, unused, unused, first, last, group.V1, group.V2, group.V3, group.V4,
                                  group.V5) != runtime_iostat::iostat_ok ||
        inadmissible_value(group.V1, group.V2, group.V3, group.V4, group.V5) != 0)
      return fail(g);
    Spr_Mean_V2 += group.V2;
    // A group that ends beyond Num_Ref ends the reading without an error; it and those after it
    // are dropped.
    if (last > job.Num_Ref) {
      Spr_Count = g - 1;
      break;
    }
    // Computed in 64 bits so that extreme limits in the file cannot overflow. Limits 101 and 120
    // give 20 values, and last = first - 1 gives an empty group, which is accepted.
    const long long count = static_cast<long long>(last) - first + 1;
    if (first < 0 || count < 0 || count > rd::MaxREFLX) return fail(g);
    group.N_Values = static_cast<int>(count);
    // The limits counted backwards from MaxREFLX, which itself becomes 1; limits above it also
    // give 1. Rev_Last is therefore the smaller of the two in a group with values.
    group.Rev_Last = std::max(0, rd::MaxREFLX - last) + 1;
    group.Rev_First = std::max(0, rd::MaxREFLX - first) + 1;
    group.Values.assign(static_cast<std::size_t>(group.N_Values), 0.0f);
    Spr_Sum_V1 += group.V1;
    // Values come eight to a line after 24 skipped columns, so 20 values take lines of 8, 8 and 4.
    for (int at = 0; at < group.N_Values; at += 8) {
      const int count = std::min(8, group.N_Values - at);
      if (runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok ||
          runtime_format::read_formatted(line, "(24x,8f12.4)",
                                         std::span<float>(group.Values.data() + at, static_cast<std::size_t>(count))) !=
              runtime_iostat::iostat_ok)
        return fail(g);
    }
  }
  // Entries were made for all announced groups; this removes the unread ones after an early stop.
  Spr_Group.resize(static_cast<std::size_t>(Spr_Count));
  // A header with n = 0 is accepted, hence the guard.
  Spr_Mean_V2 = n > 0 ? Spr_Mean_V2 / static_cast<float>(n) : 0.0f;
  runtime_units::close(unit);
}

// Drops the result, so a failure shows only in the reader's error state.
void Read_Special_Reflections(int phase, int pattern) { read_special_reflections(phase, pattern); }

// ------------------------------------------------------------- integer formats

std::string Int_Format(int n, int* width) {
  // Width 9 serves zero, negative numbers and those above 99999999; the others get exactly their
  // digits, so 100 gives "(a,i3)". A null width pointer is allowed.
  int k = 9;
  if (n >= 1 && n <= 99999999) {
    k = 1;
    for (int limit = 10; n >= limit && k < 8; limit *= 10) ++k;
  }
  if (width) *width = k;
  return "(a,i" + std::to_string(k) + ")";
}

// ---------------------------------------------- magnetic group as a space group

void Magnetic_To_Space_Group(const mag::Magnetic_Space_Group_Type& magnetic, sym::Space_Group_Type& group) {
  // Starting from an empty group keeps nothing of an earlier one in fields that are not set below.
  group = sym::Space_Group_Type{};
  group.SG_Num = magnetic.shubnikov_number;
  lsu::assign_text(group.HM_Symb, magnetic.name_bns);
  lsu::assign_text(group.Hall_Symb, magnetic.name_bns);
  lsu::assign_text(group.GenHall_Symb, magnetic.name_bns);
  lsu::assign_text(group.Bravais_Symb, magnetic.name_bns.substr(0, 2));
  lsu::assign_text(group.Latt_Symb, magnetic.name_bns.substr(0, 1));
  const int nl = std::max(magnetic.lattice_point_count, 0), na = std::max(magnetic.anti_translation_count, 0);
  // Anti-translations are listed as ordinary centring vectors after the lattice ones: with 2 of
  // each they fill columns 3 and 4. Columns without a source vector stay zero.
  group.Num_Latt = nl + na;
  group.Latt_trans = run_arrays::filled(3, group.Num_Latt, 0.0f);
  for (int j = 1; j <= nl && j <= magnetic.lattice_translations.extent(2); ++j)
    for (int i = 1; i <= 3; ++i) group.Latt_trans(i, j) = magnetic.lattice_translations(i, j);
  for (int j = 1; j <= na && j <= magnetic.anti_translations.extent(2); ++j)
    for (int i = 1; i <= 3; ++i) group.Latt_trans(i, nl + j) = magnetic.anti_translations(i, j);
  group.Centre_Kind = magnetic.centre_code;
  lsu::assign_text(group.Centre_Info, magnetic.centre_text);
  group.Centre_Pos = magnetic.centre_coords;
  group.Num_Red_Ops = magnetic.reduced_op_count;
  // Limited by both source tables, so that the loop below never reads past either the operators or
  // their texts.
  const int m = std::min(magnetic.multiplicity, std::min(magnetic.ops.extent(1), magnetic.op_texts.extent(1)));
  group.Multiplicity = std::max(m, 0);
  group.SymOp = latx::barray1<sym::Sym_Oper_Type>(group.Multiplicity);
  group.SymopSymb = sym::blank_texts(group.Multiplicity, 50);
  for (int i = 1; i <= group.Multiplicity; ++i) {
    group.SymOp(i) = magnetic.ops(i);
    lsu::assign_text(group.SymopSymb(i), magnetic.op_texts(i));
  }
}

}  // namespace control_reader
