// Files made to hurt the reader: huge words, files beyond any document's size,
// pipes and devices. The reading stays bounded, its messages short, and what it
// keeps saves into a file that reads back whole and equal.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "document/commandes_fichier.h"
#include "document/lecture.h"
#include "document_test.h"
#include "platform/erreurs.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"
#include "support/processus.h"
#include "support/relecture.h"

namespace {
const std::string MEGA = std::string(1 << 20, 'a');

std::string document(const std::string& tempo_ligne, std::initializer_list<std::string> notes,
                     const std::string& code = "N") {
  std::string s = lignes({"[ENTETE] TABLATURE", "", "[TAB]", tempo_ligne, "", "[PISTE]", "6 1 27", "", "[MESURE]",
                          "1 Signature", "", "[PAQUET]", std::to_string(notes.size()) + " " + code, "", "[NOTE]"});
  for (const auto& n : notes) s += n + "\r\n";
  return s;
}

// Keeps the messages with their detail (the file they are about).
class EnregistreurDetails {
 public:
  EnregistreurDetails() {
    ancien_ = installer_gestionnaire_detail(
        [this](const std::string& t, const std::string& d) { vus.push_back(t + " / " + d); });
  }
  ~EnregistreurDetails() { installer_gestionnaire_detail(std::move(ancien_)); }
  EnregistreurDetails(const EnregistreurDetails&) = delete;
  EnregistreurDetails& operator=(const EnregistreurDetails&) = delete;
  std::vector<std::string> vus;

 private:
  GestionnaireDetail ancien_;
};

TEST_F(DocumentTest, AHugeWordIsCutInMessagesAndBoundedInTheTrack) {
  struct Cas {
    const char* quoi;
    std::string fichier;
    Messages messages;
    std::string note;  // "corde:texte/hauteur" of the note read, or the code as "[code]"
  };
  const std::string coupe = std::string(32, 'a') + "…";
  const Cas cas[] = {
      {"a fret that is no integer",
       document("1 120", {"2 " + MEGA}),
       {"'" + coupe + "' n'est pas une valeur entière correcte"},
       ""},
      {"a fret of leading zeros", document("1 120", {"2 " + std::string(1 << 20, '0') + "7"}), {}, "2:7/66"},
      {"a fret with a sign and zeros", document("1 120", {"1 +" + std::string(20, '0') + "12"}), {}, "1:12/76"},
      {"a text on a string without pitch", document("1 120", {"9 " + MEGA}), {}, "9:" + std::string(16, 'a') + "/120"},
      {"a text at the bound",
       document("1 120", {"9 " + std::string(16, 'b')}),
       {},
       "9:" + std::string(16, 'b') + "/120"},
      {"a code", document("1 120", {"1 VIDE"}, MEGA), {}, "[" + std::string(16, 'a') + "]"},
      {"a tempo", document("1 " + MEGA, {"1 VIDE"}), {"'" + coupe + "' n'est pas une valeur entière correcte"}, ""},
      {"a string number",
       document("1 120", {MEGA + " 5"}),
       {"'" + coupe + "' n'est pas une valeur entière correcte"},
       ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    etat_de_depart();
    messages.vider();
    const std::string f = dossier.ecrire("hostile.cvn", c.fichier);
    try {
      lire_document(f);
    } catch (const ErreurConversion& e) {
      afficher_message(e.what());
    }
    EXPECT_EQ(messages.messages, c.messages);
    if (c.note.empty()) continue;
    const CPaquet* p = piste_1->Get_Mesure(1)->Get_Paquet(1);
    if (c.note.front() == '[') {
      EXPECT_EQ("[" + p->Get_Duree() + "]", c.note);
    } else {
      const Cnote* n = p->Get_Note(1);
      EXPECT_EQ(std::to_string(n->Get_Corde()) + ":" + n->Get_Texte() + "/" + std::to_string(n->Get_Hauteur()), c.note);
    }
    // and what was kept saves into a file that reads back whole and equal
    Relecture r = enregistrer_et_relire(dossier.fichier("encore.cvn"));
    EXPECT_TRUE(r.complete) << r.erreur;
    EXPECT_EQ(r.relu, r.ecrit);
  }
}

TEST_F(DocumentTest, AFileBeyondAnyDocumentsSizeIsRefusedAsNoDocument) {
  // a document at its head, then more than a document can ever hold (sparse)
  const std::string f = dossier.ecrire("enorme.cvn", document("1 90", {"1 5"}));
  ASSERT_EQ(::truncate(f.c_str(), static_cast<off_t>(TAILLE_LECTURE_MAX) + 4096), 0);
  const auto avant = piste_1;
  EXPECT_FALSE(lire_document(f));
  EXPECT_EQ(messages.messages, Messages{INVALIDE});
  EXPECT_EQ(piste_1, avant);
  EXPECT_EQ(tempo, 120);
}

// Through the window's Open, in a child bounded in time: a pipe used to block the
// opening until a writer came, the zero device to be read until memory ran out.
TEST_F(DocumentFenetreTest, OpenRefusesPipesAndDevicesAtOnceAndNamesTheFile) {
  const std::string tube = dossier.fichier("tube.cvn");
  ASSERT_EQ(::mkfifo(tube.c_str(), 0644), 0);
  const std::string zero = dossier.fichier("zero.cvn");
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const std::string& nom : {tube, zero, std::string("/dev/zero")}) {
    SCOPED_TRACE(nom);
    ResultatFils r = dans_un_fils(
        [&] {
          EnregistreurDetails details;
          fenetre.reponses_dialogue.push_back(nom);
          commande_ouvrir();
          std::string vu;
          for (const auto& d : details.vus) vu += d + ";";
          return vu + (nom_fichier.empty() ? "" : "nom gardé") + std::to_string(piste_1->Get_NbrMesure());
        },
        5);
    ASSERT_TRUE(r.texte) << "signal " << r.signal;
    EXPECT_EQ(*r.texte, std::string(TEXTE_PAS_UN_FICHIER) + " / Fichier : " + nom + ";1");
  }
}

TEST(MessageDUneErreur, NamesTheFileBesideThePlatformsText) {
  EnregistreurMessages simples;
  {
    EnregistreurDetails details;
    afficher_erreur(ErreurES("Disque plein", "/home/moi/tab\xE9.cvn"));
    afficher_erreur(ErreurES("Disque plein"));
    afficher_erreur(std::bad_alloc());
    afficher_erreur(ErreurConversion("'x' n'est pas une valeur entière correcte"));
    // a name that is not UTF-8 shows its other characters; a long one its end
    EXPECT_EQ(details.vus, std::vector<std::string>{"Disque plein / Fichier : /home/moi/tab\xEF\xBF\xBD.cvn"});
    details.vus.clear();
    const std::string long_nom = "/" + std::string(300, 'd') + "/fin.cvn";
    afficher_erreur(ErreurES("Disque plein", long_nom));
    EXPECT_EQ(details.vus,
              std::vector<std::string>{"Disque plein / Fichier : …" + long_nom.substr(long_nom.size() - 120)});
  }
  EXPECT_EQ(simples.messages,
            (Messages{"Disque plein", "Mémoire insuffisante", "'x' n'est pas une valeur entière correcte"}));
  // without a handler for details, the text alone
  afficher_erreur(ErreurES("Disque plein", "/tab.cvn"));
  EXPECT_EQ(simples.messages.back(), "Disque plein");
}
}  // namespace
