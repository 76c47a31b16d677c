#!/usr/bin/env python3
"""What the LCD of the emulator's window shows, read from the screen of an
Xvfb started with -fbdir (the screen as an XWD file that the server keeps
up to date).

  lcd_state.py state FB WIDTH HEIGHT X Y
      prints "lit N" (N dark pixels in the LCD window) or "blank"
  lcd_state.py wait-lit FB WIDTH HEIGHT X Y START_NS TIMEOUT_S
      waits until the LCD shows something; prints the ms since START_NS
      (a CLOCK_REALTIME reading in ns, as date +%s%N gives), or "timeout"

WIDTH x HEIGHT at X, Y is the window's client area; the LCD window is the
faceplate's (80, 375, 770, 312) scaled by HEIGHT / 2039.
"""
import struct
import sys
import time


def lcd_rect(width, height, x, y):
    ratio = height / 2039.0

    def scaled(v):
        return int(v * ratio + 0.5)

    # A margin of two pixels inside the edges, clear of the faceplate.
    return (x + scaled(80) + 2, y + scaled(375) + 2, scaled(770) - 4, scaled(312) - 4)


def dark_pixels(path, rect):
    with open(path, "rb") as f:
        head = f.read(100)
        fields = struct.unpack(">25I", head)
        header_size, bpp, bytes_per_line, ncolors = fields[0], fields[11], fields[12], fields[19]
        byte_order = fields[7]
        if bpp != 32:
            raise SystemExit("lcd_state: %d bits per pixel, 32 expected" % bpp)
        data_start = header_size + 12 * ncolors
        left, top, w, h = rect
        dark = 0
        for row in range(top, top + h):
            f.seek(data_start + row * bytes_per_line + 4 * left)
            line = f.read(4 * w)
            fmt = ("<" if byte_order == 0 else ">") + "%dI" % (len(line) // 4)
            for p in struct.unpack(fmt, line):
                if ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 384:
                    dark += 1
        return dark


def main(argv):
    mode, path = argv[1], argv[2]
    width, height, x, y = (int(v) for v in argv[3:7])
    rect = lcd_rect(width, height, x, y)
    if mode == "state":
        n = dark_pixels(path, rect)
        print("lit %d" % n if n else "blank")
        return 0
    if mode == "wait-lit":
        start_ns, timeout = int(argv[7]), float(argv[8])
        while time.time_ns() - start_ns < timeout * 1e9:
            try:
                if dark_pixels(path, rect):
                    print("%.0f" % ((time.time_ns() - start_ns) / 1e6))
                    return 0
            except (OSError, struct.error):
                pass
            time.sleep(0.002)
        print("timeout")
        return 1
    raise SystemExit("lcd_state: unknown mode " + mode)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
