// The PDF export and printing: pages counted by pdfinfo, texts found by pdftotext,
// pixels rendered by pdftoppm; then the window's menu items, its dialogs and a
// click after printing.
#include <QKeySequence>
#include <QMenu>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QTest>
#include <regex>
#include <sstream>

#include "document/commandes.h"
#include "editor/menu_exports.h"
#include "export/document_codes.h"
#include "export/pdf.h"
#include "fenetre_essai.h"
#include "support/programmes_externes.h"

namespace {

// Measures of four quarter notes, each with a dead note: the only digits the
// pages show are then the measure numbers.
std::shared_ptr<Cpiste> piste_noires(int mesures) {
  std::vector<MesureTest> m(static_cast<std::size_t>(mesures),
                            MesureTest{{"N", {{1, "X"}}}, {"N", {{2, "X"}}}, {"N", {}}, {"N", {{6, "X"}}}});
  return piste_de(m);
}

bool poppler(std::string& raison) {
  for (const char* p : {"pdfinfo", "pdftotext", "pdftoppm"})
    if (trouver_programme(p).empty()) {
      raison = std::string(p) + " is not installed (Debian package poppler-utils)";
      return false;
    }
  return true;
}

int pages_pdf(const std::string& fichier) {
  ResultatProgramme r = executer({"pdfinfo", fichier});
  std::smatch m;
  if (r.statut != 0 || !std::regex_search(r.sortie, m, std::regex(R"(Pages:\s+(\d+))"))) {
    ADD_FAILURE() << r.sortie;
    return -1;
  }
  return std::stoi(m[1]);
}

// Each text line of the pages with its words joined by one space; empty lines left out.
std::vector<std::string> mots_par_ligne(const std::string& texte) {
  std::vector<std::string> lignes;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) {
    std::istringstream mots(l);
    std::string ligne, mot;
    while (mots >> mot) ligne += (ligne.empty() ? "" : " ") + mot;
    if (!ligne.empty()) lignes.push_back(ligne);
  }
  return lignes;
}

class Pdf : public ::testing::Test {
 protected:
  void SetUp() override { reinitialiser_etat(); }
  void TearDown() override { reinitialiser_etat(); }

  std::string exporter(Cpiste& piste, const std::string& nom = "page") {
    const std::string f = dossier.fichier(nom + ".pdf");
    ecrire_pdf(DocumentExporte{piste, 120, nom}, f);
    return f;
  }
  DossierTemporaire dossier;
  EnregistreurMessages messages;
};

TEST_F(Pdf, NombreDePages) {
  std::string raison;
  if (!poppler(raison)) GTEST_SKIP() << raison;
  // A4 with 15 mm margins leaves 680 × 1009 pixels of 1/96 inch: five measures of
  // 114 pixels to a system, and under the 60-pixel head and the 24-pixel foot room
  // for eight systems of 110 pixels (the last needs its 102).
  for (auto [mesures, pages] : {std::pair{1, 1}, {30, 1}, {40, 1}, {41, 2}, {1000, 25}}) {
    SCOPED_TRACE(mesures);
    auto piste = piste_noires(mesures);
    EXPECT_EQ(pages_pdf(exporter(*piste)), pages);
  }
  EXPECT_TRUE(messages.messages.empty());
}

// No system is cut by a page or drawn twice: the measure numbers run on from page
// to page, forty a page, each page numbered at its foot.
TEST_F(Pdf, LesSystemesNeSontJamaisCoupes) {
  std::string raison;
  if (!poppler(raison)) GTEST_SKIP() << raison;
  auto piste = piste_noires(1000);
  // In the order the page draws its texts: the head, the foot, then the systems.
  ResultatProgramme r = executer({"pdftotext", "-raw", exporter(*piste), "-"});
  ASSERT_EQ(r.statut, 0) << r.sortie;
  std::vector<std::string> pages;
  std::stringstream flux(r.sortie);
  for (std::string page; std::getline(flux, page, '\f');)
    if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
  ASSERT_EQ(pages.size(), 25u);
  int suivante = 1;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p + 1);
    std::string page = pages[p];
    for (const std::string& tete_pied : {std::string("Tempo = 120"), "Page " + std::to_string(p + 1) + " / 25"}) {
      const auto i = page.find(tete_pied);
      ASSERT_NE(i, std::string::npos) << tete_pied;
      page.erase(i, tete_pied.size());
    }
    int nombre = 0;
    std::istringstream mots(page);
    for (std::string mot; mots >> mot;)
      if (std::isdigit(static_cast<unsigned char>(mot[0]))) {
        EXPECT_EQ(mot, std::to_string(suivante));
        ++suivante;
        ++nombre;
      }
    EXPECT_EQ(nombre, p + 1 < pages.size() ? 40 : 1000 - 24 * 40);
  }
  EXPECT_EQ(suivante, 1001);
}

// The small document's frets, as pdftotext reads them: string by string in each
// system, in the order of the packets.
TEST_F(Pdf, LesFretsDansLOrdre) {
  std::string raison;
  if (!poppler(raison)) GTEST_SKIP() << raison;
  auto piste = piste_codes();
  ResultatProgramme r = executer({"pdftotext", "-layout", exporter(*piste, "codes"), "-"});
  ASSERT_EQ(r.statut, 0) << r.sortie;
  const std::vector<std::string> attendu = {"codes",     "Tempo = 120 Electric guitar (clean)",
                                            "1",  // the first system holds measure 1
                                            "0",         "12",
                                            "5",         "3 X",
                                            "N N. C N",
                                            "2",  // measure 2 alone: it is wide
                                            "1 2 3",     "3 4",
                                            "5 6",       "10 9",
                                            "7",         "4 4. 4. 3 3. 2 2. C. B",
                                            "3 4 5",     "17",
                                            "0 15",      "14 14",
                                            "X",         "B. N R R.",
                                            "Page 1 / 1"};
  EXPECT_EQ(mots_par_ligne(r.sortie), attendu);
}

// Black on white: the selected note (yellow on screen, with a green line) and the
// red of the measures that do not fill 4/4 leave no colour; the page is not blank.
TEST_F(Pdf, NoirSurBlancSansSelection) {
  std::string raison;
  if (!poppler(raison)) GTEST_SKIP() << raison;
  piste_1 = piste_codes();
  ASSERT_TRUE(reinitialiser_selection());
  ASSERT_TRUE(note_courante->Get_Selection());
  const std::string pdf = exporter(*piste_1, "codes");
  EXPECT_TRUE(note_courante->Get_Selection());  // given back after the drawing

  // The page as pdftoppm renders it: "P6 width height 255", then RGB bytes.
  auto rendre = [this](const std::string& pdf, const std::string& nom) {
    const std::string image = dossier.fichier(nom);
    ResultatProgramme r = executer({"pdftoppm", "-r", "60", "-f", "1", "-l", "1", pdf, image});
    EXPECT_EQ(r.statut, 0) << r.sortie;
    return lire_octets(image + "-1.ppm");
  };
  const std::string ppm = rendre(pdf, "page");
  std::istringstream entete(ppm);
  std::string magie;
  int largeur = 0, hauteur = 0, max = 0;
  entete >> magie >> largeur >> hauteur >> max;
  ASSERT_EQ(magie, "P6");
  const std::size_t debut = static_cast<std::size_t>(entete.tellg()) + 1;
  ASSERT_EQ(ppm.size(), debut + 3u * largeur * hauteur);
  int sombres = 0, colores = 0;
  for (std::size_t i = debut; i + 2 < ppm.size(); i += 3) {
    const int rouge = static_cast<unsigned char>(ppm[i]), vert = static_cast<unsigned char>(ppm[i + 1]),
              bleu = static_cast<unsigned char>(ppm[i + 2]);
    sombres += rouge + vert + bleu < 3 * 128;
    colores += std::max({rouge, vert, bleu}) - std::min({rouge, vert, bleu}) > 24;
  }
  // Not even in black: the page of the document without a selected note is the same.
  note_courante->Set_Selection(false);
  EXPECT_EQ(rendre(exporter(*piste_1, "codes"), "sans_selection"), ppm);
  EXPECT_GT(sombres, 1000);
  EXPECT_EQ(colores, 0);
}

// A measure wider than the page: the whole drawing is scaled down so that it fits.
TEST_F(Pdf, UneMesureTropLargeRapetisseLeDessin) {
  auto large = piste_de({MesureTest(64, PaquetTest{"4", {{1, "12"}}})});
  const PlanPages plan = planifier_pages(*large, 680, 1009);
  EXPECT_LT(plan.echelle, 1.0);
  EXPECT_GT(plan.echelle, 0.6);
  EXPECT_EQ(plan.systemes, 1);
  // 64 units of 2 at 8 pixels, 50 around: 1074 pixels fit the drawing's margin.
  EXPECT_LT(50 + 1074, plan.largeur_dessin - 50);
  EXPECT_EQ(planifier_pages(*piste_noires(5), 680, 1009).echelle, 1.0);
}

// ---- the window ----

std::vector<std::string> legendes(QMenu* menu) {
  std::vector<std::string> v;
  for (QAction* a : menu->actions()) v.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return v;
}

class ImpressionFenetre : public FenetreReelle {
 protected:
  void SetUp() override {
    FenetreReelle::SetUp();
    avant = dialogues_impression();
    // The print dialogs answer here: to a PDF file, as if chosen in them.
    dialogues_impression().imprimer = [this](QPrinter& imprimante) {
      ++imprimer_montre;
      if (!repondre_imprimer) return false;
      imprimante.setOutputFormat(QPrinter::PdfFormat);
      imprimante.setOutputFileName(QString::fromStdString(sortie_impression));
      return true;
    };
    dialogues_impression().apercu = [this](QPrinter& imprimante, const std::function<void(QPrinter&)>& peindre) {
      ++apercu_montre;
      imprimante.setOutputFormat(QPrinter::PdfFormat);
      imprimante.setOutputFileName(QString::fromStdString(sortie_impression));
      peindre(imprimante);
    };
    sortie_impression = dossier.fichier("impression.pdf");
  }
  void TearDown() override {
    dialogues_impression() = avant;
    FenetreReelle::TearDown();
  }

  DialoguesImpression avant;
  std::string sortie_impression;
  bool repondre_imprimer = true;
  int imprimer_montre = 0, apercu_montre = 0;
};

TEST_F(ImpressionFenetre, ElementsDeMenu) {
  ouvrir();
  auto* exporter = fenetre->findChild<QMenu*>("Exporter1");
  ASSERT_TRUE(exporter);
  EXPECT_EQ(legendes(exporter), (std::vector<std::string>{"Midi", "ASCII", "XHTML", "MusicXML", "PDF", "Audio (WAV)"}));
  auto* fichier = fenetre->findChild<QMenu*>("Fichier1");
  ASSERT_TRUE(fichier);
  EXPECT_EQ(legendes(fichier),
            (std::vector<std::string>{"Nouveau", "Ouvrir", "Enregistrer", "Enregistrer sous ...", "-", "Exporter ",
                                      "Importer...", "-", "Aperçu avant impression...", "Imprimer...", "-", "Fermer",
                                      "Quitter"}));
  EXPECT_EQ(action("Imprimer1")->shortcut(), QKeySequence("Ctrl+P"));
}

TEST_F(ImpressionFenetre, ChaqueExportParSonDialogue) {
  ouvrir();
  struct Cas {
    const char* action;
    std::string filtre, extension, debut;
  };
  const Cas cas[] = {
      {"Midi1", "Fichiers MIDI (*.mid)|*.mid", "mid", "MThd"},
      {"MusicXML1", "Fichiers MusicXML (*.musicxml)|*.musicxml", "musicxml", "<?xml"},
      {"PDF1", "Fichiers PDF (*.pdf)|*.pdf", "pdf", "%PDF"},
      {"AudioWAV1", "Fichiers WAV (*.wav)|*.wav", "wav", "RIFF"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.action);
    fenetre->montres.clear();
    nom_fichier.clear();
    action(c.action)->trigger();  // a document never saved: "tab" is proposed; cancelled
    ASSERT_EQ(fenetre->montres.size(), 1u);
    EXPECT_EQ(fenetre->montres[0].nom_propose, "tab");

    nom_fichier = dossier.fichier("morceau.cvn");
    const std::string sortie = dossier.fichier(std::string("sortie.") + c.extension);
    fenetre->reponses.push_back(sortie);
    const Cnote* selection = note_courante;
    action(c.action)->trigger();
    ASSERT_EQ(fenetre->montres.size(), 2u);
    const OptionsDialogue& o = fenetre->montres[1];
    EXPECT_EQ(o.filtre, c.filtre);
    EXPECT_EQ(o.extension_defaut, c.extension);
    EXPECT_EQ(o.nom_propose, "morceau");
    EXPECT_EQ(o.dossier_initial, dossier_initial_dialogue());
    EXPECT_TRUE(o.confirmer_ecrasement);
    EXPECT_EQ(lire_octets(sortie).substr(0, c.debut.size()), c.debut);
    EXPECT_EQ(nom_fichier, dossier.fichier("morceau.cvn"));
    EXPECT_EQ(note_courante, selection);
  }
  EXPECT_TRUE(messages.messages.empty());

  // A folder that does not exist: the platform's message, and no file.
  fenetre->reponses.push_back(dossier.fichier("absent/sortie.pdf"));
  action("PDF1")->trigger();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Fichier introuvable"});
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "absent"));
}

// A long audio export shows how far it is and can be stopped: the file already at
// the chosen name is then as it was, with nothing beside it.
TEST_F(ImpressionFenetre, ExportAudioLongMontreSaProgressionEtSArrete) {
  const std::string doc = dossier.fichier("long.cvn");
  piste_noires(400)->enregistrer(doc);
  ouvrir({doc});
  tempo = 120;  // 800 s of sound
  const std::string sortie = dossier.ecrire("ancien.wav", "ancien");
  fenetre->reponses.push_back(sortie);
  const std::string avant = dossier.contenu();

  std::string texte;
  int valeur = -1, tours = 0;
  QTimer guetteur;
  QObject::connect(&guetteur, &QTimer::timeout, [&] {
    auto* p = fenetre->findChild<QProgressDialog*>("ProgresWav");
    if (!p || !p->isVisible()) return;
    texte = p->labelText().toStdString();
    if (p->value() > 0 && ++tours == 3) {  // seen moving: stopped as a user would
      valeur = p->value();
      QTest::keyClick(p, Qt::Key_Escape);
    }
  });
  guetteur.start(50);
  action("AudioWAV1")->trigger();
  guetteur.stop();

  EXPECT_EQ(texte, "Export audio en cours…");
  EXPECT_GT(valeur, 0);
  EXPECT_LT(valeur, 1000);
  EXPECT_EQ(lire_octets(sortie), "ancien");
  EXPECT_EQ(dossier.contenu(), avant);
  EXPECT_EQ(messages.messages, std::vector<std::string>{});
  EXPECT_FALSE(fenetre->findChild<QProgressDialog*>("ProgresWav"));
}

TEST_F(ImpressionFenetre, ImprimerAvecCtrlPEtApercu) {
  std::string raison;
  if (!poppler(raison)) GTEST_SKIP() << raison;
  const std::string doc = dossier.fichier("morceau.cvn");
  piste_noires(41)->enregistrer(doc);
  ouvrir({doc});
  // Cancelled in the dialog: nothing is printed.
  repondre_imprimer = false;
  QTest::keyClick(fenetre.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(imprimer_montre, 1);
  EXPECT_FALSE(std::filesystem::exists(sortie_impression));

  repondre_imprimer = true;
  QTest::keyClick(fenetre.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(imprimer_montre, 2);
  EXPECT_EQ(pages_pdf(sortie_impression), 2);
  ResultatProgramme r = executer({"pdftotext", sortie_impression, "-"});
  EXPECT_NE(r.sortie.find("morceau"), std::string::npos);
  EXPECT_NE(r.sortie.find("Page 2 / 2"), std::string::npos);

  std::filesystem::remove(sortie_impression);
  action("ApercuImpression1")->trigger();
  EXPECT_EQ(apercu_montre, 1);
  EXPECT_EQ(pages_pdf(sortie_impression), 2);
  EXPECT_TRUE(messages.messages.empty());
}

// The drawing of the pages records positions of its own; the window's are drawn
// again, so that a click finds the note under the pointer.
TEST_F(ImpressionFenetre, UnClicApresLImpressionChoisitLaBonneNote) {
  const std::string doc = dossier.fichier("morceau.cvn");
  piste_de({{{"N", {{1, "1"}}}, {"N", {{3, "2"}}}}, {{"N", {{5, "3"}}}, {"C", {{2, "4"}}}}})->enregistrer(doc);
  ouvrir({doc});
  const Cnote* cible = piste_1->Get_Mesure(2)->Get_Paquet(2)->Get_Note(4);
  const QPoint ecran(cible->Get_X() + 2, cible->Get_Y() + 5);
  ASSERT_GT(ecran.x(), 100);

  action("Imprimer1")->trigger();
  ASSERT_EQ(imprimer_montre, 1);
  ASSERT_TRUE(std::filesystem::exists(sortie_impression));
  QTest::mouseClick(fenetre->zone, Qt::LeftButton, {}, ecran);
  EXPECT_EQ(note_courante, cible);
  EXPECT_TRUE(cible->Get_Selection());
  EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
