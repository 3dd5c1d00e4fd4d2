// Placeholder bodies until batch mode is built; replaced by the real ones.
#include "app/batch.h"

bool est_mode_lot(const std::vector<std::string>&) { return false; }
int executer_mode_lot(const std::vector<std::string>&) { return 2; }
