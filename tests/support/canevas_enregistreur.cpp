/*
 * LineTo and TextOut copy the current pen, font and brush values into each record, so later state
 * changes leave earlier records as they were. The lookups then scan these records for exact
 * matches.
 */
#include "canevas_enregistreur.h"

CanevasEnregistreur::CanevasEnregistreur() : precedent_(canevas_courant) { canevas_courant = this; }

// Puts back the canvas found at construction, so nested recorders must be destroyed in reverse
// order.
CanevasEnregistreur::~CanevasEnregistreur() { canevas_courant = precedent_; }

void CanevasEnregistreur::MoveTo(int x, int y) {
  ++appels;
  x_ = x;
  y_ = y;
}

void CanevasEnregistreur::LineTo(int x, int y) {
  ++appels;
  // The line starts where the last MoveTo or LineTo ended: MoveTo(0,0), LineTo(5,0), LineTo(5,9)
  // stores two lines.
  lignes.push_back({x_, y_, x, y, stylo_, epaisseur_});
  x_ = x;
  y_ = y;
}

void CanevasEnregistreur::TextOut(int x, int y, const std::string& texte) {
  ++appels;
  textes.push_back({x, y, texte, police_, taille_, couleur_police_, brosse_, style_});
}

void CanevasEnregistreur::vider() {
  lignes.clear();
  textes.clear();
  appels = 0;
}

const TexteEnregistre* CanevasEnregistreur::texte_en(int x, int y) const {
  for (const auto& t : textes)
    if (t.x == x && t.y == y) return &t;
  return nullptr;
}

// Direction counts: a line drawn from the other end is not found. Further drawing may invalidate
// the pointer.
const LigneEnregistree* CanevasEnregistreur::ligne(int x1, int y1, int x2, int y2) const {
  for (const auto& l : lignes)
    if (l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2) return &l;
  return nullptr;
}

int CanevasEnregistreur::nombre_lignes(int x1, int y1, int x2, int y2) const {
  int n = 0;
  for (const auto& l : lignes)
    if (l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2) ++n;
  return n;
}

std::vector<TexteEnregistre> CanevasEnregistreur::textes_egaux(const std::string& t) const {
  std::vector<TexteEnregistre> r;
  for (const auto& e : textes)
    if (e.texte == t) r.push_back(e);
  return r;
}
