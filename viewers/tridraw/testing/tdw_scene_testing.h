// The fixture of the viewer's tests: the kit started with an off-screen
// OpenGL target selected, so that the objects can compile their display
// lists, and every module of the scene back in its state at program start.
#ifndef TDW_SCENE_TESTING_H
#define TDW_SCENE_TESTING_H

#include <gtest/gtest.h>

#include <cmath>

#include "gui_kit.h"
#include "tdw_box.h"
#include "tdw_cell.h"
#include "tdw_document.h"
#include "tdw_hull.h"
#include "tdw_shapes.h"
#include "tdw_view.h"

namespace tdw_testing {

// Every state of the scene as the program starts with it (the display lists went with the last
// context).
inline void reset_scene() {
  namespace doc = tdw_document;
  doc::doc_cell.reset();
  doc::cell_object.reset();
  doc::doc_space_group.reset();
  doc::box_limits.reset();
  doc::atom_extent_min = {2.0f, 2.0f, 2.0f};
  doc::atom_extent_max = {-2.0f, -2.0f, -2.0f};
  doc::molecule_mode = false;
  doc::max_conn_distance = 1.9f;
  doc::arrow_offset = -0.5f;
  doc::background_colour = {0.9f, 0.9f, 0.9f, 1.0f};
  doc::view_quaternion = tdw_quaternions::identity_quaternion;
  doc::document_file_name.clear();
  doc::save_error = false;
  doc::save_message.clear();
  doc::atom_list.clear();
  doc::bond_list.clear();
  doc::polyhedron_list.clear();
  doc::magnetic_atom_list.clear();
  doc::magnetic_structure = {};
  doc::all_atoms_list = doc::all_bonds_list = doc::all_polyhedra_list = doc::all_magnetic_atoms_list = 0;
  tdw_box::box_centre = {0.0f, 0.0f, 0.0f};
  tdw_box::box_extent = 0.0;
  tdw_box::cell_changed = tdw_box::box_changed = tdw_box::symmetry_changed = false;
  tdw_box::limit_message.clear();
  tdw_cell::axes_object.reset();
  tdw_cell::axis_arrow_list = 0;
  tdw_shapes::sphere_slices = tdw_shapes::cylinder_slices = tdw_shapes::arrow_slices = 20;
  tdw_shapes::requested_sphere_slices = tdw_shapes::requested_cylinder_slices = tdw_shapes::requested_arrow_slices = 20;
  tdw_shapes::cylinder_stacks = tdw_shapes::arrow_stacks = 1;
  tdw_shapes::requested_cylinder_stacks = tdw_shapes::requested_arrow_stacks = 1;
  tdw_shapes::shaft_radius = 0.07;
  tdw_shapes::head_radius = 0.27;
  tdw_shapes::shaft_length = 0.7;
  tdw_shapes::unit_sphere_list = tdw_shapes::unit_cylinder_list = tdw_shapes::moment_arrow_list = 0;
  tdw_view::rotation_matrix = tdw_quaternions::quaternion_to_matrix(tdw_quaternions::identity_quaternion);
  tdw_view::zoom_scale = 1.0f;
  tdw_view::pan_offset = {0, 0};
  tdw_view::drawing_width = tdw_view::drawing_height = 0;
  tdw_view::shininess = 80;
  tdw_view::specular_colour = {1.0f, 1.0f, 1.0f, 1.0f};
  tdw_view::lamp_colour = {0.9f, 0.9f, 0.9f, 1.0f};
  tdw_view::lamp_position = {0.0f, 0.0f, 50.0f, 0.0f};
  tdw_hull::hull_error = false;
  tdw_hull::hull_message = "No error in chull3D";
}

// A test with the kit started and an off-screen target of 64 x 64 pixels selected.
class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_scene();
    gui::WKitStart();
    bitmap_ = gui::WglBitmapCreate(64, 64);
    ASSERT_NE(bitmap_, 0) << "no OpenGL";
    gui::WglSelect(gui::GlBitmap, bitmap_);
  }
  void TearDown() override {
    gui::WKitShutdown();
    reset_scene();
  }
  int bitmap_ = 0;
};

}  // namespace tdw_testing

#endif
