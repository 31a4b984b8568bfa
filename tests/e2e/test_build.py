"""The build's layer rule (cmake/Layers.cmake) on a small project of its own:
a library per folder, nested folders as floors of one folder, listed
sources, and what the rule refuses, at configure time or as a file that does
not build."""
import os
import shutil
import subprocess
import tempfile
import unittest

from door import SOURCE

CMAKE = shutil.which("cmake")

# Two floors of a console, the lower one in console/line, the upper one in
# console/prompts, and the console's own file around them.
FLOORS = ("kalvor_layer(floor_line FOLDERS console/line SOURCES console/line/line.cpp)\n"
          "kalvor_layer(floor_prompts FOLDERS console/prompts SOURCES console/prompts/prompts.cpp LINKS floor_line)\n")
CHECKS = "kalvor_check_layers()\nkalvor_check_listed(src)\n"


def floors(line_includes=(), prompts_includes=()):
    def source(name, includes):
        return "".join('#include "%s"\n' % h for h in includes) + "int %s() { return 1; }\n" % name
    return {"console/line/line.h": "int Line();\n",
            "console/line/line.cpp": source("Line", ["console/line/line.h", *line_includes]),
            "console/prompts/prompts.h": "int Prompts();\n",
            "console/prompts/prompts.cpp": source("Prompts", ["console/prompts/prompts.h", *prompts_includes]),
            "console/door.cpp": '#include "console/prompts/prompts.h"\nint Door() { return Prompts(); }\n'}


def run(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)


@unittest.skipUnless(CMAKE and SOURCE, "needs cmake and KALVOR_SOURCE")
class Layers(unittest.TestCase):
    def build(self, layers, files):
        """Configures and builds a project whose CMakeLists.txt has LAYERS
        after include(Layers) and whose src/ has FILES (path: text). Says
        "configure", "build" or "built", and what cmake printed."""
        root = tempfile.mkdtemp(prefix="kalvor-layers-")
        self.addCleanup(shutil.rmtree, root)
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.20)\nproject(layers CXX)\n"
                    "list(APPEND CMAKE_MODULE_PATH %s/cmake)\ninclude(Layers)\n%s" % (SOURCE, layers))
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, "src", path)), exist_ok=True)
            with open(os.path.join(root, "src", path), "w") as f:
                f.write(text)
        configured = run(CMAKE, "-S", root, "-B", os.path.join(root, "build"))
        if configured.returncode != 0:
            return "configure", " ".join(configured.stdout.split())
        built = run(CMAKE, "--build", os.path.join(root, "build"))
        return ("built" if built.returncode == 0 else "build"), built.stdout

    def check(self, cases):
        for name, layers, files, outcome, said in cases:
            with self.subTest(name):
                result, output = self.build(layers, files)
                self.assertEqual(result, outcome, output)
                self.assertIn(said, output)

    def test_a_floor_includes_the_floors_below_and_never_one_above(self):
        door = "kalvor_layer(door FOLDERS console SOURCES console/door.cpp LINKS floor_prompts)\n"
        self.check([
            ("upper includes lower", FLOORS + door + CHECKS, floors(prompts_includes=["console/line/line.h"]),
             "built", ""),
            ("lower includes upper", FLOORS + door + CHECKS, floors(line_includes=["console/prompts/prompts.h"]),
             "build", "console/prompts/prompts.h"),
        ])

    def test_refused_layers(self):
        def door(rest):
            return FLOORS + "kalvor_layer(door FOLDERS console %s)\n" % rest + CHECKS
        self.check([
            ("a folder around a layer it does not link", door("SOURCES console/door.cpp LINKS floor_line"),
             floors(), "configure", "console/prompts of floor_prompts lies in console of door, which does not link"),
            ("a source of an inner layer's folder", door("SOURCES console/door.cpp console/line/line.cpp LINKS floor_prompts"),
             floors(), "configure", "door lists console/line/line.cpp, which lies in console/line of floor_line"),
            ("a source outside the layer's folders", FLOORS + "kalvor_layer(door FOLDERS console/line SOURCES console/door.cpp)\n",
             floors(), "configure", "door: console/door.cpp lies in none of its folders"),
            ("a folder inside its own", "kalvor_layer(both FOLDERS console console/line)\n",
             floors(), "configure", "both: console/line lies in its own folder console"),
            ("a folder of two layers", FLOORS + "kalvor_layer(again FOLDERS console/line)\n" + CHECKS,
             floors(), "configure", "console/line is a folder of both floor_line and again"),
        ])

    def test_a_source_in_no_list_stops_the_configure(self):
        door = "kalvor_layer(door FOLDERS console SOURCES console/door.cpp LINKS floor_prompts)\n"
        files = dict(floors(), **{"console/line/forgotten.cpp": "int Forgotten() { return 2; }\n"})
        self.check([("forgotten", FLOORS + door + CHECKS, files, "configure",
                     "In no target's list of sources: src/console/line/forgotten.cpp")])


    def test_the_layers_above_see_a_face_and_no_room(self):
        def files(upper_includes):
            return {"platform/host.h": "int Host();\n",
                    "platform/line/fd.h": "int Fd();\n",
                    "platform/host.cpp": '#include "platform/host.h"\n#include "platform/line/fd.h"\n'
                                         "int Host() { return 1; }\n",
                    "platform/line/fd.cpp": '#include "platform/line/fd.h"\nint Fd() { return 2; }\n',
                    "console/door.cpp": "".join('#include "%s"\n' % h for h in upper_includes)
                                        + "int Door() { return 3; }\n"}
        layers = ("kalvor_layer(low FOLDERS platform SOURCES platform/host.cpp platform/line/fd.cpp)\n"
                  "kalvor_layer_face(low platform)\n"
                  "kalvor_layer(door FOLDERS console SOURCES console/door.cpp LINKS low)\n")
        self.check([
            ("the face", layers, files(["platform/host.h"]), "built", ""),
            ("a room", layers, files(["platform/line/fd.h"]), "build", "platform/line/fd.h"),
            ("a room for a target given the rooms",
             layers + "kalvor_layer_rooms(door low)\n", files(["platform/line/fd.h"]), "built", ""),
        ])

if __name__ == "__main__":
    unittest.main()
