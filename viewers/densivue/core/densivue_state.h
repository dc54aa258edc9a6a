// The state of densivue, the graphical front end of the Fourier map
// programs: the Fourier job that its dialogs edit and its control-file
// reader and writer fill and write (`job`), the flags that its commands pass
// on to one another, the GUI kit's last message (`event`), the loaded map
// (`density_map`) and the state of the plot window (`plot_view`).
//
// Flags that are "set" and "cleared" are plain booleans here; texts
// keep their fixed widths, blank-padded, but for the folders and file names
// of the job, which are kept whole. Arrays of the map count from 1.
#ifndef DENSIVUE_STATE_H
#define DENSIVUE_STATE_H

#include <array>
#include <string>

#include "gui_kit_messages.h"
#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"

namespace densivue_state {

// ----------------------------------------------------------------------- the job

// Kinds of the opened input.
enum Input_Kind : int { Input_Control = 0, Input_Binary = 1, Input_Ascii = 2, Input_Map = 3 };

// Kinds of synthesis of the job: the items of the list of the Fourier page.
enum Job_Fourier_Type : int {
  Job_Fobs = 1,
  Job_Fcal = 2,
  Job_Difference = 3,
  Job_Patterson_Fobs = 4,
  Job_Patterson_Fcal = 5,
  Job_AB = 6,
  Job_User = 7,
};

inline constexpr int max_atoms = 800;
inline const std::string default_title = "****---- Densivue Program ----****";
inline const std::string version = "04.06";

// The Fourier job: the content of a Fourier control file and the files around it.
struct Fourier_Job_Type {
  std::string platform = "UNIX";
  char path_separator = '/';
  std::string program_dir;      // QUARVEL: holds the help files
  std::string settings_dir;
  std::string toolbar_dir;
  std::string browser;
  std::string work_dir;
  std::string code;
  std::string input_file;
  std::string output_file;
  std::string atom_file;
  std::string reflection_file;
  std::string binary_file;
  std::string ascii_file;
  std::string wmf_file;         // the last PDF or SVG hard copy of the plot
  std::string ps_file;
  int input_kind = Input_Control;

  std::string title = default_title + std::string(80 - default_title.size(), ' ');
  latx_crystal_metrics::Cell_Type cell_par;
  std::string spg_symbol = std::string(20, ' ');
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  int fourier_type = Job_Fobs;
  std::array<int, 3> grid{};
  float f000 = 0.0f, f000_factor = 1.0f;
  float s_min = 0.0f, s_max = 0.0f, sigma_cut = 0.0f;
  int col_h = 0, col_k = 0, col_l = 0, col_fo = 0, col_fc = 0, col_sigma = 0, col_phase = 0, col_a = 0, col_b = 0;
  int npeaks_wanted = 0;
  int list_mode = 0;
  float dist_min = 0.0f, dist_max = 0.0f, dist_third = 0.0f;
  std::array<std::array<float, 4>, 3> u_matrix{};    // rows of a "tran matr" line, with a translation

  int have_title = 0, have_cell = 0, have_spgr = 0, have_grid = 0, have_atoms = 0, have_four = 0, have_tran = 0,
      have_refl = 0, do_scan = 0, file_kind = 0, write_binary = 0, have_form = 0;
};

// The flags that pass results from one command to the next.
struct State_Flags {
  bool error_flag = false;
  bool job_modified = false;
  bool dialog_cancelled = false;
  bool map_ready = false;
  bool settings_changed = false;
  int output_window = 0;             // handle of the listing's child window; 0 never opened, -1 closed
  std::array<int, 2> main_colours{0xFFFFFF, 0};  // palette entries 0 and 120 of the main window (packed)
  std::array<int, 4> saved_menu_state{1, 1, 1, 1};  // Plot, Save, Print File, Fourier Program
};

// ----------------------------------------------------------------------- the map

// The loaded map and its display map over the map box.
struct Density_Map_Type {
  std::array<float, 6> map_limits{};  // x_min, x_max, y_min, y_max, z_min, z_max
  std::array<float, 3> map_step{};
  float rho_min = 0.0f, rho_max = 0.0f, rho_mean = 0.0f, rho_sigma = 0.0f;
  latx::barray3<float> rho;           // grid(1) x grid(2) x grid(3) over the cell
  latx::barray3<float> rho_ext;       // (grid + 1) along each axis over the map box
  std::array<bool, 3> oblique{};      // per view axis: gamma, alpha, beta differ from 90 degrees
  // The atoms of the map followed by the peaks that fourier found in it (labelled "Pk_" and their
  // number): what the plot shows. The job's own atoms are the job's; a map adds no peak to them.
  latx_atoms::Atom_List_Type atoms;
  int npeaks = 0;                     // the peaks the map file holds after its density
};

// ----------------------------------------------------------------------- the plot window

// The style of one contour level.
struct Level_Style {
  int colour = 0;      // palette entry
  int line_type = 0;   // 0 (default) and 1 solid, 2 dots, 3 dashes, 4 dot-dash
  int width = 1;
};

// One entry of the bond list of the isosurface view.
struct Bond_Atom {
  int atom = 0;
  int count = 0;
  std::array<int, 10> neighbours{};
};

inline constexpr int max_iso_vertices = 150000;

struct Plot_View_Type {
  int view_kind = 1;                  // 1 contours, 2 filled contours, 3 3-D surface, 4 isosurface
  int view_axis = 1;                  // 1 layers of z, 2 of x, 3 of y
  std::array<int, 3> layer{1, 1, 1};
  bool plane_mode = false;
  float plane_offset = 0.0f;
  float plane_x_min = 0.0f, plane_x_max = 0.0f, plane_y_min = 0.0f, plane_y_max = 0.0f;
  std::array<float, 3> plane_normal{};
  float plane_theta = 0.0f, plane_phi = 0.0f;
  std::array<std::string, 3> plane_points_text{std::string(40, ' '), std::string(40, ' '), std::string(40, ' ')};

  bool add_layers = false;
  int n_add_ranges = 1;
  std::array<float, 2> add_range_from{}, add_range_to{};
  float add_from = 0.0f, add_to = 0.0f;
  bool sum_all = true, sum_positive = false, sum_negative = false;

  bool legends_on = false, pointer_on = false, atoms_on = false, peaks_on = false;

  int background_colour = 0, foreground_colour = 0;
  int colour_set = 1;
  std::array<std::array<int, 3>, 20> user_colour{};
  bool user_colours_defined = false;
  std::array<Level_Style, 20> level_style{};
  int n_levels = 20;
  float level_min = 0.0f, level_max = 0.0f, sigma_level_min = 0.0f, sigma_level_max = 0.0f;
  bool levels_in_sigma = false, levels_user = false;
  std::array<float, 20> level_value{};
  std::array<std::string, 20> level_label{};

  float plot_x_min = 0.0f, plot_x_step = 0.0f, plot_x_max = 0.0f;
  float plot_y_min = 0.0f, plot_y_step = 0.0f, plot_y_max = 0.0f;
  float section_h_min = 0.0f, section_v_min = 0.0f, section_d_min = 0.0f;
  float section_h_max = 0.0f, section_v_max = 0.0f, section_d_max = 0.0f;
  float section_h_step = 0.0f, section_v_step = 0.0f, section_d_step = 0.0f;
  latx::barray2<float> section;
  std::array<std::array<float, 2>, 4> section_outline{};  // P1 .. P4 in plot units
  int outline_orientation = 0;
  int image = 0;

  float surface_rotation = -90.0f, surface_tilt = 22.5f;
  float iso_sigma = 1.5f;
  bool iso_limited = false;
  int iso_vertex_count = 0;
  latx::barray2<float> iso_vertices;  // 4 x max_iso_vertices: x, y, z, group type
  std::array<std::array<float, 3>, 3> view_rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  bool bonds_loaded = false;
  int n_bond_atoms = 0;
  std::array<float, 3> bond_centroid{};
  latx::barray1<Bond_Atom> bond_atom;
  latx::barray2<float> bond_frac, bond_cart;  // 3 x n_bond_atoms
  int mouse_button = 0;
  float mouse_x = 0.0f, mouse_y = 0.0f;

  latx_atoms::Atom_List_Type cell_atoms;
  bool cell_atoms_ready = false;
};

// ---------------------------------------------------------------- module state

inline Fourier_Job_Type job;
inline State_Flags flags;
inline gui::MessageRecord event;
inline int event_type = gui::MsgNone;
inline Density_Map_Type density_map;
inline Plot_View_Type plot_view;

// The job's grid: the same value as the loaded map's.
inline std::array<int, 3>& map_grid() { return job.grid; }

}  // namespace densivue_state

#endif
