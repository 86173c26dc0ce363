#!/usr/bin/env python3
"""Writes the four map scenes and every vehicle's mission list on every map.

A mission list is one shared file that both the garage (names, prices, licence classes) and the
map scene (starting points, waypoints, cargo) include, so the two cannot disagree. The output is
committed; a test checks that it matches this script: after changing it, run
`tools/make_maps.py` and commit the result.

Usage: make_maps.py [PACK_DIR]   (default: content/garage next to this script)
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_vehicles  # noqa: E402  (the driving vehicles and their touch controls)

# Title, price in coins, scene name, the garage's avatar colour.
MAPS = [("SNOWY FARMLAND", 0, "Level_0_lightmap_progress", [0.55, 0.7, 0.5, 1]),
        ("UPHILL PASS", 1500, "Uphill_Optimization", [0.5, 0.6, 0.8, 1]),
        ("MOUNTAIN VILLAGE", 3500, "village_env_optimized", [0.75, 0.6, 0.45, 1]),
        ("MOUNTAIN TO FIELD", 6000, "Mountain_to_field_Optimised", [0.6, 0.55, 0.75, 1])]
# The licence each mission needs, by index: B first, then H, E and C mixed in.
LICENCE_PATTERN = ["B", "B", "B", "H", "B", "H", "B", "E", "H", "B", "E", "C", "H", "E", "C", "C"]
MISSIONS_PER_LIST = 16
AMBULANCE = 3


def vehicle_names():
    """The catalogue's vehicle names, in vehicle-index order."""
    import make_garage  # late: the garage imports this file for the mission files' paths
    return [v["name"] for v in make_garage.CATALOGUE]


def missions(v, m, name):
    """Vehicle v's (called name) missions on map m, in play order."""
    out = []
    for j in range(MISSIONS_PER_LIST):
        licence = LICENCE_PATTERN[j]
        out.append({
            "QuestName": f"{name} Mission {j + 1}",
            "Description": f"Licence Type : {licence}",
            "MassMultipler": 1.0 if v == AMBULANCE else round(1.0 + 0.1 * (j % 4), 2),
            "StartingChat": "", "FinalChat": "",
            "StartWithSnow": j % 3 == 2, "EndWithSnow": j % 3 == 2,
            "_StormType": "Storm" if j % 6 == 5 else "Snow",
            "LicenceType": licence,
            "Ambulence": v == AMBULANCE and j % 2 == 1,
            # Rewards rise through the list and with the map's price.
            "Price": int(round((120 + 25 * j) * (1 + 0.25 * m) / 10.0)) * 10,
        })
    return out


def mission_set(v, m, name):
    return {"name": f"Vehicle{v}Missions", "active": False,
            "components": [{"type": "QuestManger", "VehicleName": name, "QuestList": missions(v, m, name)}]}


def mission_file(v, m):
    return f"shared/missions/map{m}_vehicle{v}.json"


def map_ground(colour):
    def block(name, pos, size, col, friction=0.9):
        return {"name": name, "position": pos,
                "components": [{"type": "BoxCollider", "size": size, "friction": friction},
                               {"type": "ShapeRenderer", "size": size, "color": col}]}
    snow = [0.93, 0.95, 0.98, 1]
    # A long straight road on a snow field, closed by walls on every side so no truck falls off.
    return {"name": "Ground", "children": [
        block("Road", [0, -0.5, 0], [14, 1, 600], [0.3, 0.31, 0.33, 1], 1.0),
        block("FieldWest", [-107, -0.52, 0], [200, 1, 600], snow, 0.45),
        block("FieldEast", [107, -0.52, 0], [200, 1, 600], snow, 0.45),
        block("Hill", [60, 1.5, 120], [40, 4, 60], colour, 0.5),
        block("WallNorth", [0, 2, 300], [414, 6, 2], [0.5, 0.46, 0.42, 1]),
        block("WallSouth", [0, 2, -300], [414, 6, 2], [0.5, 0.46, 0.42, 1]),
        block("WallWest", [-207, 2, 0], [2, 6, 600], [0.5, 0.46, 0.42, 1]),
        block("WallEast", [207, 2, 0], [2, 6, 600], [0.5, 0.46, 0.42, 1])]}


def map_scene(m, vehicles):
    title, _, _, colour = MAPS[m]
    spawner = {"name": "Spawner", "position": [0, 0, -250],
               "components": [{"type": "CarSpawner", "Maps": "Missions"}],
               "children": [{"include": f"shared/vehicles/vehicle_{v}.json"} for v in range(vehicles)]}
    sets = {"name": "Missions", "children": [{"include": mission_file(v, m)} for v in range(vehicles)]}
    ui = make_vehicles.canvas()
    for c in ui["children"]:
        if c.get("name") == "Title":
            c["components"][0]["text"] = title
    return {"objects": [spawner, sets, map_ground(colour),
                        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
                        {"name": "Settings", "components": [{"type": "Settings"}]},
                        {"name": "Volume", "components": [{"type": "PostProcessVolume", "profile": "GlobalVolume"}]},
                        ui]}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1) + "\n")


def main():
    pack = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content" / "garage"
    names = vehicle_names()
    for m in range(len(MAPS)):
        for v, name in enumerate(names):
            write(pack / mission_file(v, m), mission_set(v, m, name))
        write(pack / "scenes" / f"{MAPS[m][2]}.json", map_scene(m, len(names)))


if __name__ == "__main__":
    main()
