#!/usr/bin/env python3
"""Packs a folder into a zip that two builds of the same sources write byte
for byte alike: members in name order (each folder before its contents),
every time stamp the sources' date, modes 644 (755 for folders and
executables), no owner fields, deflate at level 9.

    write_zip.py ARCHIVE PARENT TOP EPOCH

packs PARENT/TOP as TOP/... into ARCHIVE; EPOCH is seconds since 1970 (UTC).
"""
import os
import sys
import time
import zipfile


def members(parent, top):
    """Paths relative to parent, folders with a trailing slash, sorted."""
    found = [top + "/"]
    for root, dirs, files in os.walk(os.path.join(parent, top)):
        rel = os.path.relpath(root, parent).replace(os.sep, "/")
        found += [f"{rel}/{d}/" for d in dirs]
        found += [f"{rel}/{f}" for f in files]
    return sorted(found)


def main(archive, parent, top, epoch):
    # Zip times are local wall-clock fields with two-second steps; UTC here.
    stamp = time.gmtime(max(int(epoch), 315532800))[:6]  # zip starts at 1980
    partial = archive + ".partial"
    with zipfile.ZipFile(partial, "w") as out:
        for name in members(parent, top):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so the modes below are read
            path = os.path.join(parent, name)
            if name.endswith("/"):
                info.external_attr = (0o40755 << 16) | 0x10
                out.writestr(info, b"")
                continue
            executable = os.stat(path).st_mode & 0o100
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                out.writestr(info, f.read(), compresslevel=9)
    os.replace(partial, archive)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
