#pragma once

namespace engine {

// Declares the members of the bound date class (DateTimeClass, see ArgTraits.h). Idempotent.
void RegisterDateTimeType();

}  // namespace engine
