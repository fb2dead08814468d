// Bundles the formula typesetter (entry.js over MathJax from node_modules) into one ES2016 script
// for Qt's JavaScript engine, and collects the licences of the npm packages that went into it.
//
//   node tools/texmath_bundle/build.mjs --out <bundle.js> --licences <LICENSES.txt> [--depfile <file>]
//
// The depfile (Makefile syntax) lists every input file, so the build runs this again only when
// one of them changes.

import * as esbuild from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');

function option(name) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : undefined;
}

const out = option('--out');
const licences = option('--licences');
const depfile = option('--depfile');
if (!out || !licences) {
  console.error('usage: build.mjs --out <bundle.js> --licences <LICENSES.txt> [--depfile <file>]');
  process.exit(2);
}

// MathJax's MmlTree/Attributes module is replaced by ours (see attributes.js for why).
const attributesModule = path.join('mathjax-full', 'js', 'core', 'MmlTree', 'Attributes.js');
let swapped = false;
const swapAttributes = {
  name: 'swap-attributes',
  setup(build) {
    build.onResolve({filter: /(^|\/)Attributes\.js$/}, (args) => {
      const resolved = path.resolve(args.resolveDir, args.path);
      if (!resolved.endsWith(attributesModule)) {
        return undefined;
      }
      swapped = true;
      return {path: path.join(here, 'attributes.js')};
    });
  },
};

const result = await esbuild.build({
  entryPoints: [path.join(here, 'entry.js')],
  absWorkingDir: root,
  nodePaths: [path.join(root, 'node_modules')],
  bundle: true,
  format: 'iife',
  globalName: 'TexMath',
  target: 'es2016',
  platform: 'neutral',
  mainFields: ['module', 'main'],
  minify: true,
  legalComments: 'none',
  charset: 'utf8',
  metafile: true,
  write: false,
  logLevel: 'warning',
  plugins: [swapAttributes],
});
if (!swapped) {
  console.error(`build.mjs: ${attributesModule} was not imported; the bundle would be the slow one`);
  process.exit(1);
}

const inputs = Object.keys(result.metafile.inputs).map((input) => path.resolve(root, input));

// The npm packages whose code is in the bundle, each with its licence text.
const packages = new Map();
for (const input of inputs) {
  const match = /node_modules[\\/]((?:@[^\\/]+[\\/])?[^\\/]+)[\\/]/.exec(input);
  if (match && !packages.has(match[1])) {
    packages.set(match[1], path.join(root, 'node_modules', match[1]));
  }
}
let notices = 'Formula typesetting in this program uses the following packages.\n';
for (const [name, dir] of [...packages].sort()) {
  const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8'));
  const licenceFile = fs.readdirSync(dir).find((file) => /^licen[cs]e/i.test(file));
  notices += `\n${'='.repeat(72)}\n${name} ${manifest.version} (${manifest.license})\n${'='.repeat(72)}\n\n`;
  notices += licenceFile ? fs.readFileSync(path.join(dir, licenceFile), 'utf8')
                         : `Licensed under ${manifest.license}; the package ships no licence file.\n`;
}

function write(file, text) {
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, text);
}

write(out, result.outputFiles[0].text);
write(licences, notices);
if (depfile) {
  const escape = (file) => file.replace(/ /g, '\\ ');
  const sources = [...inputs, fileURLToPath(import.meta.url),
                   ...[...packages.values()].map((dir) => path.join(dir, 'package.json'))];
  write(depfile, `${escape(out)}: ${sources.map(escape).join(' \\\n  ')}\n`);
}
