#!/usr/bin/env python3
"""The browser build in a real browser: headless Chromium, driven through ChromeDriver's HTTP
protocol (no other client needed), loads the page served on 127.0.0.1 at phone sizes.

At each size it loads a run, taps it, steers it by key presses sent as real input at a fixed rate,
then loads the menu, takes screenshots, and checks from the page's own status and driver answers
that the sound waited for the tap, frames ran, the character climbed, and each screenshot has real
content. At the first size a setting is written, the page reloaded, and the setting must still be
there; then a second tab must wait while the first plays and start, with the first tab's change,
once it is closed, and a change of each tab must survive a reload.

With --store, first the settings file across the two builds: the browser build (run by node)
writes it and the desktop build reads it back bit for bit, then the other way round, and both
write the very text of store_vectors.txt.

Usage: browser_test.py SITE_DIR OUT_DIR [--store WEB_JS DESKTOP_PROGRAM VECTORS]
Screenshots and the page's log go to OUT_DIR. Prints one line per check and ends with
'N passed, M failed'."""
import argparse
import base64
import filecmp
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "tools", "web", "serve.py")
# Phone screens as CSS pixels at three device pixels each: 1080x1920 and 1080x2400.
SIZES = [(360, 640, 3), (360, 800, 3)]
RUN_SECONDS = 5.0  # of steering, at STEER_HZ
STEER_HZ = 10
TOTAL_BUDGET = 240  # seconds for the whole test, whatever happens


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    """The few WebDriver calls the test needs, over plain HTTP to a local ChromeDriver."""

    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def call(self, method, path, body=None, timeout=30):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read())["value"]
        except urllib.error.HTTPError as e:
            answer = json.loads(e.read() or b"{}").get("value", {})
            raise RuntimeError(f"{method} {path}: {answer.get('message', e.reason)}".splitlines()[0]) from None

    def start(self, width, height, scale, profile):
        options = {
            "binary": shutil.which("chromium") or "/usr/bin/chromium",
            "args": ["--headless=new", "--no-sandbox", "--disable-gpu-sandbox", "--enable-unsafe-swiftshader",
                     "--use-angle=swiftshader",
                     f"--user-data-dir={profile}", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync"],
            "mobileEmulation": {"deviceMetrics": {"width": width, "height": height, "pixelRatio": scale,
                                                  "touch": True}},
        }
        caps = {"capabilities": {"alwaysMatch": {"browserName": "chrome", "goog:chromeOptions": options,
                                                 "goog:loggingPrefs": {"browser": "ALL"}}}}
        self.session = self.call("POST", "/session", caps, timeout=60)["sessionId"]

    def s(self, path):
        return f"/session/{self.session}{path}"

    def open(self, url):
        self.call("POST", self.s("/url"), {"url": url}, timeout=60)

    def js(self, script, *args):
        return self.call("POST", self.s("/execute/sync"), {"script": script, "args": list(args)})

    def cdp(self, cmd, params):
        return self.call("POST", self.s("/goog/cdp/execute"), {"cmd": cmd, "params": params})

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.call("GET", self.s("/screenshot"))))

    def console(self):
        try:
            return [e["message"] for e in self.call("POST", self.s("/se/log"), {"type": "browser"})]
        except RuntimeError:
            return []

    def stop(self):
        if self.session:
            try:
                self.call("DELETE", self.s(""), timeout=20)
            except (RuntimeError, OSError):
                pass
            self.session = None


class Test:
    def __init__(self, site, out):
        self.site, self.out = site, out
        self.passed = self.failed = 0
        self.deadline = time.monotonic() + TOTAL_BUDGET
        self.notes = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        return ok

    def left(self):
        return self.deadline - time.monotonic()

    def status(self, wd):
        return wd.js("return window.Module && Module.skyhopStatus ? Module.skyhopStatus() : null;")

    def command(self, wd, line):
        return wd.js("return Module.skyhopCommand(arguments[0]);", line)

    def wait_frames(self, wd, frames, seconds):
        """Waits for the page's own count of frames run; the last status seen (None: no frame)."""
        end = min(time.monotonic() + seconds, self.deadline)
        last = None
        while time.monotonic() < end:
            last = self.status(wd) or last
            if last and last.get("frames", 0) >= frames:
                return last
            time.sleep(0.1)
        return last

    def key(self, wd, name, down):
        codes = {"ArrowLeft": 37, "ArrowRight": 39}
        wd.cdp("Input.dispatchKeyEvent", {"type": "keyDown" if down else "keyUp", "key": name, "code": name,
                                          "windowsVirtualKeyCode": codes[name]})

    def steer_target(self, wd):
        """The player's position and the x of the nearest platform above it, read in the page."""
        return wd.js("""
            const get = p => Module.skyhopCommand('get ' + JSON.stringify(p));
            const player = get('Player_Blue');
            if (!player.ok || !player.exists) return null;
            const [x, y] = player.position;
            let best = null;
            for (const path of Module.skyhopCommand('with Platform').paths || []) {
              const p = get(path);
              if (!p.ok || !p.activeInHierarchy) continue;
              const [px, py] = p.position;
              if (py > y + 0.3 && py < y + 4 && (!best || py < best[1])) best = [px, py];
            }
            return {x: x, y: y, target: best ? best[0] : null};""")

    def run(self, wd, base, width, height, scale):
        size = f"{width * scale}x{height * scale}"
        wd.open(base + "?scene=1&seed=4")
        st = self.wait_frames(wd, 10, 60)
        if not self.check(bool(st) and st["scene"] == 1, f"{size}: the run scene runs frames ({st})"):
            return
        self.check((st["width"], st["height"]) == (width * scale, height * scale),
                   f"{size}: the canvas fills the screen in device pixels ({st['width']}x{st['height']})")
        self.notes.append(f"{size}: first frame {st['firstFrameMs']:.0f} ms after the page was asked for")
        self.command(wd, "set-int Tutorial 1")  # the menu then stays the menu
        start = self.steer_target(wd)
        if not self.check(start is not None, f"{size}: the player is in the run"):
            return
        self.audio_unlock(wd, size, width, height)
        frames0, top, held = st["frames"], start["y"], None
        period, next_tick = 1.0 / STEER_HZ, time.monotonic()
        for tick in range(int(RUN_SECONDS * STEER_HZ)):
            if tick == STEER_HZ * 2:
                self.shoot(wd, f"run-{size}.png", size)
            if self.left() < 30:
                break
            now = self.steer_target(wd)
            if now is None:  # the player is gone: the run is over
                break
            top = max(top, now["y"])
            want = None
            if now["target"] is not None and abs(now["target"] - now["x"]) > 0.25:
                want = "ArrowRight" if now["target"] > now["x"] else "ArrowLeft"
            if want != held:
                if held:
                    self.key(wd, held, False)
                if want:
                    self.key(wd, want, True)
                held = want
            next_tick += period
            time.sleep(max(0.0, next_tick - time.monotonic()))
        if held:
            self.key(wd, held, False)
        ran = self.status(wd)["frames"] - frames0
        # Frames run at the display's rate when the machine can; ten a second shows the loop runs.
        self.check(ran >= RUN_SECONDS * 10, f"{size}: {ran} frames ran in {RUN_SECONDS:.0f} s of steering")
        self.check(top > start["y"] + 3, f"{size}: the character climbed from {start['y']:.2f} to {top:.2f}")
        self.shoot(wd, f"run-end-{size}.png", size)

        wd.open(base + "?scene=0")
        st = self.wait_frames(wd, 30, 60)
        if self.check(bool(st) and st["scene"] == 0 and st["frames"] >= 30, f"{size}: the menu runs frames ({st})"):
            self.shoot(wd, f"menu-{size}.png", size)

    def audio_unlock(self, wd, size, width, height):
        """The browser holds the sound until a touch; the first tap starts it."""
        state = "return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none';"
        before = wd.js(state)
        for kind, points in (("touchStart", [{"x": width / 2, "y": height / 2}]), ("touchEnd", [])):
            wd.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
        end = time.monotonic() + 3
        while wd.js(state) != "running" and time.monotonic() < end:
            time.sleep(0.05)
        self.check(before == "suspended" and wd.js(state) == "running",
                   f"{size}: the sound waits for the first tap ({before}), then plays ({wd.js(state)})")

    def shoot(self, wd, name, size):
        path = os.path.join(self.out, name)
        wd.screenshot(path)
        colours, w, h = picture_facts(path)
        self.check(colours > 200 and (w, h) == tuple(int(v) for v in size.split("x")),
                   f"{name}: {w}x{h}, {colours} colours")

    def persistence(self, wd, base):
        """A setting written in the page is there after a reload (IndexedDB)."""
        wd.open(base + "?scene=0")
        if not self.wait_frames(wd, 5, 60):
            return self.check(False, "the page runs before the reload check")
        synced = wd.js("return Module.skyhopSynced;")
        answer = self.command(wd, 'set-int "Web Check" 31337')
        end = min(time.monotonic() + 10, self.deadline)
        while time.monotonic() < end and wd.js("return Module.skyhopSynced;") <= synced:
            time.sleep(0.1)
        self.check(wd.js("return Module.skyhopSynced;") > synced and answer["ok"],
                   "the setting's write reached the browser's storage")
        wd.open(base + "?scene=0")
        if not self.wait_frames(wd, 5, 60):
            return self.check(False, "the page runs after the reload")
        value = self.command(wd, 'get-int "Web Check"').get("value")
        self.check(value == 31337, f"a setting survived a reload ({value})")

    def wait_synced(self, wd, before):
        end = min(time.monotonic() + 10, self.deadline)
        while time.monotonic() < end and wd.js("return Module.skyhopSynced;") <= before:
            time.sleep(0.1)
        return wd.js("return Module.skyhopSynced;") > before

    def two_tabs(self, wd, base):
        """A second tab of the game waits while the first plays, and starts once it is closed with
        the first tab's change; its own change then survives a reload: no tab undoes another's."""
        url = base + "?scene=0"
        wd.open(url)
        if not self.wait_frames(wd, 5, 60):
            return self.check(False, "two tabs: the first tab runs")
        first = wd.call("GET", wd.s("/window"))
        synced = wd.js("return Module.skyhopSynced;")
        self.command(wd, 'set-int "Tab One" 1')
        self.check(self.wait_synced(wd, synced), "two tabs: the first tab's change reached the storage")
        second = wd.call("POST", wd.s("/window/new"), {"type": "tab"})["handle"]
        wd.call("POST", wd.s("/window"), {"handle": second})
        wd.open(url)
        time.sleep(3)
        waiting = wd.js("return !!(window.Module && Module.skyhopWaitingForTab) && !Module.calledRun && "
                        "!!document.getElementById('skyhop-other-tab');")
        self.check(waiting, "two tabs: the second tab waits and says the game is open in another tab")
        wd.call("POST", wd.s("/window"), {"handle": first})
        wd.call("DELETE", wd.s("/window"))
        wd.call("POST", wd.s("/window"), {"handle": second})
        started = self.wait_frames(wd, 5, 60)
        if not self.check(bool(started) and started.get("frames", 0) >= 5,
                          "two tabs: the second tab starts once the first is closed"):
            return
        one = self.command(wd, 'get-int "Tab One"').get("value")
        self.check(one == 1, f"two tabs: the second tab has the first tab's change ({one})")
        synced = wd.js("return Module.skyhopSynced;")
        self.command(wd, 'set-int "Tab Two" 2')
        self.wait_synced(wd, synced)
        wd.open(url)
        if not self.wait_frames(wd, 5, 60):
            return self.check(False, "two tabs: the page runs after the reload")
        both = [self.command(wd, f'get-int "Tab {n}"').get("value") for n in ("One", "Two")]
        self.check(both == [1, 2], f"two tabs: after a reload both tabs' changes are there ({both})")

    def store_roundtrip(self, web_js, desktop, vectors):
        with tempfile.TemporaryDirectory(prefix="skyhop-store-") as tmp:
            web, desk = os.path.join(tmp, "web.txt"), os.path.join(tmp, "desktop.txt")
            node = ["node", web_js]
            for what, cmd in [("the browser build writes a settings file", node + ["write", web]),
                              ("the desktop build reads it bit for bit", [desktop, "check", web]),
                              ("the desktop build writes one", [desktop, "write", desk]),
                              ("the browser build reads that bit for bit", node + ["check", desk])]:
                try:
                    done = subprocess.run(cmd, capture_output=True, text=True, timeout=60)
                    ok, said = done.returncode == 0, (done.stdout + done.stderr).strip().splitlines()
                except (OSError, subprocess.TimeoutExpired) as e:
                    ok, said = False, [str(e)]
                if not self.check(ok, f"{what} ({said[-1] if said else 'nothing said'})"):
                    return
            self.check(filecmp.cmp(web, desk, shallow=False) and filecmp.cmp(web, vectors, shallow=False),
                       "both builds write the same text, the text of store_vectors.txt")

    def main(self):
        server = driver = None
        os.makedirs(self.out, exist_ok=True)
        logs = []
        try:
            server = subprocess.Popen([sys.executable, SERVE, self.site, "--port", "0", "--quiet"],
                                      stdout=subprocess.PIPE, text=True)
            line = server.stdout.readline()
            base = line.split()[-1] if "http://127.0.0.1:" in line else None
            if not self.check(base is not None, f"the page is served ({line.strip()})"):
                return
            port = free_port()
            driver = subprocess.Popen(["chromedriver", f"--port={port}", "--allowed-ips="],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wd = WebDriver(port)
            for _ in range(50):
                try:
                    wd.call("GET", "/status", timeout=2)
                    break
                except (OSError, RuntimeError):
                    time.sleep(0.1)
            for i, (w, h, scale) in enumerate(SIZES):
                with tempfile.TemporaryDirectory(prefix="skyhop-chromium-") as profile:
                    wd.start(w, h, scale, profile)
                    try:  # the browser goes with the session, whatever happens
                        if i == 0:
                            self.persistence(wd, base)
                            self.two_tabs(wd, base)
                        self.run(wd, base, w, h, scale)
                    except (RuntimeError, OSError, KeyError, TypeError, ValueError) as e:
                        self.check(False, f"{w * scale}x{h * scale}: {e}")
                    finally:
                        logs += [f"--- {w * scale}x{h * scale}"] + wd.console()
                        wd.stop()
        finally:
            for p in (driver, server):
                if p:
                    p.terminate()
                    try:
                        p.wait(10)
                    except subprocess.TimeoutExpired:
                        p.kill()
            with open(os.path.join(self.out, "console.log"), "w") as f:
                f.write("\n".join(logs) + "\n")

    def report(self):
        for note in self.notes:
            print(note)
        print(f"{self.passed} passed, {self.failed} failed")


def picture_facts(path):
    """Distinct colours, width and height of a PNG, by ImageMagick."""
    out = subprocess.run(["identify", "-format", "%k %w %h", path], capture_output=True, text=True, timeout=60)
    try:
        colours, w, h = (int(v) for v in out.stdout.split())
    except ValueError:
        return 0, 0, 0
    return colours, w, h


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="The browser build in headless Chromium.")
    parser.add_argument("site")
    parser.add_argument("out")
    parser.add_argument("--store", nargs=3, metavar=("WEB_JS", "DESKTOP_PROGRAM", "VECTORS"))
    args = parser.parse_args()
    test = Test(os.path.abspath(args.site), os.path.abspath(args.out))
    if args.store:
        test.store_roundtrip(*args.store)
    test.main()
    test.report()
    sys.exit(1 if test.failed or not test.passed else 0)
