// Converts Natural Earth land (npm world-atlas, 1:10m) into the land outside the sample map's
// regions: clipped to the overview's extent with a margin, with the regions' own outline cut
// out (so their coast stays exactly theirs), simplified to 500 m, written as GeoJSON.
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
const TOLERANCE_M = 500;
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
const box = [[[minX - MARGIN_DEG, minY - MARGIN_DEG], [maxX + MARGIN_DEG, minY - MARGIN_DEG],
  [maxX + MARGIN_DEG, maxY + MARGIN_DEG], [minX - MARGIN_DEG, maxY + MARGIN_DEG],
  [minX - MARGIN_DEG, minY - MARGIN_DEG]]];

const topo = require(path.join(here, 'node_modules', 'world-atlas', 'land-10m.json'));
const landFeature = feature(topo, topo.objects.land);
const landPolys = (landFeature.features ?? [landFeature]).flatMap(({ geometry: g }) =>
  g.type === 'Polygon' ? [g.coordinates] : g.coordinates);

const clipped = polygonClipping.intersection(landPolys, box);
const foreign = polygonClipping.difference(clipped, ...own);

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
    if (best >= 0 && bestD > TOLERANCE_M) {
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
    properties: { source: 'Natural Earth 1:10m land (world-atlas 2.0.2), clipped, simplified 500 m' },
    geometry: { type: 'MultiPolygon', coordinates: out },
  }],
};
fs.writeFileSync(path.join(dataDir, 'land_ne10m_dp500m.geojson'), JSON.stringify(geojson) + '\n');
const points = out.reduce((n, p) => n + p.reduce((m, r) => m + r.length, 0), 0);
console.log(`${out.length} polygons, ${points} points`);
