// Refinement against single-crystal intensities: intensities calculated from a
// known structure (PbSO4, neutrons) with Gaussian noise of a fixed seed are
// refined from a displaced start with the normal equations of the intensity
// pass; the structure comes back within its standard deviations.
#include <random>

#include "sxtal_test_support.h"

namespace {

using namespace sxtal_test;

struct Site {
  const char* label;
  const char* typ;
  vec3<float> x;
  float occupancy;
};
const Site PbSO4[] = {{"Pb", "Pb", {0.1882f, 0.25f, 0.167f}, 0.5f},
                      {"S", "S", {0.063f, 0.25f, 0.686f}, 0.5f},
                      {"O1", "O", {-0.095f, 0.25f, 0.600f}, 0.5f},
                      {"O2", "O", {0.181f, 0.25f, 0.543f}, 0.5f},
                      {"O3", "O", {0.085f, 0.026f, 0.806f}, 1.0f}};

class Sxtal_Refinement : public Sxtal_Test {
 protected:
  void build() {
    set_phase(1, "P n m a", {8.48f, 5.398f, 6.958f});
    for (const Site& s : PbSO4) add_atom(1, s.label, s.typ, s.x, 0.8f, s.occupancy);
    neutron_species(1);
    latx::barray1<latx_reflections_utilities::Reflect_Type> list(2000);
    int n = 0;
    latx_reflections_utilities::hkl_uni_reflect(cm::Cells.Phase_Cell(1), cm::Phases(1).Space_Group, true, 0.05f,
                                                0.55f, "s", n, list);
    for (int i = 1; i <= n; ++i)
      if (!latx_reflections_utilities::hkl_absenti(list(i).h, cm::Phases(1).Space_Group))
        add_reflection(1, list(i).h, 1.0f, 1.0f);
  }

  // The refined parameters: the atom slot of each, parameter number = position + 1 (1 is the scale).
  struct Refined {
    int atom, slot;
  };
  const std::vector<Refined> refined_{{1, 1}, {1, 3}, {3, 1}, {5, 2}, {5, 4}};
};

TEST_F(Sxtal_Refinement, NoisyIntensitiesOfAKnownStructureRefineBackWithinTheirDeviations) {
  build();
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
  const int nref = pp.Nref_Int;
  ASSERT_GT(nref, 150);
  // the true intensities, then observations with 2% + 0.05 deviations
  const float true_scale = 2.5f;
  pp.Prof_Par(1) = true_scale;
  si::Sxtal_Intensities(1, 0);
  std::mt19937 engine(20261219);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  for (int f = si::Block_Top(1, 1); f >= si::Block_Bottom(1, 1); --f) {
    const float I = true_scale * wa::FF(f, 1);
    wa::SIGM(f, 1) = 0.02f * I + 0.05f;
    wa::FOBS(f, 1) = std::max(I + wa::SIGM(f, 1) * noise(engine), 0.0f);
  }
  observation_sums(1);
  std::vector<float> truth;
  for (const Refined& r : refined_) truth.push_back(cm::Atoms(r.atom).Atom_Par(r.slot));

  // a displaced start
  const float start_shift[] = {0.012f, -0.010f, 0.010f, 0.008f, 0.4f};
  pp.Prof_Par(1) = 1.8f;
  pp.Prof_Lcode(1) = 1;
  const int npar = 1 + static_cast<int>(refined_.size());
  for (std::size_t i = 0; i < refined_.size(); ++i) {
    cm::Atom_Type& a = cm::Atoms(refined_[i].atom);
    a.Atom_Par(refined_[i].slot) += start_shift[i];
    a.Atom_Lcode(refined_[i].slot) = static_cast<int>(i) + 2;
    a.Atom_Code(refined_[i].slot) = 1.0f;
  }
  cm::Job_Options.Codes_Decoded = true;
  cm::Job_Options.NFREE = npar;

  std::vector<double> inverse;
  float chi2 = 0.0f;
  for (int cycle = 1; cycle <= 10; ++cycle) {
    clear_equations(npar);
    si::Sxtal_Intensities(1, npar);
    const std::vector<double> shift = solve(npar, &inverse);
    pp.Prof_Par(1) += static_cast<float>(shift[0]);
    for (std::size_t i = 0; i < refined_.size(); ++i)
      cm::Atoms(refined_[i].atom).Atom_Par(refined_[i].slot) += static_cast<float>(shift[i + 1]);
    chi2 = si::Sxtal_R_Factors(1, 1, 2, 0);
  }
  si::Sxtal_Intensities(1, 0);
  chi2 = si::Sxtal_R_Factors(1, 1, 2, 0);
  EXPECT_GT(chi2, 0.6f);
  EXPECT_LT(chi2, 1.5f);
  const auto esd = [&](int m) { return std::sqrt(inverse[static_cast<std::size_t>(m)] * std::max(chi2, 1.0f)); };
  EXPECT_NEAR(pp.Prof_Par(1), true_scale, 3.0 * esd(0));
  for (std::size_t i = 0; i < refined_.size(); ++i) {
    const float value = cm::Atoms(refined_[i].atom).Atom_Par(refined_[i].slot);
    EXPECT_NEAR(value, truth[i], 3.0 * esd(static_cast<int>(i) + 1)) << "parameter " << i + 2;
    EXPECT_GT(std::abs(start_shift[i]), 3.0 * esd(static_cast<int>(i) + 1)) << "the start lies outside the error";
  }
  // the refined model fits to the level of the noise (2% deviations)
  EXPECT_LT(pp.R_Bragg, 4.0f);
}

}  // namespace
