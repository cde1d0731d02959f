#include "windowsystem.h"

namespace form {

void prepareWindowSystem() {}

} // namespace form
