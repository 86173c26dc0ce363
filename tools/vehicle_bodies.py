"""The shaped parts of each vehicle's body and trailer, for make_vehicles.looks_of.

Each class is built from its own figures (width, height and length of the body, wheel places and
tyre radius) as a handful of chamfered solids: cab, bonnet, bed or box, bumpers, grille, mirrors,
mudguards and the class's own gear (fifth wheel and fuel tanks, beacons, crane, stakes). Heights
below are above flat ground; `Builder` turns them into offsets from the body's origin.
"""

# Where a part's material comes from: the vehicle's own materials (make_vehicles.paints_of), so
# snow settles on every part as on the paint.


class Builder:
    """Collects (name, ShapeRenderer, position) parts, placed from an origin `rest` m above ground."""

    def __init__(self, shape, paints, index, rest):
        self.shape, self.paints, self.index, self.rest = shape, paints, index, rest
        self.parts = []

    def add(self, name, paint, size, centre, kind="Bevel"):
        """A part of `size` centred at `centre` (x, height above ground, z)."""
        material = f"Vehicle{self.index}{paint}"
        x, y, z = centre
        # Placed by its object, not by an offset baked into its mesh: parts of one size and paint
        # (a pair of mirrors, a row of straps) then share a mesh and draw as one.
        self.parts.append((name, self.shape(size, self.paints[material], kind=kind, material=material),
                           [round(x, 4), round(y - self.rest, 4), round(z, 4)]))

    def pair(self, name, paint, size, x, y, z, kind="Bevel"):
        for side, s in (("L", -1), ("R", 1)):
            self.add(f"{name}{side}", paint, size, [s * x, y, z], kind)


def cab(b, w, front, length, bottom, roof, glass_low):
    """A cab from `front` back `length` m, `bottom` to `roof` high, glazed above `glass_low`:
    windscreen, side windows split by the door pillar, rear window and mirrors. Its parts are
    named Cab... or Windscreen: the cab view hides them to see out."""
    mid = front - length / 2
    # The shell a little narrower than the body, so its glass stands proud within the width.
    w -= 0.06
    glass = roof - 0.12 - glass_low
    gy = glass_low + glass / 2
    b.add("Cab", "Paint", [w, roof - bottom, length], [0, (roof + bottom) / 2, mid])
    b.add("Windscreen", "Glass", [w * 0.86, glass, 0.05], [0, gy, front + 0.005], kind="Box")
    b.pair("CabWindow", "Glass", [0.04, glass * 0.9, length * 0.7], w / 2 + 0.005, gy, mid + length * 0.05, "Box")
    b.add("CabRearWindow", "Glass", [w * 0.6, glass * 0.7, 0.04], [0, gy, front - length - 0.005], kind="Box")
    b.add("CabRoofEdge", "Trim", [w * 0.9, 0.06, 0.08], [0, roof - 0.03, front - 0.1], kind="Box")
    b.pair("Mirror", "Chassis", [0.08, min(0.45, glass * 0.7), 0.22], w / 2 + 0.2, gy, front - 0.15)
    b.pair("MirrorArm", "Trim", [0.2, 0.04, 0.04], w / 2 + 0.1, gy, front - 0.15, "Box")


def front_end(b, w, front, low, high, radius):
    """Bumper, grille with bars, and the step under a cab-over's door."""
    b.add("BumperFront", "Trim", [w + 0.04, 0.26, 0.22], [0, low + 0.13, front - 0.1])
    gh = max(0.2, high - low - 0.4)
    b.add("Grille", "Chassis", [w * 0.6, gh, 0.04], [0, low + 0.3 + gh / 2, front + 0.005], kind="Box")
    for k in range(3):
        b.add(f"GrilleBar{k}", "Trim", [w * 0.62, 0.035, 0.05], [0, low + 0.3 + gh * (k + 1) / 4, front + 0.01], "Box")


def mudguards(b, axles, track, radius, tyre_width, z_offset=0.0, name="Guard"):
    """A mudguard over each wheel, clear of its tyre."""
    for i, (z, _) in enumerate(axles):
        b.pair(f"{name}{i}", "Chassis", [tyre_width + 0.1, 0.08, radius * 1.7], track / 2, 2 * radius + 0.12,
               z + z_offset)


def chassis(b, track, length, radius, top, z=0.0):
    """Two frame rails under the body."""
    b.pair("Chassis", "Chassis", [0.16, 0.3, length], track * 0.25, top - 0.15, z, "Box")


def rear_end(b, w, back, y, bumper=True):
    if bumper:
        b.add("BumperRear", "Chassis", [w * 0.95, 0.18, 0.14], [0, y, back + 0.07])


def pickup(b, ph, looks, tyre_width):
    w, h, length = looks["body"]
    r, front, back = ph["radius"], length / 2, -length / 2
    bonnet, cab_len = looks["bonnet"], looks["cab"]
    cab_front = front - bonnet
    chassis(b, ph["track"], length - 0.6, r, r + 0.25)
    # Bonnet falling a little to the grille; the body sits above the wheels, arches round them.
    b.add("Bonnet", "Paint", [w, 0.55, bonnet - 0.1], [0, 0.98, cab_front + (bonnet - 0.1) / 2])
    b.add("BonnetTop", "Paint", [w * 0.8, 0.1, bonnet * 0.7], [0, 1.28, cab_front + bonnet * 0.4])
    front_end(b, w, front, 0.45, 1.2, r)
    cab(b, w, cab_front, cab_len, 0.7, h, 1.3)
    b.pair("CabPillar", "Paint", [0.06, 0.5, 0.08], w / 2 - 0.02, 1.55, cab_front - cab_len * 0.5, "Box")
    bed_front = cab_front - cab_len - 0.05
    bed = bed_front - back - 0.15
    bz = bed_front - bed / 2
    b.add("Bed", "Bed", [w * 0.92, 0.1, bed], [0, ph["radius"] + 0.83 - 0.05, bz])
    b.pair("BedSide", "Paint", [0.1, 0.72, bed], w / 2 - 0.05, 1.18, bz)
    b.add("BedFront", "Paint", [w, 0.72, 0.1], [0, 1.18, bed_front - 0.05])
    b.add("Tailgate", "Paint", [w, 0.68, 0.1], [0, 1.16, back + 0.2])
    b.add("BedUnder", "Paint", [w * 0.9, 0.2, bed], [0, 0.92, bz])
    rear_end(b, w, back + 0.1, 0.62)
    for i, (z, _) in enumerate(ph["axles"]):
        b.pair(f"Arch{i}", "Chassis", [0.12, 0.1, r * 2.1], w / 2 - 0.02, 2 * r + 0.06, z)


def cab_over(b, ph, looks, tyre_width, cab_bottom, glass_low):
    """The cab-over front of a truck: cab, bumper, grille, steps; returns the cab's back."""
    w, h, length = looks["body"]
    r, front = ph["radius"], length / 2
    cab_len = looks["cab"]
    cab(b, w, front, cab_len, cab_bottom, h, glass_low)
    front_end(b, w, front, r * 0.6, glass_low, r)
    b.pair("Step", "Trim", [0.3, 0.06, 0.5], w / 2 - 0.15, cab_bottom - 0.25, front - 0.6, "Box")
    return front - cab_len


def bonneted_cab(b, ph, looks, tyre_width, frame_top, glass_low):
    """A military-style cab behind a short squared bonnet; returns the cab's back."""
    w, h, length = looks["body"]
    r, front = ph["radius"], length / 2
    bonnet, cab_len = looks["bonnet"], looks["cab"]
    cab_front = front - bonnet
    nose_w = w * 0.62
    b.add("Bonnet", "Paint", [nose_w, glass_low - frame_top + 0.1, bonnet], [0, (glass_low + frame_top) / 2 + 0.05,
                                                                               cab_front + bonnet / 2])
    # Wide wings over the front wheels, as the class's cabs have.
    b.pair("Wing", "Paint", [(w - nose_w) / 2, 0.1, bonnet + 0.3], (w + nose_w) / 4, 2 * r + 0.15,
           cab_front + bonnet / 2 - 0.1)
    front_end(b, nose_w + 0.1, front, frame_top - 0.3, glass_low, r)
    b.add("Winch", "Chassis", [0.9, 0.28, 0.3], [0, frame_top - 0.1, front - 0.25], kind="Cylinder")
    cab(b, w, cab_front, cab_len, frame_top, h, glass_low + 0.15)
    return cab_front - cab_len


def flatbed(b, w, start, end, deck, sides=0.45):
    """A deck from z `start` back to `end`, its top at `deck`, with low drop sides and a headboard."""
    bed = start - end
    z = (start + end) / 2
    b.add("Bed", "Bed", [w, 0.16, bed], [0, deck - 0.08, z])
    b.pair("BedSide", "Bed", [0.08, sides, bed], w / 2 - 0.04, deck + sides / 2, z)
    b.add("Tailgate", "Bed", [w, sides, 0.08], [0, deck + sides / 2, end + 0.04])
    b.add("Headboard", "Chassis", [w, 0.9, 0.1], [0, deck + 0.45, start - 0.05])


def tractor(b, ph, looks, tyre_width):
    w, h, length = looks["body"]
    r = ph["radius"]
    frame = 2 * r + 0.05
    back = cab_over(b, ph, looks, tyre_width, frame - 0.1, 1.75)
    chassis(b, ph["track"], length - 0.4, r, frame)
    # Air deflector on the roof leads the eye to the trailer's front.
    b.add("CabSpoiler", "Paint", [w * 0.9, 0.5, 0.9], [0, h + 0.2, back + 0.5])
    b.pair("FuelTank", "Trim", [0.5, 0.55, 1.2], w / 2 - 0.3, frame - 0.45, back - 0.75, "Cylinder")
    # The fifth wheel over the drive axle, where the kingpin rides.
    rear = ph["axles"][-1][0]
    b.add("FifthWheel", "Chassis", [1.0, 0.12, 1.0], [0, frame + 0.06, rear + 0.3], kind="Cylinder")
    b.add("FifthWheelPlate", "Trim", [0.95, 0.08, 0.8], [0, frame + 0.02, rear + 0.3])
    mudguards(b, ph["axles"][1:], ph["track"], r, tyre_width)
    rear_end(b, w, -length / 2, frame - 0.4)


def hauler(b, ph, looks, tyre_width):
    w, h, length = looks["body"]
    r = ph["radius"]
    deck = r + 0.83
    frame = deck - 0.25
    back = bonneted_cab(b, ph, looks, tyre_width, frame, 1.6 if r < 0.6 else 1.65)
    chassis(b, ph["track"], length - 0.3, r, frame)
    flatbed(b, w, back - 0.15, -length / 2, deck)
    b.pair("FuelTank", "Chassis", [0.45, 0.45, 0.9], w / 2 - 0.3, frame - 0.35, back - 0.2, "Box")
    # The spare stands behind the cab.
    b.add("SpareTyre", "Tyres", [tyre_width, r * 1.7, r * 1.7], [0, deck + r * 0.85 + 0.05, back - 0.15 - tyre_width],
          "Tyre")
    mudguards(b, ph["axles"][1:], ph["track"], r, tyre_width)
    rear_end(b, w, -length / 2, frame - 0.3)


def ambulance(b, ph, looks, tyre_width):
    w, h, length = looks["body"]
    r, front, back = ph["radius"], length / 2, -length / 2
    bonnet, cab_len = looks["bonnet"], looks["cab"]
    cab_front = front - bonnet
    cab_w = w * 0.92
    chassis(b, ph["track"], length - 0.4, r, r + 0.3)
    b.add("Bonnet", "Paint", [cab_w, 0.5, bonnet], [0, 0.85, cab_front + bonnet / 2])
    b.add("BonnetTop", "Paint", [cab_w * 0.85, 0.12, bonnet * 0.7], [0, 1.12, cab_front + bonnet * 0.35])
    front_end(b, cab_w, front, 0.3, 1.0, r)
    cab(b, cab_w, cab_front, cab_len, 0.55, 2.2, 1.2)
    # The box body, taller and wider than the van cab, with its stripes and crosses.
    box_front = cab_front - cab_len
    box = box_front - back - 0.1
    bz = box_front - box / 2
    b.add("Box", "Paint", [w, h - 0.15 - 0.75, box], [0, (h - 0.15 + 0.75) / 2, bz])
    b.pair("Stripe", "Marking", [0.02, 0.3, box * 0.98], w / 2, 1.25, bz, "Box")
    b.pair("StripeYellow", "Amber", [0.02, 0.12, box * 0.98], w / 2, 1.47, bz, "Box")
    for side, x in (("L", -1), ("R", 1)):
        b.add(f"CrossUp{side}", "Marking", [0.03, 0.7, 0.22], [x * w / 2, 2.0, bz], "Box")
        b.add(f"CrossAcross{side}", "Marking", [0.03, 0.22, 0.7], [x * w / 2, 2.0, bz], "Box")
    b.add("CrossBackUp", "Marking", [0.6, 0.2, 0.03], [0, 2.0, back + 0.09], "Box")
    b.add("CrossBackAcross", "Marking", [0.2, 0.6, 0.03], [0, 2.0, back + 0.09], "Box")
    b.add("BackDoorSplit", "Chassis", [0.03, h - 1.2, 0.03], [0, (h + 0.5) / 2, back + 0.09], "Box")
    # The beacon bar on the cab's roof, blue lights at the box's corners.
    b.add("BeaconBar", "Beacon", [cab_w * 0.8, 0.14, 0.3], [0, 2.27, cab_front - cab_len * 0.4])
    b.pair("BeaconBack", "Beacon", [0.16, 0.14, 0.16], w / 2 - 0.15, h - 0.08, back + 0.25)
    rear_end(b, w, back, 0.55)


def recovery(b, ph, looks, tyre_width):
    w, h, length = looks["body"]
    r = ph["radius"]
    deck = r + 0.83
    frame = deck - 0.2
    back = cab_over(b, ph, looks, tyre_width, frame - 0.2, 1.9)
    chassis(b, ph["track"], length - 0.3, r, frame)
    b.add("BeaconBar", "Amber", [w * 0.7, 0.14, 0.3], [0, h + 0.07, back + 0.4])
    # The body behind the cab: a short deck, the crane's column and its boom, raised to the tip.
    end = -length / 2
    b.add("Bed", "Bed", [w, 0.2, back - end - 0.3], [0, deck - 0.1, (back - 0.3 + end) / 2])
    b.pair("Locker", "Bed", [0.5, 0.6, back - end - 1.0], w / 2 - 0.25, deck - 0.5, (back - 0.6 + end) / 2)
    b.add("CraneColumn", "Crane", [0.5, 0.9, 0.5], [0, deck + 0.45, back - 0.55])
    b.add("Crane", "Crane", [0.38, 0.38, back - end - 0.4], [0, deck + 0.95, (back - 0.55 + end + 0.4) / 2])
    b.add("CraneTip", "Crane", [0.3, 0.6, 0.3], [0, deck + 0.75, end + 0.5])
    b.add("CraneDrum", "Chassis", [0.6, 0.34, 0.34], [0, deck + 0.35, back - 1.2], kind="Cylinder")
    b.add("Underlift", "Chassis", [1.2, 0.16, 0.7], [0, r * 0.9, end - 0.2])
    mudguards(b, ph["axles"][1:], ph["track"], r, tyre_width)


def logger(b, ph, looks, tyre_width):
    w, h, length = looks["body"]
    r = ph["radius"]
    frame = 2 * r + 0.05
    back = cab_over(b, ph, looks, tyre_width, frame - 0.1, 1.8)
    chassis(b, ph["track"], length - 0.3, r, frame)
    b.add("HeadRack", "Chassis", [w, 1.3, 0.14], [0, h - 0.65 + 0.05, back - 0.15])
    for k in range(3):
        b.add(f"HeadRackBar{k}", "Trim", [w * 0.9, 0.06, 0.16], [0, h - 1.2 + k * 0.4, back - 0.15], "Box")
    # Its own bunks with stakes over the bogie, where a stack of short logs rides.
    for i, z in enumerate((-length / 2 + 2.6, -length / 2 + 0.6)):
        b.add(f"Bunk{i}", "Trailer", [w, 0.18, 0.25], [0, frame + 0.1, z])
        b.pair(f"Stake{i}", "Trailer", [0.12, 1.4, 0.12], w / 2 - 0.06, frame + 0.85, z)
    b.pair("FuelTank", "Trim", [0.5, 0.5, 0.9], w / 2 - 0.3, frame - 0.45, back - 0.7, "Cylinder")
    mudguards(b, ph["axles"][1:], ph["track"], r, tyre_width)
    rear_end(b, w, -length / 2, frame - 0.35)


BODIES = [pickup, tractor, hauler, ambulance, recovery, hauler, logger]


def body_parts(index, ph, looks, shape, paints, rest, tyre_width):
    b = Builder(shape, paints, index, rest)
    BODIES[index](b, ph, looks, tyre_width)
    return b.parts


def trailer_parts(index, ph, looks, shape, paints, rest, deck, centre_axles, tyre_width):
    """A curtainsider's box on its frame, or a log trailer's bunks and stakes; `deck` is the
    floor's height above the trailer's origin, `centre_axles` its axles' z."""
    t = ph["trailer"]
    tw, th = looks["trailer"]
    tl = t["length"]
    b = Builder(shape, paints, index, rest)
    floor = rest + deck
    r = t["radius"]
    if t["kind"] == "semi":
        b.add("Box", "Trailer", [tw, th, tl], [0, floor + th / 2, 0])
        b.add("BoxRoof", "Trim", [tw + 0.02, 0.08, tl + 0.02], [0, floor + th, 0])
        b.add("BoxFloor", "Chassis", [tw + 0.02, 0.16, tl + 0.02], [0, floor, 0])
        # Curtain straps every metre or so, a band of colour low along each side.
        for k in range(1, 9):
            b.pair(f"Strap{k}", "Chassis", [0.03, th - 0.1, 0.05], tw / 2 + 0.01, floor + th / 2, -tl / 2 + k * tl / 9,
                   "Box")
        b.pair("Band", "Paint", [0.03, 0.35, tl * 0.96], tw / 2 + 0.02, floor + 0.45, 0, "Box")
        b.pair("Leg", "Trim", [0.12, deck - 0.1, 0.12], tw / 2 - 0.4, floor / 2 + 0.05, tl / 2 - 2.2, "Box")
        b.pair("SideGuard", "Trim", [0.04, 0.3, tl * 0.35], tw / 2 - 0.05, floor - 0.35, 0.5, "Box")
        b.add("BumperRear", "Chassis", [tw * 0.9, 0.14, 0.14], [0, floor - 0.45, -tl / 2 + 0.1])
        # The doors at the back: their split, the locking bars, and the tail lamps, which glow
        # with the tractor's brakes.
        back = -tl / 2 - 0.01
        b.add("DoorSplit", "Chassis", [0.04, th - 0.2, 0.03], [0, floor + th / 2, back], "Box")
        for k, x in enumerate((-0.6, -0.3, 0.3, 0.6)):
            b.add(f"DoorBar{k}", "Trim", [0.04, th - 0.3, 0.04], [x * tw / 2 * 1.4, floor + th / 2, back - 0.01], "Box")
        b.pair("TailLamp", "TailLamps", [0.3, 0.14, 0.05], tw / 2 - 0.3, floor - 0.2, -tl / 2 + 0.05, "Box")
    else:
        b.add("Beam", "Chassis", [0.5, 0.3, tl], [0, floor - 0.15, 0], "Box")
        b.add("Drawbar", "Chassis", [0.16, 0.16, t["drawbar"] + 0.3], [0, floor - 0.1, tl / 2 + t["drawbar"] / 2],
              "Box")
        for i, z in enumerate((tl / 2 - 0.6, 0.0, -tl / 2 + 0.6)):
            b.add(f"Bunk{i}", "Trailer", [tw, 0.2, 0.26], [0, floor + TRAILER_BUNK - 0.1, z])
            b.pair(f"Stake{i}", "Trailer", [0.12, th - TRAILER_BUNK, 0.12], tw / 2 - 0.06,
                   floor + (th + TRAILER_BUNK) / 2, z)
        b.pair("TailLamp", "TailLamps", [0.3, 0.14, 0.05], tw / 2 - 0.3, floor - 0.1, -tl / 2 - 0.02, "Box")
    for i, z in enumerate(centre_axles):
        b.pair(f"Guard{i}", "Chassis", [tyre_width + 0.1, 0.08, r * 1.7], ph["track"] / 2, 2 * r + 0.12, z)
    return b.parts


# How high a log trailer's bunks stand above its deck: its loads lie on them.
TRAILER_BUNK = 0.35
