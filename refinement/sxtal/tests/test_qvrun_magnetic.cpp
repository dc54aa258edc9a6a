// The refinement program on the integrated intensities of a magnetic phase
// described by the Fourier components of its moments: a sine-wave modulated
// moment on a primitive cubic lattice, k = (0, 0, 1/4); the satellites made
// from the known moment are refined by qvrun from a displaced start, which
// needs the magnetic structure factor and its derivatives on the whole road
// from the control file to the refined moment.
#include <filesystem>

#include "magnetic_fourier_structure_factors.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "sxtal_test_support.h"

namespace {

using namespace sxtal_test;

constexpr const char* Control_File = R"(COMM Sine-wave magnetic structure, Fourier components
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 10  0.01  1.00  1.00  1.00  1.00     0.0000   0.020000     0.5000   0.000   0.000
!
       2    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
Sine wave
!
!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   1   4  -1   0   0         0.000  -1   5   0
!
P 1                      <--Space group symbol for hkl generation
!Nsym Cen Laue MagMat
   1   1   1   1
!
SYMM x,y,z
MSYM u,v,w, 0.0
!
!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz
!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh
Fe     MFE3   1  1 0.00000 0.00000 0.00000 0.00000 1.00000   1.500   0.000   1.400
                  0.00    0.00    0.00    0.00    0.00   11.00    0.00   21.00
     0.000   0.000   0.000   0.000   0.000   0.000  0.00000
      0.00    0.00    0.00    0.00    0.00    0.00     0.00
!-------> Scale, Extinction and  Cell Parameters for Pattern #  1
!  Scale Factors
  1.000       0.000       0.000       0.000       0.000       0.000
       0.00        0.00        0.00        0.00        0.00        0.00
!  Extinction Parameters
 0.000      0.000      0.000      0.000      0.000      0.000      0.000      0
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
   5.000000   5.000000   5.000000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
     0.00000     0.00000     0.00000     0.00000     0.00000
        0.00        0.00        0.00        0.00        0.00
! Propagation vectors:
   0.0000000   0.0000000   0.2500000          Propagation Vector  1
    0.000000    0.000000    0.000000
)";

// The vector k is not equivalent to -k: it is given with Nvk = -1, so that the
// run lists -k as vector 2 and the satellites h - k are those of vector 2.

class Qvrun_Magnetic : public Sxtal_Test {
 protected:
  // The satellites h + k of the known moment (2, 0, 1), sigma 1% + 0.001.
  void write_intensities(const std::string& name) {
    set_phase(1, "P 1", {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, 1);
    cm::Phase_Type& ph = cm::Phases(1);
    ph.Nvk = 2;
    ph.Nvk_Neg = "Y";
    ph.PVK(1, 3) = 0.25f;
    ph.PVK(2, 3) = -0.25f;
    ph.Mag_Rot(1, 1) = 1;
    ph.SFMULT = 1.0f;
    ph.F2MULT = 1;
    const int g = add_atom(1, "Fe", "MFE3", {0.0f, 0.0f, 0.0f});
    cm::Atom_Type& fe = cm::Atoms(g);
    fe.N_t = 1, fe.Mag = 1, fe.Vek = 1;
    fe.Atom_Par(6) = 2.0f;
    fe.Atom_Par(8) = 1.0f;
    neutron_species(1);
    ASSERT_NE(scattering_species::ATOM_SPE(run_dimensions::NATS + g, 1), 0);
    std::string text = "Sine wave known moment\n(4i4,2f14.5,i4)\n!  Lambda  Itypdata  iPow\n 1.0000 0 0\n"
                       "   2\n   1   0.0000   0.0000   0.2500\n   2   0.0000   0.0000  -0.2500\n";
    int count = 0;
    for (int v = 1; v <= 2; ++v)
      for (int h = -2; h <= 2; ++h)
        for (int k = -2; k <= 2; ++k)
          for (int l = -2; l <= 2; ++l) {
            const vec3<float> H{float(h), float(k), l + ph.PVK(v, 3)};
            const float ss = si::Ss_Of(1, 1, H);
            if (std::sqrt(ss) > 0.5f) continue;
            float F2 = 0.0f;
            magnetic_fourier_structure_factors::Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, H, ss, F2, false, nullptr,
                                                                          nullptr, 'N', v);
            if (F2 < 1e-4f) continue;
            text += runtime_format::format_line("(4i4,2f14.5,i4)", h, k, l, v, F2, 0.01f * F2 + 0.001f, 1) + "\n";
            ++count;
          }
    ASSERT_GT(count, 20);
    text += "   0   0   0   0\n";
    std::ofstream(suite_testing::scratch_file(name)) << text;
  }
};

TEST_F(Qvrun_Magnetic, SatellitesRefineToTheKnownMoment) {
  write_intensities("magsine1.hkl");
  std::ofstream(suite_testing::scratch_file("magsine.pcr")) << Control_File;
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"magsine"}, "screen.log", &status));
  }
  const std::string screen = read_file(suite_testing::scratch_file("screen.log"));
  ASSERT_EQ(status, 0) << screen;
  const std::string pcr = read_file(suite_testing::scratch_file("magsine.pcr"));
  EXPECT_NEAR(atom_value(pcr, "Fe", 8), 2.0f, 0.01f) << pcr;   // Rx
  EXPECT_NEAR(atom_value(pcr, "Fe", 9), 0.0f, 1e-6f);         // Ry, fixed
  EXPECT_NEAR(atom_value(pcr, "Fe", 10), 1.0f, 0.01f) << pcr;  // Rz
  if (std::getenv("SXTAL_KEEP")) std::filesystem::copy(suite_testing::scratch_path(), std::getenv("SXTAL_KEEP"));
}

// The same file without its lines of propagation vectors: its first
// reflections are not taken for them (two of them lost without a word); the
// run stops and names the line.
TEST_F(Qvrun_Magnetic, AFileWithoutItsPropagationVectorsIsRefused) {
  write_intensities("magsine1.hkl");
  std::string text = read_file(suite_testing::scratch_file("magsine1.hkl"));
  const std::string vectors = "   2\n   1   0.0000   0.0000   0.2500\n   2   0.0000   0.0000  -0.2500\n";
  ASSERT_NE(text.find(vectors), std::string::npos);
  // in their place a reflection whose h reads as a count of one vector
  text.replace(text.find(vectors), vectors.size(), "   1   0   0   1       1.00000       0.01100   1\n");
  std::ofstream(suite_testing::scratch_file("magsine1.hkl")) << text;
  std::ofstream(suite_testing::scratch_file("magsine.pcr")) << Control_File;
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"magsine"}, "screen.log", &status));
  }
  const std::string screen = read_file(suite_testing::scratch_file("screen.log"));
  EXPECT_NE(status, 0) << screen;
  EXPECT_NE(screen.find("Wrong number of propagation vectors"), std::string::npos) << screen;
  EXPECT_NE(screen.find("magsine1.hkl"), std::string::npos) << screen;
  EXPECT_EQ(read_file(suite_testing::scratch_file("magsine.pcr")), Control_File);
}

}  // namespace
