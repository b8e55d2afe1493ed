#pragma once
// What the bot reads of the world to decide: headings on the ground, the content object of the
// running level, and the routes, clocks and hazards its scene holds. Nothing here writes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

class GameManager;
class GameManagers;

namespace app::autoplay {

using engine::GameObject;
using engine::Vec3;

double deg(double rad);
/// Angle a - b folded into -180..180 degrees.
double angleDiff(double a, double b);
/// Heading of a direction on the ground: 0 along +z, 90 along +x (degrees).
double headingOf(const Vec3& v);
/// One decimal, as the bot's lines print numbers.
std::string fmt1(double v);

/// The primary flow's level manager while a level scene runs, else null.
GameManager* levelManager();
/// The level content object of the running level: child L-1 of GameManager.Levels.
GameObject* levelContent(GameManager& gm, int level);
/// Content of alternate level n (entry n-1 of GameManagers.Levels), or null.
GameObject* altLevelContent(GameManagers& am, int level);
/// The descendant at a slash-separated path of child names, or null.
GameObject* childPath(GameObject* from, std::string_view path);

/// An alternate level's time: when its clock animation switches the time-up volume on (0: no
/// clock).
double altLevelTime(GameObject& content);
/// The route markers P0..Pn of an alternate level, in order.
std::vector<Vec3> altRoute(GameObject& content);

/// The points a primary level is driven and flown through.
struct PrimaryRoute {
    std::vector<Vec3> drive, flight;
};
/// Route/Drive and Route/Flight of the level (in check mode CheckMode/Route/Flight, to the finish);
/// without route data, straight to the stops and then straight to the hospital. A part stays
/// empty when the level has neither.
PrimaryRoute primaryRoute(GameObject& content);
/// The points an alternate level is driven through: its corners P1.. and the centre of the finish
/// last; without a route, the finish alone. Empty when the level has neither.
std::vector<Vec3> alternateDriveRoute(GameObject& content);

/// Where the first active road works of a primary level stand (the bot's hazard mistake).
std::optional<Vec3> firstRoadWorks(engine::World& world);
/// Where the first active physical hazard of an alternate level stands.
std::optional<Vec3> firstAltHazard(engine::World& world);

} // namespace app::autoplay
