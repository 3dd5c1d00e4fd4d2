#pragma once
// Making a new document and pointing the selection at its start.
#include <string>

// Points the selection at the first note of piste_1 and shows its duration on the
// tool buttons. Does not repaint.
// When piste_1 has no first note (a file can bring such a track), the getter shows
// its message and the selection goes to the first note the track holds; with no
// note at all a new document takes its place and the result is false.
bool reinitialiser_selection();

// A new document (six strings, one measure, one "N" packet of empty notes, tempo
// 120) in piste_1, selection reset. Does not repaint.
void nouveau_document();

// Sets the duration tool buttons from a code; any other text changes nothing.
void affiche_duree(const std::string& code);

// Where the file dialogs start: "/Demo Files/" when it exists, else the folder of
// the current document, else the home folder.
std::string dossier_initial_dialogue();
