#pragma once
// Canvas routines of the tablature drawing. They draw on canevas_courant and do
// nothing when there is none (positions are still recorded by the model's dessiner).
#include <string>

#include "platform/canevas.h"

// Fonts and sizes as the drawing names them; the Qt canvas maps them to real fonts.
inline constexpr const char* POLICE_FENETRE = "MS Sans Serif";
inline constexpr const char* POLICE_GLYPHES = "Guitar Pro";
inline constexpr int TAILLE_TEXTE = 8;
inline constexpr int TAILLE_NUMERO = 4;
inline constexpr int TAILLE_GLYPHE = 20;

// Layout constants of a system.
inline constexpr int ECART_CORDES = 12;      // between string lines
inline constexpr int HAUTEUR_SYSTEME = 110;  // y step to the next system
inline constexpr int X_SYSTEME = 50;         // x of every system after the first
inline constexpr int DEBUT_MESURE = 30;      // opening bar to first packet
inline constexpr int FIN_MESURE = 20;        // last packet slot to closing bar
inline constexpr int PIXELS_PAR_UNITE = 8;
inline constexpr int LARGEUR_FENETRE_DEFAUT = 872;  // when there is no window

// The canvas state the window sets up before painting: black pen of width 1,
// solid clBtnFace brush, font "MS Sans Serif" 8 points, black.
void initialiser_canevas(Canevas& c);

// The window's zoom in percent while it paints (the drawing then has the width the
// window shows at that zoom); 100 otherwise.
inline int zoom_dessin_pourcent = 100;

// Where string lines end and measures must stay left of: the window's width − 50
// (the width as the drawing sees it, at the zoom of the paint).
int marge_droite();

void barre_mesure(int x, int y, int n);
void double_barre(int x, int y, int n);
void lignes_cordes(int x, int y, int n);
void numero_mesure(int x, int y, int i);
std::string glyphe_duree(const std::string& code);
void dessiner_glyphe(int x, int y, const std::string& code);
// The lists are arrays of at least `nombre` codes (room for 14 in the measure's list).
bool duree_presente(const std::string& code, const std::string* liste, int nombre);
// Order of CODES_DUREE, shortest first; codes outside it come last, in their order.
void trier_durees(std::string* liste, int nombre);
// Spacing unit of the code's position in the list. Position 14 has unit 256 (the
// table's pattern continued) and a code not in the list the smallest unit, 2, so a
// packet never steps back over its neighbour.
int largeur_duree(const std::string& code, const std::string* liste, int nombre);
// The unit of a 1-based rank in the list; 2 outside 1..14.
int unite_rang(int rang);

// Codes are one or two bytes: compared inline rather than through memcmp, as the
// layout compares them for every packet of the track on every repaint.
inline bool meme_code(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* pa = a.data();
  const char* pb = b.data();
  for (std::size_t i = 0; i < n; ++i)
    if (pa[i] != pb[i]) return false;
  return true;
}
