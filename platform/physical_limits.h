#pragma once
// The largest physical values content may declare. Anything beyond is a slip (a unit, a digit)
// that would break the simulation rather than a thing the game could hold; each limit comes
// from the real world with room to spare.
namespace snow::limits {

/// kg, a body: the heaviest wheeled vehicles, ultra-class mining haul trucks, weigh about
/// 810 t loaded (360 t empty, 450 t payload); road trucks with their load stay far below.
inline constexpr double kMaxMass = 1.0e6;
/// kg, a wheel with its tyre: those trucks' 63-inch tyres weigh about 5 t each.
inline constexpr double kMaxWheelMass = 1.0e4;
/// m, a wheel's radius: the same tyres are about 4 m across.
inline constexpr double kMaxWheelRadius = 2.5;
/// m, a suspension's travel: long-travel off-road and mining suspensions move well under 1 m.
inline constexpr double kMaxSuspensionTravel = 2.0;
/// m, a size, radius or length of a collider, terrain or generated mesh: a map is a few
/// kilometres across, and 10 km from the origin single-precision positions keep only about a
/// millimetre, so nothing larger can be simulated sensibly.
inline constexpr double kMaxLength = 1.0e4;
/// s, a sound clip: an hour is longer than any sound or music track of a game.
inline constexpr double kMaxClipSeconds = 3600;

}  // namespace snow::limits
