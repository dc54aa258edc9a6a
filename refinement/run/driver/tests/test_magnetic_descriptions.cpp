// The phases that the run refuses before the cycles because the magnetic
// structure factor of their description is not installed.

#include "control_defaults.h"
#include "control_model.h"
#include "profile_arrays.h"
#include "run_job.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace cm = control_model;

TEST(MagneticDescriptions, PhasesWithoutTheirStructureFactorAreNamed) {
  control_defaults::Reset_Control_Defaults();
  run_driver::Install_Magnetic_Fourier_Routines();
  const struct {
    int jbt, isy, hel, nvk, magmat;
    const char* named;  // a word of the description, or nothing when it is available
  } cases[] = {
      {0, 0, 0, 0, 0, ""},                    // crystal
      {1, 1, 0, 1, 1, ""},                    // Fourier components
      {-1, 1, 0, 1, 1, ""},                   // their spherical form
      {10, 2, 0, 0, 0, ""},                   // magnetic space group
      {10, 0, 0, 0, 0, ""},                   // nuclear and magnetic phase with no magnetic part
      {10, 1, 0, 1, 1, ""},                   // satellites from Fourier components
      {15, 1, 0, 1, 1, ""},                   // modulated with a magnetic part
      {1, -2, 0, 1, 1, ""},                   // basis functions
      {10, -2, 0, 0, 1, ""},
      {-1, 1, 2, 1, 1, ""},                   // multi-helix
      {10, 1, 2, 1, 1, ""},
      {5, 0, 0, 1, 0, ""},                    // conical
      {-5, 0, 0, 1, 0, ""},
  };
  for (const auto& c : cases) {
    cm::Phase_Type& ph = cm::Phases(1);
    ph.Jbt = c.jbt, ph.Isy = c.isy, ph.Hel = c.hel, ph.Nvk = c.nvk, ph.MagMat = c.magmat;
    const std::string description = run_driver::Unavailable_Magnetic_Description(1);
    if (*c.named == '\0')
      EXPECT_EQ(description, "") << "Jbt " << c.jbt << " Isy " << c.isy << " Hel " << c.hel;
    else
      EXPECT_NE(description.find(c.named), std::string::npos) << description;
  }
  cm::Phases(1).Jbt = -1, cm::Phases(1).Isy = 1, cm::Phases(1).Hel = 2;
  profile_arrays::Services.Magnetic_Sf_Multi_Helix = nullptr;
  EXPECT_NE(run_driver::Unavailable_Magnetic_Description(1).find("multi-helix"), std::string::npos);
  cm::Phases(1).Jbt = 5, cm::Phases(1).Isy = 0, cm::Phases(1).Hel = 0;
  profile_arrays::Services.Conical_Structure_Factor = nullptr;
  EXPECT_NE(run_driver::Unavailable_Magnetic_Description(1).find("conical"), std::string::npos);
  cm::Phases(1).Jbt = 1, cm::Phases(1).Isy = -2, cm::Phases(1).Hel = 0;
  profile_arrays::Services.Magnetic_Sf_Basis = nullptr;
  EXPECT_NE(run_driver::Unavailable_Magnetic_Description(1).find("basis functions"), std::string::npos);
  profile_arrays::Services.Magnetic_Structure_Factor = nullptr;
  cm::Phases(1).Jbt = 1, cm::Phases(1).Isy = 1, cm::Phases(1).Hel = 0;
  EXPECT_NE(run_driver::Unavailable_Magnetic_Description(1).find("Fourier components"), std::string::npos);
}

}  // namespace
