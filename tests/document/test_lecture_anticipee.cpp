// The start-up's document read ahead on a thread of its own: the start with it must
// leave exactly what the start without it leaves (messages in their order, the
// track, the tempo and what the window was told), whatever the file holds.
#include <fstream>
#include <sstream>

#include "document/commandes_fichier.h"
#include "document/lecture.h"
#include "document/lecture_anticipee.h"
#include "document_test.h"

namespace {

std::string doc(const std::string& tempo_ligne, const std::string& piste_ligne,
                std::initializer_list<std::string> reste) {
  std::string s = lignes({"[ENTETE] TABLATURE", "", "[TAB]", tempo_ligne, "", "[PISTE]", piste_ligne, ""});
  for (const auto& l : reste) s += l + "\r\n";
  return s;
}

const std::initializer_list<std::string> DEUX_MESURES = {
    "[MESURE]", "2 Signature", "",     "[PAQUET]", "2 N",    "",       "[NOTE]",   "1 5",
    "2 X",      "[PAQUET]",    "1 C.", "",         "[NOTE]", "6 VIDE", "[MESURE]", "1 Signature",
    "",         "[PAQUET]",    "2 R",  "",         "[NOTE]", "3 12",   "4 0"};

class LectureAnticipee : public DocumentTest {
 protected:
  // Everything a start-up with the document leaves, as text; en_avance names the
  // document read ahead, if any.
  std::string demarrage(const std::string& nom, const std::string& en_avance = {}) {
    reinitialiser_etat();
    messages.vider();
    FenetreTest f;
    if (!en_avance.empty()) anticiper_lecture(en_avance);
    demarrer({nom});
    std::ostringstream o;
    for (const auto& m : messages.messages) o << "message: " << m << "\n";
    o << "tempo " << tempo << ", timer " << f.intervalle_timer() << ", bar " << f.position_tempo() << ", repaints "
      << f.repeints << ", name '" << nom_fichier << "', selection on piste_1 " << (piste_courante == piste_1)
      << ", buttons " << static_cast<int>(f.bouton_duree()) << f.pointe() << "\n";
    if (piste_1) {
      const std::string copie = dossier.fichier("copie.cvn");
      piste_1->enregistrer(copie);
      std::ifstream in(copie, std::ios::binary);
      o << in.rdbuf();
    }
    return o.str();
  }
};

TEST_F(LectureAnticipee, StartsAsWithoutIt) {
  struct Cas {
    const char* quoi;
    std::string octets;  // empty: no such file
    IssueAnticipation issue;
  };
  std::string mille_et_une = doc("1 90", "6 1001 27", {});
  for (int i = 0; i < 1001; ++i) mille_et_une += lignes({"[MESURE]", "0 Signature"});
  const Cas cas[] = {
      {"a whole document", doc("1 90", "6 2 33", DEUX_MESURES), IssueAnticipation::adoptee},
      {"a tempo beyond the track bar", doc("1 500", "6 2 27", DEUX_MESURES), IssueAnticipation::adoptee},
      {"a track without measures (its message comes after the reading)", doc("1 60", "6 0 27", {}),
       IssueAnticipation::adoptee},
      {"values missing from lines", doc("1", "6 2 27", DEUX_MESURES), IssueAnticipation::relue},
      {"a fret that is no integer",
       doc("1 90", "6 1 27", {"[MESURE]", "1 Signature", "[PAQUET]", "2 N", "[NOTE]", "1 5", "2 abc"}),
       IssueAnticipation::relue},
      {"a file that ends early", doc("1 90", "6 3 27", DEUX_MESURES), IssueAnticipation::relue},
      {"more measures than a track holds", mille_et_une, IssueAnticipation::relue},
      {"strings a packet cannot hold", doc("1 90", "13 1 27", DEUX_MESURES), IssueAnticipation::relue},
      {"no document", "[TAB]\r\n1 90\r\n", IssueAnticipation::relue},
      {"no file", "", IssueAnticipation::relue},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    const std::string nom = c.octets.empty() ? dossier.fichier("absent.cvn") : dossier.ecrire("doc.cvn", c.octets);
    const std::string sans = demarrage(nom);
    const std::string avec = demarrage(nom, nom);
    EXPECT_EQ(issue_lecture_anticipee(), c.issue);
    EXPECT_EQ(avec, sans);
  }
}

TEST_F(LectureAnticipee, AnotherDocumentIsReadAsUsual) {
  const std::string a = dossier.ecrire("a.cvn", doc("1 90", "6 2 27", DEUX_MESURES));
  const std::string b = dossier.ecrire("b.cvn", doc("1 70", "6 2 28", DEUX_MESURES));
  const std::string sans = demarrage(b);
  const std::string avec = demarrage(b, a);
  EXPECT_EQ(issue_lecture_anticipee(), IssueAnticipation::relue);
  EXPECT_EQ(avec, sans);
}

TEST_F(LectureAnticipee, AReadingAheadServesTheStartOnly) {
  // a start that opens nothing leaves it unused, and the next Open of that file
  // reads it as it is then
  const std::string a = dossier.ecrire("a.cvn", doc("1 90", "6 2 27", DEUX_MESURES));
  reinitialiser_etat();
  FenetreTest f;
  anticiper_lecture(a);
  demarrer({});
  EXPECT_EQ(issue_lecture_anticipee(), IssueAnticipation::oubliee);
  dossier.ecrire("a.cvn", doc("1 80", "6 2 29", DEUX_MESURES));
  EXPECT_TRUE(lire_document(a));
  EXPECT_EQ(tempo, 80);
  EXPECT_EQ(piste_1->instrument, 29);
}

}  // namespace
