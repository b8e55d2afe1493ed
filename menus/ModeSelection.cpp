#include "menus/ModeSelection.h"

void ModeSelection::reflect(engine::TypeBuilder<ModeSelection>& t) {
    t.staticField("boxSelect", &ModeSelection::boxSelect);
    t.staticField("checkSelect", &ModeSelection::checkSelect);
}
