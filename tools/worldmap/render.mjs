// Renders the land areas of the world into the map viewer's bitmap.
//
//   node render.mjs OUT.bmp [--scale 50m|110m]
//
// The bitmap is 1439 x 602 pixels. The viewer stretches it into the client
// rectangle (1, 1)-(1440, 603), which is then a copy pixel for pixel: bitmap
// pixel (u, v) shows at client pixel (1 + u, 1 + v). The viewer plots a
// position at client pixel X = round(longitude * s + 708),
// Y = round(395.0457951706911 - latitude * s), s = 113400 * 2.9444791016843418e-05
// pixels per degree, so client pixel (X, Y) shows the point
//   longitude = (X - 708) / s,  latitude = (395.0457951706911 - Y) / s,
// and a bitmap pixel is land when that point, at its centre, lies on land.
// Longitudes past +-180 wrap round; rows past the poles are sea.
//
// Land comes from Natural Earth (public domain) in the world-atlas package's
// TopoJSON; the arcs are decoded here (quantized, delta-encoded) and the
// rings filled scanline by scanline.

import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const WIDTH = 1439;
const HEIGHT = 602;
const PIXELS_PER_DEGREE = 113400 * 2.9444791016843418e-05;
const X0 = 708;                  // client X of longitude 0
const Y0 = 395.0457951706911;    // client Y of latitude 0
const CLIENT_LEFT = 1;           // client pixel of bitmap column 0
const CLIENT_TOP = 1;            // client pixel of bitmap row 0

// Palette: index -> [red, green, blue].
const SEA = 0;
const LAND = 1;
const COAST = 2;
const PALETTE = [
  [0x5f, 0x73, 0x87], // sea: muted slate blue-grey
  [0xd8, 0xc4, 0x9c], // land: light tan
  [0xa8, 0x92, 0x6c], // coast: land pixel next to the sea, a darker tan
];

function parseArgs(argv) {
  const args = { out: null, scale: '50m' };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--scale' && i + 1 < argv.length) args.scale = argv[++i];
    else if (!args.out) args.out = argv[i];
    else usage();
  }
  if (!args.out || !['50m', '110m'].includes(args.scale)) usage();
  return args;
}

function usage() {
  console.error('usage: node render.mjs OUT.bmp [--scale 50m|110m]');
  process.exit(2);
}

// Decodes the topology's arcs into arrays of [longitude, latitude].
function decodeArcs(topology) {
  const t = topology.transform;
  return topology.arcs.map((arc) => {
    let x = 0;
    let y = 0;
    return arc.map((p) => {
      if (t) {
        x += p[0];
        y += p[1];
        return [x * t.scale[0] + t.translate[0], y * t.scale[1] + t.translate[1]];
      }
      return [p[0], p[1]];
    });
  });
}

// A ring given as arc indexes: a negative index ~i is arc i reversed; each
// arc after the first starts on the point the previous one ended on.
function ringPoints(arcIndexes, arcs) {
  const ring = [];
  for (const index of arcIndexes) {
    const arc = index < 0 ? arcs[~index].slice().reverse() : arcs[index];
    const start = ring.length ? 1 : 0;
    for (let i = start; i < arc.length; i++) ring.push(arc[i]);
  }
  return ring;
}

function collectRings(geometry, arcs, rings) {
  switch (geometry.type) {
    case 'GeometryCollection':
      for (const g of geometry.geometries) collectRings(g, arcs, rings);
      break;
    case 'Polygon':
      for (const r of geometry.arcs) rings.push(ringPoints(r, arcs));
      break;
    case 'MultiPolygon':
      for (const polygon of geometry.arcs) for (const r of polygon) rings.push(ringPoints(r, arcs));
      break;
    default:
      break;
  }
}

// Point of a bitmap pixel's centre, in degrees.
function pixelLongitude(u) {
  return wrapLongitude((CLIENT_LEFT + u - X0) / PIXELS_PER_DEGREE);
}
function pixelLatitude(v) {
  return (Y0 - (CLIENT_TOP + v)) / PIXELS_PER_DEGREE;
}

// The rings as edges in longitude and latitude. The rings follow the sphere:
// an edge that crosses the antimeridian jumps from near -180 to near +180 (or
// back); it is unwrapped (its far end moved by 360 degrees) so that it stays
// short, and the longitudes where it meets a scanline are wrapped back.
function edgesOf(rings) {
  const edges = [];
  for (const ring of rings) {
    for (let i = 0; i + 1 < ring.length; i++) {
      const [x1, y1] = ring[i];
      let [x2, y2] = ring[i + 1];
      if (x2 - x1 > 180) x2 -= 360;
      else if (x2 - x1 < -180) x2 += 360;
      edges.push([x1, y1, x2, y2]);
    }
  }
  return edges;
}

function wrapLongitude(lon) {
  while (lon >= 180) lon -= 360;
  while (lon < -180) lon += 360;
  return lon;
}

// Where the edges cross latitude `lat`, sorted by longitude: { lon, enter }.
// An edge counts when one end lies strictly below `lat` and the other at or
// above it, so a vertex on the scanline is counted once. Outer rings run
// clockwise and holes counter-clockwise (the sphere's convention), so going
// east a northbound edge enters land and a southbound one leaves it. Reading
// the side from the winding, not from a count from the map's left border,
// keeps rings that are cut by the antimeridian right.
function crossings(edges, lat) {
  const xs = [];
  for (const [x1, y1, x2, y2] of edges) {
    if ((y1 < lat) !== (y2 < lat)) {
      xs.push({ lon: wrapLongitude(x1 + ((lat - y1) / (y2 - y1)) * (x2 - x1)), enter: y2 > y1 });
    }
  }
  return xs.sort((p, q) => p.lon - q.lon);
}

// Index of the last crossing west of `lon`, or -1.
function lastBelow(xs, lon) {
  let lo = 0;
  let hi = xs.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (xs[mid].lon < lon) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

function render(rings) {
  const edges = edgesOf(rings);
  const index = new Uint8Array(WIDTH * HEIGHT).fill(SEA);
  const lons = Array.from({ length: WIDTH }, (_, u) => pixelLongitude(u));
  for (let v = 0; v < HEIGHT; v++) {
    const lat = pixelLatitude(v);
    if (lat > 90 || lat < -90) continue;
    const xs = crossings(edges, lat);
    if (xs.length === 0) continue;
    for (let u = 0; u < WIDTH; u++) {
      // The side of the nearest crossing to the west, round the globe.
      const i = lastBelow(xs, lons[u]);
      if (xs[i >= 0 ? i : xs.length - 1].enter) index[v * WIDTH + u] = LAND;
    }
  }
  // Coast: land pixels with a sea pixel above, below, left or right.
  const out = index.slice();
  for (let v = 0; v < HEIGHT; v++) {
    for (let u = 0; u < WIDTH; u++) {
      if (index[v * WIDTH + u] !== LAND) continue;
      const sea = (uu, vv) =>
        uu >= 0 && uu < WIDTH && vv >= 0 && vv < HEIGHT && index[vv * WIDTH + uu] === SEA;
      if (sea(u - 1, v) || sea(u + 1, v) || sea(u, v - 1) || sea(u, v + 1)) out[v * WIDTH + u] = COAST;
    }
  }
  return out;
}

// An uncompressed 8-bit Windows bitmap (BITMAPINFOHEADER, 256-entry palette,
// rows bottom-up, each padded to four bytes).
function encodeBmp(index) {
  const rowSize = (WIDTH + 3) & ~3;
  const paletteSize = 256 * 4;
  const dataOffset = 14 + 40 + paletteSize;
  const fileSize = dataOffset + rowSize * HEIGHT;
  const b = Buffer.alloc(fileSize);
  b.write('BM', 0, 'latin1');
  b.writeUInt32LE(fileSize, 2);
  b.writeUInt32LE(dataOffset, 10);
  b.writeUInt32LE(40, 14);          // header size
  b.writeInt32LE(WIDTH, 18);
  b.writeInt32LE(HEIGHT, 22);       // positive: bottom-up
  b.writeUInt16LE(1, 26);           // planes
  b.writeUInt16LE(8, 28);           // bits per pixel
  b.writeUInt32LE(0, 30);           // BI_RGB
  b.writeUInt32LE(rowSize * HEIGHT, 34);
  b.writeInt32LE(3780, 38);         // 96 dpi
  b.writeInt32LE(3780, 42);
  b.writeUInt32LE(256, 46);         // colours used
  b.writeUInt32LE(0, 50);           // colours important: all
  PALETTE.forEach(([r, g, bl], i) => {
    const o = 54 + i * 4;
    b[o] = bl;
    b[o + 1] = g;
    b[o + 2] = r;
  });
  for (let v = 0; v < HEIGHT; v++) {
    const row = dataOffset + (HEIGHT - 1 - v) * rowSize;
    for (let u = 0; u < WIDTH; u++) b[row + u] = index[v * WIDTH + u];
  }
  return b;
}

function main() {
  const args = parseArgs(process.argv.slice(2));
  const require = createRequire(import.meta.url);
  const file = require.resolve(`world-atlas/land-${args.scale}.json`);
  const topology = JSON.parse(readFileSync(file, 'utf8'));
  const arcs = decodeArcs(topology);
  const rings = [];
  for (const name of Object.keys(topology.objects)) collectRings(topology.objects[name], arcs, rings);
  writeFileSync(args.out, encodeBmp(render(rings)));
  console.log(`${args.out}: ${WIDTH} x ${HEIGHT}, ${rings.length} rings from land-${args.scale}.json`);
}

main();
