#pragma once
// The two scenery tasks the main panel starts through run():
// "restoring" (Restore originals) and "clearing old copies" (Delete the old copies).

// Puts every cut file back; refuses while X-Plane runs.
void restoreOriginals();

// Deletes the backups whose apt.dat changed since the cut, with their marks
// and rows. No apt.dat is written, so X-Plane may be running.
void forgetOutdatedCopies();
