#include "menus/Garage.h"

void Garage::reflect(engine::TypeBuilder<Garage>& t) { t.staticField("CarStatus", &Garage::CarStatus); }
