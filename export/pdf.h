#pragma once
// Pages of a track, for the PDF export and for the printer: a head (title, tempo,
// instrument), the tablature drawn by the screen's own drawing code through the
// canvas interface, black on white and without the selection, its systems wrapped
// to the printable width and never cut by a page, and "Page i / n" at the foot.
#include <QPageLayout>
#include <string>

#include "export/document_exporte.h"

class QPagedPaintDevice;

// A4 portrait (Letter where the locale measures in inches), 15 mm margins.
QPageLayout mise_en_page_par_defaut();

// How the tablature falls on pages of a given printable size (in pixels of 1/96 inch).
struct PlanPages {
  double echelle = 1;      // drawing pixels to page pixels; below 1 for a measure wider than the page
  int largeur_dessin = 0;  // the window width the drawing wraps at
  int systemes = 0;
  int systemes_par_page = 0;
  int pages = 0;
};
PlanPages planifier_pages(Cpiste& piste, double largeur_imprimable, double hauteur_imprimable);

// Paints every page on the device (a QPdfWriter, a QPrinter) and gives their
// number. The window's recorded positions are drawn again afterwards (clicks rely
// on them). ErreurExport when the device cannot be painted on.
int peindre_pages(QPagedPaintDevice& support, const DocumentExporte& document);

// The PDF's bytes, and the file.
std::string octets_pdf(const DocumentExporte& document);
void ecrire_pdf(const DocumentExporte& document, const std::string& nom_fichier);
