"""Prints "module.Class" for each class of the given test files that has
test methods of its own, so that each class can be run on its own."""
import ast
import os
import sys

for path in sys.argv[1:]:
    module = os.path.splitext(os.path.basename(path))[0]
    with open(path) as f:
        tree = ast.parse(f.read(), path)
    for node in tree.body:
        if isinstance(node, ast.ClassDef) and any(
                isinstance(item, ast.FunctionDef) and item.name.startswith("test")
                for item in node.body):
            print("%s.%s" % (module, node.name))
