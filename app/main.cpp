#include <cstdio>

#include "game/register_game.h"

int main() {
    game::registerAllTypes();
    std::puts("skybus");
    return 0;
}
