"""The window on users' own desktops rather than in the tests' bare sessions: the desktop's own font
through Qt's gtk3 platform theme, Qt's scaling switched off or rounded away, a machine without any of
Arial's metric-compatible stand-ins. Each looks at the pixels a user sees."""

import glob
import hashlib
import os
import subprocess
import unittest

from vocabulary import DISPLAY_AREA, LEFT_AREA, LIST_AREA, RIGHT_AREA, press
from x11session import X11Session, wait_for

# The room a caption's ink keeps from each side of its button, in the window's pixels.
CAPTION_MARGIN = 3
GTK3_THEME = glob.glob("/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so")


def dark(r, g, b):
    """The ink of a caption: dark on the light face of a button."""
    return r + g + b < 300


def green(r, g, b):
    """The ink of the display's digits."""
    return g > 100 and r < 100 and b < 100


def wait_until_changed(program, place, before):
    return wait_for(lambda: (lambda now: now if now.data != before.data else None)(program.image(place)),
                    what=f"{place} to change")


def states(program):
    """Drives the program through Ready, Running and Stopped, yielding each state's name once the
    buttons show it."""
    left = program.image(LEFT_AREA)
    yield "ready"
    press(program, "Start")
    left = wait_until_changed(program, LEFT_AREA, left)
    yield "running"
    press(program, "Stop")
    wait_until_changed(program, LEFT_AREA, left)
    yield "stopped"


def blanked(image, places, scale):
    """The image's bytes with the given places of the window (in its 180 x 180 pixels) blanked out."""
    data = bytearray(image.data)
    for x, y, w, h in places:
        for row in range(int(y * scale) - 2, min(image.height, int((y + h) * scale) + 2)):
            start = (row * image.width + max(0, int(x * scale) - 2)) * 3
            end = (row * image.width + min(image.width, int((x + w) * scale) + 2)) * 3
            data[start:end] = bytes(end - start)
    return bytes(data)


@unittest.skipUnless(GTK3_THEME, "needs Qt's gtk3 platform theme (qt6-gtk-platformtheme)")
class DesktopFonts(unittest.TestCase):
    """The desktop's font, set as GNOME sets it, reaches Qt through the gtk3 platform theme."""

    FONTS = ["DejaVu Sans 11", "Cantarell 11", "Noto Sans 10", "DejaVu Sans 14"]

    def captions(self, font):
        """{state: [the pixels of each button]} with the desktop font given, after checking that every
        caption's ink stays inside its button with room on each side."""
        looks = {}
        with X11Session() as session:
            settings = os.path.join(session.runtime, ".config", "gtk-3.0")
            os.makedirs(settings)
            with open(os.path.join(settings, "settings.ini"), "w") as file:
                file.write(f"[Settings]\ngtk-font-name={font}\n")
            program = session.start(env={**session.env, "XDG_CURRENT_DESKTOP": "GNOME"})
            try:
                program.find_window()
                for state in states(program):
                    looks[state] = []
                    for place in (LEFT_AREA, RIGHT_AREA):
                        image = program.image(place)
                        looks[state].append(hashlib.sha1(image.data).hexdigest())
                        with self.subTest(font=font, state=state, place=place):
                            # The frame's two outer pixels are left out: ink there is a caption cut off.
                            ink = image.ink(dark, inset=2)
                            self.assertIsNotNone(ink, "no caption")
                            left, _, right, _ = ink
                            self.assertGreaterEqual(left, CAPTION_MARGIN, f"ink from {left} to {right}")
                            self.assertLessEqual(right, image.width - 1 - CAPTION_MARGIN,
                                                 f"ink from {left} to {right}")
            finally:
                program.kill()
        return looks

    def test_every_caption_fits_its_button_in_every_state(self):
        looks = {font: self.captions(font) for font in self.FONTS}
        # The desktop's family is what the buttons show, at the size of the stock GUI font: another family
        # looks different, a larger size of the same family the same.
        self.assertNotEqual(looks["DejaVu Sans 11"], looks["Cantarell 11"], "the desktop's font was not taken")
        self.assertEqual(looks["DejaVu Sans 11"], looks["DejaVu Sans 14"], "the desktop's size was taken")


@unittest.skipUnless(GTK3_THEME, "needs Qt's gtk3 platform theme (qt6-gtk-platformtheme)")
class UnderGnomesTheme(unittest.TestCase):
    def test_the_first_program_of_a_session_loads_no_opengl_renderer(self):
        # The first GTK start in a session probes OpenGL, unless told not to; the program draws nothing
        # with it. A later start would find the probe's answer on the root window and prove nothing.
        with X11Session() as session:
            program = session.start(env={**session.env, "XDG_CURRENT_DESKTOP": "GNOME"})
            try:
                program.find_window()
                with open(f"/proc/{program.process.pid}/maps") as maps:
                    loaded = {line.split()[-1] for line in maps if "/" in line}
                self.assertTrue(any(path.endswith("/libqgtk3.so") for path in loaded), "the theme was loaded")
                renderers = [path for path in loaded
                             if any(name in os.path.basename(path)
                                    for name in ("_dri.so", "libLLVM", "libgallium", "libGLX_mesa"))]
                self.assertEqual(renderers, [])
            finally:
                program.kill()


class ScalingSettings(unittest.TestCase):
    """Where Qt does not enlarge the window, nothing in it grows; where it does, everything grows."""

    ROWS = [
        ("scaling switched off at 144", 144, {"QT_ENABLE_HIGHDPI_SCALING": "0"}, 1),
        ("the factor rounded to 1 at 120", 120, {"QT_SCALE_FACTOR_ROUNDING_POLICY": "Round"}, 1),
        ("the factor floored to 1 at 144", 144, {"QT_SCALE_FACTOR_ROUNDING_POLICY": "Floor"}, 1),
        ("enlarged at 144", 144, {}, 1.5),
        ("enlarged at 192", 192, {}, 2),
    ]

    def looks(self, dpi, env):
        """The window's size and its pixels in Ready and Stopped (the times blanked out), and the width of
        the display's and of the Start caption's ink in Ready."""
        with X11Session(dpi=dpi) as session:
            program = session.start(env={**session.env, **env})
            try:
                program.find_window()
                geometry = program.geometry()
                scale = program.scale()
                whole = (0, 0, 180, 180)
                seen = {"size": (geometry["width"], geometry["height"])}
                for state in states(program):
                    if state == "ready":
                        seen["ready"] = hashlib.sha1(program.image(whole).data).hexdigest()
                        display = program.image(DISPLAY_AREA).ink(green, inset=2)
                        start = program.image(LEFT_AREA).ink(dark, inset=2)
                        seen["display ink"] = display[2] - display[0]
                        seen["caption ink"] = start[2] - start[0]
                    elif state == "stopped":
                        times_blanked = blanked(program.image(whole), (DISPLAY_AREA, LIST_AREA), scale)
                        seen["stopped"] = hashlib.sha1(times_blanked).hexdigest()
                return seen
            finally:
                program.kill()

    def test_the_window_grows_as_a_whole_or_not_at_all(self):
        at96 = self.looks(None, {})
        self.assertEqual(at96["size"], (180, 180))
        for what, dpi, env, scale in self.ROWS:
            with self.subTest(what):
                seen = self.looks(dpi, env)
                side = round(180 * scale)
                self.assertEqual(seen["size"], (side, side))
                if scale == 1:
                    self.assertEqual(seen["ready"], at96["ready"], "Ready differs from 96 DPI")
                    self.assertEqual(seen["stopped"], at96["stopped"], "Stopped differs from 96 DPI")
                else:
                    for ink in ("display ink", "caption ink"):
                        self.assertAlmostEqual(seen[ink], at96[ink] * scale, delta=2 * scale, msg=ink)


def only_fonts_of(session, *folders):
    """The session's environment with a font configuration of its own: the fonts of folders, and none of the
    machine's rules (no aliases, no stand-ins named); returns it and what fontconfig takes for Arial Bold."""
    config = os.path.join(session.runtime, "fonts.conf")
    with open(config, "w") as file:
        file.write("<?xml version='1.0'?><fontconfig>" + "".join(f"<dir>{folder}</dir>" for folder in folders) +
                   f"<cachedir>{session.runtime}/fontconfig</cachedir></fontconfig>\n")
    env = {**session.env, "FONTCONFIG_FILE": config}
    matched = subprocess.run(["fc-match", "-f", "%{family}", "Arial:bold"], env=env, capture_output=True,
                             timeout=60).stdout.decode()
    return env, matched


def display_in_ready(session, env):
    """The pixels of the display as the program shows it at its start."""
    program = session.start(env=env)
    try:
        program.find_window()
        return hashlib.sha1(program.image(DISPLAY_AREA).data).hexdigest()
    finally:
        program.kill()


@unittest.skipUnless(glob.glob("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"),
                     "needs Liberation Sans (fonts-liberation2)")
class AStandInWithoutTheMachinesAliases(unittest.TestCase):
    def test_the_display_takes_the_stand_in_that_the_font_configuration_does_not_name(self):
        with X11Session() as session:
            # Machines' configurations make Liberation Sans Arial's stand-in; this one has the font but not
            # the rule, so fontconfig alone gives DejaVu Sans Bold. The digits must be those of a machine
            # whose only font is Liberation Sans, rendered by the same (no) rules.
            liberation = "/usr/share/fonts/truetype/liberation2"
            only_liberation, _ = only_fonts_of(session, liberation)
            expected = display_in_ready(session, only_liberation)
            env, matched = only_fonts_of(session, "/usr/share/fonts/truetype/dejavu", liberation)
            self.assertIn("DejaVu", matched, "fontconfig names a stand-in for Arial by itself")
            self.assertEqual(display_in_ready(session, env), expected, "not the stand-in's digits")


class WithoutArialsStandIns(unittest.TestCase):
    def test_the_final_time_shows_whole(self):
        with X11Session() as session:
            # Only DejaVu, as on a machine without Liberation Sans, Arimo or Nimbus Sans: Arial falls back
            # to DejaVu Sans Bold, whose digits are far wider than Arial's.
            env, matched = only_fonts_of(session, "/usr/share/fonts/truetype/dejavu")
            self.assertIn("DejaVu", matched, "the session has fonts beside DejaVu")
            program = session.start(env=env)
            try:
                program.find_window()
                for state in states(program):
                    ink = program.image(DISPLAY_AREA).ink(green, inset=2)
                    if state == "ready":
                        ready_left = ink[0]
                    elif state == "stopped":
                        # A time that does not fit scrolls: its first digit starts left of where the Ready
                        # text starts, cut by the box, and its last one ends at the box's right edge.
                        left, _, right, _ = ink
                        self.assertLessEqual(abs(left - ready_left), 1, f"the time starts at {left}")
                        self.assertLessEqual(right, 160 - 1 - CAPTION_MARGIN, f"the time ends at {right}")
            finally:
                program.kill()


if __name__ == "__main__":
    unittest.main()
