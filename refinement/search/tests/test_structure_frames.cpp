// Frames of a configuration: the current structure of a symmetry-mode phase
// with its instruction texts and colours, and the moment blocks of a
// magnetic phase with positions brought into the cell.
#include <gtest/gtest.h>

#include "search_test_support.h"
#include "structure_frames.h"

namespace {

namespace sf = structure_frames;
namespace cm = search_test::cm;
namespace lsu = search_test::lsu;
using search_test::Model_Test;

class Frames_Test : public Model_Test {
 protected:
  std::string frame_of(int phase) {
    runtime_units::open(sf::Frame_Unit, "frame.tdw", {.status = "replace", .action = "write"});
    sf::Write_Current_Structure(phase);
    runtime_units::close(sf::Frame_Unit);
    return search_test::read_file("frame.tdw");
  }
};

TEST_F(Frames_Test, CurrentStructureWithModeDisplacementsAndColours) {
  set_phase(1, "P 1", {4.0f, 4.0f, 4.0f});
  cm::Phases(1).Jbt = 6;
  EXPECT_EQ(frame_of(1), "");  // no atoms: nothing at all
  const int g1 = add_atom(1, "Ti1", "TI", {0.5f, 0.5f, 0.5f});
  const int g2 = add_atom(1, "O1", "O", {0.0f, 0.5f, 0.5f});
  lsu::assign_text(cm::Atoms(g1).Atom_Comment, "# COLOR GOLD");
  lsu::assign_text(cm::Atoms(g2).Atom_Comment, "# COLOR RED sphere BOND Ti1 O1 0 2.1 POLY Ti1");
  cm::Vmode_Table = latx::barray2<cm::Vmode_Type>(4, 1);
  cm::Vmode_Table(1, 1) = {1, "Ti1", "GM4-", 1.0f, 0.0f, 0.0f, 0.1f};
  cm::Phases(1).N_Vmodes = 1;
  cm::Phase_Patterns(1, 1).Prof_Par(98) = 0.5f;  // amplitude of mode 1
  const std::string text = frame_of(1);
  EXPECT_EQ(text.substr(0, text.find('\n')), "!Title: Current Structure output by Simulated Annealing");
  // coordinates from columns 17, 29 and 41, Ti1 moved by its mode; COLOR GOLD by its R G B, COLOR RED
  // followed by further words left as it is
  EXPECT_NE(text.find("Atom Ti1    TI   0.50000     0.50000     0.55000   COLOR  1.00 0.84 0.00 1.00\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Atom O1     O    0.00000     0.50000     0.50000   COLOR RED sphere\n"), std::string::npos);
  const std::size_t bond = text.find("\nBOND Ti1 O1 0 2.1 POLY Ti1 "), poly = text.find("\nPOLY Ti1 ");
  EXPECT_NE(bond, std::string::npos);
  EXPECT_NE(poly, std::string::npos);
  EXPECT_LT(bond, poly);
}

TEST_F(Frames_Test, MomentsAtPositionsInTheCellWithTheirPhases) {
  set_phase(1, "P 1", {4.0f, 4.0f, 4.0f});
  cm::Phase_Type& ph = cm::Phases(1);
  ph.Jbt = 1;
  ph.Nvk = 1;
  ph.PVK(1, 1) = 0.5f;
  const int g = add_atom(1, "Fe1", "MFE3", {1.2f, 0.3f, 0.4f});
  cm::Atoms(g).Mag = 1;
  cm::Atoms(g).Atom_Par(6) = 2.0f;
  cm::Atoms(g).Atom_Par(12) = 0.1f;
  sf::Reset_Moment_Frames();
  runtime_units::open(40, "moments.snl", {.status = "replace", .action = "write"});
  sf::Write_Moment_Frames(1, 0, 40);
  sf::Write_Moment_Frames(1, 0, 40);
  runtime_units::close(40);
  const std::string text = search_test::read_file("moments.snl");
  EXPECT_EQ(text.find("MULT "), 0u);
  EXPECT_EQ(text.find("MULT ", 1), std::string::npos);  // the header once
  const std::string atom =
      runtime_format::format_line("(a,a,1x,3f12.5,5x,a)", "ATOM ", "Fe1   ", 0.2f, 0.3f, 0.4f, "MFE3") + "\n" +
      runtime_format::format_line("(a,5x,6f12.5,f9.5)", "Sk_j ", 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.4f) + "\n";
  const std::size_t first = text.find(atom);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(atom, first + 1), std::string::npos);  // the stored phase is unchanged
  EXPECT_FLOAT_EQ(cm::Atoms(g).Atom_Par(12), 0.1f);
}

}  // namespace
