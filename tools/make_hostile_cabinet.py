#!/usr/bin/env python3
"""Writes a cabinet laid out as an attacker would lay it, header by header, for the tests and the
benchmark of the document reader. Every table and block is well formed (checksums included);
only the layout is hostile.

  make_hostile_cabinet.py OUT far    [--blocks N] [--members N] [--size N] [--names doc|plain] [--empty-blocks]
  make_hostile_cabinet.py OUT shared [--blocks N] [--folders N] [--names doc|plain] [--empty-blocks]

far:    one MSZIP folder of N blocks of 32 KB of zeros and members of --size bytes starting one
        byte apart near the folder's end, so that each member begins inside the one before it.
shared: --folders folders that all point at the same chain of N such blocks, each holding one
        byte from the chain's last block.
--names doc names the first member TEMP_LGD.ini, as a document's settings text is named.
--empty-blocks stores the blocks with no bytes, each declaring 32 KB (the readers take them as
        zeros, cabextract does not): a folder then reaches 4,096 times as far as the file is long.
"""
import argparse
import struct
import zlib

BLOCK = 32768
DATE = ((2024 - 1980) << 9) | (4 << 5) | 1
TIME = 12 << 11


def checksum(data, seed=0):
    """A data block's checksum: 32-bit words XORed, the 1 to 3 bytes left packed high to low."""
    whole = len(data) // 4 * 4
    words = struct.unpack_from("<%dI" % (whole // 4), data)
    csum = seed
    for w in words:
        csum ^= w
    tail = 0
    for b in data[whole:]:
        tail = (tail << 8) | b
    return csum ^ tail


def zero_block(empty):
    """One data block of 32 KB of zeros, its header and bytes: MSZIP, or stored without bytes."""
    if empty:
        payload = b""
    else:
        deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
        payload = b"CK" + deflate.compress(bytes(BLOCK)) + deflate.flush()
    sizes = struct.pack("<HH", len(payload), BLOCK)
    return struct.pack("<I", checksum(sizes, checksum(payload))) + sizes + payload


def name_of(i, names):
    if names == "doc" and i == 0:
        return b"TEMP_LGD.ini"
    return b"m%05d.bin" % i


def cabinet(folder_count, files, blocks, empty):
    """files: (name, size, offset, folder); every folder points at the one chain of blocks."""
    chain = zero_block(empty) * blocks
    table = b"".join(struct.pack("<IIHHHH", size, offset, folder, DATE, TIME, 0x20) + name + b"\0"
                     for name, size, offset, folder in files)
    files_at = 36 + 8 * folder_count
    data_at = files_at + len(table)
    total = data_at + len(chain)
    head = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, total, 0, files_at, 0, 3, 1, folder_count, len(files), 0,
                                 0x1234, 0)
    folders = struct.pack("<IHH", data_at, blocks, 0 if empty else 1) * folder_count
    return head + folders + table + chain


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("kind", choices=("far", "shared"))
    parser.add_argument("--blocks", type=int, default=1000)
    parser.add_argument("--members", type=int, default=1000)
    parser.add_argument("--size", type=int, default=BLOCK + 1)
    parser.add_argument("--folders", type=int, default=5000)
    parser.add_argument("--names", choices=("doc", "plain"), default="plain")
    parser.add_argument("--empty-blocks", action="store_true")
    args = parser.parse_args()
    if not 0 < args.blocks < 65536:
        parser.error("--blocks must be 1 to 65535")
    extent = args.blocks * BLOCK
    if args.kind == "far":
        first = extent - args.size - (args.members - 1)
        if first < 0:
            parser.error("the members do not fit into the folder")
        files = [(name_of(i, args.names), args.size, first + i, 0) for i in range(args.members)]
        data = cabinet(1, files, args.blocks, args.empty_blocks)
    else:
        files = [(name_of(i, args.names), 1, extent - 1, f) for i, f in enumerate(range(args.folders))]
        data = cabinet(args.folders, files, args.blocks, args.empty_blocks)
    with open(args.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
