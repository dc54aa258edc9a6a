// Momlist, the magnetic space-group information program: the main menu, the
// lookups of a group by number or symbol, the listing of a found group in
// its standard settings or in one the user types, and the lists of the
// groups of a family and of the OG-BNS transformations.
//
// The console is unit 5 (answers, read as whole lines) and unit 6 (prompts,
// written without a line end, and listings); every full listing also goes to
// momlist_debug.txt in the working directory.
#ifndef MOMLIST_MENU_H
#define MOMLIST_MENU_H

#include <string>

namespace momlist_menu {

// The answer of the family lists (14 characters).
inline std::string group_answer(14, ' ');

// Options 6 and 7: the groups of the family of a space group given by number
// or by the BNS symbol of any group of it, selected by the OG (6) or the BNS
// (7) family number, until an empty answer.
void list_og_family();
void list_bns_family();
// Option 8: the OG-BNS transformations of every type-4 group, then a pause.
void list_og_bns_transformations();

// The whole program; returns the exit status (0 after option 0 or an empty
// answer, 1 when the data base cannot be loaded or the input ends early).
int momlist_main();

}  // namespace momlist_menu

#endif
