#!/usr/bin/env python3
"""Writes the driving course: a small snowy yard with the test vehicle, four drive points, three
gates, the gear lessons (a ghost knob showing each movement) and the results layer.

The course runs along one ploughed lane, so a new player only has to learn the knob: forward to
the first point, reverse back to the second, forward again through the first gate, then the
rear-wheel column out through the last gate while the middle one closes behind. The output is
committed; a test checks that it matches this script.

Usage: make_course.py [PACK_DIR]   (default: content/garage next to this script)
"""
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_maps  # noqa: E402  (terrain look, gates, weather, the level's canvas and indicator)
import make_vehicles  # noqa: E402
import sound_parts  # noqa: E402
import ui_parts  # noqa: E402
from make_maps import r2, shape  # noqa: E402

TEST_VEHICLE = 0
LANE_WIDTH = 10.0                   # m, a ploughed yard lane
LANE_FROM, LANE_TO = -30.0, 125.0   # m along z
YARD_HALF_X = 40.0
POINTS_Z = [32, 6, 72, 106]         # the four drive points, in the order they are driven to
GATES_Z = [50, 60, 88]              # gate 0 opens for the third drive, 1 closes behind it, 2 opens
GATE_OPEN_AT_START = [False, True, False]
TRIGGER_SIZE = [8, 6, 8]
HORI_LIMIT = 45                     # the knob panel's (make_vehicles.canvas)
KNOB_END = 60                       # the knob's vertical travel
QUESTER = "Canvas/Tuto:TrainingQuester"
PANEL = "Canvas/ShiftPanel"
PANEL_AT = (-170, 250)              # where make_vehicles.canvas anchors it, bottom right

# The three lessons: the hint path a ghost knob slides along, in knob units, and the knob
# position that completes it. Kind 0 forward with every axle driven, 1 reverse, 2 forward on the
# rear axle only.
LESSONS = [
    ("Forward", [(0, 0), (HORI_LIMIT, 0), (HORI_LIMIT, KNOB_END)]),
    ("Reverse", [(HORI_LIMIT, KNOB_END), (HORI_LIMIT, 0), (HORI_LIMIT, -KNOB_END)]),
    ("RearDrive", [(HORI_LIMIT, KNOB_END), (HORI_LIMIT, 0), (-HORI_LIMIT, 0), (-HORI_LIMIT, KNOB_END)]),
]
LESSON_TEXT = {
    "Title": "GEAR LESSON",
    "Line": "Drag the knob after the ghost knob, then hold GAS",
    "Legend": "UP: FORWARD    DOWN: REVERSE    RIGHT: ALL WHEELS    LEFT: REAR WHEELS",
}
BANNER = "DRIVE TO THE YELLOW MARKER"


def point(name, x, y, z):
    return {"name": name, "position": [r2(x), r2(y), r2(z)]}


def ui_point(name, pos):
    return {"name": name, "rect": ui_parts.rect(list(pos), [4, 4])}


def lesson_hints():
    """Under the knob panel: the ghost knob, the hint paths that slide it and the knob targets."""
    g = ui_parts
    # The fingertip is the ghost's first child, and named as the plain drive hides it.
    ghost = g.image("Ghost", [0, 0], [80, 80], [1, 1, 1, 0], children=[
        g.image("FingerTutorial", [18, -22], [40, 40], [1, 1, 1, 0])])
    hints = {"name": "Hints", "rect": g.rect([0, 0], [0, 0]), "children": []}
    targets = {"name": "KnobTargets", "rect": g.rect([0, 0], [0, 0]), "children": []}
    for name, path in LESSONS:
        hints["children"].append({
            "name": name, "rect": g.rect([0, 0], [0, 0]),
            "components": [{"type": "TutorialShiftUISlide", "enabled": False, "Knob": f"{PANEL}/Ghost",
                            "Targets1": [f"{PANEL}/Hints/{name}/P{i}" for i in range(len(path))]}],
            "children": [ui_point(f"P{i}", p) for i, p in enumerate(path)]})
        targets["children"].append(ui_point(name, path[-1]))
    return [hints, targets, ghost]


def listener():
    return {"type": "TutorialShiftListener", "enabled": False, "FaleKnob": f"{PANEL}/Ghost:Image",
            "Knob": f"{PANEL}/Knob:Image",
            "Shifters": [f"{PANEL}/Hints/{name}:TutorialShiftUISlide" for name, _ in LESSONS],
            "KnobTargets": [f"{PANEL}/KnobTargets/{name}" for name, _ in LESSONS]}


def quester():
    return {"type": "TrainingQuester", "_tsl": "Canvas/Tuto:TutorialShiftListener", "QuestParticle": "QuestParticle",
            "QuestPoses": [f"DrivePoints/Point{k}" for k in range(len(POINTS_Z))], "_IS": "Indicator:IndicatorScript",
            "TutoLayer": "Canvas/TutoLayer", "ShiftObject": PANEL,
            "Gates": [f"Gates/Gate{k}:GateScript" for k in range(len(GATES_Z))]}


def tuto_layer():
    """The lesson overlay: it dims the yard and keeps fingers off the pedals while the knob,
    moved over it, takes the lesson."""
    g = ui_parts
    # A lit frame behind the knob panel (which the lesson moves over this layer) and a pointer to it.
    pointer = {"name": "Pointer", "rect": g.rect(list(PANEL_AT), [0, 0], anchor=(1, 0)), "children": [
        g.image("Frame", [0, 0], [230, 280], [1, 0.85, 0.3, 0.9]),
        g.text("Drag", "DRAG THE KNOB", [-290, 60], [340, 50], font=34, colour=make_maps.BANNER_TEXT),
        g.text("Arrow", ">>", [-170, 0], [80, 60], font=48, colour=make_maps.BANNER_TEXT)]}
    panel = g.image("Panel", [0, 230], [1300, 230], make_maps.LEVEL_BG, children=[
        g.text("Title", LESSON_TEXT["Title"], [0, 70], [1200, 70], font=56, colour=make_maps.BANNER_TEXT),
        g.text("Line", LESSON_TEXT["Line"], [0, 0], [1200, 56], font=40),
        g.text("Legend", LESSON_TEXT["Legend"], [0, -66], [1260, 46], font=28, colour=g.DIM)])
    return {"name": "TutoLayer", "active": False,
            "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            "components": [{"type": "Image", "color": [0.02, 0.04, 0.08, 0.45], "raycastTarget": True}],
            "children": [panel, pointer]}


def course_modes():
    """The course's own elements (`tuto`), the plain drive's (`load`) and its way out."""
    g = ui_parts
    tuto = {"name": "Tuto", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            "components": [quester(), listener()]}
    load = {"name": "Load", "active": False, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            # Under the title, clear of the pedals and the knob on every screen shape.
            "children": [g.button("Continue", "CONTINUE", [0, -190], [360, 100],
                                  [g.call("GameEngine:TutorialOrLoading", "Lodaded")], colour=g.GO, anchor=(0.5, 1))]}
    get_out = g.button("GetOut", "GARAGE", [180, 440], [220, 90], [g.call("GameEngine:TutorialOrLoading", "Lodaded")],
                       anchor=(0, 0), font=30, active=False)
    # Under the dashboard's gauges top left, clear of the course's title.
    main_menu = g.button("MainMenu", "", [200, -230], [300, 80], [g.call("GameEngine:TutorialOrLoading", "LoadGarage")],
                         anchor=(0, 1), font=30)
    return tuto, load, get_out, main_menu


def results(canvas):
    """The level's win layer as the course's: no coins and no reward video; its button goes on
    to the garage for good."""
    win = make_vehicles.child(canvas, "WinLayer")
    panel = make_vehicles.child(win, "Panel")
    win["components"] = [c for c in win["components"] if c["type"] != "RewardedAd"]
    make_vehicles.child(panel, "Title")["components"][0]["text"] = "COURSE COMPLETE"
    panel["children"] = [c for c in panel["children"] if c.get("name") not in ("Extra", "AdError", "Menu")]
    panel["children"].append(ui_parts.text("Next", "You can drive. The garage is yours.", [0, -130], [1000, 56],
                                           font=34, colour=ui_parts.DIM))
    go_on = next(c for c in panel["children"] if c.get("name") == "Continue")
    go_on["rect"].update(position=[0, -260], size=[520, 110])
    for o in go_on["overrides"]:
        if o["field"] == "text":
            o["value"] = "TO THE GARAGE"
        if o["field"] == "onClick":
            o["value"] = [ui_parts.call("GameEngine:GameEngine", "MoveOn"),
                          ui_parts.call("GameEngine:TutorialOrLoading", "LoadGarage")]


def course_canvas():
    canvas = make_maps.level_canvas("DRIVING COURSE")
    # No walking, no loads and no mission list on the course.
    drop = {"OnFoot", "Gauges", "NoNewObj"}
    canvas["children"] = [c for c in canvas["children"] if c.get("name") not in drop]
    controls = make_vehicles.child(canvas, "Controls")
    controls["children"] = [c for c in controls["children"] if c.get("name") != "GetOut"]
    # The banner shows when the indicator is given a point, not before.
    banner = make_vehicles.child(canvas, "Banner")
    banner["components"][0]["color"] = make_maps.BANNER_COLOUR[:3] + [0]
    make_vehicles.child(banner, "Strip")["components"][0]["color"] = make_maps.BANNER_COLOUR[:3] + [0]
    label = make_vehicles.child(banner, "Text")["components"][0]
    label.update(text=BANNER, color=make_maps.BANNER_TEXT[:3] + [0])
    make_vehicles.child(canvas, PANEL.split("/")[1])["children"] += lesson_hints()
    results(canvas)
    tuto, load, get_out, main_menu = course_modes()
    # Over the driving controls, under the pause layer and the main-menu button.
    at = next(i for i, c in enumerate(canvas["children"]) if c.get("include") == "shared/pause_layer.json")
    canvas["children"][at:at] = [tuto, load, get_out, tuto_layer(), main_menu]
    make_maps.menus_on_top(canvas)
    return canvas


def ground():
    """A flat field of snow with a ploughed lane, closed round by walls."""
    def block(name, pos, size, colour, friction):
        return {"name": name, "position": [r2(v) for v in pos],
                "components": [{"type": "BoxCollider", "size": size, "friction": friction},
                               {"type": "ShapeRenderer", "size": size, "color": colour}]}
    length = LANE_TO - LANE_FROM
    mid = (LANE_TO + LANE_FROM) / 2
    wall = [0.55, 0.5, 0.45, 1]
    blocks = [
        block("Lane", [0, -0.5, mid], [LANE_WIDTH, 1, length], [0.33, 0.34, 0.37, 1], make_maps.ROAD_FRICTION),
        block("Field", [0, -0.52, mid], [2 * YARD_HALF_X, 1, length + 30], [0.93, 0.95, 0.98, 1],
              make_maps.SNOW_FRICTION),
        block("WallNorth", [0, 1.5, LANE_TO + 15.75], [2 * YARD_HALF_X, 4, 1.5], wall, 0.8),
        block("WallSouth", [0, 1.5, LANE_FROM - 15.75], [2 * YARD_HALF_X, 4, 1.5], wall, 0.8),
        block("WallEast", [YARD_HALF_X + 0.75, 1.5, mid], [1.5, 4, length + 30], wall, 0.8),
        block("WallWest", [-YARD_HALF_X - 0.75, 1.5, mid], [1.5, 4, length + 30], wall, 0.8)]
    # Snow poles both sides of the lane, orange as on the maps' roads.
    spots = [(side, z) for z in range(int(LANE_FROM) + 10, int(LANE_TO), 14) for side in (-1, 1)]
    poles = [shape(f"Pole{k}", (0.12, 1.6, 0.12), (side * (LANE_WIDTH / 2 + 1.2), 0.8, z), [0.95, 0.45, 0.1, 1])
             for k, (side, z) in enumerate(spots)]
    marks = [shape(f"Dash{k}", (0.2, 0.02, 3), (0, 0.01, z), [0.95, 0.92, 0.75, 1])
             for k, z in enumerate(range(int(LANE_FROM) + 5, int(LANE_TO) - 5, 8))]
    return [{"name": "Ground", "children": blocks + [make_vehicles.yard_snow()]},
            {"name": "Poles", "children": poles}, {"name": "LaneMarks", "children": marks}]


def scenery():
    """Pines round the yard (clear of the lane by 8 m) and a barn and a shed beside it."""
    trees, k = [], 0
    for z in range(int(LANE_FROM) - 5, int(LANE_TO) + 10, 11):
        for side in (-1, 1):
            # A hash spreads them unevenly, always the same way.
            h = make_maps.hash_name(f"pine{k}")
            x = side * (LANE_WIDTH / 2 + 10 + (h % 17))
            s = r2(0.9 + (h % 7) * 0.1)
            if abs(x) < YARD_HALF_X - 3:
                trunk = {"type": "CapsuleCollider", "radius": 0.3, "height": 4, "center": [0, 2, 0]}
                trees.append({"name": f"Pine{k}", "tag": "Tree", "position": [r2(x), -0.2, z + (h % 5)],
                              "rotation": [0, h % 360, 0], "scale": [s, s, s],
                              "components": [trunk, {"type": "MeshRenderer", "mesh": "PineTree",
                                                     "material": "VertexColour"}]})
            k += 1
    barn = make_maps.building_object("Barn", "barn", (-20, 0, 20), 90, (14, 7, 10), 0)
    shed = make_maps.building_object("Shed", "house", (20, 0, 68), -90, (8, 4.5, 7), 0)
    return [{"name": "Trees", "children": trees}, {"name": "Buildings", "children": [barn, shed]}]


def course_objects():
    """The drive points on the lane, the trigger volume with its marker, and the three gates."""
    points = {"name": "DrivePoints", "children": [point(f"Point{k}", 0, 1.2, z) for k, z in enumerate(POINTS_Z)]}
    marker = {"name": "Marker", "active": False, "children": [
        shape("Pad", (7, 0.06, 7), (0, -1.17, 0), [1, 0.78, 0.15, 1], kind="Cylinder"),
        shape("PostLeft", (0.4, 4, 0.4), (-4, 0.8, 0), [1, 0.8, 0.2, 1]),
        shape("PostRight", (0.4, 4, 0.4), (4, 0.8, 0), [1, 0.8, 0.2, 1]),
        shape("Banner", (8.4, 0.6, 0.15), (0, 2.6, 0), [1, 0.8, 0.2, 1])]}
    particle = {"name": "QuestParticle", "position": [0, -50, 0], "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": TRIGGER_SIZE},
        {"type": "QuestTrigger", "_tq": QUESTER, "Tuto": True}], "children": [marker]}
    x = -LANE_WIDTH / 2 - 0.5
    gates = [make_maps.gate_object(k, "Gates", (x, 0, z), math.radians(90), length=LANE_WIDTH + 1,
                                   open_at_start=GATE_OPEN_AT_START[k]) for k, z in enumerate(GATES_Z)]
    return [points, particle, {"name": "Gates", "children": gates}]


def level():
    engine = {"name": "GameEngine", "components": [
        {"type": "GameEngine", "enabled": False, "_we": "Weather", "WinLayer": "Canvas/WinLayer",
         "FailLayer": "Canvas/FailLayer", "Restart": "Canvas/Restart",
         "Stats": ["Canvas/WinLayer/Panel/TimeRow/Time", "Canvas/WinLayer/Panel/DistanceRow/Distance",
                   "Canvas/WinLayer/Panel/FuelRow/Fuel"],
         "rewardObj": "Canvas/WinLayer/Panel/Reward", "RewardText": "Canvas/WinLayer/Panel/Reward/RewardText"},
        {"type": "TutorialOrLoading", "tuto": "Canvas/Tuto", "load": "Canvas/Load", "GetOut": "Canvas/GetOut",
         "_text": "Canvas/MainMenu/Label:Text"}]}
    spawner = {"name": "Spawner", "components": [{"type": "DriveTestSpawner", "vehicles": ["Vehicle"]}]}
    vehicle = {"include": f"shared/vehicles/vehicle_{TEST_VEHICLE}.json", "name": "Vehicle", "position": [0, 0.05, 0]}
    return [spawner, engine, vehicle, make_maps.indicator()]


def course_scene():
    # The settings screen is the pause menu's; the device checks follow the spawner, as on a map.
    # The level canvas carries the fuel warning and top-up, which talk to the map's fuel listener.
    return {"objects": level() + [make_maps.device_checks()] + course_objects() + ground() + scenery() +
            make_maps.weather_objects(None) + [
        make_maps.fuel_watch(),
        {"name": "Volume", "components": [{"type": "PostProcessVolume", "profile": "GlobalVolume"}]},
        make_maps.icon_canvas(), course_canvas()]}


def main():
    pack = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content" / "garage"
    scene = sound_parts.add_course_sounds(course_scene(), weather="Weather")
    make_maps.write(pack / "scenes" / "TutorialScene.json", scene)


if __name__ == "__main__":
    main()
