// The display lists that the object lists share: ids made on first use, the
// combined list that calls the lists of the shown objects of a kind, and the
// removal of the n-th object (from 1) with the combined list kept in step.
#ifndef TDW_LISTS_H
#define TDW_LISTS_H

#include <GL/gl.h>

#include <vector>

namespace tdw_lists {

// The list id, made when there is none.
inline unsigned list_id(unsigned& id) {
  if (id == 0) id = glGenLists(1);
  return id;
}

// Deletes the list and forgets its id.
inline void forget_list(unsigned& id) {
  if (id != 0) glDeleteLists(id, 1);
  id = 0;
}

// Compiles the combined list of the shown nodes (those whose nodisplay is false); nothing for none.
template <class Node>
void compile_combined(const std::vector<Node>& nodes, unsigned& combined) {
  if (nodes.empty()) return;
  glNewList(list_id(combined), GL_COMPILE);
  for (const Node& node : nodes)
    if (!node.nodisplay) glCallList(node.display_list);
  glEndList();
}

// Removes the n-th node after release(node), and compiles the combined list again (forgets it when
// no node is left); another n changes nothing.
template <class Node, class Release>
void erase_nth(std::vector<Node>& nodes, int n, unsigned& combined, Release release) {
  if (n < 1 || n > static_cast<int>(nodes.size())) return;
  const auto at = nodes.begin() + (n - 1);
  release(*at);
  nodes.erase(at);
  if (nodes.empty()) forget_list(combined);
  compile_combined(nodes, combined);
}

}  // namespace tdw_lists

#endif
