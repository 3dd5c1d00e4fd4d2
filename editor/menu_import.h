#pragma once
// The import in the window: "Fichier > Importer...", files dropped on the window,
// a file of another program on the command line, the track choice and the summary.
class TForm1;

// Before FormCreate, so that a file named at start-up is imported.
void installer_import(TForm1* fenetre);
