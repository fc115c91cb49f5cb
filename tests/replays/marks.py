#!/usr/bin/env python3
"""Prints the frames of a recording in which F12 was pressed, one per line.

F12 is a key the game ignores: the scenarios press it to mark a golden frame.
"""
import struct
import sys

SDL_KEYDOWN, SDL_KEYUP, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP = 2, 3, 4, 5, 6
SDLK_F12 = 293


def main(path):
    data = open(path, "rb").read()
    if data[:4] != b"QREC":
        sys.exit("not a recording: " + path)
    at = 12
    (count,) = struct.unpack_from("<I", data, at)
    at += 4
    for _ in range(count):
        (size,) = struct.unpack_from("<I", data, at)
        at += 4 + size + 1 + 16
    frame = 1
    while at < len(data):
        tag = chr(data[at])
        at += 1
        if tag in "TFZ":
            at += 4
            if tag == "F":
                frame += 1
        elif tag == "E":
            kind = data[at]
            at += 1
            if kind in (SDL_KEYDOWN, SDL_KEYUP):
                (sym,) = struct.unpack_from("<I", data, at + 1)
                if kind == SDL_KEYDOWN and sym == SDLK_F12:
                    print(frame)
                at += 12
            elif kind in (SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP):
                at += 6
            elif kind == SDL_MOUSEMOTION:
                at += 9
        elif tag == "N":
            pass
        elif tag == "K":
            (n,) = struct.unpack_from("<H", data, at)
            at += 2 + 2 * n
        elif tag in "MR":
            at += 9
        elif tag == "L":
            (size,) = struct.unpack_from("<I", data, at)
            at += 4 + size + 2
            (size,) = struct.unpack_from("<I", data, at)
            at += 4 + size + 1
            (size,) = struct.unpack_from("<I", data, at)
            at += 4 + size
        elif tag == "D":
            (size,) = struct.unpack_from("<I", data, at)
            at += 4 + size
        else:
            sys.exit("damaged recording at byte %d" % (at - 1))


if __name__ == "__main__":
    main(sys.argv[1])
