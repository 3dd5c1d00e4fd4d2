#pragma once
// The exports of the window: Fichier > Exporter > Midi, MusicXML, PDF and Audio
// (WAV), and Fichier > Aperçu avant impression... and Imprimer... (Ctrl+P).
#include <functional>

class QPrinter;
class TForm1;

// Adds the items to the window's menus and gives the designed "Midi" its action.
void ajouter_menus_exports(TForm1& fenetre);

// The commands, on piste_courante: the save dialog (through the window, so tests
// choose the name), then the writer. A failure is shown and leaves no file.
void exporter_midi();
void exporter_musicxml();
void exporter_pdf();
void exporter_wav();
// Qt's print dialog, then the pages on the printer chosen.
void imprimer();
// Qt's print preview, from which the pages can be printed.
void apercu_impression();

// The two print dialogs, replaceable by tests: imprimer shows the print dialog on
// the printer and says whether to print; apercu shows the preview, which asks for
// the pages through peindre as often as it needs them.
struct DialoguesImpression {
  std::function<bool(QPrinter& imprimante)> imprimer;
  std::function<void(QPrinter& imprimante, const std::function<void(QPrinter&)>& peindre)> apercu;
};
DialoguesImpression& dialogues_impression();
