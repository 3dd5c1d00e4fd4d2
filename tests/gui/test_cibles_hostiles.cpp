// The real window's boxes for a hostile file or target: the platform's text, with
// the file named under it; the target left as it was.
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "document/commandes_fichier.h"
#include "export/exports.h"
#include "fenetre_essai.h"
#include "platform/fichier_texte.h"
#include "platform/message.h"

namespace {

// The window's own message boxes for the life of the object, each answered at once;
// keeps "text / detail" of every box shown.
class BoitesReelles {
 public:
  BoitesReelles() {
    ancien_ = installer_gestionnaire_message({});
    ancien_detail_ = installer_gestionnaire_detail({});
    installer_boite_message();
    connect();
  }
  ~BoitesReelles() {
    installer_gestionnaire_message(std::move(ancien_));
    installer_gestionnaire_detail(std::move(ancien_detail_));
  }
  BoitesReelles(const BoitesReelles&) = delete;
  BoitesReelles& operator=(const BoitesReelles&) = delete;

  std::vector<std::string> vues;

 private:
  void connect() {
    QObject::connect(&minuterie_, &QTimer::timeout, [this] {
      if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        vues.push_back(b->text().toStdString() + " / " + b->informativeText().toStdString());
        b->accept();
      }
    });
    minuterie_.start(10);
  }
  QTimer minuterie_;
  GestionnaireMessage ancien_;
  GestionnaireDetail ancien_detail_;
};

TEST_F(FenetreReelle, ABoxNamesTheFileUnderThePlatformsTextAndTheTargetStays) {
  namespace fs = std::filesystem;
  const std::string tube = dossier.fichier("tube.cvn");
  ASSERT_EQ(::mkfifo(tube.c_str(), 0644), 0);
  fs::create_symlink("disparu.txt", dossier.fichier("lien.txt"));
  BoitesReelles boites;
  ouvrir({tube});  // the command line
  fenetre->reponses.push_back(tube);
  action("Enregistrer_sous_menu")->trigger();
  fenetre->reponses.push_back(dossier.fichier("lien.txt"));
  exporter_ascii();
  fenetre->reponses.push_back(tube);
  action("Ouvrir_menu")->trigger();
  const std::string pas_un_fichier = std::string(TEXTE_PAS_UN_FICHIER) + " / Fichier : " + tube;
  EXPECT_EQ(boites.vues,
            (std::vector<std::string>{
                pas_un_fichier, pas_un_fichier,
                std::string(TEXTE_LIEN_SANS_CIBLE) + " / Fichier : " + dossier.fichier("lien.txt"), pas_un_fichier}));
  struct stat st {};
  ASSERT_EQ(::lstat(tube.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(fs::is_symlink(dossier.fichier("lien.txt")));
  EXPECT_EQ(dossier.contenu(), "lien.txt;tube.cvn;");
  // the document is the new one, and Save asks for a name
  EXPECT_EQ(nom_fichier, "");
  EXPECT_EQ(piste_1->Get_NbrMesure(), 1);
}
}  // namespace
