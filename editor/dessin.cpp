// The model's drawing: every repaint lays the whole track out again and records
// where each measure, packet and note lies, for the hit test. What lies wholly out
// of sight only records its position: a repaint then costs the same whatever the
// length of the track.
#include <array>

#include "document/etat.h"
#include "editor/Outils.h"
#include "model/duree.h"
#include "model/piste.h"

namespace {
// Bounds of what a text of ours can cover below and left of its top-left corner
// (the tallest font is the 20-point glyph font).
constexpr int kHauteurTexte = 48;
constexpr int kLargeurTexte = 64;

int cordes_piste_courante() { return piste_courante ? piste_courante->Get_NbrCorde() : 6; }

// Nothing is visible without a canvas: the layout still runs for the positions.
ZoneVisible zone_courante() {
  return canevas_courant ? canevas_courant->zone_visible() : ZoneVisible{0, 0, 0, 0};
}

bool texte_visible(const ZoneVisible& z, int x, int y) {
  return x < z.droite && x + kLargeurTexte > z.gauche && y < z.bas && y + kHauteurTexte > z.haut;
}

// A system's lines, bars and measure numbers, from y − 12 to below its last line.
bool systeme_visible(const ZoneVisible& z, int y, int n) {
  return y - 12 < z.bas && y + ECART_CORDES * n + 6 > z.haut;
}

// Sum of the spacing units of the measure's packets for its list of codes.
template <typename Paquets>
int somme_unites(const Paquets& paquets, int nombre, const std::string* codes, int nb_codes) {
  int s = 0;
  for (int i = 0; i < nombre; ++i) s += largeur_duree(paquets[static_cast<std::size_t>(i)]->Get_Duree(), codes, nb_codes);
  return s;
}
}  // namespace

void Cnote::dessiner(int x_, int y_) {
  x = x_;
  y = y_;
  Canevas* c = canevas_courant;
  if (!c) return;
  c->set_couleur_brosse(selectionnee ? clYellow : clBtnFace);
  if (!texte.empty()) c->TextOut(x_, y_, texte);
}

void CPaquet::dessinerCurseur() {
  Canevas* c = canevas_courant;
  if (!c) return;
  c->set_couleur_stylo(clGreen);
  c->set_epaisseur_stylo(1);
  c->MoveTo(x + 3, y - 10);
  c->LineTo(x + 3, y + ECART_CORDES * NbrNote + 22);
  c->set_couleur_stylo(clBlack);
}

void CPaquet::dessinerDuree(int x_, int y_) {
  Canevas* c = canevas_courant;
  if (!c) return;
  c->set_couleur_brosse(clBtnFace);
  c->TextOut(x_, y_, duree);
  c->set_couleur_brosse(clBtnFace);
}

void CPaquet::dessiner(int x_, int y_) {
  x = x_;
  y = y_;
  const ZoneVisible z = zone_courante();
  const int n = cordes_piste_courante();
  if (aNoteSelectionnee() && canevas_courant) dessinerCurseur();
  if (estVide()) {
    if (texte_visible(z, x_, y_)) dessiner_glyphe(x_, y_, duree);
  } else {
    for (int i = 0; i < NbrNote; ++i) {
      Cnote& note = *notes[static_cast<std::size_t>(i)];
      const int ny = y_ + ECART_CORDES * (note.Get_Corde() - 1);
      if (texte_visible(z, x_, ny))
        note.dessiner(x_, ny);
      else
        note.placer(x_, ny);
    }
  }
  if (texte_visible(z, x_, y_ + ECART_CORDES * n)) dessinerDuree(x_, y_ + ECART_CORDES * n);
}

void Cmesure::dureesTriees(std::string* codes, int& nombre) const {
  nombre = 0;
  for (int i = 0; i < NbrPaquet; ++i) {
    const std::string& d = paquets[static_cast<std::size_t>(i)]->Get_Duree();
    // Fourteen is all the known codes; only unknown ones from a file could go
    // beyond, and they are left out rather than overflow the list.
    if (nombre < static_cast<int>(CODES_DUREE.size()) && !duree_presente(d, codes, nombre)) codes[nombre++] = d;
  }
  trier_durees(codes, nombre);
}

bool Cmesure::tientSurLaLigne(int x_) const {
  std::array<std::string, 14> codes;
  int nombre = 0;
  dureesTriees(codes.data(), nombre);
  const int w = DEBUT_MESURE + FIN_MESURE + PIXELS_PAR_UNITE * somme_unites(paquets, NbrPaquet, codes.data(), nombre);
  return x_ + w < marge_droite();
}

void Cmesure::dessiner(int& x_, int& y_) {
  x = x_;
  y = y_;
  x_ += DEBUT_MESURE;
  std::array<std::string, 14> codes;
  int nombre = 0;
  dureesTriees(codes.data(), nombre);
  // Stays red for all the measure's texts; the next measure number sets black again.
  if (canevas_courant && !estCorrecte()) canevas_courant->set_couleur_police(clRed);
  for (int i = 0; i < NbrPaquet; ++i) {
    CPaquet& p = *paquets[static_cast<std::size_t>(i)];
    p.dessiner(x_, y_);
    x_ += largeur_duree(p.Get_Duree(), codes.data(), nombre) * PIXELS_PAR_UNITE;
  }
  x_ += FIN_MESURE;
}

void Cpiste::dessiner(int x_, int y_) {
  const ZoneVisible z = zone_courante();
  const int n = NbrCorde;
  if (systeme_visible(z, y_, n)) double_barre(x_, y_, n);
  for (int i = 0; i < NbrMesure; ++i) {
    Cmesure& m = *mesures[static_cast<std::size_t>(i)];
    if (!m.tientSurLaLigne(x_)) {
      x_ = X_SYSTEME;
      y_ += HAUTEUR_SYSTEME;
    }
    const bool visible = systeme_visible(z, y_, n) && x_ - 3 < z.droite;
    if (visible) {
      numero_mesure(x_, y_, i + 1);
      lignes_cordes(x_, y_, n);
    } else if (canevas_courant) {
      canevas_courant->set_couleur_police(clBlack);  // as the number would have left it
    }
    m.dessiner(x_, y_);
    if (systeme_visible(z, y_, n) && x_ < z.droite && x_ >= z.gauche) barre_mesure(x_, y_, n);
  }
}
