#pragma once
// The canvas of the screen: draws through a QPainter the caller owns, for the
// lifetime of one paint. Maps the drawing's fonts to installed ones:
// "MS Sans Serif" (else DejaVu Sans) at 11 pixels for 8 points, and "Guitar Pro"
// to FreeSerif, whose musical symbols stand for its rest letters.
#include <QColor>
#include <QFont>
#include <QString>
#include <string>

#include "platform/canevas.h"

class QPainter;

class CanevasQt : public Canevas {
 public:
  // Starts in the state of initialiser_canevas (Outils.h).
  explicit CanevasQt(QPainter& painter);
  ~CanevasQt() override;
  CanevasQt(const CanevasQt&) = delete;
  CanevasQt& operator=(const CanevasQt&) = delete;

  void set_couleur_stylo(TColor c) override;
  TColor couleur_stylo() const override { return couleur_stylo_; }
  void set_epaisseur_stylo(int w) override;
  int epaisseur_stylo() const override { return epaisseur_stylo_; }

  void set_couleur_brosse(TColor c) override { couleur_brosse_ = c; }
  TColor couleur_brosse() const override { return couleur_brosse_; }
  void set_style_brosse(StyleBrosse s) override { style_brosse_ = s; }
  StyleBrosse style_brosse() const override { return style_brosse_; }

  void set_police(const std::string& nom) override;
  std::string police() const override { return police_; }
  void set_taille_police(int points) override;
  int taille_police() const override { return taille_police_; }
  void set_couleur_police(TColor c) override { couleur_police_ = c; }
  TColor couleur_police() const override { return couleur_police_; }

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& texte) override;
  ZoneVisible zone_visible() const override { return zone_; }

  // Pixels of a font of that many points (96 dots per inch: 8 points are 11 pixels).
  static int pixels_pour_points(int points);
  // The text FreeSerif shows for a text in "Guitar Pro": rest letters become the
  // rest symbols U+1D13B (whole) .. U+1D141 (64th); other characters stay.
  static QString texte_glyphes(const std::string& texte);
  // The QFont that stands for a font name of the drawing at a size in points.
  static QFont police_qt(const std::string& nom, int points);

  struct Police;  // a resolved font with its metrics, kept for the whole run

 private:
  Police& police_active();
  void appliquer_stylo();

  QPainter& painter_;
  ZoneVisible zone_;
  TColor couleur_stylo_ = clBlack;
  int epaisseur_stylo_ = 1;
  TColor couleur_brosse_ = clBtnFace;
  StyleBrosse style_brosse_ = StyleBrosse::Plein;
  std::string police_;
  int taille_police_ = 8;
  TColor couleur_police_ = clBlack;
  int x_ = 0;
  int y_ = 0;
  bool stylo_a_jour_ = false;  // the painter holds the line pen
  bool stylo_texte_ = false;   // the painter holds the pen of couleur_texte_
  TColor couleur_texte_ = clBlack;
  bool blit_ = false;
  Police* police_cache_ = nullptr;  // the font of police_/taille_police_, once resolved
};

// 0x00BBGGRR to QColor.
QColor couleur_qt(TColor c);
