/*
 * Gives the searches their shared access to the model and to the reflection arrays. One part turns
 * packed reflection data into indices, metric values and scale slots; the other moves parameter
 * values between the model and the columns of SOLUC. Both directions walk the places in the order
 * of Visit_Places, so the place whose value is stored is the one that receives it back when the
 * same groups are walked. IANA and SHF are scratch for a single walk and are overwritten by the
 * next.
 */
#include "search_common.h"

#include <algorithm>
#include <cstdlib>

#include "runtime_format.h"

namespace search_common {

namespace cm = control_model;
namespace wa = work_arrays;
namespace rd = run_dimensions;

int Scale_Slot(int d) {
  if (d >= 0 && d <= 5) return std::max(d, 1);
  if (d == 6) return 12;
  // Number 7 gives slot 20 and 21 gives 34; slot 35 is left out, so 22 continues at 36 with an
  // offset one larger.
  if (d >= 7 && d <= 21) return d + 13;
  if (d >= 22 && d <= 24) return d + 14;
  return 0;
}

Reflection_Block Phase_Reflection_Block(int p, int n) {
  int stored = 0;
  for (int q = 1; q <= n; ++q) stored += cm::Phase_Patterns(q, p).Nref_Int;
  // Phases fill the array from its top downwards. With MaxREFLX = 1000 and phases of 300 and 200
  // reflections, phase 1 has 701..1000 and phase 2 has 501..700.
  const int below = std::max(0, rd::MaxREFLX - stored);
  return {cm::Phase_Patterns(n, p).Nref_Int + below, below + 1};
}

vec3<int> Reflection_Integer_Indices(int p, int i) {
  const int c = std::abs(wa::IREFS(i, p));
  // Each index takes one byte with 128 added, giving a range of -128..127. The indices 1, -2, 3
  // are packed as 129, 126, 131, or 8486531; the sign of the packed number is ignored.
  return {(c / 65536) % 256 - 128, (c / 256) % 256 - 128, c % 256 - 128};
}

vec3<float> Reflection_Vector(int p, int n, int i) {
  const vec3<int> hkl = Reflection_Integer_Indices(p, i);
  vec3<float> h{static_cast<float>(hkl[0]), static_cast<float>(hkl[1]), static_cast<float>(hkl[2])};
  const int v = wa::IHKL(i, p);
  if (v >= 1 && v <= rd::Max_Kvectors)
    for (int c = 1; c <= 3; ++c) h[c - 1] += cm::Phases(n).PVK(v, c);
  return h;
}

float Metric_Ss(int p, int n, const vec3<float>& h) {
  const latx::barray1<float>& g = cm::Phase_Patterns(n, p).Prof_Par;
  // The cross terms are used as stored, without a factor of two, so slots 9 to 11 must hold the
  // full coefficients.
  return 0.25f * (g(6) * h[0] * h[0] + g(7) * h[1] * h[1] + g(8) * h[2] * h[2] + g(9) * h[1] * h[2] +
                  g(10) * h[0] * h[2] + g(11) * h[0] * h[1]);
}

float Observed_Sum(int p, int first, int last, float rmub) {
  float sum = 0.0f;
  for (int i = first; i <= last; ++i)
    if (wa::FOBS(i, p) > 0.0f && wa::FOBS(i, p) >= rmub * wa::SIGM(i, p)) sum += wa::FOBS(i, p);
  return sum;
}

cm::Mag_Domain_Type* Domain_Set(int n) {
  const int set = cm::Phases(n).Dom_Set;
  return set >= 1 && set <= rd::Max_Dom_Sets ? &cm::Mag_Domains(set) : nullptr;
}

namespace {
bool searched(int number) { return number >= 1 && number <= wa::NUMPAR.ubound(1) && wa::NUMPAR(number) != 0; }
}  // namespace

void Apply_Solution(int p, int n, int offset, int nat, int s, int groups) {
  wa::IANA.fill(0);
  Visit_Places(p, n, offset, nat, groups, [s](float& value, int number, float multiplier) {
    if (!searched(number)) return;
    // The first place visited takes the stored value itself. Later ones move by the change, which
    // keeps any constant offset between linked places.
    if (wa::IANA(number) == 0) {
      wa::SHF(number) = wa::SOLUC(number, s) - value;
      value = wa::SOLUC(number, s);
      wa::IANA(number) = 1;
    } else {
      value += multiplier * wa::SHF(number);
    }
  });
}

void Store_Solution_Values(int p, int n, int offset, int nat, int s) {
  wa::IANA.fill(0);
  Visit_Places(p, n, offset, nat, All_Places, [s](float& value, int number, float) {
    if (!searched(number) || wa::IANA(number) != 0) return;
    wa::SOLUC(number, s) = value;
    wa::IANA(number) = 1;
  });
}

void Shift_Solutions_Down(int s, int nsolu) {
  // Copying runs from the bottom up so that no column is overwritten before it has moved. For s =
  // 2 and nsolu = 4, 3 goes to 4, then 2 to 3; place 2 keeps its old content until the caller
  // fills it.
  const int rows = wa::SOLUC.ubound(1);
  for (int t = std::min(nsolu, NSOL); t >= s + 1; --t) {
    BEST_RF(t) = BEST_RF(t - 1);
    for (int r = 1; r <= rows; ++r) wa::SOLUC(r, t) = wa::SOLUC(r, t - 1);
  }
}

void Solution_Group_Lines(int g, int s, std::string& numbers, std::string& values) {
  const int nre = cm::Job_Options.Nre;
  numbers.clear();
  values.clear();
  // Group 2 covers parameters 9 to 16, cut at Nre; a group beyond Nre leaves both lines blank.
  for (int k = 8 * g - 7; k <= std::min(8 * g, nre); ++k) {
    numbers += runtime_format::format_line("(i9)", wa::ILI(k));
    values += runtime_format::format_line("(f9.4)", wa::SOLUC(wa::ILI(k), s));
  }
  numbers.resize(80, ' ');
  values.resize(80, ' ');
}

}  // namespace search_common
