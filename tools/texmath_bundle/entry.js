// The formula typesetter that App runs in its own JavaScript engine: MathJax's TeX input and SVG
// output over the lite DOM adaptor. The bundle defines one global, TexMath, whose render(tex,
// display) returns {svg, width, height, ascent} in em or {error}. The SVG is rewritten for QtSvg
// before it is serialised (svg_fixups.js).

import {mathjax} from 'mathjax-full/js/mathjax.js';
import {TeX} from 'mathjax-full/js/input/tex.js';
import {SVG} from 'mathjax-full/js/output/svg.js';
import {liteAdaptor} from 'mathjax-full/js/adaptors/liteAdaptor.js';
import {RegisterHTMLHandler} from 'mathjax-full/js/handlers/html.js';
import {AllPackages} from 'mathjax-full/js/input/tex/AllPackages.js';
import NewcommandUtil from 'mathjax-full/js/input/tex/newcommand/NewcommandUtil.js';

import {fixForQtSvg} from './svg_fixups.js';

// noerrors would draw a broken formula as its source in MathJax's own style, and the caller
// wants the failure itself; html adds \href-like ids, classes and CSS styles that QtSvg ignores.
const packages = AllPackages.filter((name) => name !== 'noerrors' && name !== 'html');

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);

const tex = new TeX({
  packages,
  // A TeX error becomes an exception instead of an merror node in the output.
  formatError(jax, error) {
    throw error;
  },
});
// Glyphs as inline paths: QtSvg gains nothing from <use> references, and each result stands alone.
const svg = new SVG({fontCache: 'none'});
const doc = mathjax.document('', {InputJax: tex, OutputJax: svg});

// The sizes the conversion assumes; the caller scales the result anyway. The container is as
// narrow as can be, so that a table of percentage width (multline's) takes its natural width
// instead of filling a page that is not there.
const EM = 16;
const EX = 8;
const CONTAINER_WIDTH = 1;

// A formula must not change the next one: \def, \newcommand, \DeclareMathOperator,
// \newenvironment, \definecolor and \label keep their effects in the input jax otherwise.
function forgetDefinitions() {
  const handlers = tex.parseOptions.handlers;
  for (const name of [NewcommandUtil.NEW_DELIMITER, NewcommandUtil.NEW_COMMAND,
                      NewcommandUtil.NEW_ENVIRONMENT]) {
    const map = handlers.retrieve(name);
    if (map && map.map) {
      map.map.clear();
    }
  }
  const color = tex.parseOptions.packageData.get('color');
  if (color && color.model && color.model.userColors) {
    color.model.userColors.clear();
  }
  tex.reset();
}

function errorText(error) {
  if (error && typeof error.message === 'string') {
    return error.message;
  }
  return String(error);
}

export function render(source, display) {
  try {
    const container = doc.convert(String(source), {display: !!display, em: EM, ex: EX,
                                                  containerWidth: CONTAINER_WIDTH});
    const root = adaptor.firstChild(container);
    const box = fixForQtSvg(adaptor, root, svg.font.params.x_height * 1000);
    return {
      svg: adaptor.outerHTML(root),
      width: box.width / 1000,
      height: box.height / 1000,
      ascent: box.ascent / 1000,
    };
  } catch (error) {
    return {error: errorText(error)};
  } finally {
    forgetDefinitions();
  }
}
