// Constraints of the cell by the Laue class of a phase, and site stabilisers.
#include "cell_constraints.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "control_model.h"
#include "latx_crystal_metrics.h"

namespace cell_constraints {

namespace {

using namespace control_model;
namespace sym = latx_crystallographic_symmetry;

// Cell_Work entries and the codes of the slots they stand for.
constexpr int a = 1, b = 2, c = 3, alpha = 4, beta = 5, gamma = 6;

// The unique axis of a monoclinic setting: "b", "c" or "a", possibly after "-".
char unique_axis(const sym::Space_Group_Type& group) {
  const std::string& info = group.Setting_Choice;
  if (info.empty()) return ' ';
  // A leading minus is skipped, so "-b1" and "b1" both give 'b'. An empty text or a lone "-" gives
  // ' ', which matches no case of the monoclinic switch and leaves the angles unconstrained.
  if (info[0] == '-') return info.size() > 1 ? info[1] : ' ';
  return info[0];
}

}  // namespace

// Values and codes are changed together, first in Calc.Cell_Work and Prof_Code; the metric is
// computed afterwards, so it describes the constrained cell and not the one passed in.
void Apply_Cell_Constraints(int phase, int pattern) {
  latx::barray1<float>& cell = Calc.Cell_Work;
  latx::barray1<float>& code = Phase_Patterns(phase, pattern).Prof_Code;
  // Maps a Cell_Work entry to its profile slot: a (1) gives slot 6, gamma (6) gives slot 11.
  const auto slot = [](int entry) { return Cell_A_Slot - 1 + entry; };
  const auto set_right = [&](std::initializer_list<int> angles) {
    for (const int e : angles) {
      cell(e) = 90.0f;
      code(slot(e)) = 0.0f;
    }
  };
  // Copying the code with the value gives both entries the same parameter number and multiplier,
  // so a later shift keeps them equal.
  const auto tie = [&](int entry, int to) {
    cell(entry) = cell(to);
    code(slot(entry)) = code(slot(to));
  };
  switch (Phases(phase).Laue) {
    case 2:
      switch (unique_axis(Phases(phase).Space_Group)) {
        case 'b': set_right({alpha, gamma}); break;
        case 'c': set_right({alpha, beta}); break;
        case 'a': set_right({beta, gamma}); break;
        default: break;
      }
      break;
    case 3: set_right({alpha, beta, gamma}); break;
    case 4:
    case 5:
      tie(b, a);
      set_right({alpha, beta, gamma});
      break;
    case 6:
    case 7:
      tie(b, a);
      tie(c, a);
      // In rhombohedral axes no angle is fixed: beta and gamma follow alpha, which stays free.
      tie(beta, alpha);
      tie(gamma, alpha);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      tie(b, a);
      set_right({alpha, beta});
      // F = 2 GR12 equals A = GR11 when a = b and gamma = 120: the codes move together.
      cell(gamma) = 120.0f;
      code(slot(gamma)) = code(slot(a));
      break;
    case 13:
    case 14:
      tie(b, a);
      tie(c, a);
      set_right({alpha, beta, gamma});
      break;
    default: break;
  }
  latx_crystal_metrics::Cell_Type record;
  latx_crystal_metrics::set_crystal_cell({cell(a), cell(b), cell(c)}, {cell(alpha), cell(beta), cell(gamma)},
                                         record, "A");
  mat3<float>& m = Calc.Metric_Coefficients;
  m(1, 1) = record.GR(1, 1);
  m(2, 2) = record.GR(2, 2);
  m(3, 3) = record.GR(3, 3);
  // The mixed terms are doubled so that the six coefficients multiply h², k², l², hk, hl and kl
  // directly. Only the upper triangle is written.
  m(1, 2) = 2.0f * record.GR(1, 2);
  m(1, 3) = 2.0f * record.GR(1, 3);
  m(2, 3) = 2.0f * record.GR(2, 3);
  // The record is kept from the first call for a phase; later calls refresh Metric_Coefficients
  // but leave the stored cell alone.
  if (!Cells.Phase_Cell_Set(phase)) {
    Cells.Phase_Cell(phase) = record;
    Cells.Phase_Cell_Set(phase) = true;
  }
}

void Find_Site_Stabiliser(const vec3<float>& point, const sym::Space_Group_Type& group, int& count,
                          latx::barray1<int>& operators, latx::barray2<float>& translations) {
  // One place for the identity and 27 translations for each other operator: multiplicity 4 needs 1
  // + 27 * 3 = 82.
  const int capacity = 1 + 27 * std::max(group.Multiplicity - 1, 0);
  if (operators.extent(1) < capacity) operators.allocate(latx::bounds{1, capacity});
  if (translations.extent(1) != 3 || translations.extent(2) < capacity)
    translations.allocate(latx::bounds{1, 3}, latx::bounds{1, capacity});
  // Larger arrays from an earlier call are reused, so entries beyond count are cleared here.
  operators.fill(0);
  translations.fill(0.0f);
  count = 1;
  operators(1) = 1;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k)
        for (int n = 2; n <= group.Multiplicity; ++n) {
          // Operator 1 is taken as the identity and is not tested. If operator n maps (0.5, 0, 0)
          // to (-0.5, 0, 0), it is recorded with the translation (1, 0, 0).
          const vec3<float> x = sym::applyso(group.SymOp(n), point);
          const float d = std::abs(x[0] + i - point[0]) + std::abs(x[1] + j - point[1]) + std::abs(x[2] + k - point[2]);
          if (d > 0.001f) continue;
          ++count;
          operators(count) = n;
          translations(1, count) = float(i);
          translations(2, count) = float(j);
          translations(3, count) = float(k);
        }
}

}  // namespace cell_constraints
