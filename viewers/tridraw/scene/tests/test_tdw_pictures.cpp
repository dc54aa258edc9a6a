// Frames of the viewer drawn headless and read back: a sphere has its
// element's lit colour where it faces the lamp, moves on the picture as the
// orthographic projection says, and the bonds, polyhedra and cell show.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#include "gui_testing.h"
#include "tdw_scene_testing.h"
#include "tdw_atoms.h"
#include "tdw_bonds.h"
#include "tdw_cell.h"
#include "tdw_view.h"

namespace {

namespace doc = tdw_document;
namespace kt = gui::testing;

constexpr int kPixels = 128;

class TdwPictures : public tdw_testing::Scene {
 protected:
  void SetUp() override {
    tdw_testing::Scene::SetUp();
    picture_ = gui::WglBitmapCreate(kPixels, kPixels);
    gui::WglSelect(gui::GlBitmap, picture_);
    tdw_view::init_gl();
    tdw_view::drawing_width = tdw_view::drawing_height = kPixels;
  }
  QImage frame() {
    tdw_view::redraw_scene();
    return kt::GlPicture(gui::GlBitmap, picture_);
  }
  int picture_ = 0;
};

// The mean column of the pixels whose red stands out from the grey background.
double red_centre(const QImage& image) {
  double sum = 0.0;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > c.green() + 60) sum += x, ++n;
    }
  return n ? sum / n : -1.0;
}

TEST_F(TdwPictures, ALoneSphereFacingTheLampHasItsElementsLitColour) {
  tdw_cell::set_cell_frame({2, 2, 2}, {90, 90, 90});
  doc::cell_object->nodisplay = true;
  tdw_cell::axes_object->nodisplay = true;
  tdw_atoms::set_space_group("P 1");
  tdw_atoms::add_atom("O1", "O", {0.5f, 0.5f, 0.5f}, 0.5f, 1.26f, false);
  tdw_view::specular_colour = {0.0f, 0.0f, 0.0f, 1.0f};
  const QImage picture = frame();
  // Lit face on: the colour times the global ambient (0.2), the lamp's ambient (0.05) and its
  // diffuse light (0.9), all along the normal.
  const QColor centre = picture.pixelColor(kPixels / 2, kPixels / 2);
  const doc::colour4 o = tdw_elements::element_colour("O ");
  EXPECT_NEAR(centre.redF(), std::min(1.0, o[0] * 1.15), 0.02);
  EXPECT_NEAR(centre.greenF(), o[1] * 1.15, 0.02);
  EXPECT_NEAR(centre.blueF(), o[2] * 1.15, 0.02);
  EXPECT_NEAR(picture.pixelColor(3, 3).redF(), 0.9, 0.01) << "the background";
  // The sphere of 0.3 x 1.26 angstrom in a view of 2 x 2.6 angstrom across 128 pixels.
  int across = 0;
  for (int x = 0; x < kPixels; ++x) across += picture.pixelColor(x, kPixels / 2).redF() > 0.3 && picture.pixelColor(x, kPixels / 2).greenF() < 0.5;
  EXPECT_NEAR(across, 2 * 0.378 / 5.2 * kPixels, 2.0);
  // With the material's white highlight the centre, where lamp and eye meet, is brighter.
  tdw_view::specular_colour = {1.0f, 1.0f, 1.0f, 1.0f};
  EXPECT_GT(frame().pixelColor(kPixels / 2, kPixels / 2).greenF(), centre.greenF() + 0.3);
}

TEST_F(TdwPictures, AnAtomMovedAlongXMovesByItsProjection) {
  tdw_cell::set_cell_frame({2, 2, 2}, {90, 90, 90});
  doc::cell_object->nodisplay = true;
  tdw_cell::axes_object->nodisplay = true;
  tdw_atoms::set_space_group("P 1");
  tdw_atoms::add_atom("O1", "O", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  const double before = red_centre(frame());
  ASSERT_NEAR(before, kPixels / 2 - 0.5, 0.6);
  tdw_atoms::change_atom(1, {.position = latx_math_3d::vec3<float>{0.75f, 0.5f, 0.5f}});
  const double after = red_centre(frame());
  // 0.25 of 2 angstrom, in a view 5.2 angstrom wide.
  EXPECT_NEAR(after - before, 0.5 / 5.2 * kPixels, 0.6);
  // Turned a quarter about z, the move goes up the picture instead.
  tdw_view::rotation_matrix = tdw_quaternions::quaternion_to_matrix({0.70710677f, 0.0f, 0.0f, 0.70710677f});
  EXPECT_NEAR(red_centre(frame()), before, 0.6);
}

TEST_F(TdwPictures, TheCellBondsAndBackgroundAreDrawn) {
  tdw_cell::set_cell_frame({3, 3, 3}, {90, 90, 90});
  tdw_atoms::set_space_group("P 1");
  tdw_atoms::add_atom("Na", "Na", {0.25f, 0.25f, 0.25f}, 0.5f, 1.0f, false);
  tdw_atoms::add_atom("Cl", "Cl", {0.75f, 0.25f, 0.25f}, 0.5f, 1.0f, false);
  tdw_bonds::add_bond_rule("Na", "Cl", 1.0f, 2.0f, 3.0f, false);
  tdw_atoms::set_all_atoms_nodisplay(true);
  tdw_cell::axes_object->nodisplay = true;
  doc::background_colour = {0.0f, 0.0f, 0.3f, 1.0f};
  const QImage picture = frame();
  EXPECT_NEAR(picture.pixelColor(2, 2).blueF(), 0.3, 0.01);
  int grey = 0, bond = 0;
  for (int y = 0; y < kPixels; ++y)
    for (int x = 0; x < kPixels; ++x) {
      const QColor c = picture.pixelColor(x, y);
      grey += std::abs(c.red() - c.green()) < 8 && std::abs(c.red() - c.blue()) < 8 && c.red() > 90;
      bond += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
    }
  EXPECT_GT(grey, 100) << "the grey edges of the cell";
  EXPECT_GT(bond, 10) << "the chlorine half of the bond";
}

}  // namespace
