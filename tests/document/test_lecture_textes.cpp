// The note texts that the reader keeps from line to line: a line without a text
// gives its note the text read before, whatever that text was made from (a word of
// the file, "VIDE", a long fret written anew as its number, a word cut to its bound).
#include "document/lecture.h"
#include "document_test.h"
#include "platform/erreurs.h"
#include "platform/message.h"

namespace {

std::string document(const std::vector<std::string>& notes) {
  std::string s = lignes({"[ENTETE] TABLATURE", "", "[TAB]", "1 120", "", "[PISTE]", "6 1 27", "", "[MESURE]",
                          "1 Signature", "", "[PAQUET]", std::to_string(notes.size()) + " N", "", "[NOTE]"});
  for (const auto& n : notes) s += n + "\r\n";
  return s;
}

// "corde:texte/hauteur" of every note read.
std::vector<std::string> notes_lues() {
  std::vector<std::string> v;
  const CPaquet* p = piste_1->Get_Mesure(1)->Get_Paquet(1);
  for (int i = 1; i <= p->Get_NbrNote(); ++i) {
    const Cnote* n = p->Get_Note(i);
    v.push_back(std::to_string(n->Get_Corde()) + ":" + n->Get_Texte() + "/" + std::to_string(n->Get_Hauteur()));
  }
  return v;
}

TEST_F(DocumentTest, ALineWithoutTextGivesItsNoteTheTextReadBefore) {
  const std::string zeros(20, '0');
  const std::string b16(16, 'b');
  struct Cas {
    const char* quoi;
    std::vector<std::string> lignes;
    std::vector<std::string> notes;
    Messages messages;
  };
  const Cas cas[] = {
      {"a word of the file", {"3 5", "4", "\t"}, {"3:5/60", "4:5/55", "4:5/55"}, Messages(3, INVALIDE)},
      {"VIDE, read as the empty text", {"3 VIDE", "4"}, {"3:/120", "4:/120"}, {INVALIDE}},
      {"a dead note", {"2 X", "5"}, {"2:X/0", "5:X/0"}, {INVALIDE}},
      {"a long fret written anew",
       {"1 " + zeros + "7", "2", "6"},
       {"1:7/71", "2:7/66", "6:7/47"},
       Messages(2, INVALIDE)},
      // each note holds its own text: the next long fret leaves the ones before alone
      {"two long frets in a row",
       {"1 +" + zeros + "12", "2 " + zeros + "5", "3"},
       {"1:12/76", "2:5/64", "3:5/60"},
       {INVALIDE}},
      {"a word cut to its bound, then VIDE",
       {"9 " + b16 + "cc", "8", "1 VIDE", "2"},
       {"9:" + b16 + "/120", "8:" + b16 + "/120", "1:/120", "2:/120"},
       Messages(2, INVALIDE)},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    etat_de_depart();
    messages.vider();
    // the file's text is gone once the reading is over: the notes hold copies
    EXPECT_TRUE(lire_document(dossier.ecrire("textes.cvn", document(c.lignes))));
    EXPECT_EQ(notes_lues(), c.notes);
    EXPECT_EQ(messages.messages, c.messages);
  }
}

TEST_F(DocumentTest, ATextCutToItsBoundAndKeptOnAStringWithPitchIsAConversionError) {
  const std::string b16(16, 'b');
  try {
    lire_document(dossier.ecrire("textes.cvn", document({"9 " + b16 + "cc", "1"})));
    FAIL() << "no conversion error";
  } catch (const ErreurConversion& e) {
    EXPECT_EQ(std::string(e.what()), "'" + b16 + "' n'est pas une valeur entière correcte");
  }
  // the note that stops the reading is in the track, with the text kept
  EXPECT_EQ(notes_lues(), (std::vector<std::string>{"9:" + b16 + "/120", "1:" + b16 + "/120"}));
  EXPECT_EQ(messages.messages, Messages{INVALIDE});
}

}  // namespace
