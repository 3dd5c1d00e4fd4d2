/*
 * Tests the reader from the bottom up: first the functions that take words and integers off a
 * line, then lire_document on whole files built as text. Three outcomes are kept apart throughout.
 * A missing value shows the INVALIDE message and leaves the variable as it was, a word that is no
 * 32-bit integer throws ErreurConversion, and a file that cannot be found throws ErreurES.
 * lire_document replaces piste_1 and tempo but not the selection, which moves only when
 * reinitialiser_selection is called afterwards.
 */
#include "document/lecture.h"
#include "document_test.h"
#include "platform/erreurs.h"

namespace {
// The document of a new track with the given middle: tempo and track lines, then the
// measures.
std::string document(const std::string& tempo_ligne, const std::string& piste_ligne,
                     std::initializer_list<std::string> mesures, const std::string& fin = "\r\n") {
  // The line end follows the last line too, so further text, such as the result of mesures, can
  // simply be appended. With an empty list the text ends after the track line and its empty line.
  std::string s = lignes({"[ENTETE] TABLATURE", "", "[TAB]", tempo_ligne, "", "[PISTE]", piste_ligne, ""}, fin);
  for (const auto& l : mesures) s += l + fin;
  return s;
}

// One measure with one packet of three notes: a dead note, an empty one and fret 12. The array
// behind a namespace-scope initializer_list lives as long as the list, so several tests can use
// it.
const std::initializer_list<std::string> kUneMesure = {"[MESURE]", "1 Signature", "",    "[PAQUET]", "3 B.",
                                                       "",         "[NOTE]",      "1 X", "2 VIDE",   "3 12"};

TEST(ExtraireMot, TakesWordsOffTheFrontOfTheLine) {
  EnregistreurMessages m;
  // Spaces and control characters both separate words. Those after a word go with it: the first
  // call also removes \x01 and the space, and the second leaves the line empty although \x1A stood
  // at its end.
  std::string ligne = " \t12\x01 \xE9t\xE9  \x1A";
  std::string mot = "avant";
  extraire_mot(ligne, mot);
  EXPECT_EQ(mot, "12");
  EXPECT_EQ(ligne, "\xE9t\xE9  \x1A");
  extraire_mot(ligne, mot);
  EXPECT_EQ(mot, "\xE9t\xE9");  // bytes above 127 belong to the word
  EXPECT_EQ(ligne, "");
  EXPECT_TRUE(m.messages.empty());
  // With nothing left on the line, the word keeps its old value and the message appears; the
  // message is the only sign that nothing was read.
  extraire_mot(ligne, mot);
  EXPECT_EQ(mot, "\xE9t\xE9");
  EXPECT_EQ(m.messages, Messages{INVALIDE});
  // a line of spaces and control characters holds no word, as an empty line
  ligne = "  \t\r ";
  extraire_mot(ligne, mot);
  EXPECT_EQ(mot, "\xE9t\xE9");
  EXPECT_EQ(ligne, "");
  EXPECT_EQ(m.messages.size(), 2u);
}

// Values are taken from left to right: "1 2" gives 1 and 2, leaves the third at 9 and shows one
// message. A surplus word, as in "1 2 3 4", is ignored without a message.
TEST(LireEntiers, MissingValuesKeepTheirOldValueWithOneMessageEach) {
  struct Cas {
    const char* ligne;
    int a, b, c;
    int messages;
  };
  // starting from 7, 8, 9
  const Cas cas[] = {
      {"1 2 3", 1, 2, 3, 0}, {"1 2 3 4", 1, 2, 3, 0}, {"  -1\t+2  3 ", -1, 2, 3, 0}, {"1 2", 1, 2, 9, 1},
      {"1", 1, 8, 9, 2},     {"", 7, 8, 9, 3},        {"   ", 7, 8, 9, 3},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ligne);
    // A new recorder for each case, so that the messages of one do not count in the next.
    EnregistreurMessages m;
    std::string ligne = c.ligne;
    int a = 7, b = 8, x = 9;
    lire_trois_entiers(ligne, a, b, x);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(x, c.c);
    EXPECT_EQ(m.messages, Messages(static_cast<std::size_t>(c.messages), INVALIDE));
  }
  EnregistreurMessages m;
  std::string ligne = "90";
  int a = 1, b = 120;
  lire_deux_entiers(ligne, a, b);
  EXPECT_EQ(a, 90);
  EXPECT_EQ(b, 120);
  // The reader takes just the two values it wants and leaves the rest on the line for its caller.
  ligne = "5 C. reste";
  std::string w = "N";
  lire_entier_et_mot(ligne, a, w);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(w, "C.");
  EXPECT_EQ(ligne, "reste");
  ligne = "6";
  lire_entier_et_mot(ligne, a, w);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(w, "C.");
  // One message for the integer missing after "90" and one for the word missing after "6".
  EXPECT_EQ(m.messages, Messages(2, INVALIDE));
}

TEST(LireEntiers, AWordThatIsNoIntegerIsAConversionError) {
  // 4294967296 is 2 to the power 32 and would become 0 if it were cut to 32 bits; it must throw
  // instead. "2.5" is refused whole, not read as 2.
  for (const char* l : {"1 abc", "1 99999999999", "4294967296 1", "1 2.5"}) {
    SCOPED_TRACE(l);
    std::string ligne = l;
    int a = 0, b = 0;
    EXPECT_THROW(lire_deux_entiers(ligne, a, b), ErreurConversion);
  }
  std::string ligne = "3 99999999999";
  int a = 0, b = 0;
  try {
    lire_deux_entiers(ligne, a, b);
  } catch (const ErreurConversion& e) {
    EXPECT_STREQ(e.what(), "'99999999999' n'est pas une valeur entière correcte");
  }
  EXPECT_EQ(a, 3);  // converted in order: the first before the failing second
  EXPECT_EQ(b, 0);
}

TEST_F(DocumentFenetreTest, ReadsADocumentAndLeavesTheSelectionAlone) {
  // Holding the old track keeps it alive, so comparing its address and that of its note stays
  // meaningful after the reading.
  std::shared_ptr<Cpiste> nouveau = piste_1;
  Cnote* note = note_courante;
  lire_document(dossier.ecrire("a.cvn", document("1 90", "6 1 33", kUneMesure)));
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(tempo, 90);
  EXPECT_EQ(fenetre.intervalle_timer(), 42);
  EXPECT_EQ(fenetre.position_tempo(), 90);
  ASSERT_NE(piste_1, nouveau);
  EXPECT_EQ(piste_1->instrument, 33);
  EXPECT_EQ(piste_courante, nouveau);
  EXPECT_EQ(note_courante, note);
  CPaquet* p = piste_1->Get_Mesure(1)->Get_Paquet(1);
  EXPECT_EQ(p->Get_Duree(), "B.");
  ASSERT_EQ(p->Get_NbrNote(), 3);
  EXPECT_EQ(p->Get_Note(1)->Get_Texte(), "X");
  // The pitch follows from string and text: 0 for a dead note, 120 for an empty one, otherwise the
  // open string plus the fret. For fret 12 on string 3 that is 55 + 12 = 67.
  EXPECT_EQ(p->Get_Note(1)->Get_Hauteur(), 0);
  EXPECT_EQ(p->Get_Note(2)->Get_Texte(), "");
  EXPECT_EQ(p->Get_Note(2)->Get_Hauteur(), 120);
  EXPECT_EQ(p->Get_Note(3)->Get_Texte(), "12");
  EXPECT_EQ(p->Get_Note(3)->Get_Hauteur(), 67);
  // Only now does the selection move to the track read, and the buttons follow its first packet:
  // "B." shows as blanche with the dot.
  EXPECT_TRUE(reinitialiser_selection());
  EXPECT_EQ(fenetre.bouton_duree(), BoutonDuree::blanche);
  EXPECT_TRUE(fenetre.pointe());
}

TEST_F(DocumentTest, LfCrLfAndExtraLinesReadTheSame) {
  const std::string lf = document("1 90", "6 1 33", kUneMesure, "\n");
  // Extra lines are put where the reader is looking for a marker: a [TAB] before the header, free
  // text before [PISTE], and a [NOTE] before the first [MESURE]. A marker counts only when it is
  // the one being looked for.
  std::string bavard = "texte libre\r\n[TAB]\r\n\r\n" + document("1 90", "6 1 33", {}) + "commentaire\r\n[NOTE]\r\n" +
                       lignes(kUneMesure);
  bavard.insert(bavard.find("[PISTE]"), "autre chose\r\n\r\n");
  // The third text lacks its final line end; its last line, "3 12", must still be read as a note.
  for (const std::string& octets : {lf, bavard, lf.substr(0, lf.size() - 1)}) {
    // Back to tempo 120 and a new track, so that a reading that did nothing could not pass on the
    // results of the one before.
    etat_de_depart();
    lire_document(dossier.ecrire("a.cvn", octets));
    EXPECT_TRUE(messages.messages.empty()) << octets;
    EXPECT_EQ(tempo, 90);
    ASSERT_EQ(piste_1->Get_NbrMesure(), 1);
    CPaquet* p = piste_1->Get_Mesure(1)->Get_Paquet(1);
    ASSERT_EQ(p->Get_NbrNote(), 3);
    EXPECT_EQ(p->Get_Note(3)->Get_Texte(), "12");
  }
}

// The first texts lack the exact marker line or what must follow it. The last three have a string
// count out of range: 0, 13 and -6 are refused, while 12 is accepted in TrackLines.
TEST_F(DocumentTest, FilesThatAreNoDocumentAreRefused) {
  const std::string refuses[] = {
      "",
      "[ENTETE] TABLATURE",
      "[ENTETE] TABLATURE\r\n",
      "bonjour\r\n[ENTETE] TABLATURE\r\n",
      lignes({"[ENTETE] TABLATURE ", "[TAB]", "1 90"}),  // the marker with a trailing space
      lignes({"[entete] tablature", "[TAB]", "1 90"}),
      lignes({"[ENTETE] TABLATURE", "", "[TAB]", "1 90", "", "[PISTE]", "0 0 27"}),
      lignes({"[ENTETE] TABLATURE", "", "[TAB]", "1 90", "", "[PISTE]", "13 0 27"}),
      lignes({"[ENTETE] TABLATURE", "", "[TAB]", "1 90", "", "[PISTE]", "-6 0 27"}),
  };
  for (const auto& octets : refuses) {
    SCOPED_TRACE(octets);
    etat_de_depart();
    std::shared_ptr<Cpiste> nouveau = piste_1;
    messages.vider();
    ASSERT_EQ(tempo, 120);
    lire_document(dossier.ecrire("a.cvn", octets));
    EXPECT_EQ(messages.messages, Messages{INVALIDE});
    EXPECT_EQ(piste_1, nouveau);
    // The tempo line stands before the track line, so the reader has to hold its value back until
    // the track line has been accepted.
    EXPECT_EQ(tempo, 120);  // the file's 90 is not taken
  }
}

TEST_F(DocumentTest, AMissingFileIsAnInputOutputErrorAndChangesNothing) {
  std::shared_ptr<Cpiste> nouveau = piste_1;
  // Neither the start-up tempo nor a limit, so that a reset before the file is opened would show.
  tempo = 77;
  try {
    lire_document(dossier.fichier("absent.cvn"));
    FAIL();
  } catch (const ErreurES& e) {
    EXPECT_STREQ(e.what(), "Fichier introuvable");
  }
  EXPECT_EQ(piste_1, nouveau);
  EXPECT_EQ(tempo, 77);
}

TEST_F(DocumentFenetreTest, TempoLines) {
  struct Cas {
    const char* ligne;
    int tempo, intervalle;
    std::size_t messages;
  };
  // The second number is the tempo, so "90" alone lacks it and 120 stays. Values are brought into
  // 1 to 400: 500 becomes 400 with interval 9, and -40 becomes 1 with interval 3750. That
  // adjustment shows no message.
  const Cas cas[] = {
      {"1 90", 90, 42, 0}, {"1 500", 400, 9, 0},  {"90", 120, 31, 1},   {"", 120, 31, 2},
      {"1 0", 1, 3750, 0}, {"1 -40", 1, 3750, 0}, {"1 400", 400, 9, 0}, {"   ", 120, 31, 2},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ligne);
    etat_de_depart();
    messages.vider();
    lire_document(dossier.ecrire("a.cvn", document(c.ligne, "6 0 27", {})));
    EXPECT_EQ(tempo, c.tempo);
    EXPECT_EQ(fenetre.intervalle_timer(), c.intervalle);
    EXPECT_EQ(fenetre.position_tempo(), c.tempo);
    EXPECT_EQ(messages.messages, Messages(c.messages, INVALIDE));
  }
}

// There is no track bar here to limit the value, so the reader must do it itself before it sets
// tempo.
TEST_F(DocumentTest, WithoutAWindowTheReaderKeepsTheTempoInRange) {
  for (auto [ligne, attendu] : {std::pair{"1 500", 400}, {"1 0", 1}, {"1 -3", 1}, {"1 250", 250}}) {
    tempo = 120;
    lire_document(dossier.ecrire("a.cvn", document(ligne, "6 0 27", {})));
    EXPECT_EQ(tempo, attendu) << ligne;
  }
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(DocumentTest, TrackLines) {
  lire_document(dossier.ecrire("a.cvn", document("1 90", "4 0 33", {})));
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(piste_1->Get_NbrCorde(), 4);
  EXPECT_EQ(piste_1->instrument, 33);
  EXPECT_EQ(piste_1->Get_NbrMesure(), 0);
  // an instrument is stored without any check; twelve strings are allowed
  lire_document(dossier.ecrire("a.cvn", document("1 90", "12 -2 300", {})));
  EXPECT_EQ(piste_1->Get_NbrCorde(), 12);
  EXPECT_EQ(piste_1->instrument, 300);
  EXPECT_EQ(piste_1->Get_NbrMesure(), 0);
  // a track line without values: six strings, no measure, instrument 27
  lire_document(dossier.ecrire("a.cvn", document("1 90", "", {})));
  // The recorder was not emptied since the start of the test, so the three messages also show that
  // the line "12 -2 300" gave none.
  EXPECT_EQ(messages.messages, Messages(3, INVALIDE));
  EXPECT_EQ(piste_1->Get_NbrCorde(), 6);
  EXPECT_EQ(piste_1->Get_NbrMesure(), 0);
  EXPECT_EQ(piste_1->instrument, 27);
}

TEST_F(DocumentTest, NoteLinesAndAConversionErrorThatEndsTheReading) {
  // The text "abc" appears twice. On string 9, which a six-string track does not have, it is
  // stored with pitch 120; on string 2 the pitch has to be worked out from the text, and that
  // conversion throws. The lines after it, and the second measure declared, are not read.
  std::shared_ptr<Cpiste> nouveau = piste_1;
  const std::string nom = dossier.ecrire(
      "a.cvn", document("1 90", "6 2 27",
                        {"[MESURE]", "2 4/4", "", "[PAQUET]", "2 N", "", "[NOTE]", "2 VIDE", "9 abc", "[PAQUET]", "3 C",
                         "", "[NOTE]", "5 0", "2 abc", "3 4", "[MESURE]", "1 Signature"}));
  try {
    lire_document(nom);
    FAIL() << "no conversion error";
  } catch (const ErreurConversion& e) {
    EXPECT_STREQ(e.what(), "'abc' n'est pas une valeur entière correcte");
  }
  EXPECT_TRUE(messages.messages.empty());
  // what was read before the failure is in piste_1; the selection is New's
  EXPECT_EQ(piste_courante, nouveau);
  ASSERT_NE(piste_1, nouveau);
  ASSERT_EQ(piste_1->Get_NbrMesure(), 1);
  ASSERT_EQ(piste_1->Get_Mesure(1)->Get_NbrPaquet(), 2);
  CPaquet* p1 = piste_1->Get_Mesure(1)->Get_Paquet(1);
  EXPECT_EQ(p1->Get_Note(1)->Get_Corde(), 2);
  EXPECT_EQ(p1->Get_Note(1)->Get_Texte(), "");
  EXPECT_EQ(p1->Get_Note(2)->Get_Corde(), 9);
  EXPECT_EQ(p1->Get_Note(2)->Get_Texte(), "abc");
  EXPECT_EQ(p1->Get_Note(2)->Get_Hauteur(), 120);
  CPaquet* p2 = piste_1->Get_Mesure(1)->Get_Paquet(2);
  // The failing note is already in the packet when the error comes, with its text; a caller that
  // catches the error finds a track that is only partly filled.
  ASSERT_EQ(p2->Get_NbrNote(), 2);
  EXPECT_EQ(p2->Get_Note(1)->Get_Hauteur(), 45);
  EXPECT_EQ(p2->Get_Note(2)->Get_Texte(), "abc");
}

TEST_F(DocumentTest, IntegersBeyond32BitsAreConversionErrors) {
  // Each value lies just or far outside the 32-bit range. 4294967297 would become 1 if it were
  // cut, and it is converted, and refused, although the first number on the line does not set the
  // tempo.
  for (const char* tempo_ligne : {"1 99999999999", "4294967297 90", "1 -2147483649"}) {
    SCOPED_TRACE(tempo_ligne);
    std::shared_ptr<Cpiste> nouveau = piste_1;
    tempo = 120;
    EXPECT_THROW(lire_document(dossier.ecrire("a.cvn", document(tempo_ligne, "6 0 27", {}))), ErreurConversion);
    // The error comes before anything is stored: the tempo and the track are still those from
    // before the call.
    EXPECT_EQ(tempo, 120);
    EXPECT_EQ(piste_1, nouveau);
  }
  EXPECT_THROW(lire_document(dossier.ecrire("a.cvn", document("1 90", "6 2147483648 27", {}))), ErreurConversion);
}

TEST_F(DocumentTest, MissingValuesKeepTheValueReadBefore) {
  // The values last read are carried from section to section, across packets and measures alike.
  // The second measure's empty line thus takes over 2 packets, and the empty packet line after it
  // 2 notes with "B.".
  lire_document(dossier.ecrire("a.cvn", document("1 90", "6 3 27", {"[MESURE]", "2",
                                                                    "",         "[PAQUET]",
                                                                    "1",        "",
                                                                    "[NOTE]",   "3 5",  // no code: "N"
                                                                    "[PAQUET]", "2 B.",
                                                                    "",         "[NOTE]",
                                                                    "4",        "2 7",  // string of the note before
                                                                    "[MESURE]", "",
                                                                    "",         "[PAQUET]",
                                                                    "",         "",
                                                                    "[NOTE]",   "6",
                                                                    "1",  // counts of the ones before
                                                                    "[PAQUET]", "1 ",
                                                                    "",         "[NOTE]",
                                                                    " \t ",  // spaces only: missing
                                                                    "[MESURE]", "1 Signature",
                                                                    "[PAQUET]", "0 R.",
                                                                    "[NOTE]"})));
  // Counted in file order: one for each of the lines "2", "1" and "4", two for the empty measure
  // line, two for the empty packet line, one for each of "6", "1" and "1 ", and two for the line
  // of spaces.
  EXPECT_EQ(messages.messages, Messages(12, INVALIDE));  // one per missing value
  ASSERT_EQ(piste_1->Get_NbrMesure(), 3);
  Cmesure* m1 = piste_1->Get_Mesure(1);
  Cmesure* m2 = piste_1->Get_Mesure(2);
  ASSERT_EQ(m1->Get_NbrPaquet(), 2);
  EXPECT_EQ(m1->Get_Paquet(1)->Get_Duree(), "N");
  CPaquet* p = m1->Get_Paquet(2);
  EXPECT_EQ(p->Get_Duree(), "B.");
  EXPECT_EQ(p->Get_Note(1)->Get_Corde(), 4);  // the line "4" is the string; the text stays "5"
  EXPECT_EQ(p->Get_Note(1)->Get_Texte(), "5");
  // String 4 is 50 when open, and the fret 5 kept from the note before makes 55.
  EXPECT_EQ(p->Get_Note(1)->Get_Hauteur(), 55);
  ASSERT_EQ(m2->Get_NbrPaquet(), 2);
  EXPECT_EQ(m2->Get_Paquet(1)->Get_Duree(), "B.");
  ASSERT_EQ(m2->Get_Paquet(1)->Get_NbrNote(), 2);
  EXPECT_EQ(m2->Get_Paquet(1)->Get_Note(1)->Get_Corde(), 6);
  EXPECT_EQ(m2->Get_Paquet(1)->Get_Note(1)->Get_Texte(), "7");
  EXPECT_EQ(m2->Get_Paquet(2)->Get_Duree(), "B.");
  ASSERT_EQ(m2->Get_Paquet(2)->Get_NbrNote(), 1);
  EXPECT_EQ(m2->Get_Paquet(2)->Get_Note(1)->Get_Corde(), 1);
  EXPECT_EQ(m2->Get_Paquet(2)->Get_Note(1)->Get_Texte(), "7");
  EXPECT_EQ(piste_1->Get_Mesure(3)->Get_Paquet(1)->Get_Duree(), "R.");
}

TEST_F(DocumentTest, TheFirstMissingValues) {
  // first measure without packet count, first packet without note count, first note
  // without string number
  lire_document(dossier.ecrire("a.cvn", document("1 90", "6 2 27",
                                                 {"[MESURE]", "", "", "[MESURE]", "1 Signature", "", "[PAQUET]", "", "",
                                                  "[NOTE]", "[MESURE]"})));
  // Two for the empty measure line and two for the empty packet line. With nothing read before,
  // the counts start at 0 and the duration at "N".
  EXPECT_EQ(messages.messages, Messages(4, INVALIDE));
  ASSERT_EQ(piste_1->Get_NbrMesure(), 2);
  EXPECT_EQ(piste_1->Get_Mesure(1)->Get_NbrPaquet(), 0);
  ASSERT_EQ(piste_1->Get_Mesure(2)->Get_NbrPaquet(), 1);
  EXPECT_EQ(piste_1->Get_Mesure(2)->Get_Paquet(1)->Get_NbrNote(), 0);
  EXPECT_EQ(piste_1->Get_Mesure(2)->Get_Paquet(1)->Get_Duree(), "N");

  messages.vider();
  lire_document(dossier.ecrire(
      "a.cvn", document("1 90", "6 1 27", {"[MESURE]", "1 Signature", "", "[PAQUET]", "1 N", "", "[NOTE]", ""})));
  EXPECT_EQ(messages.messages, Messages(2, INVALIDE));
  Cnote* n = piste_1->Get_Mesure(1)->Get_Paquet(1)->Get_Note(1);
  // The starting values for a note are string 1 and an empty text.
  EXPECT_EQ(n->Get_Corde(), 1);
  EXPECT_EQ(n->Get_Texte(), "");
}

TEST_F(DocumentTest, ATruncatedFileShowsOneMessageAndKeepsWhatWasRead) {
  // Three measures are declared but the third has no packet section, so even the uncut text ends
  // too soon.
  const std::string complet = document(
      "1 90", "6 3 27", {"[MESURE]",   "1 Signature", "", "[PAQUET]", "3 N", "", "[NOTE]", "1 0", "2 1", "3 2",
                         "[MESURE]",   "1 Signature", "", "[PAQUET]", "2 C", "", "[NOTE]", "1 5", "2 6", "[MESURE]",
                         "1 Signature"});
  struct Cas {
    std::string octets;
    int mesures;  // read; -1: no track built
    int paquets;  // in the last measure read
    int notes;    // in its last packet
  };
  // Keeps the text up to and including the first occurrence of apres.
  const auto coupe = [&](const std::string& apres) { return complet.substr(0, complet.find(apres) + apres.size()); };
  const Cas cas[] = {
      {complet, 3, 0, 0},                // the third measure has no packet section
      {coupe("2 1\r\n"), 1, 1, 2},       // in the middle of the note lines
      {coupe("[MESURE]\r\n"), 0, 0, 0},  // no measure line: nothing added
      {coupe("[PISTE]\r\n"), -1, 0, 0},  // no track line
      {coupe("[TAB]\r\n"), -1, 0, 0},    // no tempo line
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.octets);
    etat_de_depart();
    std::shared_ptr<Cpiste> nouveau = piste_1;
    messages.vider();
    lire_document(dossier.ecrire("a.cvn", c.octets));
    // The end of the file gives one message however many values are still due. An empty line is
    // different: in TempoLines it costs one message for each missing value.
    EXPECT_EQ(messages.messages, Messages{INVALIDE});
    if (c.mesures < 0) {
      // Without a track line no track is built, and piste_1 must still be the one from before.
      EXPECT_EQ(piste_1, nouveau);
      continue;
    }
    ASSERT_NE(piste_1, nouveau);
    ASSERT_EQ(piste_1->Get_NbrMesure(), c.mesures);
    if (c.mesures == 0) continue;
    Cmesure* m = piste_1->Get_Mesure(c.mesures);
    ASSERT_EQ(m->Get_NbrPaquet(), c.paquets);
    if (c.paquets > 0) {
      EXPECT_EQ(m->Get_Paquet(c.paquets)->Get_NbrNote(), c.notes);
    }
  }
}

TEST_F(DocumentTest, AMissingMarkerShowsOneMessage) {
  // no "[NOTE]" before the note lines: the search runs to the end
  lire_document(dossier.ecrire(
      "a.cvn", document("1 90", "6 1 27", {"[MESURE]", "1 Signature", "", "[PAQUET]", "2 N", "", "1 0", "2 0"})));
  EXPECT_EQ(messages.messages, Messages{INVALIDE});
  ASSERT_EQ(piste_1->Get_NbrMesure(), 1);
  // The packet is added before its notes are looked for, so it stays in the measure without any.
  ASSERT_EQ(piste_1->Get_Mesure(1)->Get_NbrPaquet(), 1);
  EXPECT_EQ(piste_1->Get_Mesure(1)->Get_Paquet(1)->Get_NbrNote(), 0);
}

// Builds the text of measures that are alike, each packet with duration "4" and with k as both
// string and fret on its k-th note line. The count lines match what is written, so only a capacity
// can stop the reading.
std::string mesures(int nombre, int paquets, int notes) {
  std::string s;
  for (int i = 0; i < nombre; ++i) {
    s += lignes({"[MESURE]", std::to_string(paquets) + " Signature", ""});
    for (int j = 0; j < paquets; ++j) {
      s += lignes({"[PAQUET]", std::to_string(notes) + " 4", "", "[NOTE]"});
      for (int k = 1; k <= notes; ++k) s += lignes({std::to_string(k) + " " + std::to_string(k)});
    }
  }
  return s;
}

TEST_F(DocumentTest, CountsAboveACapacityReadUpToItWithOneMessage) {
  // declared 1200 measures, 1100 present
  lire_document(dossier.ecrire("a.cvn", document("1 90", "6 1200 27", {}) + mesures(1100, 1, 1)));
  // The reading ends at the first measure refused. Had it gone on, each of the 100 surplus
  // measures would have shown a message, and the missing 100 one more for the end of the file.
  EXPECT_EQ(messages.messages, Messages{"Cpiste.ajouterMesure : Nbr maxi de mesure atteind"});
  EXPECT_EQ(piste_1->Get_NbrMesure(), 1000);

  messages.vider();
  lire_document(dossier.ecrire("a.cvn", document("1 90", "6 2 27", {}) + mesures(1, 100, 1) + mesures(1, 1, 1)));
  EXPECT_EQ(messages.messages, Messages{"Cmesure.ajouterPaquet : Nbr maxi de paquet atteind"});
  // A packet too many ends the whole reading as well: the second measure, though present, is not
  // added.
  ASSERT_EQ(piste_1->Get_NbrMesure(), 1);
  EXPECT_EQ(piste_1->Get_Mesure(1)->Get_NbrPaquet(), 64);

  // surplus note lines are read and dropped, one message each
  messages.vider();
  // Notes behave differently from measures and packets. The 13th and 14th are refused one by one,
  // but their lines are used up, so the reader stays in step and the second measure is read
  // correctly.
  lire_document(dossier.ecrire("a.cvn", document("1 90", "12 2 27", {}) + mesures(1, 1, 14) + mesures(1, 1, 1)));
  EXPECT_EQ(messages.messages, Messages(2, "Cpaquet.ajouterNote : Nbr maxi de Note atteind"));
  ASSERT_EQ(piste_1->Get_NbrMesure(), 2);
  EXPECT_EQ(piste_1->Get_Mesure(1)->Get_Paquet(1)->Get_NbrNote(), 12);
  EXPECT_EQ(piste_1->Get_Mesure(2)->Get_Paquet(1)->Get_Note(1)->Get_Texte(), "1");
}
}  // namespace
