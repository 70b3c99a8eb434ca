"""The program's ball: an anti-aliased disc with a cyan radial gradient on a
transparent background. Drawn here so the window icon, the tray icon and the
icon files all come from one picture."""

# Gradient stops (position, RGB), the same colours as the offline page's logo.
STOPS = (
    (0.0, (0x22, 0xD3, 0xEE)),
    (0.55, (0x06, 0xB6, 0xD4)),
    (1.0, (0x0E, 0x74, 0x90)),
)

SUPERSAMPLE = 4


def _gradient(t):
    t = min(max(t, 0.0), 1.0)
    for (p0, c0), (p1, c1) in zip(STOPS, STOPS[1:]):
        if t <= p1:
            f = (t - p0) / (p1 - p0)
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return STOPS[-1][1]


def draw_ball(size):
    """Returns size*size*4 bytes of straight (not premultiplied) RGBA, rows top down."""
    if size <= 0:
        raise ValueError("size must be positive")
    centre = size / 2.0
    radius = size * 15.0 / 32.0
    # The light comes from the upper left, like the page's logo (30 % 30 %).
    fx = fy = size * 0.34
    reach = ((centre - fx) ** 2 + (centre - fy) ** 2) ** 0.5 + radius
    n = SUPERSAMPLE
    out = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            covered = 0
            acc = [0.0, 0.0, 0.0]
            for sy in range(n):
                py = y + (sy + 0.5) / n
                for sx in range(n):
                    px = x + (sx + 0.5) / n
                    if (px - centre) ** 2 + (py - centre) ** 2 > radius * radius:
                        continue
                    covered += 1
                    t = ((px - fx) ** 2 + (py - fy) ** 2) ** 0.5 / reach
                    c = _gradient(t)
                    for i in range(3):
                        acc[i] += c[i]
            i = (y * size + x) * 4
            if covered:
                for k in range(3):
                    out[i + k] = int(round(acc[k] / covered))
                out[i + 3] = int(round(255.0 * covered / (n * n)))
    return bytes(out)
