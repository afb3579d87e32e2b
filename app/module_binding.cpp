#include "app/module_binding.h"

void DateEx_Init() {}
void BindMailLibrary() {}
