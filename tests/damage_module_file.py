#!/usr/bin/env python3
"""Damages a module file or the record of them in place, as a broken copy or
download would, or puts something else in its place, as a hostile folder may:

    truncated     cut to its first 4096 bytes
    empty         no bytes at all
    foreign       its header says it was made for another machine (ARM 64-bit
                  for an x86-64 file, x86-64 for any other)
    altered       one bit of a byte in its middle flipped, the size kept
    big_endian    its ELF header says big-endian, the rest kept
    many_headers  its ELF header counts 65535 program headers
    folder        an empty folder of its name instead
    zero_link     a symbolic link to /dev/zero instead
    not_utf8      a comment line appended whose bytes are not UTF-8
    oversized     comment lines appended up to 1 MiB
    unreadable    mode 000: readable by root alone

    damage_module_file.py FILE HOW
"""
import os
import sys


def damage(path, how):
    if how == "unreadable":
        os.chmod(path, 0)
        return
    if how in ("folder", "zero_link"):
        os.remove(path)
        if how == "folder":
            os.mkdir(path)
        else:
            os.symlink("/dev/zero", path)
        return
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if how == "truncated":
        data = data[:4096]
    elif how == "empty":
        data = bytearray()
    elif how == "foreign":
        # ELF's machine field: bytes 18-19, little-endian (62 x86-64, 183 ARM 64-bit).
        data[18:20] = (183 if data[18:20] == b"\x3e\x00" else 62).to_bytes(2, "little")
    elif how == "altered":
        data[len(data) // 2] ^= 1
    elif how == "big_endian":
        data[5] = 2  # ELF's byte order: 1 little-endian, 2 big-endian
    elif how == "many_headers":
        data[56:58] = b"\xff\xff"  # ELF's count of program headers
    elif how == "not_utf8":
        data += b"# r\xe9sum\xe9\n"  # Latin-1, as an editor may save it
    elif how == "oversized":
        data += b"# padding\n" * ((2**20 - len(data)) // 10 + 1)
    else:
        sys.exit(__doc__)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    damage(*sys.argv[1:])
