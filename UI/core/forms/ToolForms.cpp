/*
 * Registers no tool forms; the function accepts its arguments and does nothing.
 */
#include "UI/app/FormRegistry.h"

namespace qdesk {

void registerToolForms(MdiOptions&, FormServices) {}

}  // namespace qdesk
