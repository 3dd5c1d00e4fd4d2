#pragma once
// How the window shows the tablature, beyond the designed drawing: the view follows
// the selection by whole systems, a marker shows the current string on an empty
// note, and a zoom (menu "Affichage") shows the drawing larger or smaller. The
// drawing keeps its own coordinates at every zoom: the recorded positions, the hit
// test and scrolling work in them, and the mouse is brought into them.
#include <QPoint>
#include <QTransform>
#include <array>

class QPainter;
class QPointF;
class TForm1;

inline constexpr std::array<int, 13> PAS_ZOOM = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

// The zoom in percent, one of PAS_ZOOM; 100 draws exactly the designed drawing.
int zoom_pourcent();
// The nearest step to p becomes the zoom, remembered for the next runs; repaints.
void choisir_zoom(int p);
void zoom_avant();
void zoom_arriere();
void taille_normale();

// Drawing coordinates to the drawing area's: scaled about the lower edge of the
// tool panel, so that the first system stays below it at every zoom.
QTransform transformation_zoom();
// A mouse position on the drawing area in the drawing's coordinates.
QPoint vers_dessin(const QPointF& position);

// The menu items of the view (after "Piste 3" in "Affichage"), the remembered zoom,
// the status bar's minimum width and the filter that leaves the keypad to the key
// handler.
void installer_vue(TForm1& fenetre);

// For one paint of the window: brings the current packet's system into sight when
// a key, a command, an edit or a playback tick has moved it out (a click never
// scrolls), and sets the zoom on the painter, until the end of the paint.
class PeintureVue {
 public:
  PeintureVue(TForm1& fenetre, QPainter& peintre);
  ~PeintureVue();
  PeintureVue(const PeintureVue&) = delete;
  PeintureVue& operator=(const PeintureVue&) = delete;
};

// After the designed drawing: on an empty current note, the marker of its string.
void dessiner_repere_corde();

// While one lives (a mouse press), the repaints leave the view where it is.
class ClicSansDefilement {
 public:
  ClicSansDefilement();
  ~ClicSansDefilement();
  ClicSansDefilement(const ClicSansDefilement&) = delete;
  ClicSansDefilement& operator=(const ClicSansDefilement&) = delete;
};

// The scroll offset that brings a system whose rows run from y to y + h (drawn with
// that offset) into the rows haut..bas (bas excluded), moving by whole systems and
// never above the top (offset 100); the offset itself when the system is in sight.
int decalage_pour_voir(int decalage, int y, int h, int haut, int bas);

// Whether the view follows the selection and the marker shows (both on unless the
// user turned them off in "Affichage").
bool suivi_selection();
bool repere_corde();
