#!/usr/bin/env python3
"""Writes assets/scenes/Menu.json, the main menu: seventeen carousel boxes share one layout,
so they are made here rather than typed out seventeen times. Run it again after changing it:
    scripts/menu_scene.py
"""
import json
import os

from ui_builders import ACCENT, DIM, PANEL, WHITE, at, full, image, obj, rect, write_asset


# Box: (name shown, localization-free title, build index, star field, picture colour, target times)
BOXES = [
    ("Intro", 1, "intoStars", [0.25, 0.55, 0.85, 1], []),
    ("Area", 2, "areaStars", [0.3, 0.7, 0.45, 1], []),
    ("Zone", 3, "zoneStars", [0.75, 0.35, 0.6, 1], []),
    ("Towers", 4, "towersStar", [0.45, 0.4, 0.8, 1], []),
    ("Training", 21, None, [0.35, 0.6, 0.6, 1], []),  # the training ground: every move at its own station
    ("Roof", 5, "l1stars", [0.85, 0.5, 0.3, 1], ["1:30", "3:00", "3:00+"]),
    ("Office", 6, "officeStars", [0.4, 0.55, 0.7, 1], ["1:59", "2:59", "3:00+"]),
    ("Sunset", 7, "sunsetStars", [0.9, 0.45, 0.35, 1], ["1:50", "2:40", "2:40+"]),
    ("Streets", 8, "streetStars", [0.55, 0.55, 0.6, 1], ["1:40", "1:59", "2:00+"]),
    ("Chamber", 9, "chamberStars", [0.35, 0.35, 0.45, 1], ["1:20", "1:40", "1:40+"]),
    ("Storage", 10, "storageStars", [0.6, 0.5, 0.35, 1], ["3:00", "3:40", "3:40+"]),
    ("Main Street", 11, "street2Stars", [0.5, 0.6, 0.45, 1], ["1:59", "2:30", "2:30+"]),
    ("Parking", 12, "parkingStars", [0.45, 0.45, 0.5, 1], ["1:45", "2:45", "2:45+"]),
    ("Skyscraper", 13, "skySkaperStars", [0.35, 0.6, 0.9, 1], ["1:20", "1:59", "2:00+"]),
    ("Construction", 14, "constructionStars", [0.9, 0.75, 0.25, 1], ["0:59", "1:35", "1:35+"]),
    ("Escape", 15, "escapeStars", [0.7, 0.3, 0.3, 1], ["0:59", "2:59", "3:00+"]),
    ("Delivery", 16, "deliveryStars", [0.4, 0.7, 0.7, 1], ["2:00", "0:30", "0:00"]),
]

# Panels over the carousel; while one is shown the carousel leaves the keys alone.
OVERLAYS = ["Shop", "Options", "Review", "Promo", "Consent", "EndScreen", "Language", "Comics"]

LANGUAGES = [("English", "English"), ("Russian", "Русский"), ("ChineseSimplified", "中文"), ("German", "Deutsch"),
             ("Korean", "한국어"), ("French", "Français"), ("Polish", "Polski"), ("Spanish", "Español"),
             ("Portuguese", "Português")]
SKINS = [("Runner", "runner"), ("Girl", "girl"), ("Courier", "courier"), ("Soldier", "soldier")]

SLOTS = {1: (-820, 0.5, 0.0), 2: (-470, 0.66, 0.7), 3: (0, 1.0, 1.0), 4: (470, 0.66, 0.7), 5: (820, 0.5, 0.0)}
CLIPS = {"backleft": (2, 1), "a": (3, 2), "rightup": (4, 3), "backright": (5, 4),
         "leftreturn": (1, 2), "leftup": (2, 3), "goright": (3, 4), "righthide": (4, 5)}


def label(text=None, key=None, size=30, color=WHITE, align="MiddleCenter"):
    c = {"type": "Label", "fontSize": size, "color": color, "alignment": align}
    if key:
        c["key"] = key
    if text is not None:
        c["text"] = text
    return c


def button(target, method, arg=None):
    call = {"target": target, "method": method}
    if arg is not None:
        call["arg"] = arg
    return {"type": "Button", "onClick": [call]}


def text_button(name, x, y, w, h, key, target, method, anchor=(0.5, 0.5), color=(0.18, 0.2, 0.25, 0.95), size=32,
                arg=None, text=None):
    return obj(name, [at(x, y, w, h, anchor), image("rounded", list(color), 18), button(target, method, arg)],
               [obj("Caption", [full(), label(text=text, key=key, size=size)])])


def icon_button(name, x, y, size, shape, target, method, anchor=(0.5, 0.5), arg=None):
    return obj(name, [at(x, y, size, size, anchor), image("circle", [0.12, 0.13, 0.17, 0.9]), button(target, method, arg)],
               [obj("Icon", [at(0, 0, size * 0.5, size * 0.5), image(shape, WHITE, raycast=False)])])


def dim(name, children, active=False, comps=()):
    return obj(name, [full(), image("rect", [0, 0, 0, 0.6])] + list(comps), children, active=active)


def panel(w, h, children, y=0):
    return obj("Panel", [at(0, y, w, h), image("panel", PANEL, 28)], children)


def title(key, y=-56, size=48):
    return obj("Title", [rect([0.5, 1], [0.5, 1], [700, 70], [0, y]), label(key=key, size=size, color=ACCENT)])


def slider(name, y, key, method, lo, hi, value_name):
    return obj(name, [at(-60, y, 760, 70)], [
        obj("Caption", [at(-250, 0, 220, 60), label(key=key, size=30, align="MiddleLeft")]),
        obj("Slider", [at(60, 0, 360, 40), {"type": "Slider", "minValue": lo, "maxValue": hi,
                                            "onValueChanged": [{"target": "/Canvas/Options", "method": method}]}]),
        obj(value_name, [at(300, 0, 100, 60), label(text="0", size=30, color=ACCENT)])])


def toggle(name, y, key, target, method, on_click=False):
    t = {"type": "Toggle", "isOn": False}
    if on_click:
        t["toggleOnClick"] = False
        t["onClick"] = [{"target": target, "method": method}]
    else:
        t["onValueChanged"] = [{"target": target, "method": method}]
    return obj(name, [at(-280, y, 60, 60), t], [obj("Caption", [rect([0, 0.5], [0, 0.5], [460, 60], [300, 0]),
                                                                 label(key=key, size=30, align="MiddleLeft")])])


def options():
    return dim("Options", [panel(820, 640, [
        title("options_btn"),
        slider("Sensitivity", 190, "sensitivity", "OptionsLogic.ChangeSensitivity", 0, 3, "Value"),
        slider("Volume", 110, "volume", "OptionsLogic.ChangeVolume", 0, 1, "Value"),
        toggle("FpsLock", 30, "fps_lock", "/Canvas/Options", "OptionsLogic.LockFPS", on_click=True),
        toggle("Gamepad", -50, "gamepad", "/Canvas/Options", "GamepadMenu.TurnOnGamepad"),
        obj("Language", [at(-60, -130, 760, 70)], [
            obj("Caption", [at(-250, 0, 220, 60), label(key="language", size=30, align="MiddleLeft")]),
            obj("Current", [at(120, 0, 300, 64), image("rounded", [0.18, 0.2, 0.25, 0.95], 16),
                            button("/Canvas/Language", "Localize.OpenFromSettings")],
                [obj("Flag", [full(), label(text="English", size=30)])])]),
        text_button("SignIn", -170, -230, 280, 80, "sign_in", "/Canvas/Options", "OptionsLogic.GameServicesBtn"),
        text_button("Back", 170, -230, 280, 80, "back_btn", "/Canvas/Options", "PanelSwitch.Hide", color=ACCENT),
    ])], comps=[
        {"type": "OptionsLogic", "fps_lock": "/Canvas/Options/Panel/FpsLock",
         "sensivity": "/Canvas/Options/Panel/Sensitivity/Slider", "flags": [n for _, n in LANGUAGES],
         "localizationFlag": "/Canvas/Options/Panel/Language/Current/Flag",
         "sensText": "/Canvas/Options/Panel/Sensitivity/Value", "volumeText": "/Canvas/Options/Panel/Volume/Value",
         "gamepadToggle": "/Canvas/Options/Panel/Gamepad", "soundSlide": "/Canvas/Options/Panel/Volume/Slider",
         "networkMenu": "/Canvas/Multiplayer", "isSigned": False},
        {"type": "GamepadMenu"}, {"type": "PanelSwitch"}])


def language():
    buttons = []
    for k, (lang, native) in enumerate(LANGUAGES):
        x, y = -300 + (k % 3) * 300, 130 - (k // 3) * 100
        buttons.append(obj("Lang_" + lang, [at(x, y, 270, 80), image("rounded", [0.18, 0.2, 0.25, 0.95], 18),
                                            button("/Canvas/Language", "Localize.ChangeLang", lang)],
                           [obj("Caption", [full(), label(text=native, size=34)])]))
    cont = text_button("Continue", 0, -250, 320, 90, "continue_btn", "/Canvas/Language", "Localize.StartTutorial",
                       color=ACCENT, size=38)
    cont["active"] = False
    return obj("Language", [full(), image("rect", [0.07, 0.08, 0.12, 1]),
                            {"type": "Localize", "btn": "/Canvas/Language/Continue", "optLogic": "/Canvas/Options",
                             "uiComics": "/Canvas/Comics"}],
               [obj("Title", [at(0, 250, 900, 80), label(key="choose_language", size=52, color=ACCENT)])] + buttons + [cont],
               active=False)


def comic_page(n):
    colours = [[0.2, 0.3, 0.5, 1], [0.5, 0.3, 0.2, 1], [0.25, 0.45, 0.3, 1], [0.45, 0.2, 0.4, 1], [0.2, 0.4, 0.5, 1],
               [0.55, 0.4, 0.15, 1]]
    shapes = []
    for k in range(7):
        h = 120 + ((k + n) * 67 % 260)
        shapes.append(obj("Building%d" % k, [rect([0, 0], [0, 0], [110, h], [80 + k * 150, 0], [0.5, 0]),
                                             image("rect", [0, 0, 0, 0.35], raycast=False)]))
    # The runner: a figure in mid-leap, further along on every page.
    fx = 120 + n * 150
    shapes += [obj("Head", [rect([0, 0], [0, 0], [40, 40], [fx, 330 + (n % 2) * 40]), image("circle", ACCENT, raycast=False)]),
               obj("Body", [rect([0, 0], [0, 0], [26, 80], [fx, 270 + (n % 2) * 40]), image("rounded", ACCENT, 10,
                                                                                                raycast=False)])]
    return obj("Page%d" % n, [rect([0.5, 0.5], [0.5, 0.5], [1040, 460], [0, 60]), image("rounded", colours[n], 24,
                                                                                      raycast=False)],
               shapes, active=(n == 0))


def comics():
    me = "/Canvas/Comics"
    # The page holder turns the page: a tap closes it (the picture shrinks and fades), its closed
    # end swaps the text box and the picture and opens it again; the next text box rises in.
    turn = [{"target": me, "method": "ComicsManager.ChangeBox"}, {"target": me, "method": "ComicsManager.ChangeSprite"},
            {"target": me + "/Pages", "method": "Tween.Open"}]
    pages = obj("Pages", [full(), {"type": "Tween", "closedScale": [0.94, 0.94, 1], "animateAlpha": True,
                                   "duration": 0.22, "curve": "easeInOut", "startOpen": True, "onClosed": turn}],
                [comic_page(n) for n in range(6)])
    texts = [obj("Text%d" % n, [rect([0.5, 0], [0.5, 0], [1040, 110], [0, 95]), image("rounded", [1, 1, 1, 0.95], 18,
                                                                                     raycast=False),
                                {"type": "Tween", "animateScale": False, "animatePosition": True, "closedOffset": [0, -36],
                                 "animateAlpha": True, "duration": 0.3, "startOpen": n == 0}],
                 [obj("Caption", [full(), label(key="comic_%d" % (n + 1), size=30, color=[0.08, 0.08, 0.1, 1])])],
                 active=(n == 0)) for n in range(6)]
    skip = text_button("Skip", -110, -50, 180, 64, "skip_btn", me, "ComicsManager.SkipComics", (1, 1))
    # Shown by the comics' end: loads the level after them in the background.
    loader = obj("Loader", [{"type": "loadAsyns", "sceneIndex": 1}], active=False)
    return obj("Comics", [full(), image("rect", [0.03, 0.03, 0.05, 1]),
                          {"type": "Button", "onClick": [{"target": me, "method": "ComicsManager.NextPage"}]},
                          # The comics' music: their own theme (no clip named), started by the comics.
                          {"type": "AudioSource", "playOnAwake": False, "loop": True, "volume": 0.8},
                          {"type": "ComicsManager", "mainImg": me + "/Pages",
                           "slides": [me + "/Pages/Page%d" % n for n in range(6)],
                           "boxText": [me + "/Text%d" % n for n in range(6)],
                           "loadingScreen": "/Canvas/LoadingScreen", "loader": me + "/Loader", "source": me}],
               [pages] + texts + [skip, loader], active=False)


def consent():
    return dim("Consent", [panel(860, 460, [
        title("privacy_title"),
        obj("Text", [at(0, 40, 760, 180), label(key="privacy_text", size=28)]),
        text_button("Policy", 0, -80, 360, 56, "privacy_policy", "/Canvas", "AcceptGDPR.OpenPolicy", size=26),
        text_button("Decline", -160, -170, 280, 80, "privacy_decline", "/Canvas", "AcceptGDPR.DeclinePolice"),
        text_button("Accept", 160, -170, 280, 80, "privacy_accept", "/Canvas", "AcceptGDPR.AcceptPolicy", color=ACCENT)])])


def review():
    stars = []
    for k in range(5):
        stars.append(obj("Star%d" % (k + 1), [at(-200 + k * 100, 40, 90, 90), image("star", [0.5, 0.5, 0.55, 1]),
                                              {"type": "Button", "onClick": [{"target": "/Canvas/Review/Panel/Star%d" % (k + 1),
                                                                              "method": "ButtonStar.Press"}]},
                                              {"type": "ButtonStar", "rew": "/Canvas/Review", "number": k + 1}]))
    action = text_button("Action", 0, -110, 420, 84, None, "/Canvas/Review", "reviewSistem.PressFeedback", color=ACCENT,
                         text="")
    action["active"] = False
    close = icon_button("Close", -50, -50, 64, "cross", "/Canvas/Review", "PanelSwitch.Hide", (1, 1))
    return dim("Review", [panel(700, 440, [title("rate_btn")] + stars + [action, close])], comps=[
        {"type": "reviewSistem", "stars": ["/Canvas/Review/Panel/Star%d" % (k + 1) for k in range(5)],
         "btn": "/Canvas/Review/Panel/Action", "btnText": "/Canvas/Review/Panel/Action/Caption"},
        {"type": "PanelSwitch"}])


def promo():
    return dim("Promo", [panel(760, 440, [
        title("promo_title"),
        obj("Text", [at(0, 30, 660, 160), label(key="promo_text", size=30)]),
        text_button("Open", 0, -140, 320, 84, "promo_open", "/Canvas", "CinderhopScreen.OpenURL", color=ACCENT),
        icon_button("Close", -50, -50, 64, "cross", "/Canvas/Promo", "PanelSwitch.Hide", (1, 1))])],
        comps=[{"type": "PanelSwitch"}])


def end_screen():
    return dim("EndScreen", [panel(800, 380, [
        obj("Star", [at(0, 90, 120, 120), image("star", [1, 0.8, 0.15, 1], raycast=False)]),
        obj("Text", [at(0, -10, 700, 90), label(key="game_end", size=36)]),
        text_button("Ok", 0, -120, 280, 80, "continue_btn", "/Canvas/EndScreen", "PanelSwitch.Hide", color=ACCENT)])],
        comps=[{"type": "PanelSwitch"}])


def shop():
    choose = text_button("Choose", 0, 70, 340, 90, "choose_btn", "/Canvas/Shop", "SkinShopManager.ChoicePlayer", (0.5, 0),
                         ACCENT, 40)
    return obj("Shop", [full(),
                        {"type": "SkinShopManager", "NameField": "/Canvas/Shop/Name",
                         "players": ["/Stage/" + n for n, _ in SKINS], "buttonLeft": "/Canvas/Shop/Left",
                         "buttonRight": "/Canvas/Shop/Right", "choiceButton": "/Canvas/Shop/Choose",
                         "choiseButtonText": "/Canvas/Shop/Choose/Caption", "mainMenu": "/Canvas/Main",
                         "rewardButton": "/Canvas/Shop/Reward", "stage": "/Stage",
                         "hideWhileOpen": ["/Canvas/Main", "/Canvas/Background"]},
                        {"type": "PanelSwitch"}],
               [obj("Top", [rect([0, 1], [1, 1], [0, 110], [0, -55]), image("rect", [0.05, 0.06, 0.09, 0.75], raycast=False)]),
                obj("Title", [at(-300, -56, 520, 70, (1, 1)), label(key="shop_btn", size=52, color=ACCENT, align="MiddleRight")]),
                obj("Name", [at(0, -56, 500, 70, (0.5, 1)), label(text="Runner", size=46)]),
                icon_button("Left", 160, 40, 110, "arrowLeft", "/Canvas/Shop", "SkinShopManager.MoveLeft", (0, 0.5)),
                icon_button("Right", -160, 40, 110, "arrowRight", "/Canvas/Shop", "SkinShopManager.MoveRight", (1, 0.5)),
                choose,
                obj("Reward", [at(300, 70, 200, 70, (0.5, 0)), image("rounded", [0.18, 0.2, 0.25, 0.95], 18)], active=False),
                text_button("Back", 130, -60, 200, 72, "back_btn", "/Canvas/Shop", "SkinShopManager.OpenClosePanel", (0, 1))],
               active=False)


def stage():
    models = []
    for k, (name, skin) in enumerate(SKINS):
        models.append({"name": name, "active": k == 0, "position": [0, 0, 0], "rotation": [0, 200, 0], "components": [
            {"type": "Animator"}, {"type": "SkinnedMeshRenderer"}, {"type": "HumanoidBody", "skin": skin},
            {"type": "RotateSkinShop"}]})
    return {"name": "Stage", "active": False, "children": [
        {"name": "Floor", "position": [0, -0.05, 0], "scale": [3, 0.1, 3],
         "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [0.2, 0.22, 0.28, 1]}]}] + models}


def scene_name(build_index):
    """The build list's scene at that index, or None."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "assets", "scenes", "build.json")) as f:
        names = json.load(f)
    return names[build_index] if 0 <= build_index < len(names) else None


def map_picture(i, colour, lvl):
    """The box's picture: the map's own preview (parkour --render-previews) once it exists, else a
    skyline drawn in the box's colour."""
    me = "/Canvas/Main/Carousel/Box%d/Picture" % i
    skyline = [obj("Skyline%d" % k, [at(-150 + k * 60, -40 + (k * 37 % 50), 46, 120 + (k * 53 % 90)),
                                     image("rect", [0, 0, 0, 0.22], raycast=False)]) for k in range(6)]
    comps = [rect([0, 0], [1, 1], [-28, -150], [0, 6]), image("rounded", colour, 18, raycast=False)]
    scene = scene_name(lvl)
    if scene:
        comps.append({"type": "MapPreview", "scene": scene,
                      "placeholder": [me + "/Skyline%d" % k for k in range(6)]})
    return obj("Picture", comps, skyline)


def box(i, entry):
    title, lvl, stars_field, colour, times = entry
    state = i + 3
    slot = SLOTS[min(max(state, 1), 5)]
    clips = []
    for name, (a, b) in CLIPS.items():
        pa, pb = SLOTS[a], SLOTS[b]
        clips.append({"name": name, "position": True, "scale": True, "alpha": True, "keys": [
            {"time": 0, "position": [pa[0], 40], "scale": [pa[1], pa[1], 1], "alpha": pa[2]},
            {"time": 0.3, "position": [pb[0], 40], "scale": [pb[1], pb[1], 1], "alpha": pb[2]}]})
    locked = i >= 6
    # The centred box's open/close animation: an accent rim behind the frame. It eases in, so it
    # lights up as the box settles in the centre, and is mostly gone at once when the box leaves
    # (seen through the frame while the box is half transparent it would tint it).
    glow = obj("Glow", [rect([0, 0], [1, 1], [16, 16], [0, 0]), image("rounded", ACCENT, 32, raycast=False),
                        {"type": "Tween", "closedScale": [0.95, 0.95, 1], "animateAlpha": True, "duration": 0.3,
                         "curve": "easeInOut", "startOpen": state == 3}])
    children = [
        glow,
        obj("Frame", [full(), image("panel", PANEL, 26, raycast=False)]),
        map_picture(i, colour, lvl),
        obj("Title", [rect([0, 1], [1, 1], [0, 56], [0, -34]), label(text=title, size=40)]),
        obj("Number", [rect([0, 0], [0, 0], [80, 60], [52, 34]), label(text=str(i + 1), size=28, color=DIM)]),
    ]
    star_children = []
    for k in range(3):
        x = -56 + k * 56
        star_children.append(obj("Empty%d" % (k + 1), [at(x, 0, 48, 48), image("star", [1, 1, 1, 0.18], raycast=False)]))
    for k in range(3):
        x = -56 + k * 56
        star_children.append(obj("Star%d" % (k + 1), [at(x, 0, 48, 48), image("star", [1, 0.8, 0.15, 1], raycast=False)],
                                 active=False))
    if stars_field:  # the training ground earns none
        children.append(obj("Stars", [rect([0.5, 0], [0.5, 0], [200, 56], [0, 34])], star_children))
    if 5 <= i <= 15:
        children.append(obj("Best", [rect([1, 0], [1, 0], [160, 50], [-80, 34]), label(text="0:00", size=28, color=DIM)]))
    children.append(obj("Soon", [rect([0.5, 0.5], [0.5, 0.5], [300, 60], [0, 10]),
                                 image("rounded", [0, 0, 0, 0.55], 14, raycast=False)],
                        [obj("Text", [full(), label(key="coming_soon", size=28)])], active=False))
    if locked:
        children.append(obj("Lock", [rect([0, 0], [1, 1], [0, 0], [0, 0]), image("rounded", [0.02, 0.02, 0.04, 0.72], 26,
                                                                                   raycast=False)],
                            [obj("Shackle", [at(0, 38, 70, 80), image("ring", [1, 1, 1, 0.9], raycast=False)]),
                             obj("Body", [at(0, -4, 100, 76), image("rounded", [1, 1, 1, 0.95], 12, raycast=False)]),
                             obj("Hole", [at(0, -4, 18, 30), image("rounded", [0.1, 0.1, 0.12, 1], 8, raycast=False)])]))
    me = "/Canvas/Main/Carousel/Box%d" % i
    comps = [
        rect([0.5, 0.5], [0.5, 0.5], [520, 330], [slot[0], 40]),
        {"type": "CanvasGroup", "alpha": slot[2]},
        {"type": "ClipAnimation", "clips": clips},
        {"type": "Button", "onClick": [{"target": me, "method": "MenuButton.Clicked"}]},
        {"type": "MenuButton", "anim": me, "lvl": lvl, "logic": "/Canvas", "state": state, "timesText": times or ["-", "-", "-"],
         "timerText": ["/Canvas/Main/Times/Three/Value", "/Canvas/Main/Times/Two/Value", "/Canvas/Main/Times/One/Value"], "deactive": [me + "/Lock"] if locked else [], "active": [], "but": me, "tween": me + "/Glow"},
    ]
    o = obj("Box%d" % i, comps, children)
    o["scale"] = [slot[1], slot[1], 1]
    return o, stars_field


def times_row():
    rows = []
    for k, (name, n) in enumerate([("Three", 3), ("Two", 2), ("One", 1)]):
        stars = [obj("S%d" % s, [at(-70 + s * 26, 0, 26, 26), image("star", [1, 0.8, 0.15, 1], raycast=False)]) for s in range(n)]
        rows.append(obj(name, [at(-260 + k * 260, 0, 240, 50)],
                        stars + [obj("Value", [at(70, 0, 110, 44), label(text="", size=30, align="MiddleLeft")])]))
    return obj("Times", [rect([0.5, 0], [0.5, 0], [800, 60], [0, 185]),
                         {"type": "Tween", "animateScale": False, "animateAlpha": True, "startOpen": True}], rows)


def update_notice():
    """A small notice of what is new, revealed after the player has looked at the menu a while;
    its cross acknowledges it ("update")."""
    me = "/Canvas/Main/UpdateNotice"
    close = {"type": "Button", "onClick": [{"target": "/Canvas", "method": "AcceptGDPR.AcceptUpdate"},
                                           {"target": me, "method": "PanelSwitch.Hide"}]}
    return obj("UpdateNotice", [at(200, -172, 320, 72, (0, 1)), image("rounded", [0.05, 0.05, 0.07, 0.92], 18),
                                {"type": "PanelSwitch"}],
               [obj("Text", [at(-24, 0, 256, 68), label(key="update_notice", size=18, align="MiddleLeft")]),
                obj("Close", [at(132, 0, 44, 44), image("circle", [0.18, 0.2, 0.25, 0.95]), close],
                    [obj("Icon", [at(0, 0, 24, 24), image("cross", WHITE, raycast=False)])])], active=False)


def add_timed_and_memory_parts(canvas_comps, main_children):
    """The update notice with its timed reveal, and the low-memory hook."""
    main_children.append(update_notice())
    canvas_comps.append({"type": "ActivateMenu", "Menu": "/Canvas/Main/UpdateNotice", "Timer": 21})
    canvas_comps.append({"type": "AdSdkDisabler"})


def main():
    boxes = []
    star_fields = {}
    for i, entry in enumerate(BOXES):
        b, field = box(i, entry)
        boxes.append(b)
        if field:
            star_fields[field] = ["/Canvas/Main/Carousel/Box%d/Stars/Star%d" % (i, k) for k in (1, 2, 3)]
    levels_text = ["/Canvas/Main/Carousel/Box%d/Best" % i for i in range(5, 16)]

    main_children = [
        obj("Title", [at(300, -56, 520, 70, (0, 1)), label(text="PARKOUR", size=60, color=ACCENT, align="MiddleLeft")]),
        obj("Subtitle", [at(300, -104, 520, 40, (0, 1)), label(text="FREE RUN", size=28, color=DIM, align="MiddleLeft")]),
        obj("Carousel", [full()], boxes),
        icon_button("Left", -220, 115, 88, "arrowLeft", "/Canvas", "MenuLogic.MoveRight", (0.5, 0)),
        icon_button("Right", 220, 115, 88, "arrowRight", "/Canvas", "MenuLogic.MoveLeft", (0.5, 0)),
        times_row(),
        obj("FreeRunText", [rect([0.5, 0], [0.5, 0], [600, 60], [0, 185]), label(key="freerun_mode", size=36, color=ACCENT),
                            {"type": "Tween", "animateScale": False, "animateAlpha": True}], active=False),
        obj("FreeRunBtn", [at(-420, 70, 240, 80, (0.5, 0)), image("rounded", [0.18, 0.2, 0.25, 0.95], 18),
                           {"type": "Button", "onClick": [{"target": "/Canvas", "method": "MenuLogic.ChangeGameMode"}]},
                           {"type": "Tween", "closedScale": [0, 0, 1]}, {"type": "CheckpointButton"}],
            [obj("Caption", [full(), label(key="freerun_mode", size=30)]),
             obj("OnCheckpoint", [at(110, 30, 26, 26), image("check", ACCENT, raycast=False)], active=False)], active=False),
        text_button("Play", 0, 70, 300, 90, "play_btn", "/Canvas", "MenuLogic.LoadScene", (0.5, 0), ACCENT, 44),
        icon_button("Options", -60, -60, 84, "rect", "/Canvas/Options", "PanelSwitch.Show", (1, 1)),
        text_button("Shop", -250, -60, 220, 72, "shop_btn", "/Canvas/Shop", "PanelSwitch.Show", (1, 1)),
        text_button("Multiplayer", -290, -150, 260, 64, None, "/Canvas/Multiplayer", "NetworkMenuLogic.OpenMultiplayer",
                    (1, 1), size=30, text="Multiplayer"),
        icon_button("Rate", -420, -60, 72, "star", "/Canvas/Review", "PanelSwitch.Show", (1, 1)),
        icon_button("Achievements", -510, -60, 72, "check", "/Canvas", "MenuLogic.OpenGpLeaderboard", (1, 1)),
        text_button("VK", -250, 50, 70, 56, None, "/Canvas", "MenuLogic.OpenVK", (1, 0), size=24, text="VK"),
        text_button("FB", -170, 50, 70, 56, None, "/Canvas", "MenuLogic.OpenFB", (1, 0), size=24, text="f"),
        text_button("TW", -90, 50, 70, 56, None, "/Canvas", "MenuLogic.OpenTW", (1, 0), size=24, text="X"),
        obj("Tip", [at(0, -150, 760, 80, (0.5, 1)), image("rounded", [0.05, 0.05, 0.07, 0.92], 20, raycast=False),
                    {"type": "Tween", "closedScale": [0, 0, 1], "hideWhenClosed": True}],
            [obj("Text", [full(), label(key="unlock_tip", size=28)])], active=False),
        obj("NotBuilt", [at(0, -150, 760, 80, (0.5, 1)), image("rounded", [0.05, 0.05, 0.07, 0.92], 20, raycast=False)],
            [obj("Text", [full(), label(key="not_built", size=28)])], active=False),
    ]
    # The options button's icon: three bars.
    main_children[9]["children"] = [obj("Bar%d" % k, [at(0, 14 - k * 14, 40, 7), image("rounded", WHITE, 3, raycast=False)])
                                    for k in range(3)]

    canvas_comps = [
        {"type": "RectTransform"},
        {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
        dict({"type": "MenuLogic", "loadlevel": 1, "boxes": ["/Canvas/Main/Carousel/Box%d" % i for i in range(17)],
              "levelsText": levels_text, 
              "freeRunBtn": "/Canvas/Main/FreeRunBtn", "times": "/Canvas/Main/Times", "freeRunText": "/Canvas/Main/FreeRunText",
              "tip": "/Canvas/Main/Tip", "onCheckpoint": "/Canvas/Main/FreeRunBtn/OnCheckpoint",
              "notBuilt": "/Canvas/Main/NotBuilt", "endScreen": "/Canvas/EndScreen", "langChoose": "/Canvas/Language", "loadingScreen": "/Canvas/LoadingScreen",
              "overlays": ["/Canvas/" + n for n in OVERLAYS]}, **star_fields),
        {"type": "SwipeScript", "logic": "/Canvas"},
        {"type": "AcceptGDPR", "gdprPanel": "/Canvas/Consent"},
        {"type": "MenuNavigator", "logic": "/Canvas", "mainPanel": "/Canvas/Main", "panels": ["/Canvas/" + n for n in OVERLAYS]},
        {"type": "CinderhopScreen", "promoWindow": "/Canvas/Promo"},
    ]
    add_timed_and_memory_parts(canvas_comps, main_children)
    canvas_children = [
        obj("Background", [full(), image("rect", [0.09, 0.11, 0.16, 1], raycast=False)],
            [obj("Glow", [rect([0, 0], [1, 0.55], [0, 0], [0, 0]), image("rect", [0.14, 0.12, 0.16, 1], raycast=False)]),
             obj("Horizon", [rect([0, 0.55], [1, 0.555], [0, 0], [0, 0]), image("rect", [1, 0.56, 0.12, 0.35], raycast=False)])]
            + [obj("Tower%d" % k, [rect([0, 0], [0, 0], [70 + (k * 29 % 60), 150 + (k * 71 % 220)],
                                        [40 + k * 92, 0], [0.5, 0]), image("rect", [0.06, 0.07, 0.1, 1], raycast=False)])
               for k in range(14)]),
        obj("Main", [full()], main_children),
        shop(), options(), review(), promo(), consent(), end_screen(), language(), comics(),
        {"prefab": "MultiplayerMenu", "name": "Multiplayer"},
        {"prefab": "LoadingScreen", "name": "LoadingScreen", "active": False},
    ]
    scene = {"objects": [
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
        {"name": "Camera", "position": [0, 1.05, -3.1], "rotation": [4, 0, 0], "components": [{"type": "Camera"}]},
        stage(),
        obj("Canvas", canvas_comps, canvas_children),
    ]}
    write_asset("scenes/Menu.json", scene)

    write_test_lobby()


def write_test_lobby():
    """assets/scenes/MenuNetwork.json: the stand-alone test lobby (parkour --scene MenuNetwork),
    apart from the main menu: host or join "Test Room"; a line shows once any room is listed."""
    canvas = obj("Canvas", [{"type": "RectTransform"},
                            {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
                            {"type": "MenuNetwork", "line1": "/Canvas/Line1"}], [
        obj("Background", [full(), image("rect", [0.09, 0.11, 0.16, 1], raycast=False)]),
        obj("Title", [at(0, 200, 800, 80), label(text="Test lobby", size=56, color=ACCENT)]),
        text_button("Host", -170, 40, 280, 90, None, "/Canvas", "MenuNetwork.HostGame", text="Host", color=ACCENT),
        text_button("Join", 170, 40, 280, 90, None, "/Canvas", "MenuNetwork.JoinRoom", text="Join"),
        obj("Line1", [at(0, -100, 800, 60), label(text="A room is open", size=34)], active=False),
    ])
    scene = {"objects": [{"name": "Camera", "components": [{"type": "Camera"}]}, canvas]}
    write_asset("scenes/MenuNetwork.json", scene)


if __name__ == "__main__":
    main()
