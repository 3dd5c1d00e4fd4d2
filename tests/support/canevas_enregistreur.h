#pragma once
// A canvas that keeps every line and text drawn, with the state it was drawn in,
// and installs itself as canevas_courant for its lifetime.
#include <string>
#include <vector>

#include "platform/canevas.h"

struct LigneEnregistree {
  int x1, y1, x2, y2;
  TColor couleur;
  int epaisseur;
};

struct TexteEnregistre {
  int x, y;
  std::string texte;
  std::string police;
  int taille;
  TColor couleur;          // font colour
  TColor fond;             // brush colour
  StyleBrosse style_fond;  // Transparent: no background
};

class CanevasEnregistreur : public Canevas {
 public:
  // Starts in the state the window sets up (initialiser_canevas).
  CanevasEnregistreur();
  ~CanevasEnregistreur() override;
  CanevasEnregistreur(const CanevasEnregistreur&) = delete;
  CanevasEnregistreur& operator=(const CanevasEnregistreur&) = delete;

  void set_couleur_stylo(TColor c) override { stylo_ = c; }
  TColor couleur_stylo() const override { return stylo_; }
  void set_epaisseur_stylo(int w) override { epaisseur_ = w; }
  int epaisseur_stylo() const override { return epaisseur_; }
  void set_couleur_brosse(TColor c) override { brosse_ = c; }
  TColor couleur_brosse() const override { return brosse_; }
  void set_style_brosse(StyleBrosse s) override { style_ = s; }
  StyleBrosse style_brosse() const override { return style_; }
  void set_police(const std::string& nom) override { police_ = nom; }
  std::string police() const override { return police_; }
  void set_taille_police(int points) override { taille_ = points; }
  int taille_police() const override { return taille_; }
  void set_couleur_police(TColor c) override { couleur_police_ = c; }
  TColor couleur_police() const override { return couleur_police_; }

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& texte) override;
  ZoneVisible zone_visible() const override { return zone; }

  void vider();

  // Lookups for assertions; null when absent.
  const TexteEnregistre* texte_en(int x, int y) const;
  const LigneEnregistree* ligne(int x1, int y1, int x2, int y2) const;
  int nombre_lignes(int x1, int y1, int x2, int y2) const;
  // Texts equal to t, in drawing order.
  std::vector<TexteEnregistre> textes_egaux(const std::string& t) const;

  std::vector<LigneEnregistree> lignes;
  std::vector<TexteEnregistre> textes;
  int appels = 0;    // MoveTo, LineTo and TextOut calls
  ZoneVisible zone;  // what zone_visible answers; everything by default

 private:
  TColor stylo_ = clBlack;
  int epaisseur_ = 1;
  TColor brosse_ = clBtnFace;
  StyleBrosse style_ = StyleBrosse::Plein;
  std::string police_ = "MS Sans Serif";
  int taille_ = 8;
  TColor couleur_police_ = clBlack;
  int x_ = 0;
  int y_ = 0;
  Canevas* precedent_ = nullptr;
};
