#!/usr/bin/env python3
"""Writes the catalogue's vehicles and the test-drive scene into the content pack.

The seven vehicles differ in a handful of numbers: how they drive (PHYSICS: mass, centre of
mass, axles, engine, gearbox, brakes, steering, trailer; figures of each real class with their
sources) and how they look (LOOKS: name, colour, body size). Their objects, wheels, springs,
models and drive-display links follow from those, so they are generated here and the output is
committed. tests check that the committed files match this script's output:
after changing it, run `tools/make_vehicles.py` and commit the result.

Usage: make_vehicles.py [PACK_DIR]   (default: content/garage next to this script)
"""
import json
import math
import pathlib
import sys

import sound_parts
import ui_parts

G = 9.81
VEHICLE_LAYER = 8
# The full snow set-up's fields, which only the texture painter's rays look for.
SNOW_CANVAS_LAYER = 12
# Where the wheels hang: the suspension top sits this far above the body's origin, with this
# much travel and about this much static compression.
CLEARANCE = 0.25
TRAVEL = 0.3
STATIC_COMPRESSION = 0.12

# How each vehicle drives: figures of its real class.
# Sources are the numbered references of ../shared/vehicle-classes.md's class tables ([n]);
# E marks an estimate made there. Masses kg, lengths m (z forward from the body's centre),
# torque N·m at peakTorqueRpm, power kW, speeds km/h. com_height is above the ground, axle_split
# the share of the weight on the front axle(s). payload: the lightest and the heaviest real load of
# the class (t), which the missions carry (tools/make_maps.py); loaded_com: the centre of mass's
# height with the heaviest on board (of the whole rig, for a rig), where the load's own mass is put. brake_g is the deceleration the brakes ask of
# each wheel's load (load-sensing, trailer included); steer_g the forgiving cornering full lock
# asks for at speed. Air brakes act AIR_BRAKE_LAG s after the pedal (the lag of the braking
# estimates in vehicle-classes.md's notes, after [67]); hydraulic ones (pickup, ambulance) at once.
AIR_BRAKE_LAG = 0.45

PHYSICS = [
    # Full-size pickup 4x4 (class 0): F-150 SuperCrew 3.5 l, 10R80. Mass: 2.27 t test truck [2] plus
    # crew and fuel; engine 280 kW / 637 N·m at 3,500 [2][3][5]; gears [1]; final drive 3.55 (R);
    # r 0.40 (E, 275/65R18); wheelbase 3.68, track 1.72 (R); CoM 0.73 m [8]; split 57/43 (TV);
    # governed ≈170 km/h (E); turning circle ≈15 m (R/E).
    # Payload 0.69-1.51 t [3][5], taken 0.3-0.9 t with crew and kit aboard (E); +0.03-0.08 m of CoM with
    # a bed load [8] E; reverse limited lower than its gearing's 51 km/h (E): 25 km/h (E).
    dict(mass=2600, radius=0.40, track=1.72, com_height=0.73, axle_split=0.57, payload=(0.3, 0.9), loaded_com=0.79,
         axles=[(1.90, "front"), (-1.78, "rear")],
         engine=dict(idleRpm=650, maxEngineRpm=6000, peakTorqueRpm=3500, maxEngineTorque=637, maxEnginePower=280,
                     gearRatios=[4.696, 2.985, 2.146, 1.769, 1.520, 1.275, 1.0, 0.854, 0.689, 0.636],
                     reverseRatio=4.866, finalDrive=3.55, shiftUpRpm=5500, shiftDownRpm=2300, maxSpeed=170,
                     maxReverseSpeed=25,
                     maxSteerAngle=34, highSpeedSteerAngle=3, steerLateralAccel=6.0,
                     rollingResistance=0.011, airDrag=0.9),  # Cd 0.45 × 3.3 m² [64]
         # 50-0 dry 12-14 m (E, 0.85 g with ABS on a grippier road): on the yard's μ 0.8 more than
         # 0.75 g locks the wheels, which then slide at 3/4 of the grip and stop in 15.6 m.
         brake_g=0.75),
    # Tractor unit 4x2 with semi-trailer (class 1): FH 460 4x2 weighed 7.2 t [16]; Actros 1851 375 kW,
    # 2,500 N·m [17]; ZF 12AS direct drive ratios, R 14.68 (R); final drive 2.64 (E: 2.61 gives 1,200 rpm
    # at 85 km/h); r 0.49 (315/70R22.5, E); wheelbase 3.7, track 2.0 [25]/TV; CoM 1.05 m (TV);
    # 67 % on the front axle solo (TV); limiter 85 km/h (TV); tractor turning circle 12-13 m (E).
    # Loads: light combination 12-14 t up to 40 t (EU) [27]: 6-26 t on the trailer; loaded 40 t van
    # CoM 1.8-2.1 m (TV/E): 1.8, the range's foot (1.74 once the springs take the load), so the maps'
    # cross-slopes at the towing pace of their bends do not roll it (at 1.86 it rolls on map 3).
    dict(mass=7200, radius=0.49, track=2.0, com_height=1.05, axle_split=0.67, payload=(6.0, 26.0), loaded_com=1.8,
         axles=[(2.0, "front"), (-1.7, "rear")],
         engine=dict(idleRpm=600, maxEngineRpm=2000, peakTorqueRpm=1100, maxEngineTorque=2500, maxEnginePower=375,
                     gearRatios=[15.86, 12.33, 9.57, 7.44, 5.87, 4.57, 3.47, 2.70, 2.10, 1.63, 1.29, 1.0],
                     reverseRatio=14.68, finalDrive=2.64, shiftUpRpm=1800, shiftDownRpm=1100, maxSpeed=85,
                     maxSteerAngle=45, highSpeedSteerAngle=4, steerLateralAccel=3.5,
                     rollingResistance=0.006, airDrag=3.9),  # Cd 0.65 × 10 m² [64] [25]
         brake_g=0.7, air_brakes=True,
         # Curtainsider semi-trailer 6.5 t (E: 6-7 t), kingpin 0.3 m ahead of the drive axle, its
         # empty CoM 1.3 m up (E), 385/65R22.5 tyres (E); a fifth wheel turns ±85°, tilts ±12°. A load
         # puts this share of its weight on the kingpin: 11.5 t on the drive axle at 40 t (E).
         trailer=dict(kind="semi", mass=6500, length=9.0, radius=0.5, kingpin=-1.4, overhang=1.2,
                      axles=[-2.4, -3.7], com_height=1.3, com_z=0.0, turn=85, tilt=12, cargo_on_hitch=0.23)),
    # 6x6 off-road hauler (class 2): Ural-4320. Kerb 9.1 t [30] plus crew; 177 kW, 880 N·m at 1,300 (R);
    # 5-speed 5.26/2.90/1.52 [31], 1.00/0.66, R 5.48 (R); final drive 6.77 [32] × transfer high 1.30
    # [30][34]; r 0.585 [32]; wheelbase 3.525 + 1.40 [34]; CoM 1.25 m (E); 45/55 empty (E); 82 km/h
    # [30]; turning circle 22-25 m (E).
    # Payload 4.5-6 t (FMTV 4.54 t [28], Ural 6 t [30]), taken 2-6 t; CoM 1.2-1.3 m empty, 1.4-1.6 m
    # loaded (E): 1.3 and 1.5, so that loaded it tips near the class's 0.5-0.6 g.
    dict(mass=9300, radius=0.585, track=2.0, com_height=1.3, axle_split=0.45, payload=(2.0, 6.0), loaded_com=1.5,
         axles=[(2.6, "front"), (-0.925, "rear"), (-2.325, "extra")],
         engine=dict(idleRpm=600, maxEngineRpm=2100, peakTorqueRpm=1300, maxEngineTorque=880, maxEnginePower=177,
                     gearRatios=[5.26, 2.90, 1.52, 1.0, 0.66], reverseRatio=5.48, finalDrive=8.80,
                     shiftUpRpm=2000, shiftDownRpm=1000, maxSpeed=82,
                     maxSteerAngle=24, highSpeedSteerAngle=4, steerLateralAccel=3.5,
                     rollingResistance=0.008, airDrag=3.4),  # Cd 0.8 × 7 m² [64]
         brake_g=0.6, air_brakes=True),  # 50-0 dry 22-28 m (E) with the air brakes' lag
    # Ambulance on a van chassis (class 3): Sprinter 519 CDI box body, 4.2 t (E: 3.88-5.0 t [45]);
    # V6 140 kW [44], 440 N·m at 1,400-2,400 (R); 7G-Tronic with R1 3.416 (R, [47]); final drive
    # 4.18 (R: 3.9-4.4); r 0.35 (205/75R16C, E); wheelbase 3.665, track 1.7 (R); CoM 1.0 m (E);
    # 45/55 (E); ≈140 km/h (E); turning circle 13.5-16 m (E).
    # CoM 1.1 m: the box body and roof load raise it to the top of 0.9-1.1 m (E), static ≈0.8 g;
    # payload: patient, crew and kit up to the 5.0 t box body's gross [45], 0.1-0.8 t (E). Reverse
    # limited lower than its gearing's 39 km/h (E): 25 km/h (E).
    dict(mass=4200, radius=0.35, track=1.7, com_height=1.1, axle_split=0.45, payload=(0.1, 0.8), loaded_com=1.15,
         axles=[(1.9, "front"), (-1.765, "rear")],
         engine=dict(idleRpm=700, maxEngineRpm=4200, peakTorqueRpm=1900, maxEngineTorque=440, maxEnginePower=140,
                     gearRatios=[4.377, 2.859, 1.921, 1.368, 1.0, 0.820, 0.728], reverseRatio=3.416, finalDrive=4.18,
                     shiftUpRpm=3800, shiftDownRpm=1700, maxSpeed=140, maxReverseSpeed=25,
                     maxSteerAngle=33, highSpeedSteerAngle=3, steerLateralAccel=5.0,
                     rollingResistance=0.010, airDrag=1.5),  # Cd 0.45 × 5.5 m² [64]
         brake_g=0.8),
    # Recovery truck with crane and winch (class 4): MAN TGL 4x2, 7.5 t gross (E) [51]; 132 kW [51],
    # 700 N·m at 1,200-1,750 (R); ZF 6-speed class ratios, R 6.1 (R); final drive 4.5 (E: 3.9-4.9);
    # r 0.38 (E); wheelbase 3.8, track 1.75 (E); CoM 1.05 m (E); 50/50 (E); 90 km/h limiter (TV);
    # turning circle 13-15 m (E).
    # Loads: a towed or lifted car of 1-3 t (E: tows up to 5 t [51]), held high (E: 1.2 m loaded).
    dict(mass=7500, radius=0.38, track=1.75, com_height=1.05, axle_split=0.5, payload=(1.0, 3.0), loaded_com=1.2,
         axles=[(2.2, "front"), (-1.6, "rear")],
         engine=dict(idleRpm=600, maxEngineRpm=2600, peakTorqueRpm=1400, maxEngineTorque=700, maxEnginePower=132,
                     gearRatios=[6.75, 3.60, 2.13, 1.39, 1.0, 0.78], reverseRatio=6.1, finalDrive=4.5,
                     shiftUpRpm=2400, shiftDownRpm=1300, maxSpeed=90,
                     maxSteerAngle=38, highSpeedSteerAngle=4, steerLateralAccel=3.5,
                     rollingResistance=0.008, airDrag=2.7),  # Cd 0.7 × 6.5 m² [64]
         brake_g=0.75, air_brakes=True, crane=True),
    # 8x8 heavy off-road truck (class 5): Tatra 813 Kolos 14.0 t [42]; 199 kW at 2,000, 990 N·m at 1,300
    # [42]; HEMTT's HT740D 3.69/2.02/1.38/1.00, R 6.04 [39]; axle and hub reduction 7.0 (E: 7-8);
    # r 0.62 [42]; CoM 1.35 m (E); 55/45 over the two front axles and the tandem (E), here one
    # steered axle of four, so 30 % on it; 70 km/h [42]; turning circle 24-28 m (E).
    # Payload 4-10 t (HEMTT A4 11.7 t [38]; T813 at 22 t, E); CoM 1.3-1.4 m empty, 1.5-1.8 m loaded
    # (E): 1.4 and 1.65. Turning circle 24-28 m (E): 28° of lock.
    dict(mass=14000, radius=0.62, track=2.05, com_height=1.4, axle_split=0.3, payload=(4.0, 10.0), loaded_com=1.65,
         axles=[(3.0, "front"), (-0.5, "rear"), (-1.9, "extra"), (-3.2, "extra")],
         engine=dict(idleRpm=600, maxEngineRpm=2100, peakTorqueRpm=1300, maxEngineTorque=990, maxEnginePower=199,
                     gearRatios=[3.69, 2.02, 1.38, 1.0], reverseRatio=6.04, finalDrive=7.0,
                     shiftUpRpm=1900, shiftDownRpm=900, maxSpeed=70,
                     maxSteerAngle=28, highSpeedSteerAngle=4, steerLateralAccel=3.5,
                     rollingResistance=0.008, airDrag=3.6),  # Cd 0.8 × 7.5 m² [64]
         brake_g=0.6, air_brakes=True),  # 50-0 dry 22-28 m (E) with the air brakes' lag
    # Timber truck 6x4 with drawbar trailer (class 6): 540 hp Scania with crane, 14.2 t reported [54],
    # taken as 12 t (E: 9-10 t without the crane); 397 kW, 2,700 N·m [54]; 12-speed of class 1 (TV, R);
    # hub-reduction bogie 3.42 (E: 3.4-4.5); r 0.51 (315/80R22.5, E); wheelbase 4.2-4.6 (E); CoM
    # 1.15 m (E); 80 km/h (Swedish timber limit [58]); truck turning circle 18-21 m (E).
    # Loads: the US south's 36.3-39.9 t rigs [57], 10-23 t of logs (40 t in all; Sweden's 60 t would
    # stall its 19 t drive bogie on the maps' 10 % grades); loaded CoM 2.0-2.4 m (E): 2.02, near the
    # range's foot, as the semi's (at 2.2 the loaded rig rolls on maps 1 and 3).
    dict(mass=12000, radius=0.51, track=2.0, com_height=1.15, axle_split=0.4, payload=(10.0, 23.0), loaded_com=2.02,
         axles=[(2.4, "front"), (-1.6, "rear"), (-2.95, "extra")],
         engine=dict(idleRpm=600, maxEngineRpm=1900, peakTorqueRpm=1100, maxEngineTorque=2700, maxEnginePower=397,
                     gearRatios=[15.86, 12.33, 9.57, 7.44, 5.87, 4.57, 3.47, 2.70, 2.10, 1.63, 1.29, 1.0],
                     reverseRatio=14.68, finalDrive=3.42, shiftUpRpm=1750, shiftDownRpm=1050, maxSpeed=80,
                     maxSteerAngle=32, highSpeedSteerAngle=4, steerLateralAccel=3.5,
                     rollingResistance=0.007, airDrag=3.8),  # Cd 0.8 × 8 m² [64]
         brake_g=0.7, air_brakes=True,
         # Centre-axle log trailer 5 t (E: 4-7 t) on a 2 m drawbar; turns ±60° before its front
         # would meet the truck's rear, tilts ±20°.
         trailer=dict(kind="drawbar", mass=5000, length=7.5, radius=0.51, drawbar=2.0,
                      axles=[-0.6, 0.6], com_height=1.2, com_z=0.3, turn=60, tilt=20, cargo_on_hitch=0.0)),
]

# How each vehicle looks: colour and body size (width, height, length).
LOOKS = [
    dict(name="Pickup", colour=[0.75, 0.15, 0.12, 1], body=[2.0, 1.95, 5.9]),
    dict(name="Tractor", colour=[0.15, 0.35, 0.7, 1], body=[2.5, 3.0, 5.8], trailer=[2.5, 2.8]),
    dict(name="Hauler6x6", colour=[0.85, 0.6, 0.1, 1], body=[2.5, 2.9, 7.4]),
    dict(name="Ambulance", colour=[0.95, 0.95, 0.95, 1], body=[2.1, 2.8, 6.0]),
    dict(name="Recovery", colour=[0.95, 0.75, 0.1, 1], body=[2.4, 3.1, 6.5]),
    dict(name="Heavy8x8", colour=[0.3, 0.45, 0.25, 1], body=[2.6, 2.8, 8.8]),
    dict(name="Logger", colour=[0.45, 0.3, 0.2, 1], body=[2.5, 3.0, 7.4], trailer=[2.5, 1.8]),
]


# Tyre and rim styles the garage offers ("_Whl", "_Rim"); style 0 of each is what a vehicle drives on.
TYRES = [[0.1, 0.1, 0.11, 1], [0.22, 0.16, 0.1, 1], [0.12, 0.14, 0.2, 1]]
RIMS = [[0.55, 0.56, 0.6, 1], [0.8, 0.82, 0.86, 1], [0.95, 0.85, 0.45, 1]]
TYRE_WIDTH = 0.45

# Every sound of a vehicle sits under this object: the level's results and fail screens find it by
# name and deactivate it to silence the vehicle.
AUDIO = "All Audio Sources"

# Driving in clear weather throws up spray and slush, but only snowfall whitens a body: this is
# as far as driving alone covers it (0..1 of "_Snow").
SPRAY_LIMIT = 0.35


def paints_of(index):
    """Vehicle `index`'s own materials by name, with their colours: its snow cover drives "_Snow"
    on them without whitening any other vehicle. Tyres: style 0, the one driven."""
    ph, colour = PHYSICS[index], LOOKS[index]["colour"]
    out = {"Paint": colour, "Chassis": [0.15, 0.15, 0.17, 1], "Glass": [0.25, 0.35, 0.45, 1], "Tyres": TYRES[0]}
    if "trailer" in ph:
        out["Trailer"] = [0.55, 0.55, 0.6, 1]
    else:
        out["Bed"] = [r4(c * 0.8) for c in colour[:3]] + [1]
    if ph.get("crane"):
        out["Crane"] = [0.9, 0.7, 0.1, 1]
    out.update(CARGO_PAINTS)
    return {f"Vehicle{index}{part}": c for part, c in out.items()}


def shape(size, colour, offset=None, kind="Box", material=None):
    """A ShapeRenderer component; with a material it draws with that (of the same colour)."""
    c = {"type": "ShapeRenderer"}
    if kind != "Box":
        c["shape"] = kind
    c["size"] = [r4(x) for x in size]
    if offset is not None:
        c["offset"] = [r4(x) for x in offset]
    c["color"] = colour
    if material:
        c["material"] = material
    return c


def wheel_look(radius, tyre=0, rim=0, material=None):
    """A wheel's tyre (a component for the wheel's own object, drawn with `material` when given)
    and its rim (a child object)."""
    return (shape([TYRE_WIDTH, radius * 2, radius * 2], TYRES[tyre], kind="Cylinder", material=material),
            {"name": "Rim", "components": [shape([TYRE_WIDTH + 0.02, radius * 1.1, radius * 1.1], RIMS[rim],
                                                 kind="Cylinder")]})


def looks_of(index):
    """Vehicle `index` as it looks, without physics, standing at rest on flat ground at y = 0:
    every scene that shows it (its driving model here, the garage's showroom) is built from this.
    body: (y of the body's origin, its parts: name and ShapeRenderer with offsets from that origin);
    trailer: None or (y and z of its origin, its parts); wheels: (name, centre, radius), centres
    from the vehicle's origin, trailer wheels included; crane: whether it has one."""
    ph, looks = PHYSICS[index], LOOKS[index]
    w, h, length = looks["body"]
    radius = ph["radius"]
    cab = min(2.2, length * 0.35)
    paints = paints_of(index)

    def painted(part, size, offset):
        name = f"Vehicle{index}{part}"
        return shape(size, paints[name], offset, material=name)
    parts = [("Chassis", painted("Chassis", [w * 0.9, 0.35, length], [0, 0.1, 0])),
             ("Cab", painted("Paint", [w, h * 0.8, cab], [0, 0.35 + h * 0.4, length / 2 - cab / 2])),
             ("Windscreen", painted("Glass", [w * 0.86, h * 0.3, 0.05], [0, 0.35 + h * 0.55, length / 2 + 0.01]))]
    if "trailer" not in ph:  # a tractor has no bed: the trailer's front sits there
        parts.append(("Bed", painted("Bed", [w, 0.5, length * 0.6], [0, 0.5, -length * 0.18])))
    if ph.get("crane"):
        parts.append(("Crane", painted("Crane", [0.4, 0.4, 3.0], [0, 1.6, -length / 2 + 1.2])))
    wheels = [(f"Model{i}{side}", [r4(x), r4(radius), r4(z)], radius)
              for i, (z, _) in enumerate(ph["axles"]) for side, x in (("L", -ph["track"] / 2), ("R", ph["track"] / 2))]
    trailer = None
    if "trailer" in ph:
        t = ph["trailer"]
        tr = trailer_set_up(dict(ph, length=length))
        tw, th = looks["trailer"]
        # A semi-trailer's deck clears the tractor's chassis; a drawbar trailer's box sits low.
        deck = 0.75 if t["kind"] == "semi" else 0.45
        trailer = (r4(origin_height(t["radius"])), r4(tr["centre"]),
                   [("Box", painted("Trailer", [tw, th, t["length"]], [0, deck + th / 2, 0]))])
        wheels += [(f"TrailerModel{i}{side}", [r4(x), r4(t["radius"]), r4(tr["centre"] + z)], t["radius"])
                   for i, (z, _) in enumerate(tr["axles"]) for side, x in (("L", -ph["track"] / 2), ("R", ph["track"] / 2))]
    return dict(body=(r4(origin_height(radius)), parts), trailer=trailer, wheels=wheels, crane=ph.get("crane", False))


def part_objects(parts):
    return [{"name": name, "components": [c]} for name, c in parts]


def sound(name, clip, loop, play_on_awake, near, volume=1.0):
    """A vehicle's sound source, heard from where it is (clips: tools/make_sounds.py)."""
    return {"name": name, "components": [
        {"type": "AudioSource", "clip": clip, "volume": volume, "loop": loop, "playOnAwake": play_on_awake,
         "spatialBlend": 1, "minDistance": near, "maxDistance": 250}]}


def r4(v):
    return round(v, 4)


def origin_height(radius):
    """Height of a body's origin above flat ground once it rests on its springs."""
    return radius + TRAVEL - STATIC_COMPRESSION - CLEARANCE


def axle_loads(axles, weight, com_z, point_loads=()):
    """N on each axle: the front group and the rear group balance the weight about their mean
    places; axles of a group share their group's part equally. point_loads: (z, N) pairs."""
    front = [z for z, k in axles if k == "front"]
    rear = [z for z, k in axles if k != "front"]
    loads = {}
    if not front:  # a trailer's axles: whatever they carry, equally
        for z, _ in axles:
            loads[z] = weight / len(axles)
        return [loads[z] for z, _ in axles]
    zf, zr = sum(front) / len(front), sum(rear) / len(rear)
    f = weight * (com_z - zr) / (zf - zr)
    for z, n in point_loads:
        f += n * (z - zr) / (zf - zr)
    total = weight + sum(n for _, n in point_loads)
    return [(f / len(front) if k == "front" else (total - f) / len(rear)) for z, k in axles]


def wheel_objects(prefix, axles, radius, track, loads, tyres):
    """Wheel colliders (suspension tops) and the models that follow them, their tyres drawn with
    the material `tyres`; springs per axle load."""
    colliders, models = [], []
    for i, ((z, kind), axle_load) in enumerate(zip(axles, loads)):
        load = axle_load / 2
        spring = load / STATIC_COMPRESSION
        damper = 2 * math.sqrt(spring * load / G) * 0.6  # a little under critical
        for side, x in (("L", -track / 2), ("R", track / 2)):
            name = f"Wheel{i}{side}"
            colliders.append({
                "name": name, "layer": VEHICLE_LAYER, "position": [r4(x), CLEARANCE, r4(z)],
                "components": [{"type": "WheelCollider", "radius": radius, "suspensionDistance": TRAVEL,
                                "wheelMass": 80, "spring": r4(spring), "damper": r4(damper)},
                               track_painter(f"./{prefix}{name}")]})
            tyre, rim = wheel_look(radius, material=tyres)
            models.append({
                "name": f"Model{i}{side}", "layer": VEHICLE_LAYER,
                "components": [{"type": "WheelAlign", "Wheel": f"./{prefix}{name}"}, tyre],
                "children": [rim]})
    return colliders, models


# How deep a wheel presses snow (0..1 of the snow kind's trench depth).
TRACK_STRENGTH = 0.6


def track_painter(wheel):
    """A wheel's own track painter: one wheel a painter, so each wheel is sampled every frame and
    its track stays unbroken at speed; the brush grows with the vehicle's speed."""
    return {"type": "DrawWithMouse", "_car": "./Body", "Wheels": [wheel], "_brushStrength": TRACK_STRENGTH}


def texture_painter(wheels):
    """The full snow set-up's painter: off until a map's snow switch turns it on; the map gives
    it its canvas. It stamps where any of the rig's wheels touch a field, trailer's included,
    with the brushes of its pool: nothing is made or freed while it drives."""
    return {"type": "TexturePainter", "enabled": False, "Wheels": wheels, "Car": "./Body", "car": "./Body",
            "brushSize": 1, "brushColor": [TRACK_STRENGTH, TRACK_STRENGTH, TRACK_STRENGTH, 1],
            "_lm": 1 << SNOW_CANVAS_LAYER, "rutin": True}


def hook_painter():
    """The hook's dent where it lies in snow; the crane switches it off while the hook is home."""
    return {"type": "DrawWithMouse", "hook": "./CraneOrigin/Hook", "_brushSize": 1.2, "_brushStrength": 0.5}


def wheel_paths(prefix, axles, kind):
    out = []
    for i, (_, k) in enumerate(axles):
        if k == kind:
            out += [f"./{prefix}Wheel{i}L", f"./{prefix}Wheel{i}R"]
    return out


def trailer_set_up(ph):
    """The trailer's own figures worked out: its centre, hitch, CoM and what its axles and the
    hitch carry (N)."""
    t = ph["trailer"]
    weight = t["mass"] * G
    length = t["length"]
    if t["kind"] == "semi":
        # The trailer's front reaches over the tractor past the kingpin.
        centre = t["kingpin"] - (length / 2 - t["overhang"])
        hitch = length / 2 - t["overhang"]  # in the trailer's space
    else:
        truck_rear = -0.5 * ph["length"]
        pivot = truck_rear - 0.3
        centre = pivot - t["drawbar"] - length / 2
        hitch = t["drawbar"] + length / 2
    axles = [(z, "trailer") for z in t["axles"]]
    za = sum(t["axles"]) / len(t["axles"])
    on_axles = weight * (hitch - t["com_z"]) / (hitch - za)
    return dict(centre=centre, hitch=hitch, axles=axles, on_axles=on_axles, on_hitch=weight - on_axles)


# The cargo pieces' colours (see cargo_pieces).
CARGO_PAINTS = {"Crates": [0.62, 0.45, 0.26, 1], "Logs": [0.5, 0.34, 0.2, 1], "Tank": [0.85, 0.2, 0.15, 1],
                "Stretcher": [0.95, 0.95, 0.95, 1], "Patient": [0.2, 0.45, 0.85, 1]}


def cargo_pieces(index, w, length):
    """What a mission can put on board, in the order its waypoints name them (CargoNo): crates,
    logs, a gas tank and a patient on a stretcher, each hidden until loaded, sized to a bed w m
    wide and length m long and standing on the pool's origin; drawn with vehicle `index`'s own
    cargo materials, so they gather its snow."""
    def piece(name, parts):
        return {"name": name, "active": False, "children": [
            {"name": f"{name}{k}", "position": [r4(x) for x in pos], "rotation": rot,
             "components": [shape(size, CARGO_PAINTS[paint], kind=kind, material=f"Vehicle{index}{paint}")]}
            for k, (pos, rot, size, paint, kind) in enumerate(parts)]}
    straight, along = [0, 0, 0], [0, 90, 0]
    crates = [([x * w * 0.22, 0.4, z * length * 0.22], straight, [w * 0.4, 0.8, length * 0.38], "Crates", "Box")
              for x in (-1, 1) for z in (-1, 1)]
    logs = [([x * w * 0.2, 0.3 + 0.5 * y, 0], along, [length * 0.9, 0.55, 0.55], "Logs", "Cylinder")
            for x, y in ((-1, 0), (0, 0), (1, 0), (-0.5, 1), (0.5, 1))]
    tank = [([0, 0.65, 0], along, [length * 0.85, 1.2, 1.2], "Tank", "Cylinder")]
    patient = [([0, 0.25, 0], straight, [0.7, 0.2, 2.0], "Stretcher", "Box"),
               ([0, 0.5, 0.1], straight, [0.5, 0.3, 1.6], "Patient", "Box")]
    return [piece("Crates", crates), piece("Logs", logs), piece("Tank", tank), piece("Patient", patient)]


def cargo_centre(ph, looks, rest, tr):
    """Where the heaviest load's own mass centres, from the cargo pool (see vehicle()), so that on
    board it puts the centre of mass at its class's loaded height."""
    load = ph["payload"][1] * 1000
    if not tr:
        pool = rest + 0.9
        height = ((ph["mass"] + load) * ph["loaded_com"] - ph["mass"] * ph["com_height"]) / load
        return [0, r4(height - pool), 0]
    t = ph["trailer"]
    pool = origin_height(t["radius"]) + (0.75 if t["kind"] == "semi" else 0.45) + looks["trailer"][1]
    total = ph["mass"] + t["mass"] + load
    height = (total * ph["loaded_com"] - ph["mass"] * ph["com_height"] - t["mass"] * t["com_height"]) / load
    za = sum(t["axles"]) / len(t["axles"])
    # Far enough forward of the trailer's axles that the kingpin takes its share of the load.
    z = za - t["cargo_on_hitch"] * (za - tr["hitch"])
    return [0, r4(height - pool), r4(z)]

# The cockpit's instruments, lamps and exhaust (cab_feedback). Needles' full-scale angles (deg):
# a dial's needle rests at 7:30 and sweeps clockwise over the top.
NEEDLE_SWEEP = dict(speed=240, rpm=240, fuel=90)
NEEDLE_REST = -135
DIAL = 0.15  # m across a dial's face
# m of jitter of an exhaust pipe at full engine effect.
EXHAUST_JITTER = 0.015


def lamp_materials(index):
    """Vehicle `index`'s lamp materials, dark until lit: tail and brake lamps (the glow that
    follows lights and brakes), headlamps (lights only) and the instrument light."""
    return {f"Vehicle{index}TailLamps": [0.45, 0.05, 0.04, 1], f"Vehicle{index}HeadLamps": [0.9, 0.9, 0.85, 1],
            f"Vehicle{index}DashLight": [0.05, 0.06, 0.08, 1]}


# Emission maps, 1 texel each (their colour is the glow): slot 0 lights on, 1 braking with the
# lights on, 2 braking with the lights off; outside (tail and brake lamps) and inside (instruments).
EMISSION_MAPS = {"LampTail": [0.45, 0.05, 0.03, 1], "LampBrakeLit": [1, 0.1, 0.05, 1],
                 "LampBrakeDark": [0.9, 0.08, 0.04, 1], "DashLit": [0.1, 0.18, 0.26, 1],
                 "DashBrakeLit": [0.22, 0.14, 0.2, 1], "DashBrake": [0.3, 0.05, 0.04, 1]}


def instruments(index, gauges, wheel_at):
    """The cockpit's instruments: three dials facing the driver (speed, engine speed, fuel) in
    front of the gauge plate centred at `gauges`, and the steering wheel at `wheel_at`, its face
    tilted up towards the driver. Positions in the body's space."""
    x0, y, z = gauges
    # On a binnacle standing on the plate, the driver's side of it, where the eye reads them.
    y += 0.09
    z -= 0.04
    dash_light = f"Vehicle{index}DashLight"

    def dial(name, x, colour):
        # The face, then a frame turned to the rest angle, then the pivot the dashboard spins.
        return {"name": f"{name}Dial", "position": [r4(x), r4(y), r4(z)], "components": [
            shape([DIAL, DIAL, 0.01], [0.05, 0.06, 0.08, 1], material=dash_light)], "children": [
            {"name": "Frame", "position": [0, 0, -0.012], "rotation": [0, 0, NEEDLE_REST], "children": [
                {"name": "Needle", "rotation": [0, 90, 0], "components": [
                    shape([0.012, 0.012, DIAL * 0.44], colour, [0, 0, DIAL * 0.2])]}]}]}
    wheel = {"name": "SteeringWheel", "position": wheel_at, "rotation": [30, 0, 0],
             "components": [shape([0.42, 0.42, 0.03], [0.08, 0.08, 0.09, 1])],
             "children": [{"name": "Spoke", "components": [shape([0.4, 0.06, 0.045], [0.5, 0.5, 0.55, 1])]}]}
    step = DIAL + 0.015
    here = "./Body/HighInterior/Instruments"
    binnacle = {"name": "Binnacle", "components": [
        shape([3 * step + 0.03, DIAL + 0.05, 0.04], [0.1, 0.1, 0.11, 1], [x0, y, z + 0.03])]}
    return {"name": "Instruments", "components": [
        {"type": "InterriorDashboard", "_SteeringWheel": f"{here}/SteeringWheel",
         "_SpeedNeedle": f"{here}/SpeedDial/Frame/Needle", "_RpmNeedle": f"{here}/RpmDial/Frame/Needle",
         "_fuelNeedle": f"{here}/FuelDial/Frame/Needle",
         "_speedLimit": NEEDLE_SWEEP["speed"], "_rpmlimit": NEEDLE_SWEEP["rpm"], "_fuellimit": NEEDLE_SWEEP["fuel"],
         "_steeringrotate": [30, 0, 0], "_speedrotate": [0, 90, 0], "_rpmrotate": [0, 90, 0],
         "_fuelrotate": [0, 90, 0]}],
        "children": [binnacle, wheel, dial("Speed", x0 - step, [1, 1, 1, 1]), dial("Rpm", x0, [1, 0.55, 0.2, 1]),
                     dial("Fuel", x0 + step, [1, 0.9, 0.3, 1])]}


# The headlamps' light source, one file for every vehicle. A light's kind is its field "type",
# which a component's own "type" key (its class) hides: an include's override sets it.
HEADLIGHT_FILE = "shared/vehicles/headlight.json"
HEADLIGHT = {"name": "HeadLight", "components": [
    {"type": "Light", "color": [1, 0.95, 0.82, 1], "intensity": 2.5, "range": 22, "shadows": "None"}]}


def lamps(index, w, length):
    """Head and tail lamps, under a holder of their own (the body's own parts are the showroom's),
    and the headlamps' light sources, off until the lights are switched on."""
    head, tail = f"Vehicle{index}HeadLamps", f"Vehicle{index}TailLamps"
    colours = lamp_materials(index)
    out = []
    for side, x in (("L", -w / 2 + 0.3), ("R", w / 2 - 0.3)):
        out.append({"name": f"HeadLamp{side}", "components": [
            shape([0.32, 0.18, 0.05], colours[head], [x, 0.75, length / 2 + 0.02], material=head)]})
        out.append({"name": f"TailLamp{side}", "components": [
            shape([0.25, 0.15, 0.05], colours[tail], [x, 0.75, -length / 2 - 0.02], material=tail)]})
        out.append({"include": HEADLIGHT_FILE, "name": f"HeadLight{side}", "active": False,
                    "position": [r4(x), 0.9, r4(length / 2 + 0.6)],
                    "overrides": [{"path": ".", "type": "Light", "field": "type", "value": "Point"}]})
    return {"name": "Lamps", "children": out}


def exhaust(index, w, h, length, cab):
    """An upright pipe behind the cab with its smoke; the pipe jitters with the engine."""
    x, z = w / 2 - 0.15, length / 2 - cab - 0.15
    return {"name": "Exhaust", "position": [r4(x), r4(0.35 + h * 0.8), r4(z)],
            "children": [{"name": "Pipe", "components": [
                shape([0.12, h * 0.6, 0.12], [0.15, 0.15, 0.17, 1], material=f"Vehicle{index}Chassis")]},
                {"name": "Smoke", "position": [0, r4(h * 0.3 + 0.05), 0], "components": [
                    {"type": "ParticleSystem", "rateOverTime": 14, "startLifetime": 1.6, "startVelocity": [0, 1.6, 0],
                     "startSize": 0.35, "startColor": [0, 0, 0, 0], "shapeSize": [0.06, 0, 0.06],
                     "randomVelocity": 0.35, "maxParticles": 40}]}]}


def cab_feedback(index, looks, body):
    """What shows the vehicle's state on its model: working instruments in the cockpit (in
    place of its plain wheel), the cab's shell rocking with the engine, the lamps with their
    glow and the exhaust."""
    w, h, length = looks["body"]
    cab = min(2.2, length * 0.35)
    high = next(c for c in body["children"] if c["name"] == "HighInterior")
    plate = next(c for c in high["children"] if c["name"] == "Gauges")["components"][0]["offset"]
    plain = next(c for c in high["children"] if c["name"] == "SteeringWheel")
    high["children"] = [c for c in high["children"] if c is not plain] + [instruments(index, plate, plain["position"])]
    body["children"] += [exhaust(index, w, h, length, cab), lamps(index, w, length)]
    # Snow settles on the lamps as on the paint.
    snow = next(c for c in body["components"] if c["type"] == "SnowSplashManage")
    snow["_alternates"] += [f"Vehicle{index}TailLamps", f"Vehicle{index}HeadLamps"]
    maps = list(EMISSION_MAPS)
    body["components"] += [
        {"type": "EmissiveManager", "_car": "./Body", "_myMay": f"Vehicle{index}TailLamps",
         "InMat": f"Vehicle{index}DashLight", "Additional": f"Vehicle{index}HeadLamps",
         "_textSet": maps[:3], "_textSetin": maps[3:],
         "lights": ["./Body/Lamps/HeadLightL", "./Body/Lamps/HeadLightR"]},
        {"type": "Egz", "_egz": "./Body/Exhaust", "ShakeAmout": EXHAUST_JITTER, "_egpart": "./Body/Exhaust/Smoke",
         "_BodyBone": "./Body/LowInterior", "_ds": "./Body/DriverDoor:DoorScript", "Axis": "z"}]


# deg/s the fan turns at the engine's full speed (2,600 rpm at a 1:1 drive would be 15,600).
FAN_SPEED = 1440


def engine_driven_parts(index, ph, looks):
    """The working truck's parts that move with the engine and the wheels, seen round it on foot:
    the radiator fan ahead of the chassis turning with the engine, and a damper from the frame to
    each wheel's hub that swings and slides as the wheel moves."""
    length = looks["body"][2]
    paint = f"Vehicle{index}Chassis"
    paints = paints_of(index)
    colour = paints[paint]
    # Rods and hub in the crane's own paint: every part takes its snow with the vehicle's.
    bright = f"Vehicle{index}Crane"
    blade = [0.5, 0.08, 0.02]
    fan = {"name": "Fan", "position": [0, 0.1, r4(length / 2 + 0.06)], "components": [
        {"type": "MaxEngineRotator", "_car": "./Body", "Speed": FAN_SPEED, "_axis": "z"},
        shape(blade, colour, material=paint)],
        "children": [{"name": "Blade", "rotation": [0, 0, 90], "components": [shape(blade, colour, material=paint)]},
                     {"name": "Hub", "components": [shape([0.12, 0.12, 0.06], paints[bright], material=bright)]}]}
    dampers = []
    for i, (z, _) in enumerate(ph["axles"]):
        for side, x in (("L", -ph["track"] / 2), ("R", ph["track"] / 2)):
            name = f"Damper{i}{side}"
            inboard = x - math.copysign(0.35, x)
            dampers.append({"name": name, "position": [r4(inboard), CLEARANCE, r4(z + 0.2)], "components": [
                {"type": "MazAxis", "Target": f"./Model{i}{side}", "FixPoint": f"./Body/Moving/{name}/Rod"},
                shape([0.1, 0.1, 0.3], colour, [0, 0, 0.15], material=paint)],
                "children": [{"name": "Rod", "components": [shape([0.05, 0.05, 0.4], paints[bright], [0, 0, -0.2], material=bright)]}]})
    # Kept out of the body's own shell, which the showroom shows as the same model.
    return [{"name": "Moving", "children": [fan] + dampers}]


CRANE_TIP = 2.2  # m above the body's origin, where the cable leaves the crane
HOOK_MASS = 8    # kg, a recovery hook with its shackle
# 1/s: a loose hook dragged home by the cable comes at a walking pace rather than flying past.
HOOK_DRAG = 3


def crane_rig(index, rest, length):
    """A recovery truck's winch: the crane tip on the body, the cable that leaves it, and the
    hook with its cable origin, which follows the tip but is not carried by the body, so a
    hook put on a tree stays there while the truck moves."""
    tip = [0, CRANE_TIP, r4(-length / 2 + 0.5)]
    paints = paints_of(index)
    on_body = [{"name": "CranePos", "position": tip},
               {"name": "Bone_hook_follow", "position": [0, 1.5, r4(-length / 2 - 0.3)]},
               {"name": "Cable", "position": tip, "components": [
                   {"type": "GrapplingHook", "myHook": "./CraneOrigin/Hook:SphereCollider",
                    "character": "./Body:BoxCollider", "section": 0.03}]}]
    hook = {"name": "Hook", "tag": "Wrench", "components": [
        {"type": "Rigidbody", "mass": HOOK_MASS, "isKinematic": True, "drag": HOOK_DRAG},
        {"type": "SphereCollider", "radius": 0.2},
        shape([0.22, 0.32, 0.12], paints[f"Vehicle{index}Chassis"], [0, -0.12, 0], material=f"Vehicle{index}Chassis"),
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 4}, hook_painter()]}
    on_root = [{"name": "CraneOrigin", "position": [0, r4(rest + CRANE_TIP), tip[2]], "components": [
        {"type": "FixCraneOrigin", "CranePos": "./Body/CranePos"},
        {"type": "AudioSource", "playOnAwake": False, "loop": True, "spatialBlend": 1, "minDistance": 6}],
        "children": [hook]}]
    return on_body, on_root


# The parts of the looks that the cab view hides to see out: they ride in the simple interior.
CAB_SHELL = ("Cab", "Windscreen")


def cab_parts(index, looks, rest):
    """The cab from inside and the driver's door: the simple interior seen from outside (the
    cab's shell and windscreen, which the cab view looks out of instead), the detailed cockpit shown in the cab view, its
    eye point, the driver's door on the left and where the walker steps out beside it. Offsets
    from the body's origin, as the looks' cab."""
    w, h, length = looks["body"]
    cab = min(2.2, length * 0.35)
    paint = LOOKS[index]["colour"]
    front = length / 2
    seat_x, floor = r4(-w * 0.22), 0.35 + h * 0.05
    eye = [seat_x, r4(0.35 + h * 0.58), r4(front - cab * 0.55)]
    dash_y = r4(0.35 + h * 0.42)
    low = {"name": "LowInterior", "children": part_objects(
        [c for c in looks_of(index)["body"][1] if c[0] in CAB_SHELL])}
    # Half a metre below the eye and ahead of it, its face tilted up towards the driver.
    wheel = {"name": "SteeringWheel", "position": [seat_x, r4(eye[1] - 0.5), r4(eye[2] + 0.5)],
             "rotation": [0, 90, 30],
             "components": [shape([0.04, 0.42, 0.42], [0.08, 0.08, 0.09, 1], kind="Cylinder")]}
    high = {"name": "HighInterior", "active": False, "children": [
        {"name": "Dashboard", "components": [
            shape([w * 0.9, 0.3, 0.4], [0.16, 0.17, 0.19, 1], [0, dash_y, r4(front - 0.3)])]},
        {"name": "Gauges", "components": [
            shape([0.5, 0.16, 0.02], [0.85, 0.88, 0.9, 1], [seat_x, r4(dash_y + 0.16), r4(front - 0.5)])]},
        wheel,
        {"name": "Seat", "components": [shape([0.6, 0.9, 0.6], [0.2, 0.2, 0.22, 1], [seat_x, r4(floor + 0.45), r4(eye[2] - 0.2)])]},
        # Pillars and the roof's edge frame the view, so it reads as a cab from inside.
        {"name": "PillarL", "components": [shape([0.1, h * 0.45, 0.1], paint, [r4(-w / 2 + 0.08), r4(0.35 + h * 0.55), r4(front - 0.05)])]},
        {"name": "PillarR", "components": [shape([0.1, h * 0.45, 0.1], paint, [r4(w / 2 - 0.08), r4(0.35 + h * 0.55), r4(front - 0.05)])]},
        {"name": "Roof", "components": [shape([w, 0.12, 0.25], paint, [0, r4(0.35 + h * 0.78), r4(front - 0.1)])]}]}
    # The hinge at the cab's front edge; the door reaches back from it and swings out to the left.
    door = {"name": "DriverDoor", "position": [r4(-w / 2 - 0.04), r4(0.35 + h * 0.4), r4(front - 0.15)],
            "components": [
                {"type": "DoorScript", "enabled": False, "DoorAngle": 70, "_ds": "./Body/DriverDoor:AudioSource",
                 "_clips": ["Door", "Door"]},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 3}],
            "children": [{"name": "Panel", "components": [
                shape([0.08, h * 0.62, cab * 0.7], paint, [0, 0, r4(-cab * 0.35)], material=f"Vehicle{index}Paint")]}]}
    drop = {"name": "DropPos", "position": [r4(-w / 2 - 1.2), r4(-rest + 0.05), r4(front - cab * 0.6)]}
    eye_point = {"name": "InCamPos", "position": eye}
    camera_toggle = {"type": "CameraToggle", "LowpolyInterrior": "./Body/LowInterior",
                     "HighpolyInterrior": "./Body/HighInterior", "InCamPos": "./Body/InCamPos"}
    return [low, high, eye_point, door, drop], camera_toggle


def vehicle(index, ph, looks):
    seen = looks_of(index)
    w, h, length = looks["body"]
    ph = dict(ph, length=length)
    radius = ph["radius"]
    rest = origin_height(radius)
    axles = ph["axles"]
    front = [z for z, k in axles if k == "front"]
    rear = [z for z, k in axles if k != "front"]
    zf, zr = sum(front) / len(front), sum(rear) / len(rear)
    com_z = zr + ph["axle_split"] * (zf - zr)
    com = [0, r4(ph["com_height"] - rest), r4(com_z)]
    weight = ph["mass"] * G
    tr = trailer_set_up(ph) if "trailer" in ph else None
    point_loads = []
    if tr:
        point_loads = [(tr["centre"] + tr["hitch"], tr["on_hitch"])]
    loads = axle_loads(axles, weight, com_z, point_loads)
    colliders, models = wheel_objects("Body/", axles, radius, ph["track"], loads, f"Vehicle{index}Tyres")
    extras = wheel_paths("Body/", axles, "extra")
    extra_axles = len(extras) // 2
    wheels = 2 * len(axles)
    controller = {"type": "VehicleController",
                  "frontWheels": wheel_paths("Body/", axles, "front"),
                  "rearWheels": wheel_paths("Body/", axles, "rear"),
                  "extraRearWheels": extras,
                  "trailerWheels": [f"./Trailer/Wheel{i}{s}" for i in range(len(tr["axles"])) for s in "LR"] if tr else [],
                  "engineSound": f"./Body/{AUDIO}/Engine", "reverseSound": f"./Body/{AUDIO}/Reverse",
                  "gearSound": f"./Body/{AUDIO}/Gear", "brakeSound": f"./Body/{AUDIO}/Brakes",
                  "tyreSound": f"./Body/{AUDIO}/Tyres", "followCamera": "./CarCamRig",
                  "cargoPool": "./Body/CargoPool", "driveType": "Rear", "direction": 0}
    controller.update(ph["engine"])
    controller["cargoCentre"] = cargo_centre(ph, looks, rest, tr)
    # Brakes at full pedal ask brake_g of a wheel carrying its share of the weight; the parking
    # brake holds with the same, on every wheel.
    brake = ph["brake_g"] * weight / wheels * radius
    controller.update(brakeTorque=r4(brake), handbrakeTorque=r4(brake),
                      brakeDelay=AIR_BRAKE_LAG if ph.get("air_brakes") else 0)
    if tr:
        # A tractor's colliders: a low chassis the trailer's front rides over, and the cab.
        cab = 2.2
        body_colliders = [
            {"type": "BoxCollider", "size": [w, 0.5, length], "center": [0, 0.35, 0], "friction": 0.5},
            {"type": "BoxCollider", "size": [w, r4(h - 0.6), cab], "center": [0, r4(0.6 + (h - 0.6) / 2), r4(length / 2 - cab / 2)],
             "friction": 0.5}]
    else:
        body_colliders = [{"type": "BoxCollider", "size": [w, r4(h * 0.55), length], "center": [0, r4(h * 0.3 + 0.1), 0],
                           "friction": 0.5}]
    body = {
        "name": "Body", "layer": VEHICLE_LAYER, "position": [0, r4(rest), 0],
        "components": [
            {"type": "Rigidbody", "mass": ph["mass"], "automaticCenterOfMass": False,
             "centerOfMass": com, "angularDrag": 0.1}] + body_colliders + [
            controller,
            {"type": "CarUIPool", "forward": [0.3, 0.9, 0.35, 1], "backward": [1, 0.35, 0.25, 1],
             "empty": [1, 1, 1, 0.6],
             "FrontAxle": "Canvas/DriveDisplay/Front", "BackAxle": "Canvas/DriveDisplay/Back",
             "extras": [f"Canvas/DriveDisplay/Extra{i + 1}" for i in range(extra_axles)],
             "directionUI": "Canvas/DriveDisplay/Arrow"},
            {"type": "SnowSplashManage", "_body": f"Vehicle{index}Paint", "_wheels": f"Vehicle{index}Tyres",
             "_alternates": [m for m in paints_of(index) if m not in (f"Vehicle{index}Paint", f"Vehicle{index}Tyres")],
             "_car": "./Body", "snowingLimit": SPRAY_LIMIT},
            texture_painter([f"./Body/{c['name']}" for c in colliders]
                            + ([f"./Trailer/Wheel{i}{s}" for i in range(len(tr["axles"])) for s in "LR"] if tr else [])),
        ],
        "children": part_objects([c for c in seen["body"][1] if c[0] not in CAB_SHELL]) + [
            {"name": "CargoPool", "position": [0, 0.9, r4(-length * 0.2)],
             "children": cargo_pieces(index, w, length * 0.55)},
            {"name": AUDIO, "children": [
                sound("Engine", "EngineLoop", True, True, 8),
                sound("Reverse", "ReverseBeeper", True, False, 6, 0.7),
                sound("Gear", "GearShift", False, False, 6),
                sound("Brakes", "Brakes", True, False, 6),
                sound("Tyres", "TyresOnSnow", True, False, 6)]},
        ] + colliders,
    }
    if tr:
        # The load rides on the trailer.
        body["children"] = [c for c in body["children"] if c["name"] != "CargoPool"]
        controller["cargoPool"] = "./Trailer/CargoPool"
    cab_children, camera_toggle = cab_parts(index, looks, rest)
    body["children"] += cab_children
    cab_feedback(index, looks, body)
    children = [body] + models
    if ph.get("crane"):
        on_body, on_root = crane_rig(index, rest, length)
        body["children"] += on_body + engine_driven_parts(index, ph, looks)
        children += on_root
    rig_length = length
    if tr:
        t = ph["trailer"]
        tw, th = looks["trailer"]
        tl = t["length"]
        trest = origin_height(t["radius"])
        tloads = axle_loads(tr["axles"], tr["on_axles"], 0)
        tcolliders, tmodels = wheel_objects("Trailer/", tr["axles"], t["radius"], ph["track"], tloads,
                                            f"Vehicle{index}Tyres")
        deck = 0.75 if t["kind"] == "semi" else 0.45
        trailer_wheels = [f"./Trailer/Wheel{i}{s}" for i in range(len(tr["axles"])) for s in "LR"]
        children.append({
            "name": "Trailer", "layer": VEHICLE_LAYER, "position": [0, r4(trest), r4(tr["centre"])],
            "components": [
                {"type": "Rigidbody", "mass": t["mass"], "angularDrag": 0.1},
                {"type": "BoxCollider", "size": [tw, th, tl], "center": [0, r4(deck + th / 2), 0], "friction": 0.5},
                {"type": "BallJoint", "connectedBody": "./Body", "anchor": [0, 0.45, r4(tr["hitch"])],
                 "axis": [0, 1, 0], "useLimits": True, "minAngle": -t["turn"], "maxAngle": t["turn"],
                 "tiltLimit": t["tilt"], "enableCollision": True},
                {"type": "TrailerCOMChanger", "Com": "./Trailer/Com", "_body": "./Trailer", "_car": "./Body",
                 "colliders": trailer_wheels},
            ],
            "children": [
                {"name": "Com", "position": [0, r4(t["com_height"] - trest), r4(t["com_z"])]},
                {"name": "CargoPool", "position": [0, r4(deck + th), 0], "children": cargo_pieces(index, tw, tl * 0.6)},
            ] + part_objects(seen["trailer"][2]) + tcolliders,
        })
        children += tmodels
        rig_length = length / 2 - (tr["centre"] - tl / 2)
    # The camera stands behind the whole rig, trailer included, so the trailer does not fill the view.
    children.append({"name": "CarCamRig", "components": [
        {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 1500},
        {"type": "FollowCamera", "target": "./Body", "distance": r4(rig_length + 7), "height": r4(h + 3.5),
         "damping": 4, "fieldOfView": 60}]})
    return {"name": f"Vehicle{index}", "active": False, "components": [camera_toggle], "children": children}


def canvas():
    def img(name, pos, size, colour, anchor=(0.5, 0.5), children=None, components=None, active=True, raycast=True):
        o = {"name": name, "active": active,
             "rect": {"anchorMin": list(anchor), "anchorMax": list(anchor), "size": list(size), "position": list(pos)},
             "components": [{"type": "Image", "color": colour, "raycastTarget": raycast}] + (components or [])}
        if children:
            o["children"] = children
        return o

    def label(text, size=36):
        return {"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                "components": [{"type": "Text", "text": text, "fontSize": size, "raycastTarget": False}]}

    def hold(name, text, pos, size, down, up, anchor):
        ctl = "Canvas/Controls:TouchDrivingControls"
        return img(name, pos, size, [0.1, 0.13, 0.18, 0.75], anchor, children=[label(text, 40)],
                   components=[{"type": "EventTrigger", "pointerDown": [{"target": ctl, "op": down}],
                                "pointerUp": [{"target": ctl, "op": up}]}])

    knob_trigger = {"type": "EventTrigger",
                    "pointerDown": [{"target": "Canvas/ShiftPanel:ShiftKnob", "op": "StartMove"}],
                    "pointerUp": [{"target": "Canvas/ShiftPanel:ShiftKnob", "op": "StopMove"}]}
    shift = img("ShiftPanel", [-170, 250], [190, 240], [0.25, 0.28, 0.33, 0.9], anchor=(1, 0), raycast=False,
                components=[
                    {"type": "ShiftKnob", "Knob": "Canvas/ShiftPanel/Knob", "HoriLimit": 45,
                     "ShiftBG": "Canvas/ShiftPanel:Image", "shiftsprts": ["gate2", "gate3"],
                     "_ssound": "Canvas/ShiftPanel:AudioSource",
                     "_clips": ["KnobClick", "KnobEngage", "KnobNearMiss"], "TooFast": "Canvas/TooFast"},
                    {"type": "AudioSource", "playOnAwake": False},
                    {"type": "ShiftSizer", "big": [0.35, 0.4, 0.48, 0.95], "small": [0.25, 0.28, 0.33, 0.9],
                     "_imgs": ["Canvas/ShiftPanel"]}],
                children=[
                    img("Knob", [0, 0], [70, 70], [1, 1, 1, 0.05], components=[knob_trigger]),
                    img("KnobVisual", [0, 0], [56, 56], [0.9, 0.9, 0.92, 1], raycast=False,
                        components=[{"type": "KnobVisual", "Knob": "Canvas/ShiftPanel/Knob"}]),
                    # The gate's slots are the panel's sprite; forward is up, reverse down.
                    {"name": "Forward", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "size": [60, 30],
                                                 "position": [0, -20]},
                     "components": [{"type": "Text", "text": "F", "fontSize": 24, "raycastTarget": False}]},
                    {"name": "Reverse", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "size": [60, 30],
                                                 "position": [0, 20]},
                     "components": [{"type": "Text", "text": "R", "fontSize": 24, "raycastTarget": False}]}])
    # The refusal's words, and under them why: how fast it rolls, how slow it must be.
    too_fast = {"name": "TooFast", "active": False,
                "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [900, 140], "position": [0, 200]},
                "components": [{"type": "Image", "color": [0.6, 0.1, 0.08, 0.85], "raycastTarget": False},
                               {"type": "ShiftRefusal", "reason": "Canvas/TooFast/Reason:Text"}],
                "children": [
                    {"name": "Label", "rect": {"anchorMin": [0, 0.4], "anchorMax": [1, 1], "size": [0, 0]},
                     "components": [{"type": "Text", "text": "STOP BEFORE YOU SHIFT", "fontSize": 48,
                                     "raycastTarget": False}]},
                    {"name": "Reason", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.4], "size": [0, 0]},
                     "components": [{"type": "Text", "text": "", "fontSize": 32, "raycastTarget": False}]}]}
    display = {"name": "DriveDisplay",
               "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "size": [120, 240], "position": [-340, 250]},
               "children": [
                   img("Arrow", [0, 95], [40, 50], [1, 1, 1, 1], active=False, raycast=False,
                       components=[{"type": "CarUIElement", "_me": "Canvas/DriveDisplay/Arrow:Image"}]),
                   img("Front", [0, 40], [90, 16], [1, 1, 1, 1], active=False, raycast=False,
                       components=[{"type": "CarUIElement", "_me": "Canvas/DriveDisplay/Front:Image"}]),
                   img("Back", [0, -10], [90, 16], [1, 1, 1, 1], active=False, raycast=False,
                       components=[{"type": "CarUIElement", "_me": "Canvas/DriveDisplay/Back:Image"}])] + [
                   img(f"Extra{i}", [0, -10 - 28 * i], [90, 16], [1, 1, 1, 1], active=False, raycast=False,
                       components=[{"type": "CarUIElement", "_me": f"Canvas/DriveDisplay/Extra{i}:Image"}])
                   for i in range(1, 4)]}
    controls = {"name": "Controls", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                "components": [{"type": "TouchDrivingControls", "buttonsPanel": "Canvas/Controls/Buttons",
                                "wheelPanel": "Canvas/Controls/Wheel", "tiltPanel": "Canvas/Controls/Tilt",
                                "steeringWheel": "Canvas/Controls/Wheel/SteeringWheel:SteeringWheelControl"}],
                "children": [
                    hold("Gas", "GAS", [-520, 170], [170, 240], "GasDown", "GasUp", (1, 0)),
                    hold("Brake", "BRAKE", [-720, 140], [170, 180], "BrakeDown", "BrakeUp", (1, 0)),
                    hold("Handbrake", "P", [-720, 300], [110, 90], "HandbrakeDown", "HandbrakeUp", (1, 0)),
                    {"name": "Buttons", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
                        hold("Left", "<", [160, 150], [180, 180], "LeftDown", "LeftUp", (0, 0)),
                        hold("Right", ">", [380, 150], [180, 180], "RightDown", "RightUp", (0, 0))]},
                    {"name": "Wheel", "active": False,
                     "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
                        img("SteeringWheel", [260, 200], [300, 300], [0.15, 0.15, 0.18, 0.85], anchor=(0, 0),
                            components=[{"type": "SteeringWheelControl", "maxAngle": 450}],
                            children=[label("(O)", 60)])]},
                    {"name": "Tilt", "active": False,
                     "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
                        {"name": "Hint", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "size": [500, 60],
                                                  "position": [300, 120]},
                         "components": [{"type": "Text", "text": "TILT TO STEER", "fontSize": 36,
                                         "raycastTarget": False}]}]}]}
    title = {"name": "Title", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "size": [1200, 70],
                                        "position": [0, -60]},
             "components": [{"type": "Text", "text": "TEST DRIVE", "fontSize": 48, "color": [0.93, 0.96, 1, 1],
                             "raycastTarget": False}]}
    # Light text on a dark plate reads on snow and under a gallery's roof alike.
    plate = img("TitlePlate", [0, -60], [760, 70], [0.08, 0.12, 0.2, 0.6], anchor=(0.5, 1), raycast=False)
    out = {"name": "Canvas", "layer": 5, "rect": {},
           "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
           "children": [plate, title, shift, too_fast, display, controls, hud_bar()] + cab_buttons() + [
               {"include": "shared/pause_layer.json"}]}
    control_hints(out)
    brake_lights(out)
    return out


# The level controller, which the cab's buttons call.
LEVEL = "GameEngine:GameEngine"
# The HUD bar's vertical anchored positions (px below the top edge): hidden above, shown.
HUD_UP, HUD_DOWN = 110, -80
HUD_WIDTH = 380


def child(parent, name):
    return next(c for c in parent["children"] if c.get("name") == name)


def hud_bar():
    """The HUD bar at the top left: speed, an engine-speed needle and the fuel gauge on a
    screen whose overlay fades in as the bar opens; the button beside it keeps it open."""
    g = ui_parts
    hud = "Canvas/Hud"
    bar = "Canvas/Hud/Bar"
    # The needle turns anticlockwise with its angle; the sweep, turned over, shows it clockwise from 7:30.
    needle = {"name": "Needle", "rect": g.rect([0, 0], [7, 50], pivot=(0.5, 0)),
              "components": [{"type": "Image", "color": [1, 0.55, 0.2, 1], "raycastTarget": False}]}
    dial = g.image("Rpm", [-120, 0], [110, 110], [0.1, 0.12, 0.15, 1], children=[
        {"name": "Sweep", "rect": g.rect([0, 0], [10, 10]), "rotation": [0, 180, -115],
         "children": [needle]},
        g.text("Label", "RPM", [0, -38], [100, 26], font=20, colour=g.DIM)])
    fuel = g.image("FuelFrame", [95, -45], [150, 24], [0.1, 0.12, 0.15, 1], children=[
        g.image("Fuel", [0, 0], [142, 16], [0.95, 0.75, 0.2, 1])])
    fuel["components"][0].update(raycastTarget=False)
    fuel["children"][0]["components"][0].update(imageType="Filled", fillMethod="Horizontal", fillOrigin=0)
    fuel_label = g.text("FuelLabel", "FUEL", [-20, -45], [70, 26], font=20, colour=g.DIM)
    screen = {"name": "Screen", "rect": g.rect([0, 0], [HUD_WIDTH, 150]),
              "components": [{"type": "RawImage", "color": [0, 0, 0, 1], "raycastTarget": False},
                             {"type": "ScreenParaziter", "_ri": f"{bar}/Screen:RawImage"}]}
    panel = {"name": "Bar", "rect": g.rect([0, HUD_UP], [HUD_WIDTH, 150], anchor=(0.5, 1)),
             "components": [{"type": "HudToggler", "uppos": HUD_UP, "downpos": HUD_DOWN, "speed": 2.5,
                             "_rt": bar, "_sp": f"{bar}/Screen:ScreenParaziter"}],
             "children": [screen, dial,
                          g.text("Speed", "0", [20, 22], [140, 80], font=64),
                          g.text("Unit", "KM/H", [130, 12], [80, 40], font=24, colour=g.DIM), fuel_label, fuel]}
    # The toggler places the bar by x 0 on its anchor: the bar's own parent holds it off the edge.
    holder = {"name": "Hud", "rect": g.rect([345, 0], [HUD_WIDTH, 0], anchor=(0, 1)),
              "components": [{"type": "HudManager", "_ht": f"{bar}:HudToggler", "_speed": f"{bar}/Speed:Text",
                              "_rpmNeedle": f"{bar}/Rpm/Sweep/Needle", "FuelUI": f"{bar}/FuelFrame/Fuel:Image"}],
              "children": [panel]}
    return holder


def cab_buttons():
    """The HUD's button, and the level controller's light button on the right."""
    g = ui_parts
    return [g.button("HudButton", "HUD", [90, -60], [120, 70], [g.call("Canvas/Hud:HudManager", "ToggleHudBar")],
                     anchor=(0, 1), font=28),
            g.button("LightsButton", "LIGHTS", [-120, 150], [190, 90], [g.call(LEVEL, "LightToggle")],
                     anchor=(1, 0.5), font=30)]



def control_hints(canvas):
    """A fill that sweeps over the gas pedal now and then, a breathing glow on the brake, and a
    quick sweep over the knob's gate."""
    g = ui_parts
    controls = child(canvas, "Controls")
    gas, brake = child(controls, "Gas"), child(controls, "Brake")
    sweep = g.image("Hint", [0, 0], [170, 240], [1, 1, 1, 0.18])
    sweep["components"][0].update(imageType="Filled", fillMethod="Vertical", fillOrigin=0)
    gas["children"].append(sweep)
    # A strip along the pedal's top edge, so the breathing never hides the pedal's word.
    brake["children"].append(g.image("Glow", [0, 96], [170, 12], [1, 1, 1, 0]))
    gas["components"].append({"type": "GasAnimatiion", "_gas": "Canvas/Controls/Gas/Hint:Image",
                              "brakePulsar": "Canvas/Controls/Brake/Glow:Image"})
    shift = child(canvas, "ShiftPanel")
    knob_sweep = g.image("Hint", [0, 0], [190, 240], [1, 1, 1, 0.12])
    knob_sweep["components"][0].update(imageType="Filled", fillMethod="Vertical", fillOrigin=0)
    shift["children"].insert(0, knob_sweep)
    shift["components"].append({"type": "DirectonAnimation", "_gas": "Canvas/ShiftPanel/Hint:Image"})


def brake_lights(canvas):
    """The brake pedal also works the brake lights, through the level controller."""
    brake = child(child(canvas, "Controls"), "Brake")
    trigger = next(c for c in brake["components"] if c["type"] == "EventTrigger")
    trigger["pointerDown"].append({"target": LEVEL, "op": "PushBrakes"})
    trigger["pointerUp"].append({"target": LEVEL, "op": "ReleaseBrakes"})


def ground():
    def block(name, pos, size, colour, friction, rotation=None):
        o = {"name": name, "position": pos,
             "components": [{"type": "BoxCollider", "size": size, "friction": friction},
                            {"type": "ShapeRenderer", "size": size, "color": colour}]}
        if rotation:
            o["rotation"] = rotation
        return o
    # Dry asphalt 0.7-0.8, packed snow 0.25-0.35 (vehicle-classes.md, general figures [60]).
    road, snow = 0.8, 0.35
    grade = 0.18  # 18 %: a truck needs low gear and all its grip
    angle = math.degrees(math.atan(grade))
    a = math.radians(angle)
    slope_len = 90.0
    rise = slope_len * math.sin(a)
    z0 = 60.0
    half_x, half_z = 73.0, 200.0  # the ground's extent
    wall_colour = [0.55, 0.5, 0.45, 1]
    rail_colour = [0.6, 0.62, 0.66, 1]
    top_z = z0 + slope_len * math.cos(a) + 20
    blocks = [
        block("Road", [0, -0.5, 0], [14, 1, 2 * half_z], [0.35, 0.36, 0.38, 1], road),
        # Snow on both sides of the road, so a truck that leaves it stays on the ground.
        block("SnowField", [-40, -0.52, 0], [66, 1, 2 * half_z], [0.93, 0.95, 0.98, 1], snow),
        block("SnowFieldEast", [40, -0.52, 0], [66, 1, 2 * half_z], [0.93, 0.95, 0.98, 1], snow),
        # The slope climbs along +z from its foot at z0, beside the road (x = 30).
        block("SnowSlope", [30, r4(rise / 2 - 0.5 * math.cos(a)), r4(z0 + slope_len / 2 * math.cos(a))],
              [16, 1, slope_len], [0.96, 0.97, 1.0, 1], snow, rotation=[r4(-angle), 0, 0]),
        block("SlopeTop", [30, r4(rise - 0.5), r4(top_z)], [16, 1, 40], [0.96, 0.97, 1.0, 1], snow),
        block("SnowApron", [30, -0.51, 20], [16, 1, 80], [0.96, 0.97, 1.0, 1], snow),
        block("Wall", [0, 2, -120], [14, 5, 1.5], wall_colour, 0.8),
        # The yard is closed: walls round the ground, rails along the raised slope and its top.
        block("WallNorth", [0, 1.5, half_z + 0.75], [2 * half_x + 3, 4, 1.5], wall_colour, 0.8),
        block("WallSouth", [0, 1.5, -half_z - 0.75], [2 * half_x + 3, 4, 1.5], wall_colour, 0.8),
        block("WallEast", [half_x + 0.75, 1.5, 0], [1.5, 4, 2 * half_z], wall_colour, 0.8),
        block("WallWest", [-half_x - 0.75, 1.5, 0], [1.5, 4, 2 * half_z], wall_colour, 0.8),
        block("SlopeTopRail", [30, r4(rise + 0.6), r4(top_z + 20.4)], [17.6, 1.2, 0.8], rail_colour, 0.8),
    ]
    for side, x in (("West", 30 - 8.4), ("East", 30 + 8.4)):
        blocks.append(block(f"SlopeRail{side}", [x, r4(rise / 2 + 0.6 * math.cos(a)), r4(z0 + slope_len / 2 * math.cos(a))],
                            [0.8, 1.2, slope_len], rail_colour, 0.8, rotation=[r4(-angle), 0, 0]))
        blocks.append(block(f"SlopeTopRail{side}", [x, r4(rise + 0.6), r4(top_z)], [0.8, 1.2, 40], rail_colour, 0.8))
    return {"name": "Ground", "children": blocks}


def yard_snow():
    """Fresh snow over the road where the yard's vehicles start, that takes their tracks (the maps'
    snow-field look); grip stays the road's, so the yard drives as before."""
    return {"name": "RoadSnow", "tag": "Displacer", "layer": 11, "position": [0, 0.02, 15], "scale": [40, 1, 40],
            "components": [
                {"type": "MeshCollider", "friction": 0.8,
                 "vertices": [[-0.5, 0, -0.5], [0.5, 0, -0.5], [0.5, 0, 0.5], [-0.5, 0, 0.5]],
                 "triangles": [0, 2, 1, 0, 3, 2], "uv": [[0, 0], [1, 0], [1, 1], [0, 1]]},
                {"type": "MeshRenderer", "mesh": "SnowPatch", "material": "SnowSurface", "castShadows": False}]}


def drive_test(count):
    spawner = {"name": "Spawner", "components": [
        {"type": "DriveTestSpawner", "vehicles": [f"Vehicle{i}" for i in range(count)]}]}
    sun = {"name": "Sun", "rotation": [50, -30, 0]}
    vehicles = [{"include": f"shared/vehicles/vehicle_{i}.json"} for i in range(count)]
    ui = canvas()
    # The yard is no level of the build order: its pause menu's next level is the garage.
    for c in ui["children"]:
        if c.get("include") == "shared/pause_layer.json":
            c["overrides"] = [{"path": "./PauseMenu/Menu/NextLevel/Label", "type": "Text", "field": "text",
                               "value": "GARAGE"}]
    # The cab's buttons call a level controller; the yard has no results to show.
    level = {"name": "GameEngine", "components": [{"type": "GameEngine", "enabled": False}]}
    return {"objects": [spawner, ui_parts.device_checks(), level, ground(), yard_snow(), sun] + vehicles + [ui]}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    text = json.dumps(data, indent=1) + "\n"
    path.write_text(text)


def main():
    pack = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content" / "garage"
    paints = {}
    for i, (ph, looks) in enumerate(zip(PHYSICS, LOOKS)):
        write(pack / "shared" / "vehicles" / f"vehicle_{i}.json", vehicle(i, ph, looks))
        paints.update(paints_of(i))
    write(pack / HEADLIGHT_FILE, HEADLIGHT)
    write(pack / "scenes" / "DriveTest.json", sound_parts.add_course_sounds(drive_test(len(PHYSICS))))
    materials = {name: {"shader": "Lit", "colors": {"_Color": colour}, "floats": {"_Snow": 0}}
                 for name, colour in paints.items()}
    for i in range(len(PHYSICS)):
        materials.update({name: {"shader": "Lit", "colors": {"_Color": colour, "_EmissionColor": [0, 0, 0, 1]},
                                 "floats": {"_Snow": 0}}
                          for name, colour in lamp_materials(i).items()})
    write(pack / "assets" / "vehicles.json", {
        "textures": {name: {"width": 1, "height": 1, "color": c} for name, c in EMISSION_MAPS.items()},
        "materials": materials})


if __name__ == "__main__":
    main()
