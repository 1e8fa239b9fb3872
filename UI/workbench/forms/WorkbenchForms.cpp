#include "UI/app/FormRegistry.h"

namespace qdesk {

void registerWorkbenchForms(MdiOptions&, FormServices) {}

}  // namespace qdesk
