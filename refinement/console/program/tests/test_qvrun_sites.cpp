// qvrun on atoms of special positions: the coordinates that the control file
// asks to refine are tied as the site symmetry requires, whichever of the
// equivalent points of the site the file gives, so that the atom stays on
// its site. SrTiO3 in I 4/m c m (its tetragonal form at low temperature):
// O2 on 8h, (x, x + 1/2, 0), written as the equivalent (x, 1/2 - x, 0),
// where the mirror z = 0 leaves y free and the diagonal mirror ties it.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qvrun_test;

std::string atom_line(const std::string& label, const std::string& type, const std::string& xyz, double occupancy,
                      const std::string& codes) {
  return label + std::string(7 - label.size(), ' ') + type + std::string(8 - type.size(), ' ') + xyz + "  0.40000  " +
         Fixed(occupancy, 5, 8) + "   0   0   0    0\n                  " + codes + "     0.00      0.00";
}

// The phase with O2 at (x, 1/2 - x, 0) and the codewords of its x and y.
Phase srtio3(double x, const std::string& codes) {
  Phase ph;
  ph.name = "SrTiO3";
  ph.symmetry = "I 4/m c m                <--Space group symbol";
  ph.cell = {5.5075, 5.5075, 7.8025, 90, 90, 90};
  ph.atoms = {atom_line("Sr", "SR", "0.00000  0.50000  0.25000", 0.125, "0.00     0.00     0.00"),
              atom_line("Ti", "TI", "0.00000  0.00000  0.00000", 0.125, "0.00     0.00     0.00"),
              atom_line("O1", "O", "0.00000  0.00000  0.25000", 0.125, "0.00     0.00     0.00"),
              atom_line("O2", "O", Fixed(x, 5, 7) + "  " + Fixed(0.5 - x, 5, 7) + "  0.00000", 0.25, codes)};
  ph.lines_per_atom = 1;  // each entry holds the atom line and its code line
  ph.uvw = {0.02, -0.03, 0.03};
  return ph;
}

// The refinement starts from x = 0.2480 (on the site) with the codewords of
// x and y, against a pattern simulated with x = 0.24157; O2 comes back to
// it and stays on the site, y = 1/2 - x.
TEST(QvrunSites, AtomOnADiagonalMirrorStaysOnItsSite) {
  Job job;
  job.patterns[0].job = 1, job.patterns[0].lambda1 = job.patterns[0].lambda2 = 1.5;
  job.patterns[0].thmin = 10.0, job.patterns[0].step = 0.05, job.patterns[0].thmax = 150.0;
  job.phases = {srtio3(0.24157, "0.00     0.00     0.00")};
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  const struct {
    const char* what;
    const char* codes;
  } cases[] = {{"x and y refined", "1.00     1.00     0.00"}, {"x refined, y fixed", "1.00     0.00     0.00"}};
  for (const auto& c : cases) {
    job.phases = {srtio3(0.2480, c.codes)};
    job.phases[0].scale_code = 1;
    Write_Job("sto", job);
    ASSERT_EQ(Run_Qvrun({"sto"}), 0) << c.what << "\n" << Scratch("screen.log");
    const std::array<double, 3> o2 = Atom_Position(Scratch("sto.pcr"), "O2");
    EXPECT_NEAR(o2[0], 0.24157, 5e-4) << c.what;
    EXPECT_NEAR(o2[0] + o2[1], 0.5, 2e-5) << c.what;
    EXPECT_EQ(o2[2], 0.0) << c.what;
    EXPECT_LT(Chi2(Scratch("screen.log")), 1.5) << c.what;
  }
}

}  // namespace
