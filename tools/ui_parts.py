"""Builders for user-interface objects of the pack's scene files, shared by the garage and the maps."""

WHITE = [1, 1, 1, 1]
INK = [0.93, 0.96, 1, 1]
DIM = [0.7, 0.78, 0.88, 1]
PANEL = [0.08, 0.11, 0.16, 0.88]
BUTTON = [0.2, 0.32, 0.5, 1]
GO = [0.2, 0.6, 0.3, 1]
WARN = [0.75, 0.2, 0.15, 1]


def rect(pos, size, anchor=(0.5, 0.5), pivot=None):
    r = {"anchorMin": list(anchor), "anchorMax": list(anchor), "size": list(size), "position": list(pos)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def text(name, value, pos, size, font=36, colour=INK, anchor=(0.5, 0.5), align=None, active=True):
    c = {"type": "Text", "text": value, "fontSize": font, "color": colour, "raycastTarget": False}
    if align:
        c["alignment"] = align
    return {"name": name, "active": active, "rect": rect(pos, size, anchor), "components": [c]}


def image(name, pos, size, colour, anchor=(0.5, 0.5), children=None, extra=None, active=True, raycast=False):
    o = {"name": name, "active": active, "rect": rect(pos, size, anchor),
         "components": [{"type": "Image", "color": colour, "raycastTarget": raycast}] + (extra or [])}
    if children:
        o["children"] = children
    return o


def button(name, label, pos, size, calls, colour=BUTTON, anchor=(0.5, 0.5), font=36, active=True, children=None):
    o = {"include": "shared/button.json", "name": name, "active": active, "rect": rect(pos, size, anchor),
         "overrides": [{"path": "./Label", "type": "Text", "field": "text", "value": label},
                       {"path": "./Label", "type": "Text", "field": "fontSize", "value": font},
                       {"path": ".", "type": "Image", "field": "color", "value": colour},
                       {"path": ".", "type": "Button", "field": "onClick", "value": calls}]}
    if children:
        o["children"] = children
    return o


def call(target, op, *args):
    c = {"target": target, "op": op}
    if args:
        c["args"] = [str(a) for a in args]
    return c


# The settings screen: one tree shared by the garage and every map, its `Settings` component on
# its root and every reference inside it, so each includer only says where BACK goes.
SETTINGS_FILE = "shared/settings_panel.json"
TRACK = [0.16, 0.2, 0.28, 1]
FILL = [0.35, 0.6, 0.9, 1]
ON = [0.3, 0.75, 0.4, 1]


def slider(name, path, pos, lo, hi, op, label, whole=False, width=520, readout=None, active=True):
    """A labelled slider at `pos` whose handler is `op` of the settings; `path` is its own path from
    the panel's root. A read-out text, when named, sits at its right end."""
    handlers = [call("./", op)] if op else []
    children = [image("Fill", [0, 0], [0, 0], FILL),
                image("Handle", [0, 0], [44, 30], WHITE),
                text("Label", label, [0, 56], [width, 44], font=28, colour=DIM, align="Left")]
    if readout:
        children.append(text(readout, "", [width / 2 + 70, 0], [120, 56], font=30))
    return {"name": name, "active": active, "rect": rect(pos, [width, 56]), "components": [
        {"type": "Image", "color": TRACK, "raycastTarget": True},
        {"type": "Slider", "minValue": lo, "maxValue": hi, "wholeNumbers": whole, "fillRect": f"{path}/Fill",
         "handleRect": f"{path}/Handle", "onValueChanged": handlers}], "children": children}


def toggle(name, path, pos, label, calls, width=420):
    """A box that a tap switches; its check shows while on."""
    return {"name": name, "rect": rect(pos, [width, 76]), "components": [
        {"type": "Image", "color": TRACK, "raycastTarget": True},
        {"type": "Toggle", "graphic": f"{path}/Box/Check:Image", "onValueChanged": calls}], "children": [
        image("Box", [-width / 2 + 44, 0], [56, 56], [0.08, 0.1, 0.14, 1],
              children=[image("Check", [0, 0], [40, 40], ON)]),
        text("Label", label, [40, 0], [width - 100, 70], font=28, align="Left")]}


def dropdown(name, path, pos, label, options, op, width=420):
    """A choice that each tap steps on."""
    return {"name": name, "rect": rect(pos, [width, 76]), "components": [
        {"type": "Image", "color": TRACK, "raycastTarget": True},
        {"type": "Dropdown", "options": options, "captionText": f"{path}/Caption:Text",
         "onValueChanged": [call("./", op)]}], "children": [
        text("Caption", options[0], [0, 0], [width - 20, 70], font=30),
        text("Label", label, [0, 62], [width, 44], font=28, colour=DIM, align="Left")]}


def settings_general():
    p = "./General"
    steer = [toggle(f"Steer{i}", f"{p}/Steering/Steer{i}", [-340 + 340 * i, 0], label,
                    [call("./", "SteerMethodChange", i)], width=320)
             for i, label in enumerate(["BUTTONS", "WHEEL", "TILT"])]
    cpu = {"name": "Cpu", "rect": rect([0, -330], [1000, 50]),
           "components": [{"type": "typecpusstats", "_freq": f"{p}/Cpu/Freq:Text", "_count": f"{p}/Cpu/Count:Text"}],
           "children": [text("Title", "PROCESSOR", [-300, 0], [300, 50], font=26, colour=DIM),
                        text("Freq", "", [-60, 0], [160, 50], font=26), text("MHz", "MHz", [60, 0], [100, 50], font=26),
                        text("Count", "", [200, 0], [80, 50], font=26),
                        text("Cores", "CORES", [300, 0], [120, 50], font=26)]}
    return {"name": "General", "rect": rect([0, -40], [1600, 700]), "children": [
        slider("Audio", f"{p}/Audio", [0, 240], 0, 1, "SoundLevelChange", "VOLUME", width=900),
        slider("Look", f"{p}/Look", [0, 110], 0.1, 3, "LookSensChange", "LOOK SENSITIVITY", width=900),
        {"name": "Steering", "rect": rect([0, -30], [1100, 80]),
         "children": [text("Label", "STEERING", [0, 66], [1020, 44], font=28, colour=DIM, align="Left")] + steer},
        slider("Sensor", f"{p}/Sensor", [0, -190], 0.1, 3, "SensChange", "TILT SENSITIVITY", width=900), cpu]}


def settings_graphics():
    p = "./Graphics"
    s = "./"
    left, right = -400, 400
    preset = slider("Preset", f"{p}/Preset", [left - 60, 230], 0, 3, "presetSlider", "QUALITY PRESET", whole=True,
                    width=460)
    snow = toggle("Snow", f"{p}/Snow", [left, -250], "FULL SNOW", [call(s, "ToggleSnows")])
    note = text("DoesntSupport", "NOT ON THIS DEVICE", [left + 380, -250], [330, 60], font=24,
                colour=[1, 0.6, 0.5, 1], active=False)
    return {"name": "Graphics", "active": False, "rect": rect([0, -40], [1600, 700]), "children": [
        preset,
        text("PresetName", "", [left - 60, 175], [460, 44], font=28),
        button("Apply", "APPLY", [left + 280, 230], [160, 76], [call(s, "ChangePreset")], colour=GO, font=30),
        toggle("Shadows", f"{p}/Shadows", [left, 90], "SHADOWS", [call(s, "Shadotogglew")]),
        toggle("Lut", f"{p}/Lut", [left, 5], "COLOUR GRADE", [call(s, "LutToggle")]),
        toggle("Bloom", f"{p}/Bloom", [left, -80], "DEPTH OF FIELD", [call(s, "BloomToggle")]),
        toggle("Aa", f"{p}/Aa", [left, -165], "SMOOTH EDGES", [call(s, "AAToggle")]),
        snow, note,
        slider("ShadowDistance", f"{p}/ShadowDistance", [right - 60, 230], 5, 40, "ShadowDistancer",
               "SHADOW DISTANCE", whole=True, width=460, readout="Value"),
        slider("RenderScale", f"{p}/RenderScale", [right - 60, 95], 0.3, 1, "RenderScaler", "RENDER SCALE",
               width=460, readout="Value"),
        slider("Detail", f"{p}/Detail", [right - 60, -40], 0.2, 1, "Distancer", "DETAIL", width=460, readout="Value"),
        dropdown("Textures", f"{p}/Textures", [right, -190], "TEXTURES",
                 ["FULL", "HALF", "QUARTER", "EIGHTH", "SIXTEENTH"], "TextureQuality")]}


def settings_panel():
    """The settings screen as one object; BACK has no call until its includer gives one."""
    g = "./Graphics"
    tabs = {"name": "Tabs", "rect": rect([0, 370], [1000, 90]), "children": [
        button("General", "GENERAL", [-220, 0], [400, 84], [call("./", "changeTab", 0)], font=34),
        button("Graphics", "GRAPHICS", [220, 0], [400, 84], [call("./", "changeTab", 1)], font=34),
        image("Marker", [-220, -52], [400, 10], FILL)]}
    pop = image("NotSupportPop", [0, 0], [900, 160], [0.6, 0.12, 0.08, 0.97], active=False, children=[
        text("Text", "NOT SUPPORTED ON THIS DEVICE", [0, 0], [880, 140], font=40)])
    settings = {"type": "Settings", "_tabs": ["./Tabs/General", "./Tabs/Graphics", "./Tabs/Marker"],
                "_layers": ["./General", "./Graphics"],
                "AudioSlider": "./General/Audio", "LookSlider": "./General/Look", "SensorSlider": "./General/Sensor",
                "steerMethods": [f"./General/Steering/Steer{i}" for i in range(3)],
                "shadow": f"{g}/Shadows", "_lut": f"{g}/Lut", "bloom": f"{g}/Bloom", "_aa": f"{g}/Aa",
                "shadowDistance": f"{g}/ShadowDistance", "_sdText": f"{g}/ShadowDistance/Value",
                "RenderScale": f"{g}/RenderScale", "_rsText": f"{g}/RenderScale/Value",
                "_loder": f"{g}/Detail", "_ldText": f"{g}/Detail/Value", "TextQual": f"{g}/Textures",
                "SnowToggle": f"{g}/Snow", "doesntSupport": f"{g}/DoesntSupport", "NotSupportPop": "./NotSupportPop",
                "preset": f"{g}/Preset", "PresetName": f"{g}/PresetName"}
    return {"name": "Settings", "active": False, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            "components": [{"type": "Image", "color": [0.04, 0.06, 0.1, 0.94], "raycastTarget": True}, settings],
            "children": [text("Title", "OPTIONS", [0, 470], [800, 80], font=60), tabs, settings_general(),
                         settings_graphics(), button("Back", "BACK", [0, -450], [320, 90], [], font=40), pop]}


def settings_include(name, back_calls):
    """The settings screen as an includer places it: named, and BACK calling `back_calls`."""
    return {"include": SETTINGS_FILE, "name": name,
            "overrides": [{"path": "./Back", "type": "Button", "field": "onClick", "value": back_calls}]}


PAUSE_FILE = "shared/pause_layer.json"
FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def pause_layer(maps):
    """The pause button and menu of every scene that has one: resume, options (the settings
    screen), restart, next level, back to the garage and quit. `maps`: (title, price, scene,
    colour) by map index, the levels NEXT LEVEL steps through."""
    me = "./"

    def item(name, label, op, y, colour=None):
        b = {"include": "shared/button.json", "name": name, "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                                       "position": [0, y]},
             "overrides": [{"path": "./Label", "type": "Text", "field": "text", "value": label},
                           {"path": ".", "type": "Button", "field": "onClick", "value": [call(me, op)]}]}
        if colour:
            b["overrides"].append({"path": ".", "type": "Image", "field": "color", "value": colour})
        return b

    pause = {"include": "shared/button.json", "name": "PauseButton",
             "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "position": [-90, -70], "size": [120, 100]},
             "overrides": [{"path": "./Label", "type": "Text", "field": "text", "value": "II"},
                           {"path": ".", "type": "Button", "field": "onClick", "value": [call(me, "TogglePause")]},
                           {"path": ".", "type": "Button", "field": "shortcut", "value": "Pause"}]}
    menu = {"name": "Menu", "rect": dict(FULL), "children": [
        {"name": "Title", "rect": rect([0, 380], [1200, 80]),
         "components": [{"type": "Text", "text": "PAUSED", "fontSize": 80, "color": INK, "raycastTarget": False}]},
        item("Resume", "RESUME", "TogglePause", 250),
        item("Options", "OPTIONS", "ToggleOptions", 140),
        item("Restart", "RESTART", "Restart", 30),
        item("NextLevel", "NEXT LEVEL", "NextLevel", -80),
        item("Garage", "GARAGE", "BackToGarage", -190),
        item("Quit", "QUIT", "Quit", -300, colour=WARN)]}
    levels = [{"Scene": scene, "Key": title} for title, _, scene, _ in maps]
    return {"name": "PauseLayer", "rect": dict(FULL),
            "components": [{"type": "MenuEngine", "PauseMenu": "./PauseMenu", "Settings": "./PauseMenu/Settings",
                            "Menu": "./PauseMenu/Menu", "Levels": levels,
                            "NextLevelButton": "./PauseMenu/Menu/NextLevel",
                            "GarageButton": "./PauseMenu/Menu/Garage"}],
            "children": [pause, {"name": "PauseMenu", "active": False, "rect": dict(FULL),
                                 "components": [{"type": "Image", "color": [0.02, 0.04, 0.08, 0.85],
                                                 "raycastTarget": True}],
                                 "children": [menu, settings_include("Settings", [call(me, "ToggleOptions")])]}]}


# A scene's settings component when its settings screen is the pause menu's.
PAUSE_SETTINGS = "Canvas/PauseLayer/PauseMenu/Settings:Settings"


def device_checks(settings=PAUSE_SETTINGS):
    """What adapts a scene to the device and the saved settings on its first frame: the graphics
    interface check, the saved shadows, anti-aliasing and post-processing."""
    return {"name": "DeviceChecks", "components": [
        {"type": "GlCheck"}, {"type": "shadowChecker"}, {"type": "alisingtoggle", "_set": settings}]}
