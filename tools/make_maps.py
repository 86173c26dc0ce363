#!/usr/bin/env python3
"""Writes the four map scenes and every vehicle's mission list on every map.

A mission list is one shared file that both the garage (names, prices, licence classes) and the
map scene (starting points, waypoints, cargo) include, so the two cannot disagree. The output is
committed; a test checks that it matches this script: after changing it, run
`tools/make_maps.py` and commit the result.

Usage: make_maps.py [PACK_DIR]   (default: content/garage next to this script)
"""
import functools
import json
import math
import pathlib
import random
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_vehicles  # noqa: E402  (the driving vehicles and their touch controls)
import sound_parts  # noqa: E402
import ui_parts  # noqa: E402
from catalogue import CATALOGUE, MAPS, mission_file  # noqa: E402

MISSIONS_PER_LIST = 16
AMBULANCE = 3


def r2(v):
    return round(v, 2)


def smoothstep(a, b, x):
    t = min(1.0, max(0.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def loop_centre_line(corners, step=10.0, arc_step=math.radians(12)):
    """A closed road through corners (x, z, radius): straight between the corners, round arcs
    of the corner's radius at each, sampled about every `step` m and `arc_step` of turn.
    Returns the samples (x, z) in driving order and the smallest radius used."""
    n = len(corners)
    pieces = []  # (tangent in, tangent out, centre, radius, turn) per corner
    for i in range(n):
        px, pz, _ = corners[i - 1]
        cx, cz, radius = corners[i]
        nx, nz, _ = corners[(i + 1) % n]
        a = math.atan2(cx - px, cz - pz)
        b = math.atan2(nx - cx, nz - cz)
        turn = (b - a + math.pi) % (2 * math.pi) - math.pi
        t = radius * math.tan(abs(turn) / 2)
        din = math.hypot(cx - px, cz - pz)
        dout = math.hypot(nx - cx, nz - cz)
        ux, uz = (cx - px) / din, (cz - pz) / din
        vx, vz = (nx - cx) / dout, (nz - cz) / dout
        pieces.append(dict(start=(cx - ux * t, cz - uz * t), end=(cx + vx * t, cz + vz * t), t=t, din=din,
                           dout=dout, a=a, turn=turn, radius=radius))
    for i in range(n):
        # The arcs of two neighbouring corners must not overlap on the straight between them.
        if pieces[i]["t"] + pieces[(i + 1) % n]["t"] > pieces[i]["dout"] + 1e-6:
            raise ValueError(f"corner {i} and {i + 1}: radii too large for the straight between them")
    points = []
    for i in range(n):
        c = pieces[i]
        # The arc of corner i, from its start to its end.
        sx, sz = c["start"]
        heading = c["a"]
        side = 1 if c["turn"] > 0 else -1  # +1 turns right (clockwise seen from above, x east, z north)
        # Centre: to the side of the heading.
        ox = sx + side * math.cos(heading) * c["radius"]
        oz = sz - side * math.sin(heading) * c["radius"]
        steps = max(1, int(math.ceil(abs(c["turn"]) / arc_step)))
        for k in range(steps):
            h = heading + c["turn"] * k / steps
            points.append((ox - side * math.cos(h) * c["radius"], oz + side * math.sin(h) * c["radius"]))
        # The straight to the next corner's arc.
        ex, ez = c["end"]
        nx, nz = pieces[(i + 1) % n]["start"]
        length = math.hypot(nx - ex, nz - ez)
        steps = max(1, int(math.ceil(length / step)))
        for k in range(steps):
            points.append((ex + (nx - ex) * k / steps, ez + (nz - ez) * k / steps))
    # Start half-way along the straight after the first corner: a vehicle placed at the start
    # has room to get going.
    first_arc = max(1, int(math.ceil(abs(pieces[0]["turn"]) / arc_step)))
    ex, ez = pieces[0]["end"]
    nx, nz = pieces[1]["start"]
    first_straight = max(1, int(math.ceil(math.hypot(nx - ex, nz - ez) / step)))
    k = first_arc + first_straight // 2
    return points[k:] + points[:k], min(c["radius"] for c in pieces)


def arc_lengths(points):
    s = [0.0]
    for i in range(1, len(points) + 1):
        a, b = points[i - 1], points[i % len(points)]
        s.append(s[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    return s  # s[len] is the loop's length


def point_at(points, s_list, s):
    """Position (x, z) and heading (rad, from +z towards +x) at arc length s along the loop."""
    total = s_list[-1]
    s %= total
    lo, hi = 0, len(points)
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if s_list[mid] <= s:
            lo = mid
        else:
            hi = mid
    a, b = points[lo], points[(lo + 1) % len(points)]
    f = (s - s_list[lo]) / max(1e-9, s_list[lo + 1] - s_list[lo])
    return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f), math.atan2(b[0] - a[0], b[1] - a[1])


def seg_distance(px, pz, ax, az, bx, bz):
    dx, dz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / max(1e-9, dx * dx + dz * dz)))
    return math.hypot(px - ax - dx * t, pz - az - dz * t)


def ray_hits_box(origin, target, box):
    """Whether the segment origin -> target passes through box (centre, size, yaw in degrees)."""
    (cx, cy, cz), (sx, sy, sz), yaw = box
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

    def local(p):
        x, y, z = p[0] - cx, p[1] - cy, p[2] - cz
        # Undo a rotation by yaw about +y (x' = x cos + z sin ... for the engine's left-handed turn).
        return (x * c - z * s, y, x * s + z * c)
    o, t = local(origin), local(target)
    lo, hi = 0.0, 1.0
    for k, half in enumerate((sx / 2, sy / 2, sz / 2)):
        d = t[k] - o[k]
        if abs(d) < 1e-12:
            if abs(o[k]) > half:
                return False
            continue
        t0, t1 = (-half - o[k]) / d, (half - o[k]) / d
        if t0 > t1:
            t0, t1 = t1, t0
        lo, hi = max(lo, t0), min(hi, t1)
        if lo > hi:
            return False
    return True


# Each map is one closed road (corners with the radius of their bend) over a terrain made of a
# smooth `base` the road follows and a `relief` of hills and valleys that rises away from it.
# Every bend has a radius of at least 30 m, so a 16 m rig with its trailer takes it; the
# generator refuses grades above 10 % (the test-drive slope is 18 %).
HALF = 320.0          # m, the terrain spans -HALF..HALF in x and z
RESOLUTION = 81       # samples a side: 8 m apart
ROAD_WIDTH = 8.0      # m, two lanes of a country road
MAX_GRADE = 0.10
SUN_ROTATION = [48, -35, 0]
SUN_DISTANCE = 3000.0  # m: far enough that its rays are near parallel across the map
DISPLACER_LAYER = 11
SNOW_FRICTION = 0.35   # packed snow (vehicle-classes.md, general figures)
ROAD_FRICTION = 0.8    # ploughed, dry asphalt
# A hollow of fresh loose snow off the road, 1.5 m deep with sides of 14 degrees along it and 17
# across, which a truck rolls into and, on a floor too short for a run-up, cannot climb out of
# even with every axle driven. Its grip stands for loose snow's and for the drag of deep snow
# (vehicle-classes.md, general figures: a truck's traction on packed snow 0.15, deep snow's
# rolling resistance above 0.2), which the wheels do not model per surface: 0.10. The floor is
# long enough for the recovery truck and wide enough for its track; its rear overhang clears
# the side it is pulled out over.
HOLE_FRICTION = 0.10
HOLE_DEPTH = 1.5
HOLE_XS = [-24, -8, -3, 3, 8, 24]    # m across: apron, rim, floor, floor, rim, apron
HOLE_ZS = [-24, -10, -4, 4, 10, 24]  # m along, the way a truck drives in (+z, away from the road)
HOLE_REACH = 24                      # m from its centre to the apron's edge
# Every ambulance leg of a level drains the one patient's life; a list played in one sitting at
# 25 km/h (slower than any player drives a patient) with half as much again for starting and
# slowing must survive it.
PATIENT_SPEED = 25 / 3.6


def hills(x, z, spots):
    return sum(a * math.exp(-((x - hx) ** 2 + (z - hz) ** 2) / (2 * r * r)) for hx, hz, a, r in spots)


def rng_spots(seed, count, amp, radius):
    rnd = random.Random(seed)
    return [(rnd.uniform(-HALF, HALF), rnd.uniform(-HALF, HALF), amp * rnd.uniform(0.4, 1.0) * rnd.choice((1, 1, -0.5)),
             radius * rnd.uniform(0.6, 1.3)) for _ in range(count)]


FARM_SPOTS = rng_spots(11, 26, 9, 45)
PASS_SPOTS = rng_spots(12, 30, 30, 55)
VILLAGE_SPOTS = rng_spots(13, 26, 22, 50)
FIELD_SPOTS = rng_spots(14, 24, 30, 50)


def softplus(x):
    return math.log1p(math.exp(-abs(x))) + max(x, 0)


MAP_SHAPES = [
    # Snowy farmland: long straights between fields, gentle swells, farms and a small town.
    dict(corners=[(-220, -200, 45), (190, -215, 50), (235, 30, 40), (120, 205, 45), (-70, 225, 40), (-235, 110, 50)],
         base=lambda x, z: 3 * math.sin(x / 95) + 2.5 * math.cos(z / 120) + 0.01 * z + 6,
         relief=lambda x, z: hills(x, z, FARM_SPOTS), trees=140, woods=[(-120, 40, 70), (80, 60, 60), (250, -260, 50)],
         palette=["farm", "barn", "silo", "house", "farm", "barn", "house", "depot"], snow=[0.9, 0.93, 0.97, 1]),
    # Uphill pass: the road climbs the west side in bends and comes down the east, under snow
    # galleries near the top, between mountains.
    dict(corners=[(-40, -270, 40), (-200, -250, 45), (-150, -100, 35), (-230, 40, 35), (-160, 200, 40),
                  (-20, 265, 40), (170, 230, 45), (120, 60, 40), (205, -90, 40), (140, -245, 45)],
         base=lambda x, z: 0.068 * (z + 300) + 2 * math.sin(x / 80),
         relief=lambda x, z: hills(x, z, PASS_SPOTS) + 14, trees=170, woods=[(0, -60, 90), (-280, -200, 60)],
         palette=["hut", "house", "depot", "hut", "barn", "house"], snow=[0.92, 0.94, 0.99, 1]),
    # Mountain village: a basin with the village round its square, mountains all round.
    dict(corners=[(-200, -160, 40), (60, -205, 45), (215, -90, 40), (190, 120, 45), (20, 215, 40), (-175, 170, 45),
                  (-120, 20, 35)],
         base=lambda x, z: 0.00011 * (x * x + z * z) + 2,
         relief=lambda x, z: hills(x, z, VILLAGE_SPOTS) + 40 * smoothstep(230, 330, math.hypot(x, z)),
         trees=120, woods=[(260, 250, 60), (-270, -260, 60), (-40, -20, 40)],
         palette=["house", "house", "church", "house", "shop", "house", "barn", "house"], snow=[0.93, 0.94, 0.98, 1]),
    # Mountain to field: bends down from the mountain in the north to straight roads across the
    # fields in the south.
    dict(corners=[(-230, -230, 50), (220, -240, 50), (235, -40, 40), (150, 80, 35), (205, 230, 40), (20, 265, 40),
                  (-60, 120, 35), (-200, 205, 40), (-245, 0, 40)],
         base=lambda x, z: 0.075 * 40 * softplus((z + 40) / 40) + 1,
         relief=lambda x, z: hills(x, z, FIELD_SPOTS) * smoothstep(-80, 200, z) + 45 * smoothstep(150, 320, z),
         trees=150, woods=[(60, 180, 70), (-150, 250, 50)],
         palette=["farm", "barn", "hut", "house", "silo", "depot"], snow=[0.9, 0.93, 0.98, 1]),
]


def sun_forward():
    x, y = math.radians(SUN_ROTATION[0]), math.radians(SUN_ROTATION[1])
    return (math.sin(y) * math.cos(x), -math.sin(x), math.cos(y) * math.cos(x))


def sun_position():
    f = sun_forward()
    return [r2(-f[0] * SUN_DISTANCE), r2(-f[1] * SUN_DISTANCE), r2(-f[2] * SUN_DISTANCE)]


class Plan:
    """One map worked out: the road, the terrain, what stands where, and the missions' places."""

    def __init__(self, m):
        self.m = m
        shape = MAP_SHAPES[m]
        self.shape = shape
        self.base = shape["base"]
        self.points, self.min_radius = loop_centre_line(shape["corners"])
        if self.min_radius < 30:
            raise ValueError(f"map {m}: a bend of {self.min_radius} m radius; trucks with trailers need 30")
        self.s = arc_lengths(self.points)
        self.length = self.s[-1]
        self.check_grades()
        self.boxes = []      # shade-casting boxes (centre, size, yaw) for the heat check
        self.footprints = []  # (x, z, radius) of what stands, for trees
        self.pads = []       # (x, z, half width, half depth, yaw, y) flattened ground
        self.structures = []  # scene objects
        self.sites = []      # (name, kind, s along the road, x, z) of each building: the places work comes from
        self.rnd = random.Random(100 + m)
        self.place_corridor()
        self.hospital = self.place_hospital(0.8 * self.length)
        self.patient_spots = [self.hospital - d for d in (200, 280, 360, 440)]
        self.place_sites()
        self.place_snow_holes()
        self.place_bridge(0.85 * self.length)
        self.heights, self.height_min, self.height_max = self.terrain()

    # -- the road --------------------------------------------------------------------------
    def at(self, s):
        (x, z), h = point_at(self.points, self.s, s)
        return x, z, h

    def road_y(self, x, z):
        return self.base(x, z)

    def check_grades(self):
        n = len(self.points)
        for i in range(n):
            (ax, az), (bx, bz) = self.points[i], self.points[(i + 1) % n]
            run = math.hypot(bx - ax, bz - az)
            grade = abs(self.base(bx, bz) - self.base(ax, az)) / max(run, 1e-9)
            if grade > MAX_GRADE:
                raise ValueError(f"map {self.m}: the road climbs {grade:.1%} near ({ax:.0f}, {az:.0f})")

    def straight(self, s0, s1, tolerance=1.0):
        """Whether the road runs straight (within tolerance m of its chord) from s0 to s1."""
        x0, z0, _ = self.at(s0)
        x1, z1, _ = self.at(s1)
        s = s0
        while s < s1:
            x, z, _ = self.at(s)
            if seg_distance(x, z, x0, z0, x1, z1) > tolerance:
                return False
            s += 4
        return True

    def side_point(self, s, offset):
        """A point offset m to the right of the road (negative: left) and the road's heading."""
        x, z, h = self.at(s)
        return x + math.cos(h) * offset, z - math.sin(h) * offset, h

    def clear_of_road(self, x, z, radius):
        n = len(self.points)
        for i in range(n):
            (ax, az), (bx, bz) = self.points[i], self.points[(i + 1) % n]
            if seg_distance(x, z, ax, az, bx, bz) < radius + ROAD_WIDTH / 2 + 2:
                return False
        return True

    # -- what stands beside and over the road ----------------------------------------------
    def sun_side(self, heading):
        """+1 when the sun shines from the right of a road with this heading, else -1."""
        f = sun_forward()
        rx, rz = math.cos(heading), -math.sin(heading)
        return 1 if -(f[0] * rx + f[2] * rz) > 0 else -1

    def cover(self, name, s0, s1, colour, roof_colour):
        """A covered stretch of road from s0 to s1: a roof with a wall on the sun's side and
        posts on the other, high enough for every truck; it shades what drives under it."""
        x0, z0, _ = self.at(s0)
        x1, z1, _ = self.at(s1)
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        heading = math.atan2(x1 - x0, z1 - z0)
        yaw = math.degrees(heading)
        length = math.hypot(x1 - x0, z1 - z0)
        y = max(self.road_y(x0, z0), self.road_y(x1, z1))
        lo = min(self.road_y(x0, z0), self.road_y(x1, z1))
        side = self.sun_side(heading)
        rx, rz = math.cos(heading), -math.sin(heading)
        roof_h = y + 6.5
        wall_h = roof_h - lo + 1
        parts = []
        wall_x = 7.2 * side
        roof = ((cx, roof_h, cz), (15, 0.5, length), yaw)
        wall = ((cx + rx * wall_x, lo - 1 + wall_h / 2, cz + rz * wall_x), (0.6, wall_h, length), yaw)
        self.boxes += [roof, wall]
        for part_name, local_x, (c, size, _), col in (("Roof", 0, roof, roof_colour), ("Wall", wall_x, wall, colour)):
            parts.append({"name": part_name, "position": [r2(local_x), r2(c[1]), 0],
                          "components": [{"type": "BoxCollider", "size": [r2(v) for v in size]},
                                         {"type": "ShapeRenderer", "size": [r2(v) for v in size], "color": col}]})
        posts = int(length // 9) + 1
        for k in range(posts):
            along = -length / 2 + length * k / max(1, posts - 1)
            parts.append({"name": f"Post{k}", "position": [r2(-7.2 * side), r2((lo + roof_h) / 2 - 0.5), r2(along)],
                          "components": [{"type": "BoxCollider", "size": [0.5, r2(roof_h - lo + 1), 0.5]},
                                         {"type": "ShapeRenderer", "size": [0.5, r2(roof_h - lo + 1), 0.5],
                                          "color": colour}]})
        self.footprints.append((cx, cz, length / 2 + 6))
        self.structures.append({"name": name, "position": [r2(cx), 0, r2(cz)], "rotation": [0, r2(yaw), 0],
                                "children": parts})

    def place_corridor(self):
        """Shade for the heat loads: covered stretches along about 500 m of road, with never
        more than about 110 m of sunlit road between two of them."""
        kinds = [("Gallery", [0.62, 0.62, 0.64, 1], [0.5, 0.5, 0.52, 1]),
                 ("Shed", [0.42, 0.28, 0.18, 1], [0.32, 0.2, 0.14, 1])]
        colour, roof = kinds[0 if self.m in (1, 2) else 1][1:]
        name = kinds[0 if self.m in (1, 2) else 1][0]
        start = 0.08 * self.length
        s, covers = start, []
        while s < start + 520 and len(covers) < 6:
            if self.straight(s, s + 48):
                covers.append((s, s + 48))
                s += 48 + 100
            else:
                s += 6
        if len(covers) < 3:
            raise ValueError(f"map {self.m}: the heat run finds only {len(covers)} straight stretches to cover")
        for k, (a, b) in enumerate(covers):
            self.cover(f"{name}{k}", a, b, colour, roof)
        self.covers = covers
        # Loading in the first covered stretch, unloading in the last: the run between them.
        self.heat_load = covers[0][0] + 24
        self.heat_unload = covers[-1][0] + 24
        self.check_heat_run()

    def shaded(self, x, y, z):
        sun = sun_position()
        return any(ray_hits_box(sun, (x, y + 2.5, z), box) for box in self.boxes)

    def check_heat_run(self):
        """The heat load at 25 km/h from the loading to the unloading point: sunlight fills the
        risk in 60 s and shade drains it in 30 s; it must stay well short of failing."""
        speed, step, risk, worst = 25 / 3.6, 2.0, 0.0, 0.0
        s = self.heat_load
        while s < self.heat_unload:
            x, z, _ = self.at(s)
            dt = step / speed
            risk += -dt / 30 if self.shaded(x, self.road_y(x, z), z) else dt / 60
            risk = min(1.0, max(0.0, risk))
            worst = max(worst, risk)
            s += step
        if worst > 0.6:
            raise ValueError(f"map {self.m}: the heat run reaches {worst:.0%} of its limit")
        self.heat_worst = worst

    def building(self, name, kind, s, side, extra_offset=0.0):
        """A building beside the road at s, facing it, on flattened ground."""
        size = {"house": (9, 6, 11), "barn": (14, 8, 20), "silo": (7, 12, 7), "farm": (12, 7, 14),
                "depot": (18, 7, 14), "hut": (6, 4, 7), "church": (10, 9, 18), "shop": (12, 6, 10),
                "hospital": (30, 11, 16)}[kind]
        w, h, d = size
        radius = math.hypot(w, d) / 2
        offset = ROAD_WIDTH / 2 + 3 + max(radius, d / 2 + 5) + extra_offset
        x, z, heading = self.side_point(s, offset * side)
        if not self.clear_of_road(x, z, radius) or abs(x) > HALF - 40 or abs(z) > HALF - 40:
            return None
        if any(math.hypot(x - fx, z - fz) < fr + radius + 2 for fx, fz, fr in self.footprints):
            return None
        y = self.road_y(*self.side_point(s, (ROAD_WIDTH / 2 + 2) * side)[:2])
        yaw = math.degrees(heading) + (90 if side > 0 else -90)  # the front faces the road
        self.pads.append((x, z, w / 2 + 4, d / 2 + 4, yaw, y))
        self.footprints.append((x, z, radius + 2))
        self.structures.append(building_object(name, kind, (x, y, z), yaw, size, self.m))
        self.sites.append((name, kind, s, x, z))
        return x, z

    def place_hospital(self, s):
        for k in range(60):
            if self.building("Hospital", "hospital", s + 6 * k, 1):
                return s + 6 * k
        raise ValueError(f"map {self.m}: no room for the hospital")

    def place_sites(self):
        palette = self.shape["palette"]
        s, k = 30.0, 0
        while s < self.length - 40:
            if self.building(f"{palette[k % len(palette)].capitalize()}{k}", palette[k % len(palette)], s,
                             1 if k % 2 == 0 else -1, extra_offset=self.rnd.uniform(0, 10)):
                k += 1
            s += self.rnd.uniform(45, 85)
        # The snowy yards the tracks will show in: flat fields of deep snow beside the road.
        self.snow_fields = []
        for frac in (0.05, 0.4, 0.7):
            for tries in range(30):
                ss = frac * self.length + 9 * tries
                x, z, heading = self.side_point(ss, -(ROAD_WIDTH / 2 + 24))
                if self.clear_of_road(x, z, 22) and all(math.hypot(x - fx, z - fz) > fr + 22
                                                        for fx, fz, fr in self.footprints):
                    y = self.road_y(x, z)
                    yaw = math.degrees(heading)
                    self.pads.append((x, z, 20, 20, yaw, y - 0.05))
                    self.footprints.append((x, z, 20))
                    self.snow_fields.append((x, y, z, yaw))
                    break

    def place_snow_holes(self):
        """Beyond each snow field, away from the road: a snow hole a truck gets stuck in, with a
        tree on the field's side of it for the winch. The ground under the hole is dug deep and
        the hole's own surface, with a flat apron over the dug ground's edges, is the ground."""
        self.snow_holes = []
        for x, y, z, yaw in self.snow_fields:
            h = math.radians(yaw)
            away = (-math.cos(h), math.sin(h))  # the field lies left of the road: further left
            # Away from the road first, then round about, nearest first.
            turns = [math.atan2(away[0], away[1]) + math.radians(t) for t in (0, 30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180)]
            spots = [(x + math.sin(t) * d, z + math.cos(t) * d) for d in range(46, 110, 8) for t in turns]
            for hx, hz in spots:
                if (max(abs(hx), abs(hz)) < HALF - 100 and self.clear_of_road(hx, hz, HOLE_REACH + 8) and
                        all(math.hypot(hx - fx, hz - fz) > fr + HOLE_REACH + 8 for fx, fz, fr in self.footprints)):
                    break
            else:
                continue
            hole_yaw = math.degrees(math.atan2(hx - x, hz - z))  # its +z points away from the field
            # Flat at the field's level around it, dug deep under it.
            self.pads.append((hx, hz, HOLE_REACH + 8, HOLE_REACH + 8, hole_yaw, y - 0.05))
            self.pads.append((hx, hz, 10, 12, hole_yaw, y - HOLE_DEPTH - 2.5))
            self.footprints.append((hx, hz, HOLE_REACH + 8))
            a = math.radians(hole_yaw)
            fwd, right = (math.sin(a), math.cos(a)), (math.cos(a), -math.sin(a))
            tx, tz = hx - fwd[0] * 17 + right[0] * 4, hz - fwd[1] * 17 + right[1] * 4
            self.snow_holes.append(dict(x=hx, y=y, z=hz, yaw=hole_yaw, tree=(tx, tz)))
        if not self.snow_holes:
            raise ValueError(f"map {self.m}: no room for a snow hole beside any snow field")

    def place_bridge(self, s):
        """A footbridge over the road: two towers and a deck."""
        for k in range(40):
            ss = s + 5 * k
            if not self.straight(ss - 10, ss + 10):
                continue
            x, z, heading = self.at(ss)
            y = self.road_y(x, z)
            yaw = math.degrees(heading)  # the deck spans across the road (local x)
            col, deck = [0.55, 0.52, 0.5, 1], [0.4, 0.38, 0.36, 1]
            parts = [{"name": "Deck", "position": [0, r2(y + 6.8), 0],
                      "components": [{"type": "BoxCollider", "size": [26, 0.6, 3.5]},
                                     {"type": "ShapeRenderer", "size": [26, 0.6, 3.5], "color": deck}]}]
            for name, dx in (("TowerLeft", -11), ("TowerRight", 11)):
                parts.append({"name": name, "position": [dx, r2(y + 3.2), 0],
                              "components": [{"type": "BoxCollider", "size": [3, 8, 3.5]},
                                             {"type": "ShapeRenderer", "size": [3, 8, 3.5], "color": col}]})
            self.structures.append({"name": "Footbridge", "position": [r2(x), 0, r2(z)], "rotation": [0, r2(yaw), 0],
                                    "children": parts})
            self.footprints.append((x, z, 15))
            self.boxes.append(((x, y + 6.8, z), (26, 0.6, 3.5), yaw))
            return

    # -- the terrain ------------------------------------------------------------------------
    def terrain(self):
        n = RESOLUTION
        step = 2 * HALF / (n - 1)
        dist = [[1e9] * n for _ in range(n)]
        pts = self.points
        for i in range(len(pts)):
            (ax, az), (bx, bz) = pts[i], pts[(i + 1) % len(pts)]
            reach = 60
            c0 = max(0, int((min(ax, bx) - reach + HALF) / step))
            c1 = min(n - 1, int((max(ax, bx) + reach + HALF) / step) + 1)
            r0 = max(0, int((min(az, bz) - reach + HALF) / step))
            r1 = min(n - 1, int((max(az, bz) + reach + HALF) / step) + 1)
            for r in range(r0, r1 + 1):
                z = -HALF + r * step
                row = dist[r]
                for c in range(c0, c1 + 1):
                    d = seg_distance(-HALF + c * step, z, ax, az, bx, bz)
                    if d < row[c]:
                        row[c] = d
        relief = self.shape["relief"]
        heights = []
        for r in range(n):
            z = -HALF + r * step
            for c in range(n):
                x = -HALF + c * step
                d = dist[r][c]
                h = self.base(x, z) + relief(x, z) * smoothstep(16, 55, d)
                for px, pz, hw, hd, yaw, py in self.pads:
                    a = math.radians(yaw)
                    lx = (x - px) * math.cos(a) - (z - pz) * math.sin(a)
                    lz = (x - px) * math.sin(a) + (z - pz) * math.cos(a)
                    out = max(abs(lx) - hw, abs(lz) - hd, 0)
                    if out < 12:
                        h += (py - 0.12 - h) * (1 - smoothstep(0, 12, out))
                # The road's bed, 30 cm under its surface, wins over any flattened yard.
                band = 1 - smoothstep(13, 18, d)
                h += (self.base(x, z) - 0.3 - h) * band
                edge = max(abs(x), abs(z))
                h += 30 * smoothstep(HALF - 70, HALF, edge) * smoothstep(16, 55, d)
                heights.append(h)
        lo, hi = min(heights), max(heights)
        return heights, lo, hi

    def ground_y(self, x, z):
        n = RESOLUTION
        step = 2 * HALF / (n - 1)
        fx = min(n - 1.001, max(0.0, (x + HALF) / step))
        fz = min(n - 1.001, max(0.0, (z + HALF) / step))
        c, r = int(fx), int(fz)
        tx, tz = fx - c, fz - r
        h = self.heights
        a = h[r * n + c] * (1 - tx) + h[r * n + c + 1] * tx
        b = h[(r + 1) * n + c] * (1 - tx) + h[(r + 1) * n + c + 1] * tx
        return a * (1 - tz) + b * tz


WALLS = {0: [[0.62, 0.2, 0.16, 1], [0.85, 0.8, 0.68, 1], [0.55, 0.4, 0.28, 1]],
         1: [[0.5, 0.36, 0.24, 1], [0.72, 0.7, 0.66, 1], [0.45, 0.3, 0.2, 1]],
         2: [[0.9, 0.86, 0.76, 1], [0.62, 0.44, 0.3, 1], [0.8, 0.7, 0.55, 1]],
         3: [[0.6, 0.22, 0.18, 1], [0.78, 0.74, 0.64, 1], [0.5, 0.36, 0.26, 1]]}
ROOF = [0.28, 0.2, 0.18, 1]
SNOW_ROOF = [0.94, 0.96, 1, 1]
WINDOW = [1.0, 0.82, 0.45, 1]  # warm light from inside


def shape(name, size, pos, colour, kind="Box", rotation=None):
    c = {"type": "ShapeRenderer", "size": [r2(v) for v in size], "color": colour}
    if kind != "Box":
        c["shape"] = kind
    o = {"name": name, "position": [r2(v) for v in pos], "components": [c]}
    if rotation:
        o["rotation"] = rotation
    return o


def building_object(name, kind, pos, yaw, size, m):
    """A building, its front (local -z... +z faces the road) lit windows, a snowy roof."""
    w, h, d = size
    walls = WALLS[m]
    colour = walls[hash_name(name) % len(walls)]
    parts = [shape("Walls", (w, h, d), (0, h / 2, 0), colour)]
    if kind == "silo":
        parts = [shape("Walls", (h, w, w), (0, h / 2, 0), [0.72, 0.74, 0.76, 1], "Cylinder", [0, 0, 90]),
                 shape("Cap", (w * 1.05, w * 0.4, w * 1.05), (0, h + 0.2, 0), SNOW_ROOF, "Sphere")]
    elif kind == "hospital":
        parts = [shape("Walls", (w, h, d), (0, h / 2, 0), [0.93, 0.94, 0.96, 1]),
                 shape("Roof", (w + 1, 0.6, d + 1), (0, h + 0.3, 0), SNOW_ROOF),
                 shape("CrossUp", (1.2, 4, 0.3), (0, h - 3, d / 2 + 0.15), [0.85, 0.1, 0.1, 1]),
                 shape("CrossAcross", (4, 1.2, 0.3), (0, h - 3, d / 2 + 0.15), [0.85, 0.1, 0.1, 1]),
                 shape("Windows", (w - 4, 1.4, 0.2), (0, h / 2 - 1, d / 2 + 0.1), WINDOW),
                 shape("Canopy", (10, 0.4, 5), (0, 4, d / 2 + 2.5), [0.75, 0.1, 0.1, 1])]
    else:
        # A pitched roof: two slabs meeting over the ridge, along the building's depth.
        pitch = 30 if kind != "hut" else 35
        half = w / 2 / math.cos(math.radians(pitch)) + 0.4
        rise = (w / 2) * math.tan(math.radians(pitch))
        for side, label in ((-1, "RoofLeft"), (1, "RoofRight")):
            parts.append(shape(label, (half, 0.4, d + 1), (side * w / 4, h + rise / 2, 0), SNOW_ROOF,
                               rotation=[0, 0, -side * pitch]))
        parts.append(shape("Windows", (w * 0.7, 1.2, 0.2), (0, h * 0.55, d / 2 + 0.1), WINDOW))
        if kind == "church":
            parts.append(shape("Tower", (4, h + 10, 4), (0, (h + 10) / 2, -d / 2 + 2), colour))
            parts.append(shape("Spire", (3, 5, 3), (0, h + 12, -d / 2 + 2), ROOF, "Sphere"))
        if kind in ("barn", "farm"):
            parts.append(shape("Door", (w * 0.5, h * 0.7, 0.2), (0, h * 0.35, d / 2 + 0.1), [0.3, 0.2, 0.14, 1]))
    return {"name": name, "position": [r2(pos[0]), r2(pos[1]), r2(pos[2])], "rotation": [0, r2(yaw), 0],
            "components": [{"type": "BoxCollider", "size": [r2(w), r2(h), r2(d)], "center": [0, r2(h / 2), 0]}],
            "children": parts}


def hash_name(name):
    return sum(ord(c) * (i + 1) for i, c in enumerate(name))


def tree_objects(plan):
    """Pines tagged "Tree" (the hook holds onto their trunks), in woods and scattered."""
    rnd = random.Random(500 + plan.m)
    trees, tries = [], 0
    woods = plan.shape["woods"]
    while len(trees) < plan.shape["trees"] and tries < 20000:
        tries += 1
        if woods and rnd.random() < 0.6:
            cx, cz, r = rnd.choice(woods)
            a, d = rnd.uniform(0, 2 * math.pi), r * math.sqrt(rnd.random())
            x, z = cx + d * math.cos(a), cz + d * math.sin(a)
        else:
            x, z = rnd.uniform(-HALF + 30, HALF - 30), rnd.uniform(-HALF + 30, HALF - 30)
        if abs(x) > HALF - 30 or abs(z) > HALF - 30 or not plan.clear_of_road(x, z, 5):
            continue
        if any(math.hypot(x - fx, z - fz) < fr + 3 for fx, fz, fr in plan.footprints):
            continue
        if any(math.hypot(x - tx, z - tz) < 4.5 for tx, tz in trees):
            continue
        trees.append((x, z))
    out = []
    for k, (x, z) in enumerate(trees):
        scale = r2(rnd.uniform(0.8, 1.5))
        out.append({"name": "Tree", "tag": "Tree", "position": [r2(x), r2(plan.ground_y(x, z) - 0.2), r2(z)],
                    "rotation": [0, round(rnd.uniform(0, 360)), 0], "scale": [scale, scale, scale],
                    "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 4, "center": [0, 2, 0]},
                                   {"type": "MeshRenderer", "mesh": "PineTree", "material": "VertexColour"}]})
    return out


def hole_height(x, z):
    """m below the surrounding snow at (x, z) in a snow hole's own space."""
    def share(v, floor, rim):
        return min(1.0, max(0.0, (rim - abs(v)) / (rim - floor)))
    return -HOLE_DEPTH * min(share(x, HOLE_XS[3], HOLE_XS[4]), share(z, HOLE_ZS[3], HOLE_ZS[4]))


def hole_grid():
    """The hole's surface: vertices (hole space), triangles, texture coordinates and normals."""
    verts, uv, tris = [], [], []
    for z in HOLE_ZS:
        for x in HOLE_XS:
            verts.append([x, r2(hole_height(x, z)), z])
            uv.append([r2(x / (2 * HOLE_REACH) + 0.5), r2(z / (2 * HOLE_REACH) + 0.5)])
    n = len(HOLE_XS)
    for j in range(len(HOLE_ZS) - 1):
        for i in range(n - 1):
            a, b, c, d = j * n + i, j * n + i + 1, (j + 1) * n + i + 1, (j + 1) * n + i
            tris += [a, c, b, a, d, c]
    normals = []
    for j, z in enumerate(HOLE_ZS):
        for i, x in enumerate(HOLE_XS):
            e = 0.5
            gx = (hole_height(x + e, z) - hole_height(x - e, z)) / (2 * e)
            gz = (hole_height(x, z + e) - hole_height(x, z - e)) / (2 * e)
            ln = math.sqrt(gx * gx + 1 + gz * gz)
            normals.append([round(-gx / ln, 3), round(1 / ln, 3), round(-gz / ln, 3)])
    return verts, tris, uv, normals


def snow_hole_mesh():
    verts, tris, uv, normals = hole_grid()
    return {"positions": verts, "normals": normals, "uvs": uv, "triangles": tris}


def snow_hole_objects(plan):
    """The snow holes as snow surfaces of their own, and their trees."""
    verts, tris, uv, _ = hole_grid()
    holes, trees = [], []
    for k, hole in enumerate(plan.snow_holes):
        a = math.radians(hole["yaw"])
        for vx, vy, vz in verts:
            wx = hole["x"] + vx * math.cos(a) + vz * math.sin(a)
            wz = hole["z"] - vx * math.sin(a) + vz * math.cos(a)
            if plan.ground_y(wx, wz) > hole["y"] + vy - 0.02:
                raise ValueError(f"map {plan.m}: the ground stands through snow hole {k} at ({wx:.1f}, {wz:.1f})")
        holes.append({"name": f"SnowHole{k}", "tag": "Displacer", "layer": DISPLACER_LAYER,
                      "position": [r2(hole["x"]), r2(hole["y"] + 0.02), r2(hole["z"])], "rotation": [0, r2(hole["yaw"]), 0],
                      "components": [
                          {"type": "MeshCollider", "friction": HOLE_FRICTION, "vertices": verts, "triangles": tris,
                           "uv": uv},
                          {"type": "MeshRenderer", "mesh": "SnowHole", "material": "SnowSurface"}]})
        tx, tz = hole["tree"]
        trees.append({"name": f"HoleTree{k}", "tag": "Tree", "position": [r2(tx), r2(hole["y"] - 0.2), r2(tz)],
                      "rotation": [0, 40 * k, 0], "scale": [1.2, 1.2, 1.2],
                      "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 4, "center": [0, 2, 0]},
                                     {"type": "MeshRenderer", "mesh": "PineTree", "material": "VertexColour"}]})
    return holes, trees


def pine_mesh():
    """A low-poly pine: a six-sided trunk and three snowy cones, flat-shaded (m, 7.5 m tall)."""
    pos, nrm, col, tri = [], [], [], []

    def face(a, b, c, colour):
        ux, uy, uz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        vx, vy, vz = c[0] - a[0], c[1] - a[1], c[2] - a[2]
        n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
        ln = math.sqrt(sum(v * v for v in n)) or 1
        # Wound so that the normal points out, in the engine's left-handed space.
        base = len(pos)
        for p in (a, b, c):
            pos.append([round(v, 3) for v in p])
            nrm.append([round(-v / ln, 3) for v in n])
            col.append(colour)
        tri.extend([base, base + 1, base + 2])
    sides = 6
    ring = [(math.cos(2 * math.pi * k / sides), math.sin(2 * math.pi * k / sides)) for k in range(sides)]
    bark, needles, snow = [0.36, 0.25, 0.17, 1], [0.12, 0.3, 0.2, 1], [0.92, 0.95, 1, 1]
    for k in range(sides):
        (ax, az), (bx, bz) = ring[k], ring[(k + 1) % sides]
        r = 0.25
        p0, p1 = (ax * r, 0, az * r), (bx * r, 0, bz * r)
        p2, p3 = (bx * r, 2, bz * r), (ax * r, 2, az * r)
        face(p0, p2, p1, bark)
        face(p0, p3, p2, bark)
    for y0, radius, height in ((1.4, 2.2, 3.0), (3.0, 1.7, 2.6), (4.5, 1.1, 3.0)):
        tip = (0, y0 + height, 0)
        for k in range(sides):
            (ax, az), (bx, bz) = ring[k], ring[(k + 1) % sides]
            a, b = (ax * radius, y0, az * radius), (bx * radius, y0, bz * radius)
            face(a, tip, b, needles if k % 2 else snow)
            face(a, b, (0, y0, 0), needles)
    return {"positions": pos, "normals": nrm, "colors": col, "triangles": tri}


def road_meshes(plan):
    """The road as a ribbon 3 cm over the flattened ground, its dashed centre line, and the same
    ribbon as the wheels' collider (positions, triangles)."""
    pts, n, hw = plan.points, len(plan.points), ROAD_WIDTH / 2
    pos, tri, uvs = [], [], []
    dash_pos, dash_tri = [], []
    for i in range(n):
        (px, pz), (nx, nz) = pts[i - 1], pts[(i + 1) % n]
        x, z = pts[i]
        h = math.atan2(nx - px, nz - pz)
        rx, rz = math.cos(h), -math.sin(h)
        for side in (-1, 1):
            vx, vz = x + rx * hw * side, z + rz * hw * side
            pos.append([r2(vx), r2(plan.road_y(vx, vz) + 0.03), r2(vz)])
            uvs.append([0 if side < 0 else 1, round(plan.s[i] / ROAD_WIDTH, 2)])
        a, b = 2 * i, 2 * ((i + 1) % n)
        tri += [a, b, a + 1, a + 1, b, b + 1]
        # A 3 m dash every sample along the centre.
        fx, fz = math.sin(h), math.cos(h)
        base = len(dash_pos)
        for along, side in ((-1.5, -1), (-1.5, 1), (1.5, -1), (1.5, 1)):
            vx, vz = x + fx * along + rx * 0.12 * side, z + fz * along + rz * 0.12 * side
            dash_pos.append([r2(vx), r2(plan.road_y(vx, vz) + 0.06), r2(vz)])
        dash_tri += [base, base + 2, base + 1, base + 1, base + 2, base + 3]
    return ({"positions": pos, "uvs": uvs, "triangles": tri}, {"positions": dash_pos, "triangles": dash_tri})


# The level: outcome, markers, carrying rules, weather.
LEVEL_BG = [0.06, 0.09, 0.14, 0.94]
BANNER_COLOUR = [0.08, 0.12, 0.2, 0.85]
BANNER_TEXT = [1, 0.92, 0.55, 1]


RECOVERY = next(i for i, ph in enumerate(make_vehicles.PHYSICS) if ph.get("crane"))
PHYSICS_STEP = 0.02  # s
# A light wrecker's winch (vehicle-classes.md, recovery truck): 2 x 8,000 lb (36 kN) winches, the
# class's minimum single-line pull 39 kN: 37 kN at full slider. Slack is wound at the light-line
# speed of a hydraulic wrecker, 40 m/min, and 30 m of its 30-60 m of cable are let out.
WINCH_PULL = 37000
WINCH_LINE_SPEED = 40 / 60
ROPE_LIMIT = 30


def crane_physc():
    """The winch controller on "GameEngine", on the recovery truck's crane and hook. Its pull is
    given per kg of the truck and per second of frame time, and reaches the truck at each physics
    step: the force per step is the pull."""
    v = f"Spawner/Vehicle{RECOVERY}"
    mass = make_vehicles.PHYSICS[RECOVERY]["mass"]
    p = "Canvas/HookPrompts"
    return {"type": "CranePhysc", "_Hook": f"{v}/CraneOrigin/Hook:Rigidbody", "Origin": f"{v}/CraneOrigin",
            "HoldPoint": f"{PROBE}/HoldPoint", "_grapling": f"{v}/Body/Cable:GrapplingHook",
            "_hookray": f"{PROBE}:HookRay", "CranePower": round(WINCH_LINE_SPEED, 3),
            "_enginePower": round(WINCH_PULL / (mass * PHYSICS_STEP), 1), "HookUI": "Canvas/HookUI",
            "_hookSlider": "Canvas/HookUI/Slider:Slider",
            "gad": [p, f"{p}/Take", f"{p}/HookOn", f"{p}/Release", f"{p}/Drop"], "ropeLimit": ROPE_LIMIT,
            "engineSounds": ["WinchMotor", "WinchMotor"], "whoosSounds": ["HookClank", "CableWhoosh1", "CableWhoosh2"]}


def winch_boarding(components):
    """Getting in rests the recovery truck's cable when its hook is home, getting out wakes it."""
    for c in components:
        if c["type"] == "ToggleCarPlayer":
            c.update(_crane="GameEngine:CranePhysc", RopePhys=f"Spawner/Vehicle{RECOVERY}/Body/Cable")


PROBE = "Player/Head/HookProbe"


def hook_probe(player):
    """What the player on foot looks at the hook and trees with, and holds the hook by: on the
    walker's eye, so it looks where the player looks and sleeps while the player drives."""
    head = next(c for c in player["children"] if c["name"] == "Head")
    head.setdefault("children", []).append(
        {"name": "HookProbe", "components": [{"type": "HookRay", "layer": -1}],
         "children": [{"name": "HoldPoint", "position": [0.3, -0.35, 0.7]}]})
    return player


def winch_canvas():
    """The hook's prompts (the panel, then take, hook on, release and drop) and the winch panel
    with its slider."""
    g = ui_parts
    cp = "GameEngine:CranePhysc"

    def prompt(name, label, op, colour):
        return g.button(name, label, [0, 0], [680, 120], [g.call(cp, op)], colour=colour, font=40, active=False)
    prompts = g.image("HookPrompts", [0, 330], [740, 150], g.PANEL, anchor=(0.5, 0), active=False, children=[
        prompt("Take", "TAKE THE HOOK", "GrabHook", g.GO), prompt("HookOn", "HOOK ON THE TREE", "AttachDetach", g.GO),
        prompt("Release", "RELEASE THE HOOK", "ReleaseHook", g.WARN),
        prompt("Drop", "DROP THE HOOK", "ReleaseHook", g.WARN)])
    slider = g.image("Slider", [0, -25], [580, 80], [0.05, 0.06, 0.08, 1], raycast=True, extra=[
        {"type": "Slider", "fillRect": "Canvas/HookUI/Slider/Fill", "handleRect": "Canvas/HookUI/Slider/Handle"}],
        children=[
            {"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "size": [0, 0]},
             "components": [{"type": "Image", "color": [0.95, 0.7, 0.15, 1], "raycastTarget": False}]},
            {"name": "Handle", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "size": [56, 20]},
             "components": [{"type": "Image", "color": [0.93, 0.96, 1, 1], "raycastTarget": False}]}])
    # On the left, above the steering buttons: clear of the truck in the view and the pedals.
    panel = g.image("HookUI", [360, -70], [640, 190], g.PANEL, anchor=(0, 0.5), active=False, children=[
        g.text("Label", "WINCH: SLIDE TO WIND IN", [0, 55], [620, 50], font=32), slider])
    return [prompts, panel]


def level_canvas(title):
    """The driving controls of every vehicle scene, and the level's own screens: the mission
    banner and the target icon's resting point, the title and description labels, the
    carrying gauges, the results (win) layer, the fail layer and the no-more-missions notice."""
    g = ui_parts
    canvas = make_vehicles.canvas()
    for c in canvas["children"]:
        if c.get("name") == "Title":
            c["components"][0]["text"] = title
    ge = "GameEngine:GameEngine"
    banner = g.image("Banner", [0, -250], [1100, 96], BANNER_COLOUR, anchor=(0.5, 1), children=[
        {"name": "Strip", "rect": g.rect([0, -44], [1100, 8]),
         "components": [{"type": "RawImage", "color": BANNER_COLOUR, "raycastTarget": False}]},
        g.text("Text", "", [0, 4], [1080, 80], font=46, colour=BANNER_TEXT)])
    # What to do now, in one line under the top edge: it stays while the banner fades.
    objective = g.image("Objective", [0, -126], [840, 54], g.PANEL, anchor=(0.5, 1), radius=g.BUTTON_RADIUS, active=False,
                        children=[g.text("Text", "", [0, 0], [810, 54], font=32)])
    icon_rest = {"name": "IconRest", "rect": g.rect([0, -380], [10, 10], anchor=(0.5, 1))}
    header = g.text("QuestHeader", "", [0, 250], [1500, 90], font=64)
    header["components"].append({"type": "QuestTexts", "enabled": False, "_text": "Canvas/QuestHeader:Text"})
    desc = g.text("QuestDesc", "", [0, 170], [1500, 60], font=36)
    desc["components"].append({"type": "QuestTexts", "enabled": False, "_text": "Canvas/QuestDesc:Text"})
    bar = g.image("Bar", [0, 0], [400, 30], [0.95, 0.45, 0.15, 1])
    bar["components"][0].update(imageType="Filled", fillMethod="Horizontal", fillOrigin=0)
    gauges = {"name": "Gauges", "rect": g.rect([300, -250], [460, 200], anchor=(0, 1)), "children": [
        g.image("BarFrame", [0, -60], [420, 46], [0.1, 0.1, 0.12, 0.85], active=False, children=[bar]),
        g.image("SpeedSign", [-170, 20], [90, 90], [0.85, 0.12, 0.1, 1], active=False, children=[
            g.image("Inner", [0, 0], [70, 70], [1, 1, 1, 1]),
            g.text("Limit", str(SPEED_LIMIT), [0, 0], [70, 70], font=36, colour=[0.1, 0.1, 0.1, 1]),
            g.text("Label", "FRAGILE", [210, 0], [300, 50], font=30, colour=[1, 0.8, 0.5, 1]),
            # The needle's travel stands for three times the limit.
            g.image("Scale", [170, -125], [420, 12], [1, 1, 1, 0.3], children=[
                g.image("Needle", [0, 0], [8, 26], [1, 1, 1, 1], anchor=(0, 0.5))])]),
        g.text("PatientLife", "PATIENT", [40, 20], [300, 50], font=34, colour=[1, 0.5, 0.5, 1], active=False),
        g.text("Heat", "KEEP IN THE SHADE", [60, 20], [340, 50], font=28, colour=[1, 0.7, 0.3, 1], active=False)]}
    # The heat icon shows with the heat display: green in shade, red in the sun.
    gauges["children"][-1]["children"] = [g.image("HeatIcon", [-230, 0], [60, 60], [0.3, 0.8, 0.35, 1])]

    def stat(name, label, y):
        return {"name": f"{name}Row", "active": False, "rect": g.rect([0, y], [900, 60]), "children": [
            g.text("Label", label, [-200, 0], [400, 60], font=36, colour=g.DIM),
            g.text(name, "", [200, 0], [400, 60], font=40)]}
    win = g.image("WinLayer", [0, 0], [1920, 1080], [0.02, 0.04, 0.08, 0.7], active=False, raycast=True, children=[
        g.image("Panel", [0, 0], [1100, 760], LEVEL_BG, radius=g.PANEL_RADIUS, children=[
            g.text("Title", "MISSION COMPLETE", [0, 310], [1000, 90], font=64, colour=[0.5, 1, 0.6, 1]),
            g.image("Glow", [-400, 310], [160, 100], [1, 1, 0.8, 0.5]),
            {"name": "GlowFrom", "rect": g.rect([-420, 310], [10, 10])},
            {"name": "GlowTo", "rect": g.rect([420, 310], [10, 10])},
            stat("Time", "TIME", 190), stat("Distance", "DISTANCE", 120), stat("Fuel", "FUEL", 50),
            {"name": "Reward", "rect": g.rect([0, -40], [900, 70]), "children": [
                g.text("Label", "REWARD", [-200, 0], [400, 70], font=36, colour=g.DIM),
                g.text("RewardText", "0", [200, 0], [400, 70], font=44, colour=[1, 0.85, 0.3, 1])]},
            g.button("Continue", "CONTINUE", [260, -260], [400, 110], [g.call(ge, "MoveOn")], colour=g.GO, font=44),
            g.button("Extra", "WATCH VIDEO: +50%", [-260, -140], [420, 90],
                     [g.call("Canvas/WinLayer:RewardedAd", "WatchAd", 1)], font=30, active=False),
            g.text("AdError", "NO VIDEO RIGHT NOW", [-260, -140], [420, 60], font=26, colour=[1, 0.6, 0.5, 1],
                   active=False),
            g.button("Menu", "GARAGE", [-260, -260], [400, 110],
                     [g.call("Ads:InterstitialAD", "ShowAd"), g.call(ge, "BackToMenu")], font=40)])],
        extra=[{"type": "RewardedAd", "RewardType": 1, "BonusButton": "Canvas/WinLayer/Panel/Extra",
                "AdError": "Canvas/WinLayer/Panel/AdError"}])
    win["children"][0]["children"][1]["components"].append(
        {"type": "FinishGlowLerp", "_glow": "Canvas/WinLayer/Panel/Glow:Image",
         "_ts": ["Canvas/WinLayer/Panel/GlowFrom", "Canvas/WinLayer/Panel/GlowTo"]})
    fail = g.image("FailLayer", [0, 0], [1920, 1080], [0.1, 0.02, 0.02, 0.7], active=False, raycast=True, children=[
        g.image("Panel", [0, 0], [1000, 480], LEVEL_BG, radius=g.PANEL_RADIUS, children=[
            g.text("Title", "MISSION FAILED", [0, 150], [900, 90], font=64, colour=[1, 0.45, 0.4, 1]),
            g.text("Text", "The load did not survive the trip.", [0, 50], [900, 60], font=32, colour=g.DIM),
            g.button("Restart", "TRY AGAIN", [220, -120], [380, 110], [g.call(ge, "RestartGame")], colour=g.GO,
                     font=40),
            g.button("Menu", "GARAGE", [-220, -120], [380, 110], [g.call(ge, "BackToMenu")], font=40)])])
    no_new = g.image("NoNewObj", [0, 120], [1100, 260], LEVEL_BG, active=False, raycast=True, children=[
        g.text("Text", "NO NEW MISSION HERE: pick another in the garage", [0, 50], [1060, 80], font=34),
        g.button("Menu", "GARAGE", [0, -60], [360, 100], [g.call(ge, "BackToMenu")], font=40)])
    # Left of the pause layer's button, which holds the top right corner.
    restart = g.button("Restart", "RESTART", [-330, -60], [220, 80], [g.call(ge, "RestartGame")], anchor=(1, 1),
                       font=30)
    for c in canvas["children"]:
        if c.get("name") == "Controls":
            c["children"] += boarding_buttons()
    canvas["children"] += [banner, objective, icon_rest, header, desc, gauges, restart] + fuel_ui() + [no_new, win, fail]
    # Before the pause layer and the results: they cover the on-foot controls too.
    canvas["children"].insert(next(i for i, c in enumerate(canvas["children"]) if c.get("include")), on_foot_ui())
    return canvas


def fuel_ui():
    """The low-fuel warning and, for an empty tank, the offer of a video for fuel (its button shows
    only while a video is ready; the other asks for one again after a failed load)."""
    g = ui_parts
    ads = "FuelWatch:RewardedAd"
    warning = g.image("FuelWarning", [260, -215], [300, 70], [0.85, 0.45, 0.08, 0.95], anchor=(0, 1), active=False,
                      children=[g.text("Text", "LOW FUEL", [0, 0], [280, 60], font=36, colour=[0.1, 0.06, 0.02, 1])])
    buttons = g.image("FuelButtons", [0, 60], [900, 380], LEVEL_BG, active=False, raycast=True, children=[
        g.text("Title", "OUT OF FUEL", [0, 120], [860, 80], font=56, colour=[1, 0.6, 0.3, 1]),
        g.button("Watch", "WATCH VIDEO: +25 FUEL", [0, 10], [620, 110], [g.call(ads, "WatchAd", 0)], colour=g.GO,
                 font=38, active=False),
        g.text("AdError", "NO VIDEO RIGHT NOW", [0, -60], [620, 50], font=28, colour=[1, 0.6, 0.5, 1], active=False),
        g.button("Retry", "LOOK FOR A VIDEO", [0, -130], [520, 90], [g.call("FuelWatch:FuelListener", "tryRequest")],
                 font=32)])
    return [warning, buttons]


def fuel_watch():
    """The fuel listener with its own rewarded-video component, which pays fuel (type 0)."""
    return {"name": "FuelWatch", "components": [
        {"type": "RewardedAd", "BonusButton": "Canvas/FuelButtons/Watch", "AdError": "Canvas/FuelButtons/AdError"},
        {"type": "FuelListener", "_fuelWarning": "Canvas/FuelWarning", "_fuelButtons": "Canvas/FuelButtons",
         "_rwd": "FuelWatch:RewardedAd"}]}


def ad_objects():
    """The ad service's start-up and the interstitial that the results screen's GARAGE shows."""
    return {"name": "Ads", "components": [{"type": "InitAds"}, {"type": "InterstitialAD"}]}


def shortcut(button, action):
    button["overrides"].append({"path": ".", "type": "Button", "field": "shortcut", "value": action})
    return button


def boarding_buttons():
    """The driving controls' get-out button (offered below walking pace) and camera button."""
    g = ui_parts
    out = shortcut(g.button("GetOut", "GET OUT", [-170, 470], [190, 90], [g.call("GameEngine:ToggleCarPlayer", "TogglePlayer")],
                            anchor=(1, 0), font=30, active=False), "GetOut")
    cam = shortcut(g.button("Camera", "CAMERA", [-170, -170], [190, 80], [g.call("GameEngine:GameEngine", "CameraToggle")],
                            anchor=(1, 1), font=30), "Camera")
    return [out, cam]


def on_foot_ui():
    """The on-foot controls: the walking joystick, placed where a finger lands on the left half,
    the look drag on the right half, and the get-in button."""
    g = ui_parts
    area = {"name": "JoyArea", "rect": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]},
            "components": [{"type": "Image", "color": [1, 1, 1, 0], "raycastTarget": True, "enabled": False}]}
    ring = g.image("JoyRing", [300, 260], [300, 300], [1, 1, 1, 0.25], anchor=(0, 0))
    thumb = g.image("JoyThumb", [300, 260], [130, 130], [1, 1, 1, 0.7], anchor=(0, 0))
    get_in = shortcut(g.button("GetIn", "GET IN", [-170, 250], [220, 110], [g.call("GameEngine:ToggleCarPlayer", "TogglePlayer")],
                               anchor=(1, 0), font=34, colour=g.GO), "GetIn")
    hint = g.text("Hint", "DRAG HERE TO LOOK", [-480, 120], [520, 50], font=28, colour=g.DIM, anchor=(1, 0))
    return {"name": "OnFoot", "active": False, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            "components": [
                {"type": "JoystickUI", "joystickImage": "Canvas/OnFoot/JoyThumb:Image",
                 "joystickArkaplanImage": "Canvas/OnFoot/JoyRing:Image", "_hareketAlaniYaricapDeger": 128,
                 "dinamikKonumlandir": True, "dinamikJoystickHareketAlani": "Canvas/OnFoot/JoyArea"},
                {"type": "TouchInputLook", "work": True, "sens": [0.15, 0.15], "_joy": "Canvas/OnFoot:JoystickUI"}],
            "children": [area, ring, thumb, hint, get_in]}


def foot_painter():
    """Footprints: a small brush pressed at a scattered point under the walker each frame."""
    return {"type": "DrawWithMouse", "Person": "Player", "_brushSize": 0.9, "_brushStrength": 0.45}


def walking_player():
    """The walker: a capsule at the world's origin until the player steps out, its eye 1.65 m up."""
    return {"name": "Player", "active": False, "components": [
        {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
        {"type": "FirstPersonWalker", "walkSpeed": 1.6}, foot_painter()],
        "children": [{"name": "Head", "position": [0, 1.65, 0], "components": [
            {"type": "Camera", "fieldOfView": 60, "nearClip": 0.1, "farClip": 1500},
            {"type": "LookCamera"}]}]}


def boarding_components():
    """On the level's controller: getting in and out, and the get-out button's pace check."""
    return [{"type": "ToggleCarPlayer", "Player": "Player", "InCarUI": "Canvas/Controls", "OutUI": "Canvas/OnFoot",
             "_joy": "Canvas/OnFoot:JoystickUI", "_shift": "Canvas/ShiftPanel", "RopePhys": "RopePhys",
             "_set": SETTINGS},
            {"type": "UIChecker", "_ss": "Canvas/ShiftPanel:ShiftSizer", "GetOut": "Canvas/Controls/GetOut",
             "TooFast": "Canvas/TooFast"}]


def roadside_spots(plan, fractions, offset):
    """Points beside the road at these fractions of its length, clear of what stands there."""
    spots = []
    for k, f in enumerate(fractions):
        x, z, heading = plan.side_point(plan.length * f, offset * (1 if k % 2 == 0 else -1))
        if plan.clear_of_road(x, z, -offset / 2) and all(math.hypot(x - fx, z - fz) > fr for fx, fz, fr in plan.footprints):
            spots.append((x, plan.ground_y(x, z), z, heading))
    return spots


def gate_object(k, holder, pos, heading, length=5, open_at_start=False):
    """A field gate: a post and a bar of `length` m that lifts, under the object `holder`."""
    bar = {"name": "Bar", "position": [0, 1.05, 0.1], "components": [
        {"type": "ShapeRenderer", "size": [0.12, 0.12, r2(length)], "offset": [0, 0, r2(length / 2)],
         "color": [0.85, 0.2, 0.15, 1]},
        {"type": "AudioSource", "clip": "Door", "playOnAwake": False, "spatialBlend": 1, "minDistance": 4}]}
    script = {"type": "GateScript", "Gate": f"{holder}/Gate{k}/Bar", "openTarget": -75, "CloseTarget": 0,
              "Speed": 0.6, "_Audio": f"{holder}/Gate{k}/Bar:AudioSource"}
    if open_at_start:
        bar["rotation"] = [-75, 0, 0]
        script.update(_opening=True, _lerper=1)
    return {"name": f"Gate{k}", "position": [r2(v) for v in pos], "rotation": [0, r2(math.degrees(heading)), 0],
            "components": [script],
            "children": [shape("Post", (0.25, 1.2, 0.25), (0, 0.6, 0), [0.4, 0.3, 0.2, 1]), bar]}


def gates(plan):
    """Field gates beside the road: a post and a bar that lifts."""
    out = [gate_object(k, "Gates", (x, y, z), heading)
           for k, (x, y, z, heading) in enumerate(roadside_spots(plan, (0.12, 0.37, 0.62, 0.87), ROAD_WIDTH / 2 + 5))]
    return {"name": "Gates", "children": out}


def bird_groups(plan):
    """Flocks on the snow beside the road, which take off as a vehicle comes within 25 m."""
    out = []
    for k, (x, y, z, _) in enumerate(roadside_spots(plan, (0.2, 0.45, 0.7, 0.95), ROAD_WIDTH / 2 + 9)):
        out.append({"name": f"Birds{k}", "position": [r2(x), r2(y), r2(z)], "components": [
            {"type": "BirdGroup", "count": 7, "spread": 3},
            {"type": "BirdEscapeTriger", "_land": f"BirdGroups/Birds{k}:BirdGroup", "Distance": 25}]})
    return {"name": "BirdGroups", "children": out}


def weather_objects(plan):
    """Sky, fog, sun, four snowfall systems round the camera, the probe and the controller."""
    snow = dict(playOnAwake=False, startLifetime=6, shapeSize=[90, 0, 90], maxParticles=6000, followCamera=True)
    # Emitted above the camera, so flakes fall past it and down to the road in their lifetime.
    systems = [("SlowSnow", [0, 9, 0], 700, [0.1, -2.0, 0], 0.09, 0.3),
               ("HeavySnow", [0, 13, 0], 2500, [0.5, -3.5, 0], 0.12, 0.8),
               ("HStorm", [0, 4, 0], 1200, [3.0, -1.2, 0], 0.12, 1.2),
               ("LStorm", [0, 4, 0], 300, [1.0, -0.8, 0], 0.08, 0.4)]
    snowfall = {"name": "Snowfall", "children": []}
    for name, pos, rate, velocity, size, drift in systems:
        o = {"name": name, "position": pos, "components": [dict(
            type="ParticleSystem", rateOverTime=rate, startVelocity=velocity, startSize=size, randomVelocity=drift,
            **snow)]}
        if name == "HStorm":
            o["children"] = [{"name": "StormExtra", "active": False}]
        snowfall["children"].append(o)
    clear_fog = [0.8, 0.86, 0.93, 1]
    return [
        {"name": "Environment", "components": [
            {"type": "RenderEnvironment", "skybox": "WeatherSky", "fogColor": clear_fog, "fogDensity": 0.0015},
            {"type": "HeightFog", "intensity": 0, "height": 10, "color": [0.86, 0.89, 0.93, 1]}]},
        {"name": "Sun", "position": sun_position(), "rotation": SUN_ROTATION,
         "components": [{"type": "Light", "color": [1, 0.96, 0.88, 1], "intensity": 1.1, "shadows": "Soft",
                         "shadowStrength": 1}]},
        snowfall,
        {"name": "ReflectionProbe", "position": [0, 10, 0],
         "components": [{"type": "ReflectionProbe", "refreshMode": "ViaScripting"},
                        {"type": "ProbeWaker", "enabled": False}]},
        {"name": "Weather", "components": [{
            "type": "WeatherEngine", "SkyBox": "WeatherSky", "GlobalFog": "Environment:HeightFog",
            "SlowSnow": "Snowfall/SlowSnow", "HeavySnow": "Snowfall/HeavySnow", "HStorm": "Snowfall/HStorm",
            "LStorm": "Snowfall/LStorm", "Sun": "Sun", "Speed": 0.5, "MaxCamRange": 300, "_probe": "ReflectionProbe",
            "ClearSky": [1, 1, 1, 1], "SnowSky": [0.72, 0.75, 0.8, 1], "ClearFog": clear_fog,
            "SnowFog": [0.68, 0.7, 0.74, 1], "ClearSun": [1, 0.96, 0.88, 1], "SnowSun": [0.5, 0.53, 0.58, 1],
            "ClearFogDensity": 0.0015, "SnowFogDensity": 0.007, "ClearGlobalFogDensity": 0,
            "SnowGlobalFogDensity": 0.6, "ClearShadowStreght": 1, "SnowShadowStreght": 0.25}]}]


def carrying_rules(v, patient_life):
    """The carrying rules of vehicle v's runner, inactive until a load is on board."""
    return {"name": f"Licencer{v}", "active": False, "components": [{
        "type": "HumanCarryLicence", "SpeedLimitObject": "Canvas/Gauges/SpeedSign",
        "PaitentLife": "Canvas/Gauges/PatientLife", "ExplosionHeat": "Canvas/Gauges/Heat",
        "VelocityNeedle": "Canvas/Gauges/SpeedSign/Scale/Needle", "NeedleLimit": 412, "SpeedLimit": SPEED_LIMIT,
        "VelocityHolder": [0, 0], "FailBar": "Canvas/Gauges/BarFrame/Bar:Image",
        "HeatIcon": "Canvas/Gauges/Heat/HeatIcon:Image", "PatientLifeTime": patient_life, "Sun": "Sun",
        "Ray": "SunRay", "_lm": (1 << 0) | (1 << make_vehicles.VEHICLE_LAYER)}]}


def icon_canvas():
    """Under the level's canvas: the target icon made in it never hides the results or a control."""
    return {"name": "IconCanvas", "layer": 5, "rect": {},
            "components": [{"type": "Canvas", "sortingOrder": -1, "referenceResolution": [1920, 1080],
                            "matchWidthOrHeight": 0.5}]}


def indicator():
    """The target icon and banner every runner of the map shares, seen through whichever
    vehicle camera is on (its own camera left unset)."""
    return {"name": "Indicator", "components": [
        {"type": "IndicatorScript", "mainCanvas": "IconCanvas", "m_targetIconOnScreen": "TargetIcon",
         "m_targetIconOffScreen": "TargetArrow", "Objective": "Canvas/Objective/Text:Text",
         "m_edgeBuffer": 60, "m_targetIconScale": [1, 1, 1], "_startPos": "Canvas/IconRest",
         "QuestText": "Canvas/Banner/Text:Text", "_slider": "Canvas/Banner/Strip:RawImage", "_bg": "Canvas/Banner:Image",
         "QuestColor": BANNER_TEXT, "BGColor": BANNER_COLOUR, "_as": "Indicator:AudioSource"},
        {"type": "AudioSource", "clip": "KnobEngage", "playOnAwake": False, "volume": 0.6}]}


SPEED_LIMIT = 30    # km/h: a fragile load breaks above twice this, a crash at this speed while carrying
GAP = 120           # m of road from one mission's finish to the next one's start
FIRST_START = 80    # m from the spawn point to every list's first starting point
CARGO = ["Crates", "Logs", "Tank", "Patient"]  # each vehicle's cargo pool, in child order
CRATES, LOGS, TANK, PATIENT = range(4)


# The jobs a mission can be: (kind, licence, cargo piece, share of the class's payload it weighs
# from and to, what it is). The licence picks the carrying rule: B none, H a speed limit (or the
# patient's life), E the heat of the sun, C only the crash rule.
JOBS = {
    "crates": ("delivery", "B", CRATES, (0.0, 0.4), "Crates of groceries"),
    "pallets": ("delivery", "B", CRATES, (0.1, 0.5), "Pallets of feed"),
    "supplies": ("delivery", "B", CRATES, (0.0, 0.3), "Medical supplies"),
    "parts": ("delivery", "B", CRATES, (0.1, 0.4), "Spare parts"),
    "firewood": ("delivery", "B", LOGS, (0.2, 0.5), "Firewood"),
    "glass": ("fragile", "H", CRATES, (0.2, 0.5), "Glass crates"),
    "vaccines": ("fragile", "H", CRATES, (0.0, 0.2), "Vaccines"),
    "gas": ("heat", "E", TANK, (0.5, 0.9), "Gas tanks"),
    "oxygen": ("heat", "E", TANK, (0.3, 0.6), "Oxygen bottles"),
    "fuel": ("heat", "E", TANK, (0.4, 0.8), "Fuel drums"),
    "machinery": ("haul", "C", CRATES, (0.7, 1.0), "Machinery"),
    "logs": ("haul", "C", LOGS, (0.6, 1.0), "Logs"),
    "wreck": ("haul", "C", CRATES, (0.5, 0.9), "A wrecked car"),
    "patient": ("patient", "H", PATIENT, (0.0, 0.3), "Patient"),
}
LICENCE_RANK = {"B": 0, "H": 1, "E": 2, "C": 3}

# Each vehicle's work: its jobs with how often they come, the length of its runs when no place
# forces another (m of road) and its pay per km of a run. The pickup does short deliveries, the
# rig long hauls, the timber truck logs; pay grows with the class, so a timber run pays more
# than a pickup delivery.
WORK = [
    dict(jobs={"crates": 1, "pallets": 1, "glass": 3, "gas": 2, "machinery": 1}, run=480, rate=340),
    dict(jobs={"pallets": 1, "machinery": 4, "gas": 3, "glass": 2}, run=1000, rate=340),
    dict(jobs={"pallets": 1, "machinery": 3, "logs": 2, "fuel": 3}, run=820, rate=380),
    dict(jobs={"supplies": 1, "patient": 4, "vaccines": 3, "oxygen": 1}, run=560, rate=330),
    dict(jobs={"parts": 1, "wreck": 5, "fuel": 3}, run=660, rate=400),
    dict(jobs={"pallets": 1, "machinery": 5, "logs": 2, "gas": 2}, run=880, rate=420),
    dict(jobs={"firewood": 1, "logs": 6, "fuel": 2}, run=960, rate=450),
]
# How much harder each kind of run is than a plain delivery, and the snow's share of it.
DIFFICULTY = {"delivery": 1.0, "fragile": 1.3, "heat": 1.35, "haul": 1.25, "patient": 1.4}
SNOW_PAY, STORM_PAY = 1.15, 1.3
# How likely a run's story brings snow: a patient is often an accident on a snowy road, a
# long haul crosses the hills, the recovery truck is called out when the snow strands cars.
SNOW_CHANCE = {"delivery": 0.15, "fragile": 0.2, "heat": 0.1, "haul": 0.35, "patient": 0.4}


def b_missions(m):
    """How many of a list's missions need only licence B: most on the first map, where a new
    player starts with it."""
    return 6 if m == 0 else 5 if m < 3 else 4


def job_sequence(v, m, rnd):
    """Vehicle v's jobs on map m in play order: B work first (three runs on the first map, two
    elsewhere), then the rest with the licences bought later coming later on the whole."""
    work = WORK[v]["jobs"]
    b_jobs = [j for j in work if JOBS[j][1] == "B"]
    others = [j for j in work if JOBS[j][1] != "B"]
    nb = b_missions(m)
    rest = MISSIONS_PER_LIST - nb
    total = sum(work[j] for j in others)
    counts = {j: int(rest * work[j] / total) for j in others}
    for j in sorted(others, key=lambda j: -(rest * work[j] / total - counts[j]))[:rest - sum(counts.values())]:
        counts[j] += 1
    pool = [b_jobs[k % len(b_jobs)] for k in range(nb)] + [j for j in others for _ in range(counts[j])]
    head = 3 if m == 0 else 2
    first, later = pool[:head], pool[head:]
    later.sort(key=lambda j: LICENCE_RANK[JOBS[j][1]] + rnd.uniform(0, 2.5))
    return spread_anchored(first + later)


ANCHORED = ("heat", "patient")  # runs that must load where their place is (the shade, the patients)


def spread_anchored(jobs):
    """The jobs with a free run between two that load at fixed places wherever one is left: the
    road is one loop, and after the hospital or the shade the next such place is most of a lap on."""
    out, rest = [], list(jobs)
    while rest:
        if out and kind(out[-1]) in ANCHORED and kind(rest[0]) in ANCHORED:
            free = next((i for i, j in enumerate(rest) if kind(j) not in ANCHORED), None)
            if free is not None:
                out.append(rest.pop(free))
                continue
        out.append(rest.pop(0))
    return out


def natural_length(v, m, j, rnd):
    """A run's length when no place forces another: short at the start of a list, long at its end."""
    length = WORK[v]["run"] * (0.7 + 0.6 * j / (MISSIONS_PER_LIST - 1)) * (1 + 0.08 * m) * rnd.uniform(0.9, 1.1)
    return min(1150.0, max(320.0, length))


def licence(job):
    return JOBS[job][1]


def kind(job):
    return JOBS[job][0]


@functools.lru_cache(maxsize=None)
def plan(m):
    return Plan(m)


def anchors(p, k):
    """Where a mission of kind k that needs a particular place may start its loaded run."""
    return [p.heat_load] if k == "heat" else p.patient_spots


def run_length(p, k, a):
    return p.heat_unload - p.heat_load if k == "heat" else ahead(p, p.hospital, a)


def ahead(p, a, cur):
    return (a - cur) % p.length


def lead_in(p, k, frm, low, high, rnd):
    """How far to drive on from frm (between low and high m) so that a mission of kind k
    starting GAP m later reaches its loading point soon: (that distance, the loading point).
    How soon varies, so that the same two runs in a row do not drive the same roads."""
    slack = rnd.uniform(60, 260)
    places = rnd.sample(anchors(p, k), len(anchors(p, k)))  # not always the same house
    for lap in range(3):
        for a in places:
            d = ahead(p, a, frm) + lap * p.length
            want = min(high, max(low, d - GAP - slack))
            if 40 <= d - GAP - want <= 1200 - run_length(p, k, a) - 60:
                return want, a
    return None


def route_list(v, m, jobs, rnd):
    """Every mission of vehicle v on map m as arc lengths along the road: its start, its
    waypoints, its finish. Missions follow one another, each starting GAP m after the one before
    finished; the heat and patient runs go where their places are. Raises ValueError when a
    mission would be shorter than 300 m or longer than 1200."""
    p = plan(m)
    cur = FIRST_START
    out = []
    forced = None  # the loading point the mission before chose for this one
    for j, job in enumerate(jobs):
        k = kind(job)
        nk = kind(jobs[j + 1]) if j + 1 < len(jobs) else None
        start = cur
        if k in ("heat", "patient"):
            a = forced if forced is not None else min(anchors(p, k), key=lambda a: ahead(p, a, cur + 40))
            load = start + ahead(p, a, cur)
            unload = load + run_length(p, k, a)
            finish, forced = unload + rnd.uniform(40, 120), None
            if nk in ("heat", "patient"):
                # Two loaded runs in a row: drive on past this finish to near the next one.
                found = lead_in(p, nk, unload, 60, min(1200 - (unload - start), LEG * p.length), rnd)
                if found:
                    finish, forced = unload + found[0], found[1]
        else:
            length, forced = natural_length(v, m, j, rnd), None
            if nk in ("heat", "patient"):
                found = lead_in(p, nk, start, 300, 1200, rnd)
                if found:
                    length, forced = found
            finish = start + length
            load = start + rnd.uniform(0.15, 0.35) * length
            unload = min(start + rnd.uniform(0.7, 0.85) * length, load + LEG * p.length)
            load = max(load, finish - 2 * LEG * p.length)
            unload = max(unload, finish - LEG * p.length)
        total = finish - start
        if not 300 <= total <= 1200:
            raise ValueError(f"map {m} vehicle {v} mission {j}: {total:.0f} m of road, not 300 to 1200")
        out.append(dict(job=job, kind=k, start=start, load=load, unload=unload, finish=finish))
        cur = finish + GAP
    for j, r in enumerate(out):
        legs = [r["load"] - r["start"], r["unload"] - r["load"], r["finish"] - r["unload"]]
        if max(legs) > LEG * p.length + 1:
            raise ValueError(f"map {m} vehicle {v} mission {j}: a leg of {max(legs):.0f} m, the way back is shorter")
    keys = [route_key(p, r) for r in out]
    if len(set(keys)) < len(keys):
        raise ValueError(f"map {m} vehicle {v}: two missions drive the same route")
    return out


def route_key(p, r):
    """Where a route's points lie on the road, to the metre, whichever lap it is driven on."""
    return tuple(round(r[f] % p.length) for f in ("start", "load", "unload", "finish"))


# The longest leg between two points of a mission, as a share of the loop: the way on is then
# always the shortest way there, and nobody (the autopilot included) turns a rig round to take
# the other way round the loop.
LEG = 0.42
def weather(v, m, j, k, rnd):
    """(snow, storm) for a run, from its story: the later maps snowier, the first run of the
    first map always clear."""
    chance = SNOW_CHANCE[k] + 0.12 * m + (0.3 if v == RECOVERY else 0)
    snow = rnd.random() < chance and (m, j) != (0, 0)
    return snow, snow and rnd.random() < 0.2 + 0.1 * m


@functools.lru_cache(maxsize=None)
def work_list(v, m):
    """Vehicle v's missions on map m: each route with its job, load, weather and price. Tries
    orders of the jobs until every mission has a playable length."""
    for attempt in range(200):
        rnd = random.Random(1000 * m + 37 * v + 7919 * attempt)
        jobs = job_sequence(v, m, rnd)
        try:
            out = route_list(v, m, jobs, rnd)
        except ValueError:
            continue
        # The weather and the loads from streams of their own: a change to either leaves the routes.
        sky, scale = random.Random(5000 + 1000 * m + v), random.Random(9000 + 1000 * m + v)
        for j, r in enumerate(out):
            r["snow"], r["storm"] = weather(v, m, j, r["kind"], sky)
            r["mass"] = mass_multiplier(v, r["job"], scale.uniform(*JOBS[r["job"]][3]))
            r["price"] = price(v, m, r)
        # The list's last run of its heaviest kind of load carries the heaviest of it.
        top = max(range(len(out)), key=lambda j: (JOBS[out[j]["job"]][3][1], j))
        out[top]["mass"] = mass_multiplier(v, out[top]["job"], JOBS[out[top]["job"]][3][1])
        return out
    raise ValueError(f"map {m} vehicle {v}: no order of its jobs gives every mission 300 to 1200 m of road")


def routes(v, m):
    out = work_list(v, m)
    if v == len(CATALOGUE) - 1:
        check_routes_differ(m)
    return out


def check_routes_differ(m):
    seen = {}
    for v in range(len(CATALOGUE)):
        for j, r in enumerate(work_list(v, m)):
            key = route_key(plan(m), r)
            if key in seen:
                raise ValueError(f"map {m}: vehicle {v} mission {j} drives the route of {seen[key]}")
            seen[key] = f"vehicle {v} mission {j}"


def price(v, m, r):
    """Coins for a run: its length, its difficulty, the vehicle's class and the map."""
    km = (r["finish"] - r["start"]) / 1000
    weather_pay = STORM_PAY if r["storm"] else SNOW_PAY if r["snow"] else 1.0
    coins = WORK[v]["rate"] * km * DIFFICULTY[r["kind"]] * weather_pay * (1 + 0.2 * m)
    return max(100, int(round(coins / 10.0)) * 10)


def patient_life(v, m):
    """s: the one patient's life for the whole list (see PATIENT_SPEED); other runners never
    carry one and keep the same figure."""
    legs = [r["unload"] - r["load"] for r in routes(AMBULANCE, m) if r["kind"] == "patient"]
    return int(math.ceil(sum(legs) / PATIENT_SPEED * 1.5 / 10.0)) * 10


def place_name(p, s, near=120, nowhere="the lay-by"):
    """The building nearest the road at s, as a player reads it ("Farm 3"), or the road's
    kilometre when none stands near."""
    x, z, _ = p.at(s)
    best = min(p.sites, key=lambda site: math.hypot(site[3] - x, site[4] - z))
    if math.hypot(best[3] - x, best[4] - z) > near:
        return f"{nowhere} at km {(s % p.length) / 1000:.1f}"
    return re.sub(r"(\D)(\d)", r"\1 \2", best[0])


def messages(p, r):
    """What the banner says at the loading and unloading points: what, from where, to where, and the rule."""
    what = JOBS[r["job"]][4]
    frm, to = place_name(p, r["load"]), place_name(p, r["unload"])
    if r["kind"] == "patient":
        # A patient waits at a house beside the road, or at an accident where none stands.
        frm = place_name(p, r["load"], 40, "the accident")
        return f"Patient on board at {frm}: hurry to the hospital", "Patient delivered to the hospital"
    hint = {"delivery": f"deliver to {to}", "fragile": f"under 60 km/h to {to}",
            "heat": f"out of the sun to {to}", "haul": f"a heavy load for {to}"}[r["kind"]]
    done = f"{what} delivered {'in one piece ' if r['kind'] == 'fragile' else ''}to {to}"
    return f"{what} loaded at {frm}: {hint}", f"{done}: drive on to the finish"


def story(p, r):
    what = JOBS[r["job"]][4]
    sky = "A snowstorm is coming. " if r["storm"] else "Snow is falling. " if r["snow"] else ""
    if r["kind"] == "patient":
        return f"{sky}A call from {place_name(p, r['load'], 40, 'the accident')}: a patient for the hospital."
    return f"{sky}{what} wanted at {place_name(p, r['unload'])}."


# The prop that waits at the loading point: (size, colour) per job; the fragile glass pale and
# glassy, the machinery dark, the wreck a car's size.
PROPS = {"crates": ([2.0, 1.4, 2.0], [0.6, 0.45, 0.25, 1]), "pallets": ([2.4, 1.2, 2.4], [0.78, 0.66, 0.45, 1]),
         "supplies": ([1.4, 1.0, 1.4], [0.92, 0.92, 0.95, 1]), "vaccines": ([1.0, 0.8, 1.0], [0.75, 0.9, 0.98, 0.8]), "parts": ([1.6, 1.0, 1.6], [0.35, 0.4, 0.5, 1]),
         "firewood": ([2.0, 1.0, 3.0], [0.55, 0.38, 0.22, 1]), "glass": ([2.4, 1.8, 0.8], [0.7, 0.88, 0.95, 0.7]),
         "gas": ([2.2, 2.2, 5], [0.85, 0.2, 0.15, 1]), "oxygen": ([1.2, 1.6, 1.2], [0.2, 0.55, 0.3, 1]),
         "fuel": ([1.8, 1.2, 1.8], [0.75, 0.55, 0.1, 1]), "machinery": ([2.6, 2.0, 3.2], [0.85, 0.65, 0.1, 1]),
         "logs": ([2.2, 1.4, 6], [0.45, 0.3, 0.18, 1]), "wreck": ([1.8, 1.4, 4.2], [0.4, 0.42, 0.48, 1]),
         "patient": ([0.7, 1.8, 0.7], [0.2, 0.45, 0.85, 1])}


def mission_objects(v, m):
    """Each mission's starting point, its waypoints (with what happens at them) and the prop
    that waits at its loading point, as children of the mission set."""
    p = plan(m)
    out = []
    for j, r in enumerate(routes(v, m)):
        def point(name, s, components=None):
            x, z, _ = p.at(s)
            o = {"name": name, "position": [r2(x), r2(p.road_y(x, z) + 1), r2(z)]}
            if components:
                o["components"] = components
            return o
        loaded, unloaded = messages(p, r)
        cargo = JOBS[r["job"]][2]
        needle = dict(type="QuestNeedle", ShowInterface=True)
        nodes = [point("Load", r["load"], [dict(needle, Message=loaded, LoadCargo=True, CargoNo=cargo,
                                                HideQuestObject=True)]),
                 point("Unload", r["unload"], [dict(needle, Message=unloaded, HideCarho=True)]),
                 point("Finish", r["finish"])]
        size, colour = PROPS[r["job"]]
        # The prop waits beside the road at the loading point.
        px, pz, heading = p.side_point(r["load"], ROAD_WIDTH / 2 + 2.5)
        prop = {"name": "Prop", "active": False, "position": [r2(px), r2(p.ground_y(px, pz)), r2(pz)],
                "rotation": [0, r2(math.degrees(heading)), 0],
                "components": [{"type": "ShapeRenderer", "size": size, "offset": [0, size[1] / 2, 0],
                                "color": colour}]}
        out.append({"name": f"Mission{j}", "children": [
            point("Start", r["start"]), {"name": "Nodes", "active": False, "children": nodes}, prop]})
    return out


def mass_multiplier(v, job, share):
    """A load on vehicle v, share of the way from the lightest to the heaviest real load of its
    class (make_vehicles.PHYSICS "payload", t), as a factor of the vehicle's own mass (a rig's
    load rides on its trailer, but the factor is still of the tractor's mass)."""
    ph = make_vehicles.PHYSICS[v]
    lo, hi = ph["payload"]
    load = lo + (hi - lo) * share
    return round(1.0 + load * 1000 / ph["mass"], 3)


def missions(v, m, name):
    """Vehicle v's (called name) missions on map m, in play order."""
    p = plan(m)
    out = []
    for j, r in enumerate(routes(v, m)):
        lic = licence(r["job"])
        out.append({
            "QuestName": f"{name} Mission {j + 1}",
            "Description": f"Licence Type : {lic}",
            "StartingPoint": f"./Mission{j}/Start", "Nodes": f"./Mission{j}/Nodes",
            "MassMultipler": r["mass"],
            "StartingChat": story(p, r), "FinalChat": "",
            "StartWithSnow": r["snow"], "EndWithSnow": r["snow"],
            "_StormType": "Storm" if r["storm"] else "Snow",
            "ObjectBeforeStart": f"./Mission{j}/Prop",
            "LicenceType": lic,
            "Icon": mission_icon_name(r["kind"]),
            "Ambulence": r["kind"] == "patient",
            "Price": r["price"],
        })
    return out


def mission_icon_name(kind):
    """The garage's sprite for a mission of this kind (ui_parts.mission_icon's names)."""
    return "Mission_" + {"heat": "gas", "haul": "logs"}.get(kind, kind)


def mission_set(v, m, name):
    return {"name": f"Vehicle{v}Missions", "active": False,
            "components": [{"type": "QuestManger", "VehicleName": name, "QuestList": missions(v, m, name)}],
            "children": mission_objects(v, m)}


def terrain_heights(plan):
    """The terrain's samples, 0..1 from its lowest to its highest point: the collider's and the look's."""
    return [round((h - plan.height_min) / (plan.height_max - plan.height_min), 4) for h in plan.heights]


def ground_objects(plan):
    heights = terrain_heights(plan)
    n = len(plan.points)
    nodes = [[r2(x), r2(plan.road_y(x, z)), r2(z)] for x, z in plan.points]
    links = [[i, (i + 1) % n] for i in range(n)]
    wall = HALF - 8
    edges = [{"name": f"Edge{k}", "position": pos, "components": [{"type": "BoxCollider", "size": size}]}
             for k, (pos, size) in enumerate((([0, 60, wall], [2 * HALF, 200, 2]), ([0, 60, -wall], [2 * HALF, 200, 2]),
                                              ([wall, 60, 0], [2, 200, 2 * HALF]), ([-wall, 60, 0], [2, 200, 2 * HALF])))]
    road, _ = road_meshes(plan)
    # Snow poles along the road, a metre and a half tall, that show the road's edge and speed.
    posts = []
    s, k = 20.0, 0
    while s < plan.length - 20:
        x, z, heading = plan.side_point(s, (ROAD_WIDTH / 2 + 1.2) * (1 if k % 2 == 0 else -1))
        if plan.clear_of_road(x, z, -2.5) and all(math.hypot(x - fx, z - fz) > fr for fx, fz, fr in plan.footprints):
            posts.append(shape(f"Post{k}", (0.12, 1.6, 0.12), (x, plan.ground_y(x, z) + 0.8, z), [0.95, 0.45, 0.1, 1]))
        s += 55
        k += 1
    ground = [
        {"name": "Terrain", "position": [-HALF, r2(plan.height_min), -HALF], "components": [
            {"type": "TerrainCollider", "resolution": RESOLUTION,
             "size": [2 * HALF, r2(plan.height_max - plan.height_min), 2 * HALF], "heights": heights,
             "friction": SNOW_FRICTION},
            {"type": "MeshRenderer", "mesh": f"Terrain{plan.m}", "material": "Terrain", "castShadows": False}]},
        {"name": "Road", "components": [
            {"type": "MeshCollider", "friction": ROAD_FRICTION, "vertices": road["positions"],
             "triangles": road["triangles"]},
            {"type": "MeshRenderer", "mesh": f"Road{plan.m}", "material": "Road", "castShadows": False}]},
        {"name": "RoadMarks", "components": [
            {"type": "MeshRenderer", "mesh": f"RoadMarks{plan.m}", "material": "RoadMarking", "castShadows": False}]},
        {"name": "Edges", "children": edges},
        {"name": "SnowFields", "children": snow_hole_objects(plan)[0] + snow_set_ups(plan)},
        {"name": "Buildings", "children": plan.structures},
        {"name": "Trees", "children": tree_objects(plan) + snow_hole_objects(plan)[1]},
        {"name": "Posts", "children": posts}]
    roads = {"name": "Roads", "components": [{"type": "RoadNetwork", "Nodes": nodes, "Links": links,
                                              "Width": ROAD_WIDTH}]}
    return [{"name": "Ground", "children": ground}, roads]


def level_sounds(level, canvas):
    """The level's sounds: the interface's on its canvas, the results' on its GameEngine (the
    first of `level`) and the wind that the weather raises."""
    canvas["components"] += sound_parts.ui_sounds()
    fields, source = sound_parts.results_sounds("GameEngine")
    level[0]["components"][0].update(fields)
    level[0]["components"].append(source)
    level.append(sound_parts.wind("Weather"))


def snow_field_objects(plan, full):
    """The open snow fields of one set-up: in the full one on the layer only the texture
    painter's rays look for (untagged, so the wheels' own painters leave them to it), pressed by
    the snow kind; in the plain one flat lit snow."""
    fields = []
    for k, (x, y, z, yaw) in enumerate(plan.snow_fields):
        look = {"type": "MeshRenderer", "mesh": "SnowPatch", "material": "SnowSurface"} if full else \
            {"type": "MeshRenderer", "mesh": "SnowPatchPlain", "material": "SnowPlain"}
        field = {"name": f"SnowField{k}", "layer": make_vehicles.SNOW_CANVAS_LAYER if full else 0,
                 "position": [r2(x), r2(y + 0.02), r2(z)], "rotation": [0, r2(yaw), 0], "scale": [40, 1, 40],
                 "components": [
                     {"type": "MeshCollider", "friction": SNOW_FRICTION,
                      "vertices": [[-0.5, 0, -0.5], [0.5, 0, -0.5], [0.5, 0, 0.5], [-0.5, 0, 0.5]],
                      "triangles": [0, 2, 1, 0, 3, 2], "uv": [[0, 0], [1, 0], [1, 1], [0, 1]]}, look]}
        fields.append(field)
    return fields


# Where the texture painter's canvas stands: out of every camera's sight. Its sprites sit on
# their own layer, which only the canvas camera draws.
CANVAS_AT = [0, -2000, 0]
CANVAS_LAYER = 13
# A brush's width on the canvas: 0.8 m of a 40 m field, a tyre's track with its soft sides, a
# few texels of the bake and wider than a cell of the field's grid, so a trench does not break up.
BRUSH_SIDE = 0.02
SNOW_CANVAS = "Ground/SnowFields/Full/SnowCanvas"


def snow_canvas():
    """The canvas the texture painter lays brushes on: the camera a metre in front of a unit
    square (one field's texture), the base quad showing the field's last bake, the brushes'
    container and the cursor the painter copies per wheel."""
    return {"name": "SnowCanvas", "position": CANVAS_AT, "children": [
        {"name": "CanvasCam", "position": [0, 0, -1], "components": [
            {"type": "CanvasCamera", "orthographicSize": 0.5, "targetTexture": "SnowCanvasTexture",
             "cullingMask": 1 << CANVAS_LAYER}]},
        {"name": "Base", "layer": CANVAS_LAYER, "components": [
            {"type": "CanvasSprite", "size": [1, 1], "material": "SnowCanvasBase", "blend": "Replace", "order": -1}]},
        {"name": "Brushes", "layer": CANVAS_LAYER},
        {"name": "Cursor", "components": [{"type": "CanvasSprite", "size": [BRUSH_SIDE, BRUSH_SIDE], "sprite": "CursorDecal"}]}]}


def snow_set_ups(plan):
    """The two snow set-ups the snow switch chooses between; the snow holes stand outside both."""
    return [{"name": "Full", "children": snow_field_objects(plan, True) + [snow_canvas()]},
            {"name": "Plain", "active": False, "children": snow_field_objects(plan, False)}]


def snow_switch():
    return {"name": "SnowSetUp", "components": [
        {"type": "SnowEffectToggle", "_New": "Ground/SnowFields/Full", "_Legacy": "Ground/SnowFields/Plain"}]}


def canvas_of_painter():
    """What a vehicle's texture painter takes from the map: its canvas."""
    return {"canvasCam": f"{SNOW_CANVAS}/CanvasCam", "brushContainer": f"{SNOW_CANVAS}/Brushes",
            "brushCursor": [f"{SNOW_CANVAS}/Cursor"], "canvasTexture": "SnowCanvasTexture",
            "baseMaterial": "SnowCanvasBase", "cursorDecal": "CursorDecal", "cursorPaint": "CursorPaint"}


def brush_entity(depth, size):
    """A brush sprite behind one of the texture painter's resource names: a round dent `size`
    wide (a field is 40 m across the canvas's unit) pressed `depth` deep."""
    return {"name": "Brush", "layer": CANVAS_LAYER, "components": [
        {"type": "CanvasSprite", "size": [size, size], "shape": "Round", "color": [depth, depth, depth, 1]}]}


def map_scene(m, vehicles):
    title = MAPS[m][0]
    p = plan(m)
    x, z, heading = p.at(0)
    spawner = {"name": "Spawner", "position": [r2(x), r2(p.road_y(x, z) + 0.05), r2(z)],
               "rotation": [0, r2(math.degrees(heading)), 0],
               "components": [{"type": "CarSpawner", "Maps": "Missions"}],
               "children": [{"include": f"shared/vehicles/vehicle_{v}.json",
                             "overrides": [{"path": "./Body", "type": "TexturePainter", "field": k, "value": val}
                                           for k, val in canvas_of_painter().items()]}
                            for v in range(vehicles)]}

    def runner(v):
        refs = {"_Ids": "Indicator", "_header": "Canvas/QuestHeader", "_desc": "Canvas/QuestDesc",
                "questTrigger": "QuestTrigger", "_GE": "GameEngine", "_hcl": f"Licencers/Licencer{v}"}
        return {"include": mission_file(v, m),
                "overrides": [{"path": ".", "type": "QuestManger", "field": k, "value": val} for k, val in refs.items()]}
    sets = {"name": "Missions", "children": [runner(v) for v in range(vehicles)]}
    life = patient_life(AMBULANCE, m)
    level = [
        {"name": "GameEngine", "components": [
            {"type": "GameEngine", "enabled": False, "_we": "Weather", "WinLayer": "Canvas/WinLayer",
             "FailLayer": "Canvas/FailLayer", "Restart": "Canvas/Restart",
             "Stats": ["Canvas/WinLayer/Panel/TimeRow/Time", "Canvas/WinLayer/Panel/DistanceRow/Distance",
                       "Canvas/WinLayer/Panel/FuelRow/Fuel"],
             "rewardObj": "Canvas/WinLayer/Panel/Reward", "RewardText": "Canvas/WinLayer/Panel/Reward/RewardText",
             "NoNewObj": "Canvas/NoNewObj"},
            {"type": "pushRaiting"}] + boarding_components()},
        {"name": "QuestTrigger", "position": [0, -50, 0], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [11, 7, 11]}, {"type": "TaskTrigger"}]},
        indicator(),
        {"name": "Licencers", "children": [carrying_rules(v, life) for v in range(vehicles)]},
        {"name": "SunRay", "active": False, "components": [
            {"type": "ShapeRenderer", "size": [0.35, 0.35, 30], "offset": [0, 0, 15], "color": [1, 0.9, 0.4, 0.6]}]},
    ]
    level[0]["components"].append(crane_physc())
    winch_boarding(level[0]["components"])
    canvas = level_canvas(title)
    canvas["children"] += winch_canvas()
    menus_on_top(canvas)
    level += [hook_probe(walking_player()), gates(p), bird_groups(p), fuel_watch(), ad_objects(), snow_switch()]
    level_sounds(level, canvas)
    return {"objects": [spawner, device_checks(), sets] + level + ground_objects(p) + weather_objects(p) + [
        {"name": "Volume", "components": [{"type": "PostProcessVolume", "profile": "GlobalVolume"}]},
        icon_canvas(), canvas]}


def menus_on_top(canvas):
    """The pause menu (and the settings screen in it) over every driving control and banner, and
    the results layers over the pause button, which must not be pressed under them."""
    kids = canvas["children"]
    last = [c for c in kids if c.get("include") == ui_parts.PAUSE_FILE] + \
        [c for name in ("WinLayer", "FailLayer") for c in kids if c.get("name") == name]
    canvas["children"] = [c for c in kids if not any(c is x for x in last)] + last


# The settings screen of a map: in its pause menu.
SETTINGS = ui_parts.PAUSE_SETTINGS


def device_checks():
    """After the spawner, which wakes the vehicle (its lights and camera), before everything
    else: the snow set-up's switch reads what the graphics check finds."""
    return ui_parts.device_checks(SETTINGS)


def snow_surface_material():
    """Deformable snow: the snow kind presses and shades it by its height map, which the track
    painters make and share on first touch."""
    return {"shader": "Snow", "colors": {"_Color": [0.96, 0.97, 1, 1]}, "floats": {"_SurfaceSize": 40},
            "textures": {"_HeightMap": "SnowSurfaceHeight", "_OcclusionMap": "SnowSurfaceHeight"}}


def snow_patch_mesh():
    """A snow field's grid, fine enough (0.6 m cells on a 40 m field) for trenches to bend it."""
    return {"shape": "Plane", "size": [1, 0, 1], "segments": 64}


def map_assets():
    out = {"sprites": {"TargetIcon": ui_parts.target_marker(), "TargetArrow": ui_parts.target_arrow()},
           "textures": {"SnowSurfaceHeight": {"width": 256, "height": 256, "color": [0, 0, 0, 0], "float": True}},
           "materials": {
               "Road": {"shader": "Lit", "colors": {"_Color": [0.24, 0.25, 0.27, 1]}},
               "RoadMarking": {"shader": "Unlit", "colors": {"_Color": [0.95, 0.92, 0.75, 1]}},
               "VertexColour": {"shader": "Lit", "colors": {"_Color": [1, 1, 1, 1]}},
               "Terrain": {"shader": "Lit"},
               "SnowSurface": snow_surface_material()},
           "meshes": {"PineTree": {"file": "models/pine.json"}, "SnowPatch": snow_patch_mesh(),
                      "SnowHole": {"file": "models/snow_hole.json"}}}
    for m in range(len(MAPS)):
        p = plan(m)
        # The ground's look: snow over the collider's heights.
        out["meshes"][f"Terrain{m}"] = {"heights": terrain_heights(p),
                                        "size": [2 * HALF, r2(p.height_max - p.height_min), 2 * HALF]}
        out["meshes"][f"Road{m}"] = {"file": f"models/road_{m}.json"}
        out["meshes"][f"RoadMarks{m}"] = {"file": f"models/road_marks_{m}.json"}
    return snow_canvas_assets(out)


def snow_canvas_assets(out):
    """The texture painter's canvas: what it draws into, its base quad's material, the cursors'
    pictures, and the plain set-up's snow."""
    out["sprites"]["CursorDecal"] = {"texture": "", "color": [1, 1, 1, 0.5], "size": [32, 32]}
    out["sprites"]["CursorPaint"] = {"texture": "", "color": [1, 0.6, 0.2, 0.5], "size": [32, 32]}
    out["textures"]["SnowCanvasTexture"] = {"width": 256, "height": 256, "color": [0, 0, 0, 1], "float": True}
    out["materials"]["SnowCanvasBase"] = {"shader": "Unlit", "textures": {"_BaseMap": "SnowSurfaceHeight"}}
    out["materials"]["SnowPlain"] = {"shader": "Lit", "colors": {"_Color": [0.96, 0.97, 1, 1]}}
    out["meshes"]["SnowPatchPlain"] = {"shape": "Plane", "size": [1, 0, 1], "segments": 3}
    return out


def dumps(value, depth=0):
    """JSON laid out like the other generators' output, but a list of numbers (or of short
    lists of numbers: vertices, heights) on one line, which keeps terrains and meshes small."""
    def numeric(v):
        return isinstance(v, (int, float)) and not isinstance(v, bool)
    if isinstance(value, list) and value and all(numeric(v) or (isinstance(v, list) and all(map(numeric, v)))
                                                 for v in value):
        return json.dumps(value, separators=(",", ":"))
    pad, inner = " " * depth, " " * (depth + 1)
    if isinstance(value, dict) and value:
        items = [f"{inner}{json.dumps(k)}: {dumps(v, depth + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list) and value:
        return "[\n" + ",\n".join(inner + dumps(v, depth + 1) for v in value) + "\n" + pad + "]"
    return json.dumps(value)


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(dumps(data) + "\n")


def main():
    pack = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content" / "garage"
    names = [v["name"] for v in CATALOGUE]
    for m in range(len(MAPS)):
        for v, name in enumerate(names):
            write(pack / mission_file(v, m), mission_set(v, m, name))
        write(pack / "scenes" / f"{MAPS[m][2]}.json", map_scene(m, len(names)))
        road, marks = road_meshes(plan(m))
        write(pack / "models" / f"road_{m}.json", road)
        write(pack / "models" / f"road_marks_{m}.json", marks)
    write(pack / "models" / "pine.json", pine_mesh())
    write(pack / "models" / "snow_hole.json", snow_hole_mesh())
    write(pack / "assets" / "maps.json", map_assets())
    write(pack / "shared" / "texture_painter" / "decal_entity.json", brush_entity(make_vehicles.TRACK_STRENGTH, BRUSH_SIDE))
    write(pack / "shared" / "texture_painter" / "brush_entity.json", brush_entity(make_vehicles.TRACK_STRENGTH, BRUSH_SIDE))
    write_menus(pack)


def write_menus(pack):
    """The pause layer and the settings screen that it and the garage include."""
    write(pack / ui_parts.PAUSE_FILE, ui_parts.pause_layer(MAPS))
    write(pack / ui_parts.SETTINGS_FILE, ui_parts.settings_panel())


if __name__ == "__main__":
    main()
