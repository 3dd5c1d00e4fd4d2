// The model's drawing. A repaint lays the track out from each measure's kept layout
// (editor/mise_en_page.h), draws what may show, and records where each measure,
// packet and note lies, for the hit test and scrolling. A measure wholly out of
// sight is not drawn and records its own position; its packets and notes keep
// theirs when the measure is where it was and unchanged, and are placed again when
// asked for (positions_a_jour, before the hit test reads them): a repaint then costs
// what is in sight, whatever the length of the track, scrolled or not.
#include <algorithm>
#include <array>

#include "document/etat.h"
#include "editor/Outils.h"
#include "editor/mise_en_page.h"
#include "model/duree.h"
#include "model/piste.h"

namespace {
// Bounds of what a text of ours can cover below and left of its top-left corner
// (the tallest font is the 20-point glyph font).
constexpr int kHauteurTexte = 48;
constexpr int kLargeurTexte = 64;

int cordes_piste_courante() { return piste_courante ? piste_courante->Get_NbrCorde() : 6; }

// Nothing is visible without a canvas: the layout still runs for the positions.
ZoneVisible zone_courante() { return canevas_courant ? canevas_courant->zone_visible() : ZoneVisible{0, 0, 0, 0}; }

bool texte_visible(const ZoneVisible& z, int x, int y) {
  return x < z.droite && x + kLargeurTexte > z.gauche && y < z.bas && y + kHauteurTexte > z.haut;
}

// The y of a note's text, 12 pixels a string below the system's y. A file may give a
// note any string number: the sum is worked out wide and kept far out of sight,
// within ±2^30, so that it never overflows and the hit test's box around it stays
// a plain sum too.
constexpr long long Y_NOTE_MAX = 1ll << 30;
int y_note(int y_systeme, int corde) {
  const long long y = y_systeme + static_cast<long long>(ECART_CORDES) * (static_cast<long long>(corde) - 1);
  return static_cast<int>(std::clamp(y, -Y_NOTE_MAX, Y_NOTE_MAX));
}

// A system's lines, bars and measure numbers, from y − 12 to below its last line.
bool systeme_visible(const ZoneVisible& z, int y, int n) { return y - 12 < z.bas && y + ECART_CORDES * n + 6 > z.haut; }

// Set while a track draws itself. A measure, packet or note drawn on its own
// elsewhere gets positions its track's layout does not know: it is noted as
// changed, so that the next drawing of the track places it again.
bool dessin_de_piste = false;

// The units of the measure the track is about to draw, from its kept layout.
struct UnitesPretes {
  const Cmesure* mesure = nullptr;
  const int* unites = nullptr;
  bool position_seule = false;  // out of sight: its own position, the rest when asked for
  int largeur = 0;
} unites_pretes;

// Canvas and flags of a drawing that only records positions.
struct SansCanevas {
  Canevas* canevas = canevas_courant;
  bool dessin = dessin_de_piste;
  SansCanevas() {
    canevas_courant = nullptr;
    dessin_de_piste = true;
  }
  ~SansCanevas() {
    canevas_courant = canevas;
    dessin_de_piste = dessin;
  }
};

void hors_piste(const void* objet) {
  if (!dessin_de_piste) noter_modification(objet);
}

// Whether anything of a measure at (x, y) may show: its number and string lines,
// or a text of one of its packets (the cases where the drawing below draws).
bool mesure_visible(const ZoneVisible& z, int x, int y, int n, const MesureEnPage& e) {
  if (systeme_visible(z, y, n) && x - 3 < z.droite) return true;
  if (e.largeur <= DEBUT_MESURE + FIN_MESURE) return false;  // no packet
  const bool colonnes = x + DEBUT_MESURE < z.droite && x + e.largeur - FIN_MESURE + kLargeurTexte > z.gauche;
  const bool rangees = y + e.haut < z.bas && y + e.bas + kHauteurTexte > z.haut;
  return colonnes && rangees;
}
}  // namespace

void Cnote::dessiner(int x_, int y_) {
  hors_piste(this);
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
  hors_piste(this);
  x = x_;
  y = y_;
  bool selection = false;
  bool vide = true;
  for (int i = 0; i < NbrNote; ++i) {
    const Cnote& note = *notes[static_cast<std::size_t>(i)];
    selection |= note.Get_Selection();
    vide &= note.Get_Texte().empty();
  }
  Canevas* c = canevas_courant;
  if (!c) {
    // Laid out for the positions only.
    if (!vide)
      for (int i = 0; i < NbrNote; ++i) {
        Cnote& note = *notes[static_cast<std::size_t>(i)];
        note.placer(x_, y_note(y_, note.Get_Corde()));
      }
    return;
  }
  const ZoneVisible z = c->zone_visible();
  const int n = cordes_piste_courante();
  if (selection) dessinerCurseur();
  if (vide) {
    if (texte_visible(z, x_, y_)) dessiner_glyphe(x_, y_, duree);
  } else {
    for (int i = 0; i < NbrNote; ++i) {
      Cnote& note = *notes[static_cast<std::size_t>(i)];
      const int ny = y_note(y_, note.Get_Corde());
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

int Cmesure::unitesPaquets(int* unites) const {
  // The distinct codes as dureesTriees finds them, kept by address, and for each
  // packet the index of its code there (-1 when the list was full).
  std::array<const std::string*, 14> codes{};
  int nombre = 0;
  std::array<int, MAX_PAQUETS> indice{};
  const std::string* precedent = nullptr;
  int indice_precedent = -1;
  for (int i = 0; i < NbrPaquet; ++i) {
    const std::string& d = paquets[static_cast<std::size_t>(i)]->Get_Duree();
    int k = -1;
    if (precedent && meme_code(*precedent, d)) {
      k = indice_precedent;
    } else {
      for (int j = 0; j < nombre && k < 0; ++j)
        if (meme_code(*codes[static_cast<std::size_t>(j)], d)) k = j;
      if (k < 0 && nombre < static_cast<int>(codes.size())) {
        codes[static_cast<std::size_t>(nombre)] = &d;
        k = nombre++;
      }
      precedent = &d;
      indice_precedent = k;
    }
    indice[static_cast<std::size_t>(i)] = k;
  }
  // Rank of each listed code once sorted as trier_durees sorts.
  std::array<int, 14> ordre{};
  std::array<int, 14> rang_code{};
  for (int j = 0; j < nombre; ++j) {
    const int p = position_code(*codes[static_cast<std::size_t>(j)]);
    rang_code[static_cast<std::size_t>(j)] = p == 0 ? 100 : p;
    ordre[static_cast<std::size_t>(j)] = j;
  }
  std::stable_sort(ordre.begin(), ordre.begin() + nombre, [&](int a, int b) {
    return rang_code[static_cast<std::size_t>(a)] < rang_code[static_cast<std::size_t>(b)];
  });
  std::array<int, 14> rang{};
  for (int j = 0; j < nombre; ++j) rang[static_cast<std::size_t>(ordre[static_cast<std::size_t>(j)])] = j + 1;
  int somme = 0;
  for (int i = 0; i < NbrPaquet; ++i) {
    const int k = indice[static_cast<std::size_t>(i)];
    const int u = unite_rang(k < 0 ? 0 : rang[static_cast<std::size_t>(k)]);
    unites[i] = u;
    somme += u;
  }
  return somme;
}

namespace {
int largeur_mesure(int somme_unites) { return DEBUT_MESURE + FIN_MESURE + PIXELS_PAR_UNITE * somme_unites; }
}  // namespace

bool Cmesure::tientSurLaLigne(int x_) const {
  std::array<int, MAX_PAQUETS> unites{};
  return x_ + largeur_mesure(unitesPaquets(unites.data())) < marge_droite();
}

void Cmesure::dessiner(int& x_, int& y_) {
  hors_piste(this);
  x = x_;
  y = y_;
  if (unites_pretes.mesure == this && unites_pretes.position_seule) {
    x_ += unites_pretes.largeur;
    unites_pretes = {};
    return;
  }
  x_ += DEBUT_MESURE;
  std::array<int, MAX_PAQUETS> propres{};
  const int* unites = unites_pretes.unites;
  if (unites_pretes.mesure != this) {
    unitesPaquets(propres.data());
    unites = propres.data();
  }
  unites_pretes.mesure = nullptr;
  // Stays red for all the measure's texts; the next measure number sets black again.
  if (canevas_courant && !estCorrecte()) canevas_courant->set_couleur_police(clRed);
  for (int i = 0; i < NbrPaquet; ++i) {
    paquets[static_cast<std::size_t>(i)]->dessiner(x_, y_);
    x_ += unites[i] * PIXELS_PAR_UNITE;
  }
  x_ += FIN_MESURE;
}

void Cpiste::dessiner(int x_, int y_) {
  struct Garde {
    bool avant = dessin_de_piste;
    Garde() { dessin_de_piste = true; }
    ~Garde() { dessin_de_piste = avant; }
  } garde;
  MiseEnPage& mp = mise_en_page(*this);
  const ZoneVisible z = zone_courante();
  const int n = NbrCorde;
  const int marge = marge_droite();
  Canevas* const c = canevas_courant;
  if (systeme_visible(z, y_, n)) double_barre(x_, y_, n);
  bool derniere_dessinee = true;
  for (int i = 0; i < NbrMesure; ++i) {
    Cmesure& m = *mesures[static_cast<std::size_t>(i)];
    MesureEnPage& e = mp.mesure(i);
    // the wrap test of tientSurLaLigne, from the kept width
    if (!(x_ + e.largeur < marge)) {
      x_ = X_SYSTEME;
      y_ += HAUTEUR_SYSTEME;
    }
    const int x_mesure = x_;
    derniere_dessinee = mesure_visible(z, x_, y_, n, e);
    if (derniere_dessinee) {
      if (systeme_visible(z, y_, n) && x_ - 3 < z.droite) {
        numero_mesure(x_, y_, i + 1);
        lignes_cordes(x_, y_, n);
      } else if (c) {
        c->set_couleur_police(clBlack);  // as the number would have left it
      }
      unites_pretes = {&m, e.unites.data()};
      m.dessiner(x_, y_);
      if (systeme_visible(z, y_, n) && x_ < z.droite && x_ >= z.gauche) barre_mesure(x_, y_, n);
      e.placee = true;
    } else if (e.placee && e.x == x_mesure && e.y == y_) {
      x_ += e.largeur;  // out of sight, where it was and unchanged
    } else {
      // Out of sight: the positions only, and those of its packets and notes only
      // when asked for, unless nothing of it was ever drawn (they are all still at
      // (0, 0)) or it holds the selection (its line and the marker read them).
      const bool attendre = (m.Get_X() != 0 || m.Get_Y() != 0) && &m != mesure_courante;
      {
        SansCanevas sans;
        unites_pretes = {&m, e.unites.data(), attendre, e.largeur};
        m.dessiner(x_, y_);
      }
      e.placee = !attendre;
    }
    if (!derniere_dessinee && c && paquet_courant && mesure_courante == &m && paquet_courant->aNoteSelectionnee()) {
      // The selection line is drawn wherever the selected packet lies.
      paquet_courant->dessinerCurseur();
    }
    e.x = x_mesure;
    e.y = y_;
  }
  if (!derniere_dessinee && c && NbrMesure > 0) {
    // The font as the last measure's number and texts would have left it.
    c->set_couleur_police(clBlack);
    if (!mesures[static_cast<std::size_t>(NbrMesure - 1)]->estCorrecte()) c->set_couleur_police(clRed);
  }
}

void positions_a_jour(const Cpiste& piste) {
  SansCanevas sans;
  MiseEnPage* mp = mise_en_page_suivie(piste);
  for (int i = 0; i < piste.Get_NbrMesure(); ++i) {
    Cmesure& m = *piste.Get_Mesure(i + 1);
    int x = m.Get_X();
    int y = m.Get_Y();
    if (x == 0 && y == 0) continue;  // never drawn: everything in it is still at (0, 0)
    if (mp) {
      MesureEnPage& e = mp->mesure(i);
      if (e.placee) continue;
      unites_pretes = {&m, e.unites.data()};
      e.placee = true;
      e.x = x;
      e.y = y;
    }
    // Without the layout of this track (another one was drawn since), every measure
    // is placed again where it was last drawn.
    m.dessiner(x, y);
  }
}
