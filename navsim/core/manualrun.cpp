#include "navsim/core/form.h"

namespace navsim {

void TForm1::Button3Click() {}

}  // namespace navsim
