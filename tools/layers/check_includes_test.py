#!/usr/bin/env python3
"""The include check's rules on a small tree of its own: what a target may include, who owns a
header, and what makes the check fail."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

# low <- mid (public) <- top; mid links secret privately; app links top; top/ holds two libraries.
# None of these folders is a floor of the tree (engine, game, ...): they stand level.
LAYERS = """\
target\tlow\tSTATIC_LIBRARY\t{root}/low
source\tlow\t{root}/low/low.cpp
target\tsecret\tSTATIC_LIBRARY\t{root}/secret
source\tsecret\t{root}/secret/secret.cpp
target\tmid\tSTATIC_LIBRARY\t{root}/mid
source\tmid\t{root}/mid/mid.cpp
link\tmid\tlow
link\tmid\tsecret
usage\tmid\tlow
target\ttop\tSTATIC_LIBRARY\t{root}/top
source\ttop\t{root}/top/top.cpp
source\ttop\t{root}/top/shared.h
link\ttop\tmid
usage\ttop\tmid
target\tpair\tSTATIC_LIBRARY\t{root}/top
source\tpair\t{root}/top/pair.cpp
source\tpair\t{root}/top/shared.h
link\tpair\tlow
usage\tpair\tlow
target\tapp\tEXECUTABLE\t{root}/prog
source\tapp\t{root}/prog/main.cpp
link\tapp\ttop
link\tapp\tSDL2::SDL2
"""

FILES = {
    "low/low.h": "",
    "low/low.cpp": '#include "low/low.h"\n',
    "secret/secret.h": "",
    "secret/secret.cpp": "",
    "mid/mid.h": '#include "low/low.h"\n',
    "mid/mid.cpp": '#include "mid/mid.h"\n#include "secret/secret.h"\n',
    "mid/mid_only.h": '#include "low/low.h"\n',
    "top/top.h": '#include "mid/mid.h"\n',
    "top/top.cpp": '#include "top.h"\n#include <vector>\n#include "generated.h"\n',
    "top/shared.h": '#include "low/low.h"\n',
    "top/pair.cpp": '#include "top/shared.h"\n',
    "top/loose.h": "",
    "prog/helper.h": '#include "low/low.h"\n',
    "prog/main.cpp": '#include "top/top.h"\n#include "prog/helper.h"\n',
    "tool/CMakeLists.txt": "",  # a folder of targets this build leaves out
    "tool/tool.h": "",
}


class IncludeCheckTest(unittest.TestCase):
    def run_check(self, changes=None, layers_extra=""):
        """The check's status and what it wrote to the error stream, on the tree with `changes`."""
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**FILES, **(changes or {})}.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(text)
            layers = os.path.join(root, "build", "layers.txt")
            os.makedirs(os.path.dirname(layers))
            with open(layers, "w") as f:
                f.write((LAYERS + layers_extra).format(root=root))
            err = io.StringIO()
            with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
                status = check_includes.main(["check", layers, root])
            return status, err.getvalue()

    def test_the_tree_as_written_passes(self):
        self.assertEqual(self.run_check(), (0, ""))

    def test_includes_across_missing_edges_fail_naming_file_line_and_edge(self):
        cases = [
            # (file, its text, what the message must say)
            ("low/low.cpp", '#include "low/low.h"\n#include "mid/mid.h"\n',
             'low/low.cpp:2: #include "mid/mid.h" crosses a missing edge: low does not link mid'),
            # what mid links privately is not passed on to top
            ("top/top.cpp", '#include "secret/secret.h"\n',
             'top/top.cpp:1: #include "secret/secret.h" crosses a missing edge: top does not link secret'),
            # a header-only file is its folder's library's: mid_only.h is mid's, checked as mid
            ("mid/mid_only.h", '#include "top/top.h"\n',
             'mid/mid_only.h:1: #include "top/top.h" crosses a missing edge: mid does not link top'),
            # a helper header of no library counts as part of the target that includes it
            ("prog/helper.h", '#include "secret/secret.h"\n',
             'prog/helper.h:1: #include "secret/secret.h" crosses a missing edge: app does not link secret'),
            # a header of a folder whose targets this build leaves out is nobody's helper
            ("prog/main.cpp", '#include "tool/tool.h"\n',
             'prog/main.cpp:1: #include "tool/tool.h" crosses a missing edge: app does not link the targets of tool'),
            # a header two libraries list belongs to both: checked for each
            ("top/shared.h", '#include "mid/mid.h"\n',
             'top/shared.h:1: #include "mid/mid.h" crosses a missing edge: pair does not link mid'),
        ]
        for path, text, message in cases:
            with self.subTest(path=path):
                status, err = self.run_check({path: text})
                self.assertEqual(status, 1)
                self.assertIn(message, err)

    def test_a_header_of_no_single_library_must_be_claimed(self):
        status, err = self.run_check({"prog/main.cpp": '#include "top/loose.h"\n'})
        self.assertEqual(status, 1)
        self.assertIn("top/loose.h: belongs to none of pair, top alone", err)

    def test_a_link_to_a_floor_above_fails(self):
        layers = "target\tengine_lib\tSTATIC_LIBRARY\t{root}/engine/x\nlink\tengine_lib\tgame_lib\n" \
                 "target\tgame_lib\tSTATIC_LIBRARY\t{root}/game/y\nlink\tgame_lib\tengine_lib2\n" \
                 "target\tengine_lib2\tSTATIC_LIBRARY\t{root}/engine/z\n"
        status, err = self.run_check(layers_extra=layers)
        self.assertEqual(status, 1)
        self.assertIn("engine_lib (engine/x) links game_lib (game/y), a floor above it", err)
        self.assertNotIn("game_lib (game/y) links", err)

    def test_links_in_a_circle_fail(self):
        status, err = self.run_check(layers_extra="link\tlow\ttop\n")
        self.assertEqual(status, 1)
        self.assertIn("the links go round in a circle: top -> mid -> low -> top", err)


if __name__ == "__main__":
    unittest.main()
