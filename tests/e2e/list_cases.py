"""Prints "module.Class" for each test class of the given test files, so that
each class can be run on its own. A test class has test methods of its own or
from its bases in the same file; a class without bases is a mixin of tests for
the classes that derive from it, not a test class itself."""
import ast
import os
import sys


def has_tests(node, classes):
    if any(isinstance(item, ast.FunctionDef) and item.name.startswith("test") for item in node.body):
        return True
    return any(isinstance(base, ast.Name) and base.id in classes and has_tests(classes[base.id], classes)
               for base in node.bases)


for path in sys.argv[1:]:
    module = os.path.splitext(os.path.basename(path))[0]
    with open(path) as f:
        tree = ast.parse(f.read(), path)
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    for node in classes.values():
        if node.bases and has_tests(node, classes):
            print("%s.%s" % (module, node.name))
