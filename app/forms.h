// The program's forms in the run time's forms collection: each name with how to make it.
#pragma once

#include "modules/modules.h"
#include "runtime/runtime.h"

namespace app {

void registerForms(rt::Runtime& rt, modules::Modules& modules);

}  // namespace app
