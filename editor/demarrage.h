#pragma once
// Start-up work that the first paint of the window need not wait for.
#include <functional>

class QWidget;
class TForm1;

// Qt's font database, which the first widget that measures a text needs (fontconfig
// reads its configuration and lists the fonts: milliseconds), is filled on a thread
// of its own while the window makes its widgets; whoever needs it first waits for
// what is left. The window's destruction waits for the thread.
void preparer_demarrage(TForm1& fenetre);

// Runs f once on the event loop, just after the first paint of w is over.
void apres_premiere_peinture(QWidget* w, std::function<void()> f);
