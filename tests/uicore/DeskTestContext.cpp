#include "DeskTestContext.h"

#include <fstream>
#include <iterator>

namespace qdesk::test {

}  // namespace qdesk::test
