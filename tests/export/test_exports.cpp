// The ASCII and XHTML writers, byte for byte, and their menu commands.
#include <gtest/gtest.h>

#include <QSettings>

#include "document/commandes.h"
#include "document/etat.h"
#include "document/lecture.h"
#include "export/exports.h"
#include "export/outils_export.h"
#include "platform/erreurs.h"
#include "support/enregistreur_messages.h"
#include "support/fenetre_test.h"

namespace {
// Runs both text exports through the same tests by describing each one in a Format: its writer,
// its menu command, its golden file and the strings that differ. Most tests build a track, write
// it to a temporary folder and compare only the tablature, after checking that the lines around it
// equal those of the golden file. The last tests drive the menu commands through a fake window
// with queued dialog answers. Program state is global, so it is reset around each test.
const std::string GOLDEN = std::string(CORVANE_SOURCE_DIR) + "/tests/export/golden/";

// Lines before and after the tablature.
constexpr std::size_t TETE_ASCII = 9, PIED_ASCII = 18;
// The head holds the address and instrument lines, at indexes 12 and 21 here and 2 and 7 in ASCII.
// A track with another instrument or address therefore cannot go through tablature().
constexpr std::size_t TETE_XHTML = 23, PIED_XHTML = 31;

struct Format {
  const char* nom;
  // Track, file name, address: both writers share this signature, which is what lets one loop
  // drive them.
  void (*ecrire)(const Cpiste&, const std::string&, const std::string&);
  void (*exporter)();
  std::size_t tete, pied;
  std::string golden;
  // Also ends the blank lines between systems, so in XHTML those are not empty strings.
  std::string fin;     // end of a tablature line
  // HTML collapses runs of ordinary spaces, which would pull the codes away from their frets.
  std::string espace;  // a space of the durations line
};

const Format ASCII{"ascii", ecrire_ascii, exporter_ascii, TETE_ASCII, PIED_ASCII, "nouveau_document.txt", "", " "};
const Format XHTML{"xhtml",  ecrire_xhtml, exporter_xhtml, TETE_XHTML, PIED_XHTML, "nouveau_document.html",
                   "<br />", "&nbsp;"};

class Export : public ::testing::Test {
 protected:
  void SetUp() override { reinitialiser_etat(); }
  void TearDown() override { reinitialiser_etat(); }

  // The name depends on the format alone, so each call overwrites the file of the previous one.
  // Lines that lack their CR come back marked and fail the comparison.
  std::vector<std::string> exporter_lignes(const Format& f, const Cpiste& piste) {
    std::string nom = dossier.fichier(std::string("sortie.") + f.nom);
    f.ecrire(piste, nom, ADRESSE);
    return lignes_crlf(lire_octets(nom));
  }
  // The tablature between the head and the foot, which must be those of the
  // new document's golden file (the same instrument and address).
  std::vector<std::string> tablature(const Format& f, const Cpiste& piste) {
    auto l = exporter_lignes(f, piste);
    auto g = lignes_crlf(lire_octets(GOLDEN + f.golden));
    // If both files were too short, both slices would hold the same error marker and compare
    // equal; this check rules that out.
    EXPECT_GT(g.size(), f.tete + f.pied);
    EXPECT_EQ(tranche(l, 0, f.tete), tranche(g, 0, f.tete));
    // The sizes are unsigned: without this return, the subtraction below could wrap round. The
    // marker makes the caller's comparison fail.
    if (l.size() < f.tete + f.pied) return {"<fichier trop court>"};
    EXPECT_EQ(tranche(l, l.size() - f.pied, l.size()), tranche(g, g.size() - f.pied, g.size()));
    return tranche(l, f.tete, l.size() - f.pied);
  }

  DossierTemporaire dossier;
  EnregistreurMessages messages;
};

// The worked example: two measures, a dotted code, a two-digit fret, a dead note.
std::shared_ptr<Cpiste> piste_exemple() {
  return piste_de({{{"N", {{1, "0"}, {6, "3"}}}, {"N.", {{2, "12"}}}, {"C", {}}}, {{"R", {{6, "X"}}}}});
}

TEST_F(Export, NouveauDocumentEgalAuxFichiersDeReference) {
  nouveau_document();
  for (const Format* f : {&ASCII, &XHTML}) {
    SCOPED_TRACE(f->nom);
    std::string nom = dossier.fichier(f->golden);
    f->ecrire(*piste_1, nom, ADRESSE);
    std::string attendu = lire_octets(GOLDEN + f->golden);
    // An empty reference would match an empty output.
    ASSERT_FALSE(attendu.empty());
    EXPECT_EQ(lire_octets(nom), attendu);
    // "créée" is Windows-1252: é is the single byte E9.
    EXPECT_NE(attendu.find("cr\xE9\xE9"
                           "e sous Corvane"),
              std::string::npos);
  }
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Export, ExempleDeuxMesuresAscii) {
  // A string line opens with "|--", puts one dash between packets and closes the measure with
  // "--|"; a later measure opens with a single dash. The code line has three spaces for "|--",
  // then two columns per packet: the letter and a space, or the letter and its dot. N, N. and C
  // thus start at columns 3, 5 and 7, and R at 12, under the X. Three blank lines end the system.
  std::vector<std::string> attendu = {"|--0------|----|",
                                      "|----12----|----|",
                                      "|---------|----|",
                                      "|---------|----|",
                                      "|---------|----|",
                                      "|--3------|-X--|",
                                      "   N N.C    R    ",
                                      "",
                                      "",
                                      ""};
  EXPECT_EQ(tablature(ASCII, *piste_exemple()), attendu);
}

TEST_F(Export, ExempleDeuxMesuresXhtml) {
  std::vector<std::string> attendu = {
      "|--0------|----|<br />",
      "|----12----|----|<br />",
      "|---------|----|<br />",
      "|---------|----|<br />",
      "|---------|----|<br />",
      "|--3------|-X--|<br />",
      "&nbsp;&nbsp;&nbsp;N&nbsp;N.C&nbsp;&nbsp;&nbsp;&nbsp;R&nbsp;&nbsp;&nbsp;&nbsp;<br />",
      "<br />",
      "<br />",
      "<br />"};
  EXPECT_EQ(tablature(XHTML, *piste_exemple()), attendu);
}

// Systems: measure m holds one whole-note packet with fret m on string 1, so the
// string 1 line of each system names its measures.
TEST_F(Export, SystemesDeTroisEnAsciiEtDeQuatreEnXhtml) {
  struct Cas {
    const Format* format;
    int mesures;
    std::vector<std::vector<int>> systemes;
  };
  // The last system may be partly filled: 5 measures give 3 + 2 in ASCII and 4 + 1 in XHTML.
  const Cas cas[] = {
      {&ASCII, 3, {{1, 2, 3}}},    {&ASCII, 4, {{1, 2, 3}, {4}}},    {&ASCII, 5, {{1, 2, 3}, {4, 5}}},
      {&XHTML, 4, {{1, 2, 3, 4}}}, {&XHTML, 5, {{1, 2, 3, 4}, {5}}}, {&XHTML, 9, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.format->nom) + " " + std::to_string(c.mesures));
    std::vector<MesureTest> mesures;
    for (int m = 1; m <= c.mesures; ++m) mesures.push_back({{"R", {{1, std::to_string(m)}}}});
    auto tab = tablature(*c.format, *piste_de(mesures));
    // Ten lines a system: six strings, the codes and three blank lines. Fatal, since the loop
    // indexes by it.
    ASSERT_EQ(tab.size(), 10 * c.systemes.size());
    for (std::size_t s = 0; s < c.systemes.size(); ++s) {
      // The opening is one dash short because each measure brings its own leading dash: "|-" and
      // "-1--|" make "|--1--|". Measure numbers stay below 10, so a fret takes one column, like
      // the dash of an empty cell.
      std::string corde1 = "|-", corde2 = "|-", durees = c.format->espace + c.format->espace + c.format->espace;
      for (int m : c.systemes[s]) {
        corde1 += "-" + std::to_string(m) + "--|";
        corde2 += "----|";
        durees += "R" + c.format->espace + c.format->espace + c.format->espace + c.format->espace;
      }
      EXPECT_EQ(tab[10 * s], corde1 + c.format->fin);
      for (std::size_t j = 1; j < 6; ++j) EXPECT_EQ(tab[10 * s + j], corde2 + c.format->fin);
      EXPECT_EQ(tab[10 * s + 6], durees + c.format->fin);
    }
  }
}

TEST_F(Export, CodesPointesSansEspaceEtFretsADeuxChiffres) {
  auto piste = piste_de({{{"B.", {{2, "12"}}}, {"C.", {{2, "7"}}}, {"4", {{2, "29"}}}, {"4.", {}}}});
  for (const Format* f : {&ASCII, &XHTML}) {
    SCOPED_TRACE(f->nom);
    const std::string& e = f->espace;
    auto tab = tablature(*f, *piste);
    ASSERT_EQ(tab.size(), 10u);
    EXPECT_EQ(tab[0], "|-----------|" + f->fin);
    // Each two-digit fret widens only its own line, by one column.
    EXPECT_EQ(tab[1], "|--12-7-29----|" + f->fin);
    // A dot takes the place of the space that follows an undotted code, hence "B.C.4" without
    // gaps. The end shows it too: three spaces after "4." where an undotted code has four.
    EXPECT_EQ(tab[6], e + e + e + "B.C.4" + e + "4." + e + e + e + f->fin);
  }
}

// A packet read from a file may hold fewer notes than the track has strings.
TEST_F(Export, PaquetCourtLuDansUnFichierEcritDesCellulesVides) {
  // The packets announce 2, 0 and 6 notes; VIDE stands for an empty note.
  std::string doc =
      "[ENTETE] TABLATURE\r\n\r\n[TAB]\r\n1 120\r\n\r\n[PISTE]\r\n6 1 27\r\n\r\n"
      "[MESURE]\r\n3 Signature\r\n\r\n"
      "[PAQUET]\r\n2 N\r\n\r\n[NOTE]\r\n1 5\r\n2 7\r\n"
      "[PAQUET]\r\n0 N\r\n\r\n[NOTE]\r\n"
      "[PAQUET]\r\n6 B\r\n\r\n[NOTE]\r\n1 VIDE\r\n2 VIDE\r\n3 VIDE\r\n4 VIDE\r\n5 VIDE\r\n6 3\r\n";
  lire_document(dossier.ecrire("court.cvn", doc));
  ASSERT_TRUE(messages.messages.empty());
  ASSERT_TRUE(piste_1);
  // Makes sure that reading did not fill the packet up to six notes, so that the missing cells are
  // really left to the writer.
  ASSERT_EQ(piste_1->Get_Mesure(1)->Get_Paquet(1)->Get_NbrNote(), 2);
  for (const Format* f : {&ASCII, &XHTML}) {
    SCOPED_TRACE(f->nom);
    const std::string& e = f->espace;
    auto tab = tablature(*f, *piste_1);
    ASSERT_EQ(tab.size(), 10u);
    EXPECT_EQ(tab[0], "|--5------|" + f->fin);
    EXPECT_EQ(tab[1], "|--7------|" + f->fin);
    for (std::size_t j = 2; j < 5; ++j) EXPECT_EQ(tab[j], "|---------|" + f->fin);
    // The packet without notes still takes its column: two opening dashes, then two packets each
    // with a separator, put the 3 at column 7.
    EXPECT_EQ(tab[5], "|------3--|" + f->fin);
    EXPECT_EQ(tab[6], e + e + e + "N" + e + "N" + e + "B" + e + e + e + e + f->fin);
  }
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Export, InstrumentHorsDeLaTableDonneLePrefixeSeul) {
  auto piste = piste_exemple();
  // 256 + 27 is named like 27, as if only the low byte counted. -1 gives no name, just like 255,
  // the low byte it would have.
  for (auto [instrument, nom] : {std::pair{0, "Acoustic grand piano"},
                                 {127, "Gunshot"},
                                 {128, ""},
                                 {255, ""},
                                 {256 + 27, "Electric guitar (clean)"},
                                 {-1, ""}}) {
    SCOPED_TRACE(instrument);
    piste->instrument = instrument;
    // Reads the line straight from the file: tablature() would reject a head whose instrument
    // differs from the golden one.
    EXPECT_EQ(exporter_lignes(ASCII, *piste)[7], std::string("Instrument : ") + nom);
    EXPECT_EQ(exporter_lignes(XHTML, *piste)[21], std::string("Instrument : ") + nom + "<br />");
  }
}

TEST_F(Export, EchecDEcritureLeveErreurEsEtNeLaisseRien) {
  auto piste = piste_exemple();
  // A plain file and a folder, so that the cases below can use one as a parent folder and the
  // other as the output file.
  dossier.ecrire("fichier", "x");
  std::filesystem::create_directory(dossier.chemin() / "dossier");
  struct Cas {
    std::string nom;
    std::string texte;
  };
  const Cas cas[] = {
      {dossier.fichier("absent/sortie.txt"), "Fichier introuvable"},
      {dossier.fichier("fichier/sortie.txt"), "Fichier introuvable"},
      {dossier.fichier("dossier"), "Accès au fichier refusé"},
  };
  for (const Format* f : {&ASCII, &XHTML}) {
    for (const auto& c : cas) {
      SCOPED_TRACE(std::string(f->nom) + " " + c.nom);
      try {
        f->ecrire(*piste, c.nom, ADRESSE);
        ADD_FAILURE() << "no error";
      } catch (const ErreurES& e) {
        EXPECT_EQ(std::string(e.what()), c.texte);
      }
    }
  }
  // A partial or temporary file left by any of the six attempts would show up in this list. The
  // next two lines look inside the folder and the existing file, which must keep its content.
  EXPECT_EQ(dossier.contenu(), "dossier;fichier;");
  EXPECT_TRUE(std::filesystem::is_empty(dossier.chemin() / "dossier"));
  EXPECT_EQ(lire_octets(dossier.fichier("fichier")), "x");
}

// The address comes from the settings; the file holds it in Windows-1252.
TEST_F(Export, AdresseDuProduitDepuisLesReglages) {
  // Must exist before the first read: the settings then start out empty, so the default address
  // comes back, and those of the user are neither read nor changed.
  ReglagesTemporaires reglages;
  EXPECT_EQ(adresse_produit(), ADRESSE);
  {
    // The inner block destroys the QSettings object, which writes its changes out before the
    // address is read again.
    QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
    s.setValue(QStringLiteral("export/adresse"), QString::fromUtf8("https://tab.example.net/créée"));
  }
  EXPECT_EQ(adresse_produit(), "https://tab.example.net/créée");
  auto piste = piste_exemple();
  std::string nom = dossier.fichier("a.txt");
  ecrire_ascii(*piste, nom, adresse_produit());
  // The literal is cut after \xE9 because a hexadecimal escape takes every hex digit that follows,
  // and the next letter is an e.
  EXPECT_EQ(lignes_crlf(lire_octets(nom))[2], std::string(26, ' ') +
                                                  "--->   https://tab.example.net/cr\xE9\xE9"
                                                  "e    <---");
  nom = dossier.fichier("a.html");
  ecrire_xhtml(*piste, nom, adresse_produit());
  // The address appears twice, as the link's target and as its text, and both must be converted.
  EXPECT_EQ(lignes_crlf(lire_octets(nom))[12],
            "   --->   <a href=\"https://tab.example.net/cr\xE9\xE9"
            "e\" target=\"_blank\">"
            "https://tab.example.net/cr\xE9\xE9"
            "e</a>    <---<br />");
}

// The menu commands: the dialog, then the writer on piste_courante.
class CommandeExport : public Export {
 protected:
  void SetUp() override {
    // The base reset comes first; run later, it would undo the new document. The file name set
    // last is a witness: the tests check that exporting leaves it alone.
    Export::SetUp();
    nouveau_document();
    nom_fichier = dossier.fichier("morceau.cvn");
  }
  // With private settings the commands use the default address, the one the golden files contain.
  ReglagesTemporaires reglages;
  FenetreTest fenetre;
};

TEST_F(CommandeExport, DialogueEtFichierEcrit) {
  struct Attendu {
    const Format* format;
    std::string filtre, extension;
  };
  for (const auto& a :
       {Attendu{&ASCII, "Fichiers texte (*.txt)|*.txt", "txt"}, Attendu{&XHTML, "Fichiers HTML|*.html", "html"}}) {
    SCOPED_TRACE(a.format->nom);
    // The recorder adds up over both formats; cleared, it must hold exactly one dialog per pass.
    fenetre.dialogues_montres.clear();
    std::string nom = dossier.fichier(a.format->golden);
    fenetre.reponses_dialogue.push_back(nom);
    // Compared by pointer after the export, which must not move the current note.
    const Cnote* selection = note_courante;
    a.format->exporter();
    ASSERT_EQ(fenetre.dialogues_montres.size(), 1u);
    const OptionsDialogue& o = fenetre.dialogues_montres[0];
    EXPECT_EQ(o.filtre, a.filtre);
    EXPECT_EQ(o.extension_defaut, a.extension);
    // The proposal comes from the new document's group and title, not from morceau.cvn.
    EXPECT_EQ(o.nom_propose, "groupe - titre");
    EXPECT_EQ(o.dossier_initial, dossier_initial_dialogue());
    EXPECT_TRUE(o.confirmer_ecrasement);
    EXPECT_EQ(lire_octets(nom), lire_octets(GOLDEN + a.format->golden));
    // An export is not a save: the document keeps its own file name.
    EXPECT_EQ(nom_fichier, dossier.fichier("morceau.cvn"));
    EXPECT_EQ(note_courante, selection);
  }
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CommandeExport, AnnulerNEcritRien) {
  // No answer is queued, which the fake window treats as a cancelled dialog. Both dialogs must
  // still have been shown.
  exporter_ascii();
  exporter_xhtml();
  EXPECT_EQ(fenetre.dialogues_montres.size(), 2u);
  EXPECT_EQ(dossier.contenu(), "");
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CommandeExport, EchecMontreLeTexteDeLaPlateforme) {
  dossier.ecrire("ancien.txt", "ancien");
  // Answers are used in the order they are queued, so the .txt path goes to the first command and
  // the .html path to the second.
  fenetre.reponses_dialogue.push_back(dossier.fichier("absent/t.txt"));
  fenetre.reponses_dialogue.push_back(dossier.fichier("absent/t.html"));
  exporter_ascii();
  exporter_xhtml();
  // The commands catch the writer's ErreurES and show its text; if it escaped, the test would end
  // at the first call.
  EXPECT_EQ(messages.messages, (std::vector<std::string>{"Fichier introuvable", "Fichier introuvable"}));
  EXPECT_EQ(dossier.contenu(), "ancien.txt;");
  EXPECT_EQ(nom_fichier, dossier.fichier("morceau.cvn"));
}
}  // namespace
