// The viewer document: the one structure the viewer holds, in module-level
// records that every part of the viewer reads and changes directly. The
// reader fills them, the writer and the moment listing read them, the
// dialogs change them and the object modules turn them into OpenGL display
// lists. There is no undo: a load rebuilds the records in place.
//
// Texts have fixed widths, blank-padded (labels 10 characters, species 2);
// reals are 32-bit; colours are red, green, blue, alpha in 0..1; positions
// are fractional coordinates. Each object kind is a list kept in the order
// its objects were added and addressed by the dialogs through 1-based
// positions; each list has a combined display list that calls the lists of
// its shown objects (0 while none has been made). Display-list ids are
// OpenGL names; 0 is none.
#ifndef TDW_DOCUMENT_H
#define TDW_DOCUMENT_H

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "tdw_elements.h"
#include "tdw_quaternions.h"

namespace tdw_document {

using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using tdw_elements::colour4;

// ----------------------------------------------------------------------- types

// One bond or moment segment: x, y, z of its first end, then of its second end.
using segment6 = std::array<float, 6>;

// The drawn unit cell: parameters, the crystal-to-Cartesian matrices and the drawing settings.
struct Cell_Object {
  vec3<float> lengths{};          // a, b, c, angstrom
  vec3<float> angles{};           // alpha, beta, gamma, degrees
  float volume = 0.0f;            // angstrom^3
  mat3<float> M{};                // Cartesian = M fractional; columns the images of a, b, c
  mat3<float> Mdir{};             // the same for unit edges: its columns are unit vectors along a, b, c
  colour4 colour = {0.5f, 0.5f, 0.5f, 1.0f};
  float line_width = 1.45f;
  bool nodisplay = false;
  bool multiple = false;          // one cell per lattice translation inside the box
  unsigned edges_list = 0;
};

// One atom: its label and species, its sphere and its positions in the unit cell.
struct Atom_Node {
  std::string label = std::string(10, ' ');
  std::string species = std::string(2, ' ');
  float radius = 1.0f;                          // the sphere is 0.3 radius angstrom
  float size_factor = 0.5f;                     // carried and reported
  colour4 colour{};
  vec3<float> position{};                       // reduced into [0, 1) unless in molecule mode
  int equivalent_count = 0;
  bool default_colour = true;                   // the colour came from the element table
  std::vector<vec3<float>> equivalent_positions;  // the orbit in the unit cell, the atom's own first
  bool nodisplay = false;
  unsigned display_list = 0;
};

// The bonds of one rule between one pair of atoms: the colours of the two halves and the segments.
struct Bond_Segment_Set {
  colour4 colour1{};
  colour4 colour2{};
  std::vector<segment6> segments;  // one all-zero segment when the pair has no bond
};

// A bond rule between two labels, or a connection rule between two species.
struct Bond_Node {
  std::string name1 = std::string(10, ' ');
  std::string name2 = std::string(10, ' ');
  float dmin = 0.0f;                        // distance range, angstrom
  float dmax = 0.0f;
  bool is_conn = false;
  bool colour_given = false;
  float radius = 1.0f;                      // cylinders of 0.05 radius angstrom
  std::vector<Bond_Segment_Set> segment_sets;  // one per pair of atoms searched
  bool nodisplay = false;
  unsigned display_list = 0;
};

// The coordination polyhedra of one centre atom, one per position of the atom in the cell.
struct Atom_Polyhedra {
  colour4 face_colour{};
  vec3<float> edge_colour{};
  float line_width = 1.0f;                          // pixels
  int vertex_count = 0;                             // neighbours of the first position
  std::vector<vec3<float>> centres;                 // the atom's positions in the unit cell
  std::vector<std::vector<vec3<float>>> vertices;   // the neighbours of each position, fractional
  std::vector<unsigned> display_lists;              // the hull around each position, Cartesian
  bool draw_edges = true;
};

// The polyhedra around the atoms of one label.
struct Polyhedron_Node {
  std::string label = std::string(10, ' ');
  std::vector<Atom_Polyhedra> polyhedra;  // one per atom with the label
  bool nodisplay = false;
  unsigned display_list = 0;
};

// The magnetic description of the document.
struct Magnetic_Structure {
  std::optional<char> mag_lattice;                               // the magnetic lattice letter
  std::optional<std::vector<vec3<float>>> mag_kvectors;          // propagation vectors in order
  std::optional<std::vector<std::string>> mag_symm_text;         // operators in x,y,z form, 80 each
  std::optional<latx::barray2<std::string>> mag_msym_text;       // (nsym, nset): element (i, l) the l-th
                                                                 // magnetic operator of operator i
};

// One Fourier term of a magnetic atom.
struct Skp_Entry {
  int k_index = 0;                                  // column of mag_kvectors, from 1
  int msym_index = 0;                               // column of mag_msym_text, from 1
  std::array<std::complex<float>, 3> sk{};          // components along a, b, c
  float phase = 0.0f;                               // cycles, corrected for the reduction of the site
  std::vector<std::array<std::complex<float>, 3>> site_sk;  // the components at each generated position
  colour4 colour{};
};

// One magnetic site, its generated positions and its Fourier terms.
struct Magnetic_Atom_Node {
  std::string label = std::string(10, ' ');
  std::string species = std::string(2, ' ');
  vec3<float> position{};                   // reduced into [0, 1)
  std::vector<vec3<float>> site_positions;  // one per centring and operator, never merged
  std::vector<Skp_Entry> skp;
  bool nodisplay = false;
  bool group = false;                       // one arrow for the sum of the terms, and the envelope
  bool envelop = false;
  colour4 envelope_colour{};
  bool edge = false;
  colour4 edge_colour{};
  float radius = 1.0f;                      // line width of the envelope outline
  float scale = 1.0f;                       // length factor of the moment arrows
  unsigned display_list = 0;                // first of the node's block of lists
};

// ---------------------------------------------------------------- the document

inline std::optional<Cell_Type> doc_cell;             // the metric of the structure, from a CELL line
inline std::optional<Cell_Object> cell_object;        // the drawn cell, from the first cell set
inline std::optional<Space_Group_Type> doc_space_group;  // generates atoms and bonds
inline std::optional<std::array<float, 6>> box_limits;   // xmin, xmax, ymin, ymax, zmin, zmax
inline vec3<float> atom_extent_min = {2.0f, 2.0f, 2.0f};     // extents of the atoms read
inline vec3<float> atom_extent_max = {-2.0f, -2.0f, -2.0f};
inline bool molecule_mode = false;           // positions kept as given, the box fitted to them
inline float max_conn_distance = 1.9f;       // largest upper distance of the CONN rules, at least 1.9
inline float arrow_offset = -0.5f;           // start of the moment arrow along its length
inline colour4 background_colour = {0.9f, 0.9f, 0.9f, 1.0f};
inline tdw_quaternions::quaternion view_quaternion = tdw_quaternions::identity_quaternion;
inline std::string document_file_name;       // the file loaded and saved; blank when none
inline bool save_error = false;              // outcome of the last save
inline std::string save_message;

inline std::vector<Atom_Node> atom_list;
inline std::vector<Bond_Node> bond_list;
inline std::vector<Polyhedron_Node> polyhedron_list;
inline std::vector<Magnetic_Atom_Node> magnetic_atom_list;
inline Magnetic_Structure magnetic_structure;

inline unsigned all_atoms_list = 0;
inline unsigned all_bonds_list = 0;
inline unsigned all_polyhedra_list = 0;
inline unsigned all_magnetic_atoms_list = 0;

// The default box of each load.
inline constexpr std::array<float, 6> default_box = {-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f};

}  // namespace tdw_document

#endif
