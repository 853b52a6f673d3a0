#include "system/cRandomTable.h"

namespace Vx {

// The deck of byte indices is the one every user takes; build it once here.
template class cRandomTable<unsigned char>;

}  // namespace Vx
