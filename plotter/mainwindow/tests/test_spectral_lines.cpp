// The wavelengths of the spectral lines: the anode found from profile 1's
// wavelength, an anode chosen and stored, an empty grid that keeps the stored
// values and the refusal of a zero, through the Tools > Spectral Lines commands.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_dialogs_spectral.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
using gui::testing::Responder;
using plotter_testing::Plotter;

constexpr int dialog = lumq_dialogs::Spectral_Dialog, grid = 1713;

std::vector<std::string> rows() {
  std::vector<std::string> cells;
  for (int row = 1; row <= 4; ++row) cells.push_back(lsu::trim(lsu::adjustl(gui::testing::CellText(dialog, grid, 1, row))));
  return cells;
}

TEST_F(Plotter, TheSpectralLinesDialogOpensOnTheAnodeOfTheWavelength) {
  write("p.xy", {"p", "10 1", "20 2", "30 1"});
  start({"p.xy"});
  const struct {
    float lambda;
    int option;
    std::vector<std::string> cells;
  } cases[] = {
      {1.5406f, 4, {"1.54059", "1.54431", "1.39220", "1.47630"}},
      {0.7093f, 5, {"0.70932", "0.71360", "0.63225", "1.47630"}},
      {1.2f, 1, {"", "", "", "1.47630"}},
      {0.0f, 1, {"", "", "", "1.47630"}},
  };
  for (const auto& c : cases) {
    lpr::profiles(1).conv(1) = c.lambda;
    int option = 0;
    std::vector<std::string> cells;
    int state = -1;
    QTimer::singleShot(50, [&] {
      option = gui::testing::FieldOption(dialog, 1712);
      cells = rows();
      state = gui::testing::CellState(dialog, grid, 1, 4);
      gui::testing::PressButton(dialog, 2);
    });
    ASSERT_TRUE(command(40222));
    EXPECT_EQ(option, c.option) << c.lambda;
    EXPECT_EQ(cells, c.cells) << c.lambda;
    EXPECT_EQ(state, gui::FieldReadOnly);
    EXPECT_FLOAT_EQ(lpr::profiles(1).conv(1), c.lambda);  // Cancel stores nothing
  }
}

TEST_F(Plotter, AChosenAnodeIsStoredAndAZeroValueKeepsTheDialog) {
  write("p.xy", {"p", "10 1", "20 2", "30 1"});
  start({"p.xy"});
  lpr::profiles(1).conv(1) = 0.0f;
  {
    // "Enable" without wavelengths opens the dialog by itself; Mo is chosen and stored.
    QTimer::singleShot(50, [] {
      gui::testing::ChooseOption(dialog, 1712, 5);
      QTimer::singleShot(50, [] { gui::testing::PressButton(dialog, 1); });
    });
    ASSERT_TRUE(command(40220));
    const auto& p = lpr::profiles(1);
    EXPECT_FLOAT_EQ(p.conv(1), 0.70932f);
    EXPECT_FLOAT_EQ(p.conv(2), 0.71360f);
    EXPECT_FLOAT_EQ(p.conv(4), 0.63225f);
    EXPECT_FALSE(gui::testing::DialogShown(dialog));
  }
  {
    // An empty grid keeps the stored values.
    QTimer::singleShot(50, [] {
      gui::testing::ChooseOption(dialog, 1712, 1);
      QTimer::singleShot(50, [] { gui::testing::PressButton(dialog, 1); });
    });
    ASSERT_TRUE(command(40222));
    EXPECT_FLOAT_EQ(lpr::profiles(1).conv(1), 0.70932f);
    EXPECT_FALSE(gui::testing::DialogShown(dialog));
  }
  // A zero in row 2 is stored and reported, and the dialog stays until Cancel.
  Responder boxes(plotter_testing::Responses{{.kind = gui::testing::RespondBox}});
  QTimer::singleShot(50, [] {
    gui::testing::ChooseOption(dialog, 1712, 4);
    QTimer::singleShot(50, [] {
      gui::testing::EditCell(dialog, grid, 1, 2, "0");
      gui::testing::PressButton(dialog, 1);
      QTimer::singleShot(300, [] { gui::testing::PressButton(dialog, 2); });
    });
  });
  ASSERT_TRUE(command(40222));
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, "One or more values were zeros!");
  EXPECT_FLOAT_EQ(lpr::profiles(1).conv(1), 1.54059f);
  EXPECT_FLOAT_EQ(lpr::profiles(1).conv(2), 0.0f);
}

}  // namespace
