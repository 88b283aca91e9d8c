#!/usr/bin/env python3
"""The browser build's site around the game: the font's glyph list and the service worker.

  site.py glyphs OUT DIR...   every character the game's texts can show, from the C++ sources in
                              the folders (string literals only), with the letters of the four
                              languages and printable ASCII, one line, into OUT.
  site.py sprites SRC DST     every SRC/*.png with its colours cut to a 256-entry palette (alpha
                              kept) into DST, where that is smaller; DST.stamp is touched when
                              any file changed. Needs ImageMagick's convert.
  site.py finish SITE TOOLS   the manifest next to index.html, and sw.js from TOOLS/sw.js naming
                              the site's files and a version made from their bytes.
Standard library only."""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

# Printable ASCII, then the letters and marks French, Spanish and German write, and the typography
# the texts may use: a corrected accent never needs a new font.
LETTERS = ("".join(chr(c) for c in range(0x20, 0x7F)) +
           "àâæçéèêëîïôœùûüÿÀÂÆÇÉÈÊËÎÏÔŒÙÛÜŸ«»"
           "áéíñóúüÁÉÍÑÓÚÜ¿¡ºª"
           "äöüßÄÖÜẞ"
           "’‘“”„…–—•·×€°")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# The files the page loads, in the order it needs them; sw.js caches these.
SITE_FILES = ["./", "index.html", "index.js", "index.wasm", "index.worker.js", "index.data",
              "manifest.webmanifest", "favicon.ico", "icon-192.png", "icon-512.png", "icon-maskable-512.png"]


def glyphs(out, folders):
    chars = set(LETTERS)
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        for literal in LITERAL.findall(f.read()):
                            chars.update(c for c in literal if c.isprintable())
    text = "".join(sorted(chars))
    if os.path.exists(out) and open(out, encoding="utf-8").read() == text:
        return  # unchanged: the font is not made again
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def sprites(src, dst):
    os.makedirs(dst, exist_ok=True)
    changed = False
    names = sorted(n for n in os.listdir(src) if n.endswith(".png"))
    for name in names:
        source, target = os.path.join(src, name), os.path.join(dst, name)
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source):
            continue
        packed = target + ".tmp.png"
        # The palette can give the clear background a trace of alpha: clear stays clear.
        subprocess.run(["convert", source, "-strip", "-dither", "None", "-colors", "256", "-channel", "A",
                        "-fx", "a<0.02?0:a", "+channel", "-quality", "95", packed], check=True)
        if os.path.getsize(packed) < os.path.getsize(source):
            os.replace(packed, target)
        else:
            os.remove(packed)
            shutil.copyfile(source, target)
        changed = True
    for name in os.listdir(dst):  # a sprite that went from the art goes from the page
        if name.endswith(".png") and name not in names:
            os.remove(os.path.join(dst, name))
            changed = True
    stamp = dst.rstrip("/") + ".stamp"
    if changed or not os.path.exists(stamp):
        with open(stamp, "w") as f:
            f.write(f"{len(names)} sprites\n")


def finish(site, tools):
    with open(os.path.join(tools, "manifest.webmanifest"), encoding="utf-8") as f:
        manifest = f.read()
    json.loads(manifest)  # a broken manifest stops the build, not the install
    with open(os.path.join(site, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        f.write(manifest)
    version = hashlib.sha256()
    for name in SITE_FILES[1:]:
        path = os.path.join(site, name)
        if not os.path.isfile(path):
            sys.exit(f"site.py: {path} is missing")
        with open(path, "rb") as f:
            version.update(name.encode() + b"\0" + f.read())
    with open(os.path.join(tools, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", version.hexdigest()[:16]).replace("@FILES@", json.dumps(SITE_FILES))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "glyphs":
        glyphs(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 4 and sys.argv[1] == "sprites":
        sprites(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "finish":
        finish(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
