/*
 * Registers no setting forms; the function accepts its arguments and does nothing.
 */
#include "UI/app/FormRegistry.h"

namespace qdesk {

void registerSettingForms(MdiOptions&, FormServices) {}

}  // namespace qdesk
