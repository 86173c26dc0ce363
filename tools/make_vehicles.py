#!/usr/bin/env python3
"""Writes the catalogue's vehicles and the test-drive scene into the content pack.

The seven vehicles differ in a handful of numbers (mass, wheels, engine); their objects,
wheels, models and drive-display links follow from those, so they are generated here and
the output is committed. tests check that the committed files match this script's output:
after changing it, run `tools/make_vehicles.py` and commit the result.

Usage: make_vehicles.py [PACK_DIR]   (default: content/garage next to this script)
"""
import json
import math
import pathlib
import sys

G = 9.81
VEHICLE_LAYER = 8

# name, colour, body (width, height, length), mass kg, wheel radius, axles (z, kind), engine, trailer
VEHICLES = [
    dict(name="Pickup", colour=[0.75, 0.15, 0.12, 1], body=[2.0, 1.3, 5.2], mass=3500, radius=0.42, track=1.7,
         axles=[(1.6, "front"), (-1.5, "rear")],
         engine=dict(idleRpm=800, maxEngineRpm=4200, peakTorqueRpm=2200, maxEngineTorque=620,
                     gearRatios=[4.4, 2.7, 1.8, 1.3, 1.0], reverseRatio=4.0, finalDrive=4.1,
                     shiftUpRpm=3400, shiftDownRpm=1600, brakeTorque=3200, handbrakeTorque=4500, maxSpeed=110)),
    dict(name="Tractor", colour=[0.15, 0.35, 0.7, 1], body=[2.5, 2.0, 5.6], mass=8000, radius=0.55, track=2.0,
         axles=[(2.0, "front"), (-1.7, "rear")],
         engine=dict(idleRpm=650, maxEngineRpm=2500, peakTorqueRpm=1300, maxEngineTorque=2000,
                     gearRatios=[7.0, 4.6, 3.1, 2.1, 1.45, 1.0], reverseRatio=6.5, finalDrive=4.3,
                     shiftUpRpm=2150, shiftDownRpm=1050, brakeTorque=9000, handbrakeTorque=12000, maxSpeed=85),
         trailer=dict(body=[2.5, 2.2, 7.0], mass=4000, axles=[(-1.8, "trailer"), (-3.0, "trailer")], gap=0.8)),
    dict(name="Hauler6x6", colour=[0.85, 0.6, 0.1, 1], body=[2.5, 2.2, 7.2], mass=10000, radius=0.55, track=2.0,
         axles=[(2.6, "front"), (-1.4, "rear"), (-2.8, "extra")],
         engine=dict(idleRpm=650, maxEngineRpm=2400, peakTorqueRpm=1300, maxEngineTorque=2400,
                     gearRatios=[7.5, 4.9, 3.2, 2.2, 1.5, 1.05], reverseRatio=7.0, finalDrive=4.5,
                     shiftUpRpm=2100, shiftDownRpm=1050, brakeTorque=10000, handbrakeTorque=13000, maxSpeed=80)),
    dict(name="Ambulance", colour=[0.95, 0.95, 0.95, 1], body=[2.1, 2.5, 5.8], mass=3300, radius=0.4, track=1.75,
         axles=[(1.9, "front"), (-1.7, "rear")],
         engine=dict(idleRpm=800, maxEngineRpm=4500, peakTorqueRpm=2400, maxEngineTorque=560,
                     gearRatios=[4.2, 2.6, 1.7, 1.25, 1.0, 0.85], reverseRatio=3.9, finalDrive=3.9,
                     shiftUpRpm=3600, shiftDownRpm=1700, brakeTorque=3200, handbrakeTorque=4500, maxSpeed=125)),
    dict(name="Recovery", colour=[0.95, 0.75, 0.1, 1], body=[2.4, 2.1, 6.4], mass=7500, radius=0.5, track=1.95,
         axles=[(2.2, "front"), (-1.9, "rear")],
         engine=dict(idleRpm=650, maxEngineRpm=2600, peakTorqueRpm=1400, maxEngineTorque=1900,
                     gearRatios=[6.8, 4.4, 2.9, 2.0, 1.4, 1.0], reverseRatio=6.2, finalDrive=4.2,
                     shiftUpRpm=2250, shiftDownRpm=1100, brakeTorque=8500, handbrakeTorque=11000, maxSpeed=85),
         crane=True),
    dict(name="Heavy8x8", colour=[0.3, 0.45, 0.25, 1], body=[2.6, 2.4, 8.4], mass=14000, radius=0.6, track=2.05,
         axles=[(3.0, "front"), (-0.5, "rear"), (-1.9, "extra"), (-3.2, "extra")],
         engine=dict(idleRpm=600, maxEngineRpm=2300, peakTorqueRpm=1200, maxEngineTorque=3200,
                     gearRatios=[8.0, 5.2, 3.4, 2.3, 1.55, 1.1], reverseRatio=7.5, finalDrive=4.6,
                     shiftUpRpm=2000, shiftDownRpm=1000, brakeTorque=11000, handbrakeTorque=14000, maxSpeed=75)),
    dict(name="Logger", colour=[0.45, 0.3, 0.2, 1], body=[2.5, 2.1, 6.6], mass=9000, radius=0.55, track=2.0,
         axles=[(2.4, "front"), (-1.2, "rear"), (-2.5, "extra")],
         engine=dict(idleRpm=650, maxEngineRpm=2400, peakTorqueRpm=1300, maxEngineTorque=2600,
                     gearRatios=[7.5, 4.9, 3.2, 2.2, 1.5, 1.05], reverseRatio=7.0, finalDrive=4.5,
                     shiftUpRpm=2100, shiftDownRpm=1050, brakeTorque=10000, handbrakeTorque=13000, maxSpeed=80),
         trailer=dict(body=[2.5, 1.6, 7.5], mass=5000, axles=[(-2.2, "trailer"), (-3.4, "trailer")], gap=0.8)),
]


def sound(name, clip, loop, play_on_awake, near, volume=1.0):
    """A vehicle's sound source, heard from where it is (clips: tools/make_sounds.py)."""
    return {"name": name, "components": [
        {"type": "AudioSource", "clip": clip, "volume": volume, "loop": loop, "playOnAwake": play_on_awake,
         "spatialBlend": 1, "minDistance": near, "maxDistance": 250}]}


def r4(v):
    return round(v, 4)


def wheel_objects(prefix, axles, radius, track, mass, ground_clearance):
    """Wheel colliders (suspension tops) and the models that follow them."""
    wheels_total = 2 * len(axles)
    load = mass * G / wheels_total
    # About 12 cm of static compression, a little under critical damping.
    spring = load / 0.12
    damper = 2 * math.sqrt(spring * load / G) * 0.6
    colliders, models = [], []
    for i, (z, kind) in enumerate(axles):
        for side, x in (("L", -track / 2), ("R", track / 2)):
            name = f"Wheel{i}{side}"
            colliders.append({
                "name": name, "layer": VEHICLE_LAYER, "position": [r4(x), r4(ground_clearance), r4(z)],
                "components": [{"type": "WheelCollider", "radius": radius, "suspensionDistance": 0.3,
                                "wheelMass": 80, "spring": r4(spring), "damper": r4(damper)}]})
            models.append({
                "name": f"Model{i}{side}", "layer": VEHICLE_LAYER,
                "components": [
                    {"type": "WheelAlign", "Wheel": f"./{prefix}{name}"},
                    {"type": "ShapeRenderer", "shape": "Cylinder", "size": [0.45, radius * 2, radius * 2],
                     "color": [0.12, 0.12, 0.13, 1]}]})
    return colliders, models


def wheel_paths(prefix, axles, kind):
    out = []
    for i, (_, k) in enumerate(axles):
        if k == kind:
            out += [f"./{prefix}Wheel{i}L", f"./{prefix}Wheel{i}R"]
    return out


def vehicle(index, v):
    w, h, length = v["body"]
    radius = v["radius"]
    # The body's origin sits at axle height plus a little; wheels hang below it.
    clearance = 0.25
    colliders, models = wheel_objects("Body/", v["axles"], radius, v["track"], v["mass"], clearance)
    extras = wheel_paths("Body/", v["axles"], "extra")
    extra_axles = len(extras) // 2
    controller = {"type": "VehicleController",
                  "frontWheels": wheel_paths("Body/", v["axles"], "front"),
                  "rearWheels": wheel_paths("Body/", v["axles"], "rear"),
                  "extraRearWheels": extras,
                  "engineSound": "./Body/Sounds/Engine", "reverseSound": "./Body/Sounds/Reverse",
                  "gearSound": "./Body/Sounds/Gear", "brakeSound": "./Body/Sounds/Brakes",
                  "tyreSound": "./Body/Sounds/Tyres", "followCamera": "./CarCamRig",
                  "cargoPool": "./Body/CargoPool", "driveType": "Rear", "direction": 0}
    controller.update(v["engine"])
    body = {
        "name": "Body", "layer": VEHICLE_LAYER, "position": [0, r4(radius + 0.3), 0],
        "components": [
            {"type": "Rigidbody", "mass": v["mass"], "automaticCenterOfMass": False,
             "centerOfMass": [0, -0.2, 0.2], "angularDrag": 0.1},
            {"type": "BoxCollider", "size": [w, r4(h * 0.55), length], "center": [0, r4(h * 0.3 + 0.1), 0],
             "friction": 0.5},
            controller,
            {"type": "CarUIPool", "forward": [0.3, 0.9, 0.35, 1], "backward": [1, 0.35, 0.25, 1],
             "empty": [1, 1, 1, 0.6],
             "FrontAxle": "Canvas/DriveDisplay/Front", "BackAxle": "Canvas/DriveDisplay/Back",
             "extras": [f"Canvas/DriveDisplay/Extra{i + 1}" for i in range(extra_axles)],
             "directionUI": "Canvas/DriveDisplay/Arrow"},
        ],
        "children": [
            {"name": "Chassis", "components": [
                {"type": "ShapeRenderer", "size": [w * 0.9, 0.35, length], "offset": [0, 0.1, 0],
                 "color": [0.15, 0.15, 0.17, 1]}]},
            {"name": "Cab", "components": [
                {"type": "ShapeRenderer", "size": [w, h * 0.8, min(2.2, length * 0.35)],
                 "offset": [0, r4(0.35 + h * 0.4), r4(length / 2 - min(2.2, length * 0.35) / 2)],
                 "color": v["colour"]}]},
            {"name": "Bed", "components": [
                {"type": "ShapeRenderer", "size": [w, 0.5, r4(length * 0.6)],
                 "offset": [0, 0.5, r4(-length * 0.18)], "color": [c * 0.8 for c in v["colour"][:3]] + [1]}]},
            {"name": "CargoPool", "position": [0, 0.9, r4(-length * 0.2)]},
            {"name": "Sounds", "children": [
                sound("Engine", "EngineLoop", True, True, 8),
                sound("Reverse", "ReverseBeeper", True, False, 6, 0.7),
                sound("Gear", "GearShift", False, False, 6),
                sound("Brakes", "Brakes", True, False, 6),
                sound("Tyres", "TyresOnSnow", True, False, 6)]},
        ] + colliders,
    }
    if v.get("crane"):
        body["children"] += [{"name": "CranePos", "position": [0, 2.2, r4(-length / 2 + 0.5)]},
                             {"name": "Bone_hook_follow", "position": [0, 1.5, r4(-length / 2 - 0.3)]}]
    children = [body] + models
    if "trailer" in v:
        t = v["trailer"]
        tw, th, tl = t["body"]
        tz = -(length / 2 + t["gap"] + tl / 2)
        tcolliders, tmodels = wheel_objects("Trailer/", t["axles"], radius, v["track"], t["mass"], clearance)
        trailer_wheels = [f"./Trailer/Wheel{i}{s}" for i in range(len(t["axles"])) for s in "LR"]
        children.append({
            "name": "Trailer", "layer": VEHICLE_LAYER, "position": [0, r4(radius + 0.3), r4(tz)],
            "components": [
                {"type": "Rigidbody", "mass": t["mass"], "angularDrag": 0.1},
                {"type": "BoxCollider", "size": [tw, r4(th * 0.6), tl], "center": [0, r4(th * 0.35 + 0.1), 0],
                 "friction": 0.5},
                {"type": "BallJoint", "connectedBody": "./Body", "anchor": [0, 0.3, r4(tl / 2 + t["gap"] / 2)]},
                {"type": "TrailerCOMChanger", "Com": "./Trailer/Com", "_body": "./Trailer", "_car": "./Body",
                 "colliders": trailer_wheels},
            ],
            "children": [
                {"name": "Com", "position": [0, -0.3, 0.6]},
                {"name": "Box", "components": [
                    {"type": "ShapeRenderer", "size": [tw, th, tl], "offset": [0, r4(th / 2 + 0.2), 0],
                     "color": [0.55, 0.55, 0.6, 1]}]},
            ] + tcolliders,
        })
        children += tmodels
    # The camera stands behind the whole rig, trailer included, so the trailer does not fill the view.
    rig_length = length + (v["trailer"]["body"][2] + v["trailer"]["gap"] if "trailer" in v else 0)
    children.append({"name": "CarCamRig", "components": [
        {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 1500},
        {"type": "FollowCamera", "target": "./Body", "distance": r4(rig_length + 7), "height": r4(h + 3.5),
         "damping": 4}]})
    return {"name": f"Vehicle{index}", "active": False, "children": children}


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
    too_fast = {"name": "TooFast", "active": False,
                "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [900, 90], "position": [0, 200]},
                "components": [{"type": "Image", "color": [0.6, 0.1, 0.08, 0.85], "raycastTarget": False}],
                "children": [label("STOP BEFORE YOU SHIFT", 48)]}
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
             "components": [{"type": "Text", "text": "TEST DRIVE", "fontSize": 48, "color": [0.1, 0.15, 0.25, 1],
                             "raycastTarget": False}]}
    return {"name": "Canvas", "layer": 5, "rect": {},
            "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
            "children": [title, shift, too_fast, display, controls, {"include": "shared/pause_layer.json"}]}


def ground():
    def block(name, pos, size, colour, friction, rotation=None):
        o = {"name": name, "position": pos,
             "components": [{"type": "BoxCollider", "size": size, "friction": friction},
                            {"type": "ShapeRenderer", "size": size, "color": colour}]}
        if rotation:
            o["rotation"] = rotation
        return o
    grade = 0.18  # 18 %: a truck needs low gear and all its grip
    angle = math.degrees(math.atan(grade))
    slope_len = 90.0
    rise = slope_len * math.sin(math.radians(angle))
    z0 = 60.0
    return {"name": "Ground", "children": [
        block("Road", [0, -0.5, 0], [14, 1, 400], [0.35, 0.36, 0.38, 1], 1.0),
        # Snow on both sides of the road, so a truck that leaves it stays on the ground.
        block("SnowField", [-40, -0.52, 0], [66, 1, 400], [0.93, 0.95, 0.98, 1], 0.45),
        block("SnowFieldEast", [40, -0.52, 0], [66, 1, 400], [0.93, 0.95, 0.98, 1], 0.45),
        # The slope climbs along +z from its foot at z0, beside the road (x = 30).
        block("SnowSlope", [30, r4(rise / 2 - 0.5 * math.cos(math.radians(angle))), r4(z0 + slope_len / 2 * math.cos(math.radians(angle)))],
              [16, 1, slope_len], [0.96, 0.97, 1.0, 1], 0.35, rotation=[r4(-angle), 0, 0]),
        block("SlopeTop", [30, r4(rise - 0.5), r4(z0 + slope_len * math.cos(math.radians(angle)) + 20)],
              [16, 1, 40], [0.96, 0.97, 1.0, 1], 0.35),
        block("SnowApron", [30, -0.51, 20], [16, 1, 80], [0.96, 0.97, 1.0, 1], 0.35),
        block("Wall", [0, 2, -120], [14, 5, 1.5], [0.55, 0.5, 0.45, 1], 0.8),
    ]}


def drive_test(count):
    spawner = {"name": "Spawner", "components": [
        {"type": "DriveTestSpawner", "vehicles": [f"Vehicle{i}" for i in range(count)]}]}
    sun = {"name": "Sun", "rotation": [50, -30, 0]}
    vehicles = [{"include": f"shared/vehicles/vehicle_{i}.json"} for i in range(count)]
    return {"objects": [spawner, ground(), sun] + vehicles + [canvas()]}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    text = json.dumps(data, indent=1) + "\n"
    path.write_text(text)


def main():
    pack = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content" / "garage"
    for i, v in enumerate(VEHICLES):
        write(pack / "shared" / "vehicles" / f"vehicle_{i}.json", vehicle(i, v))
    write(pack / "scenes" / "DriveTest.json", drive_test(len(VEHICLES)))


if __name__ == "__main__":
    main()
