#!/usr/bin/env python3
"""Writes the garage's catalogue and the garage scene.

The catalogue (vehicles, licences, maps) is data that several scenes share and lives in
catalogue.py: the garage includes the same mission files that the map scenes play, so the two
copies cannot disagree. The output is committed; a test checks that it
matches this script: after changing it, run `tools/make_garage.py` and commit the result.

Usage: make_garage.py [PACK_DIR]   (default: content/garage next to this script)
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_vehicles  # noqa: E402  (the driving vehicles and their touch controls)
import sound_parts  # noqa: E402
from catalogue import CATALOGUE, LICENCES, MAPS, mission_file  # noqa: E402
import ui_parts  # noqa: E402
from ui_parts import (BUTTON, DIM, GO, PANEL, WARN, WHITE, button, call, device_checks, image, rect,  # noqa: E402
                      settings_include, text)
from tutorial_video import tutorial_clip, tutorial_menu_item, tutorial_panel, tutorial_sprites  # noqa: E402

GE = "GarageEngine:GarageEngine"


def mover(path, open_pos, close_pos, speed=3):
    return {"type": "MenuElementMover", "enabled": False, "Rect": path, "OpenPos": open_pos, "ClosePos": close_pos,
            "closing": True, "lerper": 1, "speed": speed}


def main_menu():
    items = [("MainGarage", "GARAGE", [call(GE, "SectionPicker", 2), call(GE, "PickStartCar")], GO),
             ("MainOptions", "OPTIONS", [call(GE, "SectionPicker", 1)], BUTTON),
             ("MainQuit", "QUIT", [call(GE, "QuitGame")], WARN)]
    out = []
    for i, (name, label, calls, colour) in enumerate(items):
        y = 140 - 140 * i
        # The slider carries the button; it starts on screen, the menu being what a player sees first.
        m = mover(f"Canvas/{name}", [-620, y], [-1400, y])
        m.update(closing=False, lerper=0)
        out.append({"name": name, "rect": rect([-620, y], [440, 110]), "components": [m],
                    "children": [button("Button", label, [0, 0], [440, 110], calls, colour=colour, font=44)]})
    return out


def header():
    tabs = []
    for i, v in enumerate(CATALOGUE):
        tabs.append(image(f"Tab{i}", [-690 + 185 * i, 0], [176, 84], [0.3, 0.3, 0.3, 1], raycast=True,
                          extra=[{"type": "Button", "onClick": [call(GE, "ChangeCar", i)]}],
                          radius=ui_parts.BUTTON_RADIUS,
                          children=[text("Label", v["name"], [0, -24], [168, 34], font=19),
                                    image("Lock", [-72, 28], [28, 28], [0.1, 0.1, 0.12, 0.95],
                                          children=[text("Label", "X", [0, 0], [28, 28], font=18,
                                                         colour=[1, 0.8, 0.3, 1])]),
                                    # After the label and lock, which the garage finds as the first two.
                                    vehicle_icon(i), sound_parts.flash()]))
    back = button("Back", "< MENU", [-870, 0], [150, 84], [call(GE, "SectionPicker", 0)], font=30)
    coins = text("Balance", "0 COINS", [630, 0], [230, 84], font=30, colour=[1, 0.85, 0.3, 1])
    return image("Header", [0, 160], [1920, 110], PANEL, anchor=(0.5, 1), children=[back] + tabs + [coins],
                 extra=[mover("Canvas/Header", [0, -60], [0, 160])])


SILHOUETTE_OF = ["pickup", "tractor", "6x6", "ambulance", "recovery", "8x8", "timber"]


def vehicle_icon(i):
    """The class's silhouette on its catalogue tab: read before the name."""
    icon = image("Icon", [0, 14], [84, 50], [1, 1, 1, 1])
    icon["components"][0]["sprite"] = f"Silhouette{i}"
    return icon


def sprite_image(name, sprite_name, pos, size, anchor=(0.5, 0.5)):
    o = image(name, pos, size, [1, 1, 1, 1], anchor=anchor)
    o["components"][0]["sprite"] = sprite_name
    return o


def licence_panel():
    tiles = []
    for i, (cls, name, price) in enumerate(LICENCES):
        tiles.append(image(f"Licence{cls}", [0, 150 - 110 * i], [190, 100], [0.3, 0.3, 0.3, 1], raycast=True,
                           extra=[{"type": "Button", "onClick": [call(GE, "UnlockLicenceWithButton", i)]}],
                           radius=ui_parts.BUTTON_RADIUS,
                           children=[sprite_image("Badge", "LicenceBadge", [-55, 0], [76, 60]),
                                     text("Letter", cls, [-55, -4], [70, 60], font=44),
                                     text("Price", "FREE" if price == 0 else str(price), [40, -22], [110, 40], font=24),
                                     text("Kind", "LICENCE", [40, 22], [110, 40], font=20, colour=DIM),
                                     sound_parts.flash()]))
    title = text("Title", "LICENCES", [0, 235], [200, 50], font=30, colour=DIM)
    coins = text("Balance2", "0 COINS", [0, -245], [210, 50], font=28, colour=[1, 0.85, 0.3, 1])
    return image("Licences", [-300, -30], [220, 560], PANEL, anchor=(0, 0.5), children=[title] + tiles + [coins],
                 extra=[mover("Canvas/Licences", [130, -30], [-300, -30])])


def bottom():
    locked = {"name": "LockedSet", "active": False, "rect": rect([-140, 0], [420, 200]), "children": [
        image("BG", [0, 0], [420, 200], [0.25, 0.12, 0.1, 0.9]),
        text("Price", "0 COINS", [0, 55], [400, 50], font=36, colour=[1, 0.85, 0.3, 1]),
        button("Unlock", "UNLOCK", [0, -10], [260, 70], [call(GE, "OpenCarDialog")], colour=GO, font=32),
        {"name": "LicenceReqWarning", "active": False, "rect": rect([0, -70], [400, 40]),
         "children": [text("Text", "", [0, 0], [400, 40], font=24, colour=[1, 0.6, 0.5, 1])]}]}
    return image("Bottom", [0, -160], [1920, 220], PANEL, anchor=(0.5, 0), children=[
        text("CarName", "", [-690, 55], [520, 64], font=40),
        text("CarInfo", "", [-690, -30], [500, 90], font=22, colour=DIM),
        locked,
        test_drive(),
        text("MapLabel", "MAP", [300, 70], [440, 40], font=24, colour=DIM),
        text("MapName", "", [300, 35], [520, 44], font=30),
        text("MissionName", "", [300, -5], [520, 40], font=24),
        text("MissionInfo", "", [300, -38], [520, 30], font=18, colour=DIM),
        button("Maps", "MAPS", [190, -78], [200, 56], [call(GE, "ToggleMaps")], font=28),
        button("Missions", "MISSIONS", [410, -78], [200, 56], [call(GE, "ToggleMissions")], font=28),
        button("Play", "PLAY", [770, 0], [300, 160], [call(GE, "Play")], colour=GO, font=60),
    ], extra=[mover("Canvas/Bottom", [0, 110], [0, -160])])


def test_drive():
    """Beside the selected truck, where the unlock offer stands for a truck not owned: a drive
    round the yard in it (TestDriveLink shows it for an owned truck only)."""
    return button("TestDrive", "TEST DRIVE", [-140, 0], [320, 120], [call("GameEngine:TestDriveLink", "Open")],
                  font=40, active=False)


def bottom_content():
    def stepper(name, y, op):
        return {"name": name, "rect": rect([0, y], [380, 70]), "children": [
            button("Prev", "<", [-150, 0], [70, 66], [call(GE, op, -1)], font=40),
            text("Name", "", [0, 0], [220, 66], font=28),
            button("Next", ">", [150, 0], [70, 66], [call(GE, op, 1)], font=40)]}
    fuel = {"name": "Fuel", "rect": rect([0, -110], [380, 140]), "children": [
        sprite_image("Icon", "FuelIcon", [-165, 45], [36, 36]),
        text("Title", "FUEL", [-100, 45], [110, 40], font=26, colour=DIM),
        text("Vehicle", "", [60, 45], [260, 40], font=24),
        image("GaugeBack", [0, 0], [360, 34], [0.2, 0.2, 0.22, 1]),
        image("Gauge", [0, 0], [360, 34], [0.95, 0.65, 0.15, 1]),
        text("Time", "", [40, -45], [280, 40], font=26),
        text("TimeLabel", "FULL IN", [-130, -45], [120, 40], font=20, colour=DIM)]}
    # The gauge is one filled image.
    fuel["children"][3]["components"][0].update(imageType="Filled", fillMethod="Horizontal", fillOrigin=0)
    return image("BottomContent", [320, 40], [420, 420], PANEL, anchor=(1, 0.5), children=[
        text("TyreTitle", "TYRES", [0, 175], [380, 34], font=24, colour=DIM),
        stepper("Tyres", 130, "ChangeWheel"),
        text("RimTitle", "RIMS", [0, 80], [380, 34], font=24, colour=DIM),
        stepper("Rims", 35, "ChangeRim"),
        fuel], extra=[mover("Canvas/BottomContent", [-230, 40], [320, 40])])


def strechers():
    title = image("Title", [0, 330], [0, 150], [0.1, 0.15, 0.24, 0.85], children=[
        text("Text", "SNOWHAUL", [0, 0], [900, 140], font=110)])
    title["components"].append({"type": "MenuStrecher", "enabled": False, "Rect": "Canvas/Title",
                                "OpenSize": [960, 150], "CloseSize": [0, 150], "closing": False, "lerper": 0,
                                "speed": 3, "myText": "Canvas/Title/Text"})
    title["rect"]["size"] = [960, 150]
    choose = image("Choose", [0, 390], [0, 56], [0.1, 0.15, 0.24, 0.7], active=True, children=[
        text("Text", "CHOOSE YOUR TRUCK", [0, 0], [600, 56], font=34, active=False)])
    choose["components"].append({"type": "MenuStrecher", "enabled": False, "Rect": "Canvas/Choose",
                                 "OpenSize": [620, 56], "CloseSize": [0, 56], "closing": True, "lerper": 1,
                                 "speed": 3, "myText": "Canvas/Choose/Text"})
    return [title, choose]


def change_buttons():
    return {"name": "ChangeButtons", "active": False, "rect": rect([0, 40], [1100, 160]), "children": [
        button("Prev", "<", [-430, 0], [110, 150], [call(GE, "ChangeStep", -1)], font=70),
        button("Next", ">", [430, 0], [110, 150], [call(GE, "ChangeStep", 1)], font=70)]}


def options():
    """The garage's settings screen, which OPTIONS opens."""
    return settings_include("Options", [call(GE, "SectionPicker", 0)])


# The garage's settings screen: the one OPTIONS opens.
SETTINGS = "Canvas/Options:Settings"


def window_marks(name):
    return [{"name": f"{name}Open", "rect": rect([0, 0], [10, 10])},
            {"name": f"{name}Shut", "rect": rect([0, -700], [10, 10])}]


def shut(window):
    """A pop-up window as authored: shut, at its shut mark, scaled to nothing."""
    window["scale"] = [0, 0, 0]
    window["rect"]["position"] = [0, -700]
    return window


def map_window():
    tiles = []
    for i, (title, price, _, colour) in enumerate(MAPS):
        tiles.append(image(f"Map{i}", [-480 + 320 * i, 10], [300, 440], [0.3, 0.3, 0.3, 1], raycast=True,
                           extra=[{"type": "Button", "onClick": [call(GE, "SelectMap", i)]}],
                           children=[
                               image("Avatar", [0, 110], [270, 170], colour),
                               text("Title", title, [0, 0], [290, 44], font=24),
                               text("Short", "", [0, -55], [290, 56], font=18),
                               text("Info", "", [0, -130], [290, 60], font=15, colour=DIM),
                               image("Buble", [125, 200], [64, 64], [0.85, 0.15, 0.1, 1], active=False,
                                     children=[text("Count", "0", [0, 0], [64, 64], font=32)]),
                               image("Locked", [0, 0], [300, 440], [0.05, 0.05, 0.08, 0.75], active=False, children=[
                                   text("Label", "LOCKED", [0, 40], [280, 60], font=40),
                                   text("Price", "", [0, -20], [280, 50], font=36, colour=[1, 0.85, 0.3, 1]),
                                   text("Coins", "COINS", [0, -62], [280, 40], font=24, colour=DIM)]),
                               sound_parts.flash()]))
    return shut(image("MapWindow", [0, 0], [1320, 640], [0.06, 0.09, 0.14, 0.96], children=[
        text("Title", "CHOOSE A MAP", [0, 270], [900, 70], font=50)] + tiles + [
        button("Close", "CLOSE", [0, -270], [260, 70], [call(GE, "ToggleMaps")], font=32)],
        extra=[{"type": "WindowToggler", "enabled": False, "MyTransform": "Canvas/MapWindow",
                "OpenPos": "Canvas/MapWindowOpen", "ClosePos": "Canvas/MapWindowShut", "Opening": False,
                "Lerper": 0, "Speed": 5}]))


def mission_window():
    template = image("MissionObj", [0, 0], [330, 100], [0.3, 0.3, 0.3, 1], active=False, raycast=True,
                     extra=[{"type": "MissionObject", "BG": "Canvas/MissionWindow/MissionObj:Image",
                             "Icon": "Canvas/MissionWindow/MissionObj/Icon:Image",
                             "KindIcon": "Canvas/MissionWindow/MissionObj/Kind:Image",
                             "MissionName": "Canvas/MissionWindow/MissionObj/Name:Text",
                             "Price": "Canvas/MissionWindow/MissionObj/Price:Text",
                             "Licence": "Canvas/MissionWindow/MissionObj/Licence:Text"}],
                     children=[image("Icon", [-135, 0], [44, 44], WHITE),
                               text("Name", "", [25, 18], [280, 40], font=19),
                               text("Price", "", [60, -24], [200, 34], font=22, colour=[1, 0.85, 0.3, 1]),
                               text("Licence", "", [-60, -24], [110, 34], font=18, colour=DIM),
                               image("Kind", [-88, -22], [40, 40], WHITE)])
    content = {"name": "ListContent", "rect": rect([-690, 250], [1380, 470], pivot=(0, 1)),
               "components": [{"type": "GridLayoutGroup", "cellSize": [330, 100], "spacing": [20, 18],
                               "columns": 4}]}
    return shut(image("MissionWindow", [0, 0], [1440, 760], [0.06, 0.09, 0.14, 0.96], children=[
        image("MapAvatar", [-620, 320], [120, 70], WHITE),
        text("MapName", "", [-220, 320], [600, 70], font=44, align="Left"),
        text("Title", "MISSIONS", [460, 320], [400, 70], font=44),
        content, template,
        {"name": "NoMissionText", "active": False, "rect": rect([0, 60], [1200, 80]),
         "children": [text("Text", "", [0, 0], [1200, 80], font=40, colour=[1, 0.7, 0.5, 1])]},
        image("MissionIcon", [-560, -310], [50, 50], WHITE),
        text("Info", "", [-120, -310], [800, 60], font=28, align="Left"),
        button("Close", "CLOSE", [560, -310], [240, 70], [call(GE, "ToggleMissions")], font=32)],
        extra=[{"type": "WindowToggler", "enabled": False, "MyTransform": "Canvas/MissionWindow",
                "OpenPos": "Canvas/MissionWindowOpen", "ClosePos": "Canvas/MissionWindowShut", "Opening": False,
                "Lerper": 0, "Speed": 5}]))


def dialogs():
    hide = lambda path: call(path + ":PanelSwitch", "Hide")  # noqa: E731
    unlock = image("UnlockDialog", [0, 0], [1300, 440], [0.06, 0.09, 0.14, 0.98], active=False, raycast=True,
                   extra=[{"type": "PanelSwitch"}], children=[
        text("Text", "", [0, 120], [1260, 80], font=36),
        text("Price", "", [0, 30], [600, 70], font=50, colour=[1, 0.85, 0.3, 1]),
        button("Yes", "UNLOCK", [-180, -120], [300, 100], [call(GE, "UnlockItem")], colour=GO, font=40),
        button("No", "CLOSE", [180, -120], [300, 100],
               [hide("Canvas/UnlockDialog"), hide("Canvas/InsufficentFunds")], colour=WARN, font=40)])
    funds = image("InsufficentFunds", [0, -300], [900, 110], [0.6, 0.12, 0.08, 0.97], active=False, raycast=True,
                  extra=[{"type": "PanelSwitch"}, {"type": "Button", "onClick": [hide("Canvas/InsufficentFunds")]}],
                  children=[text("Text", "NOT ENOUGH COINS: play missions to earn more", [0, 0], [880, 100], font=32)])
    error = image("UnlockLicenceError", [0, 0], [1500, 400], [0.06, 0.09, 0.14, 0.98], active=False, raycast=True,
                  extra=[{"type": "PanelSwitch"}], children=[
        text("Title", "YOU CANNOT PLAY THIS MISSION", [0, 120], [1400, 70], font=46, colour=[1, 0.6, 0.5, 1]),
        text("Text", "Pick a mission you hold the licence for, or get the licence.", [0, 30], [1460, 60],
             font=26),
        button("Get", "GET LICENCE", [-220, -110], [380, 100],
               [hide("Canvas/UnlockLicenceError"), call(GE, "LicenceBuyDialog")], colour=GO, font=36),
        button("Close", "CLOSE", [220, -110], [300, 100], [hide("Canvas/UnlockLicenceError")], colour=WARN,
               font=36)])
    return [unlock, funds, error]


def canvas():
    children = [
        *strechers(), *main_menu(), header(), licence_panel(), bottom(), bottom_content(), change_buttons(),
        options(), *window_marks("MapWindow"), *window_marks("MissionWindow"), map_window(), mission_window(),
        *dialogs(), tutorial_menu_item(mover), tutorial_panel(), {"include": "shared/pause_layer.json"}]
    return {"name": "Canvas", "layer": 5, "rect": {},
            "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}]
            + sound_parts.ui_sounds(),
            "children": children}


def showroom_model(i):
    """Vehicle i exactly as it drives (its looks from make_vehicles, without physics), with its
    wheels in every tyre and rim style for the selectors."""
    looks = make_vehicles.looks_of(i)
    body_y, parts = looks["body"]
    children = [{"name": "Body", "position": [0, body_y, 0], "children": make_vehicles.part_objects(parts)}]
    if looks["trailer"]:
        y, z, tparts = looks["trailer"]
        children.append({"name": "Trailer", "position": [0, y, z], "children": make_vehicles.part_objects(tparts)})
    styles = []
    for s in range(len(make_vehicles.TYRES)):
        rims = []
        for r in range(len(make_vehicles.RIMS)):
            wheels = []
            for name, centre, radius in looks["wheels"]:
                tyre, rim = make_vehicles.wheel_look(radius, s, r)
                wheels.append({"name": name, "position": centre, "components": [tyre], "children": [rim]})
            rims.append({"name": f"Rim{r}", "active": r == 0, "children": wheels})
        styles.append({"name": f"Tyres{s}", "active": s == 0, "children": rims})
    children.append({"name": "Wheels", "children": styles})
    return {"name": f"Vehicle{i}", "active": False,
            "components": [{"type": "WheelSelector",
                            "_Wheels": [f"Showroom/Models/Vehicle{i}/Wheels/Tyres{s}"
                                        for s in range(len(make_vehicles.TYRES))]}],
            "children": children}


def box_part(name, pos, size, colour):
    return {"name": name, "position": list(pos), "components": [{"type": "ShapeRenderer", "size": list(size),
                                                                 "color": colour}]}


def garage_room():
    """The workshop round the turntable: side walls with a skirting, a roller door and lamp strips
    on the back wall, warm lamps over the truck, bay lines on the floor."""
    wall, trim, lamp = [0.24, 0.29, 0.36, 1], [0.55, 0.24, 0.16, 1], [1, 0.9, 0.68, 1]
    parts = [box_part("LeftWall", [-20, 6, 0], [0.5, 12, 40], wall), box_part("RightWall", [20, 6, 0], [0.5, 12, 40], wall),
             box_part("Ceiling", [0, 12.2, 0], [40, 0.4, 40], [0.16, 0.19, 0.24, 1]),
             box_part("Door", [0, 3.6, 17.7], [11, 7.2, 0.2], [0.42, 0.47, 0.54, 1])]
    parts += [box_part(f"DoorSlat{i}", [0, 0.6 + 0.9 * i, 17.55], [11, 0.08, 0.1], [0.3, 0.34, 0.4, 1]) for i in range(8)]
    parts += [box_part(f"Skirting{n}", p, s, trim) for n, p, s in [
        ("Back", [0, 0.4, 17.7], [40, 0.8, 0.1]), ("Left", [-19.7, 0.4, 0], [0.1, 0.8, 40]),
        ("Right", [19.7, 0.4, 0], [0.1, 0.8, 40])]]
    parts += [box_part(f"LampStrip{i}", [x, 9.5, 17.6], [4, 0.35, 0.1], lamp) for i, x in enumerate([-12, 12])]
    parts += [box_part(f"Lamp{i}", [x, 11.9, 0], [0.6, 0.15, 6], lamp) for i, x in enumerate([-4, 4])]
    parts += [box_part(f"BayLine{i}", [x, 0.005, 0], [0.18, 0.02, 30], [0.95, 0.8, 0.3, 1]) for i, x in enumerate([-9.5, 9.5])]
    return parts


def showroom():
    models = [showroom_model(i) for i in range(len(make_vehicles.LOOKS))]
    return {"name": "Showroom", "children": [
        {"name": "Floor", "position": [0, -0.05, 0],
         "components": [{"type": "ShapeRenderer", "size": [40, 0.1, 40], "color": [0.32, 0.34, 0.38, 1]}]},
        {"name": "Turntable", "position": [0, 0.02, 0],
         "components": [{"type": "ShapeRenderer", "shape": "Cylinder", "size": [0.2, 16, 16],
                         "color": [0.5, 0.52, 0.56, 1]}], "rotation": [0, 0, 90]},
        {"name": "BackWall", "position": [0, 6, 18],
         "components": [{"type": "ShapeRenderer", "size": [40, 12, 0.5], "color": [0.2, 0.24, 0.3, 1]}]},
        *garage_room(),
        {"name": "LookAt", "position": [0, 1.2, 0]},
        # Turned so that the camera, which starts behind the target, sees the front three quarters.
        {"name": "Models", "rotation": [0, 150, 0], "children": models}]}


def garage_scene():
    ge = {"type": "GarageEngine",
          "MainMenu": ["Canvas/MainGarage", "Canvas/MainOptions", "Canvas/MainQuit", "Canvas/Tutorial"],
          "Header": "Canvas/Header", "Bottom": "Canvas/Bottom", "BottomContent": "Canvas/BottomContent",
          "Licences": "Canvas/Licences", "OpenStracher": "Canvas/Choose", "CloseStracher": "Canvas/Title",
          "MapWindow": "Canvas/MapWindow", "MissionWindow": "Canvas/MissionWindow",
          "ChangeButtons": "Canvas/ChangeButtons", "Options": "Canvas/Options",
          "Vehicles": {"$include": "shared/catalogue/vehicles.json"},
          "LicenceLister": {"$include": "shared/catalogue/licences.json"},
          "MapLister": [{
              "Title": f"Canvas/MapWindow/Map{i}/Title", "Info": f"Canvas/MapWindow/Map{i}/Info",
              "ShortInfo": f"Canvas/MapWindow/Map{i}/Short", "BubleText": f"Canvas/MapWindow/Map{i}/Buble/Count",
              "Buble": f"Canvas/MapWindow/Map{i}/Buble", "Locked": f"Canvas/MapWindow/Map{i}/Locked",
              "PriceText": f"Canvas/MapWindow/Map{i}/Locked/Price", "Price": price,
              "BGImage": f"Canvas/MapWindow/Map{i}"} for i, (_, price, _, _) in enumerate(MAPS)],
          "Maps": [{"Car": [f"MissionCatalogue/Map{m}/Vehicle{v}Missions" for v in range(len(CATALOGUE))]}
                   for m in range(len(MAPS))],
          "HeaderList": [f"Canvas/Header/Tab{i}" for i in range(len(CATALOGUE))],
          "headercolors": [[0.28, 0.28, 0.3, 1], [0.2, 0.42, 0.62, 1], [0.95, 0.6, 0.1, 1]],
          "licenceColors": [[0.3, 0.3, 0.32, 1], [0.2, 0.55, 0.3, 1]],
          "MapColors": [[0.25, 0.25, 0.28, 1], [0.2, 0.4, 0.6, 1], [0.95, 0.6, 0.1, 1]],
          "MissionColors": [[0.45, 0.14, 0.12, 1], [0.2, 0.4, 0.62, 1], [0.25, 0.45, 0.3, 1], [0.95, 0.6, 0.1, 1]],
          "Icons": ["MissionLocked", "MissionNew", "MissionDone", "MissionSelected"],
          "MapAvatars": [f"MapAvatar{i}" for i in range(len(MAPS))],
          "MissionObj": "Canvas/MissionWindow/MissionObj", "ListContent": "Canvas/MissionWindow/ListContent",
          "NoMissionText": "Canvas/MissionWindow/NoMissionText",
          "MissionNameOnMenu": "Canvas/Bottom/MissionName", "MissionInfo1OnMenu": "Canvas/MissionWindow/Info",
          "MissionInfo2OnMenu": "Canvas/Bottom/MissionInfo", "MissionIconOnMemu": "Canvas/MissionWindow/MissionIcon",
          "MapAvatarOnMenu": "Canvas/MissionWindow/MapAvatar", "MapNameOnMenu": "Canvas/Bottom/MapName",
          "LicenceReqText": "Canvas/UnlockLicenceError/Text", "UnlockLicenceError": "Canvas/UnlockLicenceError",
          "CarName": "Canvas/Bottom/CarName", "CarInfo": "Canvas/Bottom/CarInfo",
          "_fuelName": "Canvas/BottomContent/Fuel/Vehicle", "LockedSet": "Canvas/Bottom/LockedSet",
          "CarPrice": "Canvas/Bottom/LockedSet/Price", "LicenceReqWarning": "Canvas/Bottom/LockedSet/LicenceReqWarning",
          "LicenceText": "Canvas/Bottom/LockedSet/LicenceReqWarning/Text",
          "DriverBalance": "Canvas/Header/Balance", "DriverBalance2": "Canvas/Licences/Balance2",
          "UnlockDialog": "Canvas/UnlockDialog", "UnlockText": "Canvas/UnlockDialog/Text",
          "UnlockPrice": "Canvas/UnlockDialog/Price", "InsufficentFunds": "Canvas/InsufficentFunds",
          "_WheelNames": ["ROAD", "MUD", "SNOW CHAINS"], "_RimNames": ["STEEL", "ALLOY", "CHROME"],
          "WheelName": "Canvas/BottomContent/Tyres/Name", "RimName": "Canvas/BottomContent/Rims/Name",
          "_set": SETTINGS, "_ft": "FuelTimer"}
    catalogue = {"name": "MissionCatalogue", "children": [
        {"name": f"Map{m}", "children": [{"include": mission_file(v, m)} for v in range(len(CATALOGUE))]}
        for m in range(len(MAPS))]}
    camera = {"name": "ShowroomCamera", "position": [0, 1.2, -11],
              "components": [{"type": "Camera", "fieldOfView": 45, "nearClip": 0.3, "farClip": 300},
                             {"type": "OrbitCamera", "TargetLookAt": "Showroom/LookAt", "DistanceMin": 7,
                              "DistanceMax": 20, "X_MouseSensitivity": 0.3, "Y_MouseSensitivity": 0.2,
                              "Y_MinLimit": -5, "Y_MaxLimit": 50, "DistanceSmooth": 0.1,
                              "MouseWheelSensitivity": 0.05}]}
    return {"objects": [
        {"name": "GarageEngine", "components": [ge]},
        {"name": "FuelTimer", "components": [{"type": "FuelTimer", "_filler": "Canvas/BottomContent/Fuel/Gauge",
                                              "_timer": "Canvas/BottomContent/Fuel/Time"}]},
        device_checks(SETTINGS),
        {"name": "Volume", "components": [{"type": "PostProcessVolume", "profile": "GlobalVolume"}]},
        {"name": "GameEngine", "components": [{"type": "MainMenuEngine"}, {"type": "TestDriveLink", "_ge": GE, "Control": "Canvas/Bottom/TestDrive",
                                                 "Target": "DriveTest"}]},
        {"name": "Ads", "components": [{"type": "InitAds"}]},
        {"name": "Sun", "rotation": [45, -35, 0], "components": [{"type": "Light", "intensity": 1.1}]},
        showroom(), camera, catalogue, sound_parts.music(), canvas()]}


def vehicles_catalogue():
    return [{"Name": v["name"], "engineInfo": v["info"], "_key": v["key"], "price": v["price"],
             "LicenceReq": v["licence"] is not None, "Licence": v["licence"] or "B",
             "Truck": f"Showroom/Models/Vehicle{i}"} for i, v in enumerate(CATALOGUE)]


def licences_catalogue():
    return [{"Name": name, "BG": f"Canvas/Licences/Licence{cls}", "Type": cls, "Price": price}
            for cls, name, price in LICENCES]


def interface_sprites():
    out = {f"Silhouette{i}": ui_parts.silhouette(k) for i, k in enumerate(SILHOUETTE_OF)}
    out["LicenceBadge"] = ui_parts.licence_badge()
    out["FuelIcon"] = ui_parts.fuel_icon()
    for k in ["delivery", "fragile", "gas", "logs", "patient"]:
        out[f"Mission_{k}"] = ui_parts.mission_icon(k)
    return out


def assets():
    out = ui_parts.mission_state_icons()
    for i, (_, _, _, colour) in enumerate(MAPS):
        out[f"MapAvatar{i}"] = {"texture": "", "color": colour, "size": [120, 70]}
    out.update(interface_sprites())
    out.update(tutorial_sprites())
    return {"sprites": out, "videoClips": {"TutorialClip": tutorial_clip()}}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1) + "\n")


def main():
    pack = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content" / "garage"
    write(pack / "shared" / "catalogue" / "vehicles.json", vehicles_catalogue())
    write(pack / "shared" / "catalogue" / "licences.json", licences_catalogue())
    write(pack / "scenes" / "Garage.json", garage_scene())
    write(pack / "assets" / "garage.json", assets())


if __name__ == "__main__":
    main()
