// The key handler, driven by key codes: the key map, the caption words, the track
// bar's keys and the duration buttons after every key.
#include <string>

#include "editor/entrees.h"
#include "test_edition_outils.h"

namespace {

// What a key may change, as seen after it. The defaults are the state before it.
struct Attendu {
  // Measure, packet and note, each counted from 1: the third note of the C. packet in the second
  // measure.
  Position position{2, 2, 3};
  // Six texts joined by five bars, so the place of a text tells which note holds it.
  std::string notes = "5|||||";     // texts of paquet_courant's notes
  std::string mesure = "N C. N N";  // codes of mesure_courante
  int mesures = 3;
  std::string boutons = "C.";  // what the duration buttons show
  // One repaint is expected even of a key that changes nothing, such as code 0; the rows where the
  // track bar takes the key have to set 0.
  int repeints = 1;
  int bips = 0;
  // Shift and Ctrl each add a word to the caption, Alt adds none.
  std::string titre = "Corvane";
  bool lecture = false;
};

struct CasTouche {
  const char* nom;
  int code;
  Modificateurs mods;
  bool reglage;  // the tempo track bar is shown
  Attendu attendu;
};

// GoogleTest finds this through argument-dependent lookup and names a failing row with it instead
// of dumping its bytes.
void PrintTo(const CasTouche& cas, std::ostream* os) { *os << cas.nom; }

// The three flags are given by position, in the order Shift, Ctrl, Alt.
constexpr Modificateurs SANS{};
constexpr Modificateurs SHIFT{true, false, false};
constexpr Modificateurs CTRL{false, true, false};
constexpr Modificateurs ALT{false, false, true};
constexpr Modificateurs CTRL_ALT{false, true, true};
constexpr Modificateurs SHIFT_CTRL{true, true, false};
constexpr Modificateurs TOUS{true, true, true};
// The numeric pad codes follow one another from 0 to 9, so a digit is simply added to the first.
constexpr int PAVE_7 = VK_NUMPAD0 + 7;

// A row names just the fields that differ from Attendu's defaults. Ctrl adds 10 to a fret and Alt
// adds 20, but Alt wins over Ctrl: 7 with both gives 27, not 37. Plus and minus move the duration
// one step and keep the point, C. to N. or to 2., while * and the point keys toggle the point.
// Navigation keeps the note number, here 3, whichever packet it reaches. In the rows where the
// track bar takes the key the buttons are expected to read N, not the current packet's C., because
// nothing refreshes them.
const CasTouche CAS[] = {
    {"Echap bipe", VK_ESCAPE, SANS, false, {.bips = 1}},
    {"pave 7", PAVE_7, SANS, false, {.notes = "5||7|||"}},
    {"Ctrl pave 7", PAVE_7, CTRL, false, {.notes = "5||17|||", .titre = "Corvane Control"}},
    {"Alt pave 7", PAVE_7, ALT, false, {.notes = "5||27|||"}},
    {"Ctrl Alt pave 7", PAVE_7, CTRL_ALT, false, {.notes = "5||27|||", .titre = "Corvane Control"}},
    {"Shift pave 7", PAVE_7, SHIFT, false, {.notes = "5||7|||", .titre = "Corvane Shift"}},
    {"Shift Ctrl Alt pave 0", VK_NUMPAD0, TOUS, false, {.notes = "5||20|||", .titre = "Corvane Shift Control"}},
    {"pave 9", VK_NUMPAD0 + 9, SANS, false, {.notes = "5||9|||"}},
    {"Ctrl pave 0", VK_NUMPAD0, CTRL, false, {.notes = "5||10|||", .titre = "Corvane Control"}},
    {"7 du clavier principal", VK_0 + 7, SANS, false, {}},
    {"touche inconnue", 0, SANS, false, {}},
    {"X", VK_X, SANS, false, {.notes = "5||X|||"}},
    {"R vide le paquet", VK_R, SANS, false, {.notes = "|||||"}},
    {"C duplique en fin de mesure", VK_C, SANS, false, {.position = {2, 5, 3}, .mesure = "N C. N N C.", .repeints = 2}},
    {"pave *", VK_MULTIPLY, SANS, false, {.mesure = "N C N N", .boutons = "C"}},
    {"pave .", VK_DECIMAL, SANS, false, {.mesure = "N C N N", .boutons = "C"}},
    {"Shift point", VK_OEM_PERIOD, SHIFT, false, {.mesure = "N C N N", .boutons = "C", .titre = "Corvane Shift"}},
    {"point sans Shift", VK_OEM_PERIOD, SANS, false, {}},
    {"pave +", VK_ADD, SANS, false, {.mesure = "N N. N N", .boutons = "N."}},
    {"pave -", VK_SUBTRACT, SANS, false, {.mesure = "N 2. N N", .boutons = "2."}},
    {"Shift Inser insere un paquet",
     VK_INSERT,
     SHIFT,
     false,
     {.notes = "|||||", .mesure = "N C. C. N N", .repeints = 2, .titre = "Corvane Shift"}},
    {"Alt Inser insere un paquet", VK_INSERT, ALT, false, {.notes = "|||||", .mesure = "N C. C. N N", .repeints = 2}},
    {"Ctrl Shift Inser insere une mesure",
     VK_INSERT,
     SHIFT_CTRL,
     false,
     {.position = {2, 1, 3},
      .notes = "|||||",
      .mesure = "N",
      .mesures = 4,
      .boutons = "N",
      .repeints = 2,
      .titre = "Corvane Shift Control"}},
    {"Fin", VK_END, SANS, false, {.position = {2, 4, 3}, .notes = "|||||", .boutons = "N"}},
    {"Ctrl Fin",
     VK_END,
     CTRL,
     false,
     {.position = {3, 2, 3}, .notes = "|||||", .mesure = "B B", .boutons = "B", .titre = "Corvane Control"}},
    {"Debut", VK_HOME, SANS, false, {.position = {2, 1, 3}, .notes = "|||||", .boutons = "N"}},
    {"Ctrl Debut",
     VK_HOME,
     CTRL,
     false,
     {.position = {1, 1, 3}, .notes = "|||||", .mesure = "N N N N", .boutons = "N", .titre = "Corvane Control"}},
    {"Gauche", VK_LEFT, SANS, false, {.position = {2, 1, 3}, .notes = "|||||", .boutons = "N"}},
    {"Ctrl Gauche",
     VK_LEFT,
     CTRL,
     false,
     {.position = {1, 4, 3}, .notes = "|||||", .mesure = "N N N N", .boutons = "N", .titre = "Corvane Control"}},
    {"Droite", VK_RIGHT, SANS, false, {.position = {2, 3, 3}, .notes = "|||||", .boutons = "N"}},
    {"Ctrl Droite",
     VK_RIGHT,
     CTRL,
     false,
     {.position = {3, 1, 3}, .notes = "|||||", .mesure = "B B", .boutons = "B", .titre = "Corvane Control"}},
    {"Haut", VK_UP, SANS, false, {.position = {2, 2, 2}}},
    {"Ctrl Haut", VK_UP, CTRL, false, {.position = {2, 2, 2}, .titre = "Corvane Control"}},
    {"Bas", VK_DOWN, SANS, false, {.position = {2, 2, 4}}},
    {"Shift Bas", VK_DOWN, SHIFT, false, {.position = {2, 2, 4}, .titre = "Corvane Shift"}},
    // While the tempo track bar is shown it takes the navigation keys: no move, no
    // repaint, and the caption words stay.
    {"barre : Droite", VK_RIGHT, SANS, true, {.boutons = "N", .repeints = 0}},
    {"barre : Ctrl Debut", VK_HOME, CTRL, true, {.boutons = "N", .repeints = 0, .titre = "Corvane Control"}},
    {"barre : Shift Gauche", VK_LEFT, SHIFT, true, {.boutons = "N", .repeints = 0, .titre = "Corvane Shift"}},
    {"barre : Haut", VK_UP, SANS, true, {.boutons = "N", .repeints = 0}},
    {"barre : Bas", VK_DOWN, SANS, true, {.boutons = "N", .repeints = 0}},
    {"barre : Fin", VK_END, SANS, true, {.boutons = "N", .repeints = 0}},
    {"barre : le pave ecrit encore", PAVE_7, SANS, true, {.notes = "5||7|||"}},
};

// Joins the note texts with bars between them, so an emptied packet of six notes still gives five
// bars and not an empty string.
std::string textes_paquet() {
  std::string t;
  for (int n = 1; n <= paquet_courant->Get_NbrNote(); ++n)
    t += (n > 1 ? "|" : "") + paquet_courant->Get_Note(n)->Get_Texte();
  return t;
}

// Looks the measure up through mesure_courante, so after a move it gives the codes of the measure
// arrived at: Ctrl End from measure 2 gives "B B".
std::string codes_mesure_courante() {
  return codes(piste_courante->Consulte_indice_mesure_selectionne(mesure_courante));
}

std::string boutons(const FenetreTest& f) {
  // Indexed by the numeric value of BoutonDuree, so the letters must stay in the order of that
  // enumeration, from shortest to longest.
  static const char* const LETTRES[] = {"4", "3", "2", "C", "N", "B", "R"};
  return std::string(LETTRES[static_cast<int>(f.bouton_duree())]) + (f.pointe() ? "." : "");
}

// EditionTest is a plain fixture, so the parameter interface is added beside it to make TEST_P and
// GetParam available.
class Touches : public EditionTest, public ::testing::WithParamInterface<CasTouche> {};

TEST_P(Touches, EffetDeLaTouche) {
  const CasTouche& cas = GetParam();
  // This score and selection are what Attendu's defaults describe; a change to one needs the same
  // change in the other.
  construire({"N N N N", "N C. N N", "B B"}, {2, 2, 3});
  // Note 1 is filled while note 3 is selected, so a typed fret shows up beside the 5, as in
  // "5||7|||", and does not replace it.
  note_a({2, 2, 1})->Set_Texte("5");
  reglage_tempo = cas.reglage;
  // Cleared last, so that only the key's own repaints are counted.
  fenetre.repeints = 0;

  touche_enfoncee(cas.code, cas.mods);

  const Attendu& a = cas.attendu;
  EXPECT_EQ(position(), a.position);
  EXPECT_EQ(textes_paquet(), a.notes);
  EXPECT_EQ(codes_mesure_courante(), a.mesure);
  EXPECT_EQ(piste_courante->Get_NbrMesure(), a.mesures);
  EXPECT_EQ(boutons(fenetre), a.boutons);
  EXPECT_EQ(fenetre.repeints, a.repeints);
  EXPECT_EQ(fenetre.bips, a.bips);
  EXPECT_EQ(fenetre.titre(), a.titre);
  // No row starts playback; the space bar has its own test below.
  EXPECT_EQ(en_lecture, a.lecture);
  // A key may be taken by the track bar, but it must neither open nor close it.
  EXPECT_EQ(reglage_tempo, cas.reglage);
  EXPECT_TRUE(messages.messages.empty());
  verifier_selection_marquee();
}

// One test per row. No name generator is given, so the test name ends in the row's index and
// PrintTo supplies the readable name.
INSTANTIATE_TEST_SUITE_P(CarteDesTouches, Touches, ::testing::ValuesIn(CAS));

using Espace = EditionTest;

TEST_F(Espace, DemarreQuandStopEstEnfonceEtArreteSinon) {
  construire({"N N"}, {1, 2, 1});
  touche_enfoncee(VK_SPACE, SANS);
  EXPECT_TRUE(en_lecture);
  EXPECT_FALSE(fenetre.stop_enfonce());
  EXPECT_EQ(position(), (Position{1, 2, 1}));  // playback starts at the current packet

  // Ctrl is held here to show that the modifier does not keep the space bar from stopping
  // playback.
  touche_enfoncee(VK_SPACE, CTRL);
  EXPECT_FALSE(en_lecture);
  EXPECT_TRUE(fenetre.stop_enfonce());
  EXPECT_EQ(fenetre.repeints, 2);
}

using ReglageTempo = EditionTest;

TEST_F(ReglageTempo, LeMenuMontreLaBarreEtUnClicLaCache) {
  reglage_tempo_montrer();
  EXPECT_TRUE(reglage_tempo);
  EXPECT_TRUE(fenetre.barre_tempo_visible());

  // The track bar's change: tempo, timer interval and repaint.
  fenetre.repeints = 0;
  fenetre.set_position_tempo(400);
  EXPECT_EQ(tempo, 400);
  // Fits 16 ticks to a N: 60000 ms / 400 = 150 ms a beat, 150 / 16 = 9.375, cut to 9.
  EXPECT_EQ(fenetre.intervalle_timer(), 9);
  EXPECT_EQ(fenetre.repeints, 1);

  souris_enfoncee(-100, -100);
  EXPECT_FALSE(reglage_tempo);
  EXPECT_FALSE(fenetre.barre_tempo_visible());
  // The count was cleared before the tempo change, so one repaint is from that change and one from
  // the click.
  EXPECT_EQ(fenetre.repeints, 2);
}

}  // namespace
