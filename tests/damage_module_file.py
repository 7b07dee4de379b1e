#!/usr/bin/env python3
"""Damages a module file in place, as a broken copy or download would:

    truncated  cut to its first 4096 bytes
    empty      no bytes at all
    foreign    its header says it was made for another machine (ARM 64-bit
               for an x86-64 file, x86-64 for any other)
    altered    one bit of a byte in its middle flipped, the size kept

    damage_module_file.py FILE HOW
"""
import sys


def damage(path, how):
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
    else:
        sys.exit(__doc__)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    damage(*sys.argv[1:])
