// The program: batch mode without a display, else the editor window.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "editor/main.h"
#include "sound/LittleMidi.h"
#include "sound/sorties.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (est_mode_lot(arguments)) return executer_mode_lot(arguments);

  QApplication application(argc, argv);
  QApplication::setOrganizationName("Corvane");
  QApplication::setApplicationName("Corvane");

  // Qt has taken its own options (-platform, ...) out of the arguments by now.
  std::vector<std::string> restants;
  const QStringList liste = QApplication::arguments();
  for (qsizetype i = 1; i < liste.size(); ++i) restants.push_back(liste[i].toStdString());

  const std::string port = port_midi_ligne_de_commande(restants);
  if (!port.empty()) midi_choisir_sortie(choisir_port_midi(port, std::cerr));

  installer_boite_message();
  TForm1 fenetre(documents_ligne_de_commande(restants));
  fenetre.show();
  return QApplication::exec();
}
