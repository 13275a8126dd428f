#include "navsim/core/form.h"

namespace navsim {

void TForm1::Button2Click() {}

}  // namespace navsim
