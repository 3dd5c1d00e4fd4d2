/*
 * Builds the editor's main window and links each of its controls to the code that does the work. A
 * button, menu entry, timer tick or wheel notch goes through proteger, which opens a history step
 * and catches exceptions, to a short handler that calls a command declared in another header.
 * Painting runs from ZoneTablature::paintEvent to peindre, which puts a canvas in canevas_courant
 * for as long as FormPaint and the other drawing functions need it. The constructor's order
 * matters: Form1 is set before anything reads it, the widgets exist before they are placed, and
 * FormCreate comes last. The destructor stops the timer before it closes the MIDI output.
 */
#include "editor/main.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdint>
#include <exception>

#include "document/commandes_fichier.h"
#include "document/etat.h"
#include "document/historique.h"
#include "editor/aides.h"
#include "editor/avis_son_fenetre.h"
#include "editor/canevas_qt.h"
#include "editor/clavier_fenetre.h"
#include "editor/commandes_edition.h"
#include "editor/demarrage.h"
#include "editor/entrees.h"
#include "editor/manche.h"
#include "editor/menu_exports.h"
#include "editor/menu_import.h"
#include "editor/navigation.h"
#include "editor/vue.h"
#include "export/exports.h"
#include "platform/canevas.h"
#include "platform/message.h"
#include "sound/LittleMidi.h"
#include "sound/pratique.h"

namespace {

constexpr int LARGEUR_CONCUE = 872;
constexpr int HAUTEUR_CONCUE = 566;
// Also the top of the spin button, which starts right under the panel. The lowest tool buttons end
// at 48 + 25 = 73, so they fit within it.
constexpr int HAUTEUR_PANEL = 89;
constexpr int LARGEUR_SPIN = 17;
const QColor COULEUR_FOND(0xF0, 0xF0, 0xF0);  // clBtnFace

// The length is passed explicitly, so a null byte inside the text does not cut it short; s() is
// the way back.
QString q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string s(const QString& t) { return t.toUtf8().toStdString(); }

// "ouvrir" becomes ":/images/ouvrir.png", a path inside the compiled resources, which the
// constructor registers before the first call.
QIcon image(const char* nom) { return QIcon(QString(":/images/%1.png").arg(nom)); }

// "Description|pattern" (the platform's filter text) as Qt writes it; several
// pairs in a row are several filters, patterns of one pair joined by ";".
QString filtre_qt(const std::string& filtre) {
  // "Images|*.png;*.bmp|Tout|*" gives four fields and comes out as "Images (*.png *.bmp);;Tout
  // (*)". A text without a bar is returned as it is, and a last field without a partner is dropped
  // by the loop's condition.
  const QStringList champs = q(filtre).split('|');
  if (champs.size() < 2) return q(filtre);
  QStringList filtres;
  for (qsizetype i = 0; i + 1 < champs.size(); i += 2) {
    const QString& description = champs[i];
    const QString motif = QString(champs[i + 1]).replace(';', ' ');
    // Qt reads the patterns from the parentheses, so they are added unless the description already
    // shows the same ones, separated by spaces.
    filtres << (description.contains("(" + motif + ")") ? description : description + " (" + motif + ")");
  }
  return filtres.join(";;");
}

}  // namespace

// The window's client area: the tablature is painted here, under the tool panel,
// the spin button and the lights; mouse coordinates are this widget's.
class ZoneTablature : public QWidget {
 public:
  explicit ZoneTablature(TForm1* fenetre) : QWidget(fenetre), fenetre_(fenetre) {
    // Qt no longer erases the widget before a paint, so peindre has to cover the whole rectangle
    // itself; it does so with its first fillRect.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter peintre(this);
    fenetre_->peindre(peintre);
  }
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint p = vers_dessin(e->position());  // the drawing's coordinates, whatever the zoom
    // Declared before the call so that it lives until FormMouseDown has returned. The global
    // position is passed unconverted because the popup menu is placed in screen coordinates.
    ClicSansDefilement clic;
    fenetre_->FormMouseDown(e->button(), p.x(), p.y(), e->globalPosition().toPoint());
  }

 private:
  // Not owned: the window is this widget's parent and deletes it.
  TForm1* fenetre_;
};

namespace {

// Clicks on the tool panel, the spin button's edge and the lights are not clicks
// on the drawing area; the wheel still reaches the window from there.
class FiltreClics : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true ends the event here. Otherwise a press on an empty part of the panel would go
  // unhandled, climb to the parent ZoneTablature and be taken for a click on the tablature.
  // Buttons inside the panel still work, since they receive their own presses first.
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        e->accept();
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void installer_boite_message() {
  installer_gestionnaire_message([](const std::string& texte) {
    // Form1 is read when the message comes, not when the handler is installed. With no window the
    // cast gives null and the box opens without a parent. exec() returns once the box is closed,
    // and only then is rendre_clavier called.
    QMessageBox boite(QMessageBox::NoIcon, "Corvane", q(texte), QMessageBox::Ok, dynamic_cast<QWidget*>(Form1));
    boite.exec();
    rendre_clavier();
  });
  // The file an error is about goes under the text, which stays the platform's.
  installer_gestionnaire_detail([](const std::string& texte, const std::string& detail) {
    QMessageBox boite(QMessageBox::NoIcon, "Corvane", q(texte), QMessageBox::Ok, dynamic_cast<QWidget*>(Form1));
    boite.setInformativeText(q(detail));
    boite.exec();
    rendre_clavier();
  });
}

// Every exception a handler may throw has to derive from std::exception to be caught here. Calls
// nest: SpeedButton2Click runs inside one, and its immediate repaint enters peindre, which opens
// others before the first has returned.
void proteger(const std::function<void()>& handler) {
  // Built outside the try block, so it is destroyed after the catch: changes made before an
  // exception belong to the same step, and the error is shown while that step is still open.
  CommandeHistorique commande;  // what the handler changes is one step to undo
  try {
    handler();
  } catch (const std::exception& e) {
    afficher_erreur(e);
  }
}

// precedente_ keeps the window that was current before this one, and the destructor puts it back;
// nested windows must therefore be destroyed in the reverse order of their creation.
TForm1::TForm1(const std::vector<std::string>& documents, QWidget* parent) : QMainWindow(parent), precedente_(Form1) {
  // Without this reference the linker may leave the resource registration out of the program. It
  // has to run before the first image().
  Q_INIT_RESOURCE(corvane);  // the pictures live in a static library
  // fonts prepared on a thread of their own meanwhile: editor/demarrage.cpp
  preparer_demarrage(*this);
  Form1 = this;
  setObjectName("Form1");
  setWindowTitle("Corvane");
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, COULEUR_FOND);
  palette.setColor(QPalette::Button, COULEUR_FOND);
  setPalette(palette);
  // Where the first family is missing, Qt takes the second. The size is set in pixels, like the
  // fixed geometry of the buttons, so the captions keep their proportion to them whatever the
  // screen's resolution.
  QFont::insertSubstitution("MS Sans Serif", "DejaVu Sans");
  QFont police("MS Sans Serif");
  police.setPixelSize(11);
  setFont(police);

  // First of the widgets, because Panel1, the spin button and the lights are all created as its
  // children.
  zone = new ZoneTablature(this);
  zone->setObjectName("ZoneTablature");
  setCentralWidget(zone);
  // Has to come before installer_avis_son_fenetre, which receives Panel1, and before any placing:
  // placer_composants uses the panel, the lights and the spin button without testing them for
  // null.
  creer_panneau();
  creer_menus();
  ajouter_menus_exports(*this);
  installer_import(this);
  creer_barre_etat();
  installer_vue(*this);
  installer_aides(*this);  // practice aids, help, laptops: editor/aides.cpp
  installer_avis_son_fenetre(Panel1);

  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  // Qt's default timers may drift by about 5 %, which is 25 ms on a 500 ms interval; a precise one
  // keeps to the millisecond.
  Timer->setTimerType(Qt::PreciseTimer);
  Timer->setInterval(500);
  // Ticks are delivered by the event loop in the window's own thread, so one cannot cut into a
  // running handler unless that handler opens a loop of its own, as a dialog does.
  connect(Timer, &QTimer::timeout, this, [this] { proteger([this] { TimerTimer(); }); });
  Timer->start();

  // The window sees every key before the focused control (menu shortcuts first);
  // the filter goes with the window.
  qApp->installEventFilter(creer_filtre_clavier(this));

  move(99, 109);
  // The menu bar and the status bar inside the window take their share of this height, so the
  // drawing area is lower than 566.
  resize(LARGEUR_CONCUE, HAUTEUR_CONCUE);
  // A window not yet shown has not received its resize event; resizeEvent places the parts again
  // when it comes.
  placer_composants();
  garder_clavier(*this);
  // Last, since opening a document can use every part built above. An exception derived from
  // std::exception is shown as a message and the constructor still completes, leaving a usable
  // window object.
  proteger([&] { FormCreate(documents); });
}

TForm1::~TForm1() {
  // Stopped before FormDestroy closes the MIDI output, so no tick can ask for sound afterwards.
  // The child widgets are deleted later still, by the base class, when Form1 already points to the
  // previous window.
  Timer->stop();
  FormDestroy();
  Form1 = precedente_;
}

// ---- components ----

namespace {

// The parent owns the button. Without focus, a click leaves the keyboard where it was, so the keys
// go on reaching the same widget as before.
QToolButton* bouton(QWidget* parent, const char* nom, int x, int y, int l, int h) {
  auto* b = new QToolButton(parent);
  b->setObjectName(nom);
  b->setGeometry(x, y, l, h);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

void TForm1::creer_panneau() {
  Panel1 = new QWidget(zone);
  Panel1->setObjectName("Panel1");
  Panel1->setAutoFillBackground(true);
  auto* filtre_clics = new FiltreClics(this);
  Panel1->installEventFilter(filtre_clics);

  // Listens to clicked, which setChecked() does not emit. The setters further down can therefore
  // move the buttons to match the document without launching a command.
  auto relier = [this](QAbstractButton* b, void (TForm1::*handler)()) {
    connect(b, &QAbstractButton::clicked, this, [this, handler] { proteger([this, handler] { (this->*handler)(); }); });
  };

  // bouton is the address of the window's own member, which the loop below fills with the created
  // button; until then that member must not be used.
  struct Duree {
    QToolButton** bouton;
    const char* nom;
    const char* bulle;
    void (TForm1::*handler)();
  };
  // The order here is the order on the panel, left to right. The numeric order of BoutonDuree is
  // kept separately, by the arrays in set_bouton_duree and bouton_duree.
  const Duree durees[] = {
      {&quadruple_croche, "quadruple_croche", "Quadruple Croche (+/-)", &TForm1::quadruple_crocheClick},
      {&triple_croche, "triple_croche", "Triple Croche (+/-)", &TForm1::triple_crocheClick},
      {&double_croche, "double_croche", "Double Croche (+/-)", &TForm1::double_crocheClick},
      {&croche, "croche", "Croche (+/-)", &TForm1::crocheClick},
      {&noire, "noire", "Noire (+/-)", &TForm1::noireClick},
      {&blanche, "blanche", "Blanche (+/-)", &TForm1::blancheClick},
      {&ronde, "ronde", "Ronde (+/-)", &TForm1::rondeClick},
  };
  groupe_duree_ = new QButtonGroup(this);
  groupe_duree_->setExclusive(true);
  // Seven buttons at 8, 40, 72 and so on up to 200; the last ends at 225, just before the dot
  // button at 240.
  int x = 8;
  for (const Duree& d : durees) {
    QToolButton* b = bouton(Panel1, d.nom, x, 48, 25, 25);
    b->setIcon(image(d.nom));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(QString::fromUtf8(d.bulle));
    b->setCheckable(true);
    groupe_duree_->addButton(b);
    relier(b, d.handler);
    *d.bouton = b;
    x += 32;
  }
  // An exclusive group starts with nothing checked. This gives it the same duration that
  // bouton_duree falls back on, and launches no command.
  noire->setChecked(true);

  // Kept out of groupe_duree_, so it goes up and down on its own, whichever duration is checked.
  pointe_ = bouton(Panel1, "pointe", 240, 48, 25, 25);
  pointe_->setText(".");
  pointe_->setToolTip(QString::fromUtf8("Pointée (.)"));
  pointe_->setCheckable(true);
  relier(pointe_, &TForm1::pointeClick);

  SpeedButton13 = bouton(Panel1, "SpeedButton13", 8, 0, 25, 25);
  SpeedButton13->setIcon(image("nouveau"));
  SpeedButton13->setToolTip("Nouveau (Ctrl+N)");
  relier(SpeedButton13, &TForm1::SpeedButtonNewClick);
  SpeedButton14 = bouton(Panel1, "SpeedButton14", 40, 0, 25, 25);
  SpeedButton14->setIcon(image("ouvrir"));
  SpeedButton14->setToolTip("Ouvrir (Ctrl+O)");
  relier(SpeedButton14, &TForm1::ouvrirClick);
  SpeedButton15 = bouton(Panel1, "SpeedButton15", 72, 0, 25, 25);
  SpeedButton15->setIcon(image("enregistrer"));
  SpeedButton15->setToolTip("Enregistrer (Ctrl+S)");
  relier(SpeedButton15, &TForm1::SpeedButtonsaveClick);

  ajout_mesure = bouton(Panel1, "ajout_mesure", 288, 8, 113, 25);
  ajout_mesure->setText("Ajouter Mesure");
  relier(ajout_mesure, &TForm1::ajout_mesureClick);
  ajout_paquet = bouton(Panel1, "ajout_paquet", 408, 8, 113, 25);
  ajout_paquet->setText("Ajouter Paquet");
  relier(ajout_paquet, &TForm1::ajout_paquetClick);
  afiche_manche = bouton(Panel1, "afiche_manche", 544, 8, 113, 25);
  afiche_manche->setText("Manche");
  relier(afiche_manche, &TForm1::SpeedButton2Click);

  // One of the two is down at any time: pressing one releases the other, and Stop is checked at
  // the end to start from.
  auto* groupe_lecture = new QButtonGroup(this);
  groupe_lecture->setExclusive(true);
  SpeedButtonon = bouton(Panel1, "SpeedButtonon", 376, 48, 25, 25);
  SpeedButtonon->setIcon(image("lecture"));
  SpeedButtonon->setToolTip("Lecture (Espace)");
  SpeedButtonon->setCheckable(true);
  groupe_lecture->addButton(SpeedButtonon);
  relier(SpeedButtonon, &TForm1::SpeedButtononClick);
  SpeedButtonoff = bouton(Panel1, "SpeedButtonoff", 408, 48, 25, 25);
  SpeedButtonoff->setIcon(image("stop"));
  SpeedButtonoff->setToolTip("Stop (Espace)");
  SpeedButtonoff->setCheckable(true);
  groupe_lecture->addButton(SpeedButtonoff);
  relier(SpeedButtonoff, &TForm1::SpeedButtonoffClick);
  SpeedButtonoff->setChecked(true);

  TrackBartempo = new QSlider(Qt::Horizontal, Panel1);
  TrackBartempo->setObjectName("TrackBartempo");
  // Takes x from 112 to 262, the gap between the file buttons, which end at 97, and "Ajouter
  // Mesure", which starts at 288.
  TrackBartempo->setGeometry(112, 4, 150, 29);
  TrackBartempo->setRange(TEMPO_MIN, TEMPO_MAX);
  TrackBartempo->setPageStep(10);
  TrackBartempo->setTickInterval(10);
  TrackBartempo->setTickPosition(QSlider::TicksBelow);
  // Set after the range, which would otherwise clamp it to Qt's default maximum of 99, and before
  // the connection below, so that building the window does not count as a change of tempo.
  TrackBartempo->setValue(120);
  TrackBartempo->hide();
  connect(TrackBartempo, &QSlider::valueChanged, this, [this] { proteger([this] { TrackBartempoChange(); }); });

  SpinButton1 = new QWidget(zone);
  SpinButton1->setObjectName("SpinButton1");
  SpinButton1->installEventFilter(filtre_clics);
  auto* pile = new QVBoxLayout(SpinButton1);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  SpinButton1Haut = new QToolButton(SpinButton1);
  SpinButton1Haut->setObjectName("SpinButton1Haut");
  SpinButton1Bas = new QToolButton(SpinButton1);
  SpinButton1Bas->setObjectName("SpinButton1Bas");
  for (QToolButton* b : {SpinButton1Haut, SpinButton1Bas}) {
    b->setFocusPolicy(Qt::NoFocus);
    // A button held down emits clicked again and again, and each time is a separate call through
    // proteger.
    b->setAutoRepeat(true);
    b->setIconSize(QSize(7, 4));
    // Tool buttons keep a fixed size by default; expanding ones share the column's height equally
    // as placer_composants stretches it.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pile->addWidget(b);
  }
  SpinButton1Haut->setIcon(image("fleche_haut"));
  SpinButton1Bas->setIcon(image("fleche_bas"));
  relier(SpinButton1Haut, &TForm1::SpinButton1UpClick);
  relier(SpinButton1Bas, &TForm1::SpinButton1DownClick);

  struct Feu {
    QLabel** image;
    const char* nom;
    const char* fichier;
    const char* bulle;
    int hauteur;
  };
  // The last number is the height in pixels that placer_composants reserves at the bottom of the
  // drawing area while the light is shown.
  const Feu feux[] = {
      {&Image_feu_orange, "Image_feu_orange", "feu_orange", "Mesure incorrecte", 16},
      {&Image_feu_rouge, "Image_feu_rouge", "feu_rouge", "Mesure dépassée", 17},
      {&Image_feu_vert, "Image_feu_vert", "feu_vert", "Mesure correcte", 17},
  };
  for (const Feu& f : feux) {
    auto* l = new QLabel(zone);
    l->setObjectName(f.nom);
    l->setPixmap(QPixmap(QString(":/images/%1.png").arg(f.fichier)));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setToolTip(QString::fromUtf8(f.bulle));
    l->setFixedHeight(f.hauteur);
    l->setAutoFillBackground(true);
    l->installEventFilter(filtre_clics);
    // An explicit hide is needed: otherwise showing the window would show all three lights. The
    // first complete FormPaint picks the one to display.
    l->hide();
    *f.image = l;
  }
}

void TForm1::creer_menus() {
  // A null handler leaves the entry unconnected, as for "Midi", "Métronome" and the two entries of
  // "Aide". The object name is what other code can find an entry by, so it must stay stable even
  // when the caption changes.
  auto action = [this](QMenu* menu, const char* nom, const char* legende, void (TForm1::*handler)(),
                       const QKeySequence& raccourci = {}, const char* icone = nullptr) {
    QAction* a = menu->addAction(QString::fromUtf8(legende));
    a->setObjectName(nom);
    if (!raccourci.isEmpty()) a->setShortcut(raccourci);
    if (icone) a->setIcon(image(icone));
    if (handler)
      connect(a, &QAction::triggered, this, [this, handler] { proteger([this, handler] { (this->*handler)(); }); });
    return a;
  };
  auto sous_menu = [](QMenu* parent, const char* nom, const char* legende) {
    QMenu* m = parent->addMenu(QString::fromUtf8(legende));
    m->setObjectName(nom);
    // The menu and its entry in the parent menu are two objects; both carry the name, so a search
    // for either type finds it.
    m->menuAction()->setObjectName(nom);
    return m;
  };
  auto menu = [this](const char* nom, const char* legende) {
    QMenu* m = menuBar()->addMenu(QString::fromUtf8(legende));
    m->setObjectName(nom);
    return m;
  };
  menuBar()->setObjectName("MainMenu1");

  QMenu* fichier = menu("Fichier1", "Fichier");
  action(fichier, "Nouveau_menu", "Nouveau", &TForm1::Nouveau_menuClick, QKeySequence("Ctrl+N"), "nouveau");
  action(fichier, "Ouvrir_menu", "Ouvrir", &TForm1::Ouvrir_menuClick, QKeySequence("Ctrl+O"), "ouvrir");
  action(fichier, "Enregistrer_menu", "Enregistrer", &TForm1::Enregistrer_menuClick, QKeySequence("Ctrl+S"),
         "enregistrer");
  action(fichier, "Enregistrer_sous_menu", "Enregistrer sous ...", &TForm1::Enregistrer_sous_menuClick);
  fichier->addSeparator();
  QMenu* exporter = sous_menu(fichier, "Exporter1", "Exporter ");
  exporter->setIcon(image("exporter"));
  action(exporter, "Midi1", "Midi", nullptr);
  action(exporter, "ASCII1", "ASCII", &TForm1::ASCII1Click);
  action(exporter, "XHTML", "XHTML", &TForm1::XHTMLClick);
  fichier->addSeparator();
  action(fichier, "Fermer_menu", "Fermer", &TForm1::Fermer_menuClick);
  action(fichier, "Quiter_menu", "Quitter", &TForm1::Quiter_menuClick, {}, "quitter");

  QMenu* piste = menu("Piste1", "Piste");
  QMenu* instrument = sous_menu(piste, "Instrument1", "Instrument");
  // Starts uninitialised and is filled by the loop below. FAMILLES_INSTRUMENT may not hold more
  // than 16 families, and must hold one for every value that programme / 8 can take.
  QMenu* familles[16];
  for (std::size_t f = 0; f < FAMILLES_INSTRUMENT.size(); ++f) {
    const std::string nom(FAMILLES_INSTRUMENT[f].nom);
    const std::string legende(FAMILLES_INSTRUMENT[f].legende);
    familles[f] = sous_menu(instrument, nom.c_str(), legende.c_str());
  }
  using Clic = void (TForm1::*)();
  // The macro turns each entry of the instrument list into a pointer to its Click method. The
  // table is then indexed by program number, so the list has to run in program order from 0
  // without a gap.
  const Clic clics[] = {
#define CORVANE_CLIC(programme, nom, legende) &TForm1::nom##Click,
      CORVANE_INSTRUMENTS(CORVANE_CLIC)
#undef CORVANE_CLIC
  };
  for (const ElementInstrument& e : ELEMENTS_INSTRUMENT) {
    const std::string nom(e.nom);
    const std::string legende(e.legende);
    // Eight programs to a family: program 25 goes to familles[3], since 25 / 8 is 3 in whole
    // numbers, and takes clics[25].
    QAction* a = action(familles[e.programme / 8], nom.c_str(), legende.c_str(), clics[e.programme]);
    a->setData(e.programme);  // each item keeps its program number
  }

  QMenu* mesure = menu("Mesure1", "Mesure");
  action(mesure, "Premier2", "Première", &TForm1::Premier2Click);
  action(mesure, "Prcdent2", "Précédente", &TForm1::Prcdent2Click);
  action(mesure, "Suivant2", "Suivante", &TForm1::Suivant2Click);
  action(mesure, "Dernier2", "Dernière", &TForm1::Dernier2Click);
  mesure->addSeparator();
  action(mesure, "Ajouter1", "Ajouter", &TForm1::Ajouter1Click);
  action(mesure, "Insrer1", "Insérer", &TForm1::Insrer1Click, QKeySequence(Qt::CTRL | Qt::Key_Insert));
  action(mesure, "Supprimer2", "Supprimer", &TForm1::Supprimer2Click, QKeySequence(Qt::CTRL | Qt::Key_Delete));

  QMenu* paquet = menu("Paquet1", "Paquet");
  action(paquet, "Premier1", "Premier", &TForm1::Premier1Click);
  action(paquet, "Prcdent1", "Précédent", &TForm1::Prcdent1Click);
  action(paquet, "Suivant1", "Suivant", &TForm1::Suivant1Click);
  action(paquet, "Dernier1", "Dernier", &TForm1::Dernier1Click);
  paquet->addSeparator();
  action(paquet, "Ajouter2", "Ajouter", &TForm1::Ajouter2Click);
  // A shortcut matches its modifiers exactly: Insert and Delete alone act on the packet, and the
  // same keys with Ctrl on the measure, without setting each other off.
  action(paquet, "Insrer2", "Insérer", &TForm1::Insrer2Click, QKeySequence(Qt::Key_Insert));
  action(paquet, "Supprimer1", "Supprimer", &TForm1::Supprimer1Click, QKeySequence(Qt::Key_Delete));
  paquet->addSeparator();
  QMenu* duree = sous_menu(paquet, "Duree1", "Duree");
  // The sign in the caption is only text; no shortcut is attached to this action or the next.
  action(duree, "Augmenterladure1", "Augmenter la durée (+)", &TForm1::Augmenterladure1Click);
  action(duree, "Diminuerladure1", "Diminuer la durée (-)", &TForm1::Diminuerladure1Click);

  QMenu* affichage = menu("Affichage1", "Affichage");
  action(affichage, "Piste1_menu", "Piste 1", &TForm1::Piste1_menuClick);
  action(affichage, "Piste2_menu", "Piste 2", &TForm1::Piste2_menuClick);
  action(affichage, "Piste3_menu", "Piste 3", &TForm1::Piste3_menuClick);

  QMenu* son = menu("Son1", "Son");
  action(son, "Lecture_menu", "Lecture", &TForm1::Lecture_menuClick, {}, "lecture");
  action(son, "Stop_menu", "Stop", &TForm1::Stop_menuClick, {}, "stop");
  action(son, "Mtronome1", "Métronome", nullptr, {}, "metronome");

  QMenu* outils = menu("Outils1", "Outils");
  QMenu* reglage = sous_menu(outils, "Rglage1", "Réglage");
  action(reglage, "tempo_menu", "Tempo", &TForm1::tempo_menuClick, QKeySequence("Ctrl+T"), "tempo");
  action(outils, "Vrifierladuredesmesures1", "Vérifier la durée des mesures", &TForm1::Vrifierladuredesmesures1Click,
         QKeySequence(Qt::Key_F8));

  QMenu* aide = menu("Aide1", "Aide");
  action(aide, "AideCorvane1", "Aide Corvane", nullptr);
  action(aide, "APropos1", "A Propos ...", nullptr);

  // Belongs to the window but to no menu bar entry; FormMouseDown opens it on a right click.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  action(PopupMenu1, "insererMesure", "Inserer une Mesure", &TForm1::insererMesureClick);
  action(PopupMenu1, "insererPaquet", "Insérer un Paquet", &TForm1::insererPaquetClick);
}

void TForm1::creer_barre_etat() {
  QStatusBar* barre = statusBar();
  barre->setObjectName("StatusBar1");
  struct Panneau {
    int largeur;
    Qt::Alignment alignement;
  };
  // FormPaint writes to these labels by index, 0 to 4, so a panel inserted or moved here shifts
  // the texts.
  const Panneau panneaux[] = {{100, Qt::AlignHCenter},
                              {200, Qt::AlignLeft},
                              {50, Qt::AlignHCenter},
                              {70, Qt::AlignLeft},
                              {100, Qt::AlignHCenter}};
  for (const Panneau& p : panneaux) {
    auto* l = new QLabel(barre);
    // Named before it is stored, so the current size is the label's own index: StatusBar1_0 up to
    // StatusBar1_4.
    l->setObjectName(QString("StatusBar1_%1").arg(StatusBar1.size()));
    // The designed width, widened when the substitute font makes a text longer:
    // a cut "Tempo = 40" would be a wrong tempo.
    l->setMinimumWidth(p.largeur);
    // Fixed in width at what its text asks for, but never under the minimum set above.
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    l->setAlignment(p.alignement | Qt::AlignVCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    barre->addWidget(l);
    StatusBar1.push_back(l);
  }
}

// Runs at construction, after each resize and when the light changes. Visible lights are stacked
// from the bottom up and the spin button takes what is left: with a height of 500 and the red
// light (17), bas is 483 and the spin button is 483 - 89 = 394 high.
void TForm1::placer_composants() {
  const int l = zone->width();
  const int h = zone->height();
  Panel1->setGeometry(0, 0, l, HAUTEUR_PANEL);
  int bas = h;
  for (QLabel* feu : {Image_feu_orange, Image_feu_rouge, Image_feu_vert}) {
    // isHidden() rather than isVisible(), which is false for every child as long as the window
    // itself is not shown.
    if (!feu->isHidden()) {
      bas -= feu->height();
      feu->setGeometry(0, bas, l, feu->height());
    }
  }
  // In an area lower than the panel the difference is negative; max keeps the height at 0.
  SpinButton1->setGeometry(l - LARGEUR_SPIN, HAUTEUR_PANEL, LARGEUR_SPIN, std::max(0, bas - HAUTEUR_PANEL));
}

// Called from FormPaint, so at each paint: the parts are placed again only when a light really
// changed, or every paint would move widgets and ask for more painting. A null feu hides all
// three.
void TForm1::montrer_feu(QLabel* feu) {
  bool change = false;
  for (QLabel* f : {Image_feu_orange, Image_feu_rouge, Image_feu_vert}) {
    const bool montre = f == feu;
    // Equal means the present state is the wrong one. Going from green to red, green is not hidden
    // and montre is false, so it is hidden; red is hidden and montre is true, so it is shown.
    if (f->isHidden() == montre) {
      f->setVisible(montre);
      change = true;
    }
  }
  if (change) placer_composants();
}

// For entries added by other modules. A null avant puts the entry at the end of the menu, which
// owns it. An empty handler is not connected, so proteger never receives a function it cannot
// call.
QAction* TForm1::ajouter_action(QMenu* menu, const char* nom, const QString& legende, std::function<void()> handler,
                                const QKeySequence& raccourci, QAction* avant) {
  auto* a = new QAction(legende, menu);
  a->setObjectName(nom);
  a->setProperty(AJOUT_HORS_MENUS_CONCUS, true);
  if (!raccourci.isEmpty()) a->setShortcut(raccourci);
  if (handler) connect(a, &QAction::triggered, this, [h = std::move(handler)] { proteger(h); });
  menu->insertAction(avant, a);
  return a;
}

// ---- Fenetre ----

void TForm1::repeindre() { zone->repaint(); }
int TForm1::largeur() const { return width(); }
std::string TForm1::titre() const { return s(windowTitle()); }
void TForm1::set_titre(const std::string& t) { setWindowTitle(q(t)); }

void TForm1::set_bouton_duree(BoutonDuree b) {
  // Indexed by the enumeration's value, so the order must follow BoutonDuree exactly, here and in
  // bouton_duree. The group releases the button that was down.
  QToolButton* boutons[] = {quadruple_croche, triple_croche, double_croche, croche, noire, blanche, ronde};
  boutons[static_cast<int>(b)]->setChecked(true);
}

BoutonDuree TForm1::bouton_duree() const {
  const QToolButton* boutons[] = {quadruple_croche, triple_croche, double_croche, croche, noire, blanche, ronde};
  for (int i = 0; i < 7; ++i)
    if (boutons[i]->isChecked()) return static_cast<BoutonDuree>(i);
  // Reached only when no button is checked.
  return BoutonDuree::noire;
}

void TForm1::set_pointe(bool enfonce) { pointe_->setChecked(enfonce); }
bool TForm1::pointe() const { return pointe_->isChecked(); }

// In an exclusive group, unchecking the button that is down has no effect; the way to release it
// is to check the other one.
void TForm1::set_lecture_enfoncee(bool lecture) {
  if (lecture)
    SpeedButtonon->setChecked(true);
  else
    SpeedButtonoff->setChecked(true);
}
bool TForm1::stop_enfonce() const { return SpeedButtonoff->isChecked(); }

// On a running timer this also starts the wait again from zero with the new interval.
void TForm1::set_intervalle_timer(int ms) { Timer->setInterval(ms); }
int TForm1::intervalle_timer() const { return Timer->interval(); }

// The slider clamps the value to TEMPO_MIN and TEMPO_MAX. If the position changes, valueChanged
// runs TrackBartempoChange before this returns, just as when the user drags it.
void TForm1::set_position_tempo(int position) { TrackBartempo->setValue(position); }
int TForm1::position_tempo() const { return TrackBartempo->value(); }

// The order differs by direction: the focus leaves before the bar is hidden, and is given only
// once the bar is shown, so that the arrow keys work on it at once.
void TForm1::montrer_barre_tempo(bool visible) {
  if (!visible && TrackBartempo->hasFocus()) {
    // Hidden, the bar would keep the keys and go on taking the arrows, Home and End.
    zone->setFocus(Qt::OtherFocusReason);
  }
  TrackBartempo->setVisible(visible);
  if (visible) TrackBartempo->setFocus();
}
// True as soon as the bar has been asked for, even if the window itself is not on screen.
bool TForm1::barre_tempo_visible() const { return !TrackBartempo->isHidden(); }

namespace {

std::optional<std::string> dialogue(QWidget* parent, const OptionsDialogue& o, bool ouvrir) {
  QFileDialog d(parent, q(o.titre), q(o.dossier_initial), filtre_qt(o.filtre));
  d.setAcceptMode(ouvrir ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // doit_exister counts only when opening; a save dialog accepts a name that does not exist yet.
  d.setFileMode(ouvrir && o.doit_exister ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt appends the suffix only to a name typed without one.
  if (!o.extension_defaut.empty()) d.setDefaultSuffix(q(o.extension_defaut));
  if (!o.nom_propose.empty()) d.selectFile(q(o.nom_propose));
  // The option is the negative of the setting, hence the inversion.
  d.setOption(QFileDialog::DontConfirmOverwrite, !o.confirmer_ecrasement);
  const bool accepte = d.exec() == QDialog::Accepted;
  // Done before the result is looked at, so the keyboard is given back after a cancel as well. A
  // cancel is then reported as nullopt, not as an empty path.
  rendre_clavier();
  if (!accepte || d.selectedFiles().isEmpty()) return std::nullopt;
  return s(d.selectedFiles().front());
}

}  // namespace

std::optional<std::string> TForm1::dialogue_ouvrir(const OptionsDialogue& options) {
  return dialogue(this, options, true);
}
std::optional<std::string> TForm1::dialogue_enregistrer(const OptionsDialogue& options) {
  return dialogue(this, options, false);
}
void TForm1::bip() { QApplication::beep(); }

// ---- the window's own events ----

void TForm1::FormCreate(const std::vector<std::string>& documents) { demarrer(documents); }

// Runs at each activation of the window, not just the first, so midi_ouvrir is called repeatedly
// over a session. The current track's instrument is then sent again; before a document exists
// there is no track and nothing to send.
void TForm1::FormActivate() {
  midi_ouvrir();
  if (piste_courante) midi_changer_instrument(static_cast<std::uint8_t>(piste_courante->instrument));
}

void TForm1::FormDestroy() { midi_fermer(); }

void TForm1::FormResize() { repeindre(); }

void TForm1::FormPaint() {
  // At the start of FormCreate the state is still empty: nothing to show yet.
  if (!piste_courante || !mesure_courante) return;
  const int instrument = piste_courante->instrument;
  std::string famille, nom;
  // famille and nom are filled in by the call.
  nom_instrument(static_cast<std::uint8_t>(instrument), famille, nom);
  const bool correcte = mesure_courante->estCorrecte();
  const bool depassee = mesure_courante->estDepassee();
  // With neither flag set, the text is "Mesure incorrecte" and the light chosen at the end is the
  // orange one.
  StatusBar1[0]->setText(QString::fromUtf8(correcte   ? "Mesure correcte"
                                           : depassee ? "Mesure dépassée"
                                                      : "Mesure incorrecte"));
  StatusBar1[1]->setText(q(" " + std::to_string(instrument) + " - " + famille + " - " + nom));
  StatusBar1[2]->setText(en_lecture ? "Lecture" : "Edition");
  StatusBar1[3]->setText(q("Tempo = " + std::to_string(tempo)));
  StatusBar1[4]->setText("Artiste - Morceau");
  set_titre("Corvane tempo = " + std::to_string(tempo));
  // Drawing goes through canevas_courant, which peindre sets around this call; without a canvas
  // only the status bar, the title and the light are updated.
  if (piste_1 && canevas_courant) piste_1->dessiner(50, decalage_vertical);
  montrer_feu(depassee ? Image_feu_rouge : correcte ? Image_feu_vert : Image_feu_orange);
}

void TForm1::FormMouseDown(Qt::MouseButton bouton, int x, int y, const QPoint& global) {
  // The click is handled before the menu opens, so insererMesure and insererPaquet act on the
  // state it leaves. popup() does not wait: the chosen entry runs later, through its own proteger.
  proteger([&] { souris_enfoncee(x, y); });
  if (bouton == Qt::RightButton) PopupMenu1->popup(global);
}

void TForm1::FormMouseWheelUp() {
  proteger([] { molette_haut(); });
}
void TForm1::FormMouseWheelDown() {
  proteger([] { molette_bas(); });
}

void TForm1::peindre(QPainter& peintre) {
  // Done before vue is built on the painter, so the rectangle is in the widget's own pixels and
  // covers all of it.
  peintre.fillRect(zone->rect(), COULEUR_FOND);
  PeintureVue vue(*this, peintre);
  // Black pen and font on the button-face brush: the canvas starts so.
  CanevasQt canevas(peintre);
  // The canvas is a local object, so the pointer must not outlive this function. Putting back the
  // former value, rather than null, also keeps an outer paint going if one was under way.
  Canevas* precedent = canevas_courant;
  canevas_courant = &canevas;
  // Each drawing has its own proteger: if the tablature fails, the string marker and the neck are
  // still drawn, and the restoring line at the end is still reached.
  proteger([this] { FormPaint(); });
  proteger(dessiner_repere_corde);
  if (manche_demande_) {
    // Asked for once by its button; the next paint leaves it out.
    manche_demande_ = false;
    proteger([] { dessiner_manche(X_MANCHE, Y_MANCHE); });
  }
  canevas_courant = precedent;
}

bool TForm1::event(QEvent* e) {
  // The base class gets the event afterwards in every case, since Qt has its own work to do on
  // activation.
  if (e->type() == QEvent::WindowActivate) proteger([this] { FormActivate(); });
  return QMainWindow::event(e);
}

void TForm1::wheelEvent(QWheelEvent* e) {
  // One step per notch of the standard delta; finer wheels add up to notches.
  cumul_molette_ += e->angleDelta().y();
  while (cumul_molette_ >= 120) {
    cumul_molette_ -= 120;
    FormMouseWheelUp();
  }
  while (cumul_molette_ <= -120) {
    cumul_molette_ += 120;
    FormMouseWheelDown();
  }
  e->ignore();  // not marked as handled
}

void TForm1::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  // The parts are moved before FormResize repaints, so the new drawing appears with the panel and
  // the lights already in place.
  placer_composants();
  proteger([this] { FormResize(); });
}

// ---- handlers ----

void TForm1::Nouveau_menuClick() { commande_nouveau(); }
// The toolbar buttons for new, open and save call the menu's handler, so a change made there holds
// for both.
void TForm1::SpeedButtonNewClick() { Nouveau_menuClick(); }
void TForm1::Ouvrir_menuClick() { commande_ouvrir(); }
void TForm1::ouvrirClick() { Ouvrir_menuClick(); }
void TForm1::Enregistrer_menuClick() { commande_enregistrer(); }
void TForm1::SpeedButtonsaveClick() { Enregistrer_menuClick(); }
void TForm1::Enregistrer_sous_menuClick() { commande_enregistrer_sous(); }
void TForm1::ASCII1Click() { exporter_ascii(); }
void TForm1::XHTMLClick() { exporter_xhtml(); }
void TForm1::Fermer_menuClick() { commande_fermer(); }
// Goes through the window's close event, like its close box, so whatever is checked there applies
// here too.
void TForm1::Quiter_menuClick() { close(); }
// The function itself is passed, not called: commande_navigation decides when to run the move.
void TForm1::Premier2Click() { commande_navigation(premiere_mesure); }
void TForm1::Prcdent2Click() { commande_navigation(mesure_precedente); }
void TForm1::Suivant2Click() { commande_navigation(mesure_suivante); }
void TForm1::Dernier2Click() { commande_navigation(derniere_mesure); }
void TForm1::Premier1Click() { commande_navigation(premier_paquet); }
void TForm1::Prcdent1Click() { commande_navigation(paquet_precedent); }
void TForm1::Suivant1Click() { commande_navigation(paquet_suivant); }
void TForm1::Dernier1Click() { commande_navigation(dernier_paquet); }
void TForm1::Ajouter1Click() { commande_ajouter_mesure(); }
void TForm1::ajout_mesureClick() { commande_ajouter_mesure(); }
void TForm1::Ajouter2Click() { commande_ajouter_paquet(); }
void TForm1::ajout_paquetClick() { commande_ajouter_paquet(); }
void TForm1::Insrer1Click() { commande_inserer_mesure(); }
void TForm1::insererMesureClick() { commande_inserer_mesure(); }
void TForm1::Insrer2Click() { commande_inserer_paquet(); }
void TForm1::insererPaquetClick() { commande_inserer_paquet(); }
void TForm1::Supprimer2Click() { commande_supprimer_mesure(); }
void TForm1::Supprimer1Click() { commande_supprimer(); }
void TForm1::Augmenterladure1Click() { commande_augmenter_duree(); }
void TForm1::Diminuerladure1Click() { commande_diminuer_duree(); }
// The string is all that distinguishes the seven duration buttons from each other; commande_duree
// receives it as it stands.
void TForm1::quadruple_crocheClick() { commande_duree("4"); }
void TForm1::triple_crocheClick() { commande_duree("3"); }
void TForm1::double_crocheClick() { commande_duree("2"); }
void TForm1::crocheClick() { commande_duree("C"); }
void TForm1::noireClick() { commande_duree("N"); }
void TForm1::blancheClick() { commande_duree("B"); }
void TForm1::rondeClick() { commande_duree("R"); }
void TForm1::pointeClick() { commande_pointe(); }

void TForm1::SpeedButton2Click() {
  // Set before the repaint, which is immediate: peindre has drawn the neck and cleared the flag by
  // the time repeindre returns. Any later paint covers the neck again.
  manche_demande_ = true;
  repeindre();
}

void TForm1::Lecture_menuClick() { commande_lecture(); }
void TForm1::SpeedButtononClick() { commande_lecture(); }
void TForm1::Stop_menuClick() { commande_stop(); }
void TForm1::SpeedButtonoffClick() { commande_stop(); }
void TForm1::tempo_menuClick() { reglage_tempo_montrer(); }
// Reads the slider rather than the signal's argument, so the tempo follows its position at the
// moment of the call.
void TForm1::TrackBartempoChange() { tempo_depuis_barre(TrackBartempo->value()); }
void TForm1::Vrifierladuredesmesures1Click() { verifier_mesures(); }

void TForm1::Piste1_menuClick() {
  // The repaint draws piste_1 where a second drawing would put it again.
  repeindre();
  if (!piste_1) afficher_message("Piste inexistante");
}
void TForm1::Piste2_menuClick() {
  // Repainted before the message, whose box blocks this handler until it is closed.
  repeindre();
  afficher_message("Piste inexistante");  // piste_2 is never filled
}
void TForm1::Piste3_menuClick() {
  repeindre();
  afficher_message("Piste inexistante");  // piste_3 is never filled
}

// The arrows call the same functions as the wheel, so one click, or one automatic repeat, equals
// one notch.
void TForm1::SpinButton1UpClick() { molette_haut(); }
void TForm1::SpinButton1DownClick() { molette_bas(); }
// The constructor starts the timer without waiting for playback, so this can be called while
// editing too.
void TForm1::TimerTimer() { pas_pratique(); }

// Defines one Click method for each entry of the instrument list, with its program number fixed at
// compile time. creer_menus builds its table from the same list, so a new entry gets both its
// method and its place there, provided TForm1 declares the method.
#define CORVANE_DEFINIR_CLIC(programme, nom, legende) \
  void TForm1::nom##Click() { choisir_instrument(programme); }
CORVANE_INSTRUMENTS(CORVANE_DEFINIR_CLIC)
#undef CORVANE_DEFINIR_CLIC
