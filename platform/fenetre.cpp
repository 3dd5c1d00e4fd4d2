/*
 * Defines the program-wide window and canvas pointers, both null at start.
 */
#include "platform/fenetre.h"

#include "platform/canevas.h"

Fenetre* Form1 = nullptr;
Canevas* canevas_courant = nullptr;

void repeindre_fenetre() {
  if (Form1) Form1->repeindre();
}
