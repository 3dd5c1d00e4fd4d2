// Keys as the real window gets them: X11/Wayland key events (keypad and Num Lock),
// menu shortcuts before the key handler, and the tempo track bar taking the arrows.
#include <QApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <optional>
#include <string>

#include "editor/entrees.h"
#include "editor/test_edition_outils.h"
#include "editor/touches.h"
#include "fenetre_essai.h"

namespace {

// What X11 (and Wayland, through xkb) puts in the native fields of a key event.
struct Natif {
  quint32 code;     // keycode
  quint32 symbole;  // keysym
  quint32 etat;     // modifier mask
};

constexpr quint32 X_SHIFT = 0x1, X_CTRL = 0x4, X_ALT = 0x8, X_VERR_NUM = 0x10;
constexpr quint32 XK_KP_Home = 0xff95, XK_KP_End = 0xff9c, XK_KP_7 = 0xffb7, XK_KP_Multiply = 0xffaa,
                  XK_KP_Add = 0xffab, XK_KP_Subtract = 0xffad, XK_KP_Decimal = 0xffae, XK_Up = 0xff52,
                  XK_Right = 0xff53, XK_period = 0x2e, XK_greater = 0x3e, XK_7 = 0x37, XK_c = 0x63, XK_x = 0x78;

constexpr Qt::KeyboardModifiers PAVE = Qt::KeypadModifier;
constexpr Qt::KeyboardModifiers AUCUN = Qt::NoModifier;

struct Attendu {
  Position position{2, 2, 3};
  std::string texte = "";          // of note_courante
  std::string mesure = "N B N N";  // codes of mesure_courante
  std::string boutons = "B";       // "C" (as set before the key) when the handler did not run
  int tempo = 120;
  bool barre = false;
};

struct CasClavier {
  const char* nom;
  int touche;
  Qt::KeyboardModifiers mods;
  // With native fields the event goes to the window as the platform sends it;
  // without, QTest types it on the focused control, shortcut override first.
  std::optional<Natif> natif;
  bool barre_montree;
  Attendu attendu;
};

void PrintTo(const CasClavier& cas, std::ostream* os) { *os << cas.nom; }

const CasClavier CAS[] = {
    {"pave 7", Qt::Key_7, PAVE, Natif{79, XK_KP_7, X_VERR_NUM}, false, {.texte = "7"}},
    {"Ctrl pave 7",
     Qt::Key_7,
     PAVE | Qt::ControlModifier,
     Natif{79, XK_KP_7, X_VERR_NUM | X_CTRL},
     false,
     {.texte = "17"}},
    {"Alt pave 7", Qt::Key_7, PAVE | Qt::AltModifier, Natif{79, XK_KP_7, X_VERR_NUM | X_ALT}, false, {.texte = "27"}},
    {"Ctrl Alt pave 7",
     Qt::Key_7,
     PAVE | Qt::ControlModifier | Qt::AltModifier,
     Natif{79, XK_KP_7, X_VERR_NUM | X_CTRL | X_ALT},
     false,
     {.texte = "27"}},
    // With Num Lock on, Shift makes keypad 7 a keypad Home: still the digit.
    {"Shift pave 7",
     Qt::Key_Home,
     PAVE | Qt::ShiftModifier,
     Natif{79, XK_KP_Home, X_VERR_NUM | X_SHIFT},
     false,
     {.texte = "7"}},
    {"pave 7 sans Verr Num : Debut",
     Qt::Key_Home,
     PAVE,
     Natif{79, XK_KP_Home, 0},
     false,
     {.position = {2, 1, 3}, .boutons = "N"}},
    {"Shift pave 7 sans Verr Num : Debut",
     Qt::Key_7,
     PAVE | Qt::ShiftModifier,
     Natif{79, XK_KP_7, X_SHIFT},
     false,
     {.position = {2, 1, 3}, .boutons = "N"}},
    {"pave 1 sans Verr Num : Fin",
     Qt::Key_End,
     PAVE,
     Natif{87, XK_KP_End, 0},
     false,
     {.position = {2, 4, 3}, .boutons = "N"}},
    {"pave 7 sans champs natifs", Qt::Key_7, PAVE, std::nullopt, false, {.texte = "7"}},
    {"pave *",
     Qt::Key_Asterisk,
     PAVE,
     Natif{63, XK_KP_Multiply, X_VERR_NUM},
     false,
     {.mesure = "N B. N N", .boutons = "B."}},
    {"pave .",
     Qt::Key_Period,
     PAVE,
     Natif{91, XK_KP_Decimal, X_VERR_NUM},
     false,
     {.mesure = "N B. N N", .boutons = "B."}},
    {"pave +", Qt::Key_Plus, PAVE, Natif{86, XK_KP_Add, X_VERR_NUM}, false, {.mesure = "N R N N", .boutons = "R"}},
    {"pave -",
     Qt::Key_Minus,
     PAVE,
     Natif{82, XK_KP_Subtract, X_VERR_NUM},
     false,
     {.mesure = "N N N N", .boutons = "N"}},
    {"7 du clavier principal", Qt::Key_7, AUCUN, Natif{16, XK_7, X_VERR_NUM}, false, {}},
    {"point", Qt::Key_Period, AUCUN, Natif{60, XK_period, 0}, false, {}},
    {"Shift point (AZERTY)",
     Qt::Key_Period,
     Qt::ShiftModifier,
     Natif{59, XK_period, X_SHIFT},
     false,
     {.mesure = "N B. N N", .boutons = "B."}},
    {"Shift point (QWERTY)",
     Qt::Key_Greater,
     Qt::ShiftModifier,
     Natif{60, XK_greater, X_SHIFT},
     false,
     {.mesure = "N B. N N", .boutons = "B."}},
    {"Shift < (AZERTY) : rien", Qt::Key_Greater, Qt::ShiftModifier, Natif{94, XK_greater, X_SHIFT}, false, {}},
    {"X", Qt::Key_X, AUCUN, Natif{53, XK_x, 0}, false, {.texte = "X"}},
    {"Ctrl Haut", Qt::Key_Up, Qt::ControlModifier, Natif{111, XK_Up, X_CTRL}, false, {.position = {2, 2, 2}}},
    {"Droite", Qt::Key_Right, AUCUN, Natif{114, XK_Right, 0}, false, {.position = {2, 3, 3}, .boutons = "N"}},
    {"Ctrl Droite",
     Qt::Key_Right,
     Qt::ControlModifier,
     Natif{114, XK_Right, X_CTRL},
     false,
     {.position = {3, 1, 3}, .mesure = "N N", .boutons = "N"}},
    // One key press, one action: C appends one copy.
    {"C", Qt::Key_C, AUCUN, Natif{54, XK_c, 0}, false, {.position = {2, 5, 3}, .mesure = "N B N N B"}},
    // The track bar has the focus and gets the arrows; the selection stays.
    {"barre : Droite",
     Qt::Key_Right,
     AUCUN,
     Natif{114, XK_Right, 0},
     true,
     {.boutons = "C", .tempo = 121, .barre = true}},
    {"barre : Droite par QTest",
     Qt::Key_Right,
     AUCUN,
     std::nullopt,
     true,
     {.boutons = "C", .tempo = 121, .barre = true}},
    {"barre : le pave ecrit", Qt::Key_7, PAVE, Natif{79, XK_KP_7, X_VERR_NUM}, true, {.texte = "7", .barre = true}},
    // Shortcuts: the menu command runs and the key handler does not (the buttons
    // are not set from the packet).
    {"Inser : le menu", Qt::Key_Insert, AUCUN, std::nullopt, false, {.mesure = "N B B N N", .boutons = "C"}},
    {"Shift Inser : la touche", Qt::Key_Insert, Qt::ShiftModifier, std::nullopt, false, {.mesure = "N B B N N"}},
    {"Suppr : le menu", Qt::Key_Delete, AUCUN, std::nullopt, false, {.mesure = "N N N", .boutons = "C"}},
    {"Ctrl T : la barre de tempo", Qt::Key_T, Qt::ControlModifier, std::nullopt, false, {.barre = true}},
};

class Clavier : public FenetreReelle, public ::testing::WithParamInterface<CasClavier> {};

std::string boutons(const TForm1& f) {
  static const char* const LETTRES[] = {"4", "3", "2", "C", "N", "B", "R"};
  return std::string(LETTRES[static_cast<int>(f.bouton_duree())]) + (f.pointe() ? "." : "");
}

TEST_P(Clavier, EffetDeLaTouche) {
  const CasClavier& cas = GetParam();
  ouvrir();
  construire({"N N N N", "N B N N", "N N"}, {2, 2, 3});
  if (cas.barre_montree) fenetre->tempo_menuClick();
  fenetre->set_bouton_duree(BoutonDuree::croche);
  fenetre->repeindre();

  QWidget* cible = fenetre->focusWidget() ? fenetre->focusWidget() : fenetre.get();
  if (cas.barre_montree) {
    ASSERT_EQ(cible, fenetre->TrackBartempo);
  }
  if (cas.natif) {
    QKeyEvent e(QEvent::KeyPress, cas.touche, cas.mods, cas.natif->code, cas.natif->symbole, cas.natif->etat);
    QApplication::sendEvent(fenetre->windowHandle(), &e);
  } else {
    QTest::keyClick(cible, static_cast<Qt::Key>(cas.touche), cas.mods);
  }

  const Attendu& a = cas.attendu;
  EXPECT_EQ(position(), a.position);
  ASSERT_NE(note_courante, nullptr);
  EXPECT_EQ(note_courante->Get_Texte(), a.texte);
  EXPECT_EQ(codes(piste_courante->Consulte_indice_mesure_selectionne(mesure_courante)), a.mesure);
  EXPECT_EQ(boutons(*fenetre), a.boutons);
  EXPECT_EQ(tempo, a.tempo);
  EXPECT_EQ(fenetre->barre_tempo_visible(), a.barre);
  EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(CarteDesTouches, Clavier, ::testing::ValuesIn(CAS));

// The mapping alone, for what the window cannot show: Num Lock from the native
// fields, and the keypad's movements with Num Lock off.
TEST(CodeTouche, PaveSelonVerrNum) {
  struct Cas {
    int touche;
    Qt::KeyboardModifiers mods;
    quint32 symbole, etat;
    int code;
  };
  const Cas cas[] = {
      {Qt::Key_0, PAVE, 0xffb0, X_VERR_NUM, VK_NUMPAD0},
      {Qt::Key_Insert, PAVE | Qt::ShiftModifier, 0xff9e, X_VERR_NUM | X_SHIFT, VK_NUMPAD0},
      {Qt::Key_Insert, PAVE, 0xff9e, 0, VK_INSERT},
      {Qt::Key_PageUp, PAVE | Qt::ShiftModifier, 0xff9a, X_VERR_NUM | X_SHIFT, VK_NUMPAD0 + 9},
      {Qt::Key_Clear, PAVE, 0xff9d, 0, VK_CLEAR},
      {Qt::Key_5, PAVE, 0xffb5, X_VERR_NUM, VK_NUMPAD0 + 5},
      {Qt::Key_Delete, PAVE | Qt::ShiftModifier, 0xff9f, X_VERR_NUM | X_SHIFT, VK_DECIMAL},
      {Qt::Key_Delete, PAVE, 0xff9f, 0, VK_DELETE},
      {Qt::Key_Comma, PAVE, 0xffac, X_VERR_NUM, VK_DECIMAL},  // the separator of some layouts
      {Qt::Key_Left, PAVE, 0xff96, 0, VK_LEFT},
      {Qt::Key_Left, AUCUN, 0xff51, X_VERR_NUM, VK_LEFT},  // the arrow keys ignore Num Lock
      {Qt::Key_Home, AUCUN, 0xff50, X_VERR_NUM | X_SHIFT, VK_HOME},
      {Qt::Key_Enter, PAVE, 0xff8d, X_VERR_NUM, VK_RETURN},
      {Qt::Key_Escape, AUCUN, 0xff1b, 0, VK_ESCAPE},
      {Qt::Key_Space, AUCUN, 0x20, 0, VK_SPACE},
      {Qt::Key_R, Qt::ShiftModifier, 0x52, X_SHIFT, VK_R},
      {Qt::Key_F8, AUCUN, 0xffc5, 0, VK_F1 + 7},
      {Qt::Key_Shift, AUCUN, 0xffe1, 0, VK_SHIFT},
      {Qt::Key_Egrave, AUCUN, 0xe8, 0, 0},  // no key code: the handler only repaints
  };
  for (const Cas& c : cas) {
    QKeyEvent e(QEvent::KeyPress, c.touche, c.mods, 0, c.symbole, c.etat);
    EXPECT_EQ(code_touche(e), c.code) << std::hex << "key " << c.touche << " sym " << c.symbole;
  }
}

TEST_F(FenetreReelle, EspaceDemarreEtArreteLaLecture) {
  ouvrir();
  construire({"N N"}, {1, 1, 1});
  QWidget* cible = fenetre->focusWidget() ? fenetre->focusWidget() : fenetre.get();
  QTest::keyClick(cible, Qt::Key_Space);
  EXPECT_TRUE(en_lecture);
  EXPECT_TRUE(fenetre->SpeedButtonon->isChecked());
  QTest::keyClick(cible, Qt::Key_Space);
  EXPECT_FALSE(en_lecture);
  EXPECT_TRUE(fenetre->SpeedButtonoff->isChecked());
}

TEST_F(FenetreReelle, LesTouchesDunDialogueNeSontPasPourLaFenetre) {
  ouvrir();
  construire({"N N"}, {1, 1, 1});
  QWidget dialogue(fenetre.get(), Qt::Dialog);
  dialogue.show();
  QKeyEvent e(QEvent::KeyPress, Qt::Key_7, PAVE, 79, XK_KP_7, X_VERR_NUM);
  QApplication::sendEvent(&dialogue, &e);
  EXPECT_EQ(note_courante->Get_Texte(), "");
}

}  // namespace
