"""The tutorial video's clip and the garage's invitation to it: the banner, the watch button and
the video panel with its controls. Used by make_garage.py."""
from ui_parts import BUTTON, GO, PANEL, WARN, button, call, image, rect, text

CHECK = "Canvas/Tutorial:MobileTutorialCheck"
PLAYER = "Canvas/TutorialVideo/Player:VideoPlayer"
PAGE_URL = "https://video.snowhaul.example/channel/snowhaul"


def box(colour, keys):
    """A shape moving through keys of (t, centre x, centre y, width, height), clip units."""
    return {"color": colour, "keys": [{"t": t, "min": [x - w / 2, y - h / 2], "max": [x + w / 2, y + h / 2]}
                                      for t, x, y, w, h in keys]}


def truck(dx_keys):
    """The truck's parts following (t, x) keys: body, cab, window and two wheels."""
    parts = [([0.85, 0.3, 0.15, 1], 0, -34, 70, 22), ([0.85, 0.3, 0.15, 1], 30, -18, 26, 22),
             ([0.65, 0.85, 1, 1], 34, -14, 14, 10), ([0.1, 0.1, 0.12, 1], -22, -48, 16, 16),
             ([0.1, 0.1, 0.12, 1], 24, -48, 16, 16)]
    return [box(c, [(t, x + ox, y, w, h) for t, x in dx_keys]) for c, ox, y, w, h in parts]


def tutorial_clip():
    """Sixteen seconds: the knob is pushed up (forward), the truck drives across the snow, the
    knob goes down (reverse) and the truck backs up."""
    length = 16
    scene = [box([0.93, 0.95, 1, 1], [(0, 0, -60, 320, 60), (length, 0, -60, 320, 60)]),
             box([0.24, 0.25, 0.27, 1], [(0, 0, -52, 320, 10), (length, 0, -52, 320, 10)]),
             box([0.3, 0.45, 0.35, 1], [(0, -120, -10, 16, 40), (length, -120, -10, 16, 40)]),
             box([0.3, 0.45, 0.35, 1], [(0, 90, -14, 14, 32), (length, 90, -14, 14, 32)])]
    drive = truck([(0, -110), (3, -110), (9, 70), (11, 70), (15, -20), (length, -20)])
    # The gate and the knob, top right: up is forward, down reverse.
    gate = [box([0.09, 0.1, 0.13, 1], [(0, 130, 45, 10, 70), (length, 130, 45, 10, 70)])]
    knob = [box([0.95, 0.7, 0.15, 1], [(0, 130, 45, 20, 20), (1.5, 130, 45, 20, 20), (2.5, 130, 72, 20, 20),
                                       (10, 130, 72, 20, 20), (11, 130, 18, 20, 20), (length, 130, 18, 20, 20)])]
    # A finger shows each push.
    finger = [box([1, 0.85, 0.75, 0.9], [(1, 145, 30, 12, 12), (2.5, 145, 60, 12, 12)]),
              box([1, 0.85, 0.75, 0.9], [(9.8, 145, 60, 12, 12), (11, 145, 8, 12, 12)])]
    return {"title": "How to drive: the gear knob", "length": length, "size": [320, 180],
            "background": [0.62, 0.76, 0.92, 1], "shapes": scene + drive + gate + knob + finger}


def tutorial_sprites():
    """The panel's play and pause pictures, drawn with rectangles."""
    # The tint is the ground the rectangles stand on: the button's colour.
    ground = [0.2, 0.32, 0.5, 1]
    ink = [0.93, 0.96, 1, 1]
    play = [{"min": [-14 + 6 * i, -20 + 4 * i], "max": [-8 + 6 * i, 20 - 4 * i], "color": ink} for i in range(5)]
    pause = [{"min": [-16, -20], "max": [-5, 20], "color": ink}, {"min": [5, -20], "max": [16, 20], "color": ink}]
    return {"VideoPlay": {"texture": "", "color": ground, "size": [48, 48], "rects": play},
            "VideoPause": {"texture": "", "color": ground, "size": [48, 48], "rects": pause},
            "VideoInvite": {"texture": "", "color": [0.95, 0.6, 0.1, 1], "size": [48, 88], "rects": play}}


def tutorial_menu_item(mover):
    """The watch button beside the main menu, with the banner that invites a new player to it."""
    m = mover("Canvas/Tutorial", [560, -60], [1400, -60])
    m.update(closing=False, lerper=0)
    band = image("Band", [0, 110], [560, 80], [0.95, 0.6, 0.1, 1], children=[
        text("Text", "NEW? WATCH HOW TO DRIVE", [0, 0], [540, 70], font=30, colour=[0.1, 0.06, 0.02, 1])])
    watch = button("Button", "HOW TO DRIVE: VIDEO", [30, 0], [500, 110],
                   [call(CHECK, "Play"), call(PLAYER, "ShowTitle")], colour=BUTTON, font=38)
    icon = image("Icon", [-250, 0], [60, 110], [1, 1, 1, 1])
    icon["components"][0]["sprite"] = "VideoInvite"
    return {"name": "Tutorial", "rect": rect([560, -60], [560, 110]),
            "components": [m, {"type": "MobileTutorialCheck", "_bandTuto": "Canvas/Tutorial/Band",
                               "_IconTuto": "Canvas/Tutorial/Icon", "_videoPlayer": PLAYER}],
            "children": [band, watch, icon]}


def tutorial_panel():
    """The video panel: the picture, its title, the progress bar (press or drag to seek), the
    play/pause button, the logo that opens the video's page, and closing it."""
    bar = image("Progress", [40, -330], [1000, 40], [0.05, 0.06, 0.08, 1], raycast=True, extra=[
        {"type": "Slider", "fillRect": "Canvas/TutorialVideo/Progress/Fill",
         "handleRect": "Canvas/TutorialVideo/Progress/Handle", "onValueChanged": [call(PLAYER, "Seek")]}],
        children=[
            {"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "size": [0, 0]},
             "components": [{"type": "Image", "color": [0.95, 0.35, 0.2, 1], "raycastTarget": False}]},
            {"name": "Handle", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "size": [28, 20]},
             "components": [{"type": "Image", "color": [0.93, 0.96, 1, 1], "raycastTarget": False}]}])
    player = {"name": "Player", "rect": rect([0, 40], [1120, 630]),
              "components": [{"type": "VideoPlayer", "color": [0, 0, 0, 1], "raycastTarget": False,
                              "clip": "TutorialClip", "titleLabel": "Canvas/TutorialVideo/Title:Text",
                              "progressBar": "Canvas/TutorialVideo/Progress:Slider",
                              "playPauseIcon": "Canvas/TutorialVideo/PlayPause/Icon:Image",
                              "playSprite": "VideoPlay", "pauseSprite": "VideoPause", "pageUrl": PAGE_URL}]}
    play_pause = {"name": "PlayPause", "rect": rect([-540, -330], [90, 90]), "children": [
        button("Button", "", [0, 0], [90, 90], [call(PLAYER, "TogglePause")], colour=BUTTON),
        {"name": "Icon", "rect": rect([0, 0], [60, 60]),
         "components": [{"type": "Image", "color": [1, 1, 1, 1], "raycastTarget": False, "sprite": "VideoPause"}]}]}
    return image("TutorialVideo", [0, 0], [1920, 1080], [0.02, 0.03, 0.05, 0.96], active=False, raycast=True,
                 children=[
                     text("Title", "", [0, 420], [1400, 70], font=44),
                     player, bar, play_pause,
                     button("Logo", "WATCH ON THE WEB", [-520, 440], [380, 80], [call(PLAYER, "OpenPage")],
                            colour=PANEL, font=28),
                     button("Watched", "GOT IT", [420, -450], [300, 90],
                            [call(CHECK, "WatchedOnce"), call(CHECK, "Play")], colour=GO, font=36),
                     button("Close", "CLOSE", [760, -450], [260, 90], [call(CHECK, "Play")], colour=WARN, font=36)])
