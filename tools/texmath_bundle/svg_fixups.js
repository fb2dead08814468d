// Rewrites MathJax's SVG tree into the subset that QtSvg 6.4 draws. QtSvg drops a nested <svg>
// together with everything after it in the document, ignores style sheets, and cannot lay out
// MathJax's labelled equations, whose two nested viewports adapt to a CSS container:
//  - each stretchy extender (a nested <svg> that clips an over-scaled glyph) becomes a group
//    whose glyph is scaled so that its ink fills the clip window exactly;
//  - a labelled equation gets its own width and viewBox, the table and its labels plain
//    translations;
//  - the rules of MathJax's style sheet that matter for drawing, and inline style properties,
//    become presentation attributes.
// All lengths stay in MathJax's units, 1000 to the em.

'use strict';

function numbers(text) {
  return String(text || '').trim().split(/[\s,]+/).filter((part) => part !== '').map(Number);
}

function fixed(value) {
  return String(Math.round(value * 10) / 10);
}

function elementChildren(adaptor, node) {
  return adaptor.childNodes(node).filter((child) => adaptor.kind(child) !== '#text' &&
                                                   adaptor.kind(child) !== '#comment');
}

// The extent of a glyph's outline along one axis, from its path data. MathJax's font paths use
// absolute commands only; control points count too, which can only widen the box a little.
function pathExtent(d, vertical) {
  const tokens = String(d).match(/[A-Za-z]|-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/g) || [];
  let min = Infinity;
  let max = -Infinity;
  let command = '';
  let coordinate = 0;  // index within the current command's argument list
  const take = (value) => {
    min = Math.min(min, value);
    max = Math.max(max, value);
  };
  for (const token of tokens) {
    if (/[A-Za-z]/.test(token)) {
      command = token;
      coordinate = 0;
      continue;
    }
    const value = Number(token);
    switch (command) {
      case 'H':
        if (!vertical) take(value);
        break;
      case 'V':
        if (vertical) take(value);
        break;
      case 'M': case 'L': case 'T': case 'Q': case 'S': case 'C':
        if ((coordinate % 2 === 1) === vertical) take(value);
        break;
      default:
        break;
    }
    coordinate++;
  }
  return min <= max ? [min, max] : null;
}

function scaleOf(transform) {
  const match = /scale\(\s*([-\d.e]+)[\s,]+([-\d.e]+)\s*\)/.exec(transform || '');
  return match ? [Number(match[1]), Number(match[2])] : null;
}

// <svg x y width height viewBox><path transform="scale(sx,sy)"/></svg>, where the viewBox has the
// size of the viewport (no scaling) and clips the middle of a glyph stretched by 1.5.
function flattenExtender(adaptor, svg) {
  const [vx, vy, vw, vh] = numbers(adaptor.getAttribute(svg, 'viewBox'));
  const x = Number(adaptor.getAttribute(svg, 'x') || 0);
  const y = Number(adaptor.getAttribute(svg, 'y') || 0);
  const group = adaptor.node('g', {transform: `translate(${fixed(x - vx)},${fixed(y - vy)})`});
  for (const glyph of elementChildren(adaptor, svg)) {
    const scale = scaleOf(adaptor.getAttribute(glyph, 'transform'));
    const vertical = scale ? scale[0] === 1 : vh > vw;
    const extent = adaptor.kind(glyph) === 'path' ? pathExtent(adaptor.getAttribute(glyph, 'd'), vertical)
                                                  : null;
    if (extent && extent[1] > extent[0]) {
      const [low, high] = extent;
      if (vertical) {
        const s = vh / (high - low);
        adaptor.setAttribute(glyph, 'transform', `translate(0,${fixed(vy - low * s)}) scale(1,${s.toFixed(4)})`);
      } else {
        const s = vw / (high - low);
        adaptor.setAttribute(glyph, 'transform', `translate(${fixed(vx - low * s)},0) scale(${s.toFixed(4)},1)`);
      }
    }
    adaptor.append(group, glyph);
  }
  adaptor.replace(group, svg);
  return group;
}

// The top-level table of a labelled equation. MathJax puts it into two viewports one unit wide
// whose preserveAspectRatio pins the table to the container's alignment point and the labels to
// its edge. Here the equation gets MathJax's own minimum width (the table with room for the label
// on both sides when centred) and both parts are placed inside it.
function flattenLabelledTable(adaptor, root, table, xHeight) {
  const holder = adaptor.parent(table);  // translate(0 h) matrix(1 0 0 -1 0 0) scale(k)
  const labels = elementChildren(adaptor, holder).find((node) => adaptor.getAttribute(node, 'data-labels'));
  const [tableX, top, , height] = numbers(adaptor.getAttribute(table, 'viewBox'));
  const align = adaptor.getAttribute(table, 'preserveAspectRatio') || 'xMidYMid';
  const minWidth = /([\d.]+)ex/.exec(adaptor.getStyle(root, 'min-width') || '');
  const width = minWidth ? Number(minWidth[1]) * xHeight : 0;
  const dx = -tableX;
  const x = align.startsWith('xMin') ? dx : align.startsWith('xMax') ? dx + width : dx + width / 2;

  const parts = [adaptor.node('g', {transform: `translate(${fixed(x)},0)`})];
  for (const flipped of elementChildren(adaptor, table)) {
    for (const child of adaptor.childNodes(flipped).slice()) {
      adaptor.append(parts[0], child);
    }
  }
  if (labels) {
    const [labelX] = numbers(adaptor.getAttribute(labels, 'viewBox'));
    const right = (adaptor.getAttribute(labels, 'preserveAspectRatio') || '').startsWith('xMax');
    const group = adaptor.node('g', {transform: `translate(${fixed(right ? width - labelX : 0)},0)`});
    for (const flipped of elementChildren(adaptor, labels)) {
      for (const child of adaptor.childNodes(flipped).slice()) {
        adaptor.append(group, child);
      }
    }
    parts.push(group);
    if (right) {
      // Where the label begins and how the table aligns, for a caller that draws the equation
      // wider than this (MathJax pins the label to the edge of the box it is shown in).
      adaptor.setAttribute(root, 'data-label-from', fixed(width - labelX));
      adaptor.setAttribute(root, 'data-table-align',
                           align.startsWith('xMin') ? 'min' : align.startsWith('xMax') ? 'max' : 'mid');
    }
  }
  for (const part of parts) {
    adaptor.insert(part, holder);
  }
  adaptor.remove(holder);

  adaptor.setAttribute(root, 'viewBox', [0, fixed(top), fixed(width), fixed(height)].join(' '));
  const content = elementChildren(adaptor, root)[0];
  adaptor.setAttribute(content, 'transform', 'scale(1,-1)');
}

// Presentation properties that QtSvg reads as attributes.
const PRESENTATION = new Set([
  'fill', 'fill-opacity', 'stroke', 'stroke-width', 'stroke-opacity', 'stroke-dasharray',
  'stroke-linecap', 'stroke-linejoin', 'opacity', 'font-family', 'font-size', 'font-style',
  'font-weight', 'visibility', 'display',
]);

function styleToAttributes(adaptor, node) {
  const style = adaptor.getAttribute(node, 'style');
  if (!style) return;
  for (const declaration of style.split(';')) {
    const colon = declaration.indexOf(':');
    if (colon < 0) continue;
    const name = declaration.slice(0, colon).trim().toLowerCase();
    const value = declaration.slice(colon + 1).trim();
    if (PRESENTATION.has(name) && value && !adaptor.hasAttribute(node, name)) {
      adaptor.setAttribute(node, name, value);
    }
  }
  adaptor.removeAttribute(node, 'style');
}

function setDefault(adaptor, node, name, value) {
  if (!adaptor.hasAttribute(node, name)) {
    adaptor.setAttribute(node, name, value);
  }
}

// MathJax's style sheet for the SVG output, as attributes (see the `styles` of its wrappers).
function applySheetRules(adaptor, node, kind, parentKind, parentMml) {
  if (kind === 'path' && adaptor.hasAttribute(node, 'data-c')) {
    setDefault(adaptor, node, 'stroke-width', '3');
  }
  if ((kind === 'line' && adaptor.hasAttribute(node, 'data-line')) ||
      (kind === 'rect' && adaptor.hasAttribute(node, 'data-frame'))) {
    // A thickness other than MathJax's default arrives as 'stroke-thickness' in em, which the
    // style sheet then overrides in a browser; the default rule wins here as well.
    adaptor.removeAttribute(node, 'stroke-thickness');
    setDefault(adaptor, node, 'stroke-width', '70');
    setDefault(adaptor, node, 'fill', 'none');
    const classes = String(adaptor.getAttribute(node, 'class') || '');
    if (/\bmjx-dashed\b/.test(classes)) {
      setDefault(adaptor, node, 'stroke-dasharray', '140');
    } else if (/\bmjx-dotted\b/.test(classes)) {
      setDefault(adaptor, node, 'stroke-linecap', 'round');
      setDefault(adaptor, node, 'stroke-dasharray', '0,140');
    }
  }
  if (parentKind === 'g' && parentMml === 'merror') {
    if (kind === 'g') {
      setDefault(adaptor, node, 'fill', 'red');
      setDefault(adaptor, node, 'stroke', 'red');
    } else if (kind === 'rect' && adaptor.hasAttribute(node, 'data-background')) {
      setDefault(adaptor, node, 'fill', 'yellow');
      setDefault(adaptor, node, 'stroke', 'none');
    }
  }
}

function rewrite(adaptor, node, parentKind, parentMml) {
  // Children first may replace nodes, so walk over a copy of the list.
  for (let child of elementChildren(adaptor, node)) {
    let kind = adaptor.kind(child);
    if (kind === 'svg' && !adaptor.getAttribute(child, 'data-table') &&
        !adaptor.getAttribute(child, 'data-labels')) {
      child = flattenExtender(adaptor, child);
      kind = 'g';
    }
    styleToAttributes(adaptor, child);
    applySheetRules(adaptor, child, kind, adaptor.kind(node), adaptor.getAttribute(node, 'data-mml-node'));
    rewrite(adaptor, child, kind, adaptor.getAttribute(child, 'data-mml-node'));
  }
  return node;
}

function findFirst(adaptor, node, test) {
  for (const child of elementChildren(adaptor, node)) {
    if (test(child)) return child;
    const found = findFirst(adaptor, child, test);
    if (found) return found;
  }
  return null;
}

// Returns the box of the formula in MathJax units: width, height (ascent plus descent) and ascent.
export function fixForQtSvg(adaptor, root, xHeight) {
  const table = findFirst(adaptor, root, (node) => adaptor.kind(node) === 'svg' &&
                                                   adaptor.getAttribute(node, 'data-table'));
  if (table) {
    flattenLabelledTable(adaptor, root, table, xHeight);
  }
  rewrite(adaptor, root, 'svg', null);
  for (const name of ['style', 'width', 'height', 'role', 'focusable']) {
    adaptor.removeAttribute(root, name);
  }
  const [, minY, width, height] = numbers(adaptor.getAttribute(root, 'viewBox'));
  return {width, height, ascent: -minY};
}
