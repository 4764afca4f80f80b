// Writes the editor artwork (../../assets/*.svg) for Talvorine - Flux Crest.
//
// Run:  cd tools/artwork && npm ci && node make-artwork.mjs
//
// The output is parsed at run time by juce::Drawable, whose SVG reader is
// small: only basic shapes and paths, opaque #RRGGBB colours, no <text>, no
// <use>, no styles. So every caption is turned into glyph outlines here, with
// Nunito Bold, and the font never ships with the plug-in.
//
// Control positions below are the editor's layout (1024 x 432). The main
// panel artwork is 1024 x 437 and is stretched onto that area, so layout y
// values are scaled by 437/432 before use. The generator refuses to write
// anything if a caption lands under a control or on another caption.

import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import opentype from 'opentype.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const assets = path.resolve(here, '../../assets');

const font = opentype.loadSync(require.resolve('@expo-google-fonts/nunito/700Bold/Nunito_700Bold.ttf'));
const capRatio = font.tables.os2.sCapHeight / font.unitsPerEm;

const C = {
  green: '#395828',
  orange: '#FFB82A',
  gold: '#BF9543',
  edge: '#595959',
  light: '#D4D4D4',
  white: '#FFFFFF',
  logo: '#A3A3A3',
  black: '#000000',
};

// ---------------------------------------------------------------------------
// Number and path formatting: 2 decimals, no exponent, no "-0", every number
// separated by a space or a command letter so no parser has to guess.

function n(v) {
  let s = (Math.round(v * 100) / 100).toFixed(2);
  s = s.replace(/\.?0+$/, '');
  return s === '-0' ? '0' : s;
}

function pathData(commands) {
  const out = [];
  let cx = NaN, cy = NaN;
  for (const c of commands) {
    switch (c.type) {
      case 'M': out.push(`M${n(c.x)} ${n(c.y)}`); break;
      case 'L':
        if (n(c.x) === n(cx) && n(c.y) === n(cy)) continue; // zero-length joins from the font
        out.push(`L${n(c.x)} ${n(c.y)}`); break;
      case 'Q': out.push(`Q${n(c.x1)} ${n(c.y1)} ${n(c.x)} ${n(c.y)}`); break;
      case 'C': out.push(`C${n(c.x1)} ${n(c.y1)} ${n(c.x2)} ${n(c.y2)} ${n(c.x)} ${n(c.y)}`); break;
      case 'Z': out.push('Z'); break;
      default: throw new Error(`unknown path command ${c.type}`);
    }
    if (c.type !== 'Z') { cx = c.x; cy = c.y; }
  }
  return out.join('');
}

// ---------------------------------------------------------------------------
// Text as outlines.

// Lays out `str` with its baseline at y. `cap` is the cap height in user units;
// `tracking` is extra space between letters in em. `anchor` picks which part
// of the ink lands on x: its left edge, centre or right edge.
function textShape(str, { x, y, cap, anchor = 'middle', tracking = 0.06 }) {
  const size = cap / capRatio;
  const scale = size / font.unitsPerEm;
  const glyphs = font.stringToGlyphs(str);
  const commands = [];
  let pen = 0;
  glyphs.forEach((g, i) => {
    commands.push(...g.getPath(pen, 0, size).commands);
    pen += g.advanceWidth * scale;
    if (i + 1 < glyphs.length) pen += font.getKerningValue(g, glyphs[i + 1]) * scale + tracking * size;
  });
  const ink = bounds(commands);
  const dx = anchor === 'start' ? x - ink.x1 : anchor === 'end' ? x - ink.x2 : x - (ink.x1 + ink.x2) / 2;
  const moved = commands.map((c) => {
    const m = { ...c };
    for (const k of ['x', 'x1', 'x2']) if (k in m) m[k] += dx;
    for (const k of ['y', 'y1', 'y2']) if (k in m) m[k] += y;
    return m;
  });
  return { d: pathData(moved), box: bounds(moved), text: str };
}

function bounds(commands) {
  const p = new opentype.Path();
  p.commands = commands;
  const b = p.getBoundingBox();
  return { x1: b.x1, y1: b.y1, x2: b.x2, y2: b.y2 };
}

// ---------------------------------------------------------------------------
// Overlap checks, so a layout change cannot silently bury a caption.

const problems = [];

function rectsOverlap(a, b, gap = 0) {
  return a.x1 < b.x2 + gap && b.x1 < a.x2 + gap && a.y1 < b.y2 + gap && b.y1 < a.y2 + gap;
}

function rectHitsCircle(r, c, gap = 0) {
  const qx = Math.max(r.x1, Math.min(c.cx, r.x2));
  const qy = Math.max(r.y1, Math.min(c.cy, r.y2));
  return Math.hypot(qx - c.cx, qy - c.cy) < c.r + gap;
}

const boxText = (b) => [b.x1, b.y1, b.x2, b.y2].map(n).join(',');

function checkLayout(file, captions, controls, frame) {
  for (let i = 0; i < captions.length; i++) {
    const a = captions[i];
    if (a.box.x1 < frame.x1 || a.box.y1 < frame.y1 || a.box.x2 > frame.x2 || a.box.y2 > frame.y2)
      problems.push(`${file}: "${a.text}" leaves the artwork`);
    for (let j = i + 1; j < captions.length; j++)
      if (rectsOverlap(a.box, captions[j].box, 2)) problems.push(`${file}: "${a.text}" touches "${captions[j].text}" (${[a.box, captions[j].box].map(boxText).join(' / ')})`);
    for (const c of controls) {
      const hit = c.r !== undefined ? rectHitsCircle(a.box, c, 1) : rectsOverlap(a.box, c, 1);
      if (hit) problems.push(`${file}: "${a.text}" lies under ${c.name}`);
    }
  }
}

// ---------------------------------------------------------------------------
// Shapes.

// A star with rounded points and rounded valleys: the radius follows a raised
// cosine, sampled finely enough to look smooth at twice the drawn size. A
// sharpness above 1 narrows the points so it reads as a star, not a scallop.
function roundStar(cx, cy, points, rOuter, rInner, samplesPerPoint = 24, sharpness = 1.6) {
  const total = points * samplesPerPoint;
  const pts = [];
  for (let i = 0; i < total; i++) {
    const a = (i / total) * 2 * Math.PI;
    const r = rInner + (rOuter - rInner) * Math.pow(0.5 + 0.5 * Math.cos(points * a), sharpness);
    pts.push([cx + r * Math.sin(a), cy - r * Math.cos(a)]);
  }
  return 'M' + pts.map(([x, y]) => `${n(x)} ${n(y)}`).join('L') + 'Z';
}

function polar(cx, cy, r, deg) {
  const a = (deg * Math.PI) / 180;
  return [cx + r * Math.sin(a), cy - r * Math.cos(a)];
}

// Circular arc as cubic Beziers (angles in degrees clockwise from 12 o'clock),
// so no reader has to support the SVG arc command.
function arcPath(cx, cy, r, from, to) {
  const steps = Math.ceil(Math.abs(to - from) / 90);
  const span = (to - from) / steps;
  const k = (4 / 3) * Math.tan((span * Math.PI) / 720) * r;
  const [x0, y0] = polar(cx, cy, r, from);
  let d = `M${n(x0)} ${n(y0)}`;
  for (let i = 0; i < steps; i++) {
    const a0 = from + i * span, a1 = a0 + span;
    const [sx, sy] = polar(cx, cy, r, a0);
    const [ex, ey] = polar(cx, cy, r, a1);
    const [t0x, t0y] = polar(0, 0, k, a0 + 90);
    const [t1x, t1y] = polar(0, 0, k, a1 + 90);
    d += `C${n(sx + t0x)} ${n(sy + t0y)} ${n(ex - t1x)} ${n(ey - t1y)} ${n(ex)} ${n(ey)}`;
  }
  return d;
}

// The label groups hold paths only, so dots are written as closed arcs.
function circlePath(cx, cy, r) {
  return arcPath(cx, cy, r, 0, 360) + 'Z';
}

function svgDoc(w, h, body) {
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    `<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">`,
    body,
    '</svg>',
    '',
  ].join('\n');
}

function write(name, text) {
  fs.mkdirSync(assets, { recursive: true });
  fs.writeFileSync(path.join(assets, name), text, 'utf8');
  console.log(`wrote assets/${name} (${text.length} bytes)`);
}

const out = {};

// ---------------------------------------------------------------------------
// Main panel, 1024 x 437, stretched onto the 1024 x 432 editor.

{
  const W = 1024, H = 437;
  const sy = H / 432;
  // Frames that abut draw two borders side by side, so keep each one thin.
  const border = 2;
  const Y = (v) => v * sy;

  const frames = [
    ['LFO', 0, 2.1, 160, 434.1],
    ['RND', 158, 2.1, 316, 434.1],
    ['ENV', 316, 2.1, 474, 291.1],
    ['TONE', 474, 2.1, 632, 291.1],
    ['MOD', 316, 291.1, 632, 434.1],
    ['MAIN', 632, 2.1, 1024, 434.1],
  ];

  // Editor layout, in its own units (y not yet scaled).
  const small = [
    ['lfo-speed', 35, 53, 'SPEED'],
    ['shape', 192, 53, 'SHAPE'],
    ['pattern-1', 35, 180, 'PATTERN 1'],
    ['pattern-2', 192, 180, 'PATTERN 2'],
    ['width', 35, 307, 'WIDTH'],
    ['env-to', 192, 307, 'ENV TO'],
    ['env-speed', 350, 53, 'SPEED'],
    ['sens', 350, 180, 'SENS'],
    ['color', 508, 53, 'COLOR'],
    ['slope', 508, 180, 'SLOPE'],
    ['mod-pattern', 350, 320, 'PATTERN'],
    ['mod-envelope', 508, 320, 'ENVELOPE'],
  ];
  const big = [
    ['frequency', 668, 70, 'FREQUENCY'],
    ['resonance', 847, 70, 'RESONANCE'],
  ];
  const leds = [
    ['led-pattern-1', 72, 14],
    ['led-pattern-2', 229, 14],
    ['led-envelope', 348, 14],
    ['led-input', 656, 14],
  ];
  const buttons = [
    ['logo button', 988, 12, 25, 20],
    ['extra settings button', 814, 403, 25, 11],
  ];

  // Everything a caption must keep clear of, in artwork units. Knobs and LEDs
  // are round, so their corners are free for the range dots.
  const controls = [];
  const knob = (name, x, y, size) => {
    const c = { name, cx: x + size / 2, cy: Y(y + size / 2), r: size / 2, top: Y(y), bottom: Y(y + size) };
    controls.push(c);
    return c;
  };
  const smallKnobs = small.map(([id, x, y, label]) => ({ id, label, ...knob(id, x, y, 90) }));
  const bigKnobs = big.map(([id, x, y, label]) => ({ id, label, ...knob(id, x, y, 144) }));
  const ledShapes = leds.map(([id, x, y]) => knob(id, x, y, 15));
  for (const [name, x, y, w, h] of buttons) controls.push({ name, x1: x, y1: Y(y), x2: x + w, y2: Y(y + h) });

  const captions = [];
  const cap = (id, str, opts) => {
    const t = textShape(str, opts);
    t.id = id;
    captions.push(t);
    return t;
  };

  // Knob captions sit just below each knob. The second row of the ENV and TONE
  // frames leaves only ~15 units above the frame edge, which sets the size.
  const smallCap = 9.5;
  const smallGap = 3.2;
  for (const k of smallKnobs) cap(`CAP-${k.id.toUpperCase()}`, k.label, { x: k.cx, y: k.bottom + smallGap + smallCap, cap: smallCap });
  // The big knobs end 12 units above the edge of the extra-settings panel, too
  // little for their captions, and a caption below would be cut in half while
  // the panel is open. Above the knobs they stay readable in both states.
  const bigCap = 13;
  for (const k of bigKnobs) cap(`CAP-${k.id.toUpperCase()}`, k.label, { x: k.cx, y: k.top - 9, cap: bigCap, tracking: 0.08 });

  // Section titles share one baseline, centred on the LED row.
  const titleCap = 10.5;
  const ledMid = ledShapes[0].cy;
  const titleBase = ledMid + titleCap / 2;
  const besideLed = (led) => led.cx + led.r + 6;
  cap('TITLE-PTN-1', 'PTN 1', { x: besideLed(ledShapes[0]), y: titleBase, cap: titleCap, anchor: 'start', tracking: 0.1 });
  cap('TITLE-PTN-2', 'PTN 2', { x: besideLed(ledShapes[1]), y: titleBase, cap: titleCap, anchor: 'start', tracking: 0.1 });
  cap('TITLE-ENV', 'ENV', { x: besideLed(ledShapes[2]), y: titleBase, cap: titleCap, anchor: 'start', tracking: 0.1 });
  cap('TITLE-TONE', 'TONE', { x: 553, y: titleBase, cap: titleCap, tracking: 0.1 });
  cap('TITLE-INPUT', 'INPUT', { x: besideLed(ledShapes[3]), y: titleBase, cap: titleCap, anchor: 'start', tracking: 0.1 });
  cap('TITLE-MAIN', 'MAIN', { x: 828, y: titleBase, cap: titleCap, tracking: 0.1 });
  const modTop = 291.1 + border;
  const modKnobTop = smallKnobs.find((k) => k.id === 'mod-pattern').top;
  cap('TITLE-MOD', 'MOD', { x: 474, y: (modTop + modKnobTop) / 2 + titleCap / 2, cap: titleCap, tracking: 0.1 });

  // Name block in the lower part of the MAIN frame; the extra-settings panel
  // covers it while open, which is fine, it only shows when closed.
  const nameCap = 26;
  const nameBase = 322;
  const name = cap('NAME-TALVORINE', 'TALVORINE', { x: 828, y: nameBase, cap: nameCap, tracking: 0.14 });
  const sub = cap('NAME-FLUX-CREST', 'FLUX CREST', { x: 828, y: nameBase + 24, cap: 11, tracking: 0.42 });
  cap('NAME-VASHEL', 'VASHEL', { x: 1008, y: 425, cap: 8.5, anchor: 'end', tracking: 0.2 });

  // Thin rules either side of the subtitle tie it to the name above.
  const ruleY = nameBase + 24 - 11 / 2;
  const rules = [
    [name.box.x1, sub.box.x1 - 10],
    [sub.box.x2 + 10, name.box.x2],
  ].map(([a, b]) => `<path d="M${n(a)} ${n(ruleY)}L${n(b)} ${n(ruleY)}" fill="none" stroke="${C.orange}" stroke-width="1.5" stroke-linecap="round"/>`);

  // Range dots at the knobs' end stops (the editor turns them through
  // -135..+135 degrees): a filled dot at minimum, a hollow one at maximum.
  const dots = [];
  for (const k of [...smallKnobs, ...bigKnobs]) {
    const r = k.r + (k.r > 50 ? 7 : 5.5);
    const [x0, y0] = polar(k.cx, k.cy, r, -135);
    const [x1, y1] = polar(k.cx, k.cy, r, 135);
    dots.push(`<path d="${circlePath(x0, y0, 2.2)}" fill="${C.orange}"/>`);
    dots.push(`<path d="${circlePath(x1, y1, 1.8)}" fill="none" stroke="${C.orange}" stroke-width="1.2"/>`);
    for (const [x, y] of [[x0, y0], [x1, y1]])
      captions.push({ text: `range dot of ${k.id}`, box: { x1: x - 2.5, y1: y - 2.5, x2: x + 2.5, y2: y + 2.5 } });
  }

  // Nothing may straddle the top edge of the extra-settings panel.
  const panelTop = Y(226);
  for (const c of captions)
    if (c.box.x2 > 630 && c.box.y1 < panelTop && c.box.y2 > panelTop) problems.push(`MainPanel.svg: "${c.text}" is cut by the extra-settings panel`);

  checkLayout('MainPanel.svg', captions, controls, { x1: 0, y1: 0, x2: W, y2: H });

  const rects = frames.map(([id, x0, y0, x1, y1]) =>
    `<rect id="${id}" x="${n(x0 + border / 2)}" y="${n(y0 + border / 2)}" width="${n(x1 - x0 - border)}" height="${n(y1 - y0 - border)}" fill="${C.green}" stroke="${C.orange}" stroke-width="${border}"/>`);

  const labelPaths = captions.filter((c) => c.d).map((c) => `<path id="${c.id}" d="${c.d}" fill="${C.orange}"/>`);

  out['MainPanel.svg'] = svgDoc(W, H, [
    '<g id="MAIN-PANEL">',
    `<rect id="BACKGROUND" x="0" y="0" width="${W}" height="${H}" fill="${C.black}"/>`,
    '<g id="RECTANGLES">',
    ...rects,
    '</g>',
    '<g id="LABELS">',
    ...labelPaths,
    ...rules,
    ...dots,
    '</g>',
    '</g>',
  ].join('\n'));
}

// ---------------------------------------------------------------------------
// Extra settings panel, 392 x 206, stretched onto a 394 x 206 area.

{
  const W = 392, H = 206;
  const X = (v) => (v * W) / 394;
  const border = 2.5;
  const inset = 7;

  const controls = [
    { name: 'close button', x1: X(186), y1: 15, x2: X(211), y2: 26 },
    { name: 'input slider', x1: X(50), y1: 68, x2: X(68), y2: 167 },
    { name: 'output slider', x1: X(90), y1: 68, x2: X(108), y2: 167 },
    { name: 'shift knob', cx: X(183), cy: 84, r: 18 },
    { name: 'drift knob', cx: X(183), cy: 151, r: 18 },
  ];
  const switches = [
    ['SYNC', 69], ['FLIP 1', 88], ['FLIP 2', 107], ['ENV FLIP', 126], ['SPECTRAL', 145],
  ];
  for (const [label, y] of switches) controls.push({ name: `${label} switch`, x1: X(326), y1: y, x2: X(362), y2: y + 14 });

  const captions = [];
  const capH = 8.5;
  const cap = (id, str, opts) => {
    const t = textShape(str, { cap: capH, tracking: 0.05, ...opts });
    t.id = id;
    captions.push(t);
    return t;
  };

  cap('CAP-IN', 'IN', { x: X(59), y: 174 + capH + 2 });
  cap('CAP-OUT', 'OUT', { x: X(99), y: 174 + capH + 2 });
  cap('TITLE-LEVEL', 'LEVEL', { x: X(79), y: 50 + capH / 2, cap: 9.5, tracking: 0.12 });
  // Knob captions sit low beside their knobs: level with the knob's centre,
  // DRIFT would run on into SPECTRAL and read as one phrase.
  const knobCapDrop = 12;
  cap('CAP-SHIFT', 'SHIFT', { x: X(208), y: 84 + knobCapDrop + capH / 2, anchor: 'start' });
  cap('CAP-DRIFT', 'DRIFT', { x: X(208), y: 151 + knobCapDrop + capH / 2, anchor: 'start' });
  for (const [label, y] of switches)
    cap(`CAP-${label.replace(' ', '-')}`, label, { x: X(318), y: y + 7 + capH / 2, anchor: 'end' });

  // Switch legend: hollow over the "off" end, solid over the "on" end.
  const legend = [
    `<path id="STATE-OFF" d="${circlePath(X(331), 50, 4.6)}" fill="none" stroke="${C.orange}" stroke-width="1.6"/>`,
    `<path id="STATE-ON" d="${circlePath(X(353), 50, 5.4)}" fill="${C.orange}"/>`,
  ];
  captions.push({ text: 'switch legend', box: { x1: X(331) - 6, y1: 44, x2: X(353) + 6, y2: 56 } });

  checkLayout('HiddenPanel.svg', captions, controls, { x1: inset + 2, y1: inset + 2, x2: W - inset - 2, y2: H - inset - 2 });

  out['HiddenPanel.svg'] = svgDoc(W, H, [
    '<g id="POPUP">',
    `<rect x="${n(border / 2)}" y="${n(border / 2)}" width="${n(W - border)}" height="${n(H - border)}" fill="${C.green}" stroke="${C.orange}" stroke-width="${border}"/>`,
    `<rect x="${inset}" y="${inset}" width="${W - 2 * inset}" height="${H - 2 * inset}" fill="none" stroke="${C.orange}" stroke-width="1.2"/>`,
    '</g>',
    '<g id="LABELS-TEXT">',
    ...captions.filter((c) => c.d).map((c) => `<path id="${c.id}" d="${c.d}" fill="${C.orange}"/>`),
    ...legend,
    '</g>',
  ].join('\n'));
}

// ---------------------------------------------------------------------------
// Knobs. Drawn pointing at 12 o'clock; the editor rotates the whole drawing
// about the centre, so everything here must be centred exactly.

function goldKnob(size) {
  const c = size / 2;
  const rim = c - 1; // 1 unit clear of the edge so the ring is never clipped
  const ring = size * 0.045;
  const starOuter = rim * 0.74;
  const starInner = rim * 0.56;
  const edge = Math.max(1.2, size * 0.016);
  const bar = size * 0.05;
  return svgDoc(size, size, [
    `<g id="KNOB">`,
    `<circle id="DISC" cx="${n(c)}" cy="${n(c)}" r="${n(rim)}" fill="${C.gold}"/>`,
    `<circle id="RING" cx="${n(c)}" cy="${n(c)}" r="${n(rim - ring / 2)}" fill="none" stroke="${C.orange}" stroke-width="${n(ring)}"/>`,
    `<circle id="GROOVE" cx="${n(c)}" cy="${n(c)}" r="${n(rim - ring - size * 0.035)}" fill="none" stroke="${C.edge}" stroke-width="${n(edge * 0.6)}" opacity="0.5"/>`,
    `<path id="CAP" d="${roundStar(c, c, 10, starOuter, starInner)}" fill="${C.gold}" stroke="${C.edge}" stroke-width="${n(edge)}" stroke-linejoin="round"/>`,
    `<line id="POINTER" x1="${n(c)}" y1="${n(c)}" x2="${n(c)}" y2="${n(c - rim + ring + bar)}" stroke="${C.light}" stroke-width="${n(bar)}" stroke-linecap="round"/>`,
    `</g>`,
  ].join('\n'));
}

out['Knob90.svg'] = goldKnob(90);
out['Knob144.svg'] = goldKnob(144);

{
  const s = 36, c = 18;
  out['Knob36.svg'] = svgDoc(s, s, [
    `<g id="KNOB">`,
    `<circle id="DISC" cx="${c}" cy="${c}" r="17" fill="${C.green}"/>`,
    `<circle id="FACE" cx="${c}" cy="${c}" r="13" fill="${C.orange}"/>`,
    `<path id="CAP" d="${roundStar(c, c, 8, 11.4, 8, 20)}" fill="${C.green}" stroke="${C.edge}" stroke-width="0.7" stroke-linejoin="round"/>`,
    `<line id="POINTER" x1="${c}" y1="${c}" x2="${c}" y2="3.6" stroke="${C.white}" stroke-width="2" stroke-linecap="round"/>`,
    `</g>`,
  ].join('\n'));
}

// ---------------------------------------------------------------------------
// Logo button: a ring with a crest arc inside, orange at rest, white on hover.

function logoMark(colour) {
  const cx = 11.5, cy = 9.5;
  // Crest: a shallow arc over the centre, like a resonant peak inside the ring.
  return svgDoc(23, 19, [
    `<g id="LOGO" fill="none" stroke="${colour}" stroke-width="1.6" stroke-linecap="round">`,
    `<circle cx="${cx}" cy="${cy}" r="7.5"/>`,
    `<path d="${arcPath(cx, cy + 3.6, 4.6, -68, 68)}"/>`,
    `</g>`,
  ].join('\n'));
}

out['LogoNormal.svg'] = logoMark(C.orange);
out['LogoHover.svg'] = logoMark(C.white);

// ---------------------------------------------------------------------------
// Maker logo, 770 x 531: the Vashel emblem over the word mark.

{
  const W = 770, H = 531;
  const cx = W / 2, cy = 178, R = 132;
  const sw = 16;
  const word = textShape('VASHEL', { x: cx, y: 470, cap: 88, tracking: 0.1 });
  // Inside the ring: a V drawn as two swept strokes, and a crest arc that
  // passes over its arms.
  const vTop = cy - 70, vBottom = cy + 88, vHalf = 72;
  const v = `M${n(cx - vHalf)} ${n(vTop)}C${n(cx - vHalf + 10)} ${n(vTop + 80)} ${n(cx - 20)} ${n(vBottom - 16)} ${n(cx)} ${n(vBottom)}` +
    `C${n(cx + 20)} ${n(vBottom - 16)} ${n(cx + vHalf - 10)} ${n(vTop + 80)} ${n(cx + vHalf)} ${n(vTop)}`;
  const crest = `M${n(cx - R + 26)} ${n(cy + 8)}C${n(cx - 60)} ${n(cy + 8)} ${n(cx - 36)} ${n(cy - 96)} ${n(cx)} ${n(cy - 96)}` +
    `C${n(cx + 36)} ${n(cy - 96)} ${n(cx + 60)} ${n(cy + 8)} ${n(cx + R - 26)} ${n(cy + 8)}`;
  out['MakerLogo.svg'] = svgDoc(W, H, [
    `<g id="VASHEL-LOGO">`,
    `<g id="EMBLEM" fill="none" stroke="${C.logo}" stroke-width="${sw}" stroke-linecap="round" stroke-linejoin="round">`,
    `<circle cx="${n(cx)}" cy="${n(cy)}" r="${R}"/>`,
    `<path d="${crest}" stroke-width="${sw * 0.75}"/>`,
    `<path d="${v}"/>`,
    `</g>`,
    `<path id="WORDMARK" d="${word.d}" fill="${C.logo}"/>`,
    `</g>`,
  ].join('\n'));
}

// ---------------------------------------------------------------------------

if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
for (const [name, text] of Object.entries(out)) write(name, text);
