#pragma once
// The main window: tool panel, menus, status bar, measure lights, spin button and
// the playback timer, over the area the tablature is painted on.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/fenetre.h"
#include "sound/instruments.h"

class QAbstractButton;
class QAction;
class QKeySequence;
class QButtonGroup;
class QLabel;
class QMenu;
class QSlider;
class QTimer;
class QToolButton;
class QWidget;
class ZoneTablature;

// Shows a message as a modal box (title "Corvane", one OK button) over the main
// window: the program's message hook while the window runs.
void installer_boite_message();

// Runs a handler inside the general error handler: an error that leaves it is
// shown (what()) through afficher_message, and the program goes on.
void proteger(const std::function<void()>& handler);

inline constexpr const char* AJOUT_HORS_MENUS_CONCUS = "hors_menus_concus";

class TForm1 : public QMainWindow, public Fenetre {
  Q_OBJECT

 public:
  // Becomes Form1, then runs FormCreate; documents are the command line's document
  // arguments (one of them opens it).
  explicit TForm1(const std::vector<std::string>& documents = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Fenetre
  void repeindre() override;
  int largeur() const override;
  std::string titre() const override;
  void set_titre(const std::string& titre) override;
  void set_bouton_duree(BoutonDuree b) override;
  BoutonDuree bouton_duree() const override;
  void set_pointe(bool enfonce) override;
  bool pointe() const override;
  void set_lecture_enfoncee(bool lecture) override;
  bool stop_enfonce() const override;
  void set_intervalle_timer(int ms) override;
  int intervalle_timer() const override;
  void set_position_tempo(int position) override;
  int position_tempo() const override;
  void montrer_barre_tempo(bool visible) override;
  bool barre_tempo_visible() const override;
  std::optional<std::string> dialogue_ouvrir(const OptionsDialogue& options) override;
  std::optional<std::string> dialogue_enregistrer(const OptionsDialogue& options) override;
  void bip() override;

  // The window's own events.
  void FormCreate(const std::vector<std::string>& documents);
  void FormActivate();
  void FormDestroy();
  void FormResize();
  void FormPaint();
  void FormMouseDown(Qt::MouseButton bouton, int x, int y, const QPoint& global);
  void FormMouseWheelUp();
  void FormMouseWheelDown();

  // Menu, tool button and popup handlers.
  void Nouveau_menuClick();
  void SpeedButtonNewClick();
  void Ouvrir_menuClick();
  void ouvrirClick();
  void Enregistrer_menuClick();
  void SpeedButtonsaveClick();
  void Enregistrer_sous_menuClick();
  void ASCII1Click();
  void XHTMLClick();
  void Fermer_menuClick();
  void Quiter_menuClick();
  void Premier2Click();
  void Prcdent2Click();
  void Suivant2Click();
  void Dernier2Click();
  void Premier1Click();
  void Prcdent1Click();
  void Suivant1Click();
  void Dernier1Click();
  void Ajouter1Click();
  void ajout_mesureClick();
  void Ajouter2Click();
  void ajout_paquetClick();
  void Insrer1Click();
  void insererMesureClick();
  void Insrer2Click();
  void insererPaquetClick();
  void Supprimer2Click();
  void Supprimer1Click();
  void Augmenterladure1Click();
  void Diminuerladure1Click();
  void quadruple_crocheClick();
  void triple_crocheClick();
  void double_crocheClick();
  void crocheClick();
  void noireClick();
  void blancheClick();
  void rondeClick();
  void pointeClick();
  void SpeedButton2Click();
  void Lecture_menuClick();
  void SpeedButtononClick();
  void Stop_menuClick();
  void SpeedButtonoffClick();
  void tempo_menuClick();
  void TrackBartempoChange();
  void Vrifierladuredesmesures1Click();
  void Piste1_menuClick();
  void Piste2_menuClick();
  void Piste3_menuClick();
  void SpinButton1UpClick();
  void SpinButton1DownClick();
  void TimerTimer();
#define CORVANE_DECLARER_CLIC(programme, nom, legende) void nom##Click();
  CORVANE_INSTRUMENTS(CORVANE_DECLARER_CLIC)
#undef CORVANE_DECLARER_CLIC

  // For the features beyond the designed menus: a menu item named nom, running
  // handler inside the general error handler, put before avant (at the end when
  // none). Each feature adds its items from its own file. The item carries the
  // property AJOUT_HORS_MENUS_CONCUS, so that the designed menus can be told apart.
  QAction* ajouter_action(QMenu* menu, const char* nom, const QString& legende, std::function<void()> handler,
                          const QKeySequence& raccourci = {}, QAction* avant = nullptr);

  // Components, named as the form names them.
  QWidget* Panel1 = nullptr;
  QToolButton* quadruple_croche = nullptr;
  QToolButton* triple_croche = nullptr;
  QToolButton* double_croche = nullptr;
  QToolButton* croche = nullptr;
  QToolButton* noire = nullptr;
  QToolButton* blanche = nullptr;
  QToolButton* ronde = nullptr;
  QToolButton* pointe_ = nullptr;  // `pointe`; the name is taken by Fenetre::pointe()
  QToolButton* SpeedButton13 = nullptr;
  QToolButton* SpeedButton14 = nullptr;
  QToolButton* SpeedButton15 = nullptr;
  QToolButton* ajout_mesure = nullptr;
  QToolButton* ajout_paquet = nullptr;
  QToolButton* afiche_manche = nullptr;
  QToolButton* SpeedButtonon = nullptr;
  QToolButton* SpeedButtonoff = nullptr;
  QSlider* TrackBartempo = nullptr;
  QWidget* SpinButton1 = nullptr;
  QToolButton* SpinButton1Haut = nullptr;
  QToolButton* SpinButton1Bas = nullptr;
  std::vector<QLabel*> StatusBar1;  // the five panels
  QLabel* Image_feu_orange = nullptr;
  QLabel* Image_feu_rouge = nullptr;
  QLabel* Image_feu_vert = nullptr;
  QTimer* Timer = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QWidget* zone = nullptr;  // the area the tablature is painted on (mouse coordinates are its own)

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;  // from anywhere in the window

 private:
  friend class ZoneTablature;
  void creer_panneau();
  void creer_menus();
  void creer_barre_etat();
  void placer_composants();
  void peindre(QPainter& peintre);
  void montrer_feu(QLabel* feu);

  QButtonGroup* groupe_duree_ = nullptr;
  int cumul_molette_ = 0;
  bool manche_demande_ = false;  // the next paint draws the fretboard once
  Fenetre* precedente_ = nullptr;
};
