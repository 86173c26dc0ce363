#pragma once

namespace snow {

/// Something that joins bodies (a joint, a rope): the physics scene makes it whenever a body
/// comes into the world, and tells it when one goes, which takes the world's part of it along.
class BodyLink {
 public:
  BodyLink() = default;
  BodyLink(const BodyLink&) = delete;
  BodyLink& operator=(const BodyLink&) = delete;
  /// Joins the bodies as they stand now, unless joined already; false while one has no body.
  virtual bool linkBodies() = 0;
  /// A body left the world; what joined it there is gone.
  virtual void bodyLeft() = 0;

 protected:
  ~BodyLink() = default;
};

}  // namespace snow
