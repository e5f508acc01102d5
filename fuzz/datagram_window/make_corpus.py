#!/usr/bin/env python3
# Writes the seed corpus and dictionary of orvel_fuzz_datagram_window (input
# format at the top of datagram_window_fuzz.cpp). Run from this folder.
import struct

APP, BOOT, LOOP = 0, 1, 2


def rec(tag, data, real=None):
    n = len(data) if real is None else real
    head = bytes([tag]) + (bytes([n]) if n < 255 else b'\xff' + struct.pack('<H', n))
    return head + data[:256]


def reply(ip, flag=1, mac=(0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e), mask=(255, 255, 255, 0), gw=(10, 0, 0, 254), can=28,
          size=104):
    r = bytearray(max(size, 24))
    r[0] = 0xAB
    r[1:7] = bytes(mac)
    r[7:11] = bytes(reversed(mask))
    r[11:15] = bytes(reversed(gw))
    r[15] = can
    r[16] = flag
    r[20:24] = bytes(reversed(ip))
    return bytes(r[:size])


def frame(message):
    out = bytearray([1])
    for b in message:
        out += bytes([0x1a, b + 0x40]) if b in (1, 3, 0x1a) else bytes([b])
    return bytes(out + b'\x03')


def announce(ip, extra=b''):
    return frame(bytes([0x11, 0]) + bytes(reversed(ip)) + extra)


seeds = {
    'reply_settings': rec(BOOT | LOOP, reply((10, 0, 0, 1))),
    'reply_shortest': rec(BOOT, reply((192, 168, 1, 20), size=24)),
    'reply_application_flag': rec(BOOT, reply((10, 0, 0, 2), flag=0)),
    'reply_other_flag_unknown_speed': rec(BOOT, reply((10, 0, 0, 3), flag=7, can=99)),
    'announce': rec(APP | LOOP, announce((10, 0, 0, 5))),
    'announce_escaped_address': rec(APP, announce((1, 3, 26, 1))),
    'same_device_both_ports': rec(APP, announce((10, 0, 0, 5))) + rec(BOOT, reply((10, 0, 0, 5)))
    + rec(APP | LOOP, announce((10, 0, 0, 5))),
    'mixed_batches': rec(BOOT, reply((10, 0, 0, 9), mac=(1, 2, 3, 4, 5, 6), can=26)) + rec(APP, announce((10, 0, 0, 10)))
    + rec(BOOT | LOOP, reply((10, 0, 0, 11), flag=0)) + rec(APP, announce((10, 0, 0, 12)))
    + rec(BOOT, reply((255, 255, 255, 255), mac=(255,) * 6, can=30)) + rec(APP, announce((0, 0, 0, 0))),
    'frame_split_over_datagrams': rec(APP, b'\x01\x11\x00\x05\x00') + rec(APP, b'\x01\x11\x00\x07\x00\x00\x0a\x03'),
    'stray_start_in_datagram': rec(APP, b'\x01\x11\x01\x01\x22\x00\x01\x02\x03\x0a\x03'),
    'open_escape_then_frame': rec(APP, b'\x01\x11\x00\x1a') + rec(APP, announce((10, 1, 1, 1))),
    'oversized_both_ports': rec(BOOT, reply((10, 0, 0, 20), size=300)) + rec(APP, announce((10, 0, 0, 21)) + bytes(300))
    + rec(BOOT, reply((10, 0, 0, 22)), real=65507) + rec(APP, announce((10, 0, 0, 23))),
    'bad_sizes': b''.join(rec(BOOT, reply((10, 0, 0, 30), size=n)) for n in (0, 1, 2, 23, 257))
    + b''.join(rec(APP, bytes([1, 0x11])[:n] + bytes(max(0, n - 2))) for n in (0, 1, 2, 3)),
    'order_of_lines': rec(APP, announce((9, 0, 0, 1))) + rec(APP, announce((10, 0, 0, 1)))
    + rec(APP, announce((100, 0, 0, 1))) + rec(BOOT, reply((2, 0, 0, 1))),
}
for name, data in seeds.items():
    with open('corpus/' + name, 'wb') as f:
        f.write(data)
with open('datagram_window.dict', 'w') as f:
    f.write('start_announce="\\x01\\x11"\nend="\\x03"\nescape="\\x1a"\nescaped_start="\\x1aA"\n'
            'escaped_end="\\x1aC"\nopcode="\\xab"\nlargest_length="\\xff\\xe3\\xff"\n')
