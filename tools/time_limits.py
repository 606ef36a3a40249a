#!/usr/bin/env python3
"""Every test a build registers, checked for a time limit of its own (CTest's TIMEOUT property).

Without one a hang waits for ctest's --timeout, or for ever under a plain ctest: the limit is what
makes a fault that keeps the animal alive fail in seconds. tests/CMakeLists.txt gives each test its
limit with barnstorm_time_limit.

    python3 tools/time_limits.py BUILD_DIR
"""

import json
import subprocess
import sys


def tests_without_limit(build_dir):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir, check=True,
                             capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    missing = []
    for test in tests:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if float(properties.get("TIMEOUT", 0)) <= 0:
            missing.append(test["name"])
    return len(tests), missing


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    count, missing = tests_without_limit(sys.argv[1])
    for name in missing:
        print(f"{name}: no time limit (give it one with barnstorm_time_limit)")
    if missing:
        sys.exit(1)
    print(f"{count} tests, each with a time limit of its own")


if __name__ == "__main__":
    main()
