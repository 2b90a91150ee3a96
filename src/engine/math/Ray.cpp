/*
 * Turns a ray into text from its origin and direction strings.
 */
#include "engine/math/Ray.h"

namespace engine {

std::string Ray::ToString() const { return "Origin: " + origin.ToString() + ", Dir: " + direction.ToString(); }

}  // namespace engine
