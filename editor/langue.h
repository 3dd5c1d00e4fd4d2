#pragma once
// Qt's own texts (the buttons and labels of the standard dialogs, "Annuler",
// "Nom de fichier :", the overwrite question...) in French, whatever the system's
// language: the rest of the program speaks French.
class QCoreApplication;

// Loads Qt's French translations into the application; false when they are not
// installed (the dialogs then stay in English).
bool installer_traductions_qt(QCoreApplication& application);
