#!/usr/bin/env python3
"""Writes firmware/calc/calctab.s: the physical constants (CODATA 2018), the
unit conversions (exact definitions), the names of the tokens that type
them and of the hyperbolic functions, and the pages of the OPTN, CONST and
CONV lists.

    python3 tools/calctables/calctables.py > firmware/calc/calctab.s

Values are worked out with Python's decimal module at 50 digits and stored
rounded half away from zero to the library's 16 digits.
"""
from decimal import Decimal as D, getcontext, ROUND_HALF_UP

getcontext().prec = 50

# pi to 50 digits (for the parsec and the radiation constants).
PI = D("3.14159265358979323846264338327950288419716939937510")

h = D("6.62607015e-34")
c = D(299792458)
e = D("1.602176634e-19")
NA = D("6.02214076e23")
k = D("1.380649e-23")
R = NA * k

# The 40 constants: the symbol, what it is, the value (CODATA 2018; exact
# ones from the defining constants).
CONSTANTS = [
    ("c", "speed of light in vacuum", c),
    ("h", "Planck constant", h),
    ("ħ", "reduced Planck constant", h / (2 * PI)),
    ("G", "Newtonian constant of gravitation", D("6.67430e-11")),
    ("μ0", "vacuum magnetic permeability", D("1.25663706212e-6")),
    ("ε0", "vacuum electric permittivity", D("8.8541878128e-12")),
    ("Z0", "characteristic impedance of vacuum", D("376.730313668")),
    ("e", "elementary charge", e),
    ("Φ0", "magnetic flux quantum", h / (2 * e)),
    ("G0", "conductance quantum", 2 * e * e / h),
    ("μB", "Bohr magneton", D("9.2740100783e-24")),
    ("μN", "nuclear magneton", D("5.0507837461e-27")),
    ("α", "fine-structure constant", D("7.2973525693e-3")),
    ("R∞", "Rydberg constant", D("10973731.568160")),
    ("a0", "Bohr radius", D("5.29177210903e-11")),
    ("re", "classical electron radius", D("2.8179403262e-15")),
    ("λc", "Compton wavelength", D("2.42631023867e-12")),
    ("me", "electron mass", D("9.1093837015e-31")),
    ("mp", "proton mass", D("1.67262192369e-27")),
    ("mn", "neutron mass", D("1.67492749804e-27")),
    ("mμ", "muon mass", D("1.883531627e-28")),
    ("u", "atomic mass constant", D("1.66053906660e-27")),
    ("μe", "electron magnetic moment", D("-9.2847647043e-24")),
    ("μp", "proton magnetic moment", D("1.41060679736e-26")),
    ("μn", "neutron magnetic moment", D("-9.6623651e-27")),
    ("μμ", "muon magnetic moment", D("-4.49044830e-26")),
    ("γp", "proton gyromagnetic ratio", D("2.6752218744e8")),
    ("λcp", "proton Compton wavelength", D("1.32140985539e-15")),
    ("λcn", "neutron Compton wavelength", D("1.31959090581e-15")),
    ("NA", "Avogadro constant", NA),
    ("k", "Boltzmann constant", k),
    ("F", "Faraday constant", NA * e),
    ("R", "molar gas constant", R),
    ("Vm", "molar volume of an ideal gas (273.15 K, 100 kPa)", R * D("273.15") / D(100000)),
    ("σ", "Stefan-Boltzmann constant", 2 * PI ** 5 * k ** 4 / (15 * h ** 3 * c * c)),
    ("c1", "first radiation constant", 2 * PI * h * c * c),
    ("c2", "second radiation constant", h * c / k),
    ("g", "standard acceleration of gravity", D("9.80665")),
    ("atm", "standard atmosphere (Pa)", D(101325)),
    ("T0", "0 degrees Celsius (K)", D("273.15")),
]

# The conversions in pairs: a to b multiplies by the factor, b to a divides
# by it; the temperatures are kinds of their own.
LBF = D("0.45359237") * D("9.80665")
PAIRS = [
    ("in", "cm", D("2.54")),
    ("ft", "m", D("0.3048")),
    ("yd", "m", D("0.9144")),
    ("mile", "km", D("1.609344")),
    ("n mile", "m", D(1852)),
    ("acre", "m²", D("4046.8564224")),
    ("gal(US)", "L", D("3.785411784")),
    ("gal(UK)", "L", D("4.54609")),
    ("pc", "km", D(648000) / PI * D(149597870700) / 1000),
    ("km/h", "m/s", 1 / D("3.6")),
    ("oz", "g", D("28.349523125")),
    ("lb", "kg", D("0.45359237")),
    ("atm", "Pa", D(101325)),
    ("mmHg", "Pa", D("133.322387415")),
    ("hp", "kW", 550 * D("0.3048") * LBF / 1000),
    ("kgf/cm²", "Pa", D("98066.5")),
    ("kgf·m", "J", D("9.80665")),
    ("lbf/in²", "kPa", LBF / (D("0.0254") ** 2) / 1000),
]
CV_MUL, CV_DIV, CV_FTOC, CV_CTOF = 0, 1, 2, 3
CONVERSIONS = []
for a, b, f in PAIRS:
    if a == "km/h":  # stored as the divisor 3.6 and its product
        CONVERSIONS.append((a + "▸" + b, CV_DIV, D("3.6")))
        CONVERSIONS.append((b + "▸" + a, CV_MUL, D("3.6")))
        continue
    CONVERSIONS.append((a + "▸" + b, CV_MUL, f))
    CONVERSIONS.append((b + "▸" + a, CV_DIV, f))
CONVERSIONS.append(("°F▸°C", CV_FTOC, D("1.8")))
CONVERSIONS.append(("°C▸°F", CV_CTOF, D("1.8")))
CONVERSIONS.append(("J▸cal", CV_DIV, D("4.184")))
CONVERSIONS.append(("cal▸J", CV_MUL, D("4.184")))
assert len(CONSTANTS) == 40 and len(CONVERSIONS) == 40

FUNCTIONS = ["sinh(", "cosh(", "tanh(", "sinh⁻¹(", "cosh⁻¹(", "tanh⁻¹(", "Abs("]

# The calculator's own characters (font.s).
CHARS = {
    "⁻¹": 0x05, "²": 0x04, "³": 0x08, "°": 0x0D, "▸": 0x11, "μ": 0x12, "ħ": 0x13,
    "ε": 0x14, "Φ": 0x15, "α": 0x16, "λ": 0x17, "γ": 0x18, "σ": 0x19, "∞": 0x1A,
    "∫": 0x1B, "Σ": 0x1C, "·": 0x1D, "θ": 0x0C, "∠": 0x1F,
}


def codes(text):
    out = []
    i = 0
    while i < len(text):
        if text[i:i + 2] in CHARS:
            out.append(CHARS[text[i:i + 2]])
            i += 2
        elif text[i] in CHARS:
            out.append(CHARS[text[i]])
            i += 1
        else:
            assert 0x20 <= ord(text[i]) < 0x7F, text
            out.append(ord(text[i]))
            i += 1
    return out


def number(v):
    """The library's 10 bytes of v, rounded half away from zero to 16 digits."""
    if v == 0:
        return [0] * 10
    sign = 0x80 if v < 0 else 0
    v = abs(v)
    exp = v.adjusted()
    digits = (v.scaleb(15 - exp)).quantize(D(1), rounding=ROUND_HALF_UP)
    if digits >= D(10) ** 16:
        exp += 1
        digits = (v.scaleb(15 - exp)).quantize(D(1), rounding=ROUND_HALF_UP)
    s = str(int(digits))
    assert len(s) == 16 and -99 <= exp <= 99
    return [sign, 128 + exp] + [int(s[2 * i]) << 4 | int(s[2 * i + 1]) for i in range(8)]


def db(values):
    return "        .db " + ", ".join("0x%02X" % v for v in values)


def row16(values):
    assert len(values) <= 16
    return db(values + [0] * (16 - len(values)))


def page_text(entries, width=16):
    """Rows of two entries "nn:name", '|' between rows."""
    rows = []
    for i in range(0, len(entries), 2):
        left = codes(entries[i])
        left += [0x20] * (width - len(left))
        right = codes(entries[i + 1]) if i + 1 < len(entries) else []
        rows.append(left + right)
    out = []
    for r in rows:
        out += r + [ord("|")]
    out[-1] = 0
    return out


print("""; KV-9 Ultra firmware: the tables of the constants, the conversions, the
; names of their tokens and the pages of the OPTN, CONST and CONV lists.
;
; Generated by tools/calctables/calctables.py (python3
; tools/calctables/calctables.py > firmware/calc/calctab.s); do not edit.
; Each table has 16-byte records on a 1024-word boundary, so a record's
; byte address is the table's with the index x 16 in its low 11 bits.
""")
print("        .align 1024")
print("; xt_values: record k - 1 of constant k: its 10-byte value.")
print("xt_values:")
for i, (sym, what, v) in enumerate(CONSTANTS):
    print(row16(number(v)) + "  ; %02d %s: %s" % (i + 1, sym, what))
print("; xt_convs: record k - 1 of conversion k: its kind (0 x factor, 1 / factor,")
print("; 2 (x - 32) / factor, 3 x factor + 32), then the 10-byte factor.")
print("        .align 1024")
print("xt_convs:")
for i, (name, kind, f) in enumerate(CONVERSIONS):
    print(row16([kind] + number(f)) + "  ; %02d %s" % (i + 1, name))
print("        .align 1024")
print("; xt_names: the names of tokens 0x60..0x7F (constants 1..32), then of")
print("; 0xAF.. (the OPTN functions, the conversions, constants 33..40, the")
print("; calculus' functions, the Complex mode's functions): 16 bytes,")
print("; NUL-terminated.")
print("xt_names:")
names = [sym for sym, _, _ in CONSTANTS[:32]]
names += FUNCTIONS + [n for n, _, _ in CONVERSIONS] + [sym for sym, _, _ in CONSTANTS[32:]]
names += ["Σ(", "d/dx(", "∫("]
COMPLEX_FUNCTIONS = ["arg(", "Conjg(", "Re(", "Im("]  # 0xE9..0xEC, the Complex mode's
names += COMPLEX_FUNCTIONS
for i, n in enumerate(names):
    print(row16(codes(n) + [0]) + "  ; %s" % n)
print("; The pages of the lists ('|' starts a row).")
print("xt_optn_page:")
fn = ["%d:%s" % (i + 1, f.rstrip("(")) for i, f in enumerate(FUNCTIONS)]
rows = [fn[0:3], fn[3:6], fn[6:7]]
text = []
for r in rows:
    for j, t in enumerate(r):
        cs = codes(t)
        text += cs + ([0x20] * (11 - len(cs)) if j < len(r) - 1 else [])
    text.append(ord("|"))
text[-1] = 0
print(db(text))
print("; The Complex mode's OPTN page.")
print("xt_optn_cx_page:")
fn = ["%d:%s" % (i + 1, f.rstrip("(")) for i, f in
      enumerate(COMPLEX_FUNCTIONS[0:2] + ["Abs("] + COMPLEX_FUNCTIONS[2:4] + ["▸r∠θ", "▸a+bi"])]
rows = [fn[0:3], fn[3:6], fn[6:7]]
text = []
for r in rows:
    for j, t in enumerate(r):
        cs = codes(t)
        text += cs + ([0x20] * (11 - len(cs)) if j < len(r) - 1 else [])
    text.append(ord("|"))
text[-1] = 0
print(db(text))
for label, items in (("xt_const_page", [s for s, _, _ in CONSTANTS]),
                     ("xt_conv_page", [n for n, _, _ in CONVERSIONS])):
    for p in range(5):
        print("%s%d:" % (label, p))
        print(db(page_text(["%02d:%s" % (8 * p + j + 1, items[8 * p + j]) for j in range(8)])))
