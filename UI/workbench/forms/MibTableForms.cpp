#include "UI/app/FormRegistry.h"

namespace qdesk {

void registerMibTableForms(MdiOptions&, FormServices) {}

}  // namespace qdesk
