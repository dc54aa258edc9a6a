#pragma once
// The kit's retained 3-D model: a store of vertices, facets, solids of
// revolution and solid texts with numbered materials, seen from an eye
// through a perspective view, lit by one lamp, rendered by one of six
// methods into the selected OpenGL target (gui_kit_gl.h), and written to a
// model file.
//
// One model exists at a time. Vertices are numbered from 1 in the order they
// are added; a facet is a polygon through vertices given by number. Facets,
// solids and texts carry the number of a material, whose colour is looked up
// when the model is rendered, so materials may be defined before or after the
// things that use them (an undefined material is mid grey). Solids and texts
// are placed by the model's transformation, which the calls W3dIdentity,
// W3dRotate and W3dTranslate build up: each applies after the ones before
// it, and a solid or text takes the transformation current when it is added.
//
// The view looks from the eye at the target with the up direction towards the
// top of the picture, through a perspective of 15 degrees from the bottom to
// the top of the target; near and far limits follow the model's size. At the
// start the eye looks from +z at the origin with +y up. The lamp is a point
// light at its position, in the model's coordinates.
//
// The model file (.w3d) is text: a first line "W3D model", then one section
// per kind, each a line of its name and count followed by one line per item:
//   vertices n      x y z
//   facets n        material k v1 ... vk
//   materials n     number red green blue          (0..255)
//   solids n        material segments k m11 m12 m13 m14 ... m34  r1 h1 ... rk hk
//   texts n         material justification sx sy sz m11 ... m34 text
// where m11..m34 are the first three rows of the transformation (row by row)
// and a text runs to the end of its line.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gui {

// ---------------------------------------------------------------- types

// Rendering methods of W3dRender.
enum W3dMethod : int {
  W3dWireframe = 0,   // the edges of facets and solids, all of them seen
  W3dHiddenLine = 1,  // the edges that are not hidden behind facets or solids
  W3dSolid = 2,       // filled in the materials' colours, unlit
  W3dFlat = 3,        // lit, one shade per facet
  W3dGouraud = 4,     // lit, shades blended across facets from their vertices
  W3dPhong = 5,       // lit; drawn as W3dGouraud
};

// Items of W3dInfo.
enum W3dItem : int {
  W3dVertexCount = 1,
  W3dFacetCount = 2,
  W3dVertexRoom = 3,  // vertices the model holds room for
  W3dFacetRoom = 4,
};

// Justifications of texts: where the text's origin lies along its line.
enum W3dJustify : int {
  W3dLeft = 0,        // at the start of the text
  W3dCentre = 1,      // at its middle
  W3dRight = 2,       // at its end
};

// ---------------------------------------------------------------- building the model

// Starts a new, empty model with room for the vertices and facets given (it grows beyond them when
// needed) and for the number of solids and texts; resets the transformation and chooses material 1.
void W3dNewModel(int vertices, int facets, int objects = 30);

// Adds vertices from the coordinates of three arrays of equal length; numbering goes on from the
// vertices already there.
void W3dVertices(std::span<const double> x, std::span<const double> y, std::span<const double> z);
void W3dVertices(std::span<const float> x, std::span<const float> y, std::span<const float> z);

// Adds a facet through three or more vertices, in order; a last vertex equal to the first, closing
// the polygon, is dropped. Material: the one given, else the chosen one. A facet naming a vertex
// that does not exist, or with fewer than three vertices, is refused with ErrOutOfRange.
void W3dFacet(const std::vector<int>& vertices, std::optional<int> material = std::nullopt);

// Defines (or redefines) the colour of a material: red + 256 green + 65536 blue.
void W3dMaterial(int number, int colour);

// Chooses the material of the facets, solids and texts added after it.
void W3dSelectMaterial(int number);

// Resets the transformation to the identity; turns the things added after it about axis 1 (x),
// 2 (y) or 3 (z) by degrees (right-handed); moves them by a vector.
void W3dIdentity();
void W3dRotate(int axis, double degrees);
void W3dTranslate(double dx, double dy, double dz);

// Adds a solid of revolution about the y axis: the profile is a line of points (radius, height
// along y), turned in segments about the axis; a radius of 0 at an end closes the solid there.
// W3dGouraud shades smoothly across a point of the profile where it turns by less than 60 degrees.
void W3dRevolution(const std::vector<std::array<double, 2>>& profile, int segments);

// Adds a text of solid letters (its trailing blanks dropped), facing +z: its characters scale[0]
// wide (the font's average character) and scale[1] high (its capitals), rising 0.1 scale[2] along
// z (the unit letters being a tenth as thick as they are high; 0: flat); on the base line along x
// through the origin, placed there by the justification. The font family is the one of
// WglTextFont.
void W3dText(const std::string& text, const std::array<double, 3>& scale, int justify = W3dLeft);

// ---------------------------------------------------------------- view and lamp

// Sets the eye and the point it looks at, and the direction that is up (kept as it was when not
// given, made square to the line of sight).
void W3dView(const std::array<double, 3>& eye, const std::array<double, 3>& target,
             std::optional<std::array<double, 3>> up = std::nullopt);

// Moves the eye about the target by degrees around an axis of the picture: 1 its horizontal axis
// (to the right), 2 its vertical axis (upwards), 3 the line of sight (towards the eye); right-handed,
// so that the model seems to turn the other way. The up direction turns with the eye.
void W3dViewTurn(int axis, double degrees);

// The unit vector from the target towards the eye.
std::array<double, 3> W3dViewDirection();

// Puts the lamp at a position.
void W3dLight(const std::array<double, 3>& position);

// The colour behind the model, and the colour of edge lines of W3dWireframe and W3dHiddenLine:
// red + 256 green + 65536 blue. At the start white and black.
void W3dBackground(int colour);
void W3dEdgeColour(int colour);

// ---------------------------------------------------------------- rendering and files

// Renders the model by a W3dMethod into the whole selected OpenGL target (ErrNoGlTarget when none),
// at the size a window or field has now, leaving the program's OpenGL settings as they were;
// WglSwapBuffers then shows it.
void W3dRender(int method);

// Renders the model by a W3dMethod onto the page of the running hard copy (gui_kit_hardcopy.h),
// filling the graphics area, as W3dRender would on a target of the area's shape; ErrHardcopy when
// no hard copy runs, ErrNoOpenGL without OpenGL.
void W3dHardcopy(int method);

// A count of the model: a W3dItem; 0 for others.
int W3dInfo(int item);

// Writes the model to a model file; false when it cannot be written (the file is then unchanged).
bool W3dSave(const std::string& filename);

}  // namespace gui
