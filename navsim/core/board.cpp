#include "navsim/core/board.h"

#include "common/fpfault.h"

namespace navsim {

int32_t boardValue(double m) { return nav::roundEven(m / 30000 * 255); }

}  // namespace navsim
