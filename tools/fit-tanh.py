#!/usr/bin/env python3
"""Fits the rational function behind fastTanh and reports its float error.

fastTanh computes h = tanh(x/2) as h = x/2 + x*t*N(t)/Q(t), t = x*x, then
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


def fit():
    x = np.concatenate([np.linspace(1e-4, LIMIT, 20000), np.geomspace(1e-4, 1, 2000)])
    x.sort()
    t = x * x
    target = np.tanh(x / 2) / x  # P(t)/Q(t), with P(0) = 1/2 and Q(0) = 1
    weights = np.ones_like(x)
    best = None
    for _ in range(300):
        columns = [t**i for i in range(1, P_DEGREE + 1)] + [-target * t**j for j in range(1, Q_DEGREE + 1)]
        a = np.stack(columns, 1) * (weights / target)[:, None]
        b = -(0.5 - target) * weights / target
        scale = np.abs(a).max(0)
        solution = np.linalg.lstsq(a / scale, b, rcond=None)[0] / scale
        p = np.concatenate([[0.5], solution[:P_DEGREE]])
        q = np.concatenate([[1.0], solution[P_DEGREE:]])
        error = (np.polyval(p[::-1], t) / np.polyval(q[::-1], t) - target) / target
        worst = np.abs(error).max()
        if best is None or worst < best[0]:
            best = (worst, p, q)
        weights = weights * (np.abs(error) / worst + 1e-3)
        weights /= weights.max()
    return best


def estrin(c, t, t2):
    """c0 + c1 t + c2 t^2 + c3 t^3 grouped as fastTanh groups it."""
    return (c[3] * t + c[2]) * t2 + (c[1] * t + c[0])


def main():
    worst, p, q = fit()
    q_padded = np.concatenate([q, np.zeros(len(p) - len(q))])
    n = ((p - 0.5 * q_padded)[1:]).astype(np.float32)
    q = q.astype(np.float32)
    print(f"relative error of the rational: {worst:.3g}")
    print("N:", ", ".join(f"{v:.9g}f" for v in n))
    print("Q:", ", ".join(f"{v:.9g}f" for v in q[1:]))

    f32 = np.float32
    xs = np.concatenate([np.linspace(0, 12, 1200001), np.geomspace(1e-8, 1, 200001)]).astype(f32)
    x = np.minimum(xs, f32(CLAMP))
    t = x * x
    t2 = t * t
    h = f32(0.5) * x + x * t * estrin(n, t, t2) / estrin(q, t, t2)
    hh = h + h
    y = hh - hh * (h * h) / (f32(1) + h * h)
    reference = np.tanh(xs.astype(np.float64)).astype(f32)
    ulps = np.abs(y.view(np.int32).astype(np.int64) - reference.view(np.int32).astype(np.int64))
    for low, high in [(0, 0.01), (0.01, 1), (1, 4), (4, 12)]:
        inside = (xs >= low) & (xs < high)
        print(f"|x| in [{low}, {high}): max {ulps[inside].max()} ulp, mean {ulps[inside].mean():.3f} ulp")


if __name__ == "__main__":
    main()
