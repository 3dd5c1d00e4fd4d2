#pragma once
// A terminal closed under the editor (SIGHUP), Ctrl+C in it (SIGINT) or a shutdown's
// SIGTERM ends the editor as Fichier > Quitter does, from its event loop, so that
// the unsaved work's recovery copy is written on the way out instead of being up to
// a few seconds old. A second signal ends it at once, as before, and so does an
// event loop that does not answer within a few seconds.
void installer_arret_par_signal();

// True once such a signal came: long work run from the event loop (an audio export)
// stops early instead of holding the way out.
bool arret_demande();
