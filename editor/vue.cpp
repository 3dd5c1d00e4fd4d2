#include "editor/vue.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "document/etat.h"
#include "editor/Outils.h"
#include "editor/clavier_principal.h"
#include "editor/main.h"
#include "editor/mise_en_page.h"
#include "model/modifications.h"
#include "platform/fenetre.h"

namespace {

constexpr int HAUT_TABLATURE = 100;  // decalage_vertical scrolled to the top
constexpr int BORD_PANNEAU = 89;     // the tool panel's lower edge, where the drawing area starts
constexpr int HAUTEUR_CODE = 13;     // the duration codes' row under the last string

const QString CLE_ZOOM = QStringLiteral("affichage/zoom");
const QString CLE_SUIVI = QStringLiteral("affichage/suivre_selection");
const QString CLE_REPERE = QStringLiteral("affichage/repere_corde");

// A separator of the view's own items, marked as they are.
void separateur(QMenu* menu) { menu->addSeparator()->setProperty(AJOUT_HORS_MENUS_CONCUS, true); }

QSettings reglages() { return QSettings(QStringLiteral("Corvane"), QStringLiteral("Corvane")); }

int zoom_ = 100;
bool suivi_ = true;
bool repere_ = true;
QAction* action_avant = nullptr;
QAction* action_arriere = nullptr;
QAction* action_normale = nullptr;

// What the last paint showed: a paint follows the selection when it moved or the
// model changed since, unless a click made the change.
struct Vu {
  const CPaquet* paquet = nullptr;
  const Cnote* note = nullptr;
  std::uint64_t version = 0;
  bool forcer = true;  // the first paint, and after the zoom changed
} vu;
int clics = 0;

int pas_le_plus_proche(int p) {
  int meilleur = PAS_ZOOM.front();
  for (int pas : PAS_ZOOM)
    if (std::abs(pas - p) < std::abs(meilleur - p)) meilleur = pas;
  return meilleur;
}

void mettre_a_jour_actions() {
  if (action_avant) action_avant->setEnabled(zoom_ < PAS_ZOOM.back());
  if (action_arriere) action_arriere->setEnabled(zoom_ > PAS_ZOOM.front());
}

// The keypad's + and − (and its digits and "=") keep their meaning for the key
// handler with Ctrl: Qt would match Ctrl with keypad + to the zoom's Ctrl++ once no
// keypad shortcut matches, so the zoom's shortcuts are refused to keypad keys; and
// to the digit row while it writes frets (Ctrl+0 is fret 10 then, and the AZERTY
// "-" is the digit row's 6).
class PaveHorsZoom : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride) return false;
    auto* touche = static_cast<QKeyEvent*>(e);
    const bool chiffre = saisie_clavier_principal && chiffre_clavier_principal(*touche) >= 0;
    if (!touche->modifiers().testFlag(Qt::KeypadModifier) && !chiffre) return false;
    const QKeySequence sequence(touche->keyCombination().toCombined() & ~Qt::KeypadModifier);
    for (const QAction* a : {action_avant, action_arriere, action_normale}) {
      if (!a) continue;
      for (const QKeySequence& raccourci : a->shortcuts()) {
        if (raccourci.matches(sequence) == QKeySequence::ExactMatch) {
          e->accept();  // the key goes on as a key press
          return true;
        }
      }
    }
    return false;
  }
};

// The window never gets narrower than its status bar's five panels need, so that
// each keeps its width and its whole text ("Tempo = 120", not "Tempo = 12"); the
// panels widen with their texts, and the minimum follows them.
class LargeurBarre : public QObject {
 public:
  LargeurBarre(QWidget* fenetre, QStatusBar* barre) : QObject(barre), fenetre_(fenetre), barre_(barre) {
    barre->installEventFilter(this);
    ajuster();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::LayoutRequest) ajuster();
    return false;
  }

 private:
  void ajuster() {
    const int l = barre_->sizeHint().width();
    if (l != fenetre_->minimumWidth()) fenetre_->setMinimumWidth(l);
  }
  QWidget* fenetre_;
  QStatusBar* barre_;
};

// Bottom of the drawing area, in the central widget's rows: the top of the spin
// button's lower end, above the shown light.
int bas_zone(const TForm1& f) { return f.SpinButton1 ? f.SpinButton1->geometry().bottom() + 1 : f.zone->height(); }

void suivre(const TForm1& fenetre) {
  const bool change = vu.forcer || paquet_courant != vu.paquet || note_courante != vu.note ||
                      journal_modifications.version() != vu.version;
  if (change && clics == 0 && suivi_ && piste_1 && mesure_courante) {
    int y = 0;
    if (y_systeme_de(*piste_1, mesure_courante, X_SYSTEME, decalage_vertical, y)) {
      // The drawing area in the drawing's rows.
      const QTransform inverse = transformation_zoom().inverted();
      const int haut = static_cast<int>(std::ceil(inverse.map(QPointF(0, BORD_PANNEAU)).y()));
      const int bas = static_cast<int>(std::floor(inverse.map(QPointF(0, bas_zone(fenetre))).y()));
      const int h = ECART_CORDES * piste_1->Get_NbrCorde() + HAUTEUR_CODE;
      decalage_vertical = decalage_pour_voir(decalage_vertical, y, h, haut, bas);
    }
  }
  vu = {paquet_courant, note_courante, journal_modifications.version(), false};
}

}  // namespace

int decalage_pour_voir(int decalage, int y, int h, int haut, int bas) {
  if (y < haut) {
    while (y < haut && decalage < HAUT_TABLATURE) {
      decalage += HAUTEUR_SYSTEME;
      y += HAUTEUR_SYSTEME;
    }
  } else if (y + h > bas) {
    // Down until it fits, but never past the top of the area (a window too low for
    // a whole system shows its top).
    while (y + h > bas && y - HAUTEUR_SYSTEME >= haut) {
      decalage -= HAUTEUR_SYSTEME;
      y -= HAUTEUR_SYSTEME;
    }
  }
  return decalage;
}

int zoom_pourcent() { return zoom_; }

void choisir_zoom(int p) {
  zoom_ = pas_le_plus_proche(p);
  reglages().setValue(CLE_ZOOM, zoom_);
  mettre_a_jour_actions();
  // What was in sight may be out of it now.
  vu.forcer = true;
  repeindre_fenetre();
}

void zoom_avant() {
  auto it = std::upper_bound(PAS_ZOOM.begin(), PAS_ZOOM.end(), zoom_);
  choisir_zoom(it != PAS_ZOOM.end() ? *it : PAS_ZOOM.back());
}

void zoom_arriere() {
  auto it = std::lower_bound(PAS_ZOOM.begin(), PAS_ZOOM.end(), zoom_);
  choisir_zoom(it != PAS_ZOOM.begin() ? *(it - 1) : PAS_ZOOM.front());
}

void taille_normale() { choisir_zoom(100); }

QTransform transformation_zoom() {
  if (zoom_ == 100) return {};
  const double z = zoom_ / 100.0;
  QTransform t;
  t.translate(0, BORD_PANNEAU);
  t.scale(z, z);
  t.translate(0, -BORD_PANNEAU);
  return t;
}

QPoint vers_dessin(const QPointF& position) {
  if (zoom_ == 100) return position.toPoint();
  const QPointF p = transformation_zoom().inverted().map(position);
  return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

bool suivi_selection() { return suivi_; }
bool repere_corde() { return repere_; }

void installer_vue(TForm1& fenetre) {
  QSettings r = reglages();
  zoom_ = pas_le_plus_proche(r.value(CLE_ZOOM, 100).toInt());
  suivi_ = r.value(CLE_SUIVI, true).toBool();
  // Off until asked for: the start-up screen stays as designed.
  repere_ = r.value(CLE_REPERE, false).toBool();
  vu = Vu{};

  QMenu* affichage = fenetre.findChild<QMenu*>(QStringLiteral("Affichage1"));
  if (affichage) {
    separateur(affichage);
    action_avant = fenetre.ajouter_action(affichage, "ZoomAvant1", QStringLiteral("Zoom avant"), zoom_avant);
    action_avant->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    action_arriere = fenetre.ajouter_action(affichage, "ZoomArriere1", QString::fromUtf8("Zoom arrière"), zoom_arriere,
                                            QKeySequence(Qt::CTRL | Qt::Key_Minus));
    action_normale = fenetre.ajouter_action(affichage, "TailleNormale1", QStringLiteral("Taille normale"),
                                            taille_normale, QKeySequence(Qt::CTRL | Qt::Key_0));
    // On a French keyboard the key of 0 gives "à" without Shift.
    action_normale->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_Agrave)});
    separateur(affichage);
    QAction* suivi =
        fenetre.ajouter_action(affichage, "SuivreSelection1", QString::fromUtf8("Suivre la sélection"), nullptr);
    suivi->setCheckable(true);
    suivi->setChecked(suivi_);
    QObject::connect(suivi, &QAction::toggled, suivi, [](bool oui) {
      suivi_ = oui;
      reglages().setValue(CLE_SUIVI, oui);
      vu.forcer = true;
      repeindre_fenetre();
    });
    QAction* repere =
        fenetre.ajouter_action(affichage, "RepereCorde1", QStringLiteral("Montrer la corde courante"), nullptr);
    repere->setCheckable(true);
    repere->setChecked(repere_);
    QObject::connect(repere, &QAction::toggled, repere, [](bool oui) {
      repere_ = oui;
      reglages().setValue(CLE_REPERE, oui);
      repeindre_fenetre();
    });
    mettre_a_jour_actions();
    QObject::connect(&fenetre, &QObject::destroyed, [] { action_avant = action_arriere = action_normale = nullptr; });
  }
  qApp->installEventFilter(new PaveHorsZoom(&fenetre));
  new LargeurBarre(&fenetre, fenetre.statusBar());
}

PeintureVue::PeintureVue(TForm1& fenetre, QPainter& peintre) {
  zoom_dessin_pourcent = zoom_;
  suivre(fenetre);
  if (zoom_ != 100) peintre.setTransform(transformation_zoom());
}

PeintureVue::~PeintureVue() { zoom_dessin_pourcent = 100; }

void dessiner_repere_corde() {
  Canevas* c = canevas_courant;
  if (!c || !repere_ || !piste_1 || piste_courante != piste_1 || !paquet_courant || !note_courante) return;
  if (!note_courante->Get_Texte().empty() || !note_courante->Get_Selection()) return;
  const int n = piste_1->Get_NbrCorde();
  const int corde = note_courante->Get_Corde();
  if (corde < 1 || corde > n) return;  // a string the track lacks has no line to show
  const int x = paquet_courant->Get_X();
  const int ligne = paquet_courant->Get_Y() + ECART_CORDES * corde - 6;
  const TColor stylo = c->couleur_stylo();
  const int epaisseur = c->epaisseur_stylo();
  c->set_epaisseur_stylo(1);
  auto trait = [c](int x1, int y1, int x2, int y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  // A small yellow box where the note's fret would stand, framed to read on the
  // button-face colour.
  const int gauche = x;
  const int droite = x + 7;
  const int haut = ligne - 5;
  const int bas = ligne + 5;
  c->set_couleur_stylo(clYellow);
  for (int yy = haut + 1; yy < bas; ++yy) trait(gauche + 1, yy, droite - 1, yy);
  c->set_couleur_stylo(clBlack);
  trait(gauche, haut, droite, haut);
  trait(droite, haut, droite, bas);
  trait(droite, bas, gauche, bas);
  trait(gauche, bas, gauche, haut);
  c->set_couleur_stylo(stylo);
  c->set_epaisseur_stylo(epaisseur);
}

ClicSansDefilement::ClicSansDefilement() { ++clics; }

ClicSansDefilement::~ClicSansDefilement() {
  --clics;
  // What the click selected is in sight: the next key starts from there.
  vu = {paquet_courant, note_courante, journal_modifications.version(), false};
}
