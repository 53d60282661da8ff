// Converts Natural Earth land (npm world-atlas) into the land outside the sample map's regions,
// for the whole world: 1:10m simplified to 500 m near the regions, coarser data and tolerances
// further out, with the regions' own outline cut out (so their coast stays exactly theirs),
// written as GeoJSON.
//
//   npm install && npm run convert
//
// Reads ../../../data/samplemap/provinces_ne10m_dp500m.geojson, writes
// ../../../data/samplemap/land_ne10m_dp500m.geojson. Run by hand when the sources change.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { feature } from 'topojson-client';
import polygonClipping from 'polygon-clipping';

const here = path.dirname(fileURLToPath(import.meta.url));
const dataDir = path.join(here, '..', '..', '..', 'data', 'samplemap');
const require = (p) => JSON.parse(fs.readFileSync(p, 'utf8'));

const MARGIN_DEG = 6;
// Pieces left between the two coasts are thin slivers, not land: dropped below this area.
const MIN_AREA_KM2 = 40;
const SLIVER_RATIO = 0.01; // area / perimeter^2 below which a piece under SLIVER_KM2 is a sliver
const SLIVER_KM2 = 3000;

const provinces = require(path.join(dataDir, 'provinces_ne10m_dp500m.geojson'));
const own = provinces.features.map((f) =>
  f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates);

let minX = 180, minY = 90, maxX = -180, maxY = -90;
for (const mp of own)
  for (const poly of mp)
    for (const [x, y] of poly[0]) {
      minX = Math.min(minX, x); maxX = Math.max(maxX, x);
      minY = Math.min(minY, y); maxY = Math.max(maxY, y);
    }
const rect = (x0, y0, x1, y1) => [[[x0, y0], [x1, y0], [x1, y1], [x0, y1], [x0, y0]]];
// Finer data and a smaller tolerance near the regions, coarser ones towards the world's edge
// (the widest zoom shows the whole world). Each tier covers its box less the boxes before it.
const tiers = [
  { atlas: 'land-10m.json', toleranceM: 500,
    box: rect(minX - MARGIN_DEG, minY - MARGIN_DEG, maxX + MARGIN_DEG, maxY + MARGIN_DEG) },
  { atlas: 'land-50m.json', toleranceM: 3000, box: rect(30, -25, 180, 80) },
  { atlas: 'land-110m.json', toleranceM: 15000, box: rect(-180, -85, 180, 85) },
];
const inBox = ([x, y], box) => {
  const [[x0, y0], , [x1, y1]] = box[0];
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
};
const toleranceAt = (p) => tiers.find((t) => inBox(p, t.box))?.toleranceM ?? tiers.at(-1).toleranceM;

// Land across 180° (Fiji, Wrangel, Eurasia's east end) has an outer ring that jumps twice from
// one side to the other; read flat, those edges would span the world. It is split into the
// part on either side, each closed along its edge of the map.
const splitAtAntimeridian = (poly) => {
  const [outer, ...holes] = poly;
  const jumps = [];
  outer.forEach((p, k) => k && Math.abs(p[0] - outer[k - 1][0]) > 180 && jumps.push(k));
  if (jumps.length !== 2)
    return [poly]; // Antarctica's ring runs along the map's bottom edge, as it should read flat
  const [j1, j2] = jumps;
  const chains = [outer.slice(j1, j2), [...outer.slice(j2, -1), ...outer.slice(0, j1)]];
  return chains.map((chain) => {
    const side = Math.sign(chain[0][0]) * 180; // a chain starts next to its jump
    const ring = [...chain, [side, chain.at(-1)[1]], [side, chain[0][1]], chain[0]];
    return [ring, ...holes.filter((h) => Math.sign(h[0][0]) * 180 === side)];
  });
};
const landOf = (atlas) => {
  const topo = require(path.join(here, 'node_modules', 'world-atlas', atlas));
  const land = feature(topo, topo.objects.land);
  return (land.features ?? [land])
    .flatMap(({ geometry: g }) => (g.type === 'Polygon' ? [g.coordinates] : g.coordinates))
    .flatMap(splitAtAntimeridian);
};
// Clipping whole continents at once can leave bridges across the sea, so the outer tiers are
// clipped in cells of this size. Pieces meet along cell and tier edges; the regions lie in the
// first tier.
const CELL_DEG = 30;
const cells = ([[[x0, y0], , [x1, y1]]]) => {
  const out = [];
  for (let x = x0; x < x1; x += CELL_DEG)
    for (let y = y0; y < y1; y += CELL_DEG)
      out.push(rect(x, y, Math.min(x + CELL_DEG, x1), Math.min(y + CELL_DEG, y1)));
  return out;
};
const foreign = tiers.flatMap((t, i) => {
  const land = landOf(t.atlas);
  if (!i)
    return polygonClipping.difference(polygonClipping.intersection(land, t.box), ...own);
  const inner = tiers.slice(0, i).map((u) => u.box);
  return cells(t.box).flatMap((cell) =>
    polygonClipping.difference(polygonClipping.intersection(land, cell), ...inner));
});

// Local metres of a small step at a latitude.
const metres = (a, b) => {
  const k = Math.cos(((a[1] + b[1]) / 2) * Math.PI / 180);
  const dx = (b[0] - a[0]) * 111320 * k, dy = (b[1] - a[1]) * 110540;
  return [dx, dy];
};

function simplify(ring) {
  // Douglas-Peucker on a closed ring, keeping the first point.
  const keep = new Uint8Array(ring.length);
  keep[0] = keep[ring.length - 1] = 1;
  const stack = [[0, ring.length - 1]];
  while (stack.length) {
    const [a, b] = stack.pop();
    let best = -1, bestD = 0;
    const [ux, uy] = metres(ring[a], ring[b]);
    const len = Math.hypot(ux, uy);
    for (let i = a + 1; i < b; ++i) {
      const [px, py] = metres(ring[a], ring[i]);
      const d = len > 0 ? Math.abs(px * uy - py * ux) / len : Math.hypot(px, py);
      if (d > bestD) { bestD = d; best = i; }
    }
    if (best >= 0 &&
        bestD > Math.min(toleranceAt(ring[a]), toleranceAt(ring[b]), toleranceAt(ring[best]))) {
      keep[best] = 1;
      stack.push([a, best], [best, b]);
    }
  }
  return ring.filter((_, i) => keep[i]);
}

function areaAndPerimeterKm(ring) {
  let area = 0, perimeter = 0;
  for (let i = 1; i < ring.length; ++i) {
    const [ax, ay] = metres(ring[0], ring[i - 1]);
    const [bx, by] = metres(ring[0], ring[i]);
    area += ax * by - bx * ay;
    perimeter += Math.hypot(...metres(ring[i - 1], ring[i]));
  }
  return [Math.abs(area) / 2e6, perimeter / 1e3];
}

const round = (p) => [Math.round(p[0] * 1e5) / 1e5, Math.round(p[1] * 1e5) / 1e5];
const out = [];
for (const poly of foreign) {
  const [area, perimeter] = areaAndPerimeterKm(poly[0]);
  if (area < MIN_AREA_KM2 || (area < SLIVER_KM2 && area / (perimeter * perimeter) < SLIVER_RATIO))
    continue;
  const rings = poly.map(simplify).filter((r) => r.length >= 4).map((r) => r.map(round));
  if (rings.length)
    out.push(rings);
}

const geojson = {
  type: 'FeatureCollection',
  features: [{
    type: 'Feature',
    properties: { source: 'Natural Earth land (world-atlas 2.0.2): 1:10m at 500 m near the regions, 1:50m at 3 km and 1:110m at 15 km further out' },
    geometry: { type: 'MultiPolygon', coordinates: out },
  }],
};
fs.writeFileSync(path.join(dataDir, 'land_ne10m_dp500m.geojson'), JSON.stringify(geojson) + '\n');
const points = out.reduce((n, p) => n + p.reduce((m, r) => m + r.length, 0), 0);
console.log(`${out.length} polygons, ${points} points`);
