// The program: batch mode without a display, else the editor window.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "document/lecture_anticipee.h"
#include "editor/arret_signal.h"
#include "editor/historique_fenetre.h"
#include "editor/langue.h"
#include "editor/main.h"
#include "sound/LittleMidi.h"
#include "sound/sorties.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (est_mode_lot(arguments)) return executer_mode_lot(arguments);
  // The document is read on a thread of its own while Qt and the window start.
  if (const auto documents = documents_ligne_de_commande(arguments); documents.size() == 1)
    anticiper_lecture(documents.front());

  QApplication application(argc, argv);
  QApplication::setOrganizationName("Corvane");
  QApplication::setApplicationName("Corvane");
  installer_traductions_qt(application);

  // Qt has taken its own options (-platform, ...) out of argc and argv by now. The
  // names stay bytes, as in batch mode: a name that is not UTF-8 would not survive
  // a QString.
  const std::vector<std::string> restants(argv + 1, argv + argc);

  const std::string port = port_midi_ligne_de_commande(restants);
  if (!port.empty()) midi_choisir_sortie(choisir_port_midi(port, std::cerr));

  installer_boite_message();
  TForm1 fenetre(documents_ligne_de_commande(restants));
  installer_historique(fenetre);  // undo and redo, recovery copies, previous versions
  installer_arret_par_signal();
  fenetre.show();
  // The window closed (Quitter, its close box), the program ends: Qt sometimes went on
  // running, windowless but for the help, after announcing the last window closed.
  QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  return QApplication::exec();
}
