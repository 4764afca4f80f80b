#!/usr/bin/env python3
"""Fits the rational functions behind fastTanh and reports their float error.

Where every lane is below 1 in magnitude, fastTanh computes tanh x = x +
x*t*S(t)/R(t), t = x*x, with S of degree one and R of degree two (R(0) = 1),
fitted near-minimax for the error relative to tanh on 0 < x < 1.

Elsewhere generalTanh computes h = tanh(x/2) as h = x/2 + x*t*N(t)/Q(t), then
tanh x = 2h - 2h * h^2 / (1 + h^2). N has four and Q three free coefficients
(Q(0) = 1). The fit is a near-minimax relative fit of tanh(x/2)/x on
0 < x <= 9.02 (beyond which tanh rounds to 1 in float); fastTanh clamps its
argument at 9.5, where the formula gives exactly 1, by least squares with
Lawson reweighting. Needs numpy (Debian: python3-numpy).

    tools/fit-tanh.py
"""
import numpy as np

LIMIT = 9.02  # tanh rounds to 1 in float from here
CLAMP = 9.5  # fastTanh's argument limit, where the formula gives exactly 1
P_DEGREE, Q_DEGREE = 4, 3


def lawson(t, target, scale, fixed, powers, q_degree, iterations):
    """Near-minimax N(t)/Q(t) for target, in the error times scale, where
    N(t) = fixed + the sum of c_i t^i over powers and Q(t) = 1 + q_1 t + ...
    + q_(q_degree) t^q_degree: least squares with Lawson reweighting.
    Returns the worst error and N's and Q's coefficients from degree 0."""
    weights = np.ones_like(t)
    best = None
    for _ in range(iterations):
        columns = [t**i for i in powers] + [-target * t**j for j in range(1, q_degree + 1)]
        a = np.stack(columns, 1) * (weights * scale)[:, None]
        b = (target - fixed) * weights * scale
        size = np.abs(a).max(0)
        solution = np.linalg.lstsq(a / size, b, rcond=None)[0] / size
        n = np.zeros(max(powers) + 1)
        n[0] = fixed
        n[list(powers)] += solution[: len(powers)]
        q = np.concatenate([[1.0], solution[len(powers) :]])
        error = (np.polyval(n[::-1], t) / np.polyval(q[::-1], t) - target) * scale
        worst = np.abs(error).max()
        if best is None or worst < best[0]:
            best = (worst, n, q)
        weights = weights * (np.abs(error) / worst + 1e-3)
        weights /= weights.max()
    return best


def fit():
    """P and Q for h = tanh(x/2) = x P(t) / Q(t), P(0) = 1/2, on 0 < x <= LIMIT."""
    x = np.concatenate([np.linspace(1e-4, LIMIT, 20000), np.geomspace(1e-4, 1, 2000)])
    x.sort()
    t = x * x
    target = np.tanh(x / 2) / x
    return lawson(t, target, 1 / target, 0.5, range(1, P_DEGREE + 1), Q_DEGREE, 300)


def fit_small():
    """S and R for tanh x = x + x t S(t) / R(t) on 0 < x < 1."""
    x = np.concatenate([np.linspace(1e-3, 1.0, 30000), np.geomspace(1e-3, 1.0, 3000)])
    x.sort()
    t = x * x
    target = (np.tanh(x) / x - 1) / t
    # Turns an error in S/R into one relative to tanh.
    scale = x * t / np.tanh(x)
    return lawson(t, target, scale, 0.0, range(0, 2), 2, 400)


def report(xs, y, ranges):
    reference = np.tanh(xs.astype(np.float64)).astype(np.float32)
    ulps = np.abs(y.view(np.int32).astype(np.int64) - reference.view(np.int32).astype(np.int64))
    for low, high in ranges:
        inside = (xs >= low) & (xs < high)
        print(f"|x| in [{low}, {high}): max {ulps[inside].max()} ulp, mean {ulps[inside].mean():.3f} ulp")


def estrin(c, t, t2):
    """c0 + c1 t + c2 t^2 + c3 t^3 grouped as fastTanh groups it."""
    return (c[3] * t + c[2]) * t2 + (c[1] * t + c[0])


def main():
    f32 = np.float32
    worst, small_s, small_r = fit_small()
    small_s, small_r = small_s.astype(f32), small_r.astype(f32)
    print(f"below 1: relative error of the rational: {worst:.3g}")
    print("S:", ", ".join(f"{v:.9g}f" for v in small_s))
    print("R:", ", ".join(f"{v:.9g}f" for v in small_r[1:]))
    xs = np.concatenate([np.linspace(0, 1, 1000001, endpoint=False), np.geomspace(1e-8, 1, 200001)[:-1]]).astype(f32)
    t = xs * xs
    s = small_s[1] * t + small_s[0]
    r = (small_r[2] * t) * t + (small_r[1] * t + f32(1))
    report(xs, xs + xs * t * s / r, [(0, 0.01), (0.01, 1)])

    worst, p, q = fit()
    q_padded = np.concatenate([q, np.zeros(len(p) - len(q))])
    n = ((p - 0.5 * q_padded)[1:]).astype(np.float32)
    q = q.astype(np.float32)
    print(f"elsewhere: relative error of the rational: {worst:.3g}")
    print("N:", ", ".join(f"{v:.9g}f" for v in n))
    print("Q:", ", ".join(f"{v:.9g}f" for v in q[1:]))

    xs = np.concatenate([np.linspace(0, 12, 1200001), np.geomspace(1e-8, 1, 200001)]).astype(f32)
    x = np.minimum(xs, f32(CLAMP))
    t = x * x
    t2 = t * t
    h = f32(0.5) * x + x * t * estrin(n, t, t2) / estrin(q, t, t2)
    hh = h + h
    report(xs, hh - hh * (h * h) / (f32(1) + h * h), [(0, 0.01), (0.01, 1), (1, 4), (4, 12)])


if __name__ == "__main__":
    main()
