// The resources of the root window: its menu 30001 and its tool bars 30101
// (no profile), 30102 (one profile), 30103 (several profiles and the graph
// modes) and 30104 (navigation).
#ifndef LUMQ_RESOURCES_H
#define LUMQ_RESOURCES_H

namespace lumq_resources {

// Registers the menu and the tool bars with the GUI kit.
void Register_Resources();

}  // namespace lumq_resources

#endif
