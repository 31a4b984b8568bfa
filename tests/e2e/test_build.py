"""The build's layer rule (cmake/Layers.cmake) on a small project of its own:
a library per folder, nested folders as floors of one folder, and what the
rule refuses, at configure time or as a file that does not build."""
import os
import shutil
import subprocess
import tempfile
import unittest

from door import SOURCE

CMAKE = shutil.which("cmake")


def project(layers, files):
    """A project in a temporary folder: LAYERS are the lines after
    include(Layers), FILES maps paths under src/ to their text."""
    root = tempfile.mkdtemp(prefix="kalvor-layers-")
    with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
        f.write("cmake_minimum_required(VERSION 3.20)\nproject(layers CXX)\n"
                "list(APPEND CMAKE_MODULE_PATH %s/cmake)\ninclude(Layers)\n%s\n" % (SOURCE, layers))
    for path, text in files.items():
        full = os.path.join(root, "src", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


def run(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)


def floors(low_includes, high_includes):
    """Two floors of the console, each a header and a source that includes
    the given headers."""
    def source(name, includes):
        return "".join('#include "%s"\n' % h for h in includes) + "int %s() { return 1; }\n" % name
    return {"console/line/line.h": "int Line();\n",
            "console/line/line.cpp": source("Line", ["console/line/line.h"] + low_includes),
            "console/prompts/prompts.h": "int Prompts();\n",
            "console/prompts/prompts.cpp": source("Prompts", ["console/prompts/prompts.h"] + high_includes)}


FLOORS = ("kalvor_layer(floor_line FOLDERS console/line)\n"
          "kalvor_layer(floor_prompts FOLDERS console/prompts LINKS floor_line)\n")


@unittest.skipUnless(CMAKE and SOURCE, "needs cmake and KALVOR_SOURCE")
class Layers(unittest.TestCase):
    def build(self, layers, files):
        root = project(layers, files)
        self.addCleanup(shutil.rmtree, root)
        configured = run(CMAKE, "-S", root, "-B", os.path.join(root, "build"))
        if configured.returncode != 0:
            return "configure", configured.stdout
        built = run(CMAKE, "--build", os.path.join(root, "build"))
        return ("built" if built.returncode == 0 else "build"), built.stdout

    def test_a_floor_includes_the_floors_below_and_never_one_above(self):
        cases = [("upper includes lower", [], ["console/line/line.h"], "built", None),
                 ("lower includes upper", ["console/prompts/prompts.h"], [], "build", "console/prompts/prompts.h")]
        for name, low, high, outcome, said in cases:
            with self.subTest(name):
                result, output = self.build(FLOORS + "kalvor_check_layers()\n", floors(low, high))
                self.assertEqual(result, outcome, output)
                if said:
                    self.assertIn(said, output)

    def test_a_folder_around_another_layers_folder_must_link_that_layer(self):
        files = dict(floors([], []), **{"console/door.h": "int Door();\n",
                                        "console/door.cpp": '#include "console/line/line.h"\nint Door() { return Line(); }\n'})
        cases = [("linked", "LINKS floor_prompts", "built", None),
                 ("not linked", "", "configure", "console/line of floor_line lies in console of door_console")]
        for name, links, outcome, said in cases:
            with self.subTest(name):
                layers = FLOORS + "kalvor_layer(door_console FOLDERS console %s)\nkalvor_check_layers()\n" % links
                result, output = self.build(layers, files)
                self.assertEqual(result, outcome, output)
                if said:
                    self.assertIn(said, " ".join(output.split()))

    def test_a_layer_refuses_a_folder_inside_its_own(self):
        result, output = self.build("kalvor_layer(both FOLDERS console console/line)\n", floors([], []))
        self.assertEqual(result, "configure")
        self.assertIn("console/line lies in its own folder console", output)


if __name__ == "__main__":
    unittest.main()
