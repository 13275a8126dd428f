#include "navsim/core/form.h"

namespace navsim {

void TForm1::Button1Click() {}

}  // namespace navsim
