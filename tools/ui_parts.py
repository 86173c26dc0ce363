"""Builders for user-interface objects of the pack's scene files, shared by the garage and the maps."""



def srgb(hex_colour, alpha=1.0):
    """A palette colour from its sRGB hex form."""
    h = hex_colour.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [alpha]


WHITE = [1, 1, 1, 1]
INK = srgb("#F2F5F8")
DIM = [0.7, 0.78, 0.88, 1]
PANEL = srgb("#1E2A3A", 0.9)
BUTTON = srgb("#34506F")
ACCENT = srgb("#F29A1F")
GO = srgb("#2E9E4F")
WARN = srgb("#C8372D")
# Local units of the corners' rounding: panels, then buttons and plates.
PANEL_RADIUS = 22
BUTTON_RADIUS = 16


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


def image(name, pos, size, colour, anchor=(0.5, 0.5), children=None, extra=None, active=True, raycast=False,
          radius=None):
    """A flat image; panels (the palette's panel colour) get rounded corners unless `radius` says."""
    if radius is None:
        radius = PANEL_RADIUS if colour == PANEL else 0
    img = {"type": "Image", "color": colour, "raycastTarget": raycast}
    if radius:
        img["cornerRadius"] = radius
    o = {"name": name, "active": active, "rect": rect(pos, size, anchor), "components": [img] + (extra or [])}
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


# Icons: vector shapes in sprite pixels from the centre (rounded rectangles and convex outlines),
# a clear base so only the shapes show.
def sprite(size, rects=(), polygons=(), colour=None):
    return {"texture": "", "color": colour or [1, 1, 1, 0], "size": list(size), "rects": list(rects),
            "polygons": list(polygons)}


def box(x0, y0, x1, y1, colour, radius=0):
    r = {"min": [x0, y0], "max": [x1, y1], "color": colour}
    if radius:
        r["radius"] = radius
    return r


def disc(x, y, r, colour):
    return box(x - r, y - r, x + r, y + r, colour, r)


def poly(points, colour):
    return {"points": [list(p) for p in points], "color": colour}


SLATE = srgb("#1E2A3A")


def target_marker():
    """Where the target is on screen: an accent ring on a dark plate, a dark centre."""
    return sprite([64, 64], [disc(0, 0, 30, SLATE), disc(0, 0, 24, ACCENT), disc(0, 0, 11, SLATE)])


def target_arrow():
    """The target off screen: an arrow pointing up (the indicator turns it), outlined dark."""
    return sprite([64, 64], [box(-13, -31, 13, 2, SLATE, 4), box(-8, -27, 8, 2, ACCENT, 2)],
                  [poly([(0, 32), (-31, -2), (31, -2)], SLATE), poly([(0, 25), (-23, -1), (23, -1)], ACCENT)])


def fuel_icon(colour=INK):
    """A fuel can: body, spout and handle hole."""
    return sprite([48, 48], [box(-15, -20, 13, 12, colour, 4), box(-9, 3, 5, 8, SLATE, 2),
                             box(-6, -12, 6, -2, SLATE, 1)],
                  [poly([(5, 12), (13, 12), (20, 22), (14, 22)], colour)])


# Vehicle silhouettes side on, facing right: (cab boxes, load boxes, wheel x positions).
SILHOUETTES = {
    "pickup": ([(-4, -6, 18, 10), (18, -6, 34, 2)], [(-34, -6, -4, 2)], [-22, 22]),
    "tractor": ([(12, -8, 34, 20)], [(-36, -4, 10, 18)], [-28, -14, 24]),
    "6x6": ([(14, -6, 34, 16)], [(-36, -6, 12, 2)], [-26, -10, 22]),
    "ambulance": ([(16, -8, 34, 8)], [(-36, -8, 14, 20)], [-22, 24]),
    "recovery": ([(14, -8, 34, 14)], [(-34, -8, 12, 0), (-30, 0, -24, 22)], [-24, 22]),
    "8x8": ([(16, -6, 34, 16)], [(-36, -6, 14, 2)], [-28, -16, 10, 24]),
    "timber": ([(16, -8, 34, 14)], [(-36, -4, 12, 10), (-34, 10, -30, 20), (6, 10, 10, 20)], [-28, -16, 24]),
}


def silhouette(kind, colour=INK):
    cab, load, wheels = SILHOUETTES[kind]
    rects = [box(*b, colour, 3) for b in load + cab]
    rects += [disc(x, -10, 7, colour) for x in wheels] + [disc(x, -10, 3, SLATE) for x in wheels]
    return sprite([80, 48], rects)


def mission_icon(kind, colour=INK):
    """One look per kind of mission: a crate, a glass, a flame, logs, a cross."""
    if kind == "delivery":
        rects = [box(-16, -16, 16, 14, colour, 3), box(-16, 2, 16, 5, SLATE), box(-2, -16, 2, 14, SLATE)]
        return sprite([44, 44], rects)
    if kind == "fragile":
        return sprite([44, 44], [box(-2, -12, 2, 2, colour), box(-10, -17, 10, -13, colour, 2)],
                      [poly([(-12, 18), (12, 18), (8, 4), (0, 0), (-8, 4)], colour)])
    if kind == "gas":
        return sprite([44, 44], [disc(0, -6, 12, colour), disc(0, -8, 5, SLATE)],
                      [poly([(0, 20), (11, -2), (-11, -2)], colour)])
    if kind == "logs":
        return sprite([44, 44], [disc(x, y, 7, colour) for x, y in [(-8, -10), (8, -10), (0, 4)]]
                      + [disc(x, y, 3, SLATE) for x, y in [(-8, -10), (8, -10), (0, 4)]])
    if kind == "patient":
        red = WARN
        return sprite([44, 44], [disc(0, 0, 19, colour), box(-4, -13, 4, 13, red, 1), box(-13, -4, 13, 4, red, 1)])
    raise ValueError(f"mission_icon: no icon for the kind {kind!r}")


def stroke(x0, y0, x1, y1, width, colour):
    """A straight stroke as a four-sided outline."""
    dx, dy = x1 - x0, y1 - y0
    n = (dx * dx + dy * dy) ** 0.5 or 1
    ox, oy = -dy / n * width / 2, dx / n * width / 2
    return poly([(x0 + ox, y0 + oy), (x0 - ox, y0 - oy), (x1 - ox, y1 - oy), (x1 + ox, y1 + oy)], colour)


def mission_state_icons():
    """The garage list's mission states: a padlock, a go arrow, a tick, a dot."""
    lock = sprite([44, 44], [box(-12, -15, 12, 3, INK, 3), box(-9, 0, -5, 13, INK), box(5, 0, 9, 13, INK),
                             box(-9, 10, 9, 14, INK, 2), box(-2, -10, 2, -3, SLATE, 1)])
    new = sprite([44, 44], polygons=[poly([(-9, -13), (-9, 13), (13, 0)], INK)])
    done = sprite([44, 44], polygons=[stroke(-13, 1, -4, -9, 6, INK), stroke(-6, -9, 14, 12, 6, INK)])
    selected = sprite([44, 44], [disc(0, 0, 13, INK), disc(0, 0, 7, ACCENT)])
    return {"MissionLocked": lock, "MissionNew": new, "MissionDone": done, "MissionSelected": selected}


def licence_badge(letter_colour=INK):
    """A licence card's plate behind its letter: a rounded card with a stripe."""
    return sprite([64, 44], [box(-30, -20, 30, 20, SLATE, 6), box(-30, 12, 30, 16, ACCENT)])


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
