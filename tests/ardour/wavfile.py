"""Reads and writes the 32-bit float WAV files the Ardour tests exchange."""

import struct

WAVE_FORMAT_IEEE_FLOAT = 3
WAVE_FORMAT_EXTENSIBLE = 0xFFFE


def read(path):
    """Returns (rate, channels) with one list of floats per channel."""
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    rate = channel_count = None
    offset = 12
    while offset + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, offset)
        body = offset + 8
        if chunk == b"fmt ":
            tag, channel_count, rate = struct.unpack_from("<HHI", data, body)
            bits = struct.unpack_from("<H", data, body + 14)[0]
            if tag == WAVE_FORMAT_EXTENSIBLE:
                tag = struct.unpack_from("<H", data, body + 24)[0]
            if tag != WAVE_FORMAT_IEEE_FLOAT or bits != 32:
                raise ValueError(f"{path}: not 32-bit float")
        elif chunk == b"data":
            if channel_count is None:
                raise ValueError(f"{path}: data before format")
            frames = size // (4 * channel_count)
            samples = struct.unpack_from(f"<{frames * channel_count}f", data, body)
            return rate, [list(samples[c::channel_count]) for c in range(channel_count)]
        offset = body + size + (size & 1)
    raise ValueError(f"{path}: no audio data")


def write(path, rate, channels):
    frames = len(channels[0])
    interleaved = [channels[c][i] for i in range(frames) for c in range(len(channels))]
    body = struct.pack(f"<{len(interleaved)}f", *interleaved)
    fmt = struct.pack("<HHIIHH", WAVE_FORMAT_IEEE_FLOAT, len(channels), rate, rate * 4 * len(channels),
                      4 * len(channels), 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(body)) + body)
