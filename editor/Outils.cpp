/*
 * Draws the parts of a tablature system (bars, string lines, measure numbers, duration glyphs) on
 * canevas_courant and works out the horizontal spacing of durations. The drawing routines share
 * that canvas's pen, brush and font: initialiser_canevas sets the base state, and a routine that
 * changes the font or brush puts the base values back before it returns. The spacing side works on
 * a measure's list of duration codes: duree_presente looks a code up, trier_durees orders the
 * list, and largeur_duree turns a code's place in it into units.
 */
#include "editor/Outils.h"

#include <algorithm>
#include <array>

#include "model/duree.h"
#include "platform/fenetre.h"

namespace {
// Spacing units by position in the measure's list; the 14th continues the pattern
// (each pair doubles the one before), since a measure may use all fourteen codes.
constexpr std::array<int, 14> kUnites = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256};
constexpr int kUniteHorsListe = 2;

void ligne(Canevas& c, int x1, int y1, int x2, int y2) {
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

// First and last string lines of a system whose top is y: with 6 strings they lie at y + 6 and y +
// 66, matching the lines drawn by lignes_cordes.
int premiere_corde(int y) { return y + 6; }
int derniere_corde(int y, int n) { return y + ECART_CORDES * n - 6; }
}  // namespace

void initialiser_canevas(Canevas& c) {
  c.set_couleur_stylo(clBlack);
  c.set_epaisseur_stylo(1);
  c.set_couleur_brosse(clBtnFace);
  c.set_style_brosse(StyleBrosse::Plein);
  c.set_police(POLICE_FENETRE);
  c.set_taille_police(TAILLE_TEXTE);
  c.set_couleur_police(clBlack);
}

// The zoom must not be 0. With the default width of 872, 100 % gives 822 and 150 % gives 581 - 50
// = 531.
int marge_droite() { return (Form1 ? Form1->largeur() : LARGEUR_FENETRE_DEFAUT) * 100 / zoom_dessin_pourcent - 50; }

void barre_mesure(int x, int y, int n) {
  Canevas* c = canevas_courant;
  if (!c) return;
  c->set_epaisseur_stylo(1);
  ligne(*c, x, premiere_corde(y), x, derniere_corde(y, n));
}

void double_barre(int x, int y, int n) {
  Canevas* c = canevas_courant;
  if (!c) return;
  // The thick stroke comes first so that the pen is left at width 1, the base state.
  c->set_epaisseur_stylo(2);
  ligne(*c, x, premiere_corde(y), x, derniere_corde(y, n));
  c->set_epaisseur_stylo(1);
  ligne(*c, x + 3, premiere_corde(y), x + 3, derniere_corde(y, n));
}

void lignes_cordes(int x, int y, int n) {
  Canevas* c = canevas_courant;
  if (!c) return;
  barre_mesure(x, y, n);
  const int fin = marge_droite();
  for (int k = 1; k <= n; ++k) ligne(*c, x, y + ECART_CORDES * k - 6, fin, y + ECART_CORDES * k - 6);
}

void numero_mesure(int x, int y, int i) {
  Canevas* c = canevas_courant;
  if (!c) return;
  c->set_taille_police(TAILLE_NUMERO);
  c->set_couleur_police(clRed);
  c->TextOut(x - 3, y - 12, std::to_string(i));
  c->set_taille_police(TAILLE_TEXTE);
  c->set_couleur_police(clBlack);
}

// Positions go in pairs, plain then dotted, that share a letter: 5 gives index 2, "R", and 6 gives
// "R.". A code without a position (0) gives a space.
std::string glyphe_duree(const std::string& code) {
  static constexpr std::array<const char*, 7> lettres = {"T", "S", "R", "Q", "P", "B", "A"};
  const int p = position_code(code);
  if (p == 0) return " ";
  std::string g = lettres[static_cast<std::size_t>((p - 1) / 2)];
  if (p % 2 == 0) g += '.';
  return g;
}

void dessiner_glyphe(int x, int y, const std::string& code) {
  Canevas* c = canevas_courant;
  if (!c) return;
  c->set_police(POLICE_GLYPHES);
  c->set_taille_police(TAILLE_GLYPHE);
  c->set_couleur_brosse(clBtnFace);
  c->set_style_brosse(StyleBrosse::Transparent);
  c->TextOut(x, y, glyphe_duree(code));
  c->set_police(POLICE_FENETRE);
  c->set_taille_police(TAILLE_TEXTE);
  c->set_couleur_brosse(clBtnFace);
  c->set_style_brosse(StyleBrosse::Plein);
}

bool duree_presente(const std::string& code, const std::string* liste, int nombre) {
  for (int i = 0; i < nombre; ++i)
    if (meme_code(liste[i], code)) return true;
  return false;
}

// Unknown codes rank 100, behind the known positions; the stable sort keeps their relative order.
void trier_durees(std::string* liste, int nombre) {
  if (nombre <= 1) return;
  auto rang = [](const std::string& c) {
    const int p = position_code(c);
    return p == 0 ? 100 : p;
  };
  std::stable_sort(liste, liste + nombre,
                   [&](const std::string& a, const std::string& b) { return rang(a) < rang(b); });
}

int unite_rang(int rang) {
  if (rang < 1 || rang > static_cast<int>(kUnites.size())) return kUniteHorsListe;
  return kUnites[static_cast<std::size_t>(rang - 1)];
}

// The width depends on the list as well as the code: third in the list gives 6 units. Entries past
// the 14th are not searched.
int largeur_duree(const std::string& code, const std::string* liste, int nombre) {
  const int n = std::min(nombre, static_cast<int>(kUnites.size()));
  for (int i = 0; i < n; ++i)
    if (meme_code(liste[i], code)) return unite_rang(i + 1);
  return kUniteHorsListe;
}
