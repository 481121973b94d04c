// Screenshots as pixels: Chromium's PNGs (8-bit RGB or RGBA, not interlaced).
"use strict";
const zlib = require("zlib");

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// { width, height, pixels: Buffer of RGB triples }
function decodePng(png) {
  let offset = 8;
  let width = 0, height = 0, channels = 3;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("latin1", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error("unexpected PNG layout");
      channels = body[9] === 6 ? 4 : body[9] === 2 ? 3 : 0;
      if (!channels) throw new Error("unexpected PNG colour type");
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      const x = line[i];
      rows[y * stride + i] = (filter === 0 ? x : filter === 1 ? x + a : filter === 2 ? x + b
        : filter === 3 ? x + ((a + b) >> 1) : x + paeth(a, b, c)) & 0xff;
    }
  }
  const pixels = Buffer.alloc(width * height * 3);
  for (let p = 0; p < width * height; ++p) rows.copy(pixels, p * 3, p * channels, p * channels + 3);
  return { width, height, pixels };
}

// How many pixels have exactly `rgb`, and their bounding box [left, top, right, bottom].
function findColour(shot, rgb) {
  let count = 0, left = Infinity, top = Infinity, right = -1, bottom = -1;
  for (let p = 0, at = 0; p < shot.width * shot.height; ++p, at += 3) {
    if (shot.pixels[at] !== rgb[0] || shot.pixels[at + 1] !== rgb[1] || shot.pixels[at + 2] !== rgb[2]) continue;
    const x = p % shot.width, y = (p - x) / shot.width;
    ++count;
    left = Math.min(left, x); top = Math.min(top, y); right = Math.max(right, x + 1); bottom = Math.max(bottom, y + 1);
  }
  return { count, box: count ? [left, top, right, bottom] : null };
}

module.exports = { decodePng, findColour };
