// Decoding and encoding of the codewords of the control-file model, the
// automatic numbering of codewords, and the phases without refined atoms.
#include "codewords.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control_model.h"
#include "core_numbers.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace codewords {

namespace {

using namespace control_model;
namespace rd = run_dimensions;
namespace wa = work_arrays;
namespace lsu = latx_string_utilities;
using core_numbers::iabs;

constexpr float Degree = static_cast<float>(std::numbers::pi / 180.0);

// The parameter number of an entry: an integer, or a real (domain populations).
struct Number_Ref {
  // Exactly one of the two pointers is expected to be set; i is preferred when both are, and r is
  // dereferenced without a test when i is null.
  int* i = nullptr;
  float* r = nullptr;
  int get() const { return i ? *i : static_cast<int>(*r); }
  void set(int n) const {
    if (i) *i = n;
    else *r = static_cast<float>(n);
  }
};

// The atoms of such phases are left out of decoding and of the numbering walk, but they still
// occupy their places in the atom list, so the callers advance their offset past them.
bool skipped_phase(int p) {
  const int j = iabs(Phases(p).Jbt);
  return j == 2 || j == 3;
}

// ---------------------------------------------------------------- the walk

// The first n entries of a family's tables of values, codes and numbers, as
// plain arrays: their place is worked out once, the last entry through each
// table's own access too.
struct Row {
  float* value;
  float* code;
  int* number;
  int n;
};
Row row_of(latx::barray1<float>& value, latx::barray1<float>& code, latx::barray1<int>& number, int n) {
  // An empty family gives a row of null pointers with n = 0, over which the loops do nothing.
  if (n < 1) return {nullptr, nullptr, nullptr, 0};
  (void)value(n), (void)code(n), (void)number(n);
  return {&value(1), &code(1), &number(1), n};
}

// (The row's fields are copied first: the stores of a visit could otherwise
// be taken to change them, and the row be read again at every entry.)
template <class Visit>
bool visit_row(const Row& row, Visit& visit) {
  float* const value = row.value;
  float* const code = row.code;
  int* const number = row.number;
  const int n = row.n;
  // The entries are reached by plain pointer steps, so each table must be contiguous from element
  // 1. A false from the visitor ends the row and, through visit_all, the whole walk.
  for (int s = 0; s < n; ++s)
    if (!visit(value[s], code[s], Number_Ref{&number[s]})) return false;
  return true;
}

// Visits every coded entry in the order of the automatic numbering: the
// global parameters pattern by pattern, then phase by phase its parameters
// pattern by pattern, propagation vectors, domain populations and atoms.
template <class Visit>
bool visit_all(Visit&& visit) {
  // The order of this walk defines the places used by Auto_Number_Codes, Unnumbered_Places and
  // Mark_Places. Changing it changes both the numbers given and the meaning of stored places.
  for (int k = 1; k <= rd::NUM_PATT; ++k) {
    Pattern_Type& pat = Patterns(k);
    if (!visit_row(row_of(pat.Glb_Par, pat.Glb_Code, pat.Glb_Lcode, Glb_Slots), visit)) return false;
  }
  // The atoms of all phases lie in one list: if phase 1 has 5 atoms, those of phase 2 begin at 6.
  int offset = 0;
  for (int p = 1; p <= Job_Options.Nph; ++p) {
    Phase_Type& ph = Phases(p);
    for (int k = 1; k <= rd::NUM_PATT; ++k) {
      Phase_Pattern_Type& kp = Phase_Patterns(p, k);
      if (!visit_row(row_of(kp.Prof_Par, kp.Prof_Code, kp.Prof_Lcode, Prof_Slots), visit)) return false;
    }
    for (int v = 1; v <= std::min(ph.Nvk, Max_Kvectors); ++v)
      for (int c = 1; c <= 3; ++c)
        if (!visit(ph.PVK(v, c), ph.PVK_Code(v, c), Number_Ref{&ph.PVK_Lcode(v, c)})) return false;
    if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
      Mag_Domain_Type& d = Mag_Domains(ph.Dom_Set);
      for (int i = 1; i <= d.N_Dom; ++i)
        for (int row = 1; row <= 2; ++row)
          if (!visit(d.Pop(row, i), d.Pop_Code(row, i), Number_Ref{nullptr, &d.Pop_Lcode(row, i)})) return false;
    }
    if (!skipped_phase(p))
      for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
        Atom_Type& atom = Atoms(a);
        if (!visit_row(row_of(atom.Atom_Par, atom.Atom_Code, atom.Atom_Lcode, Atom_Slots), visit)) return false;
      }
    offset += std::max(ph.Nat, 0);
  }
  return true;
}

// ---------------------------------------------------------------- decoding

void report_code(float code) {
  // The error is only recorded here; the callers learn of it from a false result or from
  // error_set.
  lsu::findfmt_error = 100;
  lsu::findfmt_messages = lsu::Message_Lines_Type{};
  lsu::findfmt_messages.nlines = 2;
  // A code too wide for its field is given in full.
  const std::string value = std::abs(code) < 1.0e8f ? runtime_format::format_line("(f12.2)", code)
                                                    : " " + runtime_format::free_form(code);
  lsu::findfmt_messages.lines[0] = lsu::fit_width("                        Error in a code: " + value, 132);
  lsu::findfmt_messages.lines[1] = lsu::fit_width(
      runtime_format::format_line("(a,i4)", "    The maximum number of parameters is: ", rd::MaxPARAM), 132);
}

void seed_value(int n, float m, float value) {
  // A number outside VALX is passed over silently, since the table may not be allocated yet or may
  // be shorter than the model needs.
  if (n < 1 || !wa::VALX.allocated() || n > wa::VALX.ubound(1)) return;
  // The first value that is not near zero and has a positive multiplier seeds the parameter; later
  // entries with the same number do not replace it.
  if (std::abs(wa::VALX(n)) <= 1.0e-6f && m > 0.0f) wa::VALX(n) = value;
}

// Decodes one entry; false (with the error set) when its number is beyond MaxPARAM.
[[gnu::noinline]] bool decode_coded_entry(float value, float& code, Number_Ref number, int& largest) {
  int n = 0;
  float m = 0.0f;
  // The codeword 121.0 becomes number 12 and multiplier 1.0, which overwrites the code. Decoding
  // the entry again would read 1.0 as number 0 and lose the parameter. On failure the entry keeps
  // its codeword.
  if (!Decode_Codeword(code, n, m) || n > rd::MaxPARAM) {
    report_code(code);
    return false;
  }
  largest = std::max(largest, n);
  number.set(n);
  code = m;
  seed_value(n, m, value);
  return true;
}

// Most entries are not refined: a code of zero (of either sign) decodes to
// number 0 and multiplier +0, and seeds no value.
[[gnu::always_inline]] inline bool decode_entry(float value, float& code, Number_Ref number, int& largest) {
  if (code != 0.0f) return decode_coded_entry(value, code, number, largest);
  largest = std::max(largest, 0);
  number.set(0);
  code = 0.0f;
  return true;
}

// Decodes a row of entries in order, their codes first set to 0 when off;
// false after a bad code (the rest of the row is left).
bool decode_row(const Row& row, bool off, int& largest) {
  const float* const value = row.value;
  float* const code = row.code;
  int* const number = row.number;
  const int n = row.n;
  int top = largest;  // held apart from the stores of the row
  for (int s = 0; s < n; ++s) {
    if (off) code[s] = 0.0f;
    // Zero codes are settled here without a call, with the same outcome as decode_entry; this also
    // turns -0 into +0 and clears an old number.
    if (code[s] == 0.0f) {
      top = std::max(top, 0);
      number[s] = 0;
      code[s] = 0.0f;
      continue;
    }
    // The running maximum is handed over for the call and taken back after it, so that a failure
    // also leaves largest up to date.
    largest = top;
    const bool ok = decode_coded_entry(value[s], code[s], Number_Ref{&number[s]}, largest);
    top = largest;
    if (!ok) return false;
  }
  largest = top;
  return true;
}

// The helical-moment condition of an atom of a phase with Hel = 1.
void helical_condition(Atom_Type& a, int jbt, const std::array<float, 3>& cosines) {
  latx::barray1<float>& v = a.Atom_Par;
  const float ca = cosines[0], cb = cosines[1], cg = cosines[2];
  // The test reads parameter numbers, so the atom's slots must have been decoded before this is
  // called.
  if (jbt == 1 && a.Atom_Lcode(8) != 0) {
    // The real vector (slots 6 to 8) and the imaginary one (9 to 11) are made perpendicular by
    // solving their dot product in the cell's axes for slot 11. With right angles, (1, 0, 1) and
    // (2, 0, z) give z = -2. A denominator near zero leaves the value as it was.
    const float rx = v(6), ry = v(7), rz = v(8), ix = v(9), iy = v(10);
    const float denominator = rx * cb + rz + ry * ca;
    if (std::abs(denominator) > 1.0e-10f)
      v(11) = -(ix * rx + iy * ry + (iy * rx + ix * ry) * cg + (ix * cb + iy * ca) * rz) / denominator;
    // The component follows from the others, so it must not be refined on its own: both its
    // multiplier and its number are cleared.
    a.Atom_Code(11) = 0.0f;
    a.Atom_Lcode(11) = 0;
  } else if (jbt == -1 && a.Atom_Lcode(7) != 0) {
    const float rphi = v(7), rtheta = v(8), itheta = v(11);
    // In spherical angles, perpendicular vectors need cos(difference in phi) = -cot(theta)
    // cot(theta'). No phi satisfies this when the thetas differ by more than 90 degrees; theta' is
    // then set to theta + 90 at the same phi.
    if (std::abs(rtheta - itheta) > 90.0f) {
      v(11) = rtheta + 90.0f;
      v(10) = rphi;
    } else {
      // The clamp keeps acos within its domain. For a real theta of 90 the cosine is 0 and the
      // imaginary phi becomes the real phi + 90.
      const float c = std::clamp(-(1.0f / std::tan(rtheta * Degree)) * (1.0f / std::tan(itheta * Degree)), -1.0f, 1.0f);
      v(10) = rphi + std::acos(c) / Degree;
    }
    a.Atom_Code(10) = 0.0f;
    a.Atom_Lcode(10) = 0;
  }
}

// Decodes the atoms of phase p, the helical condition applied; false after a
// bad code (the remaining atoms of the phase are left).
bool decode_atoms(int p, int nat, int offset, int& largest, bool off) {
  Phase_Type& ph = Phases(p);
  std::array<float, 3> cosines{};
  // The cell angles come from the first pattern of the phase, and their cosines are worked out
  // once for all its atoms.
  if (ph.Hel == 1)
    for (int i = 0; i < 3; ++i) cosines[i] = std::cos(Phase_Patterns(p, 1).Cell_Par(4 + i) * Degree);
  // The level starts afresh at each call and afterwards only rises: 1 for N_t 2 or 3, 2 for a
  // nonzero value in slots 9 to 11 (unless Jbt is 4), and 3 for N_t 4 or 5.
  ph.Aniso_Level = 0;
  bool ok = true;
  for (int a = offset + 1; a <= offset + nat && ok; ++a) {
    Atom_Type& atom = Atoms(a);
    if (atom.N_t == 2 || atom.N_t == 3) ph.Aniso_Level = std::max(ph.Aniso_Level, 1);
    if (atom.N_t == 4 || atom.N_t == 5) ph.Aniso_Level = 3;
    for (int s = 1; s <= Atom_Slots && ok; ++s) {
      if (off) atom.Atom_Code(s) = 0.0f;
      ok = decode_entry(atom.Atom_Par(s), atom.Atom_Code(s), Number_Ref{&atom.Atom_Lcode(s)}, largest);
      if (ok && s >= 9 && s <= 11 && std::abs(atom.Atom_Par(s)) >= 1.0e-9f && ph.Jbt != 4)
        ph.Aniso_Level = std::max(ph.Aniso_Level, 2);
    }
    // This runs after the whole atom is decoded, because it clears a code and number that the slot
    // loop would otherwise set again.
    if (ok && ph.Hel == 1) helical_condition(atom, ph.Jbt, cosines);
  }
  if (iabs(ph.Jbt) == 4) ph.Aniso_Level = std::max(ph.Aniso_Level, 1);
  return ok;
}

bool decode_vectors(int p, int& largest) {
  Phase_Type& ph = Phases(p);
  for (int v = 1; v <= std::min(ph.Nvk, Max_Kvectors); ++v)
    for (int c = 1; c <= 3; ++c) {
      // The code is zeroed before it is decoded, so the number becomes 0 as well and the vector of
      // an unused phase stays fixed.
      if (ph.Phase_Off) ph.PVK_Code(v, c) = 0.0f;
      if (!decode_entry(ph.PVK(v, c), ph.PVK_Code(v, c), Number_Ref{&ph.PVK_Lcode(v, c)}, largest)) return false;
    }
  return true;
}

bool decode_domains(int p, int& largest) {
  const int set = Phases(p).Dom_Set;
  if (set < 1 || set > Max_Dom_Sets) return true;
  Mag_Domain_Type& d = Mag_Domains(set);
  const int n = d.N_Dom;
  if (n < 1) return true;
  // With 3 domains, the non-chiral case leaves 2 populations that can be refined, the first row
  // without its last entry; the chiral case leaves 5, both rows without the last entry of the
  // second.
  if (!d.Chiral) {
    for (int i = 1; i <= n; ++i) d.Pop_Code(2, i) = 0.0f;
    d.Pop_Code(1, n) = 0.0f;
  } else {
    d.Pop_Code(2, n) = 0.0f;
  }
  for (int i = 1; i <= n; ++i)
    for (int row = 1; row <= (d.Chiral ? 2 : 1); ++row)
      if (!decode_entry(d.Pop(row, i), d.Pop_Code(row, i), Number_Ref{nullptr, &d.Pop_Lcode(row, i)}, largest))
        return false;
  return true;
}

bool decode_patterns(int& largest) {
  for (int k = 1; k <= rd::NUM_PATT; ++k) {
    // A pattern with flag 0 has its global codes zeroed and also those of each phase's profile
    // parameters for that pattern.
    const bool out = Head.Patt_Flag(k) == 0;
    for (int p = 1; p <= Job_Options.Nph; ++p) {
      Phase_Pattern_Type& kp = Phase_Patterns(p, k);
      if (!decode_row(row_of(kp.Prof_Par, kp.Prof_Code, kp.Prof_Lcode, Prof_Slots), out, largest)) return false;
    }
    Pattern_Type& pat = Patterns(k);
    if (!decode_row(row_of(pat.Glb_Par, pat.Glb_Code, pat.Glb_Lcode, Glb_Slots), out, largest)) return false;
  }
  return true;
}

void set_phase_off() {
  for (int p = 1; p <= Job_Options.Nph; ++p) {
    bool on = false;
    // With flags of 0 and 1 the sum is 2 when the phase contributes to the pattern and the pattern
    // is in use; one such pattern keeps the phase on. decode_families reads Phase_Off, so this
    // must run before it.
    for (int k = 1; k <= rd::NUM_PATT; ++k) on = on || Phase_Patterns(p, k).Cont + Head.Patt_Flag(k) == 2;
    Phases(p).Phase_Off = !on;
  }
}

// Steps 3 to 6 of the decoding: atoms, vectors and domains phase by phase, then patterns.
void decode_families(int& largest) {
  int offset = 0;
  for (int p = 1; p <= Job_Options.Nph; ++p) {
    const int nat = std::max(Phases(p).Nat, 0);
    // The result is not tested: after a bad atom code the walk goes on with the vectors and
    // domains, and the failure is seen through error_set. A bad code in a vector or domain ends
    // the decoding at once.
    if (!skipped_phase(p)) decode_atoms(p, nat, offset, largest, Phases(p).Phase_Off);
    offset += nat;
    if (!decode_vectors(p, largest) || !decode_domains(p, largest)) return;
  }
  decode_patterns(largest);
}

bool error_set() { return lsu::findfmt_error != 0; }

// Calls take(n) for the parameter number n of every encoded codeword of the
// model that has one.
template <class Take>
void for_each_number(Take take) {
  // The model must be encoded. In a decoded one the code arrays hold multipliers below 10, which
  // all read as number 0, so take would not be called.
  const auto number_of = [&](float code) {
    if (code == 0.0f) return;  // number 0
    int n = 0;
    float m = 0.0f;
    if (Decode_Codeword(code, n, m) && n > 0) take(n);
  };
  int offset = 0;
  for (int p = 1; p <= Job_Options.Nph; ++p) {
    const Phase_Type& ph = Phases(p);
    for (int a = offset + 1; a <= offset + std::max(ph.Nat, 0); ++a)
      for (const float c : Atoms(a).Atom_Code) number_of(c);
    offset += std::max(ph.Nat, 0);
    for (int v = 1; v <= std::min(ph.Nvk, Max_Kvectors); ++v)
      for (int c = 1; c <= 3; ++c) number_of(ph.PVK_Code(v, c));
    if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
      const Mag_Domain_Type& d = Mag_Domains(ph.Dom_Set);
      for (int i = 1; i <= d.N_Dom; ++i)
        for (int row = 1; row <= 2; ++row) number_of(d.Pop_Code(row, i));
    }
    for (int k = 1; k <= rd::NUM_PATT; ++k)
      for (const float c : Phase_Patterns(p, k).Prof_Code) number_of(c);
  }
  for (int k = 1; k <= rd::NUM_PATT; ++k)
    for (const float c : Patterns(k).Glb_Code) number_of(c);
}

// ------------------------------------------------- references by number

// The limit lines (entry k: parameter ILI(k), its bounds VLIM1, VLIM2 and
// name by number, its step and boundary condition by entry) and the linear
// restraints name refined parameters by their numbers.

template <class A>
bool has_index(const A& a, int i) {
  return a.allocated() && i >= a.lbound(1) && i <= a.ubound(1);
}

// The count is held to the size of ILI, and is 0 without the table, so loops over the entries need
// no test of ILI themselves.
int limit_entries() { return has_index(wa::ILI, 1) ? std::clamp(Job_Options.Nre, 0, wa::ILI.ubound(1)) : 0; }
int linear_restraints() { return std::clamp(Job_Options.NLI, 0, rd::Max_Lin_Restraints); }

// The limits and restraints of parameter `from` go to parameter `to`.
void move_references(int from, int to) {
  // The number `to` must be free, because its bounds and name are overwritten. Tables indexed by
  // entry, such as the steps, stay in place, since the entry keeps its position and only its
  // number changes.
  for (int k = 1; k <= limit_entries(); ++k) {
    if (wa::ILI(k) != from) continue;
    wa::ILI(k) = to;
    for (latx::barray1<float>* bound : {&wa::VLIM1, &wa::VLIM2})
      if (has_index(*bound, from) && has_index(*bound, to)) (*bound)(to) = (*bound)(from);
    if (has_index(wa::NAMPAR, from) && has_index(wa::NAMPAR, to)) wa::NAMPAR(to) = wa::NAMPAR(from);
    if (has_index(wa::NUMPAR, from) && has_index(wa::NUMPAR, to)) {
      wa::NUMPAR(to) = wa::NUMPAR(from);
      wa::NUMPAR(from) = 0;
    }
  }
  for (int r = 1; r <= linear_restraints(); ++r) {
    Lin_Restraint_Type& l = Lin_Restraints(r);
    for (int j = 1; j <= std::clamp(l.Lin_N_Coef, 0, rd::Max_Lin_Terms); ++j)
      if (l.Lin_Par(j) == from) l.Lin_Par(j) = to;
  }
}

}  // namespace

// ------------------------------------------------------------------ routines

bool Decode_Codeword(float code, int& number, float& multiplier) {
  const float magnitude = std::abs(code);
  const float q = std::trunc(magnitude / 10.0f);
  // Written as a negated comparison so that NaN fails too; the limit also keeps the conversion to
  // int in range.
  if (!(q < 2.0e9f)) return false;
  number = static_cast<int>(q);
  // For -121.5 the magnitude gives number 12 and rest 1.5, and the sign then goes to the
  // multiplier: -1.5.
  const float rest = magnitude - 10.0f * q;
  multiplier = code < 0.0f ? -rest : rest;
  return true;
}

float Encode_Codeword(int number, float multiplier) {
  // The multiplier must stay below 10 in size: number 12 with multiplier 10 gives 130, which
  // decodes as number 13 with multiplier 0. Single precision also limits its digits: near 100000
  // (number 10000) neighbouring values are about 0.008 apart.
  const float c = 10.0f * static_cast<float>(number) + std::abs(multiplier);
  return multiplier < 0.0f ? -c : c;
}

void Codes_To_Parameters() {
  Job_Options_Type& job = Job_Options;
  // Taken before Aut can be changed below, so that a numbering forced only by a switched-off
  // pattern is undone in the job options at the end, while the numbers given stay in the model.
  const bool one_off = !job.Aut && job.N_Refined == 0;
  int flagged = 0;
  for (int k = 1; k <= rd::NUM_PATT; ++k) flagged += Head.Patt_Flag(k);
  // A switched-off pattern loses its codes, which can leave holes among the numbers; turning Aut
  // on lets Auto_Number_Codes close them.
  if (flagged < rd::NUM_PATT) job.Aut = true;
  set_phase_off();
  int largest = 0;
  decode_families(largest);
  // Set even after an error, because part of the model may already be decoded.
  job.Codes_Decoded = true;
  if (error_set()) return;
  // The maximum is passed by value, so Max_Lcode below holds the largest number met in decoding,
  // not one given here.
  if (job.Aut) Auto_Number_Codes(largest);
  job.Max_Lcode = largest;
  if (one_off) {
    job.N_Refined = 0;
    job.Aut = false;
  }
}

void Decode_All_Codes(int& largest) {
  largest = 0;
  set_phase_off();
  decode_families(largest);
}

void Max_Code_Number(int& largest) {
  // Stays 0 when no codeword carries a number.
  largest = 0;
  for_each_number([&](int n) { largest = std::max(largest, n); });
}

std::vector<int> Numbers_In_Use() {
  std::vector<int> numbers;
  for_each_number([&](int n) { numbers.push_back(n); });
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

void Decode_Atom_Codes(int phase, int nat, int offset, int& largest, bool off) {
  // The success flag is not passed on; a bad code shows only in the reader's error state.
  decode_atoms(phase, nat, offset, largest, off);
}

void Auto_Number_Codes(int top, const std::vector<int>& kept) {
  Job_Options_Type& job = Job_Options;
  // Indexed by the parameter number itself, hence the extra element; element 0 is not used.
  std::vector<int> count(static_cast<std::size_t>(std::max(top, 0)) + 1, 0);
  visit_all([&](float&, float&, Number_Ref n) {
    const int v = n.get();
    if (v >= 1 && v <= top) ++count[static_cast<std::size_t>(v)];
    return true;
  });
  // Holes are collected in ascending order, so the lowest are filled first; the closing step below
  // relies on this.
  std::vector<int> holes;
  int used = 0;
  for (int v = 1; v <= top; ++v) {
    if (count[static_cast<std::size_t>(v)] == 0) holes.push_back(v);
    else ++used;
  }
  std::size_t next_hole = 0;
  int beyond = top, numbered = 0, place = 0;
  const bool complete = visit_all([&](float& value, float& m, Number_Ref n) {
    // The place is counted before any test, so that skipped entries count too and the places agree
    // with those in kept.
    const int here = place++;
    if (std::abs(m) <= 0.001f || n.get() != 0) return true;
    if (std::find(kept.begin(), kept.end(), here) != kept.end()) return true;
    // A multiplier above 1 in size loses 1 towards zero: 1.5 becomes 0.5 and -1.5 becomes -0.5,
    // while 1.0 stays.
    if (std::abs(m) > 1.001f) m = m < 0.0f ? m + 1.0f : m - 1.0f;
    const int number = next_hole < holes.size() ? holes[next_hole++] : ++beyond;
    // The walk stops at the first number over the limit. Entries numbered before it keep their
    // numbers, and N_Refined is left unchanged.
    if (number > rd::MaxPARAM) {
      report_code(Encode_Codeword(number, m));
      return false;
    }
    n.set(number);
    ++numbered;
    if (wa::VALX.allocated() && number <= wa::VALX.ubound(1)) wa::VALX(number) = value;
    return true;
  });
  if (!complete) return;
  job.N_Refined = beyond;
  // With no hole left the numbers already run from 1 to beyond without a gap.
  if (next_hole >= holes.size()) return;
  job.N_Refined = used + numbered;
  // Moves the highest numbers into the holes that remain. With 1, 2, 5 and 6 in use and one new
  // code, the new code takes 3 and the total is 5; 6 then moves to 4, and 5 stays, giving 1 to 5.
  for (int v = top; v > job.N_Refined && next_hole < holes.size(); --v) {
    if (count[static_cast<std::size_t>(v)] == 0) continue;
    const int hole = holes[next_hole++];
    // The hole carries no parameter at this point, as move_references requires.
    move_references(v, hole);
    visit_all([&](float& value, float& m, Number_Ref n) {
      if (n.get() != v) return true;
      n.set(hole);
      if (m > 0.0f && wa::VALX.allocated() && hole <= wa::VALX.ubound(1)) wa::VALX(hole) = value;
      return true;
    });
  }
}

int Unnumbered_Codes(const std::vector<int>& kept) {
  int unnumbered = 0, place = 0;
  visit_all([&](float&, float& m, Number_Ref n) {
    const int here = place++;
    // The tests and the place count match those of Auto_Number_Codes, so the result tells how many
    // codes that routine would try to number.
    if (std::abs(m) > 0.001f && n.get() == 0 && std::find(kept.begin(), kept.end(), here) == kept.end()) ++unnumbered;
    return true;
  });
  return unnumbered;
}

void Parameters_To_Codes(std::optional<bool> keep_unnumbered) {
  const bool aut = Job_Options.Aut || keep_unnumbered.value_or(false);
  const auto encode = [&](float& code, int n) {
    // Without automatic numbering a multiplier that has no number is dropped; otherwise 1.0 with
    // number 0 stays 1.0. The call must not be repeated on an encoded model: 121 with number 12
    // would become 241.
    code = n == 0 && !aut ? 0.0f : Encode_Codeword(n, code);
  };
  int offset = 0;
  for (int p = 1; p <= Job_Options.Nph; ++p) offset += std::max(Phases(p).Nat, 0);
  const auto encode_row = [&](const Row& row) {
    float* const code = row.code;
    const int* const number = row.number;
    const int n = row.n;
    for (int s = 0; s < n; ++s) encode(code[s], number[s]);
  };
  // Atoms are encoded in one run over all phases, limited to the size of the atom list.
  for (int a = 1; a <= std::min(offset, NATS); ++a) {
    Atom_Type& atom = Atoms(a);
    encode_row(row_of(atom.Atom_Par, atom.Atom_Code, atom.Atom_Lcode, Atom_Slots));
  }
  for (int p = 1; p <= Job_Options.Nph; ++p) {
    Phase_Type& ph = Phases(p);
    for (int k = 1; k <= rd::NUM_PATT; ++k) {
      Phase_Pattern_Type& kp = Phase_Patterns(p, k);
      encode_row(row_of(kp.Prof_Par, kp.Prof_Code, kp.Prof_Lcode, Prof_Slots));
    }
    for (int v = 1; v <= std::min(ph.Nvk, Max_Kvectors); ++v)
      for (int c = 1; c <= 3; ++c) encode(ph.PVK_Code(v, c), ph.PVK_Lcode(v, c));
    if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
      Mag_Domain_Type& d = Mag_Domains(ph.Dom_Set);
      for (int i = 1; i <= d.N_Dom; ++i)
        for (int row = 1; row <= 2; ++row) encode(d.Pop_Code(row, i), static_cast<int>(d.Pop_Lcode(row, i)));
    }
  }
  for (int k = 1; k <= rd::NUM_PATT; ++k) {
    Pattern_Type& pat = Patterns(k);
    encode_row(row_of(pat.Glb_Par, pat.Glb_Code, pat.Glb_Lcode, Glb_Slots));
  }
  // Changed only after every family is encoded, since callers such as Drop_Unheld_References use
  // the flag to decide whether to encode.
  Job_Options.Codes_Decoded = false;
}

std::vector<int> Unnumbered_Places(bool marked_only) {
  std::vector<int> places;
  int place = 0;
  visit_all([&](float&, float& code, Number_Ref n) {
    const int here = place++;
    int number = 0;
    float m = 0.0f;
    // Works on encoded codes: 1.0 has number 0 and counts, 121.0 has number 12 and does not. The
    // Lcode entry is consulted only for the mark.
    if (std::abs(code) > 0.001f && Decode_Codeword(code, number, m) && number == 0 &&
        (!marked_only || n.get() == Unnumbered_Mark))
      places.push_back(here);
    return true;
  });
  return places;
}

void Mark_Places(const std::vector<int>& places) {
  int place = 0;
  visit_all([&](float&, float&, Number_Ref n) {
    // The counter advances at every entry, found or not. The places are valid only while the
    // phases, atoms and other counts that shape the walk are unchanged since they were taken.
    if (std::find(places.begin(), places.end(), place++) != places.end()) n.set(Unnumbered_Mark);
    return true;
  });
}

bool Unmark(const float& code) {
  bool found = false;
  visit_all([&](float&, float& c, Number_Ref n) {
    // Entries are compared by address, so the caller must pass a reference to the model's own
    // element; a copy with the same value is not found.
    if (&c != &code) return true;
    found = true;
    if (n.get() == Unnumbered_Mark) n.set(0);
    // False here only ends the walk early; the answer is carried by found. A number other than the
    // mark is left as it is.
    return false;
  });
  return found;
}

void Flag_Refined_Atoms() {
  int offset = 0;
  for (int p = 1; p <= Job_Options.Nph; ++p) {
    Phase_Type& ph = Phases(p);
    const int nat = std::max(ph.Nat, 0);
    bool refined = false;
    for (int a = offset + 1; a <= offset + nat && !refined; ++a)
      for (const int n : Atoms(a).Atom_Lcode) refined = refined || n != 0;
    offset += nat;
    const int j = iabs(ph.Jbt);
    if (!refined && (j == 4 || j == 6) && ph.Furth > 0)
      for (int s = 98; s <= std::min(97 + ph.Furth, Prof_Slots); ++s)
        refined = refined || Phase_Patterns(p, 1).Prof_Lcode(s) != 0;
    // The bit is set here but not cleared, and the other bits of NOATREF are kept. A phase without
    // atoms gets it too, unless a further parameter is refined.
    if (!refined) ph.NOATREF |= 1;
  }
}

void Drop_Unheld_References() {
  Job_Options_Type& job = Job_Options;
  // The numbers are read back from codewords, so multipliers must be encoded first. Without Aut
  // this also drops codes that have no number.
  if (job.Codes_Decoded) Parameters_To_Codes();
  std::vector<bool> held(static_cast<std::size_t>(std::max(rd::MaxPARAM, 0)) + 1, false);
  for_each_number([&](int n) {
    if (n <= rd::MaxPARAM) held[static_cast<std::size_t>(n)] = true;
  });
  const auto is_held = [&](int n) { return n >= 1 && n <= rd::MaxPARAM && held[static_cast<std::size_t>(n)]; };
  int kept = 0;
  // The bound is read once, before Nre changes. Entries are packed in place, and kept does not
  // exceed k, so an entry is read before it can be overwritten.
  for (int k = 1, n = limit_entries(); k <= n; ++k) {
    if (!is_held(wa::ILI(k))) {
      if (has_index(wa::NUMPAR, wa::ILI(k))) wa::NUMPAR(wa::ILI(k)) = 0;
      continue;
    }
    ++kept;
    wa::ILI(kept) = wa::ILI(k);
    // These tables are indexed by entry and must move with it; bounds and names are indexed by
    // parameter number and stay. If entry 2 of 3 is dropped, entry 3 moves to 2.
    for (latx::barray1<float>* entry : {&wa::DVX, &wa::VX})
      if (has_index(*entry, k)) (*entry)(kept) = (*entry)(k);
    if (has_index(wa::JPOUT, k)) wa::JPOUT(kept) = wa::JPOUT(k);
  }
  // Without a limit table Nre is left as it was and not set to 0.
  if (limit_entries() > 0) job.Nre = kept;
  kept = 0;
  for (int r = 1, n = linear_restraints(); r <= n; ++r) {
    const Lin_Restraint_Type& l = Lin_Restraints(r);
    bool whole = true;
    for (int j = 1; j <= std::clamp(l.Lin_N_Coef, 0, rd::Max_Lin_Terms); ++j)
      whole = whole && (l.Lin_Par(j) == 0 || is_held(l.Lin_Par(j)));
    // kept is advanced only for a whole restraint, and the copy is skipped while nothing has been
    // dropped before it.
    if (whole && ++kept != r) Lin_Restraints(kept) = l;
  }
  if (linear_restraints() > 0) job.NLI = kept;
}

}  // namespace codewords
