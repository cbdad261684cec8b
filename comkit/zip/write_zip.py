#!/usr/bin/env python3
"""Writes ZIP holding FILES under their names alone, in the order given.

The same files give the same bytes: every entry has one fixed time and no
owner, mode or extra times of the build machine.

Usage: write_zip.py ZIP FILE...
"""
import os
import sys
import zipfile

FIXED_TIME = (2000, 1, 1, 0, 0, 0)


def main() -> int:
    target, files = sys.argv[1], sys.argv[2:]
    partial = target + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for path in files:
            entry = zipfile.ZipInfo(os.path.basename(path), date_time=FIXED_TIME)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 0  # plain Windows files
            with open(path, "rb") as source:
                archive.writestr(entry, source.read())
    os.replace(partial, target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
