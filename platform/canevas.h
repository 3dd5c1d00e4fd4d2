#pragma once
// The surface the tablature is drawn on. The window wraps a QPainter; tests record
// the calls and check coordinates. Texts are 8-bit (Windows-1252) as in the model.
#include <cstdint>
#include <string>

// Colours as 0x00BBGGRR, the order the drawing code was designed with.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clWindowText = clBlack;

enum class StyleBrosse { Plein, Transparent };

// The part of the surface that can show anything (right and bottom exclusive), so
// that drawing may skip what lies wholly outside it.
struct ZoneVisible {
  int gauche = -1000000000;
  int haut = -1000000000;
  int droite = 1000000000;
  int bas = 1000000000;
};

class Canevas {
 public:
  virtual ~Canevas() = default;

  virtual void set_couleur_stylo(TColor c) = 0;
  virtual TColor couleur_stylo() const = 0;
  virtual void set_epaisseur_stylo(int w) = 0;
  virtual int epaisseur_stylo() const = 0;

  virtual void set_couleur_brosse(TColor c) = 0;
  virtual TColor couleur_brosse() const = 0;
  virtual void set_style_brosse(StyleBrosse s) = 0;
  virtual StyleBrosse style_brosse() const = 0;

  virtual void set_police(const std::string& nom) = 0;
  virtual std::string police() const = 0;
  virtual void set_taille_police(int points) = 0;
  virtual int taille_police() const = 0;
  virtual void set_couleur_police(TColor c) = 0;
  virtual TColor couleur_police() const = 0;

  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  // Text with its top-left corner at (x, y), on the brush colour unless the brush
  // is transparent.
  virtual void TextOut(int x, int y, const std::string& texte) = 0;
  // Everything unless the canvas knows better.
  virtual ZoneVisible zone_visible() const { return {}; }
};

// The canvas of the main window while it paints; null outside a paint.
extern Canevas* canevas_courant;
