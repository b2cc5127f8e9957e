#!/usr/bin/python3
"""Drives the real program on an X display with a window manager and checks what the user
and a screen reader get. Run by session.sh (inside a D-Bus session with the accessibility
bus); the program is already running.

    check_windows.py SCALE SAVE-TO

Rectangles come from the X server (xwininfo: a window's client area; _NET_FRAME_EXTENTS:
the frame the window manager drew around it) and, for controls, which are no X windows of
their own, from the accessibility tree (pyatspi), which gives them in the program's logical
pixels: times SCALE in screen pixels. Keys and clicks go through xdotool, as a user's would.
Every check prints its measured rectangles; the first violated one ends the run with
status 1.
"""
import re
import subprocess
import sys
import time

import pyatspi

SCALE = float(sys.argv[1])
SAVE_TO = sys.argv[2]  # where the report is saved through the save dialog (a new file)
TITLE = "CASEBAND.EXE: Point estimate and confidence limits on the abnormality of a test score"
# _MOTIF_WM_HINTS: flags bit 2 says the decorations field is set; decoration bits.
HINTS_DECORATIONS = 2
DECOR_ALL, DECOR_MENU, DECOR_MINIMIZE, DECOR_MAXIMIZE = 1, 16, 32, 64


def fail(message):
    print("screens: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def say(message):
    print("screens: " + message, flush=True)


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        fail(f"{' '.join(args)} ended with status {done.returncode}: {done.stderr.strip()}")
    return done.stdout


# ---- rectangles --------------------------------------------------------------------------

class Rect:
    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = int(round(x)), int(round(y)), int(round(w)), int(round(h))

    def inside(self, other):
        return (self.x >= other.x and self.y >= other.y and self.x + self.w <= other.x + other.w
                and self.y + self.h <= other.y + other.h)

    def meets(self, other):
        return (self.x < other.x + other.w and other.x < self.x + self.w and self.y < other.y + other.h
                and other.y < self.y + self.h)

    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2

    def __str__(self):
        return f"{self.x},{self.y} {self.w}x{self.h}"


def screen_rect():
    info = run("xwininfo", "-root")
    w = int(re.search(r"Width: (\d+)", info).group(1))
    h = int(re.search(r"Height: (\d+)", info).group(1))
    return Rect(0, 0, w, h)


def find_window(pattern, wait=60):
    """The visible X window whose name matches `pattern` (a regular expression)."""
    end = time.time() + wait
    while True:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        if time.time() >= end:
            return None
        time.sleep(0.1)


def client_rect(window):
    info = run("xwininfo", "-id", window)
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    return Rect(get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height"))


def frame_rect(window, wait=30):
    """The window with the frame the window manager drew around it; waits for the frame."""
    end = time.time() + wait
    while True:
        prop = run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
        numbers = [int(n) for n in re.findall(r"\d+", prop.split("=", 1)[-1])] if "=" in prop else []
        if len(numbers) == 4 or time.time() > end:
            break
        time.sleep(0.1)
    if len(numbers) != 4:
        fail(f"window {window} has no _NET_FRAME_EXTENTS: is a window manager running?")
    left, right, top, bottom = numbers
    c = client_rect(window)
    return Rect(c.x - left, c.y - top, c.w + left + right, c.h + top + bottom)


def settled_frame(window):
    """The frame once it stops moving (the program may fit the window again once framed)."""
    last = None
    for _ in range(40):
        now = frame_rect(window)
        if last is not None and str(now) == str(last):
            return now
        last = now
        time.sleep(0.15)
    return last


def motif_hints(window):
    prop = run("xprop", "-id", window, "_MOTIF_WM_HINTS")
    if "=" not in prop:
        return None
    return [int(n, 16) for n in re.findall(r"0x[0-9a-fA-F]+", prop)]


# ---- the accessibility tree ---------------------------------------------------------------

def application(wait=60):
    end = time.time() + wait
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "caseband":
                return app
        time.sleep(0.2)
    fail("the program does not appear in the accessibility tree")


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def top_level(app, name_start, wait=30):
    end = time.time() + wait
    while time.time() < end:
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and child.name.startswith(name_start):
                return child
        time.sleep(0.2)
    fail(f"no top-level object named \"{name_start}...\" under the program")


def control(window, role, name):
    for node in descendants(window):
        if node.getRoleName() == role and node.name == name:
            return node
    fail(f"no {role} named \"{name}\" in \"{window.name}\"")


def on_screen(node):
    """A control's rectangle in screen pixels."""
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return Rect(e.x * SCALE, e.y * SCALE, e.width * SCALE, e.height * SCALE)


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def saved_report():
    try:
        with open(SAVE_TO, encoding="latin-1") as f:
            text = f.read()
    except OSError:
        return None
    return text if TITLE in text else None


def wait_for(what, test, wait=30):
    end = time.time() + wait
    while time.time() < end:
        if test():
            return
        time.sleep(0.1)
    fail(what)


# ---- checks ---------------------------------------------------------------------------------

def check_window_on_screen(label, window, screen):
    frame = settled_frame(window)
    client = client_rect(window)
    say(f"{label}: client {client}, frame {frame}, screen {screen}")
    if not frame.inside(screen):
        fail(f"{label}: the frame {frame} is not wholly inside the screen {screen}")
    return client


def check_buttons(label, window_node, client, screen):
    buttons = [n for n in descendants(window_node) if n.getRoleName() == "push button"]
    shown = [b for b in buttons if b.getState().contains(pyatspi.STATE_SHOWING)]
    if not shown:
        fail(f"{label}: no button is showing")
    for b in shown:
        r = on_screen(b)
        say(f"{label}: button \"{b.name}\" at {r}")
        if not r.inside(screen) or not r.inside(client):
            fail(f"{label}: button \"{b.name}\" at {r} is not inside the screen {screen} and the window {client}")


def check_groupings_named(label, window_node):
    """Panels and nested frames that group controls are named (the fillers Qt puts inside a
    text box for its scroll bars are no grouping of the program's)."""
    for node in descendants(window_node):
        if node.getRoleName() in ("frame", "panel") and not node.name:
            fail(f"{label}: an unnamed {node.getRoleName()} groups {node.childCount} controls")


# Logical width from which the analysis windows hold their entries without scrolling
# sideways (a 1280x1024 screen at 200%); a narrower one (1024x768 at 200%, 512 logical
# pixels) may scroll them both ways.
LEAST_WIDTH_WITHOUT_SIDEWAYS = 640


def check_entries_within_sides(label, window_node, client, screen):
    """Every entry of the window lies between its left and right sides: on a screen at least
    LEAST_WIDTH_WITHOUT_SIDEWAYS logical pixels wide a window that does not fit scrolls up and
    down only, never sideways."""
    if screen.w / SCALE < LEAST_WIDTH_WITHOUT_SIDEWAYS:
        say(f"{label}: a screen {screen.w / SCALE:.0f} logical pixels wide may scroll it sideways")
        return
    entries = [n for n in descendants(window_node) if n.getRoleName() == "text"
               and n.getState().contains(pyatspi.STATE_EDITABLE)]
    for entry in entries:
        r = on_screen(entry)
        if r.x < client.x or r.x + r.w > client.x + client.w:
            fail(f"{label}: the entry \"{entry.name}\" at {r} reaches beyond the sides of the window {client}")
    say(f"{label}: {len(entries)} entries, all within the window's sides")


def click(node):
    x, y = on_screen(node).centre()
    run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")


def check_length_box(label, field, screen):
    """Types a seventh character into `field`: the warning box's frame stays clear of it."""
    click(field)
    run("xdotool", "type", "--delay", "40", "1234567")
    box = find_window("^Warning$")
    if box is None:
        fail(f"{label}: no warning box after a seventh character")
    frame = settled_frame(box)
    where = on_screen(field)
    # The box announces its text to a screen reader.
    app = application()
    alerts = [app.getChildAtIndex(i) for i in range(app.childCount)]
    alerts = [a for a in alerts if a is not None and a.name == "Warning"]
    if not alerts or not any("Maximum length of input is 6 characters." in n.name
                             for a in alerts for n in [a, *descendants(a)]):
        fail(f"{label}: the accessibility tree has no \"Warning\" box with the length rule's text")
    say(f"length rule, {label}: accessible {alerts[0].getRoleName()} \"Warning\" with the rule's text")
    say(f"length rule, {label}: field {where}, box frame {frame}")
    if frame.meets(where):
        fail(f"{label}: the box's frame {frame} overlaps the field {where}")
    if not frame.inside(screen):
        fail(f"{label}: the box's frame {frame} is not inside the screen {screen}")
    run("xdotool", "key", "Return")  # the box has the focus
    wait_for(f"{label}: the warning box did not close", lambda: find_window("^Warning$", wait=0) is None)
    wait_for(f"{label}: the field does not hold its first six characters",
             lambda: text_of(field) == "123456")


def worksheet_back(what):
    wait_for(f"{what}: the worksheet is not the window in front again",
             lambda: find_window("^" + re.escape(TITLE) + "$", wait=0) is not None)


def check_menus(app, sheet, screen):
    """The worksheet's menu bar as a screen reader reads it, and each window it opens from
    the keyboard alone: on screen with its buttons inside, closed again by the keyboard."""
    bars = [n for n in descendants(sheet) if n.getRoleName() == "menu bar"]
    if not bars:
        fail("the worksheet has no menu bar in the accessibility tree")
    menus = [bars[0].getChildAtIndex(i).name for i in range(bars[0].childCount)]
    say(f"worksheet: menu bar with {menus}")
    if menus[:2] != ["Analysis", "Options"]:
        fail(f"the worksheet's menu bar holds {menus}, not the menus Analysis and Options")
    opened = [("alt+a", "c", "Score allowing for covariates", "alt+l"),
              ("alt+a", "p", "Power and number of controls", "alt+l"),
              ("alt+o", "o", "Options", "Escape")]
    for menu_key, item_key, title, close_key in opened:
        run("xdotool", "key", "--delay", "100", menu_key)
        time.sleep(1.0)  # the menu opens; a loaded machine may take its time
        run("xdotool", "key", item_key)
        x_window = find_window("^" + re.escape(title) + "$")
        if x_window is None:
            fail(f"{menu_key} then {item_key} opened no window \"{title}\"")
        node = top_level(app, title)
        label = title.lower()
        client = check_window_on_screen(label, x_window, screen)
        check_buttons(label, node, client, screen)
        check_groupings_named(label, node)
        check_entries_within_sides(label, node, client, screen)
        run("xdotool", "key", close_key)
        wait_for(f"{close_key} did not close \"{title}\"",
                 lambda: find_window("^" + re.escape(title) + "$", wait=0) is None)
        worksheet_back(title)
        say(f"{label}: opened by {menu_key}, {item_key} and closed by {close_key}")


def enter(field, value):
    click(field)
    run("xdotool", "key", "ctrl+a", "BackSpace")
    run("xdotool", "type", "--delay", "40", value)
    wait_for(f"\"{field.name}\" does not read {value}", lambda: text_of(field) == value)


def close_by_window_manager(label, x_window, answer, app):
    """Alt+F4 on a window, which the window manager turns into the close its title bar's
    button asks for: the program asks "Exit from program?" in a box titled "Confirm", as
    Exit does; the box is answered `answer`."""
    run("xdotool", "windowactivate", "--sync", x_window)
    run("xdotool", "key", "--delay", "100", "alt+F4")
    if find_window("^Confirm$") is None:
        fail(f"{label}: Alt+F4 did not ask \"Exit from program?\"")
    box = top_level(app, "Confirm")
    texts = [n.name for n in descendants(box) if n.getRoleName() == "label"]
    if not any("Exit from program?" in t for t in texts):
        fail(f"{label}: the box after Alt+F4 reads {texts}, not \"Exit from program?\"")
    click(control(box, "push button", answer))
    wait_for(f"{label}: the box did not close on {answer}", lambda: find_window("^Confirm$", wait=0) is None)
    say(f"{label}: Alt+F4 asked \"Exit from program?\", answered {answer}")


def main():
    screen = screen_rect()
    app = application()

    # The worksheet: a frame named by its caption, on screen, its buttons inside.
    sheet = top_level(app, TITLE)
    if sheet.getRoleName() != "frame" or sheet.name != TITLE:
        fail(f"the worksheet is a \"{sheet.getRoleName()}\" named \"{sheet.name}\", not a frame named by its caption")
    say(f"worksheet: accessible {sheet.getRoleName()} \"{sheet.name}\"")
    x_sheet = find_window("^" + re.escape(TITLE) + "$")
    if x_sheet is None:
        fail("the worksheet's window is not on the display")
    client = check_window_on_screen("worksheet", x_sheet, screen)
    check_buttons("worksheet", sheet, client, screen)
    check_groupings_named("worksheet", sheet)
    hints = motif_hints(x_sheet)
    say(f"worksheet: _MOTIF_WM_HINTS {hints}")
    if hints is None or not hints[0] & HINTS_DECORATIONS or hints[2] & (DECOR_ALL | DECOR_MAXIMIZE):
        fail(f"the worksheet's _MOTIF_WM_HINTS {hints} do not take the maximize button away")

    # The menu bar and the windows it opens.
    check_menus(app, sheet, screen)

    # The length rule's box, for the first and the last field.
    names = ["Mean of the control or normative sample:", "Standard deviation for the normative sample:",
             "Sample size of the normative sample:", "Individual's test score:"]
    fields = [control(sheet, "text", n) for n in names]
    check_length_box("mean field", fields[0], screen)
    check_length_box("score field", fields[3], screen)

    # Compute by a click on its button: the viewer replaces the worksheet.
    for field, value in zip(fields, ["100", "15", "20", "70"]):
        enter(field, value)
    click(control(sheet, "push button", "Compute"))
    x_viewer = find_window("^Results viewer: ")
    if x_viewer is None:
        fail("no results viewer after a click on Compute")
    viewer = top_level(app, "Results viewer: ")
    say(f"viewer: accessible {viewer.getRoleName()} \"{viewer.name}\"")
    if viewer.getRoleName() != "frame":
        fail(f"the viewer is a \"{viewer.getRoleName()}\"")
    client = check_window_on_screen("viewer", x_viewer, screen)
    check_buttons("viewer", viewer, client, screen)
    results = control(viewer, "text", "Results")
    wait_for("the results text box holds no report", lambda: TITLE in text_of(results))
    say("viewer: text box \"Results\" holds the report")
    check_groupings_named("viewer", viewer)
    hints = motif_hints(x_viewer)
    say(f"viewer: _MOTIF_WM_HINTS {hints}")
    if hints is None or not hints[0] & HINTS_DECORATIONS or hints[2] & (
            DECOR_ALL | DECOR_MENU | DECOR_MINIMIZE | DECOR_MAXIMIZE):
        fail(f"the viewer's _MOTIF_WM_HINTS {hints} ask for a menu, minimize or maximize decoration")

    # The save dialog fits the screen too, and saves: a path typed into its name field.
    click(control(viewer, "push button", "Save Output"))
    x_save = find_window("^Save As$")
    if x_save is None:
        fail("no save dialog after a click on Save Output")
    check_window_on_screen("save dialog", x_save, screen)
    run("xdotool", "key", "ctrl+a", "BackSpace")
    run("xdotool", "type", "--delay", "20", SAVE_TO)
    run("xdotool", "key", "Return")
    wait_for("the save dialog did not close", lambda: find_window("^Save As$", wait=0) is None)
    wait_for(f"Save Output wrote no report to {SAVE_TO}", lambda: saved_report() is not None)
    say(f"save dialog: the report saved to {SAVE_TO}")

    # Every button of the viewer can be clicked: Clear Results empties the text box, Return
    # to Worksheet brings the worksheet back.
    click(control(viewer, "push button", "Clear Results"))
    wait_for("Clear Results did not empty the text box", lambda: text_of(results) == "")
    say("viewer: Clear Results clicked, text box empty")
    click(control(viewer, "push button", "Return to Worksheet"))
    wait_for("Return to Worksheet did not bring the worksheet back",
             lambda: find_window("^" + re.escape(TITLE) + "$", wait=0) is not None
             and find_window("^Results viewer: ", wait=0) is None)
    say("viewer: Return to Worksheet clicked, worksheet back")

    # The window manager minimizes the viewer while the worksheet is hidden: the program
    # is not left without a window.
    click(control(sheet, "push button", "Compute"))
    x_viewer = find_window("^Results viewer: ")
    if x_viewer is None:
        fail("no results viewer after the second Compute")
    if find_window("^" + re.escape(TITLE) + "$", wait=0) is not None:
        fail("the worksheet is still on screen beside the viewer after Compute")
    run("xdotool", "windowminimize", "--sync", x_viewer)
    wait_for("after the viewer was minimized no window of the program is on screen",
             lambda: find_window("^" + re.escape(TITLE) + "$", wait=0) is not None)
    say("viewer minimized: the worksheet is back on screen")

    # Closing by the window manager (Alt+F4, the title bar's close button) asks as Exit
    # does: No keeps the window and its text, Yes ends the program.
    x_sheet = find_window("^" + re.escape(TITLE) + "$")
    close_by_window_manager("worksheet", x_sheet, "No", app)
    time.sleep(0.5)
    if find_window("^" + re.escape(TITLE) + "$", wait=0) is None:
        fail("the worksheet closed although the question was answered No")
    click(control(sheet, "push button", "Compute"))
    x_viewer = find_window("^Results viewer: ")
    if x_viewer is None:
        fail("no results viewer after the third Compute")
    close_by_window_manager("viewer", x_viewer, "No", app)
    time.sleep(0.5)
    if find_window("^Results viewer: ", wait=0) is None or TITLE not in text_of(results):
        fail("the viewer or its report went although the question was answered No")
    close_by_window_manager("viewer", x_viewer, "Yes", app)
    wait_for("the program did not end on Yes",
             lambda: find_window("^Results viewer: ", wait=0) is None
             and find_window("^" + re.escape(TITLE) + "$", wait=0) is None)
    say("viewer: Alt+F4 answered Yes ended the program")
    say("all checks passed")


if __name__ == "__main__":
    main()
