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
import gzip
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "tools", "web", "serve.py")
# Phone screens as CSS pixels at three device pixels each: 1080x1920 and 1080x2400.
SIZES = [(360, 640, 3), (360, 800, 3)]
RUN_SECONDS = 5.0  # of steering, at STEER_HZ
STEER_HZ = 10
TOTAL_BUDGET = 300  # seconds for the whole test, whatever happens
DOWNLOAD_LIMIT = 1_300_000  # bytes, gzipped: what a phone fetches before the first frame
TILT_G = 0.25  # the tilt the steering check holds, in g: the character crosses the screen in a second
COST_SECONDS = 4.0  # of the bot playing, for each cost-per-frame figure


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

    def js_async(self, script, *args, timeout=30):
        """A script that ends by calling its last argument with the answer."""
        self.call("POST", self.s("/timeouts"), {"script": timeout * 1000})
        return self.call("POST", self.s("/execute/async"), {"script": script, "args": list(args)},
                         timeout=timeout + 10)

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
        self.worklet(wd, size)

    def worklet(self, wd, size):
        """The sound plays through the AudioWorklet, not the deprecated script processor."""
        first = wd.js("return Module.skyhopAudioStats();") or {}
        time.sleep(0.5)
        path, later = wd.js("return [Module.skyhopAudioPath(), Module.skyhopAudioStats()];")
        later = later or {}
        played = later.get("played", 0) - first.get("played", 0)
        self.check(path == "worklet" and played > 4000 and later.get("audible", 0) > 0,
                   f"{size}: the sound plays through the worklet ({path}: {played} frames in 0.5 s, "
                   f"{later.get('audible', 0)} with sound, {later.get('starved', 0)} starved)")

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

    # ---- The page as a phone game: tilt, vibration, cost per frame, install, offline, any host ----

    def phone(self, wd, base, size):
        self.manifest(wd, base)
        self.tilt(wd, base, size)
        self.wake_lock(wd, size)
        self.background(wd, size)
        self.vibration(wd, size)
        self.frame_cost(wd, size)

    def download(self):
        """What a phone fetches before the first frame (the files the service worker keeps), gzipped
        at the highest level as a static host would send them."""
        with open(os.path.join(self.site, "sw.js"), encoding="utf-8") as f:
            files = json.loads(re.search(r"var FILES = (\[.*?\]);", f.read()).group(1))
        sizes = {}
        for name in files:
            path = os.path.join(self.site, "index.html" if name == "./" else name)
            with open(path, "rb") as f:
                sizes[name if name != "./" else "index.html"] = len(gzip.compress(f.read(), 9, mtime=0))
        total = sum(sizes.values())
        self.notes.append("download, gzipped: " + ", ".join(f"{n} {v / 1000:.0f} kB" for n, v in sizes.items()) +
                          f"; {total / 1e6:.2f} MB in all")
        self.check(total <= DOWNLOAD_LIMIT,
                   f"the download is {total / 1e6:.2f} MB gzipped (at most {DOWNLOAD_LIMIT / 1e6:.1f} MB)")

    def manifest(self, wd, base):
        """The browser reads the manifest without errors; its icons and the favicon load."""
        wd.open(base)
        answer = wd.cdp("Page.getAppManifest", {})
        data = json.loads(answer.get("data") or "{}")
        errors = [e.get("message") for e in answer.get("errors", [])]
        self.check(answer.get("url", "").endswith("manifest.webmanifest") and not errors and
                   data.get("display") == "fullscreen" and data.get("orientation") == "portrait" and
                   data.get("name") and data.get("short_name") and data.get("theme_color"),
                   f"the manifest is valid ({errors or data.get('name')}, {data.get('display')}, {data.get('orientation')})")
        sizes = []
        for icon in data.get("icons", []):
            with urllib.request.urlopen(urllib.parse.urljoin(base, icon["src"]), timeout=10) as r:
                body = r.read()
            with tempfile.NamedTemporaryFile(suffix=".png") as f:
                f.write(body)
                f.flush()
                _, w, h = picture_facts(f.name)
            sizes.append((icon["sizes"], f"{w}x{h}"))
        self.check(len(sizes) >= 2 and all(a == b for a, b in sizes) and {"192x192", "512x512"} <= {a for a, _ in sizes},
                   f"the manifest's icons load at their sizes ({sizes})")
        with urllib.request.urlopen(base + "favicon.ico", timeout=10) as r:
            self.check(r.status == 200 and r.read(4) == b"\0\0\1\0", "the favicon loads")
        state = self.worker_ready(wd)
        self.check(state.get("active") and state.get("files", 0) >= 10,
                   f"the service worker installs and keeps the build's files ({state})")

    def worker_ready(self, wd):
        return wd.js_async("""
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.ready.then(async reg => {
              const names = (await caches.keys()).filter(n => n.startsWith('skyhop-'));
              const files = names.length ? (await (await caches.open(names[0])).keys()).length : 0;
              done({active: !!reg.active, caches: names.length, files: files});
            }).catch(e => done({error: String(e)}));""")

    def player(self, wd):
        """The player's x, y and dead flag; None once it is gone."""
        got = self.command(wd, "get Player_Blue")
        if not got.get("ok") or not got.get("exists"):
            return None
        fields = next((c["fields"] for c in got["components"] if c.get("type") == "Player"), {})
        return got["position"][0], got["position"][1], fields.get("deadth")

    def start_run(self, wd, *commands):
        """A fresh run in the page (the driver loads it), after the given commands."""
        for line in commands + ("load 1",):
            self.command(wd, line)
        self.wait_frames(wd, self.status(wd)["frames"] + 5, 10)

    def tilt_to(self, wd, g):
        """Device motion as a phone held upright and tilted sideways by `g` sends it, 30 times a second."""
        wd.js("""
            clearInterval(window.skyhopTestTilt);
            const x = arguments[0] * -9.80665;
            window.skyhopTestTilt = setInterval(() => window.dispatchEvent(new DeviceMotionEvent('devicemotion',
              {accelerationIncludingGravity: {x: x, y: 8.5, z: 4.5}, interval: 33})), 33);""", g)

    def tilt(self, wd, base, size):
        """In accelerometer mode, in portrait, device motion steers right and left."""
        wd.open(base + "?scene=1&seed=4")
        st = self.wait_frames(wd, 10, 60)
        if not st:
            return self.check(False, f"{size}: the run runs before the tilt check")
        self.check(st["accelerometer"] is False, f"{size}: with no device motion the accelerometer is unavailable")
        self.start_run(wd, "set-int Input 1", "seed 7")  # a start with room on both sides
        moved = []
        for g in (-TILT_G, TILT_G):
            self.tilt_to(wd, g)
            before = self.player(wd)
            time.sleep(0.6)
            after = self.player(wd)
            if g > 0:
                self.shoot(wd, f"tilt-{size}.png", size)
            alive = before and after and not after[2]
            moved.append(after[0] - before[0] if alive else 0.0)
        wd.js("clearInterval(window.skyhopTestTilt);")
        portrait, angle = wd.js("return [innerHeight > innerWidth, screen.orientation ? screen.orientation.angle : 0];")
        self.check(self.status(wd)["accelerometer"] is True and moved[0] < -0.5 and moved[1] > 0.5 and portrait,
                   f"{size}: tilting steers left ({moved[0]:+.2f}) and right ({moved[1]:+.2f}), "
                   f"in portrait (screen angle {angle})")
        self.command(wd, "set-int Input 0")

    def wake_lock(self, wd, size):
        """The screen is kept awake while the run plays, and let go while it is paused."""
        self.start_run(wd)
        buttons = (self.command(wd, "with S_U_Buttons").get("paths") or ["none"])[0]
        states = [self.status(wd)["awake"]]
        for handler in ("PauseGame", "ReturnGame"):
            self.command(wd, f"call {json.dumps(buttons)} {handler}")
            self.wait_frames(wd, self.status(wd)["frames"] + 3, 5)
            states.append(self.status(wd)["awake"])
        lock = wd.js("return Module.skyhopWakeLock();")
        self.check(states == [True, False, True],
                   f"{size}: the screen is kept awake in the run, paused and resumed ({states}; the lock: {lock})")

    def background(self, wd, size):
        """A tab sent to the background saves and pauses the run; back in front, the run stays paused
        for the player to resume."""
        self.start_run(wd)
        before = self.command(wd, "frame 0")["timescale"]
        # The change and the hiding in one script, so no frame between them can save the change
        # on its own: only the hiding can write it.
        writes = wd.js("const writes = Module.skyhopStatus().storeWrites;"
                       "Module.skyhopCommand('set-int BackgroundCheck 1');"
                       "Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});"
                       "return writes;")
        time.sleep(0.6)  # the page looks every quarter second
        hidden = self.command(wd, "frame 0")["timescale"], self.status(wd)
        wd.js("delete document.hidden;")
        self.wait_frames(wd, self.status(wd)["frames"] + 5, 5)
        back = self.command(wd, "frame 0")["timescale"]
        buttons = (self.command(wd, "with S_U_Buttons").get("paths") or ["none"])[0]
        self.command(wd, f"call {json.dumps(buttons)} ReturnGame")  # the next checks play on
        self.check(before == 1 and hidden[0] == 0 and not hidden[1]["awake"] and back == 0 and
                   hidden[1]["storeWrites"] > writes,
                   f"{size}: a hidden tab pauses the run (time scale {before}, hidden {hidden[0]}, back "
                   f"{back}), lets the screen sleep and saves ({writes} writes, then {hidden[1]['storeWrites']})")

    def vibration(self, wd, size):
        """A pickup and a death each ask for a vibration with effects on, none with them off. The
        pickup is the flag the game's own pickups set; the death is the character moved into the
        bottom zone. (Enemies, and so stomps, come only far above a run's start.)"""
        wd.js("window.skyhopTestVibrations = [];"
              "navigator.vibrate = p => { window.skyhopTestVibrations.push(p); return true; };")
        felt = {}
        for effects in (2, 1):
            self.start_run(wd, f"set-int EFFECTS {effects}", "seed 7")
            counts = []

            def count(what):
                time.sleep(0.3)
                counts.append((what, wd.js("return window.skyhopTestVibrations.length;")))

            wd.js("window.skyhopTestVibrations.length = 0;")
            self.command(wd, "set Player_Blue Player.noDamage true")
            count("pickup")
            zone = (self.command(wd, "with PlayerDeath").get("paths") or ["none"])[0]
            at = self.command(wd, "get " + json.dumps(zone)).get("position", [0, -40])
            self.command(wd, f"move Player_Blue 0 {at[1]}")  # into the zone under the camera
            end = time.monotonic() + 3
            while time.monotonic() < end and not (self.player(wd) or (0, 0, False))[2]:
                time.sleep(0.1)
            count("death" if (self.player(wd) or (0, 0, False))[2] else "no death")
            felt[effects] = counts
        self.command(wd, "set-int EFFECTS 2")
        on = [n for _, n in felt[2]]
        self.check(felt[2] == [("pickup", 1), ("death", 2)] and felt[1] == [("pickup", 0), ("death", 0)],
                   f"{size}: one vibration each with effects on ({felt[2]}), none with them off ({felt[1]})")

    def frame_cost(self, wd, size):
        """The game's own time per frame with the bot playing, as is and with the CPU four times slower."""
        figures = []
        for rate in (1, 4):
            wd.cdp("Emulation.setCPUThrottlingRate", {"rate": rate})
            self.start_run(wd, "bot on")
            wd.js("Module.skyhopResetFrameCost();")
            time.sleep(COST_SECONDS)
            cost = self.status(wd)["frameCostMs"]
            figures.append(cost)
            self.notes.append(f"{size}: the game's frame at CPU x{rate}: p50 {cost['p50']:.2f} ms, "
                              f"p99 {cost['p99']:.2f} ms, max {cost['max']:.2f} ms over {cost['samples']} frames")
        wd.cdp("Emulation.setCPUThrottlingRate", {"rate": 1})
        self.command(wd, "bot off")
        self.check(all(f["samples"] >= 20 and f["p99"] > 0 for f in figures),
                   f"{size}: the page measures the game's cost per frame "
                   f"(p99 {figures[0]['p99']:.2f} ms, {figures[1]['p99']:.2f} ms at CPU x4)")

    def plain_host(self, wd, size):
        """Served by a static server that sends no headers: the page isolates itself through its
        service worker and plays; then, with the server gone and the network cut, it starts from
        the worker's cache, as the installed app and as a run."""
        port = free_port()
        copy = tempfile.TemporaryDirectory(prefix="skyhop-site-")
        site = os.path.join(copy.name, "site")
        shutil.copytree(self.site, site)
        server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1",
                                   "--directory", site], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            base = f"http://127.0.0.1:{port}/"
            for _ in range(50):
                try:
                    with socket.create_connection(("127.0.0.1", port), timeout=1):
                        break
                except OSError:
                    time.sleep(0.1)
            self.played(wd, base, size, "plain-host", "a plain static server")
            self.worker_update(wd, site)
        finally:
            server.terminate()
            server.wait(10)
            copy.cleanup()
        wd.cdp("Network.enable", {})
        wd.cdp("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                    "uploadThroughput": -1})
        try:
            wd.cdp("Emulation.setEmulatedMedia", {"features": [{"name": "display-mode", "value": "fullscreen"}]})
        except RuntimeError:
            pass  # the screenshot is the same page either way
        wd.open(base)
        st = self.wait_frames(wd, 30, 60)
        if self.check(bool(st) and st["frames"] >= 30, f"{size}: offline, the installed app's start page runs "
                      f"({st and st['frames']} frames of scene {st and st['scene']})"):
            self.shoot(wd, f"app-launch-{size}.png", size)
        self.played(wd, base, size, "offline", "offline, from the service worker")

    def worker_update(self, wd, site):
        """A new build on the server (here: the worker's version changed) replaces the cached one."""
        before = self.worker_ready(wd)
        path = os.path.join(site, "sw.js")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(re.sub(r"var VERSION = '[^']*';", "var VERSION = 'next-build';", text))
        caches = wd.js_async("""
            const done = arguments[arguments.length - 1];
            (async () => {
              await (await navigator.serviceWorker.getRegistration()).update();
              for (let i = 0; i < 100; i++) {
                const names = (await caches.keys()).filter(n => n.startsWith('skyhop-'));
                if (names.length === 1 && names[0] === 'skyhop-next-build') return names;
                await new Promise(r => setTimeout(r, 100));
              }
              return (await caches.keys());
            })().then(done, e => done(String(e)));""")
        self.check(before.get("files", 0) >= 10 and caches == ["skyhop-next-build"],
                   f"a new build's worker replaces the cached build ({caches})")

    def played(self, wd, base, size, name, how):
        """The run scene loads, is isolated, and the bot climbs in it."""
        opened = time.monotonic()
        wd.open(base + "?scene=1&seed=4")
        st = None
        first = None
        end = min(time.monotonic() + 60, self.deadline)
        while time.monotonic() < end and not (st and st.get("frames", 0) >= 10):
            try:  # the first visit loads itself again, under the worker
                st = self.status(wd)
            except RuntimeError:
                pass
            if st and first is None:
                first = time.monotonic() - opened
            time.sleep(0.05)
        if first is not None:
            self.notes.append(f"{size}, {how}: the first frame {first:.2f} s after the address was opened")
        isolated = wd.js("return [self.crossOriginIsolated, Module.skyhopWorker.reloaded];") if st else None
        if not self.check(bool(st) and st["scene"] == 1, f"{size}, {how}: the run starts (isolated, reloaded: {isolated})"):
            return
        start = self.player(wd)
        self.command(wd, "bot on")
        top = start[1]
        for _ in range(40):
            p = self.player(wd)
            if p is None:
                break
            top = max(top, p[1])
            time.sleep(0.1)
        self.shoot(wd, f"{name}-{size}.png", size)
        self.check(isolated[0] and top > start[1] + 3, f"{size}, {how}: the bot climbs from {start[1]:.2f} to {top:.2f}")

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
                        if i == 0:
                            self.phone(wd, base, f"{w * scale}x{h * scale}")
                    except (RuntimeError, OSError, KeyError, TypeError, ValueError) as e:
                        self.check(False, f"{w * scale}x{h * scale}: {e}")
                    finally:
                        logs += [f"--- {w * scale}x{h * scale}"] + wd.console()
                        wd.stop()
            with tempfile.TemporaryDirectory(prefix="skyhop-chromium-") as profile:
                w, h, scale = SIZES[0]
                wd.start(w, h, scale, profile)
                try:
                    self.plain_host(wd, f"{w * scale}x{h * scale}")
                except (RuntimeError, OSError, KeyError, TypeError, ValueError) as e:
                    self.check(False, f"plain static server: {e}")
                finally:
                    logs += ["--- plain static server"] + wd.console()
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
    test.download()
    test.main()
    test.report()
    sys.exit(1 if test.failed or not test.passed else 0)
