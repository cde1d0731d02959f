"""Screenshots as the tests compare them: read through imagemagick, and cut
into blocks whose mean colours two renderings of a window share."""

import subprocess


def read_ppm(path):
    """An image as (width, height, bytes of RGB), through imagemagick."""
    data = subprocess.run(["convert", str(path), "-depth", "8", "ppm:-"], check=True,
                          capture_output=True, timeout=20).stdout
    parts = data.split(maxsplit=4)
    if parts[0] != b"P6":
        raise RuntimeError(f"{path} did not convert to a PPM")
    return int(parts[1]), int(parts[2]), parts[4]


def block_colours(image, block):
    """The mean colour of each block x block square, by its top left corner."""
    width, height, pixels = image
    means = {}
    for by in range(0, height - block + 1, block):
        for bx in range(0, width - block + 1, block):
            sums = [0, 0, 0]
            for y in range(by, by + block):
                row = (y * width + bx) * 3
                for x in range(block):
                    for c in range(3):
                        sums[c] += pixels[row + x * 3 + c]
            means[(bx, by)] = tuple(s // (block * block) for s in sums)
    return means
