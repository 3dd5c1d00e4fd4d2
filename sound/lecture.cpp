// Placeholder bodies until playback is built; replaced by the real ones.
#include "sound/lecture.h"

void lancer_lecture() {}
void arreter_lecture() {}
