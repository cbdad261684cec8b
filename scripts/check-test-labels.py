#!/usr/bin/env python3
"""Every ctest test carries one component label and one kind label.

Usage: check-test-labels.py BUILD-DIR
"""
import json
import subprocess
import sys

COMPONENTS = {"quillmoor", "tessel", "quarto", "common", "comkit"}
KINDS = {"unit", "office", "browser", "window", "e2e", "postgres", "wine"}


def main() -> int:
    listing = subprocess.run(["ctest", "--test-dir", sys.argv[1], "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    problems = []
    for test in json.loads(listing)["tests"]:
        labels = set()
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels.update(prop["value"])
        components, kinds = labels & COMPONENTS, labels & KINDS
        if len(components) != 1 or len(kinds) != 1:
            problems.append(f"{test['name']}: labels {sorted(labels) or 'none'}")
    for problem in problems:
        print(f"needs one component and one kind label: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
