#!/usr/bin/env python3
"""Writes a 16-bit PCM WAV file of generated music-like audio: a slow chord progression with a
little noise, different in each channel, faded in and out.

usage: make_wav.py OUTPUT [SECONDS] [RATE] [CHANNELS] [BITS]
       (defaults: 3 s, 44100 Hz, 2 channels, 16 bits; BITS 8 writes unsigned 8-bit samples)

Long files repeat a ten-second block, so even hours of audio are written in seconds."""
import math
import random
import struct
import sys

BLOCK_SECONDS = 10
CHORDS = [(220.00, 277.18, 329.63), (196.00, 246.94, 293.66),
          (174.61, 220.00, 261.63), (164.81, 207.65, 246.94)]


def block(rate, channels, frames):
    """Interleaved 16-bit samples of one block, as bytes."""
    rng = random.Random(7)
    out = bytearray()
    chord_frames = max(1, rate // 2)
    for i in range(frames):
        chord = CHORDS[(i // chord_frames) % len(CHORDS)]
        t = i / rate
        for c in range(channels):
            detune = 1.0 + 0.003 * c
            value = sum(math.sin(2 * math.pi * f * detune * t) for f in chord) / 3
            value = 0.45 * value + 0.03 * (rng.random() - 0.5)
            out += struct.pack('<h', int(value * 32767))
    return bytes(out)


def fade(data, channels, fade_frames):
    """Fades the first and last fade_frames frames in and out."""
    samples = bytearray(data)
    total = len(samples) // (2 * channels)
    fade_frames = min(fade_frames, total // 2)
    for i in range(fade_frames):
        gain = i / fade_frames
        for frame in (i, total - 1 - i):
            for c in range(channels):
                at = 2 * (frame * channels + c)
                (value,) = struct.unpack_from('<h', samples, at)
                struct.pack_into('<h', samples, at, int(value * gain))
    return bytes(samples)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    rate = int(sys.argv[3]) if len(sys.argv) > 3 else 44100
    channels = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    bits = int(sys.argv[5]) if len(sys.argv) > 5 else 16
    frames = int(seconds * rate)
    unit = block(rate, channels, min(frames, BLOCK_SECONDS * rate))
    data = unit * (frames // (len(unit) // (2 * channels)))
    data += unit[:2 * channels * frames - len(data)]
    data = fade(data, channels, rate // 10)
    if bits == 8:
        data = bytes((value >> 8) + 128 for (value,) in struct.iter_unpack('<h', data))
    size = bits // 8
    header = struct.pack('<4sI4s4sIHHIIHH4sI', b'RIFF', 36 + len(data), b'WAVE', b'fmt ', 16,
                         1, channels, rate, rate * channels * size, channels * size, bits,
                         b'data', len(data))
    with open(path, 'wb') as out:
        out.write(header)
        out.write(data)


if __name__ == '__main__':
    main()
